#pragma once
// The key-value store on disk: a QSettings INI file (organisation "Veltano"), or
// $VELTANO_HOME/Veltano.ini when that variable is set.

#include "platform/KeyValueStore.h"

#include <QSettings>

#include <memory>
#include <mutex>

namespace veltano {

class SettingsFileStore : public KeyValueStore {
public:
    /// The user's store (VELTANO_HOME aware).
    SettingsFileStore();
    /// A store in the given INI file.
    explicit SettingsFileStore(const QString& iniPath);

    void remove(const std::string& key) override;
    void removeAll() override;
    bool synchronize() override;
    bool isPersistent() const override;
    QString fileName() const;

    /// QSettings reads "/" as a group separator; instrument names may hold one.
    static QString escapeKey(const std::string& key);

protected:
    std::optional<Value> read(const std::string& key) const override;
    void write(const std::string& key, const Value& value) override;

private:
    mutable std::mutex mutex_;
    std::unique_ptr<QSettings> settings_;
};

} // namespace veltano
