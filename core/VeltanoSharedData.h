#pragma once
// The one shared object: the settings, the musical tables, the current instrument, key, chord and
// scale type, one theory engine per instrument and one note player per sound, the work queues and
// the display tick, and the long-lived services made on first use.

#include "core/BundleTables.h"
#include "core/ServiceRegistry.h"
#include "core/Services.h"
#include "core/Settings.h"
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

enum class QueueKind { Serial, Concurrent };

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

class VeltanoSharedData : public TheoryContext {
public:
    explicit VeltanoSharedData(SharedDataEnvironment env);
    ~VeltanoSharedData() override;
    VeltanoSharedData(const VeltanoSharedData&) = delete;
    VeltanoSharedData& operator=(const VeltanoSharedData&) = delete;

    /// The process's one instance, made and initialised on first call with the installed
    /// environment (or the standard one).
    static VeltanoSharedData& sharedInstance();
    /// Sets the environment the first sharedInstance call uses; call before it.
    static void installEnvironment(SharedDataEnvironment env);
    /// Start-up: settings, MIDI, key, engine of the current instrument, display timer.
    void initialize();

    Settings& settings() { return *settings_; }
    const Settings& settings() const { return *settings_; }
    BundleTables& tables() { return tables_; }
    const BundleTables& tables() const { return tables_; }
    ServiceRegistry& services() { return services_; }
    NotificationCenter& notifications() { return *env_.notifications; }

    // ---- Instrument table ----
    /// A copy of the instrument table (bundle records, replaced by the user's stored ones).
    Dict instruments() const;
    std::optional<Dict> instrumentRecord(const std::string& name) const;
    int instrumentNumberOfStrings(const std::string& name) const override;
    std::vector<int> instrumentStringNotes(const std::string& name) const override;
    int instrumentFretsToDisplay(const std::string& name) const;
    int instrumentFretSpacing(const std::string& name) const;
    int instrumentFretElementHeight(const std::string& name) const;
    int instrumentFretElementWidth(const std::string& name) const;
    int instrumentSupportedFrets(const std::string& name) const override;
    std::string instrumentIcon(const std::string& name) const;
    std::string instrumentFretImageName(const std::string& name) const;
    std::string instrumentStringBaseName(const std::string& name) const;
    std::set<int> instrumentDottedFretsPositions(const std::string& name) const;
    std::set<int> instrumentDottedFretsDoublePositions(const std::string& name) const;
    bool instrumentPianoSound(const std::string& name) const;
    bool instrumentVisible(const std::string& name) const;
    double instrumentReverb(const std::string& name) const;
    double instrumentDistortion(const std::string& name) const;
    std::string instrumentFretboardMaterial(const std::string& name) const;
    std::string instrumentSoundIdentifier(const std::string& name) const;
    // The same for the current instrument.
    int numberOfStrings() const { return instrumentNumberOfStrings(currentInstrument()); }
    int instrumentFretSpacing() const { return instrumentFretSpacing(currentInstrument()); }
    int instrumentFretElementWidth() const {
        return instrumentFretElementWidth(currentInstrument());
    }
    int instrumentFretElementHeight() const {
        return instrumentFretElementHeight(currentInstrument());
    }
    int instrumentSupportedFrets() const { return instrumentSupportedFrets(currentInstrument()); }
    std::string instrumentIcon() const { return instrumentIcon(currentInstrument()); }
    std::string instrumentFretImageName() const {
        return instrumentFretImageName(currentInstrument());
    }
    std::string instrumentStringBaseName() const {
        return instrumentStringBaseName(currentInstrument());
    }
    std::set<int> instrumentDottedFretsPositions() const {
        return instrumentDottedFretsPositions(currentInstrument());
    }
    std::set<int> instrumentDottedFretsDoublePositions() const {
        return instrumentDottedFretsDoublePositions(currentInstrument());
    }
    std::vector<int> instrumentStringNotes() const {
        return instrumentStringNotes(currentInstrument());
    }

    void setInstrumentVisible(const std::string& name, const Value& v);
    void setInstrumentReverb(const std::string& name, const Value& v);
    void setInstrumentDistortion(const std::string& name, const Value& v);
    void setInstrumentPianoSound(const std::string& name, const Value& v);
    void setInstrumentFretboardMaterial(const std::string& name, const Value& v);
    void setInstrumentFretScale(const std::string& name, const Value& v);

    /// Copies of the records of the instruments offered to the user.
    Dict enabledInstruments() const;
    std::vector<std::string> sortedInstrumentList() const;
    bool pianoMode() const { return currentInstrument() == "Piano"; }

    // ---- Materials of the current fretboard ----
    std::string fretboardMaterial() const { return settings_->fretboardMaterial(); }
    int fretboardMaterialFretPieces() const {
        return tables_.fretboardMaterialFretPieces(fretboardMaterial());
    }
    std::string fretboardMaterialFretDotImage() const {
        return tables_.fretboardMaterialFretDotImage(fretboardMaterial());
    }
    std::string fretboardMaterialIcon() const {
        return tables_.fretboardMaterialIcon(fretboardMaterial());
    }
    std::string fretboardMaterialNutImage() const {
        return tables_.fretboardMaterialNutImage(fretboardMaterial());
    }
    std::string fretboardMaterialTone() const {
        return tables_.fretboardMaterialTone(fretboardMaterial());
    }
    std::string fretboardMaterialImage() const {
        return tables_.fretboardMaterialImage(fretboardMaterial());
    }

    // ---- Sounds, help ----
    std::vector<std::string> metronomeSoundNames() const;
    void setMetronomeSoundName(int index, const std::string& name);
    /// The one-shot players, keyed "WoodBlock", "Kick", "HiHat", "Bongo", "Snare"; made on first
    /// use.
    std::map<std::string, std::shared_ptr<OneShotPlayer>> soundPlayers();
    /// Plays the one-shot player named by the file name without its extension.
    void playSound(const std::string& fileName);
    std::string helpBundle() const;
    std::string baseLocalURL() const;

    // ---- Current instruments and engines ----
    std::string currentInstrument() const;
    std::string currentInstrument2() const;
    void setCurrentInstrument(const std::string& name);
    void setCurrentInstrument2(const std::string& name);
    std::string defaultInstrument() const;
    std::string defaultInstrument2() const;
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

    // ---- Key, chord and scale ----
    std::string currentKey() const override;
    void setCurrentKey(const std::optional<std::string>& name);
    bool currentKeyIsFlat() const override;
    bool checkKeyIsFlat(const std::string& key) const override;
    std::string chordType() const;
    void setChordType(const std::string& name);
    std::string scaleType() const;
    void setScaleType(const std::string& name);
    bool isCurrentlyMinor() const { return isCurrentlyMinor_; }
    void setIsCurrentlyMinor(bool v) { isCurrentlyMinor_ = v; }

    // ---- Plain selection state ----
    int capoPosition() const override { return capoPosition_; }
    void setCapoPosition(int v) { capoPosition_ = static_cast<std::int8_t>(v); }
    int capoPosition2() const { return capoPosition2_; }
    void setCapoPosition2(int v) { capoPosition2_ = static_cast<std::int8_t>(v); }
    bool alternateTuning() const { return alternateTuning_; }
    void setAlternateTuning(bool v) { alternateTuning_ = v; }
    bool alternateTuning2() const { return alternateTuning2_; }
    void setAlternateTuning2(bool v) { alternateTuning2_ = v; }
    int chordSequenceGap() const { return chordSequenceGap_; }
    void setChordSequenceGap(int v) { chordSequenceGap_ = static_cast<std::int16_t>(v); }
    int currentlySelectedChord() const { return currentlySelectedChord_; }
    void setCurrentlySelectedChord(int v) {
        currentlySelectedChord_ = static_cast<std::int16_t>(v);
    }
    int currentlySelectedScale() const { return currentlySelectedScale_; }
    void setCurrentlySelectedScale(int v) {
        currentlySelectedScale_ = static_cast<std::int16_t>(v);
    }
    Value::Array currentChordArray() const;
    void setCurrentChordArray(Value::Array chords);
    int currentMode() const { return currentMode_; }
    void setCurrentMode(int v) { currentMode_ = static_cast<std::int8_t>(v); }
    bool repeatMode() const { return repeatMode_; }
    void setRepeatMode(bool v) { repeatMode_ = v; }
    bool chordTransposerOptionSelected() const { return chordTransposerOptionSelected_; }
    void setChordTransposerOptionSelected(bool v) { chordTransposerOptionSelected_ = v; }
    bool chordToneOptionSelected() const { return chordToneOptionSelected_; }
    void setChordToneOptionSelected(bool v) { chordToneOptionSelected_ = v; }
    std::string context() const;
    void setContext(const std::string& name);
    int ukulekeBaseNoteMod() const { return ukulekeBaseNoteMod_; }

    // Settings passed through.
    int showNotesMode() const { return settings_->showNotesMode(); }
    void setShowNotesMode(int v) { settings_->setShowNotesMode(v); }
    bool flipGuitar() const { return settings_->flipGuitar(); }
    void setFlipGuitar(bool v) { settings_->setFlipGuitar(v); }
    bool leftHandedNess() const { return settings_->leftHandedNess(); }
    void setLeftHandedNess(bool v) { settings_->setLeftHandedNess(v); }
    int getNoteFinderMap() const { return settings_->noteFinderMap(); }
    void setNoteFinderMap(int v) { settings_->setNoteFinderMap(v); }

    // ---- Display and orientation ----
    bool showChordFingering() const { return showChordFingering_; }
    void setShowChordFingering(bool show);
    AffineTransform getOrientationTransform() const;
    static AffineTransform getOrientationTransform(double scale, bool mirrored, bool flipped);
    const ChordColourScheme& colourSchemeLightOnDark() const;

    // ---- Timers and queues ----
    DisplayTimer& displayLinkTimer();
    void pauseDisplayLink(bool paused);
    void stopDisplayLink();
    /// One display frame: posts the display tick and, when due, the play-note pulse.
    void syncFired();
    TaskQueue& queueChordCalc();
    TaskQueue& queueMain();
    TaskQueue& queueHigh();
    TaskQueue& queueFretlight();
    TaskQueue& queueBGProcessing();
    TaskQueue& queuePlayNotes();

    // ---- Fretlight and MIDI ----
    bool fretlightEnabled() const { return fretlightEnabled_; }
    void setFretlightEnabled(bool on);
    std::string bluetoothStatus() const;
    void setBluetoothStatus(const std::string& text);
    std::shared_ptr<MidiConnection> midi();
    void enableMidi(bool on);

    // ---- Files ----
    std::string applicationDocumentsDirectory() const { return env_.documentsDirectory; }
    /// The object store's file in the documents folder.
    std::string objectStorePath() const { return env_.documentsDirectory + "/Core_Data.sqlite"; }

    /// Low memory: engines drop their caches and note players their samplers.
    void clearUnused();

    // ---- TheoryContext ----
    bool hasInstrument(const std::string& instrument) const override;
    bool lowGMode() const override { return settings_->lowGMode(); }
    bool advanced() const override { return settings_->advanced(); }
    bool showInversions() const override { return settings_->showInversions(); }
    bool integrateInversions() const override { return settings_->integrateInversions(); }
    bool showUnplayableChords() const override { return settings_->showUnplayableChords(); }
    std::vector<int> alternateTuning(const std::string& instrument) const override;
    void setAlternateTuning(const std::string& instrument,
                            const std::vector<int>& modifiers) override;
    const std::vector<std::string>& noteNames() const override { return tables_.noteNames(); }
    const std::vector<std::string>& noteNamesAlternate() const override {
        return tables_.noteNamesAlternate();
    }
    const std::vector<std::string>& noteNamesAll() const override { return tables_.noteNamesAll(); }
    const std::vector<std::string>& flatNoteArray() const override {
        return BundleTables::flatNoteArray();
    }
    const std::vector<std::string>& sharpNoteArray() const override {
        return BundleTables::sharpNoteArray();
    }
    const std::vector<std::string>& intervalNames() const override {
        return tables_.intervalNames();
    }
    const std::vector<std::string>& intervalNamesFlat() const override {
        return tables_.intervalNamesFlat();
    }
    const std::vector<std::string>& intervalNamesSharp() const override {
        return tables_.intervalNamesSharp();
    }
    std::shared_ptr<const std::vector<std::string>> allChordTypes() const override;
    std::shared_ptr<const std::vector<std::string>> allChordTypesBasic() const override;
    std::shared_ptr<const ChordDefinition>
    getChordTypeDefinition(const std::string& name) const override {
        return tables_.getChordTypeDefinition(name);
    }
    std::optional<std::vector<int>> getChordTypeDefArray(const std::string& name) const override {
        return tables_.getChordTypeDefArray(name);
    }
    std::string chordAbbreviation(const std::string& name) const override {
        return tables_.chordAbbreviation(name);
    }
    const RelativeTable& scaleIntervalsBasic() const override {
        return tables_.scaleIntervalsBasic().entries();
    }
    const RelativeTable& scaleIntervalsAdvanced() const override {
        return tables_.scaleIntervalsAdvanced().entries();
    }
    std::shared_ptr<const ScaleDefinition>
    getScaleDefinition(const std::string& name) const override {
        return tables_.getScaleDefinition(name);
    }
    const std::vector<int>& minorIntervals() const override { return tables_.minorIntervals(); }
    std::optional<std::string> scaleModeNameForScale(const std::string& scale,
                                                     int mode) const override {
        return tables_.scaleModeNameForScale(scale, mode);
    }
    const ChordPatterns& chordPatternArray() const override { return tables_.chordPatternArray(); }
    const Value& bundleTable(const std::string& name) const override { return tables_.table(name); }
    std::string tr(const std::string& key) const override;

private:
    void loadInstrumentsOnce() const;
    const Value* instrumentValue(const std::string& name, const char* key) const;
    int instrumentInt(const std::string& name, const char* key, int fallback) const;
    std::string instrumentString(const std::string& name, const char* key,
                                 const std::string& fallback) const;
    void writeInstrumentKey(const std::string& name, const char* key, const Value& v);
    std::string resolveInstrument(const std::string& stored, bool second) const;
    /// The instrument of a slot, resolved against the table on first read and kept.
    std::string resolvedOnce(std::optional<std::string>& slot, bool second) const;
    void recomputeKeyIsFlat();
    void applyDisplayLinkState();
    TaskQueue& queue(const std::string& label, QueueKind kind, std::shared_ptr<TaskQueue>& slot,
                     std::once_flag& once);
    std::shared_ptr<FretlightDiscovery> fretlightDiscovery();

    SharedDataEnvironment env_;
    std::unique_ptr<Settings> settings_;
    BundleTables tables_;
    ServiceRegistry services_;

    // Instrument records: written on the main thread, read by the chord workers.
    mutable std::once_flag instrumentsOnce_;
    mutable std::shared_mutex instrumentsMutex_;
    mutable Dict instruments_;

    mutable std::mutex selectionMutex_; // guards the strings and lists of the selection
    mutable std::optional<std::string> currentInstrument_, currentInstrument2_;
    mutable std::optional<std::string> currentKey_;
    mutable std::optional<std::string> chordType_, scaleType_;
    std::string context_;
    std::string bluetoothStatus_ = "Not Connected.";
    Value::Array currentChordArray_;
    std::vector<std::string> metronomeSoundNames_{"Kick", "HiHat", "WoodBlock", ""};

    mutable std::atomic<bool> currentKeyIsFlat_{false};
    std::atomic<bool> isCurrentlyMinor_{false};
    std::atomic<std::int8_t> capoPosition_{0}, capoPosition2_{0};
    std::atomic<bool> alternateTuning_{false}, alternateTuning2_{false};
    std::atomic<std::int16_t> chordSequenceGap_{1000};
    std::atomic<std::int16_t> currentlySelectedChord_{0}, currentlySelectedScale_{0};
    std::atomic<std::int8_t> currentMode_{0};
    std::atomic<bool> repeatMode_{false}, chordTransposerOptionSelected_{false},
        chordToneOptionSelected_{false};
    std::atomic<bool> showChordFingering_{false};
    std::atomic<bool> fretlightEnabled_{false};
    std::int8_t ukulekeBaseNoteMod_ = 12;

    // Registries: one engine per instrument name, one player per sound identifier.
    std::mutex enginesMutex_;
    std::map<std::string, std::shared_ptr<InstrumentToolsModel>> instrumentModelsForInstrument_;
    std::mutex playersMutex_;
    std::map<std::string, std::shared_ptr<NotePlayer>> audioPlayerForInstrument_;
    std::shared_ptr<NotePlayer> audioPlayer_;
    std::once_flag soundPlayersOnce_;
    std::map<std::string, std::shared_ptr<OneShotPlayer>> soundPlayers_;

    mutable std::once_flag coloursOnce_;
    mutable ChordColourScheme colours_;

    // Queues and the display timer.
    std::once_flag chordCalcOnce_, highOnce_, fretlightOnce_, bgOnce_, playNotesOnce_;
    std::shared_ptr<TaskQueue> chordCalc_, high_, fretlightQueue_, bg_, playNotes_;
    std::unique_ptr<DisplayTimer> displayTimer_;
    bool displayLinkPaused_ = true; // as the screens asked
    bool displayLinkIdle_ = false;  // asleep because nobody listens to it
    std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
    double nextPulseTime_ = 0; // s on the media clock; main thread only
};

} // namespace veltano
