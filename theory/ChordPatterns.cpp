/*
 * Bounds-checked access to progression records stored flat, four ints per record.
 */
#include "theory/ChordPatterns.h"

namespace veltano {

void ChordPatterns::setRecord(int record, int field, int value) {
    if (record < 0 || record >= count() || field < 0 || field > 3) {
        return;
    }
    // Record 2, field 1 sits at slot 2 * 4 + 1 = 9.
    fields_[static_cast<std::size_t>(record) * 4 + static_cast<std::size_t>(field)] = value;
}

int ChordPatterns::recordAt(int record, int field) const {
    if (record < 0 || record >= count() || field < 0 || field > 3) {
        return 0;
    }
    return fields_[static_cast<std::size_t>(record) * 4 + static_cast<std::size_t>(field)];
}

} // namespace veltano
