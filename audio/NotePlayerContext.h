#pragma once
// What a note player takes from the rest of the application: the sound system, the settings it
// reads, the queues it posts to, the percussion and the MIDI connection. The application's comes
// from the shared data object (SoundServices); tests bring their own.

#include "audio/SoundSystem.h"
#include "core/Services.h"
#include "platform/KeyValueStore.h"
#include "platform/NotificationCenter.h"
#include "platform/TaskQueue.h"

#include <memory>
#include <string>

namespace veltano {

class NotePlayerContext {
public:
    virtual ~NotePlayerContext() = default;
    virtual std::shared_ptr<SoundSystem> sound() = 0;
    virtual const KeyValueStore& store() = 0;
    virtual NotificationCenter& notifications() = 0;

    virtual float reverbAmount() = 0;
    virtual float distortionAmount() = 0;
    virtual float referenceFrequency() = 0; // Hz
    virtual bool midiMode() = 0;
    virtual int midiChannel() = 0; // 1 to 16
    virtual std::string currentInstrument() = 0;

    /// Plays a percussion sound by name ("HiHat").
    virtual void playSound(const std::string& name) = 0;
    /// The serial queue of timed note playback and MIDI echo.
    virtual TaskQueue& playNotesQueue() = 0;
    /// The main thread's queue (fretboard feedback).
    virtual TaskQueue& mainQueue() = 0;
    /// The MIDI connection; null when there is none.
    virtual std::shared_ptr<MidiConnection> midi() = 0;
};

} // namespace veltano
