// The tuner's reading without its screen: known notes, octaves and cents first, then a sweep over
// the keyboard for several reference A's; the band and the string for each instrument's tuning;
// the median of the last five readings; and the display clearing a second after the last reading.

#include "tuner/TunerReading.h"
#include "tuner/RecentPitches.h"
#include "tuner/TunerSilence.h"

#include "theory/InstrumentToolsModel.h"
#include "theory/tests/FakeTheoryContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace veltano {
namespace {

constexpr double kRate = 44100; // Hz

TEST(TunerReading, KnownNotesOctavesAndCents) {
    struct Row {
        double hz;
        double ref;
        int midi;
        int pitchClass;
        int octave;
        double cents;
        int dialCents;
    };
    const Row rows[] = {
        {440.00, 440, 69, 9, 4, 0.0, 0},        // A4 in tune
        {442.00, 440, 69, 9, 4, 7.851, 7},      // A4 sharp
        {442.00, 442, 69, 9, 4, 0.0, 0},        // in tune with A at 442 Hz
        {415.00, 415, 69, 9, 4, 0.0, 0},        // baroque pitch
        {445.00, 440, 69, 9, 4, 19.562, 19},    // truncated, not rounded, on the dial
        {430.00, 440, 69, 9, 4, -39.800, -39},  // flat
        {329.63, 440, 64, 4, 4, 0.013, 0},      // E4, the ukulele's second string
        {261.63, 440, 60, 0, 4, 0.029, 0},      // C4
        {258.00, 440, 60, 0, 4, -24.159, -24},  // C4 flat: still octave 4, the note's own
        {250.00, 440, 59, 11, 3, 21.309, 21},   // B3 sharp: octave 3
        {493.88, 440, 71, 11, 4, -0.012, 0},    // B4, the last note of octave 4
        {523.25, 440, 72, 0, 5, -0.004, 0},     // C5 starts octave 5
        {466.16, 440, 70, 10, 4, -0.014, 0},    // A♯4
        {452.00, 440, 69, 9, 4, 46.583, 46},    // just under half way to A♯4
        {454.00, 440, 70, 10, 4, -45.773, -45}, // just over it
        {880.00, 440, 81, 9, 5, 0.0, 0},        // A5
        {82.41, 440, 40, 4, 2, 0.065, 0},       // E2, the guitar's sixth string
        {41.20, 440, 28, 4, 1, -0.145, 0},      // E1, the bass's fourth string
        {4186.01, 440, 108, 0, 8, 0.0004, 0},   // C8
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.hz << " Hz with A = " << row.ref << " Hz");
        const auto r = readPitch(row.hz, row.ref);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->midiNote, row.midi);
        EXPECT_EQ(r->pitchClass, row.pitchClass);
        EXPECT_EQ(r->octave, row.octave);
        EXPECT_NEAR(r->cents, row.cents, 0.001);
        EXPECT_EQ(r->dialCents(), row.dialCents);
        EXPECT_FALSE(r->stringNumber);
    }
}

// Every note from A0 to C8, from 49 cents flat to 49 sharp, reads as that note and those cents,
// whatever the reference A.
TEST(TunerReading, SweepsTheKeyboardForEveryReference) {
    for (double ref : {415.0, 432.0, 440.0, 442.0, 466.0}) {
        for (int midi = 21; midi <= 108; ++midi) { // A0 … C8
            for (int cents = -49; cents <= 49; cents += 7) {
                const double hz = ref * std::pow(2.0, (midi - 69) / 12.0 + cents / 1200.0);
                const auto r = readPitch(hz, ref);
                ASSERT_TRUE(r);
                ASSERT_EQ(r->midiNote, midi) << hz << " Hz, A = " << ref;
                ASSERT_NEAR(r->cents, cents, 0.001) << hz << " Hz, A = " << ref;
                ASSERT_EQ(r->pitchClass + (r->octave + 1) * 12, midi);
            }
        }
    }
}

TEST(TunerReading, OnlyPositiveFiniteFrequenciesRead) {
    for (double hz : {0.0, -440.0, std::numeric_limits<double>::quiet_NaN(),
                      std::numeric_limits<double>::infinity()}) {
        EXPECT_FALSE(readPitch(hz, 440)) << hz;
    }
    // Below MIDI 0 the note still has a pitch class from 0 to 11, and its octave counts down.
    const auto low = readPitch(6.875, 440); // A-2, three semitones below MIDI 0
    ASSERT_TRUE(low);
    EXPECT_EQ(low->midiNote, -3);
    EXPECT_EQ(low->pitchClass, 9);
    EXPECT_EQ(low->octave, -2);
}

// Open notes as tuned, the table's order (lowest entry first; string 1 is the last entry).
const std::vector<int> TUNING_GCEA = {67, 60, 64, 69};         // G4 C4 E4 A4
const std::vector<int> TUNING_LOW_G = {55, 60, 64, 69};        // G3 C4 E4 A4
const std::vector<int> TUNING_GCEA_RETUNED = {68, 60, 64, 64}; // G♯4 C4 E4 E4: G up 1, A down 5
const std::vector<int> TUNING_BARITONE = {50, 55, 59, 64};     // D3 G3 B3 E4
const std::vector<int> TUNING_STANDARD_GUITAR = {40, 45, 50, 55, 59, 64};  // E2 A2 D3 G3 B3 E4
const std::vector<int> TUNING_SEVEN_STRING = {35, 40, 45, 50, 55, 59, 64}; // B1 E2 … E4
const std::vector<int> TUNING_BASS = {28, 33, 38, 43};                     // E1 A1 D2 G2
const std::vector<int> TUNING_FIVE_STRING_BASS = {23, 28, 33, 38, 43};     // B0 E1 A1 D2 G2
const std::vector<int> TUNING_OPEN_G_BANJO = {67, 50, 55, 59, 62}; // G4 (short string) D3 G3 B3 D4
const std::vector<int> TUNING_MANDOLIN = {55, 62, 69, 76};         // G3 D4 A4 E5
const std::vector<int> NO_STRINGS = {};

TEST(TunerReading, BandAndStringForEachInstrument) {
    struct Pluck {
        double hz;
        int string; // 0: no string sounds it
    };
    struct Row {
        const char* name;
        const std::vector<int>& strings;
        int bandNote;
        double lowBound; // Hz at 44100 Hz with A = 440 Hz
        std::vector<Pluck> plucks;
    };
    const Row rows[] = {
        {"GCEA ukulele",
         TUNING_GCEA,
         58,
         kRate / 256,
         {{392.00, 4}, {261.63, 3}, {329.63, 2}, {440.00, 1}, {445.00, 1}, {293.66, 0}}},
        {"low-G ukulele", TUNING_LOW_G, 53, kRate / 256, {{196.00, 4}, {392.00, 0}}},
        // E4 sounds on two strings: the first entry that sounds it names it.
        {"retuned ukulele",
         TUNING_GCEA_RETUNED,
         58,
         kRate / 256,
         {{415.30, 4}, {329.63, 2}, {440.00, 0}}},
        {"baritone ukulele", TUNING_BARITONE, 48, kRate / 512, {{146.83, 4}, {329.63, 1}}},
        {"guitar",
         TUNING_STANDARD_GUITAR,
         38,
         kRate / 1024,
         {{82.41, 6},
          {110.00, 5},
          {146.83, 4},
          {196.00, 3},
          {246.94, 2},
          {329.63, 1},
          {164.81, 0}}},
        {"7-string guitar", TUNING_SEVEN_STRING, 33, kRate / 1024, {{61.74, 7}, {329.63, 1}}},
        {"bass", TUNING_BASS, 26, kRate / 2048, {{41.20, 4}, {98.00, 1}, {82.41, 0}}},
        {"5-string bass", TUNING_FIVE_STRING_BASS, 21, kRate / 2048, {{30.87, 5}, {98.00, 1}}},
        {"banjo",
         TUNING_OPEN_G_BANJO,
         48,
         kRate / 512,
         {{146.83, 4}, {196.00, 3}, {293.66, 1}, {392.00, 5}, {440.00, 0}}},
        {"mandolin", TUNING_MANDOLIN, 53, kRate / 256, {{196.00, 4}, {659.26, 1}}},
        {"no strings", NO_STRINGS, kDefaultBandNote, kRate / 2048, {{440.00, 0}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(tunerBandNote(row.strings), row.bandNote);
        EXPECT_FLOAT_EQ(tunerLowBound(row.strings, kRate, 440), static_cast<float>(row.lowBound));
        for (const Pluck& pluck : row.plucks) {
            SCOPED_TRACE(pluck.hz);
            const auto r = readPitch(pluck.hz, 440, row.strings);
            ASSERT_TRUE(r);
            EXPECT_EQ(r->stringNumber.value_or(0), pluck.string);
        }
    }
    // The reference A moves the strings with the notes: with A at 415 Hz, 415 Hz is string 1.
    EXPECT_EQ(readPitch(415.0, 415, TUNING_GCEA)->stringNumber, 1);
    EXPECT_EQ(readPitch(415.0, 440, TUNING_GCEA)->stringNumber, std::nullopt);
}

// The strings as an engine sounds them: the banjo's short fifth string starts at the fifth fret,
// so it sounds G4 though its table entry holds D4; a retuning moves it like any other string.
TEST(TunerReading, SoundingOpenStringsNameTheStringsAsTheySound) {
    struct Pluck {
        double hz;
        int string; // 0: no string sounds it
    };
    struct Row {
        const char* instrument;
        std::vector<int> retuning; // semitones per entry
        std::vector<int> sounding;
        std::vector<Pluck> plucks;
    };
    const Row rows[] = {
        {"Banjo",
         {},
         {67, 50, 55, 59, 62}, // G4 D3 G3 B3 D4
         {{392.00, 5}, {146.83, 4}, {196.00, 3}, {246.94, 2}, {293.66, 1}}},
        {"Banjo",
         {-2, 0, 0, 0, 0},
         {65, 50, 55, 59, 62}, // F4 D3 G3 B3 D4: the short string down a tone
         {{349.23, 5}, {392.00, 0}, {293.66, 1}}},
        {"Electric Guitar",
         {},
         {40, 45, 50, 55, 59, 64}, // E2 A2 D3 G3 B3 E4
         {{82.41, 6}, {110.00, 5}, {146.83, 4}, {196.00, 3}, {246.94, 2}, {329.63, 1}}},
        {"Electric Guitar",
         {-2, 0, 0, 0, 0, 0},
         {38, 45, 50, 55, 59, 64}, // drop D
         {{73.42, 6}, {82.41, 0}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.instrument);
        fake::FakeTheoryContext context;
        InstrumentToolsModel engine(row.instrument, context);
        for (std::size_t i = 0; i < row.retuning.size(); ++i) {
            engine.setStringNoteModifierForString(static_cast<int>(i), row.retuning[i]);
        }
        const std::vector<int> strings = soundingOpenStrings(engine);
        EXPECT_EQ(strings, row.sounding);
        for (const Pluck& pluck : row.plucks) {
            SCOPED_TRACE(pluck.hz);
            const auto r = readPitch(pluck.hz, 440, strings);
            ASSERT_TRUE(r);
            EXPECT_EQ(r->stringNumber.value_or(0), pluck.string);
        }
    }
}

TEST(RecentPitches, MedianOfTheLastFive) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        const char* name;
        std::vector<double> readings; // Hz, in the order heard
        double median;                // Hz
        int kept;
    };
    const Row rows[] = {
        {"none", {}, 0, 0},
        {"one", {440}, 440, 1},
        {"even count: the mean of the middle two", {440, 442}, 441, 2},
        {"an octave slip among three", {400, 800, 401}, 401, 3},
        {"even count with an outlier", {440, 441, 880, 442}, 441.5, 4},
        {"one stray reading among five", {440, 440.5, 2000, 439.5, 440.2}, 440.2, 5},
        {"two stray readings among five", {440, 55, 441, 3000, 440.6}, 440.6, 5},
        {"only the last five count", {100, 200, 300, 400, 500, 600, 700}, 500, 5},
        {"the oldest drops out", {880, 880, 880, 440, 441, 442, 443, 444}, 442, 5},
        {"no reading is not kept", {440, 0, -5, nan, 442}, 441, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RecentPitches recent;
        double returned = 0;
        for (double hz : row.readings) {
            returned = recent.add(hz);
        }
        EXPECT_DOUBLE_EQ(recent.median(), row.median);
        EXPECT_DOUBLE_EQ(returned, row.median);
        EXPECT_EQ(recent.count(), row.kept);
        recent.clear();
        EXPECT_EQ(recent.count(), 0);
        EXPECT_EQ(recent.median(), 0);
        EXPECT_EQ(recent.add(330), 330); // a fresh start after clearing
    }
}

TEST(TunerSilence, ClearsASecondAfterTheLastReading) {
    using Ms = TunerSilence::Ms;
    const Ms t0{5'000'000}; // a steady clock's time, far from its origin
    TunerSilence silence;
    EXPECT_EQ(silence.timeLeft(t0), Ms::zero()); // nothing heard: nothing to keep
    silence.heard(t0);
    EXPECT_EQ(silence.timeLeft(t0), Ms{1000});
    EXPECT_EQ(silence.timeLeft(t0 + Ms{400}), Ms{600});
    EXPECT_EQ(silence.timeLeft(t0 + Ms{999}), Ms{1});
    EXPECT_EQ(silence.timeLeft(t0 + Ms{1000}), Ms::zero());
    EXPECT_EQ(silence.timeLeft(t0 + Ms{5000}), Ms::zero());
    // Each reading starts the second again.
    silence.heard(t0 + Ms{800});
    EXPECT_EQ(silence.timeLeft(t0 + Ms{1000}), Ms{800});
    EXPECT_EQ(silence.timeLeft(t0 + Ms{1799}), Ms{1});
    EXPECT_EQ(silence.timeLeft(t0 + Ms{1800}), Ms::zero());
    // A time before the last reading never stretches the second.
    EXPECT_EQ(silence.timeLeft(t0), Ms{1000});
    // Once cleared, nothing is kept until the next reading.
    silence.reset();
    EXPECT_EQ(silence.timeLeft(t0 + Ms{900}), Ms::zero());
    silence.heard(t0 + Ms{900});
    EXPECT_EQ(silence.timeLeft(t0 + Ms{1500}), Ms{400});
}

} // namespace
} // namespace veltano
