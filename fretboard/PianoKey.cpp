/*
 * Derives a key's tag and octave once at construction; the labels are set on demand.
 */
#include "fretboard/PianoKey.h"

#include <cmath>

namespace veltano {

PianoKey::PianoKey(UnitRect frame, bool black, int keyBoardBaseTag, int noteNumber, int noteCounter)
    : frame_(frame), black_(black), tag_(keyBoardBaseTag + noteNumber), noteNumber_(noteNumber),
      noteCounter_(noteCounter), octave_(static_cast<int>(std::floor(noteNumber / 12.0)) - 1) {}

void PianoKey::setNoteLabel(const std::string& name) {
    // Note 61 named D♭ gives "D♭4", while white note 60 named C gives "C4 (60)".
    noteLabel_ = name + std::to_string(octave_);
    if (!black_) {
        noteLabel_ += " (" + std::to_string(noteNumber_) + ")";
    }
}

void PianoKey::setNoteFinderLabel(std::string text, std::optional<std::string> colour) {
    noteFinderText_ = std::move(text);
    noteFinderColour_ = std::move(colour);
}

} // namespace veltano
