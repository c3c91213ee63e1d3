#pragma once
// Where Veltano's files live. VELTANO_HOME, when set, replaces the documents folder and holds the
// settings too (tests always set it to a temporary folder).

#include <QString>

namespace veltano {

class Paths {
public:
    /// The documents folder: $VELTANO_HOME, else ~/Documents/Veltano. Created on demand.
    static QString documentsDirectory();
    /// The object store file in the documents folder.
    static QString objectStoreFile();
    /// Where files handed over by other applications arrive.
    static QString inboxDirectory();
    /// The settings file.
    static QString settingsFile();
    /// The installed data: "resources" beside the executable, the source tree's copy in a build
    /// tree, or $VELTANO_RESOURCES when set.
    static QString resourcesDirectory();
    /// The data of a program in this folder: build/resources for build/<folder>/program,
    /// share/veltano for bin/program. Tables, icons and help books ("help/") lie alike in both.
    static QString resourcesDirectoryFor(const QString& executableDirectory);
    /// The data tables folder inside the resources.
    static QString tablesDirectory();
};

} // namespace veltano
