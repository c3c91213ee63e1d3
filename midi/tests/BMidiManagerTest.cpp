// The MIDI file reader's sequence: tracks and their names and switches, one-track files split by
// channel, ticks, the key estimate, chord markers found by Chord Detective, the improviser's
// markers and comment blocks, and a failure for what cannot be read. Files are assembled byte by
// byte (SmfBytes.h); the engine is the ukulele over the shipped tables.

#include "midi/BMidiManager.h"
#include "core/VeltanoSharedData.h"
#include "midi/BChannelEvent.h"
#include "midi/BMidiNote.h"
#include "midi/BTempoEvent.h"
#include "midi/tests/SmfBytes.h"
#include "platform/MediaClock.h"

#include <gtest/gtest.h>

namespace veltano {
namespace {

using namespace smfbytes;

// Shares one VeltanoSharedData across the whole suite, built once over the offline tables and a
// manual clock with the ukulele as the current instrument. Tests that need a reader call manager()
// to get a new BMidiManager.
class MidiReader : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The clock is a function-local static so that it stays alive for the whole suite, for as
        // long as shared can use it.
        static ManualClock clock;
        shared = new VeltanoSharedData(SharedDataEnvironment::offline(VELTANO_TABLES_DIR, clock));
        shared->setCurrentInstrument("Ukulele");
    }
    static void TearDownTestSuite() {
        delete shared;
        shared = nullptr;
    }
    // Each call builds a separate BMidiManager from the shared ukulele model and the General MIDI
    // name list, so readers in different tests or cases start apart.
    BMidiManager manager() const {
        return BMidiManager(shared->getInstrumentModel("Ukulele").get(),
                            shared->tables().generalMidi());
    }
    // Collects the Tempo events of type Marker in sequence order. The static_cast runs only after
    // && has confirmed eventType is Tempo.
    static std::vector<const BTempoEvent*> markers(const BSequence& s) {
        std::vector<const BTempoEvent*> out;
        for (const auto& e : s.sequenceArray) {
            if (e->eventType == BMidiEvent::Tempo &&
                static_cast<const BTempoEvent&>(*e).type == BTempoEvent::Marker) {
                out.push_back(static_cast<const BTempoEvent*>(e.get()));
            }
        }
        return out;
    }
    static std::vector<const BMidiNote*> notes(const BSequence& s) {
        std::vector<const BMidiNote*> out;
        for (const auto& e : s.sequenceArray) {
            if (e->eventType == BMidiEvent::Note) {
                out.push_back(static_cast<const BMidiNote*>(e.get()));
            }
        }
        return out;
    }
    // Writes a note-on with velocity 80 after `delta` ticks, then its note-off `length` ticks
    // later. Both deltas are relative, so chained calls advance time. The channel is OR-ed into
    // the low nibble, so it must be 0 to 15; for example, noteAt(0, 9, 36, 10) gives 0x99 36 80,
    // then 0x89 36 0 ten ticks on.
    static SmfData noteAt(std::uint32_t delta, int channel, int key, std::uint32_t length) {
        return at(delta,
                  {static_cast<std::uint8_t>(0x90 | channel), static_cast<std::uint8_t>(key), 80}) +
               at(length,
                  {static_cast<std::uint8_t>(0x80 | channel), static_cast<std::uint8_t>(key), 0});
    }
    // Created in SetUpTestSuite and deleted and nulled in TearDownTestSuite.
    static VeltanoSharedData* shared;
};

VeltanoSharedData* MidiReader::shared = nullptr;

TEST_F(MidiReader, NamesOnlyTracksWithNotesAndSwitchesThemByRow) {
    // Conductor (tempo only), a named track, a track named by its program (25: "Acoustic Guitar
    // (steel)" in the General MIDI list), a track with neither, and one whose name is the file's.
    const SmfData conductor = at(0, tempo(500000)) + at(0, endOfTrack());
    const SmfData named = at(0, text(0x03, "Lead")) + noteAt(0, 0, 60, 96) + at(0, endOfTrack());
    const SmfData program = at(0, {0xC1, 25}) + noteAt(0, 1, 62, 96) + at(0, endOfTrack());
    const SmfData bare = noteAt(0, 2, 64, 96) + at(0, endOfTrack());
    const SmfData own =
        at(0, text(0x03, "song")) + at(0, {0xC9, 0}) + noteAt(0, 9, 36, 10) + at(0, endOfTrack());
    auto reader = manager();
    std::string error;
    auto s = reader.sequenceFromBytes(str(header(1, 5, 96) + track(conductor) + track(named) +
                                          track(program) + track(bare) + track(own)),
                                      "song", false, &error);
    ASSERT_TRUE(s) << error;
    // Only the four tracks with notes get a name, so the conductor has none. The bare track is
    // named by its index (Track 3), and the drum track named like the file ("song") gets Drums.
    EXPECT_EQ(s->trackNames, (std::vector<std::string>{"Lead", shared->tables().generalMidi()[25],
                                                       "Track 3", "Drums"}));
    // Rows count only tracks with notes, so row 0 is track 1 and row 3 is track 4. Likewise row 2
    // is track 3, which the deselect and select below switch.
    EXPECT_EQ(s->trackNumberForRow(0), 1);
    EXPECT_EQ(s->trackNumberForRow(3), 4);
    EXPECT_TRUE(s->checkRow(2));
    s->deselectRow(2);
    EXPECT_FALSE(s->checkTrack(3));
    s->selectRow(2);
    EXPECT_TRUE(s->checkTrack(3));
    // Out of range: no track, no crash, nothing switched.
    for (std::int64_t t : {-1LL, 5LL, 99LL}) {
        EXPECT_FALSE(s->checkTrack(t)) << t;
        s->addTrackToMap(t);
    }
    s->selectRow(50);
    EXPECT_EQ(s->trackNumberForRow(50), -1);
    // Every note is labelled "t" plus its track and "c" plus its channel.
    for (const BMidiNote* n : notes(*s)) {
        EXPECT_EQ(n->trackString, "t" + std::to_string(n->track));
        EXPECT_EQ(n->channelString, "c" + std::to_string(n->channel));
    }
}

TEST_F(MidiReader, SplitsAOneTrackFileByChannel) {
    // Program changes on channels 1, 2 and 10 (indexes 0, 1, 9), channel 2 with the same
    // program as channel 1; channel 4 plays without any program change. One note after the
    // other, 96 ticks each. Tempo events of a format-0 file count: 100 bpm at 0, 50 bpm at 288.
    const SmfData body = at(0, tempo(600000)) + at(0, {0xC0, 40}) + at(0, {0xC1, 40}) +
                         at(0, {0xC9, 0}) + noteAt(0, 0, 60, 96) + noteAt(0, 1, 64, 96) +
                         noteAt(0, 9, 38, 96) + at(0, tempo(1200000)) + noteAt(0, 3, 67, 96) +
                         at(0, endOfTrack());
    auto reader = manager();
    std::string error;
    auto s = reader.sequenceFromBytes(str(header(0, 1, 96) + track(body)), "x", false, &error);
    ASSERT_TRUE(s) << error;
    const std::string violin = shared->tables().generalMidi()[40];
    // Channel 1 reuses program 40, so its name gets " 2". Channel 4 had no program change, so it
    // is named by its one-based number.
    EXPECT_EQ(s->trackNames,
              (std::vector<std::string>{violin, violin + " 2", "Drums", "Channel 4"}));
    for (const BMidiNote* n : notes(*s)) {
        // Channels 0 and 1 keep their own numbers as tracks, channel 9 becomes track 2 and channel
        // 3 becomes track 3.
        EXPECT_EQ(n->track, n->channel == 9 ? 2 : n->channel == 3 ? 3 : n->channel) << n->note;
        EXPECT_TRUE(s->checkTrack(n->track));
    }
    ASSERT_EQ(s->tempoMap.size(), 2u);
    // The second tempo lands at 288 because each of the three earlier notes advances 96 ticks
    // through its note-off delta.
    EXPECT_EQ(s->tempoMap[1].first, 288);
    // 288 ticks at 0.6 s per quarter, then 96 (the last note ends at 384) at 1.2 s: 3 s.
    EXPECT_EQ(s->getSequenceLength(), 384);
    EXPECT_DOUBLE_EQ(s->getSequenceLengthInSeconds(), 1.8 + 1.2);
    int tempoEvents = 0;
    for (const auto& e : s->sequenceArray) {
        // The bool adds 0 or 1, so this counts TempoChange events; both tempo meta events of the
        // single track are kept.
        tempoEvents += e->eventType == BMidiEvent::Tempo &&
                       static_cast<const BTempoEvent&>(*e).type == BTempoEvent::TempoChange;
    }
    EXPECT_EQ(tempoEvents, 2);
}

TEST_F(MidiReader, PlacesEventsOnTicksAndSortsThem) {
    // 480 per quarter: a note at beat 2.5 starts at tick 1200; the first event is the resolution.
    const SmfData body = at(0, {0xB0, 7, 100}) + noteAt(1200, 0, 60, 240) + at(0, {0xE0, 0, 64}) +
                         at(0, endOfTrack());
    auto reader = manager();
    auto s = reader.sequenceFromBytes(str(header(0, 1, 480) + track(body)), "x", false, nullptr);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->PPQN, 480);
    // The sequence opens with a Resolution event carrying the division from the header.
    const auto& first = static_cast<const BTempoEvent&>(*s->sequenceArray.front());
    EXPECT_EQ(first.type, BTempoEvent::Resolution);
    EXPECT_EQ(first.PPNQ, 480);
    ASSERT_EQ(notes(*s).size(), 1u);
    // 1200 is 2.5 quarters of 480. The note-off delta of 240 gives an end of 1440.
    EXPECT_EQ(notes(*s)[0]->startTime, 1200);
    EXPECT_EQ(notes(*s)[0]->endTime(), 1440);
    for (std::size_t i = 1; i < s->sequenceArray.size(); ++i) {
        EXPECT_LE(s->sequenceArray[i - 1]->startTime, s->sequenceArray[i]->startTime);
    }
    int channelEvents = 0;
    for (const auto& e : s->sequenceArray) {
        if (e->eventType == BMidiEvent::Channel) {
            const auto& c = static_cast<const BChannelEvent&>(*e);
            // The control change sits at tick 0, and the pitch bend follows the note-off at tick
            // 1440 with delta 0. The start time alone therefore tells which type each one must be.
            EXPECT_EQ(c.type,
                      c.startTime == 0 ? BChannelEvent::ControlChange : BChannelEvent::PitchBend);
            ++channelEvents;
        }
    }
    EXPECT_EQ(channelEvents, 2);
}

TEST(MidiKeyEstimate, KrumhanslSchmucklerOnKnownDurations) {
    struct Case {
        std::vector<int> pitchClasses;
        int tonic;
        bool minor;
        float score;
    };
    const std::vector<Case> cases = {
        {{0, 4, 7}, 0, false, 0.834f}, // C E G: C major, runner-up E minor
        {{9, 0, 4}, 9, true, 0.889f},  // A C E: A minor
        {{}, 0, false, 0.0f},          // nothing: C major
    };
    for (const Case& c : cases) {
        // Each listed pitch class gets 480 ticks of duration and the rest get zero. The empty case
        // gives all zeros, which must still yield C major with a score of 0.
        std::array<double, 12> d{};
        for (int pc : c.pitchClasses) {
            d[static_cast<std::size_t>(pc)] = 480;
        }
        // Starts at -1 so the check below shows that estimateKey wrote the score through the
        // pointer.
        float score = -1;
        const auto [tonic, minor] = BMidiManager::estimateKey(d, &score);
        EXPECT_EQ(tonic, c.tonic);
        EXPECT_EQ(minor, c.minor);
        EXPECT_NEAR(score, c.score, 0.001);
    }
}

TEST_F(MidiReader, PlainFilesGetChordMarkersAndAKeyEstimateReadFreshForEachFile) {
    // C E G (with a kick drum) at tick 0; A C E at 384; a lone G at 768 closes nothing of three.
    const SmfData body = noteAt(0, 0, 60, 0) + noteAt(0, 0, 64, 0) + noteAt(0, 0, 67, 0) +
                         noteAt(0, 9, 36, 384) + noteAt(0, 0, 57, 0) + noteAt(0, 0, 60, 0) +
                         noteAt(0, 0, 64, 384) + noteAt(0, 0, 67, 96) + at(0, endOfTrack());
    auto reader = manager();
    auto s = reader.sequenceFromBytes(str(header(0, 1, 96) + track(body)), "x", false, nullptr);
    ASSERT_TRUE(s);
    const auto m = markers(*s);
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0]->startTime, 0);
    EXPECT_EQ(m[0]->metaData, (std::vector<std::string>{"@IMP_CHORD", "maj", "C"}));
    EXPECT_EQ(m[1]->startTime, 384);
    EXPECT_EQ(m[1]->metaData[2], "A");
    // noteCount is indexed by pitch class. C (0) sounds at 0 and at 384, which makes 2, while the
    // kick's key 36, also a C, is left out. A (9) sounds once, giving 3 in all.
    EXPECT_EQ(reader.noteCount()[0], 2); // drums never count
    EXPECT_EQ(reader.noteCount()[0] + reader.noteCount()[9], 3);

    // A second file starts its statistics afresh: only A C E, each 96 long.
    const SmfData second =
        noteAt(0, 0, 57, 96) + noteAt(0, 0, 60, 96) + noteAt(0, 0, 64, 96) + at(0, endOfTrack());
    auto t = reader.sequenceFromBytes(str(header(0, 1, 96) + track(second)), "y", false, nullptr);
    ASSERT_TRUE(t);
    // G (7) sounded twice in the first file and not at all in this one, so 0 shows that the counts
    // were cleared.
    EXPECT_EQ(reader.noteCount()[7], 0);
    // determineScaleAndKey returns the tonic name and also sets rootScaleType and isMinor on the
    // sequence.
    EXPECT_EQ(reader.determineScaleAndKey(*t), "A");
    EXPECT_EQ(t->rootScaleType, "Minor");
    EXPECT_TRUE(t->isMinor);

    // Only drums, with a key signature of two sharps, minor: B minor from the signature.
    const SmfData drums = at(0, meta(0x59, {2, 1})) + noteAt(0, 9, 36, 96) + at(0, endOfTrack());
    auto u = reader.sequenceFromBytes(str(header(0, 1, 96) + track(drums)), "z", false, nullptr);
    ASSERT_TRUE(u);
    EXPECT_EQ(reader.determineScaleAndKey(*u), "B");
    EXPECT_TRUE(u->isMinor);
}

TEST_F(MidiReader, ReadsTheImproviserMarkers) {
    const SmfData marks =
        at(0, text(0x03, "IMP control")) + at(0, text(0x01, "@IMP_PATTERN_SCALE:MAJOR:G")) +
        at(0, text(0x01, "@IMP_PATTERN_SCALE:NATURAL MINOR:E")) +
        at(0, text(0x01, "@IMP_SET_TRANSPOSE:F#")) + at(0, text(0x01, "@IMP_CHORD:m7")) +
        at(384, text(0x01, "@IMP_CHORD:m7:Bb")) + at(0, text(0x01, "just words")) +
        at(1536, text(0x01, "@IMP_PATTERN_SCALE:MAJOR:G")) +
        at(0, text(0x01, "@IMP_PATTERN_SCALE:DORIAN:Bb")) +
        at(0, text(0x01, "@IMP_AUTO_POSITION:3:x")) + noteAt(0, 0, 60, 96) + at(0, endOfTrack());
    auto reader = manager();
    std::string error;
    // The true argument is what differs from the other reads; with it, the @IMP markers and the
    // comment blocks below are interpreted.
    auto s = reader.sequenceFromBytes(str(header(0, 1, 96) + track(marks)), "x", true, &error);
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(s->trackNames, std::vector<std::string>{"Channel 1"}); // "IMP" names nothing
    EXPECT_EQ(s->rootScaleType, "Major");
    EXPECT_TRUE(s->isMinor);
    EXPECT_EQ(s->rootNote, "F♯");
    // The repeated marker at 1920 still becomes an event; the second scale at the same tick
    // does not change the names.
    EXPECT_EQ(s->scaleNames,
              (std::map<std::string, std::string>{{"Major", "G"}, {"Natural Minor", "E"}}));
    // 384 plus 1536 puts the later scale markers at tick 1920, the only scale change recorded.
    EXPECT_EQ(reader.scaleChanges(), std::vector<std::int64_t>{1920});
    const auto m = markers(*s);
    // Five markers in all. The root-less chord at tick 0, the plain text and both scale markers at
    // tick 0 produce none, since m[0] is the transpose and m[1] the chord at 384.
    ASSERT_EQ(m.size(), 5u);
    EXPECT_EQ(m[0]->metaData, (std::vector<std::string>{"@IMP_SET_TRANSPOSE", "F♯"}));
    EXPECT_EQ(m[1]->startTime, 384);
    EXPECT_EQ(m[1]->metaData, (std::vector<std::string>{"@IMP_CHORD", "m7", "B♭"}));
    EXPECT_EQ(m[2]->startTime, 1920);
    // Marker and scale names are recased, and b is replaced by the ♭ sign.
    EXPECT_EQ(m[2]->metaData, (std::vector<std::string>{"@Imp_Pattern_Scale", "Major", "G"}));
    EXPECT_EQ(m[3]->metaData, (std::vector<std::string>{"@Imp_Pattern_Scale", "Dorian", "B♭"}));
    EXPECT_EQ(m[4]->metaData, (std::vector<std::string>{"@IMP_AUTO_POSITION", "3", "x"}));
    // No @IMP_COMMENTS text was given, so no "comments" entry exists.
    EXPECT_TRUE(reader.metadata().empty());
}

TEST_F(MidiReader, FinishesCommentBlocksAtTheKeySignature) {
    struct Case {
        const char* what;
        std::vector<std::string> texts;
        bool closed;
        const char* comments; // nullptr: none
    };
    const std::vector<Case> cases = {
        {"CR LF and one byte", {"@IMP_COMMENTS:Play gently\r\n."}, true, "Play gently"},
        {"two texts",
         {"@IMP_COMMENTS:First line<CRLF>.", "second words.."},
         true,
         "First line\nsecond word"},
        {"cut at a colon", {"@IMP_COMMENTS:Tune:abc."}, true, "Tune"},
        {"never closed", {"@IMP_COMMENTS:Hello there\r\n."}, false, nullptr},
        {"too short to hold words", {"@IMP_COMMENTS"}, true, nullptr},
        {"marker name alone with its colon", {"@IMP_COMMENTS:"}, true, nullptr},
    };
    for (const Case& c : cases) {
        SmfData body;
        for (const auto& t : c.texts) {
            // All texts sit at tick 0 and are kept in the listed order.
            body = body + at(0, text(0x01, t));
        }
        if (c.closed) {
            // 0xFF as the sharps byte is -1, one flat, and 0 means major, so the closing signature
            // is F major.
            body = body + at(0, meta(0x59, {0xFF, 0}));
        }
        body = body + at(0, endOfTrack());
        // A new manager per case keeps each case's metadata from reaching the next.
        auto reader = manager();
        auto s = reader.sequenceFromBytes(str(header(0, 1, 96) + track(body)), "x", true, nullptr);
        ASSERT_TRUE(s) << c.what;
        const auto it = reader.metadata().find("comments");
        if (c.comments) {
            ASSERT_NE(it, reader.metadata().end()) << c.what;
            EXPECT_EQ(it->second, c.comments) << c.what;
        } else {
            EXPECT_EQ(it, reader.metadata().end()) << c.what;
        }
        if (c.closed) {
            ASSERT_TRUE(s->keySignature);
            EXPECT_EQ(s->keySignatureTonic(), 5); // one flat, major: F
        }
    }
}

TEST_F(MidiReader, AFileThatCannotBeReadIsAFailureNotAnEmptySequence) {
    auto reader = manager();
    std::string error;
    EXPECT_FALSE(reader.processMidiFile("/nonexistent/x.mid", &error));
    EXPECT_FALSE(error.empty());
    error.clear();
    // Too few bytes to hold a whole header chunk.
    EXPECT_FALSE(reader.sequenceFromBytes("MThd\0\0\0\6", "x", false, &error));
    EXPECT_FALSE(error.empty());
    // Cutting the last two bytes leaves the track's declared length running past the end of the
    // data.
    const SmfData cut = header(0, 1, 96) + track(noteAt(0, 0, 60, 96) + at(0, endOfTrack()));
    EXPECT_FALSE(
        reader.sequenceFromBytes(str(SmfData(cut.begin(), cut.end() - 2)), "x", false, &error));
}

TEST_F(MidiReader, ReadsEveryShippedPiece) {
    const std::vector<std::string> pieces = {
        "Blues in A", "Pop I-V-vi-IV in C", "Minor Ballad in D", "Jazz ii-V-I in Bb",
        "Waltz in G", "Reggae in D",        "Folk Tune in F",    "Dorian Vamp in E"};
    for (const auto& name : pieces) {
        auto reader = manager();
        std::string error;
        auto s = reader.processMidiFile(std::string(VELTANO_IMPROVISER_DIR) + "/" + name + ".fli",
                                        &error);
        ASSERT_TRUE(s) << name << ": " << error;
        EXPECT_TRUE(reader.fretlightFile());
        EXPECT_FALSE(s->rootNote.empty()) << name;
        EXPECT_FALSE(s->scaleNames.empty()) << name;
        EXPECT_GE(s->trackNames.size(), 3u) << name;
        // at() throws if "comments" is missing, which fails the test for that piece.
        EXPECT_FALSE(reader.metadata().at("comments").empty()) << name;
        EXPECT_GT(markers(*s).size(), 3u) << name;
        EXPECT_TRUE(s->keySignature) << name;
    }
}

} // namespace
} // namespace veltano
