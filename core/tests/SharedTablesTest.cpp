// The data tables as the shared object serves them: per-key defaults of instrument records,
// derived chord and scale tables, lookups, and damaged or missing tables.

#include "SharedDataFixture.h"

#include "platform/PropertyList.h"

#include <cmath>

using namespace veltano;
using namespace veltano::test;

using SharedTables = SharedDataFixture;

TEST_F(SharedTables, InstrumentRecordsFallBackToTheirDefaults) {
    VeltanoSharedData& s = start();
    // "Piano" has no "Strings", no frets, no icon.
    EXPECT_EQ(s.instrumentNumberOfStrings("Piano"), 6);
    EXPECT_EQ(s.instrumentFretsToDisplay("Piano"), 11);
    EXPECT_EQ(s.instrumentSupportedFrets("Piano"), 22);
    EXPECT_EQ(s.instrumentFretSpacing("Piano"), 8);
    EXPECT_EQ(s.instrumentFretElementHeight("Piano"), 280);
    EXPECT_EQ(s.instrumentIcon("Piano"), "guitarIcon");
    EXPECT_EQ(s.instrumentFretImageName("Piano"), "FretSilver");
    EXPECT_EQ(s.instrumentStringBaseName("Piano"), "SteelString");
    EXPECT_EQ(s.instrumentSoundIdentifier("Piano"), "Piano");
    EXPECT_EQ(s.instrumentFretboardMaterial("Piano"), "Maple");
    EXPECT_EQ(s.instrumentDottedFretsPositions("Electric Guitar"),
              (std::set<int>{3, 5, 7, 9})); // empty list
    EXPECT_EQ(s.instrumentDottedFretsDoublePositions("Electric Guitar"), (std::set<int>{12}));
    EXPECT_EQ(s.instrumentStringNotes("Ukulele"), (std::vector<int>{67, 60, 64, 69}));
    EXPECT_TRUE(s.instrumentStringNotes("Nonexistent").empty());
}

TEST_F(SharedTables, VisibleReadsBooleanLikeValues) {
    auto inner = [](std::initializer_list<std::pair<const char*, Value>> entries) {
        Dict d;
        for (const auto& [k, v] : entries) {
            d.set(k, v);
        }
        return d;
    };
    struct Case {
        Value v;
        bool visible;
    };
    const Case cases[] = {{Value("YES"), true},
                          {Value(1), true},
                          {Value(true), true},
                          {Value("no"), false},
                          {Value(false), false},
                          {Value(0), false},
                          {Value(), false},
                          {Value("true"), true},
                          {Value(2.5), true},
                          {Value(Value::Array{Value(true)}), true},
                          // A container reads yes when it holds a flag, set either way.
                          {Value(Value::Array{Value(false)}), true},
                          {Value(Value::Array{Value(Value::Array{Value(false)})}), true},
                          {Value(inner({{"shown", Value(false)}})), true},
                          {Value(Value::Array{}), false},
                          {Value(Value::Array{Value("true"), Value(1)}), false},
                          {Value(inner({{"shown", Value("yes")}})), false},
                          {Value(Bytes{{1, 2}}), false}};
    for (const auto& c : cases) {
        EXPECT_EQ(BundleTables::booleanValueForKey(c.v), c.visible) << PropertyList::toXml(c.v);
    }
    VeltanoSharedData& s = start();
    EXPECT_EQ(s.enabledInstruments().keys(),
              (std::vector<std::string>{"Ukulele", "Electric Guitar", "Acoustic Guitar"}));
    EXPECT_EQ(s.sortedInstrumentList(),
              (std::vector<std::string>{"Acoustic Guitar", "Electric Guitar", "Ukulele"}));
}

TEST_F(SharedTables, FretElementWidthSharesAThousandUnits) {
    auto& inst = *tables["Instruments"].dictPtr();
    inst.find("Ukulele")->dictPtr()->set("FretsToDisplay", 1);
    inst.find("Acoustic Guitar")->dictPtr()->set("FretsToDisplay", -3);
    VeltanoSharedData& s = start();
    EXPECT_EQ(s.instrumentFretElementWidth("Ukulele"), 1000);
    float sum = 0;
    for (int i = 0; i <= 10; ++i) {
        sum += std::pow(0.985f, static_cast<float>(i));
    }
    EXPECT_EQ(s.instrumentFretElementWidth("Piano"),
              static_cast<int>(1000.0f / sum)); // 11 frets: 97
    EXPECT_EQ(s.instrumentFretElementWidth("Acoustic Guitar"), 65);
}

TEST_F(SharedTables, StoredRecordWinsAndWritersStoreTheWholeRecord) {
    {
        VeltanoSharedData& s = start();
        s.setInstrumentFretboardMaterial("Ukulele", Value("Koa"));
        s.setInstrumentReverb("Ukulele", Value(0.4));
        EXPECT_FLOAT_EQ(players.at("Ukulele")->reverb, 0.4f);
        s.setInstrumentVisible("Nonexistent", Value(true)); // no such instrument: nothing written
    }
    tables["Instruments"].dictPtr()->find("Ukulele")->dictPtr()->set("Material", "Maple");
    VeltanoSharedData& s = start();
    EXPECT_EQ(s.instrumentFretboardMaterial("Ukulele"), "Koa");
    EXPECT_DOUBLE_EQ(s.instrumentReverb("Ukulele"), 0.4);
    EXPECT_EQ(s.instrumentStringNotes("Ukulele"), (std::vector<int>{67, 60, 64, 69}));
    EXPECT_FALSE(s.hasInstrument("Nonexistent"));
}

TEST_F(SharedTables, ChordTablesMergeAndResolveAbbreviations) {
    VeltanoSharedData& s = start();
    const auto& raw = s.tables().chordTypeDefinitionsRaw();
    EXPECT_EQ(raw.names(), (std::vector<std::string>{"Major", "Minor", "7th", "Diminished",
                                                     "Augmented", "9th", "13th"}));
    EXPECT_EQ((*raw.find("7th"))->requiredNotes(), 4); // the advanced one replaced the basic one
    EXPECT_EQ(*s.tables().chordTypeDefinitionsBasic().find("7th"), (std::vector<int>{1, 5, 8, 11}));
    EXPECT_EQ(*s.tables().chordTypeDefinitions().find("Minor"), (std::vector<int>{1, 4, 8}));

    struct Case {
        const char* typed;
        const char* resolved; // empty: nothing
    };
    const Case cases[] = {{"Minor", "Minor"},    {"m", "Minor"},      {"MIN", "Minor"},
                          {"7", "7th"},          {"o", "Diminished"}, {"AUG", "Augmented"},
                          {"dim", "Diminished"}, {"sus9", ""},        {"", ""}};
    for (const auto& c : cases) {
        auto def = s.getChordTypeDefinition(c.typed);
        EXPECT_EQ(def ? def->name() : "", c.resolved) << c.typed;
        EXPECT_EQ(s.getChordTypeDefArray(c.typed).has_value(), *c.resolved != '\0') << c.typed;
    }
    EXPECT_EQ(s.chordAbbreviation("Minor"), "min"); // the last abbreviation listed wins
    EXPECT_EQ(s.chordAbbreviation("Power"), "Power");
}

TEST_F(SharedTables, ChordTypeListsFollowTheCurrentInstrumentsStrings) {
    VeltanoSharedData& s = start();
    s.setCurrentInstrument("Electric Guitar");
    auto six = *s.allChordTypes();
    EXPECT_NE(std::find(six.begin(), six.end(), "9th"), six.end());
    EXPECT_EQ(std::find(six.begin(), six.end(), "13th"), six.end()); // seven notes
    s.setCurrentInstrument("Ukulele");
    auto four = *s.allChordTypes();
    EXPECT_EQ(four, (std::vector<std::string>{"Major", "Minor", "7th", "Diminished", "Augmented"}));
    EXPECT_EQ(*s.allChordTypesBasic(),
              (std::vector<std::string>{"Major", "Minor", "7th", "Diminished", "Augmented"}));
}

TEST_F(SharedTables, ScaleTablesAndNames) {
    VeltanoSharedData& s = start();
    s.settings().setAdvanced(true); // on at first use: the basic names stay basic
    EXPECT_EQ(s.tables().scaleTypeNamesBasic(),
              (std::vector<std::string>{"Blues", "Major", "Minor"}));
    EXPECT_EQ(s.tables().scaleTypeNamesAdvanced(),
              (std::vector<std::string>{"Blues", "Major", "Minor", "Whole Tone"}));
    EXPECT_EQ(s.scaleIntervalsBasic().size(), 4u);
    s.settings().setAdvanced(false);
    EXPECT_EQ(s.scaleIntervalsBasic().size(), 3u);
    EXPECT_EQ(*s.tables().scaleIntervalsBasic().find("Blues"),
              (std::vector<int>{0, 3, 5, 6, 7, 10}));
    EXPECT_EQ(s.minorIntervals(), (std::vector<int>{1, 3, 4, 6, 8, 9, 11}));
    EXPECT_EQ(s.getScaleDefinition("Whole Tone")->name(), "Whole Tone");
    EXPECT_FALSE(s.getScaleDefinition("7th"));
    EXPECT_EQ(s.scaleModeNameForScale("Major", 1), "Dorian");
    EXPECT_EQ(s.scaleModeNameForScale("Blues", 1), "Mode 2");
    EXPECT_FALSE(s.scaleModeNameForScale("Major", 3));
    EXPECT_FALSE(s.scaleModeNameForScale("Major", -1));

    EXPECT_EQ(s.noteNames().size(), 24u);
    EXPECT_EQ(s.noteNames()[13], "C♯");
    EXPECT_EQ(s.tables().indexForNoteNamed("D♭"), 2);
    EXPECT_EQ(s.tables().indexForNoteNamed("H"), 0);
    EXPECT_EQ(s.tables().tempoNameForBPM(40), "LARGO");
    EXPECT_EQ(s.tables().tempoNameForBPM(60), "LARGO");
    EXPECT_EQ(s.tables().tempoNameForBPM(61), "ANDANTE");
    EXPECT_EQ(s.tables().tempoNameForBPM(168), "ALLEGRO");
    EXPECT_EQ(s.tables().tempoNameForBPM(300), "UNKNOWN TEMPO");

    const ChordPatterns& p = s.chordPatternArray();
    ASSERT_EQ(p.count(), 3); // 7 + 8 integers: the partial record is left out... after joining
    EXPECT_EQ(p.recordAt(1, 0), 1);
    EXPECT_EQ(p.recordAt(1, 3), 2);
    EXPECT_EQ(s.tables().getHelpPath("HELP_BOOK_NAME"), "Help");
    EXPECT_EQ(s.tables().getHelpPath("missing"), "");
    EXPECT_EQ(s.helpBundle(), "/res/help/Help");
}

TEST_F(SharedTables, MissingOrDamagedTablesGiveEmptyTablesAndDefaults) {
    tables.clear();
    tables["ChordDefinitionsBasic"] = Value("not a dictionary");
    tables["TempoNames"] = Value(Value::Array{});
    VeltanoSharedData& s = start();
    EXPECT_TRUE(s.instruments().empty());
    EXPECT_EQ(s.currentInstrument(), "");
    EXPECT_EQ(s.instrumentNumberOfStrings("Ukulele"), 6);
    EXPECT_TRUE(s.allChordTypes()->empty());
    EXPECT_FALSE(s.getChordTypeDefinition("Major"));
    EXPECT_EQ(s.tables().tempoNameForBPM(100), "UNKNOWN TEMPO");
    EXPECT_EQ(s.chordPatternArray().count(), 0);
    EXPECT_FALSE(s.scaleModeNameForScale("Major", 0));
    EXPECT_EQ(s.scaleType(), "Major");
    EXPECT_EQ(s.tables().fretboardMaterialTone("Maple"), "DARK");
    EXPECT_EQ(s.fretboardMaterialFretPieces(), 5);
    EXPECT_EQ(s.baseNoteForCurrentInstrument(), 128);
}
