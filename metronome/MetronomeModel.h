#pragma once
// The metronome: tempo, beats per bar, the note value of a beat and a tick type per beat, kept in
// time against the media clock.
//
// Two paths leave the engine on every beat. The click is handed to the audio output ahead of
// time (kClickLeadSeconds) with its due time, start + n × interval on the media clock, and sounds
// at that exact sample, so the display tick's jitter never reaches the ear. The beat
// notification ("com.orvanta.updateBeatNotification", object: the beat's tick type as an int) and
// the animation step ("com.orvanta.updateMetronomeAnimtion") are paced by the display tick and go
// out on the main thread within one frame before the beat is due, for the screens to show it.
//
// Beats are measured from the fixed start of the time base, never from the previous beat, so
// rounding does not add up. A tempo, note value or preset change restarts the time base: the bar
// starts again with its first beat.
//
// Threads: everything runs on the main thread, except `playing()`, which any thread may read.

#include "core/NotificationNames.h"
#include "metronome/MetronomeClickOutput.h"
#include "metronome/MetronomePreset.h"
#include "metronome/MetronomePresetStore.h"

#include "core/Services.h"
#include "platform/NotificationCenter.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace veltano {

class MediaClock;
class PlayerRegistry;
class Settings;
class TaskQueue;

class MetronomeModel : public MetronomeControl {
public:
    /// A display frame: a beat closer than this is announced now.
    static constexpr double kFrameSeconds = 0.016;         // s
    static constexpr double kBeatLeadSeconds = 0.001;      // s the beat post leads the beat
    static constexpr double kClickLeadSeconds = 0.12;      // s clicks are handed over in advance
    static constexpr double kLateClickSeconds = 0.03;      // s late: a click this late is skipped
    static constexpr double kHoldRepeatSeconds = 0.1;      // s between tempo steps while held
    static constexpr double kHoldFastRepeatSeconds = 0.05; // s, after kHoldFastAfterSeconds
    static constexpr double kHoldFastAfterSeconds = 2.0;   // s
    static constexpr double kTapSeriesGapSeconds = 2.0;    // s: a longer pause starts a new series
    static constexpr std::size_t kTapIntervals = 4;  // the last intervals a tap tempo averages
    static constexpr double kLongPressSeconds = 0.8; // s held on the tempo display: 120

    struct Environment {
        NotificationCenter* center = nullptr;
        const MediaClock* clock = nullptr;
        /// The main queue: beat posts are delayed on it, tempo holds repeat on it.
        TaskQueue* mainQueue = nullptr;
        /// The metronome sound names (reference, tick 1, tick 2) and their changes.
        PlayerRegistry* players = nullptr;
        /// Where clicks sound; null: silent.
        std::shared_ptr<MetronomeClickOutput> clicks;
        /// The click volume 0 to 1 (the percussion volume); null: full.
        std::function<float()> volume;
        /// Wakes (false) the shared display tick; may be empty.
        std::function<void(bool)> pauseDisplayLink;
        /// The tempo's name ("ALLEGRO"); may be empty.
        std::function<std::string(int)> tempoName;
        /// The presets and the setting `lastMetronome`; both may be null.
        std::shared_ptr<MetronomePresetStore> presets;
        Settings* settings = nullptr;
    };

    explicit MetronomeModel(Environment env);
    ~MetronomeModel() override;
    MetronomeModel(const MetronomeModel&) = delete;
    MetronomeModel& operator=(const MetronomeModel&) = delete;

    // ---- Running ----
    /// Starts the beats: beat 0 at the next display tick. `resume` keeps the beat count (leaving
    /// a pause).
    void start(bool resume = false);
    /// Stops the beats and withdraws clicks not yet sounded.
    void stop() override;
    bool playing() const { return playing_.load(); }
    /// One display frame (also reached through the display tick notification).
    void tickEvent();

    // ---- Tempo and bar ----
    int bpm() const { return bpm_; }
    /// The tempo (made 20-320), restarting the time base.
    void setBPM(int bpm);
    /// Stores the tempo only.
    void setBpm(int bpm) { bpm_ = MetronomePreset::consistentBpm(bpm); }
    int noteDuration() const { return noteDuration_; }
    /// The note value (made one of 1, 2, 4, 8, 16); the bar and the time base restart.
    void setNoteDuration(int value);
    int beatsPerBar() const { return beatsPerBar_; }
    /// 1-16 beats; the pattern keeps one tick type per beat.
    void setBeatsPerBar(int beats);
    /// The tick type of each beat of the bar (as many as beats).
    const std::vector<int>& tickTypeArray() const { return tickTypeArray_; }
    /// A new pattern, made one valid type per beat.
    void setTickTypeArray(const std::vector<int>& pattern);
    /// Sets one beat's tick type; ignored for a beat outside the bar.
    void setTickType(int beat, int type);
    /// Makes and stores the default pattern of the current bar.
    const std::vector<int>& newTickTypeArray();
    /// The time base starts again at the next display tick.
    void resetTime();
    /// One tempo step (+1 or -1): false when the tempo is at its end already.
    bool stepTempo(int step);
    /// Back to 120 (a long press on the tempo display).
    void resetBPM() { setBPM(MetronomePreset::kDefaultBpm); }
    /// A tap on the tempo display, at its press: from the second tap of a series on, the tempo
    /// is the average of the last four intervals between taps (made 20-320). A pause over 2 s
    /// starts a new series. Held for 0.8 s the press goes back to 120 and ends the series.
    void tempoDisplayPressed();
    void tempoDisplayReleased();
    std::string tempoName() const;

    /// Holding plus (+1) or minus (-1): one step now, then one every 0.1 s, every 0.05 s once the
    /// hold has lasted 2 s. The beats rest while the tempo moves. At the end of the range nothing
    /// happens and false comes back: no hold begins, the beats go on.
    bool beginTempoHold(int step);
    /// The hold ends: the repeat stops and a playing metronome restarts its bar at the new
    /// tempo.
    void endTempoHold();
    bool holding() const { return holding_; }

    // ---- State the screens read ----
    int currentBeat() const { return currentBeat_; }
    std::uint32_t beatCount() const { return beatCount_; }
    void setBeatCount(std::uint32_t n) { beatCount_ = n; }
    /// 0 until the first display tick after a (re)start fixes it.
    double metronomeStartTime() const { return timeBaseSet_ ? metronomeStartTime_ : 0.0; }
    double timePerItem() const { return timePerItem_; }
    double timeForNextItem() const { return timeForNextItem_; }
    double timeForNextAnimation() const { return timeForNextAnimation_; }
    /// Seconds per sweep of the beat light: one quarter note.
    double animationDuration() const { return 60.0 / bpm_; }
    bool initialsed() const { return initialsed_; }
    void setInitialsed(bool v) { initialsed_ = v; }
    bool hide() const { return hide_; }
    void setHide(bool v) { hide_ = v; }
    bool minimised() const { return minimised_; }
    void setMinimised(bool v) { minimised_ = v; }
    /// The sound names of tick types 0, 1, 2 (and "" for 3).
    std::vector<std::string> soundNames() const;

    // ---- Presets ----
    MetronomePresetStore* presets() const { return env_.presets.get(); }
    /// The preset shown as chosen; empty when none is.
    const std::string& currentPreset() const { return currentPreset_; }
    /// Loads a preset by name: tempo, sounds, bar and pattern, made consistent; the time base
    /// restarts and `lastMetronome` remembers it. False when there is no such preset.
    bool loadPresetName(const std::string& name);
    /// The engine's values as a preset (for adding or updating one).
    MetronomePreset presetFromEngine() const;
    /// Adds a preset of the engine's values under a unique name made from `typed`, chosen as
    /// current and saved; the name it got, empty when refused (an empty name).
    std::string addPreset(const std::string& typed);
    /// The current preset takes the engine's values and the name `typed` (made unique); saved.
    /// The name it has now; empty when refused (no current preset, an empty name).
    std::string updateCurrentPreset(const std::string& typed);
    /// Removes a preset and saves; false when there is none.
    bool deletePreset(const std::string& name);
    /// Makes a listed preset the current one without loading it.
    void setCurrentPreset(const std::string& name);

private:
    void scheduleClicks(double now);
    void postAnimation();
    void holdStep(std::uint64_t hold);
    void setRunningObservers(bool on);
    void cancelPendingBeats();

    Environment env_;
    std::atomic<bool> playing_{false};
    int bpm_ = MetronomePreset::kDefaultBpm;
    int beatsPerBar_ = MetronomePreset::kDefaultBeatsPerBar;
    int noteDuration_ = MetronomePreset::kDefaultNoteDuration;
    std::vector<int> tickTypeArray_;
    int currentBeat_ = 0;
    std::uint32_t beatCount_ = 0;
    double metronomeStartTime_ = 0;
    bool timeBaseSet_ = false;
    double timePerItem_ = 0.5;
    double timeForNextItem_ = 0;
    double timeForNextAnimation_ = 0;
    std::uint64_t nextBeat_ = 0;   // beats of this time base announced
    std::uint64_t nextClick_ = 0;  // clicks of this time base handed to the output
    std::uint32_t generation_ = 1; // of the time base: older beat posts and clicks are void
    bool initialsed_ = false;
    bool hide_ = false;
    bool minimised_ = false;

    std::deque<double> taps_; // s, media clock: the current tap series, the last few
    std::uint64_t press_ = 0; // the current press of the tempo display; older ones are void
    bool pressed_ = false;

    bool holding_ = false;
    std::uint64_t hold_ = 0; // the current hold; older repeats stop
    double holdStart_ = 0;
    int holdStep_ = 1;

    std::string currentPreset_;
    NotificationCenter::Token tickToken_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace veltano
