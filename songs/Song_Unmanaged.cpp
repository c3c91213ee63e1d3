/*
 * Compares, orders and classifies songs. Equality checks event count, key, instrument and the time
 * list position by position, while ordering reduces each song to one weighted sum of its times.
 */
#include "songs/Song_Unmanaged.h"

namespace veltano {

bool Song_Unmanaged::isEqual(const Song_Unmanaged& other) const {
    if (notes.size() != other.notes.size() || key != other.key || instrument != other.instrument) {
        return false;
    }
    for (std::size_t i = 0; i < intervals.size(); ++i) {
        if (i >= other.intervals.size() || intervals[i] != other.intervals[i]) {
            return false;
        }
    }
    return true;
}

float Song_Unmanaged::checksum() const {
    float sum = 0;
    for (std::size_t i = 0; i < intervals.size(); ++i) {
        // The weight is the index plus 33, so intervals {0, 1.5} give 0×33 + 1.5×34 = 51.
        sum += static_cast<float>(intervals[i]) * static_cast<float>(i + 33);
    }
    return sum;
}

int Song_Unmanaged::compare(const Song_Unmanaged& other) const {
    const float a = checksum();
    const float b = other.checksum();
    return a < b ? -1 : (a > b ? 1 : 0);
}

bool Song_Unmanaged::isMinor() const {
    // Older records carry no scale type; their name says it.
    const std::string& type = chordType.empty() ? songName : chordType;
    // The test is case-sensitive: "Minor" anywhere in the text counts, while "m" counts only as
    // the whole text.
    return type.find("Minor") != std::string::npos || type == "m";
}

} // namespace veltano
