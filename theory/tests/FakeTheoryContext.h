/*
 * Answers the TheoryContext queries from plain fields and in-memory tables. The constructor builds
 * the chord and scale lists, derives the relative scale tables from them, packs the pattern
 * records and assembles the progressions value; after that, the getters only look things up. Chord
 * names are resolved through resolveChordTypeName, fed with callbacks into the exact-name search
 * and the abbreviation list. The settings getters return public fields, so a test sets them before
 * building an engine that reads them.
 */
#pragma once
// A theory context over small in-memory tables, shared by the theory tests and benchmarks.
// The chord and scale entries mirror the shape of the shipped tables (names, optional fifths, the
// sixth's among them, the abbreviation fallbacks); the instruments carry the tunings the tests
// name.

#include "theory/ChordTypeNames.h"
#include "theory/Pitch.h"
#include "theory/TheoryContext.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace veltano::fake {

// Open-string notes in string-entry order (the first entry is the highest-numbered string).
inline const std::vector<int> TUNING_GCEA = {67, 60, 64, 69};  // G4 C4 E4 A4
// The first entry sits an octave below TUNING_GCEA's 67, the same note the tests expect low-G mode
// to produce on a standard ukulele.
inline const std::vector<int> TUNING_LOW_G = {55, 60, 64, 69}; // G3 C4 E4 A4
inline const std::vector<int> TUNING_STANDARD_GUITAR = {40, 45, 50,
                                                        55, 59, 64}; // E2 A2 D3 G3 B3 E4
// The first entry is stored as 62; the instrument tests expect the model to display it as 67.
inline const std::vector<int> TUNING_OPEN_G_BANJO = {
    62, 50, 55, 59, 62}; // (D4) D3 G3 B3 D4; short string stored 5 below G4
inline const std::vector<int> TUNING_BARITONE = {50, 55, 59, 64}; // D3 G3 B3 E4
inline const std::vector<int> TUNING_MANDOLIN = {55, 62, 69, 76}; // G3 D4 A4 E5

// A zero in strings or supportedFrets makes the getters fall back to 6 or 22. notes may list fewer
// entries than strings declares, and one test relies on that.
struct FakeInstrument {
    int strings = 6;
    std::vector<int> notes;
    int supportedFrets = 22;
};

class FakeTheoryContext : public TheoryContext {
public:
    // Plain settings, set by a test before any engine reads them.
    bool lowG = false;
    bool advancedOn = false;
    bool inversionsOn = false;
    bool integrateOn = false;
    bool unplayablesOn = false;
    bool rootlessOn = false;
    bool mutedInnerOn = false;
    // Applies to every name passed to checkKeyIsFlat, not only to the current key.
    bool minor = false; // the current chord or scale type is minor (flat rule for A, D and G)
    std::string key = "C";
    int capo = 0;
    // Read only by allChordTypes and allChordTypesBasic, which take its string count; the default
    // "Ukulele" gives 4.
    std::string instrument = "Ukulele"; // the shared current instrument (chord type list)

    // Tests may add or replace entries. The Whistle's top entry of 123 plus its 22 frets reaches
    // 145, past MIDI's 127.
    std::map<std::string, FakeInstrument> instruments = {
        {"Ukulele", {4, TUNING_GCEA, 18}},
        {"Low G Ukulele", {4, TUNING_LOW_G, 18}},
        {"Electric Guitar", {6, TUNING_STANDARD_GUITAR, 22}},
        {"Banjo", {5, TUNING_OPEN_G_BANJO, 22}},
        {"Baritone Ukulele", {4, TUNING_BARITONE, 19}},
        {"Mandolin", {4, TUNING_MANDOLIN, 20}},
        {"Two String", {2, {48, 55}, 12}},
        {"Whistle", {4, {108, 113, 118, 123}, 22}}, // near the top of MIDI's range
    };
    // Modifier lists keyed by instrument name, written by setAlternateTuning or directly by a
    // test; a name never written reads back as an empty vector.
    std::map<std::string, std::vector<int>> tunings;

    FakeTheoryContext() {
        // The name serves both as the table key and as the definition's own name, so the two
        // cannot differ.
        auto chord = [](const char* name, std::vector<std::string> tokens) {
            return std::make_pair(std::string(name),
                                  std::make_shared<const ChordDefinition>(tokens, name));
        };
        basicChords = {
            chord("Major", {"1", "3", "5"}),
            chord("Minor", {"1", "♭3", "5"}),
            chord("7th", {"1", "3", "(5)", "♭7"}),
            chord("Minor 7th", {"1", "♭3", "(5)", "♭7"}),
            chord("Major 7th", {"1", "3", "(5)", "7"}),
            chord("Sus4", {"1", "4", "5"}),
            chord("Diminished", {"1", "♭3", "♭5"}),
            chord("Augmented", {"1", "3", "♯5"}),
            chord("6th", {"1", "3", "(5)", "6"}),
            chord("9th", {"1", "3", "(5)", "♭7", "9"}),
            chord("Power", {"1", "5"}),
        };
        advancedChords = {
            chord("Minor 9th", {"1", "♭3", "(5)", "♭7", "9"}),
            chord("7♯9", {"1", "3", "(5)", "♭7", "♯9"}),
            chord("13th", {"1", "3", "(5)", "♭7", "(9)", "13"}),
        };
        // In the shipped table's order: a type is written with its last abbreviation.
        abbreviations = {{"maj", "Major"},   {"min", "Minor"},     {"m", "Minor"},
                         {"7", "7th"},       {"m7", "Minor 7th"},  {"maj7", "Major 7th"},
                         {"sus4", "Sus4"},   {"o", "Diminished"},  {"dim", "Diminished"},
                         {"+", "Augmented"}, {"aug", "Augmented"}, {"6", "6th"},
                         {"9", "9th"},       {"5", "Power"},       {"m9", "Minor 9th"},
                         {"7#9", "7♯9"},     {"7♯9", "7♯9"},       {"13", "13th"}};

        // Same pairing as the chord helper, for scale definitions.
        auto scale = [](const char* name, std::vector<std::string> tokens) {
            return std::make_pair(std::string(name),
                                  std::make_shared<const ScaleDefinition>(tokens, name));
        };
        basicScales = {
            scale("Major", {"1", "2", "3", "4", "5", "6", "7"}),
            scale("Minor", {"1", "2", "♭3", "4", "5", "♭6", "♭7"}),
            scale("Minor Pentatonic", {"1", "♭3", "4", "5", "♭7"}),
            scale("Blues", {"1", "♭3", "4", "♭5", "5", "♭7"}),
            scale("Dorian", {"1", "2", "♭3", "4", "5", "6", "♭7"}),
        };
        advancedScales = {
            scale("Whole Tone", {"1", "2", "3", "♯4", "♯5", "♭7"}),
            scale("Chromatic", {"1", "♭2", "2", "♭3", "3", "4", "♯4", "5", "♭6", "6", "♭7", "7"}),
        };
        // combinedRelative is a copy of basicRelative with the advanced scales appended. Each
        // basic scale therefore keeps the same index in both tables, whichever one
        // scaleIntervalsBasic returns.
        for (const auto& [name, definition] : basicScales) {
            basicRelative.emplace_back(name, definition->rawScaleToRelative());
        }
        combinedRelative = basicRelative;
        for (const auto& [name, definition] : advancedScales) {
            combinedRelative.emplace_back(name, definition->rawScaleToRelative());
        }
        // Built from the same tokens as the "Minor" entry in basicScales.
        minorRelative =
            ScaleDefinition({"1", "2", "♭3", "4", "5", "♭6", "♭7"}, "Minor").rawChordToRelative();

        // Four example patterns: I IV V I, I V vi IV, ii V I I, I IV ♭VI I.
        const std::vector<int> patterns = {1, 4, 5, 1, 1, 5, 6, 4, 2, 5, 1, 1, 1, 4, -6, 1};
        // Four values per record: 16 values give 4 records. Value i goes to record i / 4, slot i %
        // 4; for example, i = 9 puts 5 into record 2, slot 1.
        patterns_ = ChordPatterns(static_cast<int>(patterns.size() / 4));
        for (std::size_t i = 0; i < patterns.size(); ++i) {
            patterns_.setRecord(static_cast<int>(i / 4), static_cast<int>(i % 4), patterns[i]);
        }
        // Built once here; bundleTable hands out references to this stored value.
        progressions_ = makeProgressions();
    }

    // ---- Instrument table
    bool hasInstrument(const std::string& name) const override {
        return instruments.count(name) != 0;
    }
    std::vector<int> instrumentStringNotes(const std::string& name) const override {
        const auto it = instruments.find(name);
        // An unknown name gives an empty note list rather than a default tuning.
        return it == instruments.end() ? std::vector<int>{} : it->second.notes;
    }
    int instrumentNumberOfStrings(const std::string& name) const override {
        const auto it = instruments.find(name);
        // An unknown name, or an entry with zero strings, reports 6.
        return it == instruments.end() || it->second.strings == 0 ? 6 : it->second.strings;
    }
    int instrumentSupportedFrets(const std::string& name) const override {
        const auto it = instruments.find(name);
        // An unknown name, or an entry with zero frets, reports 22.
        return it == instruments.end() || it->second.supportedFrets == 0
                   ? 22
                   : it->second.supportedFrets;
    }

    // ---- Settings
    bool lowGMode() const override { return lowG; }
    bool advanced() const override { return advancedOn; }
    bool showInversions() const override { return inversionsOn; }
    bool integrateInversions() const override { return integrateOn; }
    bool showUnplayableChords() const override { return unplayablesOn; }
    bool rootlessVoicings() const override { return rootlessOn; }
    bool mutedInnerStrings() const override { return mutedInnerOn; }
    std::vector<int> alternateTuning(const std::string& name) const override {
        const auto it = tunings.find(name);
        return it == tunings.end() ? std::vector<int>{} : it->second;
    }
    // Replaces the whole list for that instrument; nothing is merged with an earlier one.
    void setAlternateTuning(const std::string& name, const std::vector<int>& modifiers) override {
        tunings[name] = modifiers;
    }

    // ---- Current selection
    std::string currentKey() const override { return key; }
    // Goes through checkKeyIsFlat, so the minor flag affects the current key as well.
    bool currentKeyIsFlat() const override { return checkKeyIsFlat(key); }
    bool checkKeyIsFlat(const std::string& name) const override { return keyIsFlat(name, minor); }
    int capoPosition() const override { return capo; }

    // ---- Names
    const std::vector<std::string>& noteNames() const override { return noteNames_; }
    const std::vector<std::string>& noteNamesAlternate() const override {
        return noteNamesAlternate_;
    }
    const std::vector<std::string>& noteNamesAll() const override { return noteNamesAll_; }
    const std::vector<std::string>& flatNoteArray() const override { return flat_; }
    const std::vector<std::string>& sharpNoteArray() const override { return sharp_; }
    const std::vector<std::string>& intervalNames() const override { return intervalNames_; }
    const std::vector<std::string>& intervalNamesFlat() const override {
        return intervalNamesFlat_;
    }
    const std::vector<std::string>& intervalNamesSharp() const override {
        return intervalNamesSharp_;
    }

    // ---- Chord tables
    std::shared_ptr<const std::vector<std::string>> allChordTypes() const override {
        // Passes the merged basic and advanced list whatever advancedOn says, and allocates a new
        // vector on every call.
        return std::make_shared<const std::vector<std::string>>(
            chordTypesForStrings(merged(), instrumentNumberOfStrings(instrument)));
    }
    std::shared_ptr<const std::vector<std::string>> allChordTypesBasic() const override {
        return std::make_shared<const std::vector<std::string>>(
            chordTypesForStrings(basicChords, instrumentNumberOfStrings(instrument)));
    }
    std::shared_ptr<const ChordDefinition>
    getChordTypeDefinition(const std::string& name) const override {
        // The first callback checks for an exact table name. The second looks up an abbreviation.
        // The third translates a word, which here returns it unchanged.
        const auto type = resolveChordTypeName(
            name, [&](const std::string& n) { return exact(n) != nullptr; },
            [&](const std::string& lower) -> const std::string* {
                // Compares with ==, so the first entry equal to the lowered text wins. The
                // returned pointer points into abbreviations and stays valid only while that
                // vector is left unchanged.
                const auto it =
                    std::find_if(abbreviations.begin(), abbreviations.end(),
                                 [&](const auto& entry) { return entry.first == lower; });
                return it == abbreviations.end() ? nullptr : &it->second;
            },
            [&](const std::string& word) { return tr(word); });
        // A resolved name is looked up again by exact match. An unresolved one gives nullptr,
        // which getChordTypeDefArray turns into nullopt.
        return type ? exact(*type) : nullptr;
    }
    std::optional<std::vector<int>> getChordTypeDefArray(const std::string& name) const override {
        if (const auto definition = getChordTypeDefinition(name)) {
            return definition->rawChordToRelative();
        }
        return std::nullopt;
    }
    std::string chordAbbreviation(const std::string& name) const override {
        std::string found = name;
        // Every match overwrites the last. "Minor" passes "min" and then "m", so it ends as "m";
        // "Diminished" ends as "dim". A type with no entry comes back unchanged.
        for (const auto& [abbreviation, full] : abbreviations) {
            if (full == name) {
                found = abbreviation;
            }
        }
        return found;
    }

    // ---- Scale tables
    const RelativeTable& scaleIntervalsBasic() const override {
        // With advancedOn set, this returns the same table as scaleIntervalsAdvanced.
        return advancedOn ? combinedRelative : basicRelative;
    }
    const RelativeTable& scaleIntervalsAdvanced() const override { return combinedRelative; }
    std::shared_ptr<const ScaleDefinition>
    getScaleDefinition(const std::string& name) const override {
        // Basic scales are searched first; the match is exact and case-sensitive.
        for (const auto* table : {&basicScales, &advancedScales}) {
            for (const auto& [entry, definition] : *table) {
                if (entry == name) {
                    return definition;
                }
            }
        }
        return nullptr;
    }
    const std::vector<int>& minorIntervals() const override { return minorRelative; }
    std::optional<std::string> scaleModeNameForScale(const std::string& scale,
                                                     int mode) const override {
        static const std::vector<std::string> kMajor = {
            "Ionian", "Dorian", "Phrygian", "Lydian", "Mixolydian", "Aeolian", "Locrian"};
        // Only "Major" with modes 0 to 6 gets a modal name. "Major" mode 7, or any other scale's
        // mode 0 to 11, falls through to a numbered name: "Minor" mode 0 gives "Mode 1".
        if (scale == "Major" && mode >= 0 && mode < static_cast<int>(kMajor.size())) {
            return kMajor[static_cast<std::size_t>(mode)];
        }
        if (mode >= 0 && mode < 12) {
            return "Mode " + std::to_string(mode + 1);
        }
        // Any mode below 0 or above 11 gives no name.
        return std::nullopt;
    }
    const ChordPatterns& chordPatternArray() const override { return patterns_; }
    const Value& bundleTable(const std::string& name) const override {
        // Any name other than "Progressions" gets the shared null value.
        return name == "Progressions" ? progressions_ : Value::null();
    }
    std::string tr(const std::string& text) const override { return text; }

    using ChordEntries =
        std::vector<std::pair<std::string, std::shared_ptr<const ChordDefinition>>>;
    ChordEntries basicChords;
    ChordEntries advancedChords;
    std::vector<std::pair<std::string, std::string>> abbreviations;
    std::vector<std::pair<std::string, std::shared_ptr<const ScaleDefinition>>> basicScales;
    std::vector<std::pair<std::string, std::shared_ptr<const ScaleDefinition>>> advancedScales;

private:
    // A fresh copy on each call, basic entries before advanced.
    ChordEntries merged() const {
        ChordEntries all = basicChords;
        all.insert(all.end(), advancedChords.begin(), advancedChords.end());
        return all;
    }
    // Exact, case-sensitive match. Basic chords are searched first, so a name present in both
    // tables resolves to the basic definition.
    std::shared_ptr<const ChordDefinition> exact(const std::string& name) const {
        for (const auto* table : {&basicChords, &advancedChords}) {
            for (const auto& [entry, definition] : *table) {
                if (entry == name) {
                    return definition;
                }
            }
        }
        return nullptr;
    }

    // Builds one dictionary with four degree-and-type sets and four follow tables, all made from
    // the small helpers below.
    static Value makeProgressions() {
        auto ints = [](std::vector<int> v) {
            Value::Array a;
            for (int i : v) {
                a.emplace_back(i);
            }
            return Value(a);
        };
        auto strings = [](std::vector<std::string> v) {
            Value::Array a;
            for (auto& s : v) {
                a.emplace_back(s);
            }
            return Value(a);
        };
        // "7th Notes" reuses the same degree list as "Notes"; only the type lists differ.
        auto set = [&](std::vector<int> notes, std::vector<std::string> types,
                       std::vector<std::string> sevenths) {
            Dict d;
            d.set("Notes", ints(notes));
            d.set("Type", strings(types));
            d.set("7th Notes", ints(notes));
            d.set("7th Type", strings(sevenths));
            return Value(d);
        };
        // Each inner vector becomes one array of integers, in the given order.
        auto rows = [&](std::vector<std::vector<int>> r) {
            Value::Array a;
            for (auto& row : r) {
                a.push_back(ints(row));
            }
            return Value(a);
        };
        Dict p;
        // Seven semitone offsets, each paired with one triad type and one seventh type at the same
        // index.
        p.set("Major", set({0, 2, 4, 5, 7, 9, 11},
                           {"Major", "Minor", "Minor", "Major", "Major", "Minor", "Diminished"},
                           {"Major 7th", "Minor 7th", "Minor 7th", "Major 7th", "7th", "Minor 7th",
                            "Minor 7th"}));
        p.set("Minor", set({0, 2, 3, 5, 7, 8, 10},
                           {"Minor", "Diminished", "Major", "Minor", "Minor", "Major", "Major"},
                           {"Minor 7th", "Minor 7th", "Major 7th", "Minor 7th", "Minor 7th",
                            "Major 7th", "7th"}));
        p.set("Major Alternate",
              set({0, 2, 4, 5, 7, 8, 10},
                  {"Major", "Major", "Major", "Minor", "7th", "Major", "Major"},
                  {"Major 7th", "7th", "7th", "Minor 7th", "7th", "Major 7th", "7th"}));
        p.set(
            "Minor Alternate",
            set({0, 1, 3, 5, 7, 9, 11},
                {"Minor", "Major", "Augmented", "Major", "Major", "Diminished", "Diminished"},
                {"Minor 7th", "Major 7th", "Augmented", "7th", "7th", "Minor 7th", "Diminished"}));
        // Each follow table has seven rows, and its first row lists all seven indexes, 0 to 6.
        const std::vector<std::vector<int>> follow = {
            {0, 1, 2, 3, 4, 5, 6}, {4, 6, 3, 0},    {5, 3, 1, 4},   {4, 0, 1, 6, 5},
            {0, 5, 3, 2},          {1, 3, 4, 2, 0}, {0, 2, 3, 4, 5}};
        p.set("Follow Major", rows(follow));
        p.set("Follow Minor", rows({{0, 1, 2, 3, 4, 5, 6},
                                    {4, 0, 6},
                                    {5, 3, 6, 0},
                                    {4, 0, 6, 1},
                                    {0, 5, 3},
                                    {6, 3, 2, 1, 0},
                                    {2, 0, 5, 4}}));
        // Its first six rows match "Follow Major"; only the last row differs.
        p.set("Follow Alternate Major", rows({{0, 1, 2, 3, 4, 5, 6},
                                              {4, 6, 3, 0},
                                              {5, 3, 1, 4},
                                              {4, 0, 1, 6, 5},
                                              {0, 5, 3, 2},
                                              {1, 3, 4, 2, 0},
                                              {6, 5, 3, 0}}));
        p.set("Follow Alternate Minor",
              rows({{0, 1, 2, 3, 4, 5, 6}, {4, 6}, {2, 3}, {4, 6, 1}, {0, 3}, {4, 1}, {4, 0, 3}}));
        return Value(p);
    }

    std::vector<std::string> noteNames_ = {"C",  "D♭", "D",  "E♭", "E",  "F",  "F♯", "G",
                                           "A♭", "A",  "B♭", "B",  "C",  "C♯", "D",  "D♯",
                                           "E",  "F",  "G♭", "G",  "G♯", "A",  "A♯", "B"};
    // Twelve names with sharps except G♭ at index 6, the opposite of the first run of noteNames_.
    std::vector<std::string> noteNamesAlternate_ = {"C",  "C♯", "D",  "D♯", "E",  "F",
                                                    "G♭", "G",  "G♯", "A",  "A♯", "B"};
    // 17 names: each natural, plus both the sharp and the flat spelling of every black key.
    std::vector<std::string> noteNamesAll_ = {"C",  "C♯", "D♭", "D",  "D♯", "E♭", "E",  "F", "F♯",
                                              "G♭", "G",  "G♯", "A♭", "A",  "A♯", "B♭", "B"};
    // flat_ and sharp_ each hold twelve names, one per pitch class from C.
    std::vector<std::string> flat_ = {"C",  "D♭", "D",  "E♭", "E",  "F",
                                      "G♭", "G",  "A♭", "A",  "B♭", "B"};
    std::vector<std::string> sharp_ = {"C",  "C♯", "D",  "D♯", "E",  "F",
                                       "F♯", "G",  "G♯", "A",  "A♯", "B"};
    // Indexed by semitones above the root, 0 to 11, like the two token tables below.
    std::vector<std::string> intervalNames_ = {
        "Root",    "Minor 2nd",   "Major 2nd", "Minor 3rd", "Major 3rd", "Perfect 4th",
        "Tritone", "Perfect 5th", "Minor 6th", "Major 6th", "Minor 7th", "Major 7th"};
    std::vector<std::string> intervalNamesFlat_ = {"1",  "♭2", "2",  "♭3", "3",  "4",
                                                   "♭5", "5",  "♭6", "6",  "♭7", "7"};
    std::vector<std::string> intervalNamesSharp_ = {"1",  "♯1", "2",  "♯2", "3",  "4",
                                                    "♯4", "5",  "♯5", "6",  "♯6", "7"};

    // Filled once by the constructor and returned by reference from the scale getters.
    RelativeTable basicRelative;
    RelativeTable combinedRelative;
    std::vector<int> minorRelative;
    ChordPatterns patterns_;
    Value progressions_;
};

} // namespace veltano::fake
