#pragma once
// The sampler of one instrument sound: plays notes of a SoundFont program through the shared audio
// engine, with reverb, distortion and the whole instrument retuned to the user's concert A. It
// remembers which notes sound, stops any left on for 7 to 8 seconds, gives up its engine when the
// tuner opens or the output device changes, and rebuilds it on the next note.
//
// Every operation may be called from any thread; they are serialised by one lock, and nothing
// here runs on the render thread.

#include "audio/SoundSystem.h"
#include "platform/NotificationCenter.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace veltano {

class KeyValueStore;

/// A queued note.
struct Note {
    int midiNoteNumber = 0;
    float gain = 0; // 0 to 1
};

class SoundBankPlayer : public std::enable_shared_from_this<SoundBankPlayer> {
public:
    struct Context {
        std::shared_ptr<SoundSystem> sound;
        /// The settings store: "referenceFrequency" is read at setInstrument.
        const KeyValueStore* store = nullptr;
        /// Where "com.orvanta.openTuner" is posted.
        NotificationCenter* notifications = nullptr;
    };

    /// Made shared (the timer and observers hold it weakly).
    static std::shared_ptr<SoundBankPlayer> create(Context context);
    ~SoundBankPlayer();
    SoundBankPlayer(const SoundBankPlayer&) = delete;
    SoundBankPlayer& operator=(const SoundBankPlayer&) = delete;

    /// Sound name → program number; other names play program 0.
    static const std::map<std::string, int>& instrumentNames();
    /// Velocity of a gain: gain × 127 truncated, within 1 to 127; nothing for NaN.
    static std::optional<int> velocityForGain(float gain);
    /// A concert A from 410 to 470 Hz as it is; anything else (NaN, 0) gives 440.
    static float validReferenceFrequency(double hz);

    // ---- Used by the note player ----
    void setInstrument(const std::string& name);
    void noteOn(int note, float gain);
    /// noteOn at a media-clock time (s) of the engine's clock; a non-zero tag below the mark of
    /// a dropScheduledBefore, earlier or later, never sounds (tag 0 is not dropped).
    void noteOnAt(int note, float gain, double time, std::uint32_t tag);
    void noteOff(int note);
    void allNotesOff();
    void dropScheduledBefore(std::uint32_t tag);
    void setReverb(float amount);
    void setDistortionWithOverall(float overall);
    void setReferenceFrequency(float hz);

    // ---- The rest of the player ----
    void startWithFrequency(float hz);
    void setSoundBank(const std::string& name);
    void restartPlayer();
    void startEngine();
    void shutdownEngine();
    void queueNote(int note, float gain);
    void playQueuedNotes();
    void setDistortionWithGain(float gain, float mix);
    void checkPlayingNotes();
    void handleEngineConfigurationChange();
    /// An interruption of the audio session: type 1 began, 0 ended; option bit 0 asks to
    /// resume. Missing values are ignored.
    void handleAudioInterruption(std::optional<std::int64_t> type,
                                 std::optional<std::int64_t> options);

    // ---- State, for the settings and for tests ----
    float reverbValue() const;        // % wet
    float distortionValue() const;    // % wet
    float distortionPreGain() const;  // dB
    float referenceFrequency() const; // Hz
    std::string lastSoundName() const;
    int currentSoundBank() const;
    bool isEngineRunning() const;
    /// Note number → media time (s) it started.
    std::map<int, double> playingNotes() const;
    std::size_t queuedNoteCount() const;

    static constexpr double kHungNoteSeconds = 7.0; // s a note may sound unattended
    static constexpr double kCheckInterval = 1.0;   // s between hung-note checks

private:
    explicit SoundBankPlayer(Context context);
    bool runningLocked() const;
    void stopEngineLocked();
    void restartPlayerLocked();
    void setSoundBankLocked(const std::string& name);
    void startEngineLocked();
    void allNotesOffLocked();
    void startNoteLocked(int note, int velocity, double time, std::uint32_t tag);
    void sendParameterLocked(int parameter, float value);
    void sendEffectsLocked();
    void scheduleCheck();
    double now() const;

    Context context_;
    const float gainMod_ = 0.5f;
    const float wedDryMod_ = 0.2f;

    mutable std::mutex mutex_;
    std::string lastSoundName_;
    float reverbValue_ = 0;
    float distortionValue_ = 0;
    float preGainDb_ = 0;            // dB in force
    float distortionMixInForce_ = 0; // % in force (setDistortionWithGain leaves distortionValue)
    std::map<int, double> playingNotes_;
    bool initialized_ = false;
    float referenceFrequency_ = 440.0f;
    std::vector<Note> queuedNotes_;
    int currentSoundBank_ = -1;
    std::shared_ptr<SoundFontNode> node_; // the loaded program ("sampler")
    int nodeProgram_ = -1;
    AudioEngine::NodeId nodeId_ = 0; // non-zero while attached ("engine running")
    // Highest dropScheduledBefore mark. Kept here as well as in the engine, because the engine's
    // mark lives with a node: it is lost when the engine is shut down and a new node is made.
    std::uint32_t dropMark_ = 0;
    bool timerStarted_ = false;
    NotificationCenter::Token tunerToken_;
    NotificationCenter::Token tunerClosedToken_;
    bool stoppedForTuner_ = false; // under mutex_
    std::shared_ptr<void> configurationToken_;
};

} // namespace veltano
