/*
 * Decodes a tag into fret and string when a base is set: base 100 and tag 305 give fret 5, string
 * 2.
 */
#include "fretboard/StringButton.h"

namespace veltano {

void StringButton::setTag(int tag) {
    tag_ = tag;
    if (baseStringButtonTag_ >= 1) {
        fret_ = static_cast<std::int16_t>(tag % baseStringButtonTag_);
        string_ = static_cast<std::int16_t>((tag - fret_) / baseStringButtonTag_ - 1);
    }
}

} // namespace veltano
