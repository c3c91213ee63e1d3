#pragma once
// The jam tool's playback without its widgets: a loaded piece played through the General MIDI
// voices, driven from the display tick, with play, pause, stop, measure stepping, a loop range
// with repeat, a tempo factor and a transposition; it reports the position, chord and scale
// markers and the end of playback to a listener on the main queue.
//
// Threads: the main thread calls the public operations; each becomes a task on the tick queue,
// which alone touches the clock, the sequence player and the voice lists (so a seek, a pause or a
// stop never races a tick). Values the main thread reads back are atomics. Listener calls arrive
// on the main queue and are dropped once the listener is gone. Tasks hold the player alive, so
// it may be released while a tick is under way.

#include "midi/AudioManager.h"
#include "midi/BNoteEventHandler.h"
#include "midi/BSequencePlayer.h"
#include "midi/BTempoEventHandler.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace veltano {

class MediaClock;
class TaskQueue;

class ImproviserPlayer : public BNoteEventHandler,
                         public BTempoEventHandler,
                         public std::enable_shared_from_this<ImproviserPlayer> {
public:
    /// What the screen hears of playback, always on the main queue.
    struct Listener {
        /// The beat (1-based within the measure), measure (from 0), seconds played, and the
        /// share of the piece played (0 to 1).
        std::function<void(int beat, int measure, double seconds, double progress)> position;
        /// A chord marker: root and type as the file writes them.
        std::function<void(const std::string& root, const std::string& type)> chord;
        /// A scale marker: the scale's name.
        std::function<void(const std::string& scale)> scale;
        /// Every `measuresPerScaleIncrement` measures in the auto-advancing scale mode.
        std::function<void(int measure)> scaleAdvance;
        /// The tempo now in force (bpm, the factor included).
        std::function<void(double bpm)> tempo;
        /// Playback ended (stop, or the end of the piece or loop without repeat).
        std::function<void()> stopped;
    };

    static std::shared_ptr<ImproviserPlayer> create(const MediaClock& clock, TaskQueue& tickQueue,
                                                    TaskQueue& mainQueue,
                                                    std::unique_ptr<AudioManager> voices);
    ~ImproviserPlayer() override;

    void setListener(const std::shared_ptr<Listener>& listener) { listener_ = listener; }

    /// A new piece: playback stops, the voices are rebuilt for it, the loop spans it all, the
    /// transposition returns to 0.
    void setSequence(std::shared_ptr<BSequence> sequence, const std::string& sound = "GeneralMidi");
    const std::shared_ptr<BSequence>& sequence() const { return sequence_; }

    /// Starts from the loop start; while playing, pauses or resumes instead.
    void play();
    void playPause();
    void stop();
    /// One measure back (never before the loop start) or forward.
    void rewind();
    void forward();
    /// The loop range as shares of the piece (0 to 1).
    void setLoop(double lower, double upper);
    void setRepeat(bool on) { repeat_.store(on); }
    bool repeat() const { return repeat_.load(); }
    /// The tempo as a share of the piece's own (1 = as written); values within 5 % of 1 snap to
    /// 1, and what is not a positive finite number is refused. Returns the factor in force.
    double setTempoFactor(double factor);
    double tempoFactor() const { return tempoFactor_.load(); }
    /// Semitones added to every pitched note; the notes sounding are silenced.
    void setNoteModifier(int semitones);
    int noteModifier() const { return voices_->noteModifier(); }
    /// The transposition from a piece's key to a chosen key: -6 to +5 semitones.
    static int transposition(int pieceKey, int chosenKey);
    void setScaleAutoAdvance(bool on, int measuresPerIncrement);

    /// One display frame (main thread): the tick queue advances the clock and dispatches.
    void tick();
    /// Waits until the tick queue has run what was posted before (not on the tick queue).
    void drain();

    bool playing() const { return playing_.load(); }
    bool paused() const { return paused_.load(); }
    std::int64_t position() const { return position_.load(); }
    std::int64_t loopStart() const { return loopStart_.load(); }
    std::int64_t loopEnd() const { return loopEnd_.load(); }
    std::int64_t totalLength() const { return totalLength_.load(); }
    double nativeBPM() const { return nativeBPM_.load(); }
    /// Ticks of a beat and of a measure (the time signature's beats).
    std::int64_t pulsesPerBeat() const { return pulsesPerBeat_.load(); }
    std::int64_t pulsesPerMeasure() const { return pulsesPerMeasure_.load(); }
    /// The piece's length in seconds at the present tempo factor.
    double durationSeconds() const;
    AudioManager& voices() { return *voices_; }

    // Sequencer handlers (tick queue).
    void handleNoteEvent(const std::shared_ptr<BMidiNote>& note) override;
    void handleTempoEvent(const BTempoEvent& event) override;

private:
    ImproviserPlayer(const MediaClock& clock, TaskQueue& tickQueue, TaskQueue& mainQueue,
                     std::unique_ptr<AudioManager> voices);
    void onTick(std::function<void(ImproviserPlayer&)> task);
    void toMain(std::function<void(Listener&)> call);
    // Tick queue only.
    void majorTick();
    void updateBeat(std::int64_t p);
    void startPlaying();
    void stopOnTick();
    void seekOnTick(std::int64_t target);
    /// The tempo (native x factor) from now, or exactly from `pulse` when given.
    void applyTempo(std::int64_t pulse = -1);
    void handleMetaDataEvent(const BTempoEvent& event);

    TaskQueue& tickQueue_;
    TaskQueue& mainQueue_;
    std::unique_ptr<AudioManager> voices_;
    BSequencePlayer player_;
    std::shared_ptr<BSequence> sequence_; // main thread's view; the player holds its own
    std::weak_ptr<Listener> listener_;

    std::atomic<bool> playing_{false};
    std::atomic<bool> paused_{false};
    std::atomic<bool> repeat_{false};
    std::atomic<bool> tickPending_{false};
    std::atomic<bool> scaleAuto_{false};
    std::atomic<int> measuresPerIncrement_{8};
    std::atomic<double> tempoFactor_{1.0};
    std::atomic<double> nativeBPM_{120.0};
    std::atomic<double> loopLower_{0.0};
    std::atomic<double> loopUpper_{1.0};
    std::atomic<std::int64_t> position_{0};
    std::atomic<std::int64_t> loopStart_{0};
    std::atomic<std::int64_t> loopEnd_{0};
    std::atomic<std::int64_t> totalLength_{0};
    std::atomic<std::int64_t> pulsesPerBeat_{120};
    std::atomic<std::int64_t> pulsesPerMeasure_{480};

    // Tick queue only.
    std::int64_t lastPulse_ = -1;
    int currentBeat_ = -1;
    int currentMeasure_ = -1;
    int lastAdvanceMeasure_ = -1;
    int currentSecond_ = -1;
    std::string lastChordRoot_, lastChordType_;
};

} // namespace veltano
