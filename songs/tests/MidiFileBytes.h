/*
 * parse walks the fixed 22-byte file header and single track header, checking their layout with
 * non-fatal expectations. It then reads events in order, adding each delta time to a running
 * absolute tick, and be reads every big-endian field. Results land in a Parsed, whose -1 defaults
 * mark a header field never read.
 */
#pragma once
// Reads a format-0 Standard MIDI File back for the tests: header, tempo, program, track name and
// every note-on and note-off with its absolute tick. Any other event fails the test.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

namespace veltano::test {

struct Parsed {
    int format = -1, tracks = -1, division = -1;
    int tempo = 0; // µs per quarter note
    int program = -1;
    std::string name;
    /// (tick, channel, note) of each note-on and note-off.
    std::vector<std::tuple<std::uint32_t, int, int>> ons, offs;
    bool ended = false;
};

// Reads n bytes starting at `at`, most significant first; at() throws rather than read past the
// end.
inline std::uint32_t be(const std::vector<std::uint8_t>& b, std::size_t at, int n) {
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i) {
        v = (v << 8) | b.at(at + static_cast<std::size_t>(i));
    }
    return v;
}

inline Parsed parse(const std::vector<std::uint8_t>& b) {
    Parsed p;
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "MThd");
    EXPECT_EQ(be(b, 4, 4), 6u);
    p.format = static_cast<int>(be(b, 8, 2));
    p.tracks = static_cast<int>(be(b, 10, 2));
    p.division = static_cast<int>(be(b, 12, 2));
    EXPECT_EQ(std::string(b.begin() + 14, b.begin() + 18), "MTrk");
    const std::size_t length = be(b, 18, 4);
    // The file header (14 bytes) and the track header (8) make 22, so the declared track length
    // must account for every remaining byte.
    EXPECT_EQ(length + 22, b.size());
    std::size_t i = 22;
    std::uint32_t tick = 0;
    // Each byte adds seven bits, most significant first, while its high bit is set: 0x87 0x68
    // gives 7×128 + 104 = 1000.
    auto varLength = [&] {
        std::uint32_t v = 0;
        std::uint8_t c = 0;
        do {
            c = b.at(i++);
            v = (v << 7) | (c & 0x7F);
        } while (c & 0x80);
        return v;
    };
    while (i < b.size()) {
        tick += varLength();
        const std::uint8_t status = b.at(i++);
        if (status == 0xFF) {
            const std::uint8_t type = b.at(i++);
            const std::uint32_t n = varLength();
            if (type == 0x51) {
                p.tempo = static_cast<int>(be(b, i, 3));
            } else if (type == 0x03) {
                p.name.assign(b.begin() + static_cast<std::ptrdiff_t>(i),
                              b.begin() + static_cast<std::ptrdiff_t>(i + n));
            } else if (type == 0x2F) {
                p.ended = true;
            }
            // The meta length is skipped for every type, so meta types other than the three read
            // here pass without a failure.
            i += n;
        } else if ((status & 0xF0) == 0xC0) {
            p.program = b.at(i++);
        } else if ((status & 0xF0) == 0x90 || (status & 0xF0) == 0x80) {
            const int note = b.at(i++);
            const int velocity = b.at(i++);
            // A note-on with velocity 0 is filed as a note-off.
            auto& list = ((status & 0xF0) == 0x90 && velocity > 0) ? p.ons : p.offs;
            list.emplace_back(tick, status & 0x0F, note);
        } else {
            ADD_FAILURE() << "unexpected status " << int(status);
            break;
        }
    }
    return p;
}

} // namespace veltano::test
