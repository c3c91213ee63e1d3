#pragma once
// What a sounding note shows on the fretboard it came from: the string vibrates, or on the piano
// the key goes down, and the button it is played at lights up. The fretboard implements it; the
// note player calls it on the main thread only. The button is the opaque handle the fretboard gave
// the note: the sound hands it back without looking inside.

#include "theory/NoteToBePlayed.h"

namespace veltano {

class FretboardFeedback {
public:
    virtual ~FretboardFeedback() = default;
    /// The string's vibration animation.
    virtual void strumString(int string) = 0;
    /// The piano key of the note shown down for `seconds`.
    virtual void playKeyboardNote(int note, double seconds) = 0;
    /// The button highlighted and at once un-highlighted.
    virtual void flashButton(ButtonHandle* button) = 0;
};

/// One note to sound later, with where it came from. Neither pointer is owned: the fretboard
/// outlives the notes it schedules.
struct ScheduledNote {
    int note = 0;
    int string = 0;
    FretboardFeedback* fretboard = nullptr;
    ButtonHandle* button = nullptr;
};

} // namespace veltano
