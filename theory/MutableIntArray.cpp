/*
 * Implements a fixed-capacity slot array in which count_ is one past the highest slot written, not
 * a tally of writes. Reads and writes outside 0 to arraySize()-1 return -1 or do nothing. Appends
 * go to slot count_ and, once count_ reaches capacity, are dropped with a line on stderr. Removal
 * is the only operation that changes capacity.
 */
#include "theory/MutableIntArray.h"

#include <algorithm>
#include <cstdio>

namespace veltano {

MutableIntArray::MutableIntArray(int capacity)
    : slots_(static_cast<std::size_t>(std::max(capacity, 0)), -1) {}

MutableIntArray::MutableIntArray(int capacity, std::int64_t value)
    : MutableIntArray(std::max(capacity, 1)) {
    // Capacity is raised to at least 1 so that slot 0 exists; for example, a capacity of 0 still
    // gives one slot holding value.
    slots_[0] = value;
    count_ = 1;
}

MutableIntArray MutableIntArray::filled(int capacity, std::int64_t value) {
    MutableIntArray a(capacity);
    std::fill(a.slots_.begin(), a.slots_.end(), value);
    a.count_ = a.arraySize();
    return a;
}

std::int64_t MutableIntArray::intAtIndexWithIndex(int index) const {
    if (index < 0 || index >= arraySize()) {
        return -1;
    }
    return slots_[static_cast<std::size_t>(index)];
}

void MutableIntArray::setIntAtIndexWithIndex(int index, std::int64_t value) {
    if (index < 0 || index >= arraySize()) {
        return;
    }
    slots_[static_cast<std::size_t>(index)] = value;
    // Count can jump: writing index 4 when count is 2 makes count 5, and slots 2 and 3 keep what
    // they held (-1 if never written).
    count_ = std::max(count_, index + 1);
}

void MutableIntArray::addIntWithValue(std::int64_t value) {
    if (count_ < arraySize()) {
        slots_[static_cast<std::size_t>(count_)] = value;
        ++count_;
        return;
    }
    std::fprintf(stderr, "Error: %d : %d\n", count_, arraySize());
}

void MutableIntArray::removeIntAtIndexWithIndex(int index) {
    if (index < 0 || index >= arraySize()) {
        return;
    }
    // Erasing shrinks the vector itself, so capacity drops by one along with count.
    slots_.erase(slots_.begin() + index);
    count_ = std::max(count_ - 1, 0);
    count_ = std::min(count_, arraySize());
}

bool MutableIntArray::containsIntWithValue(std::int64_t value) const {
    return std::find(slots_.begin(), slots_.end(), value) != slots_.end();
}

void MutableIntArray::clear() {
    // Capacity is kept, and every slot reads -1 again.
    std::fill(slots_.begin(), slots_.end(), -1);
    count_ = 0;
}

void MutableIntArray::sort() {
    // Sorts every slot, not just the first count_, so unwritten -1 slots move ahead of
    // non-negative values.
    std::sort(slots_.begin(), slots_.end());
}

} // namespace veltano
