#pragma once
// Standard MIDI File bytes assembled by hand for the tests: each helper writes exactly the bytes
// the file format gives, so what a test expects is worked out from those bytes, not by the reader.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace veltano::smfbytes {

using SmfData = std::vector<std::uint8_t>;

inline SmfData operator+(SmfData a, const SmfData& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline SmfData varlen(std::uint32_t v) {
    SmfData out{static_cast<std::uint8_t>(v & 0x7F)};
    while (v >>= 7) {
        out.insert(out.begin(), static_cast<std::uint8_t>(0x80 | (v & 0x7F)));
    }
    return out;
}

inline SmfData be32(std::uint32_t v) {
    return {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
            static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}

inline SmfData header(int format, int tracks, int division) {
    return SmfData{'M', 'T', 'h', 'd'} + be32(6) +
           SmfData{static_cast<std::uint8_t>(format >> 8),   static_cast<std::uint8_t>(format),
                   static_cast<std::uint8_t>(tracks >> 8),   static_cast<std::uint8_t>(tracks),
                   static_cast<std::uint8_t>(division >> 8), static_cast<std::uint8_t>(division)};
}

/// A track chunk around already delta-timed event bytes (End of Track is the caller's).
inline SmfData track(const SmfData& body) {
    return SmfData{'M', 'T', 'r', 'k'} + be32(body.size()) + body;
}

inline SmfData meta(std::uint8_t type, const SmfData& data) {
    return SmfData{0xFF, type} + varlen(static_cast<std::uint32_t>(data.size())) + data;
}
inline SmfData text(std::uint8_t type, const std::string& t) {
    return meta(type, SmfData(t.begin(), t.end()));
}
inline SmfData endOfTrack() {
    return meta(0x2F, {});
}
/// Set Tempo with microseconds per quarter note.
inline SmfData tempo(std::uint32_t micros) {
    return meta(0x51, {static_cast<std::uint8_t>(micros >> 16),
                       static_cast<std::uint8_t>(micros >> 8), static_cast<std::uint8_t>(micros)});
}
inline SmfData at(std::uint32_t delta, const SmfData& event) {
    return varlen(delta) + event;
}

inline std::string str(const SmfData& b) {
    return std::string(b.begin(), b.end());
}

} // namespace veltano::smfbytes
