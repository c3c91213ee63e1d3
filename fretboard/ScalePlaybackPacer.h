#pragma once
// Plays a fretboard's queued scale one note per beat: on every play-note pulse while the metronome
// is silent, and on every metronome beat that is not a rest. Both arrive on other threads (the
// pulse on the play-notes queue); the step itself runs on the main queue, where the fretboard
// lives.

#include "core/NotificationNames.h"
#include "platform/NotificationCenter.h"

#include <functional>
#include <memory>

namespace veltano {

class FretboardModel;
class VeltanoSharedData;

class ScalePlaybackPacer {
public:
    static constexpr int kRestTick = 3; // a beat's tick type that makes no sound

    /// `metronomePlaying` tells whether the metronome paces the scale instead of the pulse; it is
    /// asked on the play-notes queue, so it must be safe to call from there.
    ScalePlaybackPacer(VeltanoSharedData& shared, FretboardModel& fretboard,
                       std::function<bool()> metronomePlaying);
    ~ScalePlaybackPacer();
    ScalePlaybackPacer(const ScalePlaybackPacer&) = delete;
    ScalePlaybackPacer& operator=(const ScalePlaybackPacer&) = delete;

private:
    void step();

    VeltanoSharedData& shared_;
    FretboardModel& fretboard_;
    std::function<bool()> metronomePlaying_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    NotificationCenter::Token pulse_;
    NotificationCenter::Token beat_;
};

} // namespace veltano
