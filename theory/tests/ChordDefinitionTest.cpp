// Parsing interval tokens into chord definitions and their relative forms.

#include "theory/ChordDefinition.h"
#include "theory/ScaleDefinition.h"

#include "theory/tests/FakeTheoryContext.h"

#include <gtest/gtest.h>

#include <algorithm>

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

    // Without, with all, then every other choice of the optional notes.
    ChordDefinition ninth({"(1)", "3", "(5)", "♭7", "9"}, "9th");
    EXPECT_EQ(ninth.possibleChordValues(),
              (std::vector<std::vector<int>>{
                  {3, 5, 11}, {1, 3, 5, 8, 11}, {1, 3, 5, 11}, {3, 5, 8, 11}}));

    // A 13th with its fifth but not its ninth is one of the lists; an optional token sounding a
    // required note is never left out, so it makes no lists of its own.
    ChordDefinition thirteenth({"1", "3", "(5)", "♭7", "(9)", "13", "(8)"}, "13th");
    const auto& lists = thirteenth.possibleChordValues();
    EXPECT_EQ(lists.size(), 4u);
    EXPECT_NE(std::find(lists.begin(), lists.end(), std::vector<int>{1, 1, 5, 8, 10, 11}),
              lists.end());
}

TEST(ChordDefinition, ExtendedChordsAndTheirListsWithoutRoot) {
    struct Case {
        std::vector<std::string> tokens;
        int tones;
        bool extended;
        std::vector<std::vector<int>> rootless;
    };
    const Case cases[] = {
        {{"1", "3", "(5)", "♭7", "9"}, 5, true, {{3, 5, 8, 11}}}, // E G B♭ D for C9
        {{"1", "3", "(5)", "6", "9"}, 5, true, {{3, 5, 8, 10}}},  // 6/9
        {{"1", "3", "(5)", "♭7", "(9)", "13"},
         6,
         true,
         {{3, 5, 8, 10, 11}, {5, 8, 10, 11}, {3, 5, 10, 11}}},
        {{"1", "3", "(5)", "♭7"}, 4, false, {}}, // a 7th keeps its root
        {{"1", "3", "5", "9"}, 4, false, {}},    // add9: no sixth or seventh
        {{"1", "♭3", "♭5", "♭♭7"}, 4, false, {}},
    };
    for (const Case& c : cases) {
        const ChordDefinition d(c.tokens, "Test");
        EXPECT_EQ(d.toneCount(), c.tones) << c.tokens.size();
        EXPECT_EQ(d.isExtended(), c.extended) << c.tokens.size();
        EXPECT_EQ(d.rootlessChordValues(), c.rootless) << c.tokens.size();
    }
}

TEST(ChordDefinition, SharpNamesMarkFlattenedTokens) {
    ChordDefinition d({"1", "3", "♭7", "♯9"}, "7♯9");
    EXPECT_TRUE(d.isSharp());
    EXPECT_EQ(d.sharpMarks(), (std::vector<bool>{false, false, true, false}));
}

TEST(ChordDefinition, SpellsChordTonesFromTheRootByInterval) {
    const ChordDefinition major({"1", "3", "5"}, "Major");
    const ChordDefinition minor({"1", "♭3", "5"}, "Minor");
    const ChordDefinition seventh({"1", "3", "(5)", "♭7"}, "7th");
    const ChordDefinition halfDiminished({"1", "♭3", "♭5", "♭7"}, "Minor 7th ♭5");
    const ChordDefinition diminished7({"1", "♭3", "♭5", "♭♭7"}, "Diminished 7th");
    const ChordDefinition sharpNine({"1", "3", "(5)", "♭7", "♯9"}, "7♯9");
    struct Case {
        const ChordDefinition* definition;
        const char* root;
        std::vector<std::string> notes;
    };
    const Case cases[] = {
        {&major, "D", {"D", "F♯", "A"}},
        {&major, "A", {"A", "C♯", "E"}},
        {&major, "F♯", {"F♯", "A♯", "C♯"}},
        {&major, "G♭", {"G♭", "B♭", "D♭"}},
        {&minor, "E♭", {"E♭", "G♭", "B♭"}},
        {&seventh, "B♭", {"B♭", "D", "F", "A♭"}},
        {&halfDiminished, "C♯", {"C♯", "E", "G", "B"}},
        {&diminished7, "C", {"C", "E♭", "G♭", "B♭♭"}},
        {&sharpNine, "C", {"C", "E", "G", "B♭", "D♯"}}, // the sharp in the name is the ninth's
    };
    for (const Case& c : cases) {
        std::vector<std::string> notes;
        for (int p = 0; p < c.definition->count(); ++p) {
            notes.push_back(c.definition->spelledNoteName(p, c.root));
        }
        EXPECT_EQ(notes, c.notes) << c.root << " " << c.definition->name();
    }
    EXPECT_EQ(major.spelledNoteName(3, "C"), ""); // past the last token
    EXPECT_EQ(major.spelledNoteName(1, "H"), ""); // no note name
}

TEST(ChordDefinition, RootOfAPitchClassFollowsTheKeyAndTheRestItsIntervals) {
    veltano::fake::FakeTheoryContext ctx;
    const ChordDefinition minor({"1", "♭3", "5"}, "Minor");
    const ChordDefinition major({"1", "3", "5"}, "Major");
    const ChordDefinition noFifth({"1", "3", "-5"}, "Test");
    const ChordDefinition diminished({"1", "♭3", "♭5"}, "Diminished");
    const ScaleDefinition minorScale({"1", "2", "♭3", "4", "5", "♭6", "♭7"}, "Minor");
    struct Case {
        const ChordDefinition* definition;
        int position;
        int key;
        const char* currentKey;
        const char* name;
    };
    const Case cases[] = {
        {&minor, 1, 0, "C", "E♭"},
        {&major, 1, 4, "E", "G♯"},
        {&major, 1, 9, "F", "C♯"}, // A major in a flat key still has C♯
        {&major, 1, 2, "C", "F♯"}, // D major in C
        {&major, 0, 6, "C", "G♭"}, // the root as the flat key names it ...
        {&major, 1, 6, "C", "B♭"}, // ... and its third from it
        {&major, 1, 6, "G", "A♯"}, // F♯ major in a sharp key
        // The key's name gives way when the other writes the chord without F♭, C♭, E♯, B♯ or
        // two signs: C♯ minor, not D♭ F♭ A♭; D♭ major, not C♯ E♯ G♯.
        {&minor, 0, 1, "C", "C♯"},
        {&minor, 1, 1, "C", "E"},
        {&major, 0, 1, "E", "D♭"},
        {&major, 1, 8, "E", "C"},       // A♭ major, not G♯ B♯ D♯
        {&diminished, 2, 6, "C", "C"},  // F♯ A C, not G♭ B♭♭ D♭♭
        {&diminished, 2, 5, "C", "C♭"}, // F A♭ C♭: no other name writes it plainer
        {&noFifth, 2, 1, "E", "A♭"},    // an excluded note is spelled like any other
        {&major, 3, 0, "C", ""},        // past the last token
        // A scale is written as its key has it: D♭ minor's third is F♭.
        {&minorScale, 2, 1, "C", "F♭"},
    };
    for (const Case& c : cases) {
        ctx.key = c.currentKey;
        EXPECT_EQ(c.definition->realNoteName(c.position, c.key, ctx), c.name)
            << c.definition->name() << " " << c.position << " on " << c.key;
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
