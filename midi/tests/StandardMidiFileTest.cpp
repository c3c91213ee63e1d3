// The MIDI file reader on files assembled byte by byte: each format, running status, note-on with
// velocity 0 as note-off, SysEx, unknown chunks, SMPTE division, the tempo map and the length in
// seconds worked out by hand from the bytes, and the damaged files it must refuse with a reason.

#include "midi/StandardMidiFile.h"
#include "midi/tests/SmfBytes.h"

#include <gtest/gtest.h>

namespace veltano {
namespace {

using namespace smfbytes;

// Format 1 at 480 ticks per quarter. Conductor: 120 bpm (500000 µs) at 0, 60 bpm (1000000 µs)
// at tick 1920. Piano: four quarter notes C4 E4 G4 C5 (60 64 67 72) from tick 0, each 480 long,
// then a half note at 1920 to 2880 (on 96, off 80 with release velocity 40). Bass: one whole note
// E2 (40) with running status, note-on velocity 0 ending it at 3840.
// By hand: 1920 ticks at 0.5 s per quarter = 2 s, then 1920 ticks at 1 s per quarter = 4 s: 6 s.
SmfData formatOneFile() {
    const SmfData conductor = at(0, tempo(500000)) + at(0, meta(0x58, {4, 2, 24, 8})) +
                              at(1920, tempo(1000000)) + at(0, endOfTrack());
    SmfData piano = at(0, text(0x03, "Piano")) + at(0, {0xC0, 0});
    for (int i : {60, 64, 67, 72}) {
        piano = piano + at(0, {0x90, static_cast<std::uint8_t>(i), 90}) +
                at(480, {0x80, static_cast<std::uint8_t>(i), 64});
    }
    piano = piano + at(0, {0x90, 96, 70}) + at(960, {0x80, 96, 40}) + at(0, endOfTrack());
    const SmfData bass =
        at(0, {0xC1, 33}) + at(0, {0x91, 40, 100}) + at(3840, {40, 0}) + at(0, endOfTrack());
    return header(1, 3, 480) + track(conductor) + track(piano) + track(bass);
}

TEST(StandardMidiFile, ReadsFormatOneAsWorkedOutFromItsBytes) {
    std::string error;
    const auto file = StandardMidiFile::parse(str(formatOneFile()), &error);
    ASSERT_TRUE(file) << error;
    EXPECT_EQ(file->format(), 1);
    EXPECT_EQ(file->ppqn(), 480);
    EXPECT_FALSE(file->isSmpte());
    ASSERT_EQ(file->tracks().size(), 3u);
    EXPECT_EQ(file->tracks()[0].noteOnCount(), 0);
    EXPECT_EQ(file->tracks()[1].noteOnCount(), 5);
    EXPECT_EQ(file->tracks()[2].noteOnCount(), 1);
    EXPECT_EQ(file->tracks()[1].name, "Piano");
    ASSERT_EQ(file->tempoMap().size(), 2u);
    EXPECT_EQ(file->tempoMap()[0].tick, 0);
    EXPECT_DOUBLE_EQ(file->tempoMap()[0].bpm(), 120.0);
    EXPECT_EQ(file->tempoMap()[1].tick, 1920);
    EXPECT_DOUBLE_EQ(file->tempoMap()[1].bpm(), 60.0);
    EXPECT_EQ(file->lengthInTicks(), 3840);
    EXPECT_DOUBLE_EQ(file->lengthInSeconds(), 6.0);
    EXPECT_DOUBLE_EQ(file->secondsAtTick(2400), 2.0 + 1.0); // 480 ticks into the slow part

    const SmfNote& half = file->tracks()[1].notes[4];
    EXPECT_EQ(half.key, 96);
    EXPECT_EQ(half.startTick, 1920);
    EXPECT_EQ(half.duration, 960);
    EXPECT_EQ(half.releaseVelocity, 40);
    const SmfNote& bass = file->tracks()[2].notes[0];
    EXPECT_EQ(bass.channel, 1);
    EXPECT_EQ(bass.duration, 3840); // ended by running status with velocity 0
}

TEST(StandardMidiFile, ReadsFormatZeroWithRunningStatusAndItsTempoEvents) {
    // 96 ticks per quarter; 100 bpm (600000 µs) at 0, 150 bpm (400000 µs) at 192. Three notes by
    // running status, each 96 long, at 0, 96 and 192: 288 ticks. By hand: 192 ticks at 0.6 s per
    // quarter = 1.2 s, then 96 at 0.4 s = 0.4 s: 1.6 s.
    const SmfData body = at(0, tempo(600000)) + at(0, {0x92, 60, 80}) + at(96, {60, 0}) +
                         at(0, {62, 80}) + at(96, {62, 0}) + at(0, tempo(400000)) +
                         at(0, {0x92, 64, 80}) + at(96, {64, 0}) + at(0, endOfTrack());
    std::string error;
    const auto file = StandardMidiFile::parse(str(header(0, 1, 96) + track(body)), &error);
    ASSERT_TRUE(file) << error;
    EXPECT_EQ(file->format(), 0);
    EXPECT_EQ(file->tracks()[0].noteOnCount(), 3);
    ASSERT_EQ(file->tempoMap().size(), 2u);
    EXPECT_EQ(file->tempoMap()[1].tick, 192);
    EXPECT_DOUBLE_EQ(file->lengthInSeconds(), 1.6);
}

TEST(StandardMidiFile, FormatTwoSysExAndUnknownChunks) {
    // SysEx in both forms, a chunk of an unknown kind between the tracks, a note at beat 2.5 at
    // 480 ticks per quarter: tick 1200.
    const SmfData t = at(0, SmfData{0xF0} + varlen(4) + SmfData{0x7E, 0x7F, 0x09, 0xF7}) +
                      at(0, SmfData{0xF7} + varlen(1) + SmfData{0x01}) + at(1200, {0x90, 67, 70}) +
                      at(240, {0x80, 67, 0}) + at(0, endOfTrack());
    const SmfData unknown = SmfData{'X', 'F', 'I', 'H'} + be32(3) + SmfData{1, 2, 3};
    std::string error;
    const auto file =
        StandardMidiFile::parse(str(header(2, 2, 480) + track(t) + unknown + track(t)), &error);
    ASSERT_TRUE(file) << error;
    EXPECT_EQ(file->format(), 2);
    ASSERT_EQ(file->tracks().size(), 2u);
    EXPECT_EQ(file->tracks()[1].events[0].kind, SmfEvent::Kind::SysEx);
    EXPECT_EQ(file->tracks()[1].events[0].payload.size(), 4u);
    EXPECT_EQ(file->tracks()[1].notes[0].startTick, 1200);
    EXPECT_EQ(file->tempoMap().size(), 1u); // the default 120 bpm
}

TEST(StandardMidiFile, ReportsAnSmpteDivision) {
    // 0xE7 = -25: 25 frames per second, 40 ticks per frame, so 1000 ticks make one second.
    const SmfData body = at(0, {0x90, 50, 64}) + at(2500, {0x80, 50, 0}) + at(0, endOfTrack());
    std::string error;
    const auto file = StandardMidiFile::parse(str(header(0, 1, 0xE728) + track(body)), &error);
    ASSERT_TRUE(file) << error;
    EXPECT_TRUE(file->isSmpte());
    EXPECT_EQ(file->smpteFramesPerSecond(), 25);
    EXPECT_EQ(file->smpteTicksPerFrame(), 40);
    EXPECT_DOUBLE_EQ(file->lengthInSeconds(), 2.5);
}

TEST(StandardMidiFile, RefusesATempoOfZeroAndPairsOverlappingNotesFirstInFirstOut) {
    const SmfData body = at(0, tempo(0)) + at(0, {0x90, 60, 10}) + at(10, {0x90, 60, 20}) +
                         at(10, {0x80, 60, 0}) + at(10, {0x80, 60, 0}) + at(0, {0x90, 61, 1}) +
                         at(5, endOfTrack());
    std::string error;
    const auto file = StandardMidiFile::parse(str(header(0, 1, 96) + track(body)), &error);
    ASSERT_TRUE(file) << error;
    ASSERT_EQ(file->tempoMap().size(), 1u);
    EXPECT_EQ(file->tempoMap()[0].microsecondsPerQuarter, 500000u);
    const auto& notes = file->tracks()[0].notes;
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(notes[0].duration, 20); // the first note-off ends the first note
    EXPECT_EQ(notes[1].duration, 20);
    EXPECT_EQ(notes[2].duration, 5); // never ended: lasts to the end of its track
}

TEST(StandardMidiFile, RefusesDamagedAndForeignFilesWithAReason) {
    const SmfData good = at(0, {0x90, 60, 64}) + at(96, {0x80, 60, 0}) + at(0, endOfTrack());
    const SmfData whole = header(0, 1, 96) + track(good);
    struct Case {
        const char* what;
        SmfData bytes;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"empty", {}, "not a Standard MIDI File"},
        {"a WAV file", SmfData{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 0, 0},
         "not a Standard MIDI File"},
        {"header cut", SmfData(whole.begin(), whole.begin() + 12), "not a Standard MIDI File"},
        {"track cut", SmfData(whole.begin(), whole.end() - 3), "cut short"},
        {"no track chunk", header(0, 1, 96), "cut short"},
        {"fewer tracks than declared", header(1, 2, 96) + track(good), "ends after 1 of 2 tracks"},
        {"format 3", header(3, 1, 96) + track(good), "unknown format"},
        {"no tracks", header(1, 0, 96), "no tracks"},
        {"division 0", header(0, 1, 0) + track(good), "0 ticks per quarter"},
        {"bad SMPTE", header(0, 1, 0xF028) + track(good), "SMPTE"},
        {"data byte first", header(0, 1, 96) + track(at(0, {60, 64}) + at(0, endOfTrack())),
         "data byte"},
        {"five-byte time",
         header(0, 1, 96) + track(SmfData{0x81, 0x81, 0x81, 0x81, 0x01} + endOfTrack()),
         "longer than four bytes"},
        {"event cut inside the chunk", header(0, 1, 96) + track(at(0, {0x90, 60})), "ends inside"},
        {"meta longer than its chunk", header(0, 1, 96) + track(SmfData{0, 0xFF, 0x01, 0x20, 'a'}),
         "ends inside"},
        {"system message", header(0, 1, 96) + track(at(0, {0xF2, 1, 2}) + at(0, endOfTrack())),
         "system message"},
        {"missing data", header(0, 1, 96) + track(at(0, {0x90, 60, 0x90, 61, 1})),
         "missing its data"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(StandardMidiFile::parse(str(c.bytes), &error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
    std::string error;
    EXPECT_FALSE(StandardMidiFile::fromFile("/nonexistent/none.mid", &error));
    EXPECT_FALSE(error.empty());
}

} // namespace
} // namespace veltano
