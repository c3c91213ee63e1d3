/*
 * Lookups scan the vector linearly. Adding a value already present leaves the set unchanged, so
 * the order reflects first insertions only.
 */
#include "theory/MutableIntSet.h"

#include <algorithm>

namespace veltano {

std::int64_t MutableIntSet::intAtIndexWithIndex(int index) const {
    // An out-of-range index yields -1, the same sentinel MutableIntArray uses.
    if (index < 0 || index >= count()) {
        return -1;
    }
    return values_[static_cast<std::size_t>(index)];
}

bool MutableIntSet::containsIntWithValue(std::int64_t value) const {
    return std::find(values_.begin(), values_.end(), value) != values_.end();
}

void MutableIntSet::addIntWithValue(std::int64_t value) {
    if (!containsIntWithValue(value)) {
        values_.push_back(value);
    }
}

} // namespace veltano
