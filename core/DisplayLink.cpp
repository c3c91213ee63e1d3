/*
 * Runs a lazily made display timer whose frames post a tick on the main queue and, at the pulse
 * interval, schedule a play-note post on the play-notes queue. The timer runs only while a screen
 * has unpaused it and someone observes either notification. fired puts it to sleep when both
 * observer counts reach zero, and the observer-added handler wakes it again on the main queue.
 */
#include "core/DisplayLink.h"
#include "core/NotificationNames.h"

#include "platform/MediaClock.h"
#include "platform/NotificationCenter.h"
#include "platform/TaskQueue.h"

namespace veltano {

DisplayLink::DisplayLink(Environment env) : env_(std::move(env)) {
    // The alive flag is shared with the posted task by value, so a task that runs after the link
    // is destroyed sees false and does nothing.
    env_.center->setObserverAddedHandler([this, alive = alive_](const std::string& name) {
        if (name != notify::kDisplayTick && name != notify::kPlayNote) {
            return;
        }
        // Observers are added on any thread; the timer belongs to the main thread.
        if (env_.mainQueue) {
            env_.mainQueue->post([this, alive] {
                if (*alive && idle_) {
                    idle_ = false;
                    apply();
                }
            });
        }
    });
}

DisplayLink::~DisplayLink() {
    *alive_ = false;
    env_.center->setObserverAddedHandler(nullptr);
}

DisplayTimer& DisplayLink::timer() {
    if (!timer_) {
        timer_ = env_.makeTimer ? env_.makeTimer() : std::make_unique<ManualDisplayTimer>();
        timer_->setPaused(true);
        timer_->setCallback([this] { fired(); });
        if (env_.mainQueue) {
            env_.center->postOn(*env_.mainQueue, Notification{notify::kDisplayTick, {}, {}});
        }
    }
    return *timer_;
}

void DisplayLink::pause(bool paused) {
    paused_ = paused;
    // Unpausing clears idle so the timer runs at least one frame, and that frame rechecks whether
    // anyone listens.
    if (!paused) {
        idle_ = false;
    }
    apply();
}

void DisplayLink::apply() {
    timer().setPaused(paused_ || idle_);
}

void DisplayLink::stop() {
    if (timer_) {
        timer_->setPaused(true);
        timer_.reset();
    }
    paused_ = true;
}

void DisplayLink::fired() {
    if (env_.center->observerCount(notify::kDisplayTick) == 0 &&
        env_.center->observerCount(notify::kPlayNote) == 0) {
        idle_ = true;
        apply();
        return;
    }
    if (env_.mainQueue) {
        env_.center->postOn(*env_.mainQueue, Notification{notify::kDisplayTick, {}, {}});
    }
    const double now = env_.clock->now();
    // nextPulseTime_ starts at zero, so the first frame with listeners schedules a pulse at once.
    // For example, with pulseInterval 5 the next target is 0.5 s after that frame, and the first
    // frame within 16 ms of it schedules the post 1 ms before the target.
    const double gap = nextPulseTime_ - now;
    if (gap > 0.016) { // s: more than a frame to go
        return;
    }
    NotificationCenter* center = env_.center;
    env_.playNotesQueue().postAt(now + gap - 0.001, [center] { center->post(notify::kPlayNote); });
    nextPulseTime_ = now + 0.1 * env_.pulseInterval();
}

} // namespace veltano
