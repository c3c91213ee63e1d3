#pragma once
// The display-synchronised tick and the play-note pulse. Every display frame posts
// "com.orvanta.displayTimerTickEvent" on the main queue, and every `scaleIntervalPlayback` tenths
// of a second the pulse "com.orvanta.playNoteNotification" goes out on the play-notes queue. The
// timer sleeps while nobody listens to either, and wakes for the first listener, so an idle window
// costs no CPU.

#include "core/NotificationNames.h"
#include "platform/DisplayTimer.h"

#include <atomic>
#include <functional>
#include <memory>

namespace veltano {

class MediaClock;
class NotificationCenter;
class TaskQueue;

class DisplayLink {
public:
    struct Environment {
        NotificationCenter* center = nullptr;
        TaskQueue* mainQueue = nullptr; // may be null: no ticks are posted then
        std::function<TaskQueue&()> playNotesQueue;
        std::function<std::unique_ptr<DisplayTimer>()> makeTimer;
        const MediaClock* clock = nullptr;
        /// Tenths of a second between two pulses.
        std::function<int()> pulseInterval;
    };

    explicit DisplayLink(Environment env);
    ~DisplayLink();
    DisplayLink(const DisplayLink&) = delete;
    DisplayLink& operator=(const DisplayLink&) = delete;

    /// The timer, made paused on first use.
    DisplayTimer& timer();
    /// A screen's pause; it outlasts any listener.
    void pause(bool paused);
    void stop();
    /// One display frame.
    void fired();

private:
    void apply();

    Environment env_;
    std::unique_ptr<DisplayTimer> timer_;
    bool paused_ = true;       // as the screens asked
    bool idle_ = false;        // asleep because nobody listens
    double nextPulseTime_ = 0; // s on the media clock; main thread only
    std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
};

} // namespace veltano
