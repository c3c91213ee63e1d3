#pragma once
// Fixed-capacity array of note values. Slots never written read -1, as does any index past the
// capacity.

#include "theory/MutableIntSet.h"

#include <cstdint>
#include <vector>

namespace veltano {

class MutableIntArray {
public:
    MutableIntArray() = default;
    explicit MutableIntArray(int capacity);
    /// Capacity n, slot 0 = value, count 1.
    MutableIntArray(int capacity, std::int64_t value);
    /// Capacity n, every slot = value, count n.
    static MutableIntArray filled(int capacity, std::int64_t value);

    int count() const { return count_; }
    int arraySize() const { return static_cast<int>(slots_.size()); }

    std::int64_t intAtIndexWithIndex(int index) const;
    void setIntAtIndexWithIndex(int index, std::int64_t value);
    /// Appends at `count`; a full array drops the value and logs it.
    void addIntWithValue(std::int64_t value);
    /// Removes slot `index`, moving later slots down; capacity and count shrink by one (count never
    /// below 0).
    void removeIntAtIndexWithIndex(int index);
    bool containsIntWithValue(std::int64_t value) const;
    void clear();
    void sort();

    const std::vector<std::int64_t>& slots() const { return slots_; }
    bool operator==(const MutableIntArray&) const = default;

private:
    std::vector<std::int64_t> slots_;
    int count_ = 0;
};

} // namespace veltano
