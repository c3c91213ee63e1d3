#pragma once
// The shared object owns the two fretboard views: the current instrument's ("fretboardView") and
// the comparison screen's second ("fretboardView2"). The core cannot make widgets, so this library
// registers their factories in the shared object's services at start-up; each view is made on
// first request and kept for the life of the process.

#include "fretboard/FretboardSound.h"
#include "fretboard/FretboardView.h"

#include <memory>

namespace veltano {

/// Registers the two views and the sound they play through ("fretboardSound"): the given one, or
/// the instruments' note players of the sound system installed in the shared object (silent when
/// none is). Notes the players schedule come back to the fretboard that asked for them; each
/// view's capo is mirrored in the application's menu. Call once, on the main thread, after the
/// application object exists.
void installFretboardServices(VeltanoSharedData& shared,
                              std::shared_ptr<FretboardSound> sound = nullptr);

/// The fretboard's sound through the note players of the shared object's sound system.
class NotePlayerSound : public FretboardSound {
public:
    explicit NotePlayerSound(VeltanoSharedData& shared) : shared_(shared) {}
    void playSoundByNote(const std::string& instrument, int note) override;
    /// MIDI echo always goes through the "Piano" player.
    void playNoteToMidi(int note) override;
    void scheduleNotetoBePlayed(const std::string& instrument, const NoteToBePlayed& note,
                                int delayMs) override;
    void clearTimers(const std::string& instrument) override;

private:
    VeltanoSharedData& shared_;
};

/// The views (made on first request); null when the services were not installed.
std::shared_ptr<FretboardView> fretboardView(VeltanoSharedData& shared);
std::shared_ptr<FretboardView> fretboardView2(VeltanoSharedData& shared);

} // namespace veltano
