#pragma once
// What the shared object asks of the services that other parts of the system provide. Each is an
// interface here; the sound, MIDI and Fretlight parts implement them and register their factories
// with the shared object at start-up.

#include <cstddef>
#include <cstdint>
#include <string>

namespace veltano {

/// The note player of one sound.
class NotePlayer {
public:
    virtual ~NotePlayer() = default;
    virtual void allNotesOff() = 0;
    virtual void setReverb(float amount) = 0;
    virtual void setDistortionWithOverall(float amount) = 0;
    /// Tunes the player to a new concert A (Hz); a player that cannot be tuned ignores it.
    virtual void setReferenceFrequency(float hz) { (void)hz; }
    /// Releases the sampler behind the player (low memory); it is made again on the next note.
    virtual void clearPlayers() = 0;
};

/// A one-shot sample player (percussion).
class OneShotPlayer {
public:
    virtual ~OneShotPlayer() = default;
    virtual void play() = 0;
};

/// Bluetooth discovery of the Fretlight guitar.
class FretlightDiscovery {
public:
    virtual ~FretlightDiscovery() = default;
    virtual void discoverPeripherals() = 0;
    virtual void stopScanning() = 0;
    /// Drops any connection and the search, so that the next discovery starts afresh.
    virtual void disconnectPeripherals() {}
};

/// The MIDI connection.
class MidiConnection {
public:
    virtual ~MidiConnection() = default;
    virtual void setNetworkEnabled(bool enabled) = 0;
    /// Sends one message at once to every destination, keeping the order of calls.
    virtual void sendBytes(const std::uint8_t* bytes, std::size_t size) = 0;
};

} // namespace veltano

namespace veltano {

/// The metronome, as far as the application's life cycle needs it.
class MetronomeControl {
public:
    virtual ~MetronomeControl() = default;
    virtual void stop() = 0;
};

} // namespace veltano
