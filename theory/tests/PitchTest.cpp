// Pitch classes, the flat-key rule, note names in a key and spelling a note from a root by
// interval.

#include "theory/Pitch.h"

#include <gtest/gtest.h>

using namespace veltano;

TEST(Pitch, PitchClassIsNeverNegative) {
    // Results always land in 0 to 11: −121 + 132 = 11.
    const std::pair<int, int> cases[] = {{-1, 11},   {60, 0},  {127, 7},
                                         {-121, 11}, {-12, 0}, {11, 11}};
    for (const auto& [note, pc] : cases) {
        EXPECT_EQ(pitchClass(note), pc) << note;
    }
    // Distance upward modulo 12: from 67 up to 60 is (60 − 67) mod 12 = 5.
    EXPECT_EQ(semitonesAbove(67, 60), 5); // G up to C
    EXPECT_EQ(semitonesAbove(60, 67), 7);
}

TEST(Pitch, KeysWrittenWithFlats) {
    struct Case {
        const char* key;
        bool minor;
        bool flat;
    };
    // The minor flag turns G, D and A into flat keys but leaves E sharp.
    const Case cases[] = {
        {"C", false, true},  {"F", false, true},  {"B♭", false, true}, {"E♭", true, true},
        {"G", false, false}, {"D", false, false}, {"A", false, false}, {"F♯", false, false},
        {"G", true, true},   {"D", true, true},   {"A", true, true},   {"E", true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(keyIsFlat(c.key, c.minor), c.flat) << c.key << (c.minor ? " minor" : "");
    }
}

TEST(Pitch, NoteNamesInAKeyComeFromTheTables) {
    const std::vector<std::string> names = {"C",  "D♭", "D",  "E♭", "E",  "F",
                                            "F♯", "G",  "A♭", "A",  "B♭", "B"};
    const std::vector<std::string> alternate = {"C",  "C♯", "D",  "D♯", "E",  "F",
                                                "G♭", "G",  "G♯", "A",  "A♯", "B"};
    // Index 6 is where the two tables swap direction (names has F♯, alternate has G♭), yet a flat
    // key still expects G♭ for 66.
    EXPECT_EQ(noteNameInKey(61, true, names, alternate), "D♭");
    EXPECT_EQ(noteNameInKey(61, false, names, alternate), "C♯");
    EXPECT_EQ(noteNameInKey(66, true, names, alternate), "G♭"); // the tritone the other way round
    EXPECT_EQ(noteNameInKey(66, false, names, alternate), "F♯");
    EXPECT_EQ(noteNameInKey(-2, true, {}, {}), "B♭"); // no tables: the plain name
}

TEST(Pitch, ReadsAndWritesSpelledNames) {
    struct Case {
        const char* name;
        std::optional<NoteSpelling> spelling;
        int pc;
    };
    // A NoteSpelling holds a letter index from C (C 0, E 2, F 3, B 6) and a signed count of signs.
    // Mixed signs, three signs, lowercase letters, an empty string and trailing words are all
    // rejected.
    const Case cases[] = {
        {"C", NoteSpelling{0, 0}, 0},    {"F♯", NoteSpelling{3, 1}, 6},
        {"B♭", NoteSpelling{6, -1}, 10}, {"E♯", NoteSpelling{2, 1}, 5},
        {"C♭", NoteSpelling{0, -1}, 11}, {"B♭♭", NoteSpelling{6, -2}, 9},
        {"F♯♯", NoteSpelling{3, 2}, 7},  {"H", std::nullopt, 0},
        {"C♯♭", std::nullopt, 0},        {"C♯♯♯", std::nullopt, 0},
        {"c", std::nullopt, 0},          {"", std::nullopt, 0},
        {"C Major", std::nullopt, 0},
    };
    for (const Case& c : cases) {
        const auto spelling = parseNoteSpelling(c.name);
        EXPECT_EQ(spelling, c.spelling) << c.name;
        if (spelling) {
            // Each accepted name must print back exactly as it was read.
            EXPECT_EQ(noteSpellingName(*spelling), c.name);
            EXPECT_EQ(pitchClassOf(*spelling), c.pc) << c.name;
        }
    }
}

TEST(Pitch, SpellingsPlayersAvoidAndTheOnesTheyWrite) {
    const std::pair<const char*, bool> awkward[] = {
        {"C", false}, {"F♯", false}, {"B♭", false}, {"E♯", true},  {"B♯", true},  {"F♭", true},
        {"C♭", true}, {"B♭♭", true}, {"F♯♯", true}, {"D♭", false}, {"G♯", false}, {"E", false},
    };
    // Naturals and the common single-sign names are fine; E♯, B♯, F♭, C♭ and doubled signs count
    // as awkward.
    for (const auto& [name, avoided] : awkward) {
        EXPECT_EQ(isAwkwardSpelling(*parseNoteSpelling(name)), avoided) << name;
    }
    auto names = [](int pc) {
        std::vector<std::string> out;
        for (const auto& spelling : plainSpellings(pc)) {
            out.push_back(noteSpellingName(spelling));
        }
        return out;
    };
    // Spellings come out sharp first, and a negative pitch class wraps: −2 lists the names for 10.
    EXPECT_EQ(names(0), (std::vector<std::string>{"C"}));
    EXPECT_EQ(names(1), (std::vector<std::string>{"C♯", "D♭"}));
    EXPECT_EQ(names(11), (std::vector<std::string>{"B"}));
    EXPECT_EQ(names(-2), (std::vector<std::string>{"A♯", "B♭"}));
}

TEST(Pitch, SpellsANoteFromItsRootByInterval) {
    struct Case {
        const char* root;
        int degree;
        int semitones;
        const char* name;
    };
    // The letter moves degree − 1 steps and the signs make up the semitones. C degree 7 lands on
    // B, 11 semitones up, so reaching 9 takes two flats: B♭♭. From A♯, the 3rd letter C is 2
    // semitones up; reaching 5 would take three sharps, so the plain D♯ is used.
    const Case cases[] = {
        {"D", 3, 4, "F♯"},   {"A", 3, 4, "C♯"},   {"F♯", 3, 4, "A♯"},
        {"F♯", 5, 7, "C♯"},  {"E♭", 3, 3, "G♭"},  {"E♭", 5, 7, "B♭"},
        {"B♭", 7, 10, "A♭"}, {"C♯", 5, 6, "G"},   {"C♯", 7, 10, "B"},
        {"G", 6, 8, "E♭"},   {"G", 3, 3, "B♭"},   {"F♯", 7, 11, "E♯"},
        {"G♭", 4, 5, "C♭"},  {"C", 7, 9, "B♭♭"},  {"G♯", 3, 4, "B♯"},
        {"C", 9, 14, "D"},   {"C", 11, 18, "F♯"}, {"A♯", 3, 4, "C♯♯"},
        {"C", 1, 0, "C"},    {"A♯", 3, 5, "D♯"}, // a third that would need three signs takes the
                                                 // plain name
    };
    for (const Case& c : cases) {
        const auto root = parseNoteSpelling(c.root);
        ASSERT_TRUE(root) << c.root;
        const NoteSpelling note = spellAbove(*root, c.degree, c.semitones);
        EXPECT_EQ(noteSpellingName(note), c.name) << c.root << " degree " << c.degree;
        // Whatever the spelling, its pitch class must equal the root's plus the semitones.
        EXPECT_EQ(pitchClassOf(note), pitchClass(pitchClassOf(*root) + c.semitones)) << c.root;
    }
}

TEST(Pitch, DegreesOfChromaticStepsAndNamesWithOctave) {
    const int degrees[] = {1, 2, 2, 3, 3, 4, 5, 5, 6, 6, 7, 7};
    for (int s = 0; s < 12; ++s) {
        EXPECT_EQ(degreeOfSemitones(s), degrees[s]) << s;
    }
    // −4 is treated as 8 semitones, the ♭6.
    EXPECT_EQ(degreeOfSemitones(-4), 6); // an ♭6 below the octave
    EXPECT_EQ(semitonesForDegree(9), 14);
    // 15 gives −1, while 9 maps to 14.
    EXPECT_EQ(semitonesForDegree(15), -1);

    EXPECT_EQ(noteNameWithOctave(60, "C"), "C4");
    EXPECT_EQ(noteNameWithOctave(67, "G"), "G4");
    // The octave follows the written letter: 59 spelled C♭ counts in C's octave, 4, and 60 spelled
    // B♯ in B's, 3.
    EXPECT_EQ(noteNameWithOctave(59, "C♭"), "C♭4"); // the octave goes with the letter
    EXPECT_EQ(noteNameWithOctave(60, "B♯"), "B♯3");
    // Octaves round downward below zero: 11 is in octave −1, and −1 is in octave −2.
    EXPECT_EQ(noteNameWithOctave(11, "B"), "B-1");
    EXPECT_EQ(noteNameWithOctave(-1, "B"), "B-2");
}
