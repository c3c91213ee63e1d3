#pragma once
// The tuner smooths its readings by the median of the last five: one stray reading, or a
// detector slipping an octave now and then, never reaches the display.

#include "theory/FastDoubleArray.h"

namespace veltano {

class RecentPitches {
public:
    static constexpr int kCount = 5;

    /// Keeps a reading (Hz), dropping the oldest of five, and returns the median (Hz). A reading
    /// not above 0 is no reading: it is not kept.
    double add(double hz);
    /// The median of the readings kept (Hz): of an even count, the mean of the middle two; 0
    /// before the first reading.
    double median() const { return ring_.median(); }
    int count() const { return ring_.filled(); }
    void clear() { ring_.clear(); }

private:
    FastDoubleArray ring_{kCount};
};

} // namespace veltano
