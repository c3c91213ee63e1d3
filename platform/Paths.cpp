/*
 * Works out where the program's folders and files are, computing each path afresh on every call. A
 * non-empty VELTANO_HOME replaces the documents folder and also holds the settings file, and a
 * non-empty VELTANO_RESOURCES replaces the resources folder. Otherwise the paths come from Qt's
 * standard locations, or from a search around the executable's folder.
 */
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace veltano {

namespace {
// An unset variable and one set to the empty string both give an empty string, which every caller
// here treats as not set.
QString envPath(const char* name) {
    const QByteArray v = qgetenv(name);
    return v.isEmpty() ? QString() : QString::fromLocal8Bit(v);
}

QString executableDirectory() {
    if (QCoreApplication::instance()) {
        return QCoreApplication::applicationDirPath();
    }
    // Without an application object (command-line tools before it exists), ask the kernel.
    return QFileInfo(QFile::symLinkTarget("/proc/self/exe")).absolutePath();
}
} // namespace

QString Paths::documentsDirectory() {
    QString dir = envPath("VELTANO_HOME");
    if (dir.isEmpty()) {
        dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/Veltano";
    }
    // Runs on every call; an existing folder is left as it is.
    QDir().mkpath(dir);
    return dir;
}

QString Paths::objectStoreFile() {
    return documentsDirectory() + "/Core_Data.sqlite";
}

QString Paths::inboxDirectory() {
    return documentsDirectory() + "/Inbox";
}

QString Paths::settingsFile() {
    // Without the override, the settings file is under the generic config location, not beside the
    // documents, and its folder is not created here.
    const QString home = envPath("VELTANO_HOME");
    if (!home.isEmpty()) {
        QDir().mkpath(home);
        return home + "/Veltano.ini";
    }
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           "/Veltano/Veltano.ini";
}

QString Paths::resourcesDirectory() {
    const QString fromEnv = envPath("VELTANO_RESOURCES");
    if (!fromEnv.isEmpty()) {
        return fromEnv;
    }
    return resourcesDirectoryFor(executableDirectory());
}

QString Paths::resourcesDirectoryFor(const QString& exe) {
    // Build tree: build/<folder>/program with build/resources; install tree: bin/ with
    // share/veltano.
    for (const QString& candidate :
         {exe + "/resources", exe + "/../resources", exe + "/../../resources",
          exe + "/../../../resources", exe + "/../share/veltano"}) {
        // A candidate counts only if it holds a "tables" entry, and the first in list order wins.
        // For example, an executable in /x/build/app gives /x/build/app/../resources, which is
        // returned as /x/build/resources.
        if (QFileInfo::exists(candidate + "/tables")) {
            return QDir(candidate).canonicalPath();
        }
    }
    // When no candidate matches, the path beside the executable is returned anyway, not
    // canonicalised.
    return exe + "/resources";
}

QString Paths::tablesDirectory() {
    return resourcesDirectory() + "/tables";
}

} // namespace veltano
