#include "theory/FingeringPriority.h"

namespace veltano {

FingeringPriority::FingeringPriority() = default;

void FingeringPriority::setFingeringForFinger(int finger, int fret, int first, int last) {
    if (!valid(finger)) {
        return;
    }
    fingers_[static_cast<std::size_t>(finger)] = {fret, first, last};
}

int FingeringPriority::fretForFinger(int finger) const {
    return valid(finger) ? fingers_[static_cast<std::size_t>(finger)].fret : -1;
}

int FingeringPriority::startForFinger(int finger) const {
    return valid(finger) ? fingers_[static_cast<std::size_t>(finger)].first : -1;
}

int FingeringPriority::endForFinger(int finger) const {
    return valid(finger) ? fingers_[static_cast<std::size_t>(finger)].last : -1;
}

} // namespace veltano
