/*
 * Turns pulse and beat notifications into steps to the fretboard's next scale note, each one
 * posted to the main queue.
 */
#include "fretboard/ScalePlaybackPacer.h"
#include "core/NotificationNames.h"

#include "core/VeltanoSharedData.h"
#include "fretboard/FretboardModel.h"

#include <any>

namespace veltano {

ScalePlaybackPacer::ScalePlaybackPacer(VeltanoSharedData& shared, FretboardModel& fretboard,
                                       std::function<bool()> metronomePlaying)
    : shared_(shared), fretboard_(fretboard), metronomePlaying_(std::move(metronomePlaying)) {
    pulse_ = shared.notifications().addObserver(notify::kPlayNote, [this](const Notification&) {
        if (!metronomePlaying_ || !metronomePlaying_()) {
            step();
        }
    });
    beat_ = shared.notifications().addObserver(notify::kBeat, [this](const Notification& n) {
        // A beat without an int payload still counts as a sounding beat.
        const int* tick = std::any_cast<int>(&n.object);
        if (!tick || *tick != kRestTick) {
            step();
        }
    });
}

ScalePlaybackPacer::~ScalePlaybackPacer() {
    *alive_ = false;
    pulse_.reset();
    beat_.reset();
}

void ScalePlaybackPacer::step() {
    // The weak copy lets a step that runs after destruction see that the pacer is gone.
    std::weak_ptr<bool> alive = alive_;
    shared_.queueMain().post([this, alive] {
        if (const auto a = alive.lock(); a && *a) {
            fretboard_.playNextNoteDirection();
        }
    });
}

} // namespace veltano
