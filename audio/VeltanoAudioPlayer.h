#pragma once
// The note player of one sound identity: plays notes now or after a delay (a strum is a row of
// single notes with growing delays), cancels pending notes, stops notes, passes the effects to its
// sampler, echoes notes to MIDI and shows each scheduled note on the fretboard it came from.
//
// Scheduled notes are stamped with the media-clock time they are due and placed by the audio
// engine at that frame. Every stop starts a new generation: notes scheduled before it never
// sound, whatever is scheduled afterwards.

#include "audio/FretboardFeedback.h"
#include "audio/NotePlayerContext.h"
#include "audio/SoundBankPlayer.h"
#include "core/Services.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace veltano {

class VeltanoAudioPlayer : public NotePlayer,
                           public std::enable_shared_from_this<VeltanoAudioPlayer> {
public:
    VeltanoAudioPlayer(const std::string& identifier, std::shared_ptr<NotePlayerContext> context);
    ~VeltanoAudioPlayer() override;

    const std::string& soundID() const { return soundID_; }
    float defaultGain() const { return defaultGain_; }
    bool stillPlaying() const { return stillPlaying_.load(); }

    /// The sampler, made on first use (exactly once, whichever thread asks first) with the
    /// sound, reverb, distortion and concert A of the settings.
    std::shared_ptr<SoundBankPlayer> player();
    /// The sampler if it exists; never makes one.
    std::shared_ptr<SoundBankPlayer> existingPlayer() const;

    void setReverb(float amount) override;
    void setDistortionWithOverall(float overall) override;
    void setReferenceFrequency(float hz) override;

    void playSoundByNote(int note);
    /// A note number above 128 or negative plays the "HiHat" percussion sound instead.
    void playSoundByNote(int note, float gain);

    /// Sounds the note `delayMs` ms from now (0 still goes through the schedule) and then shows
    /// it on its fretboard.
    void scheduleNotetoBePlayed(const ScheduledNote& note, int delayMs);
    /// Sounds the note now and shows it on its fretboard.
    void playNote(const ScheduledNote& note);

    void stopPlaying(int note);
    void stopAllNotes();
    void clearTimers();
    void allNotesOff() override;
    void clearPlayers() override;

    /// With MIDI output on: note-on now and note-off 400 ms later on the MIDI channel setting,
    /// through the play-notes queue.
    void playNoteToMidi(int note);

    static constexpr double kMidiNoteSeconds = 0.4; // s from MIDI note-on to note-off
    static constexpr double kKeyDownSeconds = 0.4;  // s a piano key is shown down
    static constexpr std::uint8_t kMidiVelocity = 64;
    /// Settings key of a SoundFont file that replaces the default bank.
    static constexpr const char* kSoundBankFileKey = "soundBankFile";

private:
    void feedback(const ScheduledNote& note);
    /// Ends the current generation: pending notes are dropped for good.
    std::uint32_t nextGeneration();

    std::string soundID_;
    float defaultGain_ = 0.5f;
    std::atomic<bool> stillPlaying_{true};
    std::atomic<std::uint32_t> generation_{1};
    std::shared_ptr<NotePlayerContext> context_;
    mutable std::mutex playerMutex_;
    std::shared_ptr<SoundBankPlayer> player_;
};

} // namespace veltano
