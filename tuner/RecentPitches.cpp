/*
 * Passes each reading to the five-slot ring and returns the ring's current median.
 */
#include "tuner/RecentPitches.h"

namespace veltano {

double RecentPitches::add(double hz) {
    ring_.addNumber(hz);
    return ring_.median();
}

} // namespace veltano
