/*
 * Stores one finger's fret and string range; fingers outside 0 to 4 leave every placement
 * unchanged.
 */
#include "theory/FingeringPriority.h"

namespace veltano {

FingeringPriority::FingeringPriority() = default;

void FingeringPriority::setFingeringForFinger(int finger, int fret, int first, int last) {
    if (!valid(finger)) {
        return;
    }
    fingers_[static_cast<std::size_t>(finger)] = {fret, first, last};
}

} // namespace veltano
