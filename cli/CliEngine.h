#pragma once
// What the commands stand on: the data tables, the instrument catalogue, settings of their own, the
// theory engines' view of them, one engine per instrument and, for the song commands, the object
// store. No work queues, MIDI, display timer or Bluetooth: a command answers and ends.

#include "core/AppTheoryContext.h"
#include "core/BundleTables.h"
#include "core/EngineRegistry.h"
#include "core/InstrumentCatalog.h"
#include "core/Selection.h"
#include "core/Settings.h"
#include "platform/KeyValueStore.h"
#include "platform/NotificationCenter.h"
#include "platform/ObjectStore.h"
#include "theory/InstrumentToolsModel.h"

#include <QString>

#include <memory>
#include <optional>
#include <string>

namespace veltano::cli {

class CliEngine {
public:
    enum class SettingsSource {
        /// A fresh install's, in memory: the answer depends on the command line alone.
        FreshInstall,
        /// The user's, as the app stores them; read, never changed.
        Stored,
    };

    /// What a command line chose that the engines read from their context rather than take as
    /// an argument: the key note names are spelled in, the chord or scale type whose "Minor"
    /// makes that key minor, and whether the advanced tables count (the wider chord span, every
    /// scale among the basic ones).
    struct Choice {
        std::optional<std::string> key = {};
        std::optional<std::string> chordType = {};
        std::optional<std::string> scaleType = {};
        bool advanced = false;
    };

    explicit CliEngine(SettingsSource source);
    CliEngine(const CliEngine&) = delete;
    CliEngine& operator=(const CliEngine&) = delete;

    const Settings& settings() const { return settings_; }
    const BundleTables& tables() const { return tables_; }
    const InstrumentCatalog& catalog() const { return catalog_; }
    const TheoryContext& theory() const { return theory_; }
    /// Where the note players post; nobody on the command line listens.
    NotificationCenter& notifications() { return notifications_; }

    bool hasInstrument(const std::string& name) const { return catalog_.contains(name); }
    /// Names as people type them, letter case aside ("electric guitar", "minor pentatonic"),
    /// spelled as the tables have them; nothing for a name they do not have.
    std::optional<std::string> instrumentNamed(const QString& typed) const;
    std::shared_ptr<const ChordDefinition> chordTypeNamed(const QString& typed) const;
    std::shared_ptr<const ScaleDefinition> scaleNamed(const QString& typed) const;
    int supportedFrets(const std::string& instrument) const;
    /// The sound the table names for the instrument (its own name when none).
    std::string soundIdentifier(const std::string& instrument) const;
    /// The instrument the settings hold (the table's first when they hold none it has), or the
    /// one chosen since.
    std::string currentInstrument() const { return selection_.currentInstrument(); }

    /// The engine of an instrument, made on first request.
    std::shared_ptr<InstrumentToolsModel> engine(const std::string& instrument);
    /// Makes the instrument the current one, whose string count bounds the chord types the
    /// engines consider, and gives its engine.
    std::shared_ptr<InstrumentToolsModel> chooseInstrument(const std::string& instrument);
    /// Sets the command line's choice, once, on a fresh install's settings.
    void choose(const Choice& choice);

    /// The songs and metronome presets in the documents folder, opened on first use. When it
    /// could not be opened, `openError()` says why.
    ObjectStore& objectStore();

private:
    SettingsSource source_;
    std::unique_ptr<KeyValueStore> store_;
    Settings settings_;
    BundleTables tables_;
    InstrumentCatalog catalog_;
    NotificationCenter notifications_;
    Selection selection_;
    AppTheoryContext theory_;
    EngineRegistry engines_;
    std::unique_ptr<ObjectStore> objects_;
};

} // namespace veltano::cli
