// The theory engine on the data tables we ship: the best voicings of common chords on the real
// instruments, every chord type playable and named from its own notes, inversions named with a
// slash, and scales, keys and progressions over every scale.

#include "core/VeltanoSharedData.h"
#include "platform/KeyValueStore.h"
#include "platform/ManualMainQueue.h"
#include "platform/PropertyList.h"

#include <gtest/gtest.h>

#include <set>

using namespace veltano;

namespace {

// Marks a string that is not played in the expected fret lists.
constexpr int X = Chord::kNotPlayed;

// One VeltanoSharedData serves the whole suite. It is built once from the shipped tables with an
// offline environment and a manual clock, and it is deleted after the last test. Because it is
// shared, SetUp restores advanced off, inversions off, Major and key C before each test, so one
// test's settings cannot change another's results.
class ShippedEngine : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static ManualClock clock;
        shared = new VeltanoSharedData(SharedDataEnvironment::offline(VELTANO_TABLES_DIR, clock));
    }
    static void TearDownTestSuite() {
        delete shared;
        shared = nullptr;
    }
    void SetUp() override {
        shared->settings().setAdvanced(false);
        shared->settings().setShowInversions(false);
        shared->setChordType("Major");
        shared->setCurrentKey("C");
    }
    // Makes the instrument current before fetching its model, so settings-dependent answers follow
    // that instrument.
    static InstrumentToolsModel& engine(const std::string& instrument) {
        shared->setCurrentInstrument(instrument);
        return *shared->getInstrumentModel(instrument);
    }
    static VeltanoSharedData* shared;
};

VeltanoSharedData* ShippedEngine::shared = nullptr;

// Collects the per-string values in string order; unplayed strings keep the kNotPlayed value, so
// they compare equal to X.
std::vector<int> fretsOf(const Chord& c) {
    std::vector<int> frets;
    for (int i = 0; i < c.count(); ++i) {
        frets.push_back(c.noteAtIndex(i));
    }
    return frets;
}

} // namespace

TEST_F(ShippedEngine, BestVoicingsOfCommonChords) {
    struct Case {
        const char* instrument;
        const char* root;
        const char* type;
        std::vector<int> frets;
        const char* label;
    };
    const Case cases[] = {
        {"Ukulele", "C", "Major", {0, 0, 0, 3}, ""}, // 67, 60, 64, 69 // G4 C4 E4 A4
        {"Ukulele", "A", "Minor", {2, 0, 0, 0}, "/C"},
        {"Ukulele", "F", "Major", {2, 0, 1, 0}, "/C"},
        {"Ukulele", "G", "7th", {0, 2, 1, 2}, "/D"},
        {"Electric Guitar", "E", "Major", {0, 2, 2, 1, 0, 0}, ""}, // 40, 45, 50, 55, 59, 64
        {"Electric Guitar", "C", "Major", {X, 3, 2, 0, 1, 0}, ""},
        {"Electric Guitar", "F", "Major", {1, 3, 3, 2, 1, 1}, ""},
        {"Electric Guitar", "A", "Minor", {X, 0, 2, 2, 1, 0}, ""},
        {"Baritone Ukulele", "D", "Major", {0, 2, 3, 2}, ""}, // 50, 55, 59, 64 // D3 G3 B3 E4
        {"Banjo", "G", "Major", {X, 0, 0, 0, 0}, "/D"},       // 62, 50, 55, 59, 62
    };
    for (const Case& c : cases) {
        auto& model = engine(c.instrument);
        // The key is set to the chord root first, because the expected inversion labels such as
        // "/C" are spelled in that key.
        shared->setCurrentKey(c.root);
        const auto voicings = model.chordsForNoteName(c.root, c.type, 0, model.numberOfStrings());
        ASSERT_FALSE(voicings->empty()) << c.instrument << " " << c.root << " " << c.type;
        EXPECT_EQ(fretsOf(voicings->front()), c.frets)
            << c.instrument << " " << c.root << " " << c.type;
        EXPECT_EQ(voicings->front().name(), c.label)
            << c.instrument << " " << c.root << " " << c.type;
    }
}

TEST_F(ShippedEngine, EveryChordTypeIsPlayableInEveryKey) {
    // Advanced types and inversions are turned on so that allChordTypes covers the full table of
    // 36. Each type must give at least one voicing for every root from 0 to 11.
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
                // Builds one note per definition entry, treating the stored value as a 1-based
                // offset from the root in octave 48. For root 2 and entries 1, 5 and 8 this gives
                // 50, 54 and 57. The recogniser's first record must then name exactly this type
                // and root.
                notes.push_back(48 + root +
                                static_cast<int>(definition->noteArray().intAtIndexWithIndex(i)) -
                                1);
            }
            const std::string rootName = model.realNoteName(root);
            shared->setCurrentKey(rootName);
            const auto records = model.chordRecogniserRaw(notes);
            ASSERT_FALSE(records.empty());
            EXPECT_EQ(records.front().modifier, type) << rootName;
            EXPECT_EQ(records.front().key, rootName) << type;
        }
    }
}

TEST_F(ShippedEngine, FirstInversionsAreNamedWithTheirBassInAnyKey) {
    auto& model = engine("Ukulele");
    for (const auto& [type, third] : {std::pair{"Major", 4}, std::pair{"Minor", 3}}) {
        for (int root = 0; root < 12; ++root) {
            shared->setCurrentKey("F♯");
            // Builds a first inversion with the third in the bass. For Major on root 0, the bass
            // is 64, the notes are 64, 67 and 72, and the expected key is "C/E " with the
            // recogniser's trailing space. The key is held at F♯ so that naming must not depend on
            // the current key.
            const int bass = 60 + (root + third) % 12;
            const std::vector<int> notes = {bass, bass + (7 - third), bass + (12 - third)};
            const std::string expected =
                model.realNoteName(root) + "/" + model.realNoteName(bass) + " ";
            const auto records = model.chordRecogniserRaw(notes);
            const bool named = std::any_of(records.begin(), records.end(), [&](const auto& r) {
                return r.modifier == type && r.key == expected;
            });
            EXPECT_TRUE(named) << type << " " << expected;
        }
    }
}

TEST_F(ShippedEngine, EveryScaleLiesOnTheNeckInEveryKey) {
    for (const char* instrument : {"Ukulele", "Electric Guitar", "Banjo"}) {
        auto& model = engine(instrument);
        for (const auto& [type, intervals] : shared->scaleIntervalsAdvanced()) {
            for (int key = 0; key < 12; ++key) {
                const auto layouts =
                    model.scalesForScaleType(key, type, -1, model.numberOfStrings());
                // At least two layouts are needed, one position and the all-notes layout. Every
                // fret in every layout must then sound a pitch class of the scale, computed as key
                // plus the absolute interval, modulo 12.
                ASSERT_GE(layouts.size(), 2u) << instrument << " " << type << " " << key;
                std::set<int> pitchClasses;
                for (const int v : intervals) {
                    pitchClasses.insert((key + std::abs(v)) % 12);
                }
                for (const Scale& layout : layouts) {
                    for (int s = 0; s < layout.count(); ++s) {
                        for (const auto v : layout.data()[static_cast<std::size_t>(s)].values()) {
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
        // The key is G, pitch class 7. Each degree's root is G shifted by the scale's "Notes"
        // offset for that degree. The first chord offered after each degree root must be
        // non-empty.
        EXPECT_EQ(model.chordPattern("G", scale).size(), 46u) << scale;
        for (int degree = 0; degree < 7; ++degree) {
            const auto offset =
                model.progressions()[scale]["Notes"].at(static_cast<std::size_t>(degree));
            const int root = (7 + static_cast<int>(offset.toInt())) % 12;
            const auto chords = model.nextLogicalChordsOfScale(scale, 7, root);
            ASSERT_FALSE(chords.empty()) << scale << " " << degree;
            EXPECT_FALSE(chords.front().empty()) << scale << " " << degree;
        }
    }
    shared->setScaleType("Major");
    shared->setCurrentKey("G");
    // In G Major, the first chord offered after A (pitch class 2) is the tonic.
    EXPECT_EQ(model.nextLogicalChordsOfScale("Major", 7, 2).front(), "G Major");
    EXPECT_EQ(model.chordOfScale("Major", 7, 0, 7), "F♯o ");
}
