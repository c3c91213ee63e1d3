// The song writer without its screen: saving (the automatic name once, the same record after,
// the song's own name and key kept), recording against the media clock with pauses left out,
// playback with the recorded timing, pause and resume, repeat, patterns alone and on the
// metronome's beats, transposition of names and notes, and moving a song to another instrument.

#include "SongTestKit.h"

#include "theory/Pitch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

using namespace veltano;
using namespace veltano::test;

namespace {

using Events = std::vector<Value>;

} // namespace

TEST(SongWriterModel, SavingNamesANewSongOnceAndKeepsItsOwnNameAndKey) {
    SongWorld w;
    auto& m = *w.model;
    EXPECT_EQ(m.saveSong().outcome, SongWriterModel::SaveOutcome::Unchanged); // no events
    m.startRecording("Ukulele", "C", "Major", 0);
    w.recordAt({{0, Value("C")}, {1000, Value("F")}, {2000, Value("G")}});
    ASSERT_EQ(m.saveSong().outcome, SongWriterModel::SaveOutcome::Saved);
    EXPECT_FALSE(m.recording());
    const std::string name = "C Major - 2026-12-13 21:52:06  - 3 notes - Ukulele";
    EXPECT_EQ(m.currentSongName(), name);
    const std::int64_t id = m.currentSongId();
    EXPECT_EQ(m.saveSong().outcome, SongWriterModel::SaveOutcome::Unchanged);

    // Transposed and saved again: the same record, its name untouched, the song's own key.
    m.keyChange("D");
    ASSERT_EQ(m.saveSong().outcome, SongWriterModel::SaveOutcome::Saved);
    EXPECT_EQ(m.currentSongId(), id);
    SongStore reread(w.shared->objectStore());
    ASSERT_EQ(reread.songNameArray(), std::vector<std::string>{name});
    EXPECT_EQ(reread.allSongList()[0].song.key, "D");
    EXPECT_EQ(reread.allSongList()[0].song.notes, (Events{Value("D"), Value("G"), Value("A")}));

    // A second new song in the same second gets a free name; renaming is case-sensitive.
    m.startRecording("Ukulele", "C", "Major", 0);
    w.recordAt({{0, Value("C")}, {500, Value("F")}, {900, Value("G")}});
    ASSERT_EQ(m.saveSong().outcome, SongWriterModel::SaveOutcome::Saved);
    EXPECT_EQ(m.currentSongName(), name + " 2");
    ASSERT_TRUE(m.rename(name).ok); // taken by the other song; the song keeps its own free name
    EXPECT_EQ(m.currentSongName(), name + " 2");
    ASSERT_TRUE(m.rename("My Song").ok);
    EXPECT_EQ(m.currentSongName(), "My Song");
    EXPECT_EQ(w.store->songNameArray(), (std::vector<std::string>{name, "My Song"}));

    // Deleting the working song's row leaves it on screen, unsaved; saving stores it anew.
    ASSERT_TRUE(m.deleteRow(1).ok);
    EXPECT_TRUE(m.currentSongName().empty());
    EXPECT_FALSE(m.deleteRow(5).ok);
    EXPECT_EQ(m.saveSong().outcome, SongWriterModel::SaveOutcome::Saved);
    EXPECT_EQ(w.store->songNameArray().size(), 2u);
}

TEST(SongWriterModel, PausesAreLeftOutOfTheRecordingAndPlaybackKeepsItsTiming) {
    SongWorld w;
    auto& m = *w.model;
    m.startRecording("Ukulele", "C", "Major", 0);
    w.recordAt({{0, Value("C")}, {1500, Value("Am")}});
    m.pauseButtonPushed();
    w.advance(5000);
    EXPECT_FALSE(m.recordNotes("F")); // nothing recorded while paused
    m.pauseButtonPushed();
    w.recordAt({{500, Song_Unmanaged::noteEvent(64, 2)}});
    m.stopRecording();
    ASSERT_EQ(m.currentSong().intervals.size(), 3u);
    EXPECT_NEAR(m.currentSong().intervals[1], 1.5, 1e-6);
    EXPECT_NEAR(m.currentSong().intervals[2], 2.0, 1e-6);

    w.delegate.take();
    w.delegate.origin = w.clock.now();
    m.playback();
    w.advance(4000);
    EXPECT_EQ(w.delegate.take(), (std::vector<std::string>{"chord C@0", "chord Am@1500",
                                                           "note 2 64@2000", "stopped@3000"}));
    EXPECT_FALSE(m.playing());
    EXPECT_EQ(m.playbackPosition(), 0);

    // A song of one event plays it, and ends a second later.
    m.createNewSong("Ukulele", "C", "Major", 0);
    m.currentSong().notes = {Value("G")};
    m.currentSong().intervals = {0.0};
    w.delegate.origin = w.clock.now();
    m.playback();
    w.advance(1500);
    EXPECT_EQ(w.delegate.take(), (std::vector<std::string>{"chord G@0", "stopped@1000"}));

    // Stopped playback and then a recording: no event of the stopped playback is recorded.
    m.playback();
    w.advance(100);
    m.startRecording("Ukulele", "C", "Major", 0);
    w.advance(3000);
    EXPECT_TRUE(m.currentSong().notes.empty());
}

TEST(SongWriterModel, PauseResumeAndRepeatDuringPlayback) {
    SongWorld w;
    auto& m = *w.model;
    m.startRecording("Ukulele", "C", "Major", 0);
    w.recordAt({{0, Value("C")}, {1000, Value("F")}, {2000, Value("G")}, {2600, Value("C")}});
    m.stopRecording();
    w.delegate.take();
    w.delegate.origin = w.clock.now();
    m.playback();
    w.advance(1500); // after the second event
    m.pauseButtonPushed();
    w.advance(3000);
    m.pauseButtonPushed(); // resumes: the third event at once, the fourth 600 ms later
    w.advance(2000);
    EXPECT_EQ(w.delegate.take(),
              (std::vector<std::string>{"chord C@0", "chord F@1000", "chord G@4500", "chord C@5100",
                                        "stopped@6100"}));

    m.setRepeat(true);
    w.delegate.origin = w.clock.now();
    m.playback();
    w.advance(7300);
    const auto calls = w.delegate.take();
    ASSERT_GE(calls.size(), 7u);
    EXPECT_EQ(calls[4], "stopped@3600");
    EXPECT_EQ(calls[5], "chord C@3600"); // again, one second after the last event
    m.stopButtonPushed();
    EXPECT_FALSE(m.repeat());
    w.advance(5000);
    EXPECT_EQ(w.delegate.take(), (std::vector<std::string>{"stopped@7300"}));
}

TEST(SongWriterModel, PatternsPlayOnBeatsOrOneASecondAndAreRecorded) {
    SongWorld w;
    auto& m = *w.model;
    bool running = true;
    m.setMetronomeRunning([&running] { return running; });
    m.playChordSequence("C _ F  G");
    for (int tick : {1, 3, 0, 2, 3, 1, 1, 0}) {
        m.metronomeTick(tick);
    }
    EXPECT_EQ(w.delegate.take(), (std::vector<std::string>{"chord C@0", "chord F@0", "chord G@0"}));
    EXPECT_TRUE(m.queuedNotes().empty());

    running = false;
    m.startRecording("Ukulele", "C", "Major", 0);
    m.playChordSequence("Am _ Dm G7");
    w.advance(4000);
    EXPECT_EQ(m.currentSong().notes,
              (Events{Value("Am"), Value(Song_Unmanaged::kTick), Value("Dm"), Value("G7")}));
    ASSERT_EQ(m.currentSong().intervals.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(m.currentSong().intervals[i], static_cast<double>(i), 1e-6) << i;
    }
    // Paused, a pattern's chords and rests sound but are not recorded.
    m.pauseButtonPushed();
    m.playChordSequence("C _");
    w.advance(2000);
    EXPECT_EQ(m.currentSong().notes.size(), 4u);
}

TEST(SongWriterModel, EveryChordButtonOfEveryKeyNamesItsChord) {
    // The titles the chord buttons take in every key, major and minor, as triads and as seventh
    // chords: each must read back as the chord the key's list names, and sound.
    SongWorld w;
    const auto engine = w.engine("Ukulele");
    ASSERT_TRUE(engine);
    auto pitchClasses = [&](int root, const std::string& type) {
        std::set<int> classes;
        if (const auto definition = w.shared->getChordTypeDefinition(type)) {
            for (int i = 0; i < definition->count(); ++i) {
                const auto v = definition->noteArray().intAtIndexWithIndex(i);
                if (v > 0) {
                    classes.insert(pitchClass(root + static_cast<int>(v) - 1));
                }
            }
        }
        return classes;
    };
    int buttons = 0;
    std::set<std::string> doubleSigned;
    for (const std::string& key : w.shared->tables().noteNamesAll()) {
        for (const std::string scale : {"Major", "Minor"}) {
            w.shared->setCurrentKey(key);
            w.shared->setChordType(scale);
            w.shared->setScaleType(scale);
            const int tonic = engine->noteNumberForString(key);
            for (const bool seventh : {false, true}) {
                for (const std::string& name :
                     engine->nextLogicalChordsOfScale(scale, tonic, tonic, seventh)) {
                    if (name.empty()) {
                        continue; // a slot kept for an alternative already offered
                    }
                    const std::string title = SongWriterModel::chordButtonName(name, *engine);
                    const std::string where = key + " " + scale + ": " + name + " → " + title;
                    ++buttons;
                    // What the key's list means: the root as spelled, the type as the table
                    // writes it.
                    const auto space = name.find(' ');
                    ASSERT_NE(space, std::string::npos) << where;
                    const auto root = parseNoteSpelling(name.substr(0, space));
                    ASSERT_TRUE(root) << where;
                    const std::string type = name.substr(space + 1);
                    const auto expected = pitchClasses(pitchClassOf(*root), type);
                    ASSERT_FALSE(expected.empty()) << where;
                    if (std::abs(root->accidental) == 2) {
                        doubleSigned.insert(title);
                    }

                    const auto parts = engine->determineNoteAndchordType(title);
                    if (!parts) {
                        ADD_FAILURE() << "unread: " << where;
                        continue;
                    }
                    EXPECT_EQ(
                        pitchClasses(engine->noteNumberForString(parts->first), parts->second),
                        expected)
                        << where;
                    const auto chord = engine->determineChordNotes(title);
                    if (!chord) {
                        ADD_FAILURE() << "silent: " << where;
                        continue;
                    }
                    for (int s = 0; s < chord->count(); ++s) {
                        const int fret = static_cast<int>(chord->noteAtIndex(s));
                        if (fret >= 0) {
                            EXPECT_TRUE(expected.count(
                                pitchClass(engine->actualStringReferenceNote(s) + fret)))
                                << where << " string " << s;
                        }
                    }
                }
            }
        }
    }
    EXPECT_EQ(buttons, 884);
    // The keys with many sharps or flats do write double signs ("F♯♯m", "B♭♭").
    EXPECT_TRUE(doubleSigned.count("F♯♯m")) << doubleSigned.size();
    EXPECT_TRUE(doubleSigned.count("B♭♭")) << doubleSigned.size();
}

TEST(SongWriterModel, TransposingMovesRootsBassesAndNotes) {
    const struct {
        const char* to;
        Events expected;
    } rows[] = {
        {"D",
         {Value("D"), Value("Bm"), Value("A7"), Value("E Diminished"), Value("G♯m"), Value("D/F♯"),
          Value(2066), Value(-99)}},
        {"E♭",
         {Value("E♭"), Value("Cm"), Value("B♭7"), Value("F Diminished"), Value("Am"), Value("E♭/G"),
          Value(67), Value(-99)}},
        {"A",
         {Value("A"), Value("F♯m"), Value("E7"), Value("B Diminished"), Value("D♯m"), Value("A/C♯"),
          Value(3073), Value(-99)}},
    };
    for (const auto& row : rows) {
        SongWorld w;
        auto& m = *w.model;
        m.createNewSong("Ukulele", "C", "Major", 0);
        m.currentSong().notes = {Value("C"),   Value("Am"),  Value("G7"), Value("D Diminished"),
                                 Value("F♯m"), Value("C/E"), Value(2064), Value(-99)};
        m.currentSong().intervals = {0, 1, 2, 3, 4, 5, 6, 7};
        m.keyChange(row.to);
        EXPECT_EQ(m.currentSong().key, row.to);
        EXPECT_EQ(m.currentSong().notes, row.expected) << row.to;
    }
}

TEST(SongWriterModel, TransposingReadsRootsWithTwoSigns) {
    // Names recorded from the buttons of keys with many sharps or flats.
    SongWorld w;
    const auto engine = w.engine("Ukulele");
    const struct {
        const char* name;
        int amount; // semitones
        const char* key;
        const char* expected;
    } rows[] = {
        {"F♯♯m", 2, "A", "Am"},  {"C♯♯ Diminished", -2, "C", "C Diminished"},
        {"B♭♭7", 2, "D", "B7"},  {"E♭♭/G♭", 2, "E", "E/G♯"},
        {"F##m", 1, "E", "G♯m"}, {"F♯", 1, "G", "G"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(SongWriterModel::transposeChordName(row.name, row.amount, row.key, *engine),
                  row.expected)
            << row.name;
    }
}

TEST(SongWriterModel, MovingToAnotherInstrumentPutsEveryNoteOnAString) {
    SongWorld w;
    auto& m = *w.model;
    m.createNewSong("Ukulele", "C", "Major", 0);
    m.currentSong().notes = {Value(69), Value(1060), Value(2064), Value(3090),
                             Value(30), Value(-99),  Value("C")};
    m.currentSong().intervals = {0, 1, 2, 3, 4, 5, 6};
    m.instrumentSelected("Electric Guitar");
    EXPECT_EQ(m.currentSong().instrument, "Electric Guitar");
    // A4 goes to the lowest fret any string gives (the E4 string's fifth); F♯6 comes down two
    // octaves and F♯1 up one.
    EXPECT_EQ(m.currentSong().notes, (Events{Value(5069), Value(4060), Value(5064), Value(5066),
                                             Value(42), Value(-99), Value("C")}));
    m.instrumentSelected("Ukulele");
    // F♯2 comes up two octaves to the ukulele's range.
    EXPECT_EQ(m.currentSong().notes, (Events{Value(3069), Value(1060), Value(2064), Value(2066),
                                             Value(2066), Value(-99), Value("C")}));
}
