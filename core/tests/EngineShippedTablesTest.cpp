// The theory engine on the data tables we ship: the best voicings of common chords on the real
// instruments, every chord type playable and named from its own notes, inversions named with a
// slash, and scales, keys and progressions over every scale.

#include "core/VeltanoSharedData.h"
#include "platform/KeyValueStore.h"
#include "platform/ManualMainQueue.h"
#include "platform/PropertyList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace veltano;

namespace {

// Runs the theory engine against the shipped tables through one VeltanoSharedData built offline
// for the whole suite. Each test picks an instrument through engine(), then checks first voicings
// against expected frets, names found voicings back from their notes, and checks detective names,
// note spellings, scale layouts and degree chords across keys. SetUp resets advanced mode,
// inversions, chord type and key before every test, since the shared object outlives each one. X
// marks an unplayed string in fret lists.
constexpr int X = Chord::kNotPlayed;

class ShippedEngine : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Static, so the clock lives as long as the suite's shared object that is built with it.
        static ManualClock clock;
        shared = new VeltanoSharedData(SharedDataEnvironment::offline(VELTANO_TABLES_DIR, clock));
    }
    static void TearDownTestSuite() {
        delete shared;
        // Nulled so no later use sees a deleted object.
        shared = nullptr;
    }
    // Only these four settings are put back; any other state a test changes stays on the shared
    // object for later tests.
    void SetUp() override {
        shared->settings().setAdvanced(false);
        shared->settings().setShowInversions(false);
        shared->setChordType("Major");
        shared->setCurrentKey("C");
    }
    // Makes the instrument current before returning its engine. The reference is taken from a
    // temporary shared_ptr, so it stays valid only while shared keeps its own owner of that
    // engine.
    static InstrumentToolsModel& engine(const std::string& instrument) {
        shared->setCurrentInstrument(instrument);
        return *shared->getInstrumentModel(instrument);
    }
    static VeltanoSharedData* shared;
};

VeltanoSharedData* ShippedEngine::shared = nullptr;

/// Whether writing the chord from `root` needs two signs or F♭, C♭, E♯, B♯ for one of its notes.
bool writtenAwkwardly(const ChordDefinition& definition, const std::string& root) {
    // Only positions whose noteArray entry is positive are checked; a name that parseNoteSpelling
    // cannot read counts as not awkward.
    for (int p = 0; p < definition.count(); ++p) {
        const auto note = parseNoteSpelling(definition.spelledNoteName(p, root));
        if (definition.noteArray().intAtIndexWithIndex(p) > 0 && note && isAwkwardSpelling(*note)) {
            return true;
        }
    }
    return false;
}

// Gives one entry per string, X for an unplayed one, so a voicing can be compared whole with an
// expected fret list.
std::vector<int> fretsOf(const Chord& c) {
    std::vector<int> frets;
    for (int i = 0; i < c.count(); ++i) {
        frets.push_back(c.noteAtIndex(i));
    }
    return frets;
}

} // namespace

// For each case the engine's first voicing must have exactly the expected frets and label, the
// label being empty in root position and the slash bass otherwise, as with G on the baritone
// ukulele.
TEST_F(ShippedEngine, BestVoicingsOfCommonChords) {
    struct Case {
        const char* instrument;
        const char* root;
        const char* type;
        std::vector<int> frets;
        const char* label;
    };
    const Case cases[] = {
        // 67, 60, 64, 69 // G4 C4 E4 A4: re-entrant, named without a bass
        {"Ukulele", "C", "Major", {0, 0, 0, 3}, ""},
        {"Ukulele", "A", "Minor", {2, 0, 0, 0}, ""},
        {"Ukulele", "F", "Major", {2, 0, 1, 0}, ""},
        {"Ukulele", "G", "7th", {0, 2, 1, 2}, ""},
        {"Electric Guitar", "E", "Major", {0, 2, 2, 1, 0, 0}, ""}, // 40, 45, 50, 55, 59, 64
        {"Electric Guitar", "C", "Major", {X, 3, 2, 0, 1, 0}, ""},
        {"Electric Guitar", "F", "Major", {1, 3, 3, 2, 1, 1}, ""},
        {"Electric Guitar", "A", "Minor", {X, 0, 2, 2, 1, 0}, ""},
        {"Baritone Ukulele", "D", "Major", {0, 2, 3, 2}, ""}, // 50, 55, 59, 64 // D3 G3 B3 E4
        {"Baritone Ukulele", "G", "Major", {0, 0, 0, 3}, "/D"},
        // 62, 50, 55, 59, 62: the short string is open at its fifth fret
        {"Banjo", "G", "Major", {5, 0, 0, 0, 0}, ""},
        {"Banjo", "G", "7th", {5, 0, 0, 0, 3}, ""},
        {"Banjo", "C", "Major", {5, 2, 0, 1, 2}, ""},
        {"Mandolin", "G", "Major", {0, 0, 2, 3}, ""}, // 55, 62, 69, 76 // G3 D4 A4 E5
    };
    for (const Case& c : cases) {
        auto& model = engine(c.instrument);
        // The key follows the root, so a label such as /D is written in that key.
        shared->setCurrentKey(c.root);
        const auto voicings = model.chordsForNoteName(c.root, c.type, 0, model.numberOfStrings());
        ASSERT_FALSE(voicings->empty()) << c.instrument << " " << c.root << " " << c.type;
        EXPECT_EQ(fretsOf(voicings->front()), c.frets)
            << c.instrument << " " << c.root << " " << c.type;
        // name() holds only the suffix after the chord symbol; VoicingsAChordBookShows joins the
        // two.
        EXPECT_EQ(voicings->front().name(), c.label)
            << c.instrument << " " << c.root << " " << c.type;
    }
}

// Each case asks whether one exact voicing is found with rootless and mutedInner set as given.
// Paired cases show that the flag alone lets the shape in: the ukulele A9 0 1 0 2 appears only
// with rootless, and C6 8 x 7 9 8 x only with mutedInner.
TEST_F(ShippedEngine, VoicingsAChordBookShows) {
    struct Case {
        const char* instrument;
        const char* root;
        const char* type;
        bool rootless;
        bool mutedInner;
        std::vector<int> frets;
        bool present;
        const char* chord;
    };
    const Case cases[] = {
        {"Electric Guitar", "C", "13th", false, false, {8, 10, 8, 9, 10, 8}, true, "C13"},
        {"Electric Guitar", "C", "6th", false, false, {X, 3, 2, 2, 1, 0}, true, "C6"},
        {"Ukulele", "A", "Minor 6th", false, false, {2, 0, 2, 0}, true, "Am6"},
        {"Ukulele", "A", "9th", true, false, {0, 1, 0, 2}, true, "A9 (no root)"},
        {"Ukulele", "A", "9th", false, false, {0, 1, 0, 2}, false, ""},
        {"Electric Guitar", "C", "6th", false, true, {8, X, 7, 9, 8, X}, true, "C6"},
        {"Electric Guitar", "C", "6th", false, false, {8, X, 7, 9, 8, X}, false, ""},
        {"Electric Guitar", "C", "Diminished", false, true, {X, 3, 1, X, 1, 2}, true, "Cdim"},
        {"Electric Guitar", "C", "Diminished", false, false, {X, 3, 1, X, 1, 2}, false, ""},
    };
    for (const Case& c : cases) {
        auto& model = engine(c.instrument);
        shared->setCurrentKey(c.root);
        // knownNoteNumberForString is dereferenced, so every root here must be a name it knows;
        // the flags are set on the options afterwards.
        SearchOptions options = model.searchOptions(*model.knownNoteNumberForString(c.root), c.type,
                                                    0, model.numberOfStrings(), 99);
        options.rootless = c.rootless;
        options.mutedInner = c.mutedInner;
        const auto voicings = model.chordsForOptions(options);
        const auto found = std::find_if(voicings->begin(), voicings->end(),
                                        [&](const Chord& v) { return fretsOf(v) == c.frets; });
        ASSERT_EQ(found != voicings->end(), c.present) << c.instrument << " " << c.chord;
        if (c.present) {
            // The full label is the symbol plus the voicing's suffix: C6 with an empty suffix
            // gives C6, A9 with " (no root)" gives "A9 (no root)".
            EXPECT_EQ(model.chordSymbol(c.root, c.type) + found->name(), c.chord);
        }
        // Only voicings let in by a flag are named back, to show the detective accepts the shapes
        // the search offers.
        if (c.present && (c.rootless || c.mutedInner)) {
            // Chord Detective names the voicing's notes as the chord it was found for.
            MutableIntArray touched(model.numberOfStrings());
            // Each string gets -1 when unplayed, else its reference note plus the fret; on the
            // ukulele (67, 60, 64, 69) the A9 0 1 0 2 gives 67, 61, 64, 71.
            for (std::size_t s = 0; s < c.frets.size(); ++s) {
                touched.setIntAtIndexWithIndex(
                    static_cast<int>(s),
                    c.frets[s] < 0
                        ? -1
                        : model.actualStringReferenceNote(static_cast<int>(s)) + c.frets[s]);
            }
            // The played notes in string order, with unplayed strings dropped.
            std::vector<int> notes;
            for (int s = 0; s < touched.count(); ++s) {
                if (const auto n = touched.intAtIndexWithIndex(s); n >= 0) {
                    notes.push_back(static_cast<int>(n));
                }
            }
            // The case's rootless flag is passed on, and a record counts only if its type, root
            // and rootless flag all match the case.
            const auto records = model.chordRecogniserRaw(notes, c.rootless);
            const bool named = std::any_of(records.begin(), records.end(), [&](const auto& r) {
                return r.modifier == c.type && r.rootName == c.root && r.rootless == c.rootless;
            });
            EXPECT_TRUE(named) << c.instrument << " " << c.chord;
        }
    }
    // The ukulele's A9 without its root is its easiest: first.
    auto& uke = engine("Ukulele");
    // 9 is A, counting from C as 0 like the root loops below, and 4 is the ukulele's string count.
    SearchOptions a9 = uke.searchOptions(9, "9th", 0, 4, 99);
    a9.rootless = true;
    EXPECT_EQ(fretsOf(uke.chordsForOptions(a9)->front()), (std::vector<int>{0, 1, 0, 2}));
}

TEST_F(ShippedEngine, UkuleleAgreesWithTheChordChartsOnTheFirstShape) {
    // The first shape the common ukulele chord charts print for each major, minor, 7th and minor
    // 7th chord (67, 60, 64, 69 // G4 C4 E4 A4). Charts differ among themselves, so the engine's
    // first voicing must match on most, not all: at least 70 % of them.
    struct Row {
        const char* root;
        const char* type;
        std::vector<int> frets;
    };
    const Row chart[] = {
        {"C", "Major", {0, 0, 0, 3}},      {"C♯", "Major", {1, 1, 1, 4}},
        {"D", "Major", {2, 2, 2, 0}},      {"E♭", "Major", {0, 3, 3, 1}},
        {"E", "Major", {4, 4, 4, 2}},      {"F", "Major", {2, 0, 1, 0}},
        {"F♯", "Major", {3, 1, 2, 1}},     {"G", "Major", {0, 2, 3, 2}},
        {"A♭", "Major", {1, 3, 4, 3}},     {"A", "Major", {2, 1, 0, 0}},
        {"B♭", "Major", {3, 2, 1, 1}},     {"B", "Major", {4, 3, 2, 2}},
        {"C", "Minor", {0, 3, 3, 3}},      {"C♯", "Minor", {1, 1, 0, 4}},
        {"D", "Minor", {2, 2, 1, 0}},      {"E♭", "Minor", {3, 3, 2, 1}},
        {"E", "Minor", {0, 4, 3, 2}},      {"F", "Minor", {1, 0, 1, 3}},
        {"F♯", "Minor", {2, 1, 2, 0}},     {"G", "Minor", {0, 2, 3, 1}},
        {"G♯", "Minor", {4, 3, 4, 2}},     {"A", "Minor", {2, 0, 0, 0}},
        {"B♭", "Minor", {3, 1, 1, 1}},     {"B", "Minor", {4, 2, 2, 2}},
        {"C", "7th", {0, 0, 0, 1}},        {"C♯", "7th", {1, 1, 1, 2}},
        {"D", "7th", {2, 2, 2, 3}},        {"E♭", "7th", {3, 3, 3, 4}},
        {"E", "7th", {1, 2, 0, 2}},        {"F", "7th", {2, 3, 1, 3}},
        {"F♯", "7th", {3, 4, 2, 4}},       {"G", "7th", {0, 2, 1, 2}},
        {"A♭", "7th", {1, 3, 2, 3}},       {"A", "7th", {0, 1, 0, 0}},
        {"B♭", "7th", {1, 2, 1, 1}},       {"B", "7th", {2, 3, 2, 2}},
        {"C", "Minor 7th", {3, 3, 3, 3}},  {"C♯", "Minor 7th", {1, 1, 0, 2}},
        {"D", "Minor 7th", {2, 2, 1, 3}},  {"E♭", "Minor 7th", {3, 3, 2, 4}},
        {"E", "Minor 7th", {0, 2, 0, 2}},  {"F", "Minor 7th", {1, 3, 1, 3}},
        {"F♯", "Minor 7th", {2, 4, 2, 4}}, {"G", "Minor 7th", {0, 2, 1, 1}},
        {"G♯", "Minor 7th", {1, 3, 2, 2}}, {"A", "Minor 7th", {0, 0, 0, 0}},
        {"B♭", "Minor 7th", {1, 1, 1, 1}}, {"B", "Minor 7th", {2, 2, 2, 2}},
    };
    auto& model = engine("Ukulele");
    int agreeing = 0;
    std::string differing;
    // Two checks per row: the chart shape must be somewhere among the voicings (hard), while only
    // agreement on the first voicing is counted.
    for (const Row& row : chart) {
        shared->setCurrentKey(row.root);
        const auto voicings = model.chordsForNoteName(row.root, row.type, 0, 4);
        ASSERT_FALSE(voicings->empty()) << row.root << " " << row.type;
        // Every chart shape is among the voicings offered.
        EXPECT_TRUE(std::any_of(voicings->begin(), voicings->end(),
                                [&](const Chord& v) { return fretsOf(v) == row.frets; }))
            << row.root << " " << row.type;
        if (fretsOf(voicings->front()) == row.frets) {
            ++agreeing;
        } else {
            // Collected only for the failure message.
            differing += std::string(" ") + row.root + " " + row.type + ";";
        }
    }
    const int rows = static_cast<int>(std::size(chart));
    // The 70 % rule in integers: with 48 rows, 34 must agree, since 33 × 100 = 3300 is below 70 ×
    // 48 = 3360.
    EXPECT_GE(agreeing * 100, 70 * rows) << agreeing << " of " << rows << "; not:" << differing;
}

TEST_F(ShippedEngine, DetectiveNamesWholeChordsFirst) {
    auto& model = engine("Ukulele");
    struct Case {
        const char* key;
        std::vector<int> notes;
        const char* names;
    };
    const Case cases[] = {
        // C E A: the whole triad first, then the 6th without its fifth; A C E: no 6th, since the
        // bass starts a whole chord.
        {"C", {60, 64, 69}, "Am/C, C6"},
        {"C", {57, 60, 64}, "Am"},
        {"C", {60, 63, 69}, "Adim/C, Cm6"},
        {"A", {60, 64, 67, 69}, "C6, Am7/C, D11 (no root), Fmaj9 (no root)"},
        // x 3 3 3 3 3: the 11th as players voice it, without its third.
        {"C", {48, 53, 58, 62, 67}, "C11, E♭maj13 (no root)"},
        {"A", {61, 64, 67, 71}, "C♯m7♭5, Em6/C♯, A9 (no root)"},
    };
    for (const Case& c : cases) {
        shared->setCurrentKey(c.key);
        // The expected strings list names in the recogniser's order, joined with ", ", so each
        // case fixes the ranking as well as the names.
        EXPECT_EQ(
            chordNameForArrayOfChords(model.chordRecogniserRaw(c.notes, true), shared->theory()),
            c.names);
    }
}

// With advanced and inversions on, the full table must have 36 types, and each type on each root 0
// to 11 must give at least one voicing on both instruments.
TEST_F(ShippedEngine, EveryChordTypeIsPlayableInEveryKey) {
    shared->settings().setAdvanced(true);
    shared->settings().setShowInversions(true);
    for (const char* instrument : {"Ukulele", "Electric Guitar"}) {
        auto& model = engine(instrument);
        const auto types = shared->allChordTypes();
        EXPECT_EQ(types->size(), 36u);
        for (const auto& type : *types) {
            for (int root = 0; root < 12; ++root) {
                EXPECT_FALSE(model.chordsForNote(root, type, 0, model.numberOfStrings())->empty())
                    << instrument << " " << type << " " << root;
            }
        }
    }
}

TEST_F(ShippedEngine, EveryChordTypeIsNamedFromItsOwnNotes) {
    auto& model = engine("Ukulele");
    const auto types = shared->allChordTypes();
    for (const auto& type : *types) {
        const auto definition = shared->getChordTypeDefinition(type);
        for (int root = 0; root < 12; ++root) {
            std::vector<int> notes;
            for (int i = 0; i < definition->count(); ++i) {
                // An entry of 1 lands on 48 + root, so each entry is the semitones above the root
                // plus one; the chord is built in close position from C3 upward.
                notes.push_back(48 + root +
                                static_cast<int>(definition->noteArray().intAtIndexWithIndex(i)) -
                                1);
            }
            const std::string rootName = model.realNoteName(root);
            // The key is set to the root's own name, so the detective's first record should name
            // it that way.
            shared->setCurrentKey(rootName);
            const auto records = model.chordRecogniserRaw(notes);
            ASSERT_FALSE(records.empty());
            // The first record must be the chord type itself, not another reading of the same
            // notes.
            EXPECT_EQ(records.front().modifier, type) << rootName;
            // The root as the key names it, unless that name writes the chord with a note
            // players avoid (D♯ augmented's F♯♯) and the root's other name does not.
            std::string expected = rootName;
            if (writtenAwkwardly(*definition, rootName)) {
                // The loop does not stop at a match, so if several other names qualify, the last
                // one plainSpellings gives wins.
                for (const NoteSpelling& other : plainSpellings(root)) {
                    const std::string name = noteSpellingName(other);
                    if (name != rootName && !writtenAwkwardly(*definition, name)) {
                        expected = name;
                    }
                }
            }
            EXPECT_EQ(records.front().key, expected) << type;
        }
    }
}

TEST_F(ShippedEngine, FirstInversionsAreNamedWithTheirBassInAnyKey) {
    auto& model = engine("Ukulele");
    // In a key written with sharps. The bass is spelled from the root (D/F♯, never D/G♭), and a
    // root whose sharp name would write an E♯ or B♯ takes its flat name (A♭/C, not G♯/B♯).
    const std::pair<const char*, std::vector<std::string>> rows[] = {
        {"Major",
         {"C/E", "D♭/F", "D/F♯", "E♭/G", "E/G♯", "F/A", "F♯/A♯", "G/B", "A♭/C", "A/C♯", "B♭/D",
          "B/D♯"}},
        {"Minor",
         {"Cm/E♭", "C♯m/E", "Dm/F", "D♯m/F♯", "Em/G", "Fm/A♭", "F♯m/A", "Gm/B♭", "G♯m/B", "Am/C",
          "B♭m/D♭", "Bm/D"}},
    };
    for (const auto& [type, names] : rows) {
        // Semitones from root to third: 4 for Major, 3 for Minor.
        const int third = std::string(type) == "Major" ? 4 : 3;
        for (int root = 0; root < 12; ++root) {
            shared->setCurrentKey("F♯");
            // The third is put in the bass with fifth and root above it: root 2 (D) Major gives
            // 66, 69, 74, that is F♯ A D, expected as D/F♯.
            const int bass = 60 + (root + third) % 12;
            const std::vector<int> notes = {bass, bass + (7 - third), bass + (12 - third)};
            const std::string& expected = names[static_cast<std::size_t>(root)];
            const auto records = model.chordRecogniserRaw(notes);
            const bool named = std::any_of(records.begin(), records.end(), [&](const auto& r) {
                return r.modifier == type && r.name == expected;
            });
            EXPECT_TRUE(named) << type << " " << expected;
        }
    }
}

TEST_F(ShippedEngine, EveryScaleLiesOnTheNeckInEveryKey) {
    for (const char* instrument : {"Ukulele", "Electric Guitar", "Banjo"}) {
        auto& model = engine(instrument);
        // Each scale's intervals give the pitch classes every marked fret must fall on.
        for (const auto& [type, intervals] : shared->scaleIntervalsAdvanced()) {
            for (int key = 0; key < 12; ++key) {
                const auto layouts =
                    model.scalesForScaleType(key, type, -1, model.numberOfStrings());
                // At least two layouts per scale, key and instrument.
                ASSERT_GE(layouts.size(), 2u) << instrument << " " << type << " " << key;
                std::set<int> pitchClasses;
                for (const int v : intervals) {
                    // The absolute value is taken, so a negative interval gives the same pitch
                    // class as its positive.
                    pitchClasses.insert((key + std::abs(v)) % 12);
                }
                for (const Scale& layout : layouts) {
                    for (int s = 0; s < layout.count(); ++s) {
                        for (const auto v : layout.data()[static_cast<std::size_t>(s)].values()) {
                            // Values hold more than a fret, as Scale::isRoot shows, so
                            // Scale::fretOf decodes the fret before it is added to the string's
                            // reference note.
                            const int pc =
                                (model.actualStringReferenceNote(s) + Scale::fretOf(v)) % 12;
                            EXPECT_TRUE(pitchClasses.count(pc)) << instrument << " " << type;
                        }
                    }
                }
            }
        }
    }
}

TEST_F(ShippedEngine, KeysPatternsAndFollowingChords) {
    auto& model = engine("Ukulele");
    for (const char* scale : {"Major", "Minor", "Harmonic Minor"}) {
        shared->setScaleType(scale);
        // From G, each of the three scales must give 46 chord patterns.
        EXPECT_EQ(model.chordPattern("G", scale).size(), 46u) << scale;
        for (int degree = 0; degree < 7; ++degree) {
            const auto offset =
                model.progressions()[scale]["Notes"].at(static_cast<std::size_t>(degree));
            // Each degree's root is G (7) plus that degree's offset in the progressions table,
            // wrapped into 0 to 11: an offset of 7 would give 14 % 12 = 2, D.
            const int root = (7 + static_cast<int>(offset.toInt())) % 12;
            const auto chords = model.nextLogicalChordsOfScale(scale, 7, root);
            ASSERT_FALSE(chords.empty()) << scale << " " << degree;
            EXPECT_FALSE(chords.front().empty()) << scale << " " << degree;
        }
    }
    shared->setScaleType("Major");
    shared->setCurrentKey("G");
    // From D (2) in G major the first logical next chord is G Major; the trailing space in the
    // chordOfScale result below is part of the expected string.
    EXPECT_EQ(model.nextLogicalChordsOfScale("Major", 7, 2).front(), "G Major");
    EXPECT_EQ(model.chordOfScale("Major", 7, 0, 7), "F♯o ");
}

TEST_F(ShippedEngine, DetectiveWritesNoNameWithAnAwkwardNote) {
    // Every inversion, in close position, of the common chords (the basic table's types of three
    // or four notes without a ninth) on every root, in a key written with flats and in one written
    // with sharps: no name the detective gives carries two signs or F♭, C♭, E♯, B♯.
    auto& model = engine("Ukulele");
    auto awkward = [](const std::string& text) {
        for (const char* avoided : {"♯♯", "♭♭", "F♭", "C♭", "E♯", "B♯"}) {
            if (text.find(avoided) != std::string::npos) {
                return true;
            }
        }
        return false;
    };
    int inversions = 0;
    for (const char* key : {"C", "G"}) {
        shared->setCurrentKey(key);
        for (const auto& type : *shared->allChordTypesBasic()) {
            const auto definition = shared->getChordTypeDefinition(type);
            // Reduced mod 12 and sorted, so the rotations below stack the tones in close position.
            std::vector<int> tones; // semitones above the root within the octave
            bool ninth = false;
            for (int p = 0; p < definition->count(); ++p) {
                tones.push_back(definition->semitonesOf(p) % 12);
                ninth = ninth || definition->degreeArray()[static_cast<std::size_t>(p)] == 9;
            }
            std::sort(tones.begin(), tones.end());
            // Only types of three or four tones with no ninth are taken.
            if (tones.size() < 3 || tones.size() > 4 || ninth) {
                continue;
            }
            for (int root = 0; root < 12; ++root) {
                for (std::size_t bass = 0; bass < tones.size(); ++bass) {
                    std::vector<int> notes;
                    // Rotates from the bass tone, raising tones that wrap past the end an octave:
                    // tones 0, 4, 7 on root 0 with bass 1 give 52, 55, 60, that is E G C.
                    for (std::size_t k = bass; k < bass + tones.size(); ++k) {
                        notes.push_back(48 + root + tones[k % tones.size()] +
                                        (k >= tones.size() ? 12 : 0));
                    }
                    ++inversions;
                    for (const auto& r : model.chordRecogniserRaw(notes)) {
                        for (const std::string& text :
                             {r.name, r.rootName, r.bassName, r.key.value_or("")}) {
                            EXPECT_FALSE(awkward(text))
                                << text << " for " << notes.front() << " " << type << " in " << key;
                        }
                    }
                }
            }
        }
    }
    // 600 per key is 12 roots times the summed tone counts of the qualifying types, so those
    // counts must add up to 50; a change to the basic table changes this number.
    EXPECT_EQ(inversions, 2 * 600);
}

TEST_F(ShippedEngine, DetectiveNamesChordsOnEachTuningWhateverTheOrder) {
    struct Case {
        const char* instrument;
        std::vector<int> frets; // X: string not touched
        const char* name;       // on the fretboard
        const char* raw;        // the same notes as notes: the lowest is the bass
    };
    const Case cases[] = {
        {"Ukulele", {0, 2, 3, 2}, "G", "G/D"}, // re-entrant: no bass on the fretboard
        {"Ukulele", {2, 0, 1, 0}, "F", "F/C"},
        {"Ukulele", {2, 0, 0, 0}, "Am", "Am/C"},
        {"Ukulele", {0, 0, 0, 3}, "C", "C"},
        {"Ukulele", {6, 4, 4, 4}, "C♯m", "C♯m/E"}, // the Am shape behind a capo at the fourth
        {"Baritone Ukulele", {0, 0, 0, 3}, "G/D", "G/D"},
        {"Electric Guitar", {X, 3, 2, 0, 1, 0}, "C", "C"},
        {"Electric Guitar", {3, 3, 2, 0, 1, 0}, "C/G", "C/G"},
        {"Electric Guitar", {3, 0, 2, 2, 2, 0}, "A7/G", "A7/G"},
        {"Electric Guitar", {X, X, 0, 2, 3, 2}, "D", "D"},
        {"Banjo", {5, 0, 0, 0, 0}, "G", "G/D"},
        {"Banjo", {5, 2, 0, 1, 2}, "C", "C/E"},
        {"Mandolin", {0, 0, 2, 3}, "G", "G"},
    };
    for (const Case& c : cases) {
        auto& model = engine(c.instrument);
        shared->setCurrentKey("C");
        // Two views of one chord: touched keeps string order with -1 for untouched strings, notes
        // keeps only the played pitches.
        MutableIntArray touched(model.numberOfStrings());
        std::vector<int> notes;
        for (std::size_t s = 0; s < c.frets.size(); ++s) {
            const int note =
                c.frets[s] < 0 ? -1
                               : model.actualStringReferenceNote(static_cast<int>(s)) + c.frets[s];
            touched.setIntAtIndexWithIndex(static_cast<int>(s), note);
            if (note >= 0) {
                notes.push_back(note);
            }
        }
        // The fretboard name comes from string order, so a re-entrant tuning can name no bass
        // where the plain note list does.
        EXPECT_EQ(chordNameForArrayOfChords(model.chordRecogniser(touched), shared->theory()),
                  c.name)
            << c.instrument;
        // Sorting first lets next_permutation visit every distinct order once, repeated notes
        // included; the raw name must be the same for each, the lowest note being the bass.
        std::sort(notes.begin(), notes.end());
        do {
            const auto records = model.chordRecogniserRaw(notes);
            ASSERT_FALSE(records.empty());
            EXPECT_EQ(records.front().name, c.raw) << c.instrument << " " << notes.front();
        } while (std::next_permutation(notes.begin(), notes.end()));
    }
}

TEST_F(ShippedEngine, ChordTonesAreSpelledFromTheirRoot) {
    auto& model = engine("Ukulele");
    shared->setCurrentKey("C"); // a key written with flats: no tone takes its flat name from it
    struct Case {
        const char* root;
        const char* type;
        std::vector<std::string> notes;
    };
    const Case cases[] = {
        {"D", "Major", {"D", "F♯", "A"}},      {"A", "Major", {"A", "C♯", "E"}},
        {"F♯", "Major", {"F♯", "A♯", "C♯"}},   {"E♭", "Minor", {"E♭", "G♭", "B♭"}},
        {"B♭", "7th", {"B♭", "D", "F", "A♭"}}, {"C♯", "Minor 7th ♭5", {"C♯", "E", "G", "B"}},
    };
    for (const Case& c : cases) {
        // "  1(D)    3(F♯)    5(A)  ": the notes between the parentheses.
        const std::string detail = model.chordDetailString(c.root, c.type);
        std::vector<std::string> notes;
        // Takes the text inside each pair of parentheses in order, so the expected notes also fix
        // their order.
        for (std::size_t open = detail.find('('); open != std::string::npos;
             open = detail.find('(', open + 1)) {
            notes.push_back(detail.substr(open + 1, detail.find(')', open) - open - 1));
        }
        EXPECT_EQ(notes, c.notes) << c.root << " " << c.type;
        const auto definition = shared->getChordTypeDefinition(c.type);
        const int root = *model.knownNoteNumberForString(c.root);
        std::vector<int> played;
        for (int i = 0; i < definition->count(); ++i) {
            // The chord's tones from middle C plus the root; semitonesOf gives each tone's
            // distance from the root.
            played.push_back(60 + root + definition->semitonesOf(i));
        }
        shared->setCurrentKey(c.root);
        // The names for played notes follow the first record, with the key set to the root, and
        // must match the detail string's spelling.
        EXPECT_EQ(model.playedNoteNames(played, &model.chordRecogniserRaw(played).front()), c.notes)
            << c.root << " " << c.type;
        // Back to C so the next case's detail string is read in the same key as the others.
        shared->setCurrentKey("C");
    }
}

TEST_F(ShippedEngine, ScalePositionsCrossStringsWithEachRootOnce) {
    shared->settings().setAdvanced(true);
    for (const char* instrument :
         {"Ukulele", "Electric Guitar", "Banjo", "Mandolin", "Bass Guitar", "Baritone Ukulele"}) {
        auto& model = engine(instrument);
        for (const auto& [type, intervals] : shared->scaleIntervalsAdvanced()) {
            for (int key = 0; key < 12; ++key) {
                const auto layouts =
                    model.scalesForScaleType(key, type, -1, model.numberOfStrings());
                // i + 1 < size leaves the last layout out, so only the positions before it must
                // cross strings and hold roots.
                for (std::size_t i = 0; i + 1 < layouts.size(); ++i) {
                    const Scale& position = layouts[i];
                    std::set<int> strings;
                    std::set<std::int64_t> roots;
                    for (int s = 0; s < position.count(); ++s) {
                        for (const auto v : position.data()[static_cast<std::size_t>(s)].values()) {
                            strings.insert(s);
                            if (Scale::isRoot(v)) {
                                // Keyed by value and string, so one root value on two strings
                                // counts as two roots.
                                roots.insert(v * 100 + s);
                            }
                        }
                    }
                    EXPECT_GE(strings.size(), 2u) << instrument << " " << type << " " << key;
                    // rootNotes() must equal the number of distinct root entries counted here, and
                    // there must be at least two.
                    EXPECT_EQ(position.rootNotes(), static_cast<int>(roots.size()))
                        << instrument << " " << type << " " << key;
                    EXPECT_GE(roots.size(), 2u) << instrument << " " << type << " " << key;
                }
            }
        }
    }
}

TEST_F(ShippedEngine, DegreeChordsOfSevenNoteScales) {
    auto& model = engine("Ukulele");
    shared->settings().setAdvanced(true);
    struct Case {
        const char* key;
        const char* scale;
        std::vector<std::string> triads;
        std::vector<std::string> sevenths;
    };
    const Case cases[] = {
        {"C",
         "Major",
         {"C", "Dm", "Em", "F", "G", "Am", "Bdim"},
         {"Cmaj7", "Dm7", "Em7", "Fmaj7", "G7", "Am7", "Bm7♭5"}},
        {"A", "Minor", {"Am", "Bdim", "C", "Dm", "Em", "F", "G"}, {}},
        {"C",
         "Harmonic Minor",
         {"Cm", "Ddim", "E♭aug", "Fm", "G", "A♭", "Bdim"},
         {"Cmmaj7", "Dm7♭5", "E♭maj7♯5", "Fm7", "G7", "A♭maj7", "Bdim7"}},
        {"C", "Lydian", {"C", "D", "Em", "F♯dim", "G", "Am", "Bm"}, {}},
        {"E♭", "Minor", {"E♭m", "Fdim", "G♭", "A♭m", "B♭m", "C♭", "D♭"}, {}},
        {"F♯", "Major", {"F♯", "G♯m", "A♯m", "B", "C♯", "D♯m", "E♯dim"}, {}},
        {"C", "Minor Pentatonic", {}, {}}, // not seven notes: no degree chords
        {"C", "Whole Tone", {}, {}},
    };
    for (const Case& c : cases) {
        shared->setScaleType(c.scale);
        shared->setCurrentKey(c.key);
        const int key = *model.knownNoteNumberForString(c.key);
        // Turns each degree's root and type into its symbol, as triads or, when seventh is set, as
        // sevenths.
        auto symbols = [&](bool seventh) {
            std::vector<std::string> out;
            for (const auto& [root, type] : model.degreeChordsOfScale(c.scale, key, seventh)) {
                out.push_back(model.chordSymbol(root, type));
            }
            return out;
        };
        EXPECT_EQ(symbols(false), c.triads) << c.key << " " << c.scale;
        // An empty sevenths list skips that check only; an empty triads list still requires no
        // degree chords, as for the pentatonic and whole tone scales.
        if (!c.sevenths.empty()) {
            EXPECT_EQ(symbols(true), c.sevenths) << c.key << " " << c.scale;
        }
    }
    // The chord patterns read the same chords, and borrowed chords are spelled by degree.
    shared->setScaleType("Major");
    shared->setCurrentKey("G");
    const auto patterns = model.chordPattern("G", "Major");
    // In G major the borrowed flat six is written E♭, and no pattern may use the sharp names D♯ or
    // A♯ for borrowed notes.
    const bool flatSix = std::any_of(patterns.begin(), patterns.end(), [](const std::string& p) {
        return p.find("E♭") != std::string::npos;
    });
    const bool sharps = std::any_of(patterns.begin(), patterns.end(), [](const std::string& p) {
        return p.find("D♯") != std::string::npos || p.find("A♯") != std::string::npos;
    });
    EXPECT_TRUE(flatSix);
    EXPECT_FALSE(sharps);
    const auto next = model.nextLogicalChordsOfScale("Major", 7, 2);
    EXPECT_NE(std::find(next.begin(), next.end(), "E♭ Major"), next.end());
    shared->setScaleType("Harmonic Minor");
    shared->setCurrentKey("C");
    // In C harmonic minor the fifth degree reads G and the seventh Bo, each with a trailing space.
    EXPECT_EQ(model.chordOfScale("Harmonic Minor", 5, 0, 0), "G ");
    EXPECT_EQ(model.chordOfScale("Harmonic Minor", 7, 0, 0), "Bo ");
}
