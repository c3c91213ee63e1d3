// A song exported as a Standard MIDI File, read back here byte by byte: the header, the tempo and
// program, each chord as its voicing's notes and each note at its recorded time, ticks on the drum
// channel, every note switched off, and the track's length as written.

#include "SongTestKit.h"

#include "songs/SongMidiExport.h"

#include <gtest/gtest.h>

#include <map>

using namespace veltano;
using namespace veltano::test;

namespace {

struct Parsed {
    int format = -1, tracks = -1, division = -1;
    int tempo = 0; // µs per quarter note
    int program = -1;
    std::string name;
    /// (tick, channel, note) of each note-on and note-off.
    std::vector<std::tuple<std::uint32_t, int, int>> ons, offs;
    bool ended = false;
};

std::uint32_t be(const std::vector<std::uint8_t>& b, std::size_t at, int n) {
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i) {
        v = (v << 8) | b.at(at + static_cast<std::size_t>(i));
    }
    return v;
}

Parsed parse(const std::vector<std::uint8_t>& b) {
    Parsed p;
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "MThd");
    EXPECT_EQ(be(b, 4, 4), 6u);
    p.format = static_cast<int>(be(b, 8, 2));
    p.tracks = static_cast<int>(be(b, 10, 2));
    p.division = static_cast<int>(be(b, 12, 2));
    EXPECT_EQ(std::string(b.begin() + 14, b.begin() + 18), "MTrk");
    const std::size_t length = be(b, 18, 4);
    EXPECT_EQ(length + 22, b.size());
    std::size_t i = 22;
    std::uint32_t tick = 0;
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
            i += n;
        } else if ((status & 0xF0) == 0xC0) {
            p.program = b.at(i++);
        } else if ((status & 0xF0) == 0x90 || (status & 0xF0) == 0x80) {
            const int note = b.at(i++);
            const int velocity = b.at(i++);
            auto& list = ((status & 0xF0) == 0x90 && velocity > 0) ? p.ons : p.offs;
            list.emplace_back(tick, status & 0x0F, note);
        } else {
            ADD_FAILURE() << "unexpected status " << int(status);
            break;
        }
    }
    return p;
}

} // namespace

TEST(SongMidiExport, ChordsNotesAndTicksAtTheirRecordedTimes) {
    SongWorld w;
    Song_Unmanaged song;
    song.songName = "Export me";
    song.instrument = "Ukulele";
    song.key = "C";
    song.notes = {Value("C"), Value(2064), Value(-99), Value("Am")};
    song.intervals = {0.0, 1.5, 2.0, 2.25};
    auto engine = w.engine("Ukulele");
    const auto bytes = SongMidiExport::songMidiBytes(
        song,
        [&](const std::string& name) { return SongMidiExport::chordMidiNotes(*engine, name); },
        SongMidiExport::programForSound("Ukulele"));
    const Parsed p = parse(bytes);
    EXPECT_EQ(p.format, 0);
    EXPECT_EQ(p.tracks, 1);
    EXPECT_EQ(p.division, 480);
    EXPECT_EQ(p.tempo, 500000); // 120 bpm: 960 ticks a second
    EXPECT_EQ(p.program, 24);
    EXPECT_EQ(p.name, "Export me");
    EXPECT_TRUE(p.ended);

    using On = std::tuple<std::uint32_t, int, int>;
    // C on the ukulele: G4 C4 E4 C5; A minor: A4 C4 E4 A4 (each note once).
    const std::vector<On> ons{{0, 0, 67},    {0, 0, 60},    {0, 0, 64},
                              {0, 0, 72},    {1440, 0, 64}, {1920, 9, 42},
                              {2160, 0, 69}, {2160, 0, 60}, {2160, 0, 64}};
    EXPECT_EQ(p.ons, ons);
    // Every note goes off, none before it began; the chord rings until the next event.
    ASSERT_EQ(p.offs.size(), p.ons.size());
    std::map<std::pair<int, int>, std::uint32_t> offAt;
    for (const auto& [tick, channel, note] : p.offs) {
        offAt[{channel, note}] = std::max(offAt[{channel, note}], tick);
    }
    EXPECT_EQ(std::get<0>(p.offs.front()), 1440u);
    EXPECT_EQ((offAt[{9, 42}]), 1920u + 96u);  // a tick lasts 0.1 s
    EXPECT_EQ((offAt[{0, 69}]), 2160u + 960u); // the last event rings one second
}

TEST(SongMidiExport, VariableLengthTimesAndAnEmptySong) {
    // Deltas above 127 ticks take more than one byte; a song of 100 s still reads back.
    Song_Unmanaged song;
    song.notes = {Value(60), Value(62)};
    song.intervals = {0.0, 100.0};
    const Parsed p = parse(SongMidiExport::songMidiBytes(song, {}, 0));
    ASSERT_EQ(p.ons.size(), 2u);
    EXPECT_EQ(std::get<0>(p.ons[1]), 96000u);
    const Parsed empty = parse(SongMidiExport::songMidiBytes(Song_Unmanaged{}, {}, 0));
    EXPECT_TRUE(empty.ons.empty());
    EXPECT_TRUE(empty.ended);
}
