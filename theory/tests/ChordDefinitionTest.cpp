// Parsing interval tokens into chord definitions and their relative forms.

#include "theory/ChordDefinition.h"
#include "theory/ScaleDefinition.h"

#include "theory/tests/FakeTheoryContext.h"

#include <gtest/gtest.h>

using namespace veltano;

namespace {
std::vector<std::int64_t> rawValues(const ChordDefinition& d) {
    std::vector<std::int64_t> out;
    for (int i = 0; i < d.count(); ++i) {
        out.push_back(d.noteArray().intAtIndexWithIndex(i));
    }
    return out;
}
} // namespace

TEST(ChordDefinition, ParsesTokensIntoRawValues) {
    struct Case {
        std::vector<std::string> tokens;
        std::vector<std::int64_t> raw;
        int required;
        std::vector<int> relative;
    };
    const Case cases[] = {
        {{"1", "♭3", "5"}, {1, 4, 8}, 3, {1, 4, 8}},
        {{"1", "3", "5", "(9)"}, {1, 5, 8, 15}, 3, {1, 3, 5, 8}},
        {{"1", "3", "♭♭7"}, {1, 5, 10}, 3, {1, 5, 10}},
        {{"1", "3", "-5"}, {1, 5, -8}, 3, {1, 5, -8}},
        {{"1", "3", "-♭5"}, {1, 5, -7}, 3, {1, 5, -7}},
        {{"1", "♯5", "♯♯4"}, {1, 9, 8}, 3, {1, 8, 9}},
        {{"1", "3", "five", "15", "0"}, {1, 5}, 2, {1, 5}}, // not intervals: left out
    };
    for (const auto& c : cases) {
        ChordDefinition d(c.tokens, "Test");
        EXPECT_EQ(rawValues(d), c.raw);
        EXPECT_EQ(d.requiredNotes(), c.required);
        EXPECT_EQ(d.rawChordToRelative(), c.relative);
    }
}

TEST(ChordDefinition, KeepsDisplayCopiesAndOptionalFlags) {
    ChordDefinition d({"1", "(5)", "♭7", "-9"}, "7th");
    EXPECT_EQ(d.rawNoteTypeArray(), (std::vector<std::string>{"1", "5", "♭7", "9"}));
    EXPECT_EQ(d.optionalArray(), (std::vector<bool>{false, true, false, false}));
    EXPECT_EQ(d.optionalCount(), 1);
    EXPECT_EQ(d.noteTypeArray().intAtIndexWithIndex(2), -1);
}

TEST(ChordDefinition, ScaleRelativeFormIsPlainPitchOffsets) {
    ScaleDefinition major({"1", "2", "3", "4", "5", "6", "7"}, "Major");
    EXPECT_TRUE(major.isScale());
    EXPECT_EQ(major.rawScaleToRelative(), (std::vector<int>{0, 2, 4, 5, 7, 9, 11}));
}

TEST(ChordDefinition, PossibleValuesWithoutThenWithOptionalNotes) {
    ChordDefinition plain({"1", "3", "5"}, "Major");
    ASSERT_EQ(plain.possibleChordValues().size(), 1u);
    EXPECT_EQ(plain.possibleChordValues()[0], (std::vector<int>{1, 5, 8}));

    ChordDefinition ninth({"(1)", "3", "(5)", "♭7", "9"}, "9th");
    ASSERT_EQ(ninth.possibleChordValues().size(), 2u);
    EXPECT_EQ(ninth.possibleChordValues()[0], (std::vector<int>{3, 5, 11}));
    EXPECT_EQ(ninth.possibleChordValues()[1], (std::vector<int>{1, 3, 5, 8, 11}));
}

TEST(ChordDefinition, SharpNamesMarkFlattenedTokens) {
    ChordDefinition d({"1", "3", "♭7", "♯9"}, "7♯9");
    EXPECT_TRUE(d.isSharp());
    EXPECT_EQ(d.sharpMarks(), (std::vector<bool>{false, false, true, false}));
}

TEST(ChordDefinition, SpellsTokensByAccidentalSharpNameAndKeyRule) {
    veltano::fake::FakeTheoryContext ctx;
    const ChordDefinition minor({"1", "♭3", "5"}, "Minor");
    const ChordDefinition major({"1", "3", "5"}, "Major");
    const ChordDefinition sharpNine({"1", "3", "(5)", "♭7", "♯9"}, "7♯9");
    const ChordDefinition noFifth({"1", "3", "-5"}, "Test");
    struct Case {
        const ChordDefinition* definition;
        int position;
        int key;
        const char* currentKey;
        const char* name;
    };
    const Case cases[] = {
        {&minor, 1, 0, "C", "E♭"},     // flat token
        {&major, 1, 4, "E", "G♯"},     // natural token in a sharp key
        {&major, 1, 9, "F", "D♭"},     // a flat key spells naturals with flats
        {&sharpNine, 3, 0, "E", "A♯"}, // the ♭7 of a sharp-named chord takes the sharp name
        {&sharpNine, 4, 0, "E", "D♯"},
        {&sharpNine, 4, 0, "F", "D♯"}, // a sharp token stays sharp in a flat key
        {&noFifth, 2, 1, "E", "A♭"},   // excluded notes spell with flats
        {&major, 3, 0, "C", ""},       // past the last token
    };
    for (const Case& c : cases) {
        ctx.key = c.currentKey;
        EXPECT_EQ(c.definition->realNoteName(c.position, c.key, ctx), c.name)
            << c.definition->name() << " " << c.position;
    }
}

TEST(ChordDefinition, SpellsANoteThroughTheTokenThatSoundsIt) {
    veltano::fake::FakeTheoryContext ctx;
    ctx.key = "D";
    const ScaleDefinition major({"1", "2", "3", "4", "5", "6", "7"}, "Major");
    EXPECT_EQ(major.realNoteNameForNote(66, 2, ctx), "F♯"); // D major's third
    EXPECT_EQ(major.realNoteNameForNote(65, 2, ctx), "X");  // F is not in D major
    EXPECT_EQ(major.ChordDefinition::realNoteNameForNote(66, 0, 2, ctx), "F♯");
}
