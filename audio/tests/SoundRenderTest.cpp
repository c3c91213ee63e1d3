// The sound itself, rendered offline through the engine: pitch against the concert A, level,
// a strummed chord's peak on every instrument sound, time from a note to sound, the strum's onsets
// to the millisecond, stopping mid-strum, stopped notes falling silent, the hung-note check, giving
// up the engine for the tuner, and the percussion sounds.

#include "SoundTestKit.h"
#include "core/NotificationNames.h"

#include "audio/SoundPlayer.h"

#include <functional>

namespace veltano::test {
namespace {

std::shared_ptr<VeltanoAudioPlayer> makeNotePlayer(OfflineSound& s, const std::string& id) {
    return std::make_shared<VeltanoAudioPlayer>(id, s.context);
}

TEST(SoundRender, NoteSoundsAtTheConcertA) {
    const struct {
        const char* sound;
        int note;
        float reference; // Hz
        double expected; // Hz
    } rows[] = {
        {"Ukulele", 69, 440, 440},   // A4
        {"Ukulele", 69, 445, 445},   // A4 at A = 445 Hz
        {"Ukulele", 57, 440, 220},   // A3
        {"Ukulele", 69, 500, 440},   // out of range: 440
        {"Classical", 69, 432, 432}, // A4 at A = 432 Hz
        {"Classical", 69, 409, 440}, // out of range: 440
        {"Bass", 45, 440, 110},      // A2
    };
    for (const auto& row : rows) {
        OfflineSound s;
        s.context->reference = row.reference;
        auto player = makeNotePlayer(s, row.sound);
        player->playSoundByNote(row.note, 0.8f);
        const auto left = leftOf(s.render(1.0));
        // A steady stretch after the attack.
        EXPECT_NEAR(pitchOf(left, 11025, 8192), row.expected, 1.0)
            << row.sound << " " << row.note << " at " << row.reference;
    }
}

TEST(SoundRender, GainOneSoundsLouderThanHalf) {
    double level[2] = {};
    const float gains[2] = {0.5f, 1.0f};
    for (int i = 0; i < 2; ++i) {
        OfflineSound s;
        auto player = makeNotePlayer(s, "Ukulele");
        player->playSoundByNote(69, gains[i]);
        level[i] = rms(leftOf(s.render(0.5)));
    }
    EXPECT_GT(level[1], 0.01);
    EXPECT_GT(level[1], level[0]);
}

TEST(SoundRender, AStrummedChordPeaksNearMinusSixDecibels) {
    // Each sound's own chord, strummed as the screens do (30 ms a string, the default gain).
    const struct {
        const char* sound;
        std::vector<int> notes;
    } rows[] = {
        {"Acoustic", {40, 47, 52, 56, 59, 64}},  // E, six strings
        {"Acoustic", {43, 47, 50, 55, 59, 67}},  // G, six strings
        {"Electric", {40, 47, 52, 56, 59, 64}},  // E
        {"Electric", {43, 47, 50, 55, 59, 67}},  // G
        {"Classical", {40, 47, 52, 56, 59, 64}}, // E
        {"Classical", {48, 52, 55, 60, 64}},     // C, five strings
        {"Piano", {40, 47, 52, 56, 59, 64}},     // E
        {"Ukulele", {67, 60, 64, 72}},           // C
        {"Ukulele", {69, 60, 65, 69}},           // F
        {"Bass", {28, 33, 38, 43}},              // open strings
        {"Banjo", {67, 50, 55, 59, 62}},         // open G
        {"Mandolin", {55, 62, 71, 79}},          // G
    };
    for (const auto& row : rows) {
        OfflineSound s;
        auto player = makeNotePlayer(s, row.sound);
        player->player();
        for (std::size_t i = 0; i < row.notes.size(); ++i) {
            player->scheduleNotetoBePlayed(
                ScheduledNote{row.notes[i], static_cast<int>(i), nullptr, nullptr},
                static_cast<int>(i) * 30);
        }
        float peak = 0;
        for (const float x : s.render(2.5)) {
            peak = std::max(peak, std::fabs(x));
        }
        const double dbfs = 20 * std::log10(std::max(peak, 1e-9f));
        // Loud enough beside other players, with room before the output ceiling (-0.5 dBFS).
        EXPECT_GE(dbfs, -8.0) << row.sound << " " << row.notes.size() << " strings";
        EXPECT_LE(dbfs, -4.5) << row.sound << " " << row.notes.size() << " strings";
    }
}

TEST(SoundRender, NoteSoundsWithinOnePeriod) {
    OfflineSound s;
    auto player = makeNotePlayer(s, "Ukulele");
    player->player(); // the bank is loaded before the note
    s.render(0.1);
    player->playSoundByNote(69, 0.8f);
    const auto onset = firstAbove(leftOf(s.render(0.1)), 1e-4f);
    ASSERT_TRUE(onset);
    EXPECT_LE(*onset, static_cast<std::size_t>(AudioEngine::kPeriodFrames));
}

// Renders a scenario twice, with and without one note, and returns where that note starts.
using Scenario = std::function<std::vector<float>(OfflineSound&, int skip)>;

std::vector<std::optional<double>> onsets(const Scenario& scenario, int notes) {
    OfflineSound full;
    const auto all = scenario(full, -1);
    std::vector<std::optional<double>> out;
    for (int i = 0; i < notes; ++i) {
        OfflineSound without;
        const auto d = firstDifference(all, scenario(without, i));
        out.push_back(d ? std::optional<double>(*d * 1000.0 / kRate) : std::nullopt); // ms
    }
    return out;
}

const int kChord[6] = {40, 45, 50, 55, 59, 64}; // E2 A2 D3 G3 B3 E4

TEST(SoundRender, StrumOnsetsAreThirtyMillisecondsApart) {
    const Scenario strum = [](OfflineSound& s, int skip) {
        auto player = std::make_shared<VeltanoAudioPlayer>("Acoustic", s.context);
        player->player();
        for (int i = 0; i < 6; ++i) {
            if (i != skip) {
                player->scheduleNotetoBePlayed(ScheduledNote{kChord[i], i, nullptr, nullptr},
                                               i * 30);
            }
        }
        return s.render(0.4);
    };
    const auto at = onsets(strum, 6);
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(at[static_cast<std::size_t>(i)]) << i;
    }
    for (int i = 1; i < 6; ++i) {
        EXPECT_NEAR(*at[static_cast<std::size_t>(i)] - *at[static_cast<std::size_t>(i - 1)], 30.0,
                    1.0)
            << i;
    }
}

TEST(SoundRender, StopMidStrumLeavesThreeOnsetsAndANewStrumRevivesNone) {
    const Scenario stopped = [](OfflineSound& s, int skip) {
        auto player = std::make_shared<VeltanoAudioPlayer>("Acoustic", s.context);
        player->player();
        for (int i = 0; i < 6; ++i) {
            if (i != skip) {
                player->scheduleNotetoBePlayed(ScheduledNote{kChord[i], i, nullptr, nullptr},
                                               i * 30);
            }
        }
        auto out = s.render(0.07);
        player->stopAllNotes();
        const auto more = s.render(0.03);
        out.insert(out.end(), more.begin(), more.end());
        // A new strum on other notes, while the old ones would still have been pending.
        for (int i = 0; i < 6; ++i) {
            if (i + 6 != skip) {
                player->scheduleNotetoBePlayed(ScheduledNote{kChord[i] + 12, i, nullptr, nullptr},
                                               i * 30);
            }
        }
        const auto rest = s.render(0.4);
        out.insert(out.end(), rest.begin(), rest.end());
        return out;
    };
    const auto at = onsets(stopped, 12);
    int old = 0, fresh = 0;
    for (int i = 0; i < 12; ++i) {
        if (at[static_cast<std::size_t>(i)]) {
            ++(i < 6 ? old : fresh);
        }
    }
    EXPECT_EQ(old, 3);
    EXPECT_EQ(fresh, 6);
}

TEST(SoundRender, StoppedNotesFallSilentAndNotesAfterAStopSound) {
    // A Ukulele note held on still sounds seconds later; released, it is silent within one.
    const auto lastTenth = static_cast<std::size_t>(0.9 * kRate);
    OfflineSound s;
    auto player = makeNotePlayer(s, "Ukulele");
    player->playSoundByNote(69, 0.8f);
    s.render(0.2);
    // The stop ends the generation before it sends the note-off; the note-off still arrives.
    player->stopPlaying(69);
    EXPECT_EQ(rms(leftOf(s.render(1.0)), lastTenth), 0.0);
    // A note played at once after a stop belongs to no generation, and sounds.
    player->playSoundByNote(64, 0.8f);
    EXPECT_GT(rms(leftOf(s.render(0.2))), 0.005);
    player->stopAllNotes();
    EXPECT_EQ(rms(leftOf(s.render(1.0)), lastTenth), 0.0);
}

TEST(SoundRender, AStopWhileTheEngineIsShutDownStillDropsItsGeneration) {
    OfflineSound s;
    auto player = makeNotePlayer(s, "Ukulele");
    auto sampler = player->player();
    // A strum note is stamped with the generation in force; a stop from another thread comes
    // before the note reaches the sampler, while the tuner has the engine shut down.
    const std::uint32_t stamped = 1;
    sampler->shutdownEngine();
    sampler->dropScheduledBefore(stamped + 1);
    sampler->noteOnAt(69, 0.8f, s.now(), stamped);
    EXPECT_FALSE(sampler->isEngineRunning());
    EXPECT_TRUE(sampler->playingNotes().empty());
    EXPECT_EQ(rms(leftOf(s.render(0.2))), 0.0);
    // The new generation plays.
    sampler->noteOnAt(69, 0.8f, s.now(), stamped + 1);
    EXPECT_GT(rms(leftOf(s.render(0.2))), 0.005);
}

TEST(SoundRender, ANoteOffComesAfterAStartOfTheSameNoteStillPending) {
    OfflineSound s;
    auto player = makeNotePlayer(s, "Ukulele");
    auto sampler = player->player();
    sampler->noteOnAt(69, 0.8f, s.now() + 0.3, 1); // a strum note, due later
    sampler->noteOn(69, 0.8f);                     // the same note played at once
    sampler->noteOff(69);
    EXPECT_TRUE(sampler->playingNotes().empty());
    s.render(3.0);
    EXPECT_EQ(rms(leftOf(s.render(0.1))), 0.0);
}

TEST(SoundRender, NoteLeftOnStopsBetweenSevenAndEightSeconds) {
    // The same note with and without the hung-note check: they part where the check stops it.
    auto run = [](bool checks) {
        OfflineSound s;
        auto player = makeNotePlayer(s, "Piano");
        player->player();
        // The note starts half-way between two checks (they run every second).
        auto out = checks ? s.render(0.5, 0.1) : s.engine().renderOffline(0.5);
        player->playSoundByNote(60, 0.8f);
        const auto rest = checks ? s.render(9.0, 0.1) : s.engine().renderOffline(9.0);
        out.insert(out.end(), rest.begin(), rest.end());
        return out;
    };
    const auto stop = firstDifference(run(true), run(false));
    ASSERT_TRUE(stop);
    const double seconds = *stop / kRate - 0.5; // after the note started
    EXPECT_GE(seconds, 7.0);
    EXPECT_LE(seconds, 8.0);
}

TEST(SoundRender, OpeningTheTunerSilencesAndTheNextNoteSoundsAgain) {
    OfflineSound s;
    auto player = makeNotePlayer(s, "Ukulele");
    player->setReverb(0.4f);
    player->playSoundByNote(69, 0.8f);
    EXPECT_GT(rms(leftOf(s.render(0.2))), 0.005);
    s.context->center.post(notify::kOpenTuner);
    EXPECT_FALSE(player->player()->isEngineRunning());
    EXPECT_TRUE(player->player()->playingNotes().empty());
    EXPECT_EQ(rms(leftOf(s.render(0.2))), 0.0);
    player->playSoundByNote(69, 0.8f);
    EXPECT_TRUE(player->player()->isEngineRunning());
    // Closing the tuner brings a stopped sampler back without waiting for a note.
    s.context->center.post(notify::kOpenTuner);
    EXPECT_FALSE(player->player()->isEngineRunning());
    s.context->center.post(notify::kCloseTuner);
    EXPECT_TRUE(player->player()->isEngineRunning());
    EXPECT_GT(rms(leftOf(s.render(0.2))), 0.005);
    // The reverb in force before the restart is in force after it.
    EXPECT_FLOAT_EQ(player->player()->reverbValue(), 40.0f);
}

TEST(SoundRender, PercussionSoundsAtTheSharedVolume) {
    for (const char* name : {"WoodBlock", "Kick", "HiHat", "Bongo", "Snare"}) {
        OfflineSound s;
        SoundPlayer::setVolume(0.5f);
        SoundPlayer p(std::string(name) + ".mp3", s.system);
        EXPECT_EQ(p.sound(), name);
        ASSERT_TRUE(p.hasPlayer()) << name;
        p.play();
        EXPECT_GT(rms(leftOf(s.render(0.1))), 0.001) << name;
        SoundPlayer::setVolume(0.0f);
        p.play();
        EXPECT_EQ(rms(leftOf(s.render(0.1))), 0.0) << name;
    }
    SoundPlayer::setVolume(0.5f);
}

TEST(SoundRender, PercussionWithoutABankIsSilent) {
    OfflineSound s("/nonexistent/Bank.sf2");
    SoundPlayer p("Kick", s.system);
    EXPECT_FALSE(p.hasPlayer());
    p.play();
    EXPECT_EQ(rms(leftOf(s.render(0.1))), 0.0);
}

} // namespace
} // namespace veltano::test
