// The data tables as the shared object serves them: per-key defaults of instrument records,
// derived chord and scale tables, lookups, and damaged or missing tables.

#include "SharedDataFixture.h"

#include "platform/PropertyList.h"

#include <cmath>

using namespace veltano;
using namespace veltano::test;

using SharedTables = SharedDataFixture;

// Each test builds the shared object over the fixture's editable `tables` with `start()` and
// checks how it serves them. Instrument records fill absent or unusable keys with per-key
// defaults, and writes go through the catalog into a stored record that later readers prefer over
// the bundle table. Chord and scale tables are derived from the raw tables: basic and advanced
// sets are merged, abbreviations are resolved, and lists are filtered by the current instrument's
// string count. Edits to `tables` must be made before `start()` for that object to see them.
// Missing or damaged tables yield empty tables and fixed defaults rather than failures.
TEST_F(SharedTables, InstrumentRecordsFallBackToTheirDefaults) {
    // Piano's record lacks these keys, so every field below comes from the per-key default.
    VeltanoSharedData& s = start();
    // "Piano" has no "Strings", no frets, no icon.
    const Instrument piano = s.instrument("Piano");
    EXPECT_EQ(piano.strings, 6);
    EXPECT_EQ(piano.fretsToDisplay, 11);
    EXPECT_EQ(piano.supportedFrets, 22);
    EXPECT_EQ(piano.fretSpacing, 8);
    EXPECT_EQ(piano.fretElementHeight, 280);
    EXPECT_EQ(piano.icon, "guitarIcon");
    EXPECT_EQ(piano.fretImageName, "FretSilver");
    EXPECT_EQ(piano.stringBaseName, "SteelString");
    // A missing sound identifier or fretboard material falls back to the instrument's own name and
    // to Maple.
    EXPECT_EQ(s.instrumentSoundIdentifier("Piano"), "Piano");
    EXPECT_EQ(s.instrumentFretboardMaterial("Piano"), "Maple");
    EXPECT_EQ(s.instrument("Electric Guitar").inlays, (std::set<int>{3, 5, 7, 9})); // empty list
    EXPECT_EQ(s.instrument("Electric Guitar").doubleInlays, (std::set<int>{12}));
    EXPECT_EQ(s.instrument("Ukulele").soundName(), "Ukulele");
    EXPECT_EQ(s.instrument("Piano").soundName(), "Piano"); // the piano sound wins
    EXPECT_FALSE(s.instrument("Ukulele").shortFifthString);
    // An unknown instrument gives an empty note list rather than the default tuning.
    EXPECT_EQ(s.instrumentStringNotes("Ukulele"), (std::vector<int>{67, 60, 64, 69}));
    EXPECT_TRUE(s.instrumentStringNotes("Nonexistent").empty());
}

TEST_F(SharedTables, VisibleReadsBooleanLikeValues) {
    // Builds a dictionary value from key/value pairs so nested containers can be fed to the
    // boolean reader.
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
    // The cases fix the reading rule. "YES" and "true" count as yes and "no" as no; a non-zero
    // number counts as yes, and 0 and null as no. An array or dictionary counts as yes if it holds
    // a real boolean, even a false one or one nested inside another array. Empty containers,
    // containers holding only strings or numbers, and bytes count as no.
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
        // The XML form of the value names the failing case.
        EXPECT_EQ(BundleTables::booleanValueForKey(c.v), c.visible) << PropertyList::toXml(c.v);
    }
    VeltanoSharedData& s = start();
    // Piano is left out as not visible; the plain list keeps catalog order, while the sorted list
    // is alphabetical.
    EXPECT_EQ(s.catalog().visibleNames(),
              (std::vector<std::string>{"Ukulele", "Electric Guitar", "Acoustic Guitar"}));
    EXPECT_EQ(s.catalog().sortedVisibleNames(),
              (std::vector<std::string>{"Acoustic Guitar", "Electric Guitar", "Ukulele"}));
}

TEST_F(SharedTables, FretsToDisplayAreReadAsStored) {
    // What the fretboard shares its 1000 units among (its geometry has the rule).
    auto& inst = *tables["Instruments"].dictPtr();
    inst.find("Ukulele")->dictPtr()->set("FretsToDisplay", 1);
    inst.find("Acoustic Guitar")->dictPtr()->set("FretsToDisplay", -3);
    VeltanoSharedData& s = start();
    // Neither 1 nor a negative count is clamped here; Piano, which was not edited, keeps its
    // default of 11.
    EXPECT_EQ(s.instrument("Ukulele").fretsToDisplay, 1);
    EXPECT_EQ(s.instrument("Piano").fretsToDisplay, 11);
    EXPECT_EQ(s.instrument("Acoustic Guitar").fretsToDisplay, -3);
}

TEST_F(SharedTables, StoredRecordWinsAndWritersStoreTheWholeRecord) {
    {
        VeltanoSharedData& s = start();
        // The write returns true because the instrument exists, and it stores the whole record,
        // not just the one key.
        EXPECT_TRUE(s.catalog().setMaterial("Ukulele", "Koa"));
        s.setInstrumentReverb("Ukulele", 0.4);
        // The reverb setter also reaches the audio player already created for the instrument.
        EXPECT_FLOAT_EQ(players.at("Ukulele")->reverb, 0.4f);
        EXPECT_EQ(s.instrument("Ukulele").material, "Koa"); // readers see the write at once
        // No such instrument: nothing written.
        EXPECT_FALSE(s.catalog().setVisible("Nonexistent", true));
    }
    tables["Instruments"].dictPtr()->find("Ukulele")->dictPtr()->set("Material", "Maple");
    VeltanoSharedData& s = start();
    EXPECT_EQ(s.instrumentFretboardMaterial("Ukulele"), "Koa");
    EXPECT_DOUBLE_EQ(s.instrument("Ukulele").reverb, 0.4);
    // Keys the application does not know survive a write of the record.
    EXPECT_EQ(s.instrumentRecord("Ukulele")->find("SoundIdentifier")->toString(), "Ukulele");
    EXPECT_EQ(s.instrumentStringNotes("Ukulele"), (std::vector<int>{67, 60, 64, 69}));
    EXPECT_FALSE(s.hasInstrument("Nonexistent"));
}

TEST_F(SharedTables, ResetAllSettingsRestoresTheBundleRecordsAndRetunesThePlayers) {
    VeltanoSharedData& s = start();
    EXPECT_TRUE(s.catalog().setVisible("Ukulele", false));
    EXPECT_TRUE(s.catalog().setMaterial("Ukulele", "Koa"));
    s.settings().setReferenceFrequency(450.0f);
    // Creates the two players, so the reset has players to retune.
    s.getAudioPlayer("Ukulele");
    s.getAudioPlayer("Electric Guitar");

    // The reset brings back the bundle's visibility, an empty material and concert A at 440 Hz,
    // and pushes that frequency to the existing players.
    s.resetAllSettings();
    EXPECT_TRUE(s.instrument("Ukulele").visible);
    EXPECT_EQ(s.instrument("Ukulele").material, "");
    EXPECT_FLOAT_EQ(s.settings().referenceFrequency(), 440.0f);
    EXPECT_FLOAT_EQ(players.at("Ukulele")->referenceFrequency, 440.0f);
    EXPECT_FLOAT_EQ(players.at("Electric")->referenceFrequency, 440.0f);
    // The records are the user's again: a later write keeps the reset's other fields.
    EXPECT_TRUE(s.catalog().setReverb("Ukulele", 0.2));
    VeltanoSharedData& r = start();
    EXPECT_TRUE(r.instrument("Ukulele").visible);
    EXPECT_DOUBLE_EQ(r.instrument("Ukulele").reverb, 0.2);

    // Unchanged concert A: the players are left alone.
    players.at("Ukulele")->referenceFrequency = -1;
    r.getAudioPlayer("Ukulele");
    // Concert A is already 440 here, so the reset leaves the player untouched.
    r.resetAllSettings();
    EXPECT_FLOAT_EQ(players.at("Ukulele")->referenceFrequency, -1);
}

TEST_F(SharedTables, ChordTablesMergeAndResolveAbbreviations) {
    VeltanoSharedData& s = start();
    const auto& raw = s.tables().chordTypeDefinitionsRaw();
    // The merged list keeps the basic names in order, then appends the advanced ones; an advanced
    // entry with an existing name replaces it in place.
    EXPECT_EQ(raw.names(), (std::vector<std::string>{"Major", "Minor", "7th", "Diminished",
                                                     "Augmented", "9th", "13th"}));
    EXPECT_EQ((*raw.find("7th"))->requiredNotes(), 4); // the advanced one replaced the basic one
    // The basic table still holds its own four-interval 7th.
    EXPECT_EQ(*s.tables().chordTypeDefinitionsBasic().find("7th"), (std::vector<int>{1, 5, 8, 11}));
    EXPECT_EQ(*s.tables().chordTypeDefinitions().find("Minor"), (std::vector<int>{1, 4, 8}));

    struct Case {
        const char* typed;
        const char* resolved; // empty: nothing
    };
    // Lookups ignore case ("MIN", "AUG") and accept abbreviations ("m", "7", "o", "dim"); unknown
    // or empty input resolves to nothing.
    const Case cases[] = {{"Minor", "Minor"},    {"m", "Minor"},      {"MIN", "Minor"},
                          {"7", "7th"},          {"o", "Diminished"}, {"AUG", "Augmented"},
                          {"dim", "Diminished"}, {"sus9", ""},        {"", ""}};
    for (const auto& c : cases) {
        auto def = s.getChordTypeDefinition(c.typed);
        EXPECT_EQ(def ? def->name() : "", c.resolved) << c.typed;
        // The interval array exists exactly when a definition resolves.
        EXPECT_EQ(s.getChordTypeDefArray(c.typed).has_value(), *c.resolved != '\0') << c.typed;
    }
    // "Minor" has several abbreviations; a name without any abbreviation is returned as given.
    EXPECT_EQ(s.chordAbbreviation("Minor"), "min"); // the last abbreviation listed wins
    EXPECT_EQ(s.chordAbbreviation("Power"), "Power");
}

TEST_F(SharedTables, ChordTypeListsFollowTheCurrentInstrumentsStrings) {
    VeltanoSharedData& s = start();
    s.setCurrentInstrument("Electric Guitar");
    // On six strings, types needing up to six notes are listed; 13th is excluded.
    auto six = *s.allChordTypes();
    EXPECT_NE(std::find(six.begin(), six.end(), "9th"), six.end());
    EXPECT_EQ(std::find(six.begin(), six.end(), "13th"), six.end()); // seven notes
    s.setCurrentInstrument("Ukulele");
    // Four strings keep only the types needing at most four notes, here the basic five.
    auto four = *s.allChordTypes();
    EXPECT_EQ(four, (std::vector<std::string>{"Major", "Minor", "7th", "Diminished", "Augmented"}));
    EXPECT_EQ(*s.allChordTypesBasic(),
              (std::vector<std::string>{"Major", "Minor", "7th", "Diminished", "Augmented"}));
}

TEST_F(SharedTables, ScaleTablesAndNames) {
    VeltanoSharedData& s = start();
    // Advanced mode is switched on before the tables are first used; the derived basic names still
    // exclude "Whole Tone".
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
    // A chord name is not a scale.
    EXPECT_FALSE(s.getScaleDefinition("7th"));
    // Major's mode at index 1 has a listed name. Blues has no mode names, so index 1 yields "Mode
    // 2", the index plus one. Indices outside Major's listed names, or negative ones, give
    // nothing.
    EXPECT_EQ(s.scaleModeNameForScale("Major", 1), "Dorian");
    EXPECT_EQ(s.scaleModeNameForScale("Blues", 1), "Mode 2");
    EXPECT_FALSE(s.scaleModeNameForScale("Major", 3));
    EXPECT_FALSE(s.scaleModeNameForScale("Major", -1));

    EXPECT_EQ(s.noteNames().size(), 24u);
    EXPECT_EQ(s.noteNames()[13], "C♯");
    EXPECT_EQ(s.tables().indexForNoteNamed("D♭"), 2);
    // An unknown note name gives index 0.
    EXPECT_EQ(s.tables().indexForNoteNamed("H"), 0);
    // Each tempo band includes its upper bound: 60 is still LARGO and 61 is ANDANTE. Beyond the
    // last band the name is "UNKNOWN TEMPO".
    EXPECT_EQ(s.tables().tempoNameForBPM(40), "LARGO");
    EXPECT_EQ(s.tables().tempoNameForBPM(60), "LARGO");
    EXPECT_EQ(s.tables().tempoNameForBPM(61), "ANDANTE");
    EXPECT_EQ(s.tables().tempoNameForBPM(168), "ALLEGRO");
    EXPECT_EQ(s.tables().tempoNameForBPM(300), "UNKNOWN TEMPO");

    const ChordPatterns& p = s.chordPatternArray();
    // The pattern tables are joined before they are split into records, so records may straddle
    // tables; the trailing integers that fill no whole record are dropped.
    ASSERT_EQ(p.count(), 3); // 7 + 8 integers: the partial record is left out... after joining
    EXPECT_EQ(p.recordAt(1, 0), 1);
    EXPECT_EQ(p.recordAt(1, 3), 2);
    EXPECT_EQ(s.tables().getHelpPath("HELP_BOOK_NAME"), "Help");
    EXPECT_EQ(s.tables().getHelpPath("missing"), "");
    EXPECT_EQ(s.helpBundle(), "/res/help/Help");
}

TEST_F(SharedTables, MissingOrDamagedTablesGiveEmptyTablesAndDefaults) {
    // Every table is removed, then two come back with the wrong type: a string where a dictionary
    // belongs and an empty array of tempo names.
    tables.clear();
    tables["ChordDefinitionsBasic"] = Value("not a dictionary");
    tables["TempoNames"] = Value(Value::Array{});
    VeltanoSharedData& s = start();
    EXPECT_TRUE(s.catalog().names().empty());
    EXPECT_EQ(s.currentInstrument(), "");
    // With no catalog, the string count still falls back to its default of 6.
    EXPECT_EQ(s.instrumentNumberOfStrings("Ukulele"), 6);
    EXPECT_TRUE(s.allChordTypes()->empty());
    EXPECT_FALSE(s.getChordTypeDefinition("Major"));
    EXPECT_EQ(s.tables().tempoNameForBPM(100), "UNKNOWN TEMPO");
    EXPECT_EQ(s.chordPatternArray().count(), 0);
    EXPECT_FALSE(s.scaleModeNameForScale("Major", 0));
    // Without tables, these lookups return fixed defaults rather than failing.
    EXPECT_EQ(s.scaleType(), "Major");
    EXPECT_EQ(s.tables().fretboardMaterialTone("Maple"), "DARK");
    EXPECT_EQ(s.fretboardMaterialFretPieces(), 5);
    EXPECT_EQ(s.baseNoteForCurrentInstrument(), 128);
}

TEST_F(SharedTables, RecordsParseIntoTypedInstrumentsWithTheirDefaults) {
    struct Case {
        const char* what;
        Dict record;
        Instrument expected;
    };
    // A default-constructed instrument with only the name set is the expected result of parsing an
    // empty record.
    Instrument defaults;
    defaults.name = "X";
    Instrument full = defaults;
    full.stringNotes = {62, 50, 55, 59, 62}; // D4 D3 G3 B3 D4
    full.strings = 5;
    full.fretsToDisplay = 15;
    full.supportedFrets = 19;
    full.icon = "banjoIcon";
    full.inlays = {5, 7};
    full.doubleInlays = {12, 24};
    full.pianoSound = false;
    full.visible = true;
    full.reverb = 0.25;
    full.material = "Rosewood";
    full.soundIdentifier = "Banjo";
    Instrument zeroes = defaults;
    // Only the numeric string survives. A zero string count, strings where numbers belong, a
    // number where a string belongs, and a string where a list belongs all keep their defaults.
    zeroes.reverb = 0.5; // a numeric string reads as its number
    const Case cases[] = {
        {"empty record", Dict(), defaults},
        {"every field",
         record({{"StringNotes", ints({62, 50, 55, 59, 62})},
                 {"Strings", 5},
                 {"FretsToDisplay", 15},
                 {"SupportedFrets", 19},
                 {"InstrumentIcon", "banjoIcon"},
                 {"DottedFrets", ints({5, 7})},
                 {"DottedFretsDouble", ints({12, 24})},
                 {"PianoSound", false},
                 {"Visible", "YES"},
                 {"Reverb", 0.25},
                 {"Material", "Rosewood"},
                 {"SoundIdentifier", "Banjo"}}),
         full},
        {"zero or mistyped fields keep defaults",
         record({{"Strings", 0},
                 {"FretsToDisplay", "none"},
                 {"InstrumentIcon", 7},
                 {"DottedFrets", "3"},
                 {"Reverb", "0.5"}}),
         zeroes},
    };
    for (const auto& c : cases) {
        // Parsing takes the instrument name separately from its record, which lets the name alone
        // set fields, as the Banjo line shows.
        EXPECT_EQ(InstrumentCatalog::parse("X", Value(c.record)), c.expected) << c.what;
    }
    // An empty record named "Banjo" still gets the short fifth string, so this flag comes from the
    // name.
    EXPECT_TRUE(InstrumentCatalog::parse("Banjo", Value(Dict())).shortFifthString);
    EXPECT_EQ(full.heldStrings(), 5);
    Instrument sparse = defaults;
    sparse.stringNotes = {40, 45};
    // Held strings are capped by the number of notes: the default string count is six, but there
    // are only two notes.
    EXPECT_EQ(sparse.heldStrings(), 2); // no more entries than notes
}

TEST_F(SharedTables, TheVoicingSettingsReachTheEngines) {
    VeltanoSharedData& s = start();
    // Both voicing options start off, and the settings writes are visible through `theory()` with
    // no further call.
    EXPECT_FALSE(s.theory().rootlessVoicings());
    EXPECT_FALSE(s.theory().mutedInnerStrings());
    s.settings().setRootlessVoicings(true);
    s.settings().setMutedInnerStrings(true);
    EXPECT_TRUE(s.theory().rootlessVoicings());
    EXPECT_TRUE(s.theory().mutedInnerStrings());
}
