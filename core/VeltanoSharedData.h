#pragma once
// The one shared object, made of pieces that each own one concern: the settings, the data tables,
// the instrument catalogue, the user's selection, the theory engines' view of it all, one engine
// per instrument and one note player per sound, the work queues, the display tick, and the
// long-lived services made on first use. A screen or engine takes the piece it needs.

#include "core/AppQueues.h"
#include "core/AppTheoryContext.h"
#include "core/BundleTables.h"
#include "core/DisplayLink.h"
#include "core/EngineRegistry.h"
#include "core/InstrumentCatalog.h"
#include "core/PlayerRegistry.h"
#include "core/Selection.h"
#include "core/ServiceRegistry.h"
#include "core/Services.h"
#include "core/Settings.h"
#include "core/StoreRecords.h"
#include "platform/DisplayTimer.h"
#include "platform/KeyValueStore.h"
#include "platform/MediaClock.h"
#include "platform/NotificationCenter.h"
#include "platform/TaskQueue.h"
#include "theory/InstrumentToolsModel.h"
#include "theory/TheoryContext.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <shared_mutex>
#include <string>

namespace veltano {

struct Rgba {
    int r = 0, g = 0, b = 0;
    double a = 1.0;
    bool operator==(const Rgba&) const = default;
};

struct ChordColourScheme {
    Rgba textColour, openStringColour, openStringColourFill, unusedStringColour, stringColour,
        rootNoteColour, fingeringColour, fretColour, alternateNoteColour;
    std::string mode;
    bool defined = false;
};

/// A 2-D affine transform: x' = a·x + c·y + tx, y' = b·x + d·y + ty.
struct AffineTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
};

class VeltanoSharedData;

/// Everything the shared object takes from its surroundings. The application fills it with the
/// real services; tests fill it with fakes.
struct SharedDataEnvironment {
    std::shared_ptr<KeyValueStore> store;
    /// Reads a data table by name ("Instruments"); nothing when it is missing or damaged.
    std::function<std::optional<Value>(const std::string&)> tableLoader;
    std::function<std::string(const std::string&)> translate;
    std::shared_ptr<TaskQueue> mainQueue;
    std::function<std::shared_ptr<TaskQueue>(const std::string& label, QueueKind)> makeQueue;
    std::function<std::unique_ptr<DisplayTimer>()> makeDisplayTimer;
    const MediaClock* clock = nullptr;
    NotificationCenter* notifications = nullptr;
    /// Makes the note player of a sound identifier.
    std::function<std::shared_ptr<NotePlayer>(const std::string& identifier)> makeNotePlayer;
    /// Makes the one-shot player of a percussion sample name.
    std::function<std::shared_ptr<OneShotPlayer>(const std::string& sample)> makeOneShotPlayer;
    /// Retitles a menu item (section, item, title) where a menu exists.
    std::function<void(const std::string&, const std::string&, const std::string&)> retitleMenuItem;
    /// Runs on the new shared object just before its start-up, so that services its start-up
    /// asks for (MIDI) can be registered first.
    std::function<void(VeltanoSharedData&)> prepare;
    /// The installed data (tables, icons, help books): Paths::resourcesDirectory in the app.
    std::string resourcesDirectory;
    std::string documentsDirectory;

    /// The real services of the running application (settings file, tables beside the program,
    /// the Qt main loop, worker threads, the display timer). Needs a Qt application object.
    static SharedDataEnvironment standard();
    /// A self-contained world for tests, benchmarks and one-off commands: settings in memory,
    /// the tables of `tablesDirectory` (none when empty), manual queues and display timer on
    /// `clock`.
    static SharedDataEnvironment offline(const std::string& tablesDirectory, ManualClock& clock);
};

class VeltanoSharedData {
public:
    explicit VeltanoSharedData(SharedDataEnvironment env);
    ~VeltanoSharedData();
    VeltanoSharedData(const VeltanoSharedData&) = delete;
    VeltanoSharedData& operator=(const VeltanoSharedData&) = delete;

    /// The process's one instance, made and initialised on first call with the installed
    /// environment (or the standard one).
    static VeltanoSharedData& sharedInstance();
    /// Sets the environment the first sharedInstance call uses; call before it.
    static void installEnvironment(SharedDataEnvironment env);
    /// Start-up: settings, MIDI, key, engine of the current instrument, display timer.
    void initialize();

    // ---- The pieces ----
    Settings& settings() { return *settings_; }
    const Settings& settings() const { return *settings_; }
    BundleTables& tables() { return tables_; }
    const BundleTables& tables() const { return tables_; }
    InstrumentCatalog& catalog() { return catalog_; }
    const InstrumentCatalog& catalog() const { return catalog_; }
    Selection& selection() { return selection_; }
    const Selection& selection() const { return selection_; }
    /// What the theory engines see: tables, words, settings, key and capo.
    TheoryContext& theory() { return theory_; }
    const TheoryContext& theory() const { return theory_; }
    EngineRegistry& engines() { return engines_; }
    PlayerRegistry& players() { return players_; }
    AppQueues& queues() { return queues_; }
    DisplayLink& displayLink() { return displayLink_; }
    ServiceRegistry& services() { return services_; }
    NotificationCenter& notifications() { return *env_.notifications; }

    // ---- Instruments ----
    std::optional<Dict> instrumentRecord(const std::string& name) const {
        return catalog_.record(name);
    }
    bool hasInstrument(const std::string& name) const { return catalog_.contains(name); }
    /// The instrument's record, or the defaults every field falls back to.
    Instrument instrument(const std::string& name) const {
        return catalog_.instrumentOrDefault(name);
    }
    Instrument instrument() const { return instrument(currentInstrument()); }
    int instrumentNumberOfStrings(const std::string& name) const {
        return instrument(name).strings;
    }
    std::vector<int> instrumentStringNotes(const std::string& name) const {
        return theory_.instrumentStringNotes(name);
    }
    int instrumentSupportedFrets(const std::string& name) const {
        return instrument(name).supportedFrets;
    }
    /// The fretboard wood: the instrument's own, else the user's general choice.
    std::string instrumentFretboardMaterial(const std::string& name) const;
    /// The sound the table names for the instrument (its own name when none).
    std::string instrumentSoundIdentifier(const std::string& name) const {
        const Instrument i = instrument(name);
        return i.soundIdentifier.empty() ? name : i.soundIdentifier;
    }
    int numberOfStrings() const { return instrumentNumberOfStrings(currentInstrument()); }
    int instrumentSupportedFrets() const { return instrumentSupportedFrets(currentInstrument()); }
    std::vector<int> instrumentStringNotes() const {
        return instrumentStringNotes(currentInstrument());
    }
    void setInstrumentReverb(const std::string& name, double amount);
    void setInstrumentDistortion(const std::string& name, double amount);
    bool pianoMode() const { return currentInstrument() == "Piano"; }

    // ---- Materials of the current fretboard ----
    std::string fretboardMaterial() const { return settings_->fretboardMaterial(); }
    int fretboardMaterialFretPieces() const {
        return tables_.fretboardMaterialFretPieces(fretboardMaterial());
    }

    // ---- Sounds, help ----
    std::string helpBundle() const;
    std::string baseLocalURL() const;

    // ---- Current instruments and engines ----
    std::string currentInstrument() const { return selection_.currentInstrument(); }
    std::string currentInstrument2() const { return selection_.currentInstrument2(); }
    /// Chooses the instrument (an unknown name chooses the table's first), its engine and player.
    void setCurrentInstrument(const std::string& name);
    void setCurrentInstrument2(const std::string& name) { selection_.setCurrentInstrument2(name); }
    /// The engine of the instrument (the current one when the name is empty), made on first
    /// request.
    std::shared_ptr<InstrumentToolsModel> getInstrumentModel(const std::string& name = {});
    std::shared_ptr<InstrumentToolsModel> instrumentModel() {
        return getInstrumentModel(currentInstrument());
    }
    /// The player of the instrument's sound, made on first request; null without a sound system.
    std::shared_ptr<NotePlayer> getAudioPlayer(const std::string& instrument);
    std::shared_ptr<NotePlayer> audioPlayer();
    /// The lowest note the current instrument's open strings sound (the ukulele an octave down).
    int baseNoteForCurrentInstrument();
    static double fretboardHeight() { return 300; }

    // ---- Key, chord, scale and capo (the selection's) ----
    std::string currentKey() const { return selection_.currentKey(); }
    void setCurrentKey(const std::optional<std::string>& name) { selection_.setCurrentKey(name); }
    bool currentKeyIsFlat() const { return selection_.currentKeyIsFlat(); }
    bool checkKeyIsFlat(const std::string& key) const { return selection_.checkKeyIsFlat(key); }
    std::string chordType() const { return selection_.chordType(); }
    void setChordType(const std::string& name) { selection_.setChordType(name); }
    std::string scaleType() const { return selection_.scaleType(); }
    void setScaleType(const std::string& name) { selection_.setScaleType(name); }
    bool isCurrentlyMinor() const { return selection_.isCurrentlyMinor(); }
    void setIsCurrentlyMinor(bool v) { selection_.setIsCurrentlyMinor(v); }
    int capoPosition() const { return selection_.capoPosition(); }
    void setCapoPosition(int v) { selection_.setCapoPosition(v); }
    int capoPosition2() const { return selection_.capoPosition2(); }
    void setCapoPosition2(int v) { selection_.setCapoPosition2(v); }
    int currentMode() const { return selection_.currentMode(); }
    bool chordTransposerOptionSelected() const {
        return selection_.chordTransposerOptionSelected();
    }
    std::string context() const { return selection_.context(); }
    void setContext(const std::string& name) { selection_.setContext(name); }
    int ukulekeBaseNoteMod() const { return ukulekeBaseNoteMod_; }

    // Settings the fretboard reads often.
    bool flipGuitar() const { return settings_->flipGuitar(); }
    void setFlipGuitar(bool v) { settings_->setFlipGuitar(v); }
    bool leftHandedNess() const { return settings_->leftHandedNess(); }
    void setLeftHandedNess(bool v) { settings_->setLeftHandedNess(v); }

    // ---- Tables the screens read (the theory engines' view) ----
    std::shared_ptr<const std::vector<std::string>> allChordTypes() const {
        return theory_.allChordTypes();
    }
    std::shared_ptr<const std::vector<std::string>> allChordTypesBasic() const {
        return theory_.allChordTypesBasic();
    }
    std::shared_ptr<const ChordDefinition> getChordTypeDefinition(const std::string& name) const {
        return tables_.getChordTypeDefinition(name);
    }
    std::optional<std::vector<int>> getChordTypeDefArray(const std::string& name) const {
        return tables_.getChordTypeDefArray(name);
    }
    std::string chordAbbreviation(const std::string& name) const {
        return tables_.chordAbbreviation(name);
    }
    std::shared_ptr<const ScaleDefinition> getScaleDefinition(const std::string& name) const {
        return tables_.getScaleDefinition(name);
    }
    const RelativeTable& scaleIntervalsBasic() const {
        return tables_.scaleIntervalsBasic().entries();
    }
    const RelativeTable& scaleIntervalsAdvanced() const {
        return tables_.scaleIntervalsAdvanced().entries();
    }
    std::optional<std::string> scaleModeNameForScale(const std::string& scale, int mode) const {
        return tables_.scaleModeNameForScale(scale, mode);
    }
    const std::vector<int>& minorIntervals() const { return tables_.minorIntervals(); }
    const ChordPatterns& chordPatternArray() const { return tables_.chordPatternArray(); }
    const std::vector<std::string>& noteNames() const { return tables_.noteNames(); }
    const Value& bundleTable(const std::string& name) const { return tables_.table(name); }
    std::string tr(const std::string& key) const { return env_.translate(key); }

    // ---- Display and orientation ----
    bool showChordFingering() const { return showChordFingering_; }
    void setShowChordFingering(bool show);
    AffineTransform getOrientationTransform() const;
    static AffineTransform getOrientationTransform(double scale, bool mirrored, bool flipped);
    const ChordColourScheme& colourSchemeLightOnDark() const;

    // ---- Timers and queues ----
    void pauseDisplayLink(bool paused) { displayLink_.pause(paused); }
    void stopDisplayLink() { displayLink_.stop(); }
    TaskQueue& queueChordCalc() { return queues_.chordCalc(); }
    TaskQueue& queueMain() { return queues_.main(); }
    TaskQueue& queueHigh() { return queues_.high(); }
    TaskQueue& queueFretlight() { return queues_.fretlight(); }
    TaskQueue& queueBGProcessing() { return queues_.background(); }
    TaskQueue& queuePlayNotes() { return queues_.playNotes(); }

    // ---- MIDI ----
    std::shared_ptr<MidiConnection> midi();
    void enableMidi(bool on);

    // ---- Files ----
    std::string applicationDocumentsDirectory() const { return env_.documentsDirectory; }
    /// The object store's file in the documents folder.
    std::string objectStorePath() const { return env_.documentsDirectory + "/Core_Data.sqlite"; }
    /// The object store (songs, metronome presets), opened on first use. When it could not be
    /// opened, `openError()` says why and saves fail with that reason.
    ObjectStore& objectStore();

    /// "Reset all settings": the settings store emptied, every setting and instrument record
    /// back to what a first start gives, every note player tuned to the default concert A.
    void resetAllSettings();

    /// Low memory: engines drop their caches and note players their samplers.
    void clearUnused();

private:
    static SharedDataEnvironment completed(SharedDataEnvironment env);

    SharedDataEnvironment env_;
    std::unique_ptr<Settings> settings_;
    BundleTables tables_;
    InstrumentCatalog catalog_;
    Selection selection_;
    AppTheoryContext theory_;
    EngineRegistry engines_;
    PlayerRegistry players_;
    ServiceRegistry services_;
    // Before the queues, so a save running on a worker finishes before the store closes.
    std::once_flag storeOnce_;
    std::unique_ptr<ObjectStore> store_;
    AppQueues queues_;
    DisplayLink displayLink_;

    std::atomic<bool> showChordFingering_{false};
    std::int8_t ukulekeBaseNoteMod_ = 12;

    mutable std::once_flag coloursOnce_;
    mutable ChordColourScheme colours_;
};

} // namespace veltano
