#pragma once
// The example chord progressions: records of four scale degrees (negative = flattened root).

#include <vector>

namespace veltano {

class ChordPatterns {
public:
    explicit ChordPatterns(int records = 0)
        : fields_(static_cast<std::size_t>(records > 0 ? records : 0) * 4, 0) {}

    int count() const { return static_cast<int>(fields_.size() / 4); }
    /// Out-of-range records or fields are ignored.
    void setRecord(int record, int field, int value);
    /// Out-of-range records or fields read 0.
    int recordAt(int record, int field) const;

private:
    std::vector<int> fields_;
};

} // namespace veltano
