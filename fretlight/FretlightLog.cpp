/*
 * Defines the Fretlight log category and formats peer bytes as a count followed by upper-case hex
 * pairs, for example "2 bytes: 0A FF".
 */
#include "fretlight/FretlightLog.h"

#include <cstdio>

Q_LOGGING_CATEGORY(lcFretlight, "veltano.fretlight")

namespace veltano {

std::string hexForLog(const std::vector<std::uint8_t>& bytes) {
    std::string out = std::to_string(bytes.size()) + (bytes.size() == 1 ? " byte" : " bytes");
    if (!bytes.empty()) {
        out += ':';
    }
    for (const std::uint8_t b : bytes) {
        char hex[4];
        // The buffer holds a space, two hex digits and the terminator, so four chars fit each
        // byte.
        std::snprintf(hex, sizeof hex, " %02X", b);
        out += hex;
    }
    return out;
}

} // namespace veltano
