// The metronome engine's rules: default patterns, the interval, beats announced one frame before
// they are due and measured from the fixed start, clicks handed over ahead at start + n × interval
// (rests counted, not sounded), tempo steps and the hold-repeat, and what stop and restarts
// withdraw.

#include "MetronomeTestKit.h"
#include "core/NotificationNames.h"

#include <gtest/gtest.h>

using namespace veltano;
using namespace veltano::test;

namespace {

// Each row pairs a bar length with its accents: type 0 opens a group and type 1 fills it. For
// example, 6 beats split into two groups of three, {0,1,1,0,1,1}, while 7 gets a single accent.
// The engine and MetronomePreset::defaultPattern must agree.
TEST(MetronomePattern, DefaultPatternsAccentEachGroup) {
    const struct {
        int beats;
        std::vector<int> pattern;
    } cases[] = {
        {1, {0}},
        {2, {0, 1}},
        {3, {0, 1, 1}},
        {4, {0, 1, 1, 1}},
        {5, {0, 1, 1, 1, 1}},
        {6, {0, 1, 1, 0, 1, 1}},
        {7, {0, 1, 1, 1, 1, 1, 1}},
        {8, {0, 1, 1, 1, 0, 1, 1, 1}},
        {9, {0, 1, 1, 0, 1, 1, 0, 1, 1}},
        {12, {0, 1, 1, 0, 1, 1, 0, 1, 1, 0, 1, 1}},
        {16, {0, 1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1}},
    };
    // One world is reused, so each call to setBeatsPerBar alone must rebuild the pattern.
    MetronomeWorld w;
    for (const auto& c : cases) {
        w.model->setBeatsPerBar(c.beats);
        EXPECT_EQ(w.model->newTickTypeArray(), c.pattern) << c.beats << " beats";
        EXPECT_EQ(MetronomePreset::defaultPattern(c.beats), c.pattern) << c.beats << " beats";
    }
}

// Every case fits interval = 240 / (bpm × noteDuration). For example, 320 and 16 give 240 / 5120 =
// 0.046875 s, and 20 and 2 give 240 / 40 = 6 s.
TEST(MetronomeModel, IntervalFollowsTempoAndNoteValue) {
    const struct {
        int bpm, noteDuration;
        double interval; // s
    } cases[] = {{120, 4, 0.5}, {120, 8, 0.25}, {320, 16, 0.046875}, {60, 1, 4.0}, {20, 2, 6.0}};
    MetronomeWorld w;
    for (const auto& c : cases) {
        w.model->setNoteDuration(c.noteDuration);
        w.model->setBPM(c.bpm);
        EXPECT_DOUBLE_EQ(w.model->timePerItem(), c.interval) << c.bpm << "/" << c.noteDuration;
    }
}

// bpm 500 becomes 320, 5 becomes 20, and 0 falls back to 120. A note value of 32 becomes 16, and 3
// or 0 become 4. Beats of 40 become 16, and 0 or -2 become 4. The pattern length follows the bar
// length every time.
TEST(MetronomeModel, ValuesOutsideTheirRangeAreMadeValid) {
    MetronomeWorld w;
    MetronomeModel& m = *w.model;
    const struct {
        int bpm, noteDuration, beats;
        int wantBpm, wantNote, wantBeats;
    } cases[] = {
        {500, 32, 40, 320, 16, 16}, {5, 3, 0, 20, 4, 4},      {0, 0, -2, 120, 4, 4},
        {320, 1, 1, 320, 1, 1},     {20, 12, 16, 20, 16, 16},
    };
    for (const auto& c : cases) {
        m.setBPM(c.bpm);
        m.setNoteDuration(c.noteDuration);
        m.setBeatsPerBar(c.beats);
        EXPECT_EQ(m.bpm(), c.wantBpm) << c.bpm;
        EXPECT_EQ(m.noteDuration(), c.wantNote) << c.noteDuration;
        EXPECT_EQ(m.beatsPerBar(), c.wantBeats) << c.beats;
        EXPECT_EQ(m.tickTypeArray().size(), static_cast<std::size_t>(c.wantBeats));
    }
    // A tick light's write outside the bar is ignored, an unknown type becomes tick 1.
    m.setBeatsPerBar(4);
    m.setTickTypeArray({0, 1, 1, 1});
    m.setTickType(4, 2);
    m.setTickType(-1, 2);
    // Position 2 already holds 1, so this write leaves the array unchanged either way.
    m.setTickType(2, 9);
    EXPECT_EQ(m.tickTypeArray(), (std::vector<int>{0, 1, 1, 1}));
    // A longer array is cut to the first four entries, and types 2 and 3 are kept as given.
    m.setTickTypeArray({2, 3, 0, 1, 1, 1, 1}); // longer than the bar
    EXPECT_EQ(m.tickTypeArray(), (std::vector<int>{2, 3, 0, 1}));
}

// The defaults give 0.5 s beats, so 10 s holds at least 20. Each beat must be posted no later than
// it is due and no earlier than one frame plus 2 ms before.
TEST(MetronomeModel, BeatsArriveOneFrameBeforeTheyAreDueFromTheFixedStart) {
    MetronomeWorld w;
    w.model->start();
    w.run(10.0);
    const double start = w.model->metronomeStartTime();
    ASSERT_GT(start, 0.0);
    ASSERT_GE(w.beats.size(), 20u);
    for (std::size_t n = 0; n < w.beats.size(); ++n) {
        const double due = start + 0.5 * static_cast<double>(n);
        EXPECT_LE(w.beats[n].postedAt, due + 1e-6) << "beat " << n;
        EXPECT_GE(w.beats[n].postedAt, due - MetronomeModel::kFrameSeconds - 0.002) << "beat " << n;
        // The default four-beat bar is {0,1,1,1}, so every fourth beat is type 0 and the position
        // cycles from 0 to 3.
        EXPECT_EQ(w.beats[n].type, n % 4 == 0 ? 0 : 1) << "beat " << n;
        EXPECT_EQ(w.beats[n].position, static_cast<int>(n % 4)) << "beat " << n;
    }
    EXPECT_EQ(w.model->beatCount(), w.beats.size());
    // One sweep of the light per quarter note.
    EXPECT_NEAR(w.animations, static_cast<int>(w.beats.size()), 1);
}

TEST(MetronomeModel, ClicksAreHandedOverAheadAtStartPlusNIntervalsAndRestsStaySilent) {
    const struct {
        int bpm, noteDuration;
        std::vector<int> pattern;
    } cases[] = {
        {120, 4, {0, 1, 2, 3}},
        {320, 16, {0, 2, 2, 2, 1, 2, 2, 2, 1, 2, 2, 2, 1, 2, 2, 2}},
        {97, 8, {3, 1, 0}},
    };
    for (const auto& c : cases) {
        MetronomeWorld w;
        w.model->setBeatsPerBar(static_cast<int>(c.pattern.size()));
        w.model->setNoteDuration(c.noteDuration);
        w.model->setBPM(c.bpm);
        w.model->setTickTypeArray(c.pattern);
        w.model->start();
        w.run(8.0);
        const double start = w.model->metronomeStartTime();
        const double interval = w.model->timePerItem();
        // At 320 and 16 the interval is 0.046875 s, so 8 / 0.046875 = 170.67 and 170 beats are
        // checked. At 97 and 8 the interval is about 0.309 s, giving 25 beats.
        const auto beats = static_cast<std::size_t>(8.0 / interval);
        std::size_t k = 0;
        for (std::size_t n = 0; n < beats; ++n) {
            const int type = c.pattern[n % c.pattern.size()];
            // Silent beats hand over nothing, so k advances only over sounded beats, and the
            // clicks must match those beats in order.
            if (type == MetronomePreset::kSilent) {
                continue;
            }
            ASSERT_LT(k, w.clicks->clicks.size()) << c.bpm;
            const auto& click = w.clicks->clicks[k++];
            // Exact equality holds only if each time is computed as start plus n intervals rather
            // than summed step by step.
            EXPECT_DOUBLE_EQ(click.time, start + interval * static_cast<double>(n)) << n;
            EXPECT_EQ(click.sound, w.model->soundNames()[static_cast<std::size_t>(type)]) << n;
            // Clicks within the lead time after start cannot be handed over early, so only later
            // clicks must arrive at least 50 ms ahead.
            if (click.time > start + MetronomeModel::kClickLeadSeconds) {
                EXPECT_LE(click.handedAt, click.time - 0.05) << "handed over late, beat " << n;
            }
        }
        // Rests count as beats.
        EXPECT_GE(w.model->beatCount(), beats);
    }
}

TEST(MetronomeModel, TempoStepsStopAtTheEndsAndRestartTheBar) {
    MetronomeWorld w;
    MetronomeModel& m = *w.model;
    m.setBPM(320);
    // A step past either end, 320 or 20, returns false and leaves the tempo unchanged.
    EXPECT_FALSE(m.stepTempo(+1));
    EXPECT_EQ(m.bpm(), 320);
    m.setBPM(20);
    EXPECT_FALSE(m.stepTempo(-1));
    EXPECT_EQ(m.bpm(), 20);

    m.setBPM(120);
    m.start();
    w.run(1.2);
    ASSERT_GT(m.beatCount(), 0u);
    // A step while playing restarts the timing: the count goes to 0 and the start time to 0 until
    // the next tick.
    EXPECT_TRUE(m.stepTempo(+1));
    EXPECT_EQ(m.bpm(), 121);
    EXPECT_EQ(m.beatCount(), 0u);
    EXPECT_EQ(m.metronomeStartTime(), 0.0); // the next tick starts the bar
    EXPECT_EQ(m.tempoName(), "ALLEGRO");

    m.setBPM(90);
    m.resetBPM();
    EXPECT_EQ(m.bpm(), 120);
}

TEST(MetronomeModel, HoldingPlusRepeatsTenTimesASecondThenTwenty) {
    MetronomeWorld w;
    MetronomeModel& m = *w.model;
    m.start();
    w.run(0.3);
    m.beginTempoHold(+1);
    EXPECT_EQ(m.bpm(), 121); // the press itself is one step
    const std::size_t beatsBefore = w.beats.size();
    w.run(2.0);
    // At ten steps a second for 2 s, 121 becomes 141. The next second at twenty steps becomes 161.
    EXPECT_NEAR(m.bpm(), 141, 1); // about 20 steps in the first 2 s
    w.run(1.0);
    EXPECT_NEAR(m.bpm(), 161, 1); // then about 20 a second
    // No beats are announced between the start of the hold and its release.
    EXPECT_EQ(w.beats.size(), beatsBefore) << "the beats rest while the tempo moves";
    m.endTempoHold();
    const int held = m.bpm();
    w.run(1.0);
    EXPECT_EQ(m.bpm(), held);
    ASSERT_GT(w.beats.size(), beatsBefore);
    EXPECT_EQ(w.beats[beatsBefore].position, 0) << "the bar restarts with its first beat";

    // Holding minus runs down to 20 and stays there.
    m.beginTempoHold(-1);
    // At twenty steps a second, twelve seconds brings the tempo from about 161 down to 20 well
    // before the end. Later steps are refused.
    w.run(12.0);
    m.endTempoHold();
    EXPECT_EQ(m.bpm(), 20);
}

TEST(MetronomeModel, ARestartedTimeBaseTimesBeatsFromItsOwnStart) {
    // Leaving a pause keeps the beat count; the next beats still follow the new start.
    MetronomeWorld w;
    MetronomeModel& m = *w.model;
    m.start();
    w.run(3.1);
    ASSERT_GE(m.beatCount(), 6u);
    m.resetTime();
    const std::size_t before = w.beats.size();
    w.run(1.1);
    const double start = m.metronomeStartTime();
    // The 1.1 s after the reset covers beats at start, start + 0.5 and start + 1.0, which is
    // exactly three.
    ASSERT_EQ(w.beats.size(), before + 3);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(w.beats[before + i].postedAt, start + 0.5 * static_cast<double>(i), 0.02);
        EXPECT_EQ(w.beats[before + i].position, static_cast<int>(i));
    }
}

TEST(MetronomeModel, StopWithdrawsWaitingClicksAndBeats) {
    MetronomeWorld w;
    MetronomeModel& m = *w.model;
    // The fastest tempo with the shortest note hands over many clicks ahead within 1 s.
    m.setNoteDuration(16);
    m.setBPM(320);
    m.start();
    w.run(1.0);
    ASSERT_FALSE(w.clicks->clicks.empty());
    const std::uint32_t used = w.clicks->clicks.back().generation;
    m.stop();
    EXPECT_FALSE(m.playing());
    // A cutoff above the last generation used puts every handed-over click before it, and live()
    // being empty confirms that none remain.
    EXPECT_GT(w.clicks->cancelledBefore, used);
    EXPECT_TRUE(w.clicks->live().empty());
    const std::size_t beats = w.beats.size();
    const std::size_t clicks = w.clicks->clicks.size();
    w.run(1.0);
    EXPECT_EQ(w.beats.size(), beats);
    EXPECT_EQ(w.clicks->clicks.size(), clicks);
    // Stopping also resets the beat count.
    EXPECT_EQ(m.beatCount(), 0u);
    EXPECT_EQ(w.center.observerCount(notify::kDisplayTick), 0)
        << "a resting metronome lets the display tick sleep";
}

} // namespace
