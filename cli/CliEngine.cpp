/*
 * Builds everything the commands share, in one fixed order: key-value store, settings, data
 * tables, instrument catalogue, selection, theory context and engine registry. Members are
 * initialised in the header's declaration order. The header declares `notifications_` before
 * `selection_`, and both before `theory_`, so each reference passed in the constructor refers to a
 * member that is already built. The lambdas capture `this` and read `settings_` or `tables_` on
 * each call, so a later `choose` changes what the tables see. Name lookups go through
 * `nameAsTyped`, and the object store opens on first use.
 */
#include "cli/CliEngine.h"

#include "core/StoreRecords.h"
#include "platform/Localisation.h"
#include "platform/Paths.h"
#include "platform/SettingsFileStore.h"

#include <algorithm>
#include <cassert>

namespace veltano::cli {

namespace {

// Stored settings come from the settings file. Any other source gets an empty in-memory store.
std::unique_ptr<KeyValueStore> storeFor(CliEngine::SettingsSource source) {
    if (source == CliEngine::SettingsSource::Stored) {
        return std::make_unique<SettingsFileStore>();
    }
    return std::make_unique<MemoryKeyValueStore>();
}

/// The name of `names` that is `typed`: spelled the same, else the same letter case aside.
std::optional<std::string> nameAsTyped(const QString& typed,
                                       const std::vector<std::string>& names) {
    // An exact spelling wins. Otherwise the first name in list order that matches with letter case
    // ignored is returned.
    const std::string exact = typed.toStdString();
    if (std::find(names.begin(), names.end(), exact) != names.end()) {
        return exact;
    }
    for (const std::string& name : names) {
        if (QString::fromStdString(name).compare(typed, Qt::CaseInsensitive) == 0) {
            return name;
        }
    }
    return std::nullopt;
}

} // namespace

// The tables' advanced callback reads the settings at each call rather than once, so `setAdvanced`
// in `choose` takes effect afterwards.
CliEngine::CliEngine(SettingsSource source)
    : source_(source), store_(storeFor(source)), settings_(*store_),
      tables_(BundleTables::directoryLoader(Paths::tablesDirectory().toStdString()),
              &Localisation::translate, [this] { return settings_.advanced(); }),
      catalog_(tables_, settings_),
      selection_(
          settings_, catalog_, notifications_,
          Selection::Words{Localisation::translate("Major"), Localisation::translate("Minor")},
          [this](const std::string& name) { return tables_.getScaleDefinition(name) != nullptr; }),
      theory_(catalog_, tables_, settings_, selection_, &Localisation::translate),
      engines_(theory_) {
    // The app makes the documents folder at start; a command's output file may be named in it.
    Paths::documentsDirectory();
    // Runs only once every member it depends on has been constructed.
    selection_.reset();
}

std::optional<std::string> CliEngine::instrumentNamed(const QString& typed) const {
    return nameAsTyped(typed, catalog_.names());
}

std::shared_ptr<const ChordDefinition> CliEngine::chordTypeNamed(const QString& typed) const {
    // A type's own name or an abbreviation ("m7", "dim") first, as the engine reads them.
    if (auto definition = tables_.getChordTypeDefinition(typed.toStdString())) {
        return definition;
    }
    // Only the tables' full type names take part in the case-insensitive fallback.
    const auto name = nameAsTyped(typed, tables_.chordTypeDefinitionsRaw().names());
    return name ? tables_.getChordTypeDefinition(*name) : nullptr;
}

std::shared_ptr<const ScaleDefinition> CliEngine::scaleNamed(const QString& typed) const {
    // Basic names come before advanced ones. A name that matches in both lists only by letter case
    // resolves to the basic one.
    std::vector<std::string> names = tables_.scaleIntervalsBasicRaw().names();
    for (const std::string& name : tables_.scaleIntervalsAdvancedRaw().names()) {
        names.push_back(name);
    }
    const auto name = nameAsTyped(typed, names);
    return name ? tables_.getScaleDefinition(*name) : nullptr;
}

int CliEngine::supportedFrets(const std::string& instrument) const {
    // An instrument the catalogue lacks gets the default instrument's fret count.
    return catalog_.instrumentOrDefault(instrument).supportedFrets;
}

std::string CliEngine::soundIdentifier(const std::string& instrument) const {
    const Instrument found = catalog_.instrumentOrDefault(instrument);
    // An empty identifier in the table falls back to the instrument's own name.
    return found.soundIdentifier.empty() ? instrument : found.soundIdentifier;
}

std::shared_ptr<InstrumentToolsModel> CliEngine::engine(const std::string& instrument) {
    return engines_.engine(instrument);
}

std::shared_ptr<InstrumentToolsModel> CliEngine::chooseInstrument(const std::string& instrument) {
    // The selection changes before the engine is fetched, so the string count of this instrument
    // is the one in force.
    selection_.setCurrentInstrument(instrument);
    return engine(instrument);
}

void CliEngine::choose(const Choice& choice) {
    // The selection writes what it is given through to the settings: never to the stored ones.
    assert(source_ == SettingsSource::FreshInstall);
    // The advanced flag is always written, so a choice without it sets it to false. The other
    // fields are written only when present.
    settings_.setAdvanced(choice.advanced);
    if (choice.key) {
        selection_.setCurrentKey(*choice.key);
    }
    if (choice.chordType) {
        selection_.setChordType(*choice.chordType);
    }
    if (choice.scaleType) {
        selection_.setScaleType(*choice.scaleType);
    }
}

ObjectStore& CliEngine::objectStore() {
    // Opened once, on the first call, with the record types the stores know. Later calls return
    // the same store.
    if (!objects_) {
        objects_ = std::make_unique<ObjectStore>(Paths::objectStoreFile().toStdString(),
                                                 storeRecordTypes());
    }
    return *objects_;
}

} // namespace veltano::cli
