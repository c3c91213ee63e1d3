#pragma once
// The theory engine of one instrument: strings and tuning, note names, chords and scales.

#include "theory/TheoryContext.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

namespace veltano {

class InstrumentToolsModel {
public:
    static constexpr int kMaxStrings = 12;

    InstrumentToolsModel(std::string instrument, TheoryContext& context);
    virtual ~InstrumentToolsModel() = default;
    InstrumentToolsModel(const InstrumentToolsModel&) = delete;
    InstrumentToolsModel& operator=(const InstrumentToolsModel&) = delete;

    TheoryContext& context() const { return context_; }

    std::string currentInstrument() const;
    void setCurrentInstrument(const std::string& name);

    /// Strings held: min("Strings", number of string notes, 12).
    int numberOfStrings() const { return numberOfStrings_; }
    bool isABanjo5String() const { return isABanjo5String_; }

    /// Open note of a string entry without the user's retuning (low-G and banjo rules applied).
    int stringNoteForString(int entry) const;
    /// Open note a string entry sounds: stored note + retuning (+ low-G octave).
    int actualStringReferenceNote(int entry) const;
    int stringNoteModifierForString(int entry) const;
    void setStringNoteModifierForString(int entry, int semitones);
    /// Retuning of an entry, minus 12 for entry 0 while low-G mode is on.
    int getStringModifier(int entry) const;
    /// Reads this instrument's stored retuning; true when any string is retuned.
    bool loadStringNoteModifiers();
    void saveStringNoteModifiers();
    /// The exact retuning values, for cache keys (no two tunings share one).
    std::string tuningKey() const;
    /// String number (N - entry) of the first open string sounding the note; -1 when none.
    int openStringNumberForMIDINote(int note) const;

    /// Pitch class of a note name (text after a space is ignored when longer than two characters).
    int noteNumberForString(const std::string& name) const;
    std::string realNoteForKey(int note, bool flat) const;
    std::string realNoteNameForKeyName(int note, const std::string& keyName) const;
    std::string realNoteName(int note) const;

    static int pitchClass(int note) { return ((note % 12) + 12) % 12; }

protected:
    TheoryContext& context_;

private:
    bool validEntry(int entry) const { return entry >= 0 && entry < numberOfStrings_; }

    mutable std::mutex nameMutex_;
    std::string currentInstrument_;
    std::array<std::int16_t, kMaxStrings> stringNotes_{};
    std::array<std::atomic<std::int8_t>, kMaxStrings> stringNoteModifiers_{};
    int numberOfStrings_ = 0;
    bool isABanjo5String_ = false;
};

}  // namespace veltano
