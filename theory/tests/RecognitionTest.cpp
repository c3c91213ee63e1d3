// Chord Detective (naming played notes, inversions included), the matching of one chord type,
// written chord names, and the texts the chord screen shows.

#include "theory/InstrumentToolsModel.h"
#include "theory/tests/FakeTheoryContext.h"

#include <gtest/gtest.h>

using namespace veltano;
using veltano::fake::FakeTheoryContext;

namespace {

class Recognition : public ::testing::Test {
protected:
    FakeTheoryContext ctx;
    InstrumentToolsModel uke{"Ukulele", ctx};
};

RecognitionRecord record(const char* type, const char* modifier, const char* key, int found) {
    return RecognitionRecord{type, modifier, std::string(key), found};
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
        std::vector<RecognitionRecord> records;
    };
    const Case cases[] = {
        {{60, 64, 67}, "C", {record("", "Major", "C", 3)}},     // C4 E4 G4
        {{64, 67, 72}, "C", {record("", "Major", "C/E ", 3)}},  // E4 G4 C5: an inversion
        {{64, 67, 72}, "G", {record("", "Major", "C/E ", 3)}},  // whatever the key
        {{60, 64, 67, 72}, "C", {record("", "Major", "C", 3)}}, // C4 E4 G4 C5
        {{64, 10060, 67}, "C", {record("", "Major", "C", 3)}},  // E4 (C4 marked) G4
        {{60, 64, 67, 69}, "A", {record("", "6th", "C", 4), record("", "Minor 7th", "A/C ", 4)}},
        {{62, 65, 69, 72}, "C", {record("", "Minor 7th", "D", 4)}}, // D4 F4 A4 C5
        {{60, 63}, "C", {record("Power", "♭3", "C", 2)}},           // minor third
        {{60, 65}, "C", {record("Power", "4", "C", 2)}},            // fourth
        {{60, 66}, "C", {record("Power", "♭5", "C", 2)}},           // tritone
        {{60, 67}, "C", {record("", "Power", "C", 2)}},             // the power chord type
        {{60, 72}, "C", {record("Not a valid Chord", "", "C", 1)}},
        {{60, 61, 62}, "C", {record("rooted Chord", "", "C", 3)}}, // a cluster is no chord
        {{200, -5, 60, 64, 67, 10200},
         "C",
         {record("", "Major", "C", 3)}}, // out-of-range notes ignored
    };
    for (const Case& c : cases) {
        ctx.key = c.key;
        EXPECT_EQ(uke.chordRecogniserRaw(c.notes), c.records) << c.notes.front() << " in " << c.key;
    }
    EXPECT_TRUE(uke.chordRecogniserRaw({}).empty());
    EXPECT_TRUE(uke.chordRecogniserRaw({-1, 128, 9999}).empty());
}

TEST_F(Recognition, TwoNotesAFifthApartWithoutAPowerTypeNameTheInterval) {
    ctx.basicChords.pop_back(); // "Power"
    EXPECT_EQ(uke.chordRecogniserRaw({60, 67}),
              (std::vector<RecognitionRecord>{record("Power", "5", "C", 2)}));
}

TEST_F(Recognition, FretboardNotesSkipUntouchedStrings) {
    MutableIntArray touched(4);
    touched.setIntAtIndexWithIndex(1, 64); // string entry 0 untouched: -1
    touched.setIntAtIndexWithIndex(2, 67);
    touched.setIntAtIndexWithIndex(3, 72);
    ctx.key = "G";
    const auto records = uke.chordRecogniser(touched);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].key, "C/E ");
    EXPECT_EQ(chordNameForArrayOfChords(records, ctx), "C/E  Major ");
    EXPECT_EQ(uke.selectedNoteText(touched), " E   G   C  ");
}

TEST_F(Recognition, ChordScreenText) {
    EXPECT_EQ(chordNameForArrayOfChords(uke.chordRecogniserRaw({60, 64, 67}), ctx), "C Major ");
    ctx.key = "A";
    EXPECT_EQ(chordNameForArrayOfChords(uke.chordRecogniserRaw({60, 64, 67, 69}), ctx),
              "C 6th ,  A/C  Minor 7th  ");
    EXPECT_EQ(chordNameForArrayOfChords({}, ctx), "Not a Valid Chord Structure - 0 notes");
    std::vector<RecognitionRecord> unnamed{RecognitionRecord{"rooted Chord", "", std::nullopt, 3}};
    EXPECT_EQ(chordNameForArrayOfChords(unnamed, ctx), "Not a Valid Chord Structure - 3 notes");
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
}

TEST_F(Recognition, DegreeByDegreeDescription) {
    EXPECT_EQ(uke.chordDetailString("C", "7th"), "  1(C)    3(E)    5(G)    ♭7(B♭)  ");
    ctx.key = "E";
    EXPECT_EQ(uke.chordDetailString("E", "Major"), "  1(E)    3(G♯)    5(B)  ");
    EXPECT_EQ(uke.chordDetailString("C", "Nonsense"), "");
    ctx.key = "C";
    EXPECT_EQ(uke.selectedNoteText(std::vector<int>{60, 72, -99, 63}), " C   E♭  ");
    EXPECT_EQ(InstrumentToolsModel::noteDegree(3, {0, 2, 4, 5, 7, 9, 11}), "♭3");
    EXPECT_FALSE(InstrumentToolsModel::noteDegree(5, {0, 2, 4, 5, 7, 9, 11}));
}
