#pragma once
// The calls a fretboard makes on the screen that shows it. Every call has an empty default, so a
// screen overrides only what it needs.

#include "theory/MutableIntArray.h"

#include <string>

namespace veltano {

class FretboardModel;
class PianoKey;
class StringButton;

class FretboardController {
public:
    virtual ~FretboardController() = default;
    /// A note was sounded by a touch (a MIDI note); in note-selection mode once more with the
    /// string's new selection (a MIDI note, or -99 when the string was cleared).
    virtual void selectedNoteOnFretboard(int /*string*/, int /*note*/) {}
    /// String-selection mode: the open-string button of the string was pressed.
    virtual void stringSelected(int /*string*/, StringButton* /*button*/) {}
    /// A swipe asks to strum: the notes per string, from the last string down when `reverse`,
    /// `delayMs` ms apart.
    virtual void playNotes(const MutableIntArray& /*notes*/, bool /*reverse*/,
                           FretboardModel* /*fretboard*/, int /*delayMs*/) {}
    virtual void moveCapoPositionFromFretboard(int /*fret*/, FretboardModel* /*fretboard*/) {}
    virtual void updateChordValues() {}
    virtual void updateAfterCapoMove(FretboardModel* /*fretboard*/) {}
    virtual void setChordDetectorText(const std::string& /*text*/) {}
    virtual void keyBoardKeyDown(PianoKey* /*key*/) {}
    virtual void keyBoardKeyUp(PianoKey* /*key*/) {}
};

} // namespace veltano
