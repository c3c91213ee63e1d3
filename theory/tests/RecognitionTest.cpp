// Chord Detective (naming played notes, inversions included), the matching of one chord type,
// written chord names, and the texts the chord screen shows.

#include "theory/InstrumentToolsModel.h"
#include "theory/tests/FakeTheoryContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

using namespace veltano;
using veltano::fake::FakeTheoryContext;

namespace {

class Recognition : public ::testing::Test {
protected:
    FakeTheoryContext ctx;
    InstrumentToolsModel uke{"Ukulele", ctx};
};

/// The fields the chord screen reads, and the symbol.
struct Named {
    std::string type;
    std::string modifier;
    std::optional<std::string> key;
    int found = 0;
    std::string name;
    bool operator==(const Named&) const = default;
};

Named record(const char* type, const char* modifier, const char* key, int found,
             const char* name = "") {
    return Named{type, modifier, std::string(key), found, name};
}

std::vector<Named> named(const std::vector<RecognitionRecord>& records) {
    std::vector<Named> out;
    for (const auto& r : records) {
        out.push_back(Named{r.type, r.modifier, r.key, r.numbersFound, r.name});
    }
    return out;
}

std::ostream& operator<<(std::ostream& os, const Named& n) {
    return os << "{" << n.type << "|" << n.modifier << "|" << n.key.value_or("-") << "|" << n.found
              << "|" << n.name << "}";
}

} // namespace

TEST(ChordMatch, RequiredNotesMustAllBePlayedAndNothingElse) {
    const ChordDefinition seventh({"1", "3", "5", "(7)"}, "Test");
    const ChordDefinition ninth({"1", "3", "(5)", "♭7", "9"}, "9th");
    const ChordDefinition noFifth({"1", "3", "-5"}, "No fifth");
    struct Case {
        const ChordDefinition* definition;
        std::vector<int> intervals;
        bool match;
    };
    const Case cases[] = {
        {&seventh, {1, 5, 8}, true},         {&seventh, {1, 5, 8, 12}, true},
        {&seventh, {1, 5}, false},           // fewer than the three required notes
        {&seventh, {1, 5, 8, 11}, false},    // 11 is no token of the chord
        {&ninth, {1, 3, 5, 11}, true},       // the ninth token (15) matches interval class 3
        {&noFifth, {1, 5, 8}, false},        // an excluded note never matches
        {&seventh, {1, 3, 5, 8, 12}, false}, // more notes than tokens
    };
    for (const Case& c : cases) {
        EXPECT_EQ(InstrumentToolsModel::chordMatch(*c.definition, c.intervals), c.match)
            << c.definition->name();
    }
}

TEST_F(Recognition, NamesChordsInversionsAndIntervals) {
    struct Case {
        std::vector<int> notes;
        const char* key;
        std::vector<Named> records;
    };
    const Case cases[] = {
        {{60, 64, 67}, "C", {record("", "Major", "C", 3, "C")}},      // C4 E4 G4
        {{64, 67, 72}, "C", {record("", "Major", "C/E ", 3, "C/E")}}, // E4 G4 C5: an inversion
        {{64, 67, 72}, "G", {record("", "Major", "C/E ", 3, "C/E")}}, // whatever the key
        {{67, 60, 64, 72}, "C", {record("", "Major", "C", 3, "C")}},  // G4 C4 E4 C5: C4 is lowest
        {{72, 67, 64}, "C", {record("", "Major", "C/E ", 3, "C/E")}}, // given from the top down
        {{60, 64, 67, 72}, "C", {record("", "Major", "C", 3, "C")}},  // C4 E4 G4 C5
        {{64, 10060, 67}, "C", {record("", "Major", "C", 3, "C")}},   // E4 (C4 marked) G4
        {{60, 64, 67, 69},
         "A",
         {record("", "6th", "C", 4, "C6"), record("", "Minor 7th", "A/C ", 4, "Am7/C")}},
        // The second pass starts from the second note up when the key's note is not played.
        {{57, 60, 64, 67},
         "D",
         {record("", "Minor 7th", "A", 4, "Am7"), record("", "6th", "C/A ", 4, "C6/A")}},
        {{62, 65, 69, 72}, "C", {record("", "Minor 7th", "D", 4, "Dm7")}}, // D4 F4 A4 C5
        {{55, 57, 61, 64}, "C", {record("", "7th", "A/G ", 4, "A7/G")}},   // G3 A3 C♯4 E4
        {{54, 58, 61}, "C", {record("", "Major", "G♭", 3, "G♭")}}, // the root as the key has it
        {{54, 58, 61}, "G", {record("", "Major", "F♯", 3, "F♯")}},
        {{60, 63}, "C", {record("Power", "♭3", "C", 2)}},     // minor third
        {{60, 65}, "C", {record("Power", "4", "C", 2)}},      // fourth
        {{60, 66}, "C", {record("Power", "♭5", "C", 2)}},     // tritone
        {{60, 67}, "C", {record("", "Power", "C", 2, "C5")}}, // the power chord type
        {{60, 72}, "C", {record("Not a valid Chord", "", "C", 1)}},
        {{60, 61, 62}, "C", {record("rooted Chord", "", "C", 3)}}, // a cluster is no chord
        {{200, -5, 60, 64, 67, 10200},
         "C",
         {record("", "Major", "C", 3, "C")}}, // out-of-range notes ignored
    };
    for (const Case& c : cases) {
        ctx.key = c.key;
        EXPECT_EQ(named(uke.chordRecogniserRaw(c.notes)), c.records)
            << c.notes.front() << " in " << c.key;
        // Whatever order the notes come in, the names are the same.
        std::vector<int> shuffled = c.notes;
        std::sort(shuffled.begin(), shuffled.end());
        do {
            EXPECT_EQ(named(uke.chordRecogniserRaw(shuffled)), c.records)
                << shuffled.front() << " in " << c.key;
        } while (std::next_permutation(shuffled.begin(), shuffled.end()));
    }
    EXPECT_TRUE(uke.chordRecogniserRaw({}).empty());
    EXPECT_TRUE(uke.chordRecogniserRaw({-1, 128, 9999}).empty());
}

TEST_F(Recognition, TwoNotesAFifthApartWithoutAPowerTypeNameTheInterval) {
    ctx.basicChords.pop_back(); // "Power"
    EXPECT_EQ(named(uke.chordRecogniserRaw({60, 67})),
              (std::vector<Named>{record("Power", "5", "C", 2)}));
}

TEST_F(Recognition, NotesOnTheStringsNameTheBassUnlessTheTuningIsReentrant) {
    struct Case {
        const char* instrument;
        std::vector<int> frets; // -1: string not touched
        const char* name;
        const char* notes;
    };
    const Case cases[] = {
        // TUNING_GCEA: re-entrant, so no chord carries a bass note.
        {"Ukulele", {0, 2, 3, 2}, "G", " G   D   B  "},
        {"Ukulele", {2, 0, 1, 0}, "F", " A   C   F  "},
        {"Ukulele", {2, 0, 0, 0}, "Am", " A   C   E  "},
        {"Ukulele", {0, 0, 0, 3}, "C", " G   C   E  "},
        {"Ukulele", {-1, 4, 3, 3}, "C", " E   G   C  "},
        // The low G, the baritone and guitars keep their lowest note as the bass.
        {"Low G Ukulele", {0, 0, 0, 3}, "C/G", " G   C   E  "},
        {"Low G Ukulele", {2, 0, 0, 0}, "Am", " A   C   E  "},
        {"Low G Ukulele", {-1, 4, 3, 3}, "C/E", " E   G   C  "},
        {"Baritone Ukulele", {0, 0, 0, 3}, "G/D", " D   G   B  "},
        {"Electric Guitar", {-1, 3, 2, 0, 1, 0}, "C", " C   E   G  "},
        {"Electric Guitar", {3, 3, 2, 0, 1, 0}, "C/G", " G   C   E  "},
        {"Electric Guitar", {-1, -1, 0, 2, 3, 2}, "D", " D   A   F♯  "},
        {"Electric Guitar", {-1, 0, 2, 2, 2, 0}, "A", " A   E   C♯  "},
        {"Electric Guitar", {3, 0, 2, 2, 2, 0}, "A7/G", " G   A   E   C♯  "},
        // Muted inner strings: a drop voicing of C6 and a diminished shell.
        {"Electric Guitar", {8, -1, 7, 9, 8, -1}, "C6, Am7/C", " C   A   E   G  "},
        {"Electric Guitar", {-1, 3, 1, -1, 1, 2}, "Cdim", " C   E♭   G♭  "},
        // TUNING_OPEN_G_BANJO: the short string sounds above the others.
        {"Banjo", {5, 0, 0, 0, 0}, "G", " G   D   B  "},
        {"Banjo", {5, 2, 0, 1, 2}, "C", " G   E   C  "},
    };
    for (const Case& c : cases) {
        InstrumentToolsModel model(c.instrument, ctx);
        MutableIntArray touched(6);
        for (std::size_t s = 0; s < c.frets.size(); ++s) {
            touched.setIntAtIndexWithIndex(
                static_cast<int>(s),
                c.frets[s] < 0 ? -1
                               : model.actualStringReferenceNote(static_cast<int>(s)) + c.frets[s]);
        }
        const auto records = model.chordRecogniser(touched);
        EXPECT_EQ(chordNameForArrayOfChords(records, ctx), c.name) << c.instrument;
        EXPECT_EQ(model.selectedNoteText(touched), c.notes) << c.instrument << " " << c.name;
    }
}

TEST_F(Recognition, WholeChordsFirstAndRootlessNamesLast) {
    struct Case {
        std::vector<int> notes;
        bool rootless;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        // A whole triad comes before the 6th without its fifth, which only its bass may start.
        {{60, 64, 69}, false, {"Am/C", "C6"}}, // C4 E4 A4
        {{57, 60, 64}, false, {"Am"}},         // A3 C4 E4
        {{60, 64, 70}, false, {"C7"}},         // a 7th without its fifth has no whole reading
        // G C♯ E B is an A9 without its root, offered after the chords with theirs.
        {{67, 61, 64, 71}, false, {}},
        {{67, 61, 64, 71}, true, {"A9 (no root)"}},
        {{62, 65, 69, 72, 76}, true, {"Dm9"}}, // a root is played: no rootless reading
        {{60, 64, 67}, true, {"C"}},           // three notes: none either
    };
    for (const Case& c : cases) {
        std::vector<std::string> names;
        for (const auto& r : uke.chordRecogniserRaw(c.notes, c.rootless)) {
            if (!r.name.empty()) {
                names.push_back(r.name);
            }
            EXPECT_EQ(r.rootless, r.name.find("(no root)") != std::string::npos);
        }
        EXPECT_EQ(names, c.names) << c.notes.front() << (c.rootless ? " rootless" : "");
    }
    // The setting asks for rootless names when the caller does not say.
    ctx.rootlessOn = true;
    const auto records = uke.chordRecogniserRaw({67, 61, 64, 71});
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back().modifier, "9th");
    EXPECT_EQ(records.back().rootName, "A");
    EXPECT_EQ(records.back().key, "A");
    EXPECT_TRUE(records.back().rootless);
    EXPECT_EQ(uke.selectedNoteText(std::vector<int>{67, 61, 64, 71}), " G   C♯   E   B  ");
}

TEST_F(Recognition, ChordScreenText) {
    EXPECT_EQ(chordNameForArrayOfChords(uke.chordRecogniserRaw({60, 64, 67}), ctx), "C");
    ctx.key = "A";
    EXPECT_EQ(chordNameForArrayOfChords(uke.chordRecogniserRaw({60, 64, 67, 69}), ctx),
              "C6, Am7/C");
    EXPECT_EQ(chordNameForArrayOfChords(uke.chordRecogniserRaw({60, 63}), ctx), "C ♭3 Power");
    EXPECT_EQ(chordNameForArrayOfChords(uke.chordRecogniserRaw({60, 72}), ctx),
              "C Not a valid Chord");
    EXPECT_EQ(chordNameForArrayOfChords({}, ctx), "Not a Valid Chord Structure - 0 notes");
    RecognitionRecord unnamed;
    unnamed.type = "rooted Chord";
    unnamed.numbersFound = 3;
    EXPECT_EQ(chordNameForArrayOfChords({unnamed}, ctx), "Not a Valid Chord Structure - 3 notes");
}

TEST_F(Recognition, NamesChordsAsPlayersWriteThem) {
    // The root takes the key's name unless the other name writes the chord with fewer signs and
    // without F♭, C♭, E♯, B♯ or double signs; a tie keeps the key's.
    struct Case {
        std::vector<int> notes;
        const char* key;
        std::vector<std::string> names;
        const char* notesText;
    };
    const Case cases[] = {
        {{67, 73, 76}, "C", {"C♯dim/G"}, " G   C♯   E  "},  // G4 C♯5 E5, not D♭dim/A♭♭
        {{69, 75, 78}, "C", {"D♯dim/A"}, " A   D♯   F♯  "}, // A4 E♭5 G♭5, not E♭dim/B♭♭
        {{61, 64, 68}, "C", {"C♯m"}, " C♯   E   G♯  "},     // not D♭ F♭ A♭
        {{64, 68, 73}, "C", {"C♯m/E", "E6"}, " E   G♯   C♯  "},
        {{68, 72, 75}, "F♯", {"A♭"}, " A♭   C   E♭  "}, // not G♯ B♯ D♯, even in a sharp key
        // F A♭ C♭ has no plainer root: the bass alone takes its own name.
        {{59, 65, 68}, "C", {"Fdim/B"}, " B   F   A♭  "},
        {{63, 66, 70}, "C", {"E♭m"}, " E♭   G♭   B♭  "}, // as plain as D♯ F♯ A♯: the key's
        {{63, 66, 70}, "G", {"D♯m"}, " D♯   F♯   A♯  "},
    };
    for (const Case& c : cases) {
        ctx.key = c.key;
        std::vector<std::string> names;
        for (const auto& r : uke.chordRecogniserRaw(c.notes)) {
            names.push_back(r.name);
        }
        EXPECT_EQ(names, c.names) << c.notes.front() << " in " << c.key;
        EXPECT_EQ(uke.selectedNoteText(c.notes), c.notesText) << c.notes.front();
    }
    // A root the player wrote stays as written, F♭ and all.
    ctx.key = "C";
    auto records = uke.chordRecogniserRaw({61, 64, 68});
    ASSERT_EQ(records.size(), 1u);
    uke.spellRecognition(records[0], "D♭", true);
    EXPECT_EQ(records[0].name, "D♭m");
    EXPECT_EQ(uke.playedNoteNames({61, 64, 68}, &records[0]),
              (std::vector<std::string>{"D♭", "F♭", "A♭"}));
    // The degree-by-degree text respells the root the same way.
    EXPECT_EQ(uke.chordDetailString("D♭", "Minor"), "  1(C♯)    ♭3(E)    5(G♯)  ");
    EXPECT_EQ(uke.chordDetailString("E♭", "Minor"), "  1(E♭)    ♭3(G♭)    5(B♭)  ");
}

TEST_F(Recognition, ARootWrittenByTheCallerKeepsItsSpelling) {
    ctx.key = "C"; // a flat key: F♯ A♯ C♯ reads G♭ B♭ D♭ ...
    auto records = uke.chordRecogniserRaw({54, 58, 61});
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].name, "G♭");
    EXPECT_EQ(uke.selectedNoteText(std::vector<int>{54, 58, 61}), " G♭   B♭   D♭  ");
    uke.spellRecognition(records[0], "F♯", true); // ... unless the player wrote F♯
    EXPECT_EQ(records[0].name, "F♯");
    EXPECT_EQ(records[0].rootName, "F♯");
    EXPECT_EQ(records[0].bassName, "F♯");

    records = uke.chordRecogniserRaw({61, 66, 70}); // C♯4 F♯4 A♯4: F♯ over C♯
    ASSERT_EQ(records.size(), 1u);
    uke.spellRecognition(records[0], "F♯", true);
    EXPECT_EQ(records[0].name, "F♯/C♯");
    EXPECT_EQ(*records[0].key, "F♯/C♯ ");
    uke.spellRecognition(records[0], "F♯", false);
    EXPECT_EQ(records[0].name, "F♯");
    EXPECT_EQ(uke.chordSymbol("B♭", "Minor 7th", "D♭"), "B♭m7/D♭");
    EXPECT_EQ(uke.chordSymbol("E", "Diminished"), "Edim");
}

TEST_F(Recognition, ReadsWrittenChordNames) {
    struct Case {
        const char* name;
        std::optional<std::pair<std::string, std::string>> resolved;
    };
    using P = std::pair<std::string, std::string>;
    const Case cases[] = {
        {"C♯m", P{"C♯", "Minor"}},
        {"D o", P{"D", "Diminished"}},
        {"G", P{"G", "Major"}},
        {"D +", P{"D", "Augmented"}},
        {"Cmaj7", P{"C", "Major 7th"}},
        {"Am7", P{"A", "Minor 7th"}},
        {"G7", P{"G", "7th"}},
        {"F♯dim", P{"F♯", "Diminished"}},
        {"E♭ 7th", P{"E♭", "7th"}},
        {"B♭ m7", P{"B♭", "Minor 7th"}},
        // Keys with many sharps or flats write two signs.
        {"F♯♯m", P{"F♯♯", "Minor"}},
        {"C♯♯ Diminished", P{"C♯♯", "Diminished"}},
        {"B♭♭", P{"B♭♭", "Major"}},
        {"E♭♭7", P{"E♭♭", "7th"}},
        {"A♭♭ m7", P{"A♭♭", "Minor 7th"}},
        {"F♯♭m", std::nullopt},
        {"C♯♯♯", std::nullopt},
        {"", std::nullopt},
        {"_", std::nullopt},
        {"H", std::nullopt},
        {"Cxyz", std::nullopt},
        {"C Nonsense", std::nullopt},
        {"♯", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(uke.determineNoteAndchordType(c.name), c.resolved) << c.name;
    }
}

TEST_F(Recognition, WrittenChordGivesItsBestVoicingWithRootName) {
    const auto chord = uke.determineChordNotes("C");
    ASSERT_TRUE(chord);
    EXPECT_EQ(chord->rootName(), "C");
    EXPECT_EQ(chord->type(), "Major");
    EXPECT_EQ(chord->fullName(), "C Major");
    // The cached voicing itself stays without a root name.
    EXPECT_EQ(uke.chordsForNoteName("C", "Major", 0, 4)->front().rootName(), "");
    EXPECT_FALSE(uke.determineChordNotes("Hm"));
    // B♭♭ sounds A, F♯♯m sounds Gm.
    const auto doubleFlat = uke.determineChordNotes("B♭♭");
    ASSERT_TRUE(doubleFlat);
    EXPECT_EQ(doubleFlat->rootName(), "B♭♭");
    EXPECT_TRUE(doubleFlat->isEqual(*uke.determineChordNotes("A")));
    const auto doubleSharp = uke.determineChordNotes("F♯♯m");
    ASSERT_TRUE(doubleSharp);
    EXPECT_TRUE(doubleSharp->isEqual(*uke.determineChordNotes("Gm")));
}

TEST_F(Recognition, DegreeByDegreeDescription) {
    EXPECT_EQ(uke.chordDetailString("C", "7th"), "  1(C)    3(E)    5(G)    ♭7(B♭)  ");
    ctx.key = "E";
    EXPECT_EQ(uke.chordDetailString("E", "Major"), "  1(E)    3(G♯)    5(B)  ");
    EXPECT_EQ(uke.chordDetailString("C", "Nonsense"), "");
    ctx.key = "C";
    EXPECT_EQ(uke.chordDetailString("D", "Major"), "  1(D)    3(F♯)    5(A)  ");
    EXPECT_EQ(uke.chordDetailString("D♭", "Major"), "  1(D♭)    3(F)    5(A♭)  ");
    EXPECT_EQ(uke.selectedNoteText(std::vector<int>{60, 72, -99, 63}), " C   E♭  ");
    EXPECT_EQ(InstrumentToolsModel::noteDegree(3, {0, 2, 4, 5, 7, 9, 11}), "♭3");
    EXPECT_FALSE(InstrumentToolsModel::noteDegree(5, {0, 2, 4, 5, 7, 9, 11}));
}
