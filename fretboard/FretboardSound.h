#pragma once
// How the fretboard makes its instrument sound: the note player calls it uses, by instrument name.
// The sound engine implements it; a scheduled note comes back to the fretboard it names (the
// string vibrates, the button flashes) on the main thread.

#include "theory/NoteToBePlayed.h"

#include <string>

namespace veltano {

class FretboardSound {
public:
    virtual ~FretboardSound() = default;
    /// Sounds the note now on the instrument's note player. May be called from the play-notes
    /// queue.
    virtual void playSoundByNote(const std::string& instrument, int note) = 0;
    /// Echoes the note to the MIDI output when MIDI output is on (the "Piano" player's echo).
    virtual void playNoteToMidi(int note) = 0;
    /// Sounds the note after `delayMs` ms and then shows it on its fretboard.
    virtual void scheduleNotetoBePlayed(const std::string& instrument, const NoteToBePlayed& note,
                                        int delayMs) = 0;
    /// Drops the instrument's pending notes and stops what sounds.
    virtual void clearTimers(const std::string& instrument) = 0;
};

} // namespace veltano
