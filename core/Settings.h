/*
 * Declares the settings object: each choice is an atomic or a mutex-guarded string with a default.
 * The constructor restores them from a KeyValueStore, and setters write them back through one
 * helper per kind. Getters load the atomic or copy the string under its mutex. Instrument setters
 * go through switchInstrument, which first reports the instrument being left to a registered
 * handler. Per-instrument records and tunings are read and written directly in the store rather
 * than held in fields.
 */
#pragma once
// The user's choices, each written through to the key-value store the moment it changes.
// Scalars are atomics and strings are guarded, so any thread may read while the main thread writes.

#include "platform/KeyValueStore.h"
#include "theory/Value.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace veltano {

// It is neither copyable nor movable, since it holds mutexes and atomics, so callers share one
// instance by reference.
class Settings {
public:
    /// Fills the defaults, then restores what the store holds.
    explicit Settings(KeyValueStore& store);

    /// Called with the instrument being left by setCurrentInstrument(2), to silence its note
    /// player.
    void setInstrumentLeftHandler(std::function<void(const std::string&)> handler);

    // Booleans.
    bool leftHandedNess() const { return leftHandedNess_; }
    // The store key is "handedNess", not the getter's name.
    void setLeftHandedNess(bool v) { writeBool(leftHandedNess_, "handedNess", v); }
    bool flipGuitar() const { return flipGuitar_; }
    void setFlipGuitar(bool v) { writeBool(flipGuitar_, "flipGuitar", v); }
    bool advanced() const { return advanced_; }
    // The store key is "advancedSwitch".
    void setAdvanced(bool v) { writeBool(advanced_, "advancedSwitch", v); }
    bool showInversions() const { return showInversions_; }
    void setShowInversions(bool v) { writeBool(showInversions_, "showInversions", v); }
    bool integrateInversions() const { return integrateInversions_; }
    void setIntegrateInversions(bool v) {
        writeBool(integrateInversions_, "integrateInversions", v);
    }
    bool showUnplayableChords() const { return showUnplayableChords_; }
    // Restored whenever the key exists, so a stored false also takes effect.
    void setShowUnplayableChords(bool v) { writeBool(showUnplayableChords_, "showUnplayables", v); }
    /// Voicing search: extended chords may leave out the root where the strings are too few.
    bool rootlessVoicings() const { return rootlessVoicings_; }
    void setRootlessVoicings(bool v) { writeBool(rootlessVoicings_, "rootlessVoicings", v); }
    /// Voicing search: six-string shapes may mute an inner string.
    bool mutedInnerStrings() const { return mutedInnerStrings_; }
    void setMutedInnerStrings(bool v) { writeBool(mutedInnerStrings_, "mutedInnerStrings", v); }
    bool lowGMode() const { return lowGMode_; }
    void setLowGMode(bool v) { writeBool(lowGMode_, "lowGMode", v); }
    bool midiMode() const { return midiMode_; }
    void setMidiMode(bool v) { writeBool(midiMode_, "midiMode", v); }
    bool midiUseNetwork() const { return midiUseNetwork_; }
    void setMidiUseNetwork(bool v) { writeBool(midiUseNetwork_, "midiUseNetwork", v); }
    bool noteRaceMode() const { return noteRaceMode_; }
    void setNoteRaceMode(bool v) { writeBool(noteRaceMode_, "noteRaceMode", v); }
    bool limitToScaleForFretboardGame() const { return limitToScaleForFretboardGame_; }
    void setLimitToScaleForFretboardGame(bool v) {
        writeBool(limitToScaleForFretboardGame_, "limitToScaleForFretboardGame", v);
    }
    bool groupFretboardGameButtons() const { return groupFretboardGameButtons_; }
    void setGroupFretboardGameButtons(bool v) {
        writeBool(groupFretboardGameButtons_, "groupFretboardGameButtons", v);
    }
    bool showSharpFlatNotes() const { return showSharpFlatNotes_; }
    void setShowSharpFlatNotes(bool v) { writeBool(showSharpFlatNotes_, "showSharpFlatNotes", v); }
    bool showFretNumbers() const { return showFretNumbers_; }
    void setShowFretNumbers(bool v) { writeBool(showFretNumbers_, "showFretNumbers", v); }
    bool showFretNumbering() const { return showFretNumbering_; }
    // Default true, and restored whenever the key exists, so a stored false turns it off.
    void setShowFretNumbering(bool v) { writeBool(showFretNumbering_, "showFretNumbering", v); }
    bool showNoteFinderInterval() const { return showNoteFinderInterval_; }
    void setShowNoteFinderInterval(bool v) {
        writeBool(showNoteFinderInterval_, "showNoteFinderInterval", v);
    }
    bool flashFretlightRootNotes() const { return flashFretlightRootNotes_; }
    void setFlashFretlightRootNotes(bool v) {
        writeBool(flashFretlightRootNotes_, "flashFretlightRootNotes", v);
    }

    // Integers.
    std::uint8_t midiChannel() const { return midiChannel_; }
    // Takes any byte, but restore() accepts only 1..16 back.
    void setMidiChannel(std::uint8_t v) { writeInt(midiChannel_, "midiChannel", v); }
    std::int8_t maxFretForGame() const { return maxFretForGame_; }
    // restore() accepts 1..127 and keeps 12 otherwise.
    void setMaxFretForGame(std::int8_t v) { writeInt(maxFretForGame_, "maxFretForGame", v); }
    std::int8_t gameMinutes() const { return gameMinutes_; }
    // restore() accepts any non-negative stored value, 0 included.
    void setGameMinutes(std::int8_t v) { writeInt(gameMinutes_, "gameMinutes", v); }
    std::int8_t gameSeconds() const { return gameSeconds_; }
    // restore() accepts only 0..59.
    void setGameSeconds(std::int8_t v) { writeInt(gameSeconds_, "gameSeconds", v); }
    std::int8_t fretboardGameStartNoteOffset() const { return fretboardGameStartNoteOffset_; }
    /// A negative offset is ignored.
    void setFretboardGameStartNoteOffset(int offset);
    std::int32_t bestScore() const { return bestScore_; }
    // Persisted as 64-bit; restore() keeps it only when it is non-zero and fits int32.
    void setBestScore(std::int32_t v) { writeInt(bestScore_, "bestScore", v); }
    std::int8_t capoPosition() const { return capoPosition_; }
    // A stored 0 reads as absent and is overwritten with the field's value.
    void setCapoPosition(std::int8_t v) { writeInt(capoPosition_, "capoPosition", v); }
    std::int8_t capoPosition2() const { return capoPosition2_; }
    void setCapoPosition2(std::int8_t v) { writeInt(capoPosition2_, "capoPosition2", v); }
    std::int8_t measuresPerScaleIncrement() const { return measuresPerScaleIncrement_; }
    void setMeasuresPerScaleIncrement(std::int8_t v) {
        // restore() accepts 1..127; the default is 8.
        writeInt(measuresPerScaleIncrement_, "measuresPerScaleIncrement", v);
    }
    std::int8_t scaleIntervalPlayback() const { return scaleIntervalPlayback_; }
    void setScaleIntervalPlayback(std::int8_t v) {
        // restore() accepts 1..127; the default is 4.
        writeInt(scaleIntervalPlayback_, "scaleIntervalPlayback", v);
    }
    std::int32_t showNotesMode() const { return showNotesMode_; }
    // The field is 32-bit, but restore() keeps only the low 16 bits, sign-extended.
    void setShowNotesMode(std::int32_t v) { writeInt(showNotesMode_, "showNotesMode", v); }
    std::int32_t noteFinderMap() const { return noteFinderMap_; }
    void setNoteFinderMap(std::int32_t v) { writeInt(noteFinderMap_, "noteFinderMap", v); }

    // Reals.
    float referenceFrequency() const { return referenceFrequency_; } // Hz
    // Any value is stored, but restore() accepts only 410..470 Hz back.
    void setReferenceFrequency(float v) { writeReal(referenceFrequency_, "referenceFrequency", v); }
    float reverbAmount() const { return reverbAmount_; }
    // restore() takes any finite non-zero value.
    void setReverbAmount(float v) { writeReal(reverbAmount_, "reverbAmount", v); }
    bool reverbOn() const { return reverbOn_; }
    // Kept in memory only and never written to the store.
    void setReverbOn(bool v) { reverbOn_ = v; }
    float distortionAmount() const { return distortionAmount_; }
    // Kept in memory only and never written to the store.
    void setDistortionAmount(float v) { distortionAmount_ = v; }

    // Strings.
    std::string currentInstrument() const { return readString(currentInstrument_); }
    void setCurrentInstrument(const std::string& name) {
        // Goes through switchInstrument, so the handler hears the old name, and an unchanged name
        // writes nothing.
        switchInstrument(currentInstrument_, "instrument", name);
    }
    std::string currentInstrument2() const { return readString(currentInstrument2_); }
    void setCurrentInstrument2(const std::string& name) {
        switchInstrument(currentInstrument2_, "instrument2", name);
    }
    std::string fretboardMaterial() const { return readString(fretboardMaterial_); }
    void setFretboardMaterial(const std::string& v) {
        writeString(fretboardMaterial_, "fretboardMaterial", v);
    }
    std::string fretboardMaterial2() const { return readString(fretboardMaterial2_); }
    void setFretboardMaterial2(const std::string& v) {
        writeString(fretboardMaterial2_, "fretboardMaterial2", v);
    }
    std::string lastMetronome() const { return readString(lastMetronome_); }
    void setLastMetronome(const std::string& v) { writeString(lastMetronome_, "lastMetronome", v); }
    std::string currentKey() const { return readString(currentKey_); }
    // Written straight through, with no check of the name.
    void setCurrentKey(const std::string& v) { writeString(currentKey_, "key", v); }
    std::string currentScale() const { return readString(currentScale_); }
    // Also receives chord type names, since Selection's scale setter stores its chord type here.
    void setCurrentScale(const std::string& v) { writeString(currentScale_, "scale", v); }

    // Records.
    /// A copy of the instrument's stored record, or nothing.
    std::optional<Dict> instrumentSettings(const std::string& name) const;
    // Replaces the whole record under the instrument's name, then synchronizes.
    void setInstrumentSettings(const std::string& name, const Dict& record);
    /// The single retuning entry kept by earlier versions; read as a fallback only.
    std::optional<Value::Array> alternateTuning() const;
    // Writes the older single entry, which the per-instrument lookup still reads as a fallback.
    void setAlternateTuning(const Value::Array& tuning);
    /// The instrument's own retuning, else the single older entry when it has one value per string
    /// of the instrument (`strings`), else nothing.
    std::optional<Value::Array> alternateTuning(const std::string& instrument, int strings) const;
    void setAlternateTuning(const std::string& instrument, const Value::Array& tuning);

    // Gives callers the store itself; values they write there bypass the cached fields.
    KeyValueStore& store() const { return store_; }

    /// Removes every stored value and puts every setting back to what a fresh store gives.
    void resetToDefaults();

private:
    // Pairs a string with its own mutex, so each string is read and written without a shared lock.
    struct GuardedString {
        mutable std::mutex mutex;
        std::string value;
    };

    // Called from the constructor, so each Settings object reads the store once.
    void restore();
    // Each write helper sets the field, writes the store and synchronizes, in that order.
    void writeBool(std::atomic<bool>& field, const char* key, bool v);
    template <typename T> void writeInt(std::atomic<T>& field, const char* key, T v);
    void writeReal(std::atomic<float>& field, const char* key, float v);
    void writeString(GuardedString& field, const char* key, const std::string& v);
    // Static; returns a copy of the value taken under the field's mutex.
    static std::string readString(const GuardedString& field);
    void switchInstrument(GuardedString& field, const char* key, const std::string& name);

    // Not owned; it must outlive this object.
    KeyValueStore& store_;
    // Guards only instrumentLeft_, separately from the string mutexes.
    std::mutex handlerMutex_;
    std::function<void(const std::string&)> instrumentLeft_;

    std::atomic<bool> leftHandedNess_{false};
    std::atomic<bool> flipGuitar_{false};
    std::atomic<bool> advanced_{false};
    std::atomic<bool> showInversions_{false};
    std::atomic<bool> integrateInversions_{false};
    std::atomic<bool> showUnplayableChords_{false};
    std::atomic<bool> rootlessVoicings_{false};
    std::atomic<bool> mutedInnerStrings_{false};
    std::atomic<bool> lowGMode_{false};
    std::atomic<bool> midiMode_{false};
    std::atomic<bool> midiUseNetwork_{false};
    std::atomic<bool> noteRaceMode_{false};
    std::atomic<bool> limitToScaleForFretboardGame_{false};
    std::atomic<bool> groupFretboardGameButtons_{false};
    std::atomic<bool> showSharpFlatNotes_{false};
    // These two default to true; the other booleans start false.
    std::atomic<bool> showFretNumbers_{true};
    std::atomic<bool> showFretNumbering_{true};
    std::atomic<bool> showNoteFinderInterval_{false};
    std::atomic<bool> flashFretlightRootNotes_{false};
    // MIDI channels run 1..16 here.
    std::atomic<std::uint8_t> midiChannel_{1};
    std::atomic<std::int8_t> maxFretForGame_{12};
    std::atomic<std::int8_t> gameMinutes_{1};
    std::atomic<std::int8_t> gameSeconds_{0};
    std::atomic<std::int8_t> fretboardGameStartNoteOffset_{0};
    std::atomic<std::int32_t> bestScore_{0};
    // Default -1 for both capos.
    std::atomic<std::int8_t> capoPosition_{-1};
    std::atomic<std::int8_t> capoPosition2_{-1};
    std::atomic<std::int8_t> measuresPerScaleIncrement_{8};
    std::atomic<std::int8_t> scaleIntervalPlayback_{4};
    std::atomic<std::int32_t> showNotesMode_{0};
    std::atomic<std::int32_t> noteFinderMap_{0};
    // Concert A in Hz, default 440.
    std::atomic<float> referenceFrequency_{440.0f};
    std::atomic<float> reverbAmount_{0.0f};
    std::atomic<bool> reverbOn_{false};
    std::atomic<float> distortionAmount_{0.0f};
    // Empty by declaration; the constructor gives their defaults before restore().
    GuardedString currentInstrument_;
    GuardedString currentInstrument2_;
    GuardedString fretboardMaterial_;
    GuardedString fretboardMaterial2_;
    GuardedString lastMetronome_;
    GuardedString currentKey_;
    GuardedString currentScale_;
};

} // namespace veltano
