/*
 * Small integer set backed by a vector, which keeps values in the order they were first added.
 * Membership is a linear scan, and add skips values already present. Equality compares the
 * vectors, so the same values in a different order are not equal.
 */
#pragma once

#include <cstdint>
#include <vector>

namespace veltano {

/// Insertion-ordered set of integers.
class MutableIntSet {
public:
    MutableIntSet() = default;
    explicit MutableIntSet(std::int64_t value) { values_.push_back(value); }

    int count() const { return static_cast<int>(values_.size()); }
    std::int64_t intAtIndexWithIndex(int index) const;
    bool containsIntWithValue(std::int64_t value) const;
    void addIntWithValue(std::int64_t value);
    void clear() { values_.clear(); }
    const std::vector<std::int64_t>& values() const { return values_; }
    // Order matters here: {1, 2} and {2, 1} compare unequal.
    bool operator==(const MutableIntSet&) const = default;

private:
    std::vector<std::int64_t> values_;
};

} // namespace veltano
