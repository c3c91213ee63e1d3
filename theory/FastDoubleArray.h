#pragma once
// A ring of the latest readings with their running median; the tuner smooths its pitch with it.

#include <vector>

namespace veltano {

class FastDoubleArray {
public:
    explicit FastDoubleArray(int size);

    /// Keeps x in the ring, overwriting the oldest reading once the ring is full; values not above
    /// 0 are no reading and are ignored.
    void addNumber(double x);
    /// Median of the readings held; 0 before the first one.
    double median() const;
    void clear();

    int size() const { return static_cast<int>(values_.size()); }
    int filled() const { return filled_; }

    /// Sorts the held readings ascending into `out`.
    void sortArray(std::vector<double>& out) const;

private:
    std::vector<double> values_;
    mutable std::vector<double> sorted_;
    int position_ = 0;
    int filled_ = 0;
};

} // namespace veltano
