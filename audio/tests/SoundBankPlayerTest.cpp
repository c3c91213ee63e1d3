// The sampler's bookkeeping and rules: velocities, the concert A it accepts, which program a
// sound name loads, effect amounts, the notes it tracks, and a bank that cannot be read.

#include "SoundTestKit.h"

#include "audio/SoundBankPlayer.h"

#include <limits>

namespace veltano::test {
namespace {

// Stands for a NaN gain or amount: the rows expect it to give no velocity, a zero reverb and
// distortion, and a refused note.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Builds the player on the offline system with the context's store and notification center, then
// picks the sound; the range test writes the stored concert A before calling this.
std::shared_ptr<SoundBankPlayer> makePlayer(OfflineSound& s, const std::string& name) {
    auto p = SoundBankPlayer::create({s.system, &s.context->store_, &s.context->center});
    p->setInstrument(name);
    return p;
}

// The rows show truncation rather than rounding: 0.5 × 127 = 63.5 expects 63, and 0.8 × 127 =
// 101.6 expects 101. Results below 1, including zero and negative gains, rise to 1, and infinity
// caps at 127.
TEST(SoundBankPlayerRules, VelocityIsGainTimes127WithinOneTo127) {
    const struct {
        float gain;
        std::optional<int> velocity;
    } rows[] = {{0.5f, 63}, {0.8f, 101},          {1.0f, 127},
                {0.0f, 1},  {-0.3f, 1},           {2.0f, 127},
                {0.01f, 1}, {kNaN, std::nullopt}, {std::numeric_limits<float>::infinity(), 127}};
    for (const auto& row : rows) {
        EXPECT_EQ(SoundBankPlayer::velocityForGain(row.gain), row.velocity) << row.gain;
    }
}

// Only 410 to 470 inclusive is kept; 0, 409.9, 470.1 and NaN all start at 440. Each row gets a
// fresh OfflineSound so no stored value carries over.
TEST(SoundBankPlayerRules, StoredConcertAOutsideItsRangeStartsAt440) {
    const struct {
        double stored;
        float used;
    } rows[] = {{0, 440},   {409.9, 440}, {470.1, 440}, {std::nan(""), 440},
                {410, 410}, {470, 470},   {445, 445}};
    for (const auto& row : rows) {
        OfflineSound s;
        s.context->store_.setReal("referenceFrequency", row.stored);
        auto p = makePlayer(s, "Ukulele");
        EXPECT_FLOAT_EQ(p->referenceFrequency(), row.used) << row.stored;
    }
}

// Balalaika shares the ukulele's program 5, so the last sound name stays "Ukulele", which shows
// nothing reloaded; Theremin switches to program 0 and the engine keeps running.
TEST(SoundBankPlayerRules, SoundNamesChooseProgramsAndSharedProgramsLoadOnce) {
    OfflineSound s;
    auto p = makePlayer(s, "Ukulele");
    EXPECT_EQ(p->currentSoundBank(), 5);
    EXPECT_TRUE(p->isEngineRunning());
    p->setSoundBank("Balalaika"); // the ukulele program: nothing reloads
    EXPECT_EQ(p->lastSoundName(), "Ukulele");
    p->setSoundBank("Theremin");
    EXPECT_EQ(p->currentSoundBank(), 0);
    EXPECT_EQ(p->lastSoundName(), "Theremin");
    EXPECT_TRUE(p->isEngineRunning());
}

TEST(SoundBankPlayerRules, EffectAmountsAreClamped) {
    OfflineSound s;
    auto p = makePlayer(s, "Electric");
    const struct {
        float reverb, wet;
    } reverbRows[] = {{1.5f, 100}, {-0.2f, 0}, {0.25f, 25}, {kNaN, 0}};
    for (const auto& row : reverbRows) {
        p->setReverb(row.reverb);
        EXPECT_FLOAT_EQ(p->reverbValue(), row.wet) << row.reverb;
    }
    // An overall amount of 1.0 records a pre-gain of 0.5 and a distortion value of 20.
    p->setDistortionWithOverall(1.0f);
    EXPECT_FLOAT_EQ(p->distortionPreGain(), 0.5f);
    EXPECT_FLOAT_EQ(p->distortionValue(), 20.0f);
    p->setDistortionWithGain(1.0f, 0.5f); // leaves the recorded amount alone
    EXPECT_FLOAT_EQ(p->distortionValue(), 20.0f);
    p->setDistortionWithOverall(kNaN);
    EXPECT_FLOAT_EQ(p->distortionValue(), 0.0f);
}

TEST(SoundBankPlayerRules, TracksNotesAndRefusesNumbersOutOfRange) {
    OfflineSound s;
    auto p = makePlayer(s, "Ukulele");
    p->noteOn(60, 0.5f);
    EXPECT_EQ(p->playingNotes().count(60), 1u);
    p->noteOff(60);
    EXPECT_TRUE(p->playingNotes().empty());
    // Note numbers 200, -3 and 129, and a NaN gain on 61, must leave nothing tracked.
    for (int bad : {200, -3, 129}) {
        p->noteOn(bad, 0.5f);
    }
    p->noteOn(61, kNaN);
    EXPECT_TRUE(p->playingNotes().empty());
    p->noteOn(62, 0.5f);
    p->queueNote(64, 0.5f);
    // The queued note has to go as well as the playing one.
    p->allNotesOff();
    EXPECT_TRUE(p->playingNotes().empty());
    EXPECT_EQ(p->queuedNoteCount(), 0u);
}

TEST(SoundBankPlayerRules, AudioInterruptionEndingWithResumeRestarts) {
    OfflineSound s;
    auto p = makePlayer(s, "Ukulele");
    const struct {
        std::optional<std::int64_t> type, options;
        bool running;
    } rows[] = {{1, 1, false},
                {0, 0, false},
                {std::nullopt, 1, false},
                {0, std::nullopt, false},
                {0, 1, true}};
    for (const auto& row : rows) {
        // The engine is shut down before each row, so a running engine can only come from the
        // interruption handler; only type 0 with options 1 restarts it.
        p->shutdownEngine();
        p->handleAudioInterruption(row.type, row.options);
        EXPECT_EQ(p->isEngineRunning(), row.running);
    }
}

TEST(SoundBankPlayerRules, MissingBankIsSilentWithAStatus) {
    // An unreadable bank leaves the engine stopped, puts the path in the status, renders silence
    // and gives -1 for a percussion slot.
    OfflineSound s("/nonexistent/Bank.sf2");
    auto p = makePlayer(s, "Ukulele");
    EXPECT_FALSE(p->isEngineRunning());
    EXPECT_NE(s.system->bankStatus().find("/nonexistent/Bank.sf2"), std::string::npos);
    p->noteOn(69, 1.0f);
    const auto out = s.render(0.2);
    EXPECT_EQ(rms(leftOf(out)), 0.0);
    EXPECT_EQ(s.system->percussionSlot("Kick"), -1);
}

} // namespace
} // namespace veltano::test
