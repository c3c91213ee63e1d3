#include "tuner/TunerSilence.h"

#include <algorithm>

namespace veltano {

TunerSilence::Ms TunerSilence::timeLeft(Ms now) const {
    if (!lastReading_) {
        return Ms::zero();
    }
    // A time before the reading leaves the full second, never more.
    return std::clamp(*lastReading_ + kClearAfter - now, Ms::zero(), kClearAfter);
}

} // namespace veltano
