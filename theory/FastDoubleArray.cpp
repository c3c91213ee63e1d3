/*
 * A fixed-size ring of positive readings whose median comes from a sorted copy, so the ring's
 * order is untouched.
 */
#include "theory/FastDoubleArray.h"

#include <algorithm>

namespace veltano {

FastDoubleArray::FastDoubleArray(int size)
    : values_(static_cast<std::size_t>(std::max(size, 1)), 0.0) {}

void FastDoubleArray::addNumber(double x) {
    // Written as !(x > 0), so NaN is dropped along with zero and negatives.
    if (!(x > 0)) {
        return;
    }
    if (position_ >= size()) {
        position_ = 0;
    }
    values_[static_cast<std::size_t>(position_)] = x;
    ++position_;
    filled_ = std::max(filled_, position_);
}

void FastDoubleArray::sortArray(std::vector<double>& out) const {
    out.assign(values_.begin(), values_.begin() + filled_);
    std::sort(out.begin(), out.end());
}

double FastDoubleArray::median() const {
    if (filled_ == 0) {
        return 0;
    }
    if (filled_ == 1) {
        return values_[0];
    }
    sortArray(sorted_);
    // For 4 readings k = 2 and the median averages sorted_[1] and sorted_[2]; for 5 it is
    // sorted_[2].
    const auto k = static_cast<std::size_t>(filled_ / 2);
    if (filled_ % 2 == 1) {
        return sorted_[k];
    }
    return (sorted_[k - 1] + sorted_[k]) / 2;
}

void FastDoubleArray::clear() {
    position_ = 0;
    filled_ = 0;
}

} // namespace veltano
