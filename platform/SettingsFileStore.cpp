/*
 * Keeps Values in a QSettings INI file under one mutex. Scalars map to QVariant types directly.
 * Arrays and records are written as a tagged QByteArray of XML property-list text. QSettings
 * stores that as @ByteArray(...) and reads it back as a QByteArray, so read can tell it from a
 * string.
 */
#include "platform/SettingsFileStore.h"

#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/PropertyList.h"

#include <QByteArray>
#include <QFileInfo>

namespace veltano {

namespace {
// Arrays and records are kept as XML property-list text, tagged so they are told from plain
// strings.
const QByteArray kRecordTag = "plist:";
} // namespace

SettingsFileStore::SettingsFileStore() : SettingsFileStore(Paths::settingsFile()) {}

SettingsFileStore::SettingsFileStore(const QString& iniPath)
    : settings_(std::make_unique<QSettings>(iniPath, QSettings::IniFormat)) {
    if (settings_->status() != QSettings::NoError) {
        qCWarning(lcPlatform) << "settings file could not be read; starting from defaults";
    }
}

QString SettingsFileStore::escapeKey(const std::string& key) {
    QString k = QString::fromStdString(key);
    // '%' is escaped first so the escapes added next are not escaped again; '/' and '\' would
    // otherwise split the key into QSettings groups. Example: a/b%c becomes a%2Fb%25c.
    k.replace('%', "%25");
    k.replace('/', "%2F");
    k.replace('\\', "%5C");
    return k;
}

std::optional<Value> SettingsFileStore::read(const std::string& key) const {
    std::lock_guard lock(mutex_);
    const QVariant v = settings_->value(escapeKey(key));
    if (!v.isValid()) {
        return std::nullopt;
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
        return Value(v.toBool());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        // Every integer width comes back as int64.
        return Value(static_cast<std::int64_t>(v.toLongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        return Value(v.toDouble());
    case QMetaType::QStringList: {
        Value::Array arr;
        for (const QString& s : v.toStringList()) {
            arr.emplace_back(s.toStdString());
        }
        return Value(std::move(arr));
    }
    case QMetaType::QByteArray: {
        const QByteArray bytes = v.toByteArray();
        // Only a byte array carries the tag; a string that starts with plist: reads back as a
        // string.
        if (bytes.startsWith(kRecordTag)) {
            const QByteArray xml = bytes.mid(kRecordTag.size());
            if (auto parsed = PropertyList::fromMemory(xml.constData(),
                                                       static_cast<std::size_t>(xml.size()))) {
                return parsed;
            }
            return Value(); // damaged record: present but unreadable
        }
        return Value(bytes.toStdString());
    }
    // INI values lose their type once reloaded, so numbers and booleans written earlier can arrive
    // here as text.
    default:
        return Value(v.toString().toStdString());
    }
}

void SettingsFileStore::write(const std::string& key, const Value& value) {
    QVariant v;
    switch (value.type()) {
    case Value::Type::Bool:
        v = value.boolOr(false);
        break;
    case Value::Type::Integer:
        v = static_cast<qlonglong>(value.toInt());
        break;
    case Value::Type::Real:
        v = value.toDouble();
        break;
    case Value::Type::String:
        v = QString::fromStdString(*value.stringPtr());
        break;
    case Value::Type::Array:
    case Value::Type::Dict:
        // The XML is built before the lock is taken, so converting a large record does not hold
        // the mutex.
        v = kRecordTag + QByteArray::fromStdString(PropertyList::toXml(value));
        break;
    default:
        v = QVariant();
        break;
    }
    std::lock_guard lock(mutex_);
    // A null or unknown value type removes the key, so writing an empty Value deletes it.
    if (!v.isValid()) {
        settings_->remove(escapeKey(key));
        return;
    }
    settings_->setValue(escapeKey(key), v);
}

void SettingsFileStore::remove(const std::string& key) {
    std::lock_guard lock(mutex_);
    settings_->remove(escapeKey(key));
}

void SettingsFileStore::removeAll() {
    std::lock_guard lock(mutex_);
    settings_->clear();
}

bool SettingsFileStore::synchronize() {
    std::lock_guard lock(mutex_);
    // sync writes pending changes and reloads the file; its status tells whether that worked.
    settings_->sync();
    return settings_->status() == QSettings::NoError;
}

bool SettingsFileStore::isPersistent() const {
    std::lock_guard lock(mutex_);
    return settings_->isWritable();
}

QString SettingsFileStore::fileName() const {
    std::lock_guard lock(mutex_);
    return settings_->fileName();
}

} // namespace veltano
