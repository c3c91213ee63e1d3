// The metronome rendered offline through the audio engine: every click's onset in the buffer
// within 1 ms of start + n × interval for 30 s, at 120 bpm in quarters and 320 bpm in sixteenths,
// accents where the pattern has them, rests silent but counted. Clicks of known shapes make each
// onset and its sound plain to see; a second run uses the sound bank's percussion, and each of
// the bank's percussion sounds, rendered alone, must die away once and never sound again.

#include "metronome/MetronomeRender.h"
#include "audio/SoundSystem.h"
#include "metronome/MetronomePreset.h"
#include "metronome/PercussionClickOutput.h"
#include "platform/ManualMainQueue.h"
#include "platform/SampleNode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>
#include <optional>

using namespace veltano;

namespace {

constexpr double kRate = AudioEngine::kSampleRate;
const std::map<std::string, int> kSlots = {{"Kick", 0}, {"HiHat", 1}, {"WoodBlock", 2}};
// Each sound a 2 ms block of its own height: the height names the sound.
constexpr float kHeights[] = {0.8f, 0.4f, 0.2f};

struct BlockClicks : MetronomeClickOutput {
    BlockClicks(AudioEngine& e, AudioEngine::NodeId n) : engine(e), node(n) {}
    void schedule(const std::string& sound, double time, float volume,
                  std::uint32_t generation) override {
        AudioEvent e;
        e.type = AudioEvent::Type::Trigger;
        e.key = kSlots.at(sound);
        e.amount = volume;
        engine.send(node, e, time, generation);
    }
    void cancelBefore(std::uint32_t generation) override { engine.dropBefore(node, generation); }
    AudioEngine& engine;
    AudioEngine::NodeId node;
};

struct Onset {
    std::size_t frame;
    float peak;
};

/// Rising edges above `threshold` after at least `quiet` frames below it.
std::vector<Onset> onsetsOf(const std::vector<float>& stereo, float threshold, std::size_t quiet) {
    std::vector<Onset> out;
    std::size_t below = quiet;
    const std::size_t frames = stereo.size() / 2;
    for (std::size_t i = 0; i < frames; ++i) {
        const float x = std::fabs(stereo[2 * i]);
        if (x > threshold) {
            if (below >= quiet) {
                float peak = 0;
                for (std::size_t k = i; k < std::min(frames, i + 64); ++k) {
                    peak = std::max(peak, std::fabs(stereo[2 * k]));
                }
                out.push_back({i, peak});
            }
            below = 0;
        } else {
            ++below;
        }
    }
    return out;
}

int typeOfHeight(float peak) {
    return peak > 0.6f ? 0 : peak > 0.3f ? 1 : 2;
}

struct RenderCase {
    const char* name;
    int bpm, noteDuration;
    std::vector<int> pattern;
};

TEST(MetronomeRender, EveryClickSoundsWithinAMillisecondOfItsBeatWithItsAccent) {
    const RenderCase cases[] = {
        {"120 bpm quarters", 120, 4, {0, 1, 1, 1}},
        {"320 bpm sixteenths", 320, 16, {0, 2, 2, 2, 1, 2, 2, 2, 1, 2, 2, 2, 1, 2, 2, 2}},
        {"320 bpm sixteenths with rests", 320, 16, {0, 3, 2, 3}},
        {"97 bpm eighths, a rest first", 97, 8, {3, 1, 0, 2, 1}},
    };
    constexpr double kSeconds = 30.0;
    for (const auto& c : cases) {
        auto engine = AudioEngine::offline(1.0);
        std::vector<std::vector<float>> blocks;
        for (float h : kHeights) {
            blocks.emplace_back(88, h);
        }
        const auto node = engine->attach(std::make_shared<SampleNode>(std::move(blocks)));
        MetronomeRenderRequest r;
        r.bpm = c.bpm;
        r.noteDuration = c.noteDuration;
        r.beatsPerBar = static_cast<int>(c.pattern.size());
        r.pattern = c.pattern;
        r.seconds = kSeconds;
        const auto result =
            renderMetronome(r, *engine, std::make_shared<BlockClicks>(*engine, node));
        ASSERT_EQ(result.pattern, c.pattern) << c.name;
        const auto onsets = onsetsOf(result.stereo, 0.05f, 20);

        const auto beats = static_cast<std::size_t>(std::ceil(kSeconds / result.interval));
        std::size_t k = 0;
        double worst = 0; // ms
        for (std::size_t n = 0; n < beats; ++n) {
            const int type = c.pattern[n % c.pattern.size()];
            const double due = static_cast<double>(n) * result.interval * kRate; // frame
            if (due + 88 >= kSeconds * kRate) {
                break; // cut by the end of the render
            }
            if (type == MetronomePreset::kSilent) {
                continue;
            }
            ASSERT_LT(k, onsets.size()) << c.name << ": no click for beat " << n;
            const Onset& o = onsets[k++];
            const double error = std::fabs(static_cast<double>(o.frame) - due) / kRate * 1000;
            worst = std::max(worst, error);
            EXPECT_LE(error, 1.0) << c.name << ", beat " << n;
            EXPECT_EQ(typeOfHeight(o.peak), type) << c.name << ", beat " << n;
        }
        EXPECT_EQ(k, onsets.size()) << c.name << ": a click where no beat sounds";
        // Rests are beats too: every beat up to the end was counted.
        EXPECT_GE(result.beats, static_cast<std::uint32_t>(kSeconds / result.interval)) << c.name;
        std::cout << c.name << ": " << k << " clicks, worst onset error " << worst << " ms\n";
    }
}

TEST(MetronomeRender, TheSoundBanksPercussionStartsOnTheBeat) {
    SoundSystem::Config config;
    config.engine = AudioEngine::offline(1.0);
    ManualClock timerClock(1.0);
    config.timerQueue = std::make_shared<ManualMainQueue>(timerClock);
    config.mapFile = std::string(VELTANO_SOUNDS_DIR) + "/SoundBankMap.plist";
    auto sound = std::make_shared<SoundSystem>(config);
    if (sound->percussionSlot("Kick") < 0) {
        GTEST_SKIP() << "no sound bank: " << sound->bankStatus();
    }
    // Where each sound rises on its own: the offset the clicks carry.
    std::map<std::string, std::size_t> rise;
    for (const auto& [name, slot] : kSlots) {
        auto alone = AudioEngine::offline(1.0);
        SoundSystem::Config c2 = config;
        c2.engine = alone;
        SoundSystem one(c2);
        one.schedulePercussion(one.percussionSlot(name), 1.0f, 1.0, 1);
        const auto buffer = alone->renderOffline(0.05);
        const auto onsets = onsetsOf(buffer, 0.02f, 1);
        ASSERT_FALSE(onsets.empty()) << name;
        rise[name] = onsets.front().frame;
    }
    MetronomeRenderRequest r;
    r.pattern = {0, 1, 2, 1};
    r.seconds = 30.0;
    const auto result =
        renderMetronome(r, *config.engine, std::make_shared<PercussionClickOutput>(sound));
    const char* names[] = {"Kick", "HiHat", "WoodBlock"};
    double worst = 0;
    for (std::size_t n = 0; n + 1 < static_cast<std::size_t>(r.seconds / result.interval); ++n) {
        const std::string name = names[r.pattern[n % 4]];
        const double due = static_cast<double>(n) * result.interval * kRate;
        // The first frame near the beat that rises above the threshold.
        const auto from = static_cast<std::size_t>(std::max(0.0, due - 0.005 * kRate));
        std::optional<std::size_t> at;
        for (std::size_t i = from; i < from + static_cast<std::size_t>(0.02 * kRate); ++i) {
            if (std::fabs(result.stereo[2 * i]) > 0.02f) {
                at = i;
                break;
            }
        }
        ASSERT_TRUE(at) << "beat " << n;
        const double error =
            std::fabs(static_cast<double>(*at) - (due + static_cast<double>(rise[name]))) / kRate *
            1000;
        worst = std::max(worst, error);
        EXPECT_LE(error, 1.0) << "beat " << n << " (" << name << ")";
    }
    std::cout << "sound bank percussion, 120 bpm: worst onset error " << worst << " ms\n";
}

TEST(MetronomeRender, EachPercussionSoundIsOneClick) {
    SoundSystem::Config config;
    config.engine = AudioEngine::offline(1.0);
    ManualClock timerClock(1.0);
    config.timerQueue = std::make_shared<ManualMainQueue>(timerClock);
    config.mapFile = std::string(VELTANO_SOUNDS_DIR) + "/SoundBankMap.plist";
    SoundSystem sound(config);
    if (sound.percussionSlot("Kick") < 0) {
        GTEST_SKIP() << "no sound bank: " << sound.bankStatus();
    }
    constexpr std::size_t kWindow = 44; // frames: a 1 ms envelope
    for (const char* name : {"Kick", "HiHat", "WoodBlock", "Bongo", "Snare"}) {
        const int slot = sound.percussionSlot(name);
        ASSERT_GE(slot, 0) << name;
        auto alone = AudioEngine::offline(1.0);
        SoundSystem::Config c2 = config;
        c2.engine = alone;
        SoundSystem one(c2);
        one.schedulePercussion(one.percussionSlot(name), 1.0f, 0.01, 1);
        const auto buffer = alone->renderOffline(0.6);
        std::vector<float> envelope;
        for (std::size_t i = 0; i + 2 * kWindow <= buffer.size(); i += 2 * kWindow) {
            float peak = 0;
            for (std::size_t k = i; k < i + 2 * kWindow; ++k) {
                peak = std::max(peak, std::fabs(buffer[k]));
            }
            envelope.push_back(peak);
        }
        const float top = *std::max_element(envelope.begin(), envelope.end());
        ASSERT_GT(top, 0.05f) << name;
        // Once the sound has died to 5 % of its peak, nothing may rise past 20 % again: a second
        // burst, or a pop at the end of the sample, is a fault a player hears.
        const auto topAt = std::max_element(envelope.begin(), envelope.end()) - envelope.begin();
        std::optional<std::size_t> died;
        for (auto ms = static_cast<std::size_t>(topAt); ms < envelope.size(); ++ms) {
            if (!died && envelope[ms] < 0.05f * top) {
                died = ms;
            }
            if (died && envelope[ms] >= 0.2f * top) {
                ADD_FAILURE() << name << " sounds again " << ms << " ms after its start at "
                              << envelope[ms] / top * 100 << " % of its peak (it had died at "
                              << *died << " ms)";
                break;
            }
        }
    }
}

} // namespace
