// A song exported as a Standard MIDI File, read back here byte by byte: the header, the tempo and
// program, each chord as its voicing's notes and each note at its recorded time, ticks on the drum
// channel, every note switched off, and the track's length as written.

#include "SongTestKit.h"

#include "MidiFileBytes.h"
#include "songs/SongMidiExport.h"

#include <gtest/gtest.h>

#include <map>

using namespace veltano;
using namespace veltano::test;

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
