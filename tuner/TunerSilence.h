#pragma once
// The tuner's display clears a second after the last reading. No timer in here: the caller says
// when a reading arrived and asks, at any later time, how long the shown reading has left. Times
// are the caller's, from any steady clock, in ms.

#include <chrono>
#include <optional>

namespace veltano {

class TunerSilence {
public:
    using Ms = std::chrono::milliseconds;
    static constexpr Ms kClearAfter{1000};

    /// A reading arrived at `now`.
    void heard(Ms now) { lastReading_ = now; }
    /// How long from `now` the shown reading stays: kClearAfter after the last reading, zero once
    /// it is due to clear, and zero when nothing has been heard since the last reset.
    Ms timeLeft(Ms now) const;
    /// The display was cleared: nothing is shown until the next reading.
    void reset() { lastReading_.reset(); }

private:
    std::optional<Ms> lastReading_;
};

} // namespace veltano
