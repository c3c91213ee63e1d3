#pragma once
// One key of the piano keyboard that takes the neck's place for the "Piano" instrument. A record
// the fretboard view paints and hit-tests, like the note buttons.

#include "fretboard/FretboardGeometry.h"

#include <optional>
#include <string>

namespace veltano {

class PianoKey {
public:
    PianoKey(UnitRect frame, bool black, int keyBoardBaseTag, int noteNumber, int noteCounter);

    int noteNumber() const { return noteNumber_; }
    /// Position within the octave, 0 (C) to 11 (B).
    int noteCounter() const { return noteCounter_; }
    /// floor(note / 12) - 1: note 60 is in octave 4.
    int octave() const { return octave_; }
    bool black() const { return black_; }
    int tag() const { return tag_; }
    const UnitRect& frame() const { return frame_; }

    bool keyStateDown() const { return keyStateDown_; }
    void showKeyDown() { keyStateDown_ = true; }
    void showKeyUp() { keyStateDown_ = false; }

    /// Palette name of the colour laid over the key at opacity 0.4; empty for none.
    const std::string& colourHighlight() const { return colourHighlight_; }
    void setColourHighlight(std::string colour) { colourHighlight_ = std::move(colour); }
    const std::string& noteLabel() const { return noteLabel_; }
    bool noteLabelShown() const { return noteLabelShown_; }
    void showNoteLabel(bool on) { noteLabelShown_ = on; }
    /// The label of a note name: "C4 (60)" on white keys, "D♭4" on black keys.
    void setNoteLabel(const std::string& name);
    /// The note finder's round label: text on a palette colour; no colour hides it.
    void setNoteFinderLabel(std::string text, std::optional<std::string> colour);
    const std::string& noteFinderText() const { return noteFinderText_; }
    const std::optional<std::string>& noteFinderColour() const { return noteFinderColour_; }

private:
    UnitRect frame_;
    bool black_ = false;
    int tag_ = 0;
    int noteNumber_ = 0;
    int noteCounter_ = 0;
    int octave_ = 0;
    bool keyStateDown_ = false;
    std::string colourHighlight_;
    std::string noteLabel_;
    bool noteLabelShown_ = true;
    std::string noteFinderText_ = "1";
    std::optional<std::string> noteFinderColour_;
};

} // namespace veltano
