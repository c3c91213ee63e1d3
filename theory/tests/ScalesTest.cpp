// Scales on the neck (positions and the all-notes layout), the names of a key, the chords of its
// degrees, chord patterns and the chords that may follow a chord.

#include "theory/InstrumentToolsModel.h"
#include "theory/tests/FakeTheoryContext.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace veltano;
using veltano::fake::FakeTheoryContext;

namespace {

/// Every value of a layout as (string entry, fret, root).
struct Placed {
    int string;
    int fret;
    bool root;
};

std::vector<Placed> placed(const Scale& s) {
    std::vector<Placed> all;
    for (int string = 0; string < s.count(); ++string) {
        for (const auto v : s.data()[static_cast<std::size_t>(string)].values()) {
            all.push_back({string, Scale::fretOf(v), Scale::isRoot(v)});
        }
    }
    return all;
}

class Keys : public ::testing::Test {
protected:
    FakeTheoryContext ctx;
    InstrumentToolsModel uke{"Ukulele", ctx};
};

} // namespace

TEST(ScalePositions, EveryValueIsAScaleNoteOnTheNeckAndRootsAreTheModesFirstNote) {
    FakeTheoryContext ctx;
    ctx.advancedOn = true;
    for (const char* instrument :
         {"Ukulele", "Electric Guitar", "Banjo", "Baritone Ukulele", "Mandolin"}) {
        InstrumentToolsModel model(instrument, ctx);
        const int maxFret = ctx.instrumentSupportedFrets(instrument);
        for (const auto& [type, intervals] : ctx.scaleIntervalsAdvanced()) {
            for (int key = 0; key < 12; ++key) {
                for (int mode : {0, 1}) {
                    const auto layouts = model.scalesForScaleTypeWithMode(mode, key, type, -1,
                                                                          model.numberOfStrings());
                    ASSERT_FALSE(layouts.empty()) << instrument << " " << type;
                    std::set<int> pitchClasses;
                    for (const int v : intervals) {
                        pitchClasses.insert((key + std::abs(v)) % 12);
                    }
                    const int rootClass =
                        (key + std::abs(intervals[static_cast<std::size_t>(mode)])) % 12;
                    for (std::size_t i = 0; i < layouts.size(); ++i) {
                        const Scale& s = layouts[i];
                        EXPECT_EQ(s.keyNote(), key);
                        EXPECT_EQ(s.modeNoteOffet(),
                                  std::abs(intervals[static_cast<std::size_t>(mode)]));
                        EXPECT_EQ(s.count(), model.numberOfStrings());
                        int roots = 0;
                        for (const Placed& p : placed(s)) {
                            const int pc =
                                (model.actualStringReferenceNote(p.string) + p.fret) % 12;
                            EXPECT_TRUE(pitchClasses.count(pc))
                                << instrument << " " << type << " " << key;
                            EXPECT_EQ(p.root, pc == rootClass)
                                << instrument << " " << type << " " << key;
                            EXPECT_LE(p.fret, maxFret);
                            EXPECT_FALSE(model.isABanjo5String() &&
                                         p.string == 0); // the short string
                            roots += p.root ? 1 : 0;
                        }
                        if (i + 1 < layouts.size()) {
                            // A position holds at least two roots, each counted once, across
                            // at least two strings, each string within a hand's reach.
                            EXPECT_GE(s.rootNotes(), 2);
                            EXPECT_EQ(s.rootNotes(), roots) << instrument << " " << type;
                            std::set<int> strings;
                            std::map<int, std::pair<int, int>> span;
                            for (const Placed& p : placed(s)) {
                                strings.insert(p.string);
                                auto [it, fresh] = span.try_emplace(p.string, p.fret, p.fret);
                                it->second.first = std::min(it->second.first, p.fret);
                                it->second.second = std::max(it->second.second, p.fret);
                            }
                            EXPECT_GE(strings.size(), 2u) << instrument << " " << type;
                            for (const auto& [string, frets] : span) {
                                // Along one string a position reaches no further than the next
                                // string's open note, and two frets of stretch.
                                const int next =
                                    string + 1 < model.numberOfStrings() ? string + 1 : string - 1;
                                const int step =
                                    pitchClass(std::abs(model.actualStringReferenceNote(next) -
                                                        model.actualStringReferenceNote(string)));
                                EXPECT_LE(frets.second - frets.first, step + 2)
                                    << instrument << " " << type << " " << key << " string "
                                    << string;
                            }
                        } else {
                            EXPECT_EQ(s.rootNotes(),
                                      roots); // the all-notes layout counts each root once
                        }
                    }
                }
            }
        }
    }
}

TEST(ScalePositions, OpenPositionOfCMajorOnTheGuitar) {
    FakeTheoryContext ctx;
    InstrumentToolsModel guitar("Electric Guitar",
                                ctx); // 40, 45, 50, 55, 59, 64 // E2 A2 D3 G3 B3 E4
    const auto layouts = guitar.scalesForNoteName("C", "Major", -1, 6);
    ASSERT_GE(layouts.size(), 2u);
    const std::vector<std::vector<std::int64_t>> open = {{0, 1, 3}, {0, 2, 10003}, {0, 2, 3},
                                                         {0, 2},    {0, 10001, 3}, {0, 1, 3}};
    for (std::size_t s = 0; s < open.size(); ++s) {
        EXPECT_EQ(layouts[0].data()[s].values(), open[s]) << "string entry " << s;
    }
    EXPECT_EQ(layouts[0].rootNotes(), 2);
    EXPECT_EQ(layouts[0].scaleDefinition().name(), "Major");
}

TEST(ScalePositions, CapoMovesLowNotesUpAnOctave) {
    FakeTheoryContext ctx;
    InstrumentToolsModel guitar("Electric Guitar", ctx);
    auto lowest = [](const Scale& s) {
        int low = 1000;
        for (const Placed& p : placed(s)) {
            low = std::min(low, p.fret);
        }
        return low;
    };
    EXPECT_EQ(lowest(guitar.scalesForScaleType(0, "Major", -1, 6).back()), 0);
    const Scale withCapo = guitar.scalesForScaleType(0, "Major", 3, 6).back();
    EXPECT_EQ(lowest(withCapo), 3);
    // The low E string's F (fret 1) and G (fret 3): F moves to 13, G stays.
    EXPECT_TRUE(withCapo.data()[0].containsIntWithValue(13));
    EXPECT_FALSE(withCapo.data()[0].containsIntWithValue(1));
}

TEST(ScalePositions, BadInputGivesNothing) {
    FakeTheoryContext ctx;
    InstrumentToolsModel uke("Ukulele", ctx);
    InstrumentToolsModel two("Two String", ctx);
    EXPECT_TRUE(uke.scalesForScaleType(0, "Major", -1, 3).empty()); // fewer than four strings
    EXPECT_TRUE(two.scalesForScaleType(0, "Major", -1, 4).empty()); // only two strings held
    EXPECT_TRUE(uke.scalesForScaleType(0, "Nonsense", -1, 4).empty());
    EXPECT_TRUE(uke.scalesForScaleTypeWithMode(7, 0, "Major", -1, 4).empty());
    EXPECT_TRUE(uke.scalesForScaleTypeWithMode(-1, 0, "Major", -1, 4).empty());
    EXPECT_EQ(uke.scalesForScaleType(0, "Major", -1, 9).size(),
              uke.scalesForScaleType(0, "Major", -1, 4).size());
    EXPECT_TRUE(uke.scalesForScaleType(0, "Whole Tone", -1, 4).size() >
                1); // advanced scales always found
}

TEST_F(Keys, NamesOfAKey) {
    EXPECT_EQ(uke.notesOfMajorKey("E♭"),
              (std::vector<std::string>{"E♭", "F", "G", "A♭", "B♭", "C", "D"}));
    ctx.key = "D";
    EXPECT_EQ(uke.notesOfMajorKey("D"),
              (std::vector<std::string>{"D", "E", "F♯", "G", "A", "B", "C♯"}));
    ctx.key = "C";
    EXPECT_EQ(
        uke.scaleNotesOfKey("C", "Minor"),
        (std::vector<std::string>{"1(C)", "2(D)", "♭3(E♭)", "4(F)", "5(G)", "♭6(A♭)", "♭7(B♭)"}));
    EXPECT_EQ(uke.scaleNotesOfKey("G", "Nonsense").size(), 7u); // the major scale stands in
    EXPECT_EQ(uke.scaleDefinitionForKey("C", "Blues")->name(), "Blues");
}

TEST_F(Keys, ChordOfEachDegree) {
    struct Case {
        const char* scale;
        int key;
        std::vector<std::string> chords; // degrees 1 to 7
    };
    const Case cases[] = {
        {"Major", 0, {"C ", "Dm ", "Em ", "F ", "G ", "Am ", "Bo "}},
        {"Minor", 9, {"Am ", "Bo ", "C ", "Dm ", "Em ", "F ", "G "}},
    };
    for (const Case& c : cases) {
        for (int degree = 1; degree <= 7; ++degree) {
            EXPECT_EQ(uke.chordOfScale(c.scale, degree, 0, c.key),
                      c.chords[static_cast<std::size_t>(degree - 1)])
                << c.scale << " " << degree;
        }
    }
    EXPECT_EQ(uke.chordOfScale("Major", 0, 0, 0), "_ ");
    EXPECT_EQ(uke.chordOfScale("Major", -7, 0, 0), "B♭ "); // ♭VII takes no quality
    EXPECT_EQ(uke.chordOfScale("Major", -6, 0, 0), "A♭ "); // a lowered degree reads major
    EXPECT_EQ(uke.noteOfScale("Major", 2, 1, 0), "E");     // second degree of the Dorian mode of C
    EXPECT_EQ(uke.noteOfScale("Major", 9, 0, 0), "");      // no ninth degree
    EXPECT_EQ(uke.noteOfScale("Major", 1, 7, 0), "");      // no eighth mode
    EXPECT_EQ(uke.noteOfScale("Nonsense", 1, 0, 0), "");
}

TEST_F(Keys, ChordPatternsInMajorAndMinor) {
    EXPECT_EQ(
        uke.chordPattern("C", "Major"),
        (std::vector<std::string>{"C  F  G  C ", "C  G  Am  F ", "Dm  G  C  C ", "C  F  A♭  C "}));
    EXPECT_EQ(uke.chordPattern("A", "Minor"),
              (std::vector<std::string>{"Am  Dm  Em  Am ", "Am  Em  F  Dm ", "Bo  Em  Am  Am ",
                                        "Am  Dm  E  Am "}));
    EXPECT_EQ(uke.chordProgressionArrayForScale(0), uke.chordPattern("C", "Major"));
}

TEST_F(Keys, NextLogicalChords) {
    using Names = std::vector<std::string>;
    // In the key: main chords and alternatives both from "Follow Major"; the tonic's repeat drops
    // out.
    EXPECT_EQ(
        uke.nextLogicalChordsOfScale("Major", 0, 7),
        (Names{"C Major", "A Minor", "F Major", "E Minor", "A♭ Major", "F Minor", "E Major"}));
    // A repeat of any other chord keeps its slot as an empty name.
    EXPECT_EQ(uke.nextLogicalChordsOfScale("Major", 0, 2),
              (Names{"G Major", "B Diminished", "F Major", "C Major", "G 7th", "B♭ Major",
                     "F Minor", ""}));
    // Outside the key: row 6 of "Follow Major" and of "Follow Alternate Major".
    EXPECT_EQ(uke.nextLogicalChordsOfScale("Major", 0, 10),
              (Names{"C Major", "E Minor", "F Major", "G Major", "A Minor", "B♭ Major", "A♭ Major",
                     "F Minor"}));
    EXPECT_EQ(uke.nextLogicalChordsOfScale("Minor", 9, 4),
              (Names{"A Minor", "F Major", "D Minor", "D Major"}));
    EXPECT_EQ(uke.nextLogicalChordsOfScale("Minor", 9, 5).front(), "G Major"); // ♭VI: row 5
    EXPECT_EQ(uke.nextLogicalChordsOfScale("Major", 0, 7, true).front(), "C Major 7th");
    // A scale without rows of its own follows its major or minor family.
    EXPECT_EQ(uke.nextLogicalChordsOfScale("Dorian", 0, 7),
              uke.nextLogicalChordsOfScale("Major", 0, 7));
    EXPECT_EQ(uke.nextLogicalChordsOfScale("Minor Pentatonic", 9, 4),
              uke.nextLogicalChordsOfScale("Minor", 9, 4));
}

TEST_F(Keys, NoteFinderNotesOfAScale) {
    const NoteFinderNotes notes = uke.noteFinderNotesInt(14, ctx.getScaleDefinition("Major")); // D
    EXPECT_EQ(notes.key(), 2);
    EXPECT_EQ(notes.notes().intAtIndexWithIndex(2), 6);
    EXPECT_EQ(notes.degreeName(6), "7");
}
