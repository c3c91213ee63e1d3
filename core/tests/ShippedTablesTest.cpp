// The data tables we ship, read through the real loader: complete, consistent and musically sound.

#include "core/VeltanoSharedData.h"
#include "platform/KeyValueStore.h"
#include "platform/ManualMainQueue.h"
#include "platform/PropertyList.h"

#include <gtest/gtest.h>

#include <set>

using namespace veltano;

namespace {

// Checks the tables that ship with the application, loaded by the real loader from the tables
// directory in offline mode. One shared object is built for the whole suite and deleted after its
// last test, so no test may change it. The tests check that each listed table is present, that
// instrument records agree with their tunings and with the materials table, and that every chord
// and scale token parses. They also check that chord types are distinct, that abbreviations
// resolve, that pattern tables hold whole records, and that tempo names cover 20–300 BPM.
class ShippedTables : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The clock is static so it outlives the shared object, which is built with it and used
        // across the whole suite.
        static ManualClock clock;
        shared = new VeltanoSharedData(SharedDataEnvironment::offline(VELTANO_TABLES_DIR, clock));
    }
    static void TearDownTestSuite() {
        delete shared;
        shared = nullptr;
    }
    static VeltanoSharedData* shared;
};

VeltanoSharedData* ShippedTables::shared = nullptr;

// Every table the loader must find; the first test checks each for a null result.
const std::vector<std::string> kTables = {"Instruments",
                                          "FretboardMaterials",
                                          "ChordDefinitionsBasic",
                                          "ChordDefinitionsAdvanced",
                                          "ChordAbbreviations",
                                          "ScaleIntervals",
                                          "ScaleIntervalsAdvanced",
                                          "MinorIntervals",
                                          "ScaleModeNames",
                                          "IntervalNames",
                                          "IntervalNamesFlat",
                                          "IntervalNamesSharp",
                                          "NoteNames",
                                          "NoteNames-alternate",
                                          "NoteNamesAll",
                                          "ChordPatterns1",
                                          "ChordPatterns2",
                                          "ChordPatterns3",
                                          "ChordPatterns4",
                                          "ChordPatterns5",
                                          "ChordPatterns6",
                                          "ChordPatterns7",
                                          "TempoNames",
                                          "generalMidi",
                                          "MetronomePresets",
                                          "HelpPaths",
                                          "MovableChordShapes",
                                          "Progressions",
                                          "NamedColours"};

} // namespace

TEST_F(ShippedTables, EveryTableIsPresentAndReadable) {
    for (const auto& name : kTables) {
        EXPECT_FALSE(shared->bundleTable(name).isNull()) << name;
    }
}

TEST_F(ShippedTables, InstrumentsHoldTheirStringsAndKnownTunings) {
    for (const auto& name : shared->catalog().names()) {
        const int strings = shared->instrumentNumberOfStrings(name);
        // Each instrument's note list must hold one note per string, at most twelve.
        EXPECT_EQ(static_cast<int>(shared->instrumentStringNotes(name).size()), strings) << name;
        EXPECT_LE(strings, 12) << name;
        // The supported frets must cover all but at most one of the displayed frets.
        EXPECT_GE(shared->instrumentSupportedFrets(name),
                  shared->instrument(name).fretsToDisplay - 1)
            << name;
        // Each instrument's material, including the default, must have an entry in the materials
        // table.
        EXPECT_FALSE(shared->tables()
                         .fretboardMaterials()[shared->instrumentFretboardMaterial(name)]
                         .isNull())
            << name;
    }
    EXPECT_EQ(shared->instrumentStringNotes("Ukulele"),
              (std::vector<int>{67, 60, 64, 69})); // G4 C4 E4 A4
    EXPECT_EQ(shared->instrumentStringNotes("Electric Guitar"),
              (std::vector<int>{40, 45, 50, 55, 59, 64})); // E2 A2 D3 G3 B3 E4
    EXPECT_EQ(shared->instrumentStringNotes("Bass Guitar"),
              (std::vector<int>{28, 33, 38, 43})); // E1 A1 D2 G2
    // The banjo's short string starts at the fifth fret, where it sounds G4.
    EXPECT_EQ(shared->instrumentStringNotes("Banjo").front() + 5, 67);
    EXPECT_TRUE(shared->instrument("Piano").pianoSound);
    EXPECT_TRUE(shared->instrument("Banjo").shortFifthString);
    // The catalog's first and last entries are checked by name, so reordering the instruments
    // table breaks this test.
    EXPECT_EQ(shared->catalog().first(), "Electric Guitar");
    EXPECT_EQ(shared->catalog().last(), "Ukulele");
}

TEST_F(ShippedTables, ChordDefinitionsParseWhollyAndAreDistinct) {
    std::set<std::vector<int>> seen;
    for (const char* table : {"ChordDefinitionsBasic", "ChordDefinitionsAdvanced"}) {
        for (const auto& [name, tokens] : *shared->bundleTable(table).dictPtr()) {
            const auto def = shared->getChordTypeDefinition(name);
            ASSERT_TRUE(def) << name;
            // A token that fails to parse shortens the definition, so the counts differ.
            EXPECT_EQ(static_cast<std::size_t>(def->count()), tokens.size())
                << name << ": a token did not parse";
            EXPECT_GE(def->requiredNotes(), 2) << name;
            // The first chord value must be new across both tables, so two names with the same
            // intervals fail.
            EXPECT_TRUE(seen.insert(def->possibleChordValues().front()).second)
                << name << " repeats another type";
        }
    }
    const auto major = shared->getChordTypeDefArray("Major");
    ASSERT_TRUE(major);
    EXPECT_EQ(*major, (std::vector<int>{1, 5, 8}));
    // Abbreviations resolve here as well: "m7" gives the minor seventh's intervals.
    EXPECT_EQ(*shared->getChordTypeDefArray("m7"), (std::vector<int>{1, 4, 8, 11}));
    // Every abbreviation must name a chord type that resolves.
    for (const auto& [abbreviation, name] : shared->tables().chordAbbreviationMap().entries()) {
        EXPECT_TRUE(shared->getChordTypeDefinition(name)) << abbreviation << " names " << name;
    }
}

TEST_F(ShippedTables, ScalesNamesAndPatternsAreComplete) {
    EXPECT_EQ(*shared->tables().scaleIntervalsBasic().find("Major"),
              (std::vector<int>{0, 2, 4, 5, 7, 9, 11}));
    for (const char* table : {"ScaleIntervals", "ScaleIntervalsAdvanced"}) {
        for (const auto& [name, tokens] : *shared->bundleTable(table).dictPtr()) {
            EXPECT_EQ(static_cast<std::size_t>(shared->getScaleDefinition(name)->count()),
                      tokens.size())
                << name;
        }
    }
    EXPECT_EQ(shared->scaleModeNameForScale("Major", 1), "Dorian");
    EXPECT_EQ(shared->noteNames().size(), 24u);
    EXPECT_EQ(shared->theory().noteNamesAlternate().size(), 12u);
    EXPECT_EQ(shared->tables().generalMidi().size(), 128u);
    EXPECT_EQ(shared->tables().generalMidi().front(), "Acoustic Grand Piano");
    for (int i = 1; i <= 7; ++i) {
        // Each pattern table must hold whole records of four integers.
        EXPECT_EQ(shared->bundleTable("ChordPatterns" + std::to_string(i)).size() % 4, 0u) << i;
    }
    EXPECT_GT(shared->chordPatternArray().count(), 10);
    // Every BPM from 20 to 300 must fall in some tempo band.
    for (int bpm = 20; bpm <= 300; ++bpm) {
        EXPECT_NE(shared->tables().tempoNameForBPM(bpm), "UNKNOWN TEMPO") << bpm;
    }
    EXPECT_TRUE(shared->tables().metronomePresetData().contains("4/4"));
    EXPECT_FALSE(shared->tables().getHelpPath("HELP_BOOK_NAME").empty());
}
