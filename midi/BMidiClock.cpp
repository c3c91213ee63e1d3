/*
 * Counts pulses from the media clock's time minus an anchor, startTime_, with previousTime_
 * holding the offset of the last counted pulse, so update adds only whole pulses and carries the
 * remainder to the next call. Tempo and resolution changes only recompute the pulse length, while
 * setBPMAt, setPulses and setupClock move the anchor.
 */
#include "midi/BMidiClock.h"

#include "platform/MediaClock.h"

#include <cmath>

namespace veltano {

BMidiClock::BMidiClock(const MediaClock& clock) : clock_(clock) {
    restart();
}

bool BMidiClock::setBPM(double bpm) {
    // Written as !(bpm > 0) so that NaN, which fails every comparison, is refused as well.
    if (!(bpm > 0) || !std::isfinite(bpm)) {
        return false;
    }
    bpm_ = bpm;
    recompute();
    return true;
}

bool BMidiClock::setBPMAt(std::int64_t pulse, double bpm) {
    if (!(bpm > 0) || !std::isfinite(bpm)) {
        return false;
    }
    // Only a running clock whose pulse is not ahead of the position is re-anchored; otherwise only
    // the tempo changes.
    if (!paused_ && pulse <= pulses_) {
        previousTime_ = timeOfPulse(pulse) - startTime_;
        pulses_ = pulse;
        lastPulses_ = pulse;
    }
    return setBPM(bpm);
}

bool BMidiClock::setPPQN(std::int64_t ppqn) {
    if (ppqn <= 0) {
        return false;
    }
    ppqn_ = ppqn;
    recompute();
    return true;
}

void BMidiClock::setPulses(std::int64_t p) {
    pulses_ = p;
    lastPulses_ = p;
    previousTime_ = playingTime();
}

void BMidiClock::setupClock() {
    startTime_ = clock_.now();
    previousTime_ = 0;
    lastPulses_ = 0;
}

void BMidiClock::restart() {
    pulses_ = 0;
    lastPulses_ = 0;
    resume();
}

void BMidiClock::resume() {
    paused_ = false;
    setupClock();
}

std::int64_t BMidiClock::update() {
    if (paused_) {
        return 0;
    }
    const double now = playingTime();
    dt_ = now - previousTime_;
    if (dt_ > tickDuration_) {
        // At 120 BPM and 96 PPQN a pulse lasts about 5.21 ms, so 12 ms elapsed adds 2 pulses and
        // leaves about 1.58 ms toward the next.
        const auto n = static_cast<std::int64_t>(std::floor(dt_ / tickDuration_));
        lastPulses_ = pulses_;
        pulses_ += n;
        previousTime_ += static_cast<double>(n) * tickDuration_;
    }
    return pulses_;
}

double BMidiClock::playingTime() const {
    return clock_.now() - startTime_;
}

double BMidiClock::timeOfPulse(std::int64_t p) const {
    return startTime_ + previousTime_ + static_cast<double>(p - pulses_) * tickDuration_;
}

} // namespace veltano
