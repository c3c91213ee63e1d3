// The audio engine: events land on the frame of their media-clock time, dropped generations never
// sound, detached nodes are released once the render thread has let go, senders on several
// threads while a device thread renders, a device that goes away and comes back (also after
// refusing to reopen for a while), a stream closed while idle and opened by the next event, and
// loud output turned down instead of clipped.

#include "platform/AudioEngine.h"
#include "platform/AudioDevice.h"
#include "platform/FakeAudioDevice.h"
#include "platform/SoundFontNode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <map>
#include <numbers>
#include <thread>

namespace veltano {
namespace {

// Held as a double so the frame and time conversions below divide without integer truncation.
constexpr double kRate = AudioEngine::kSampleRate; // Hz

/// Records the frame at which each event arrives; renders nothing.
struct ProbeNode : AudioNode {
    explicit ProbeNode(const AudioEngine* e = nullptr) : engine(e) {}
    // Counts frames rendered so far; handle stamps each event with this count, which is the frame
    // the event arrived on.
    void render(float*, float*, int frames) override { rendered += frames; }
    void handle(const AudioEvent& e) override {
        // Events past kMax are ignored, so count stops at 4096.
        if (count < kMax) {
            frames[count] = rendered;
            keys[count] = e.key;
            ++count;
        }
    }
    static constexpr int kMax = 4096;
    const AudioEngine* engine;
    std::uint64_t rendered = 0;
    std::uint64_t frames[kMax] = {};
    int keys[kMax] = {};
    int count = 0;
};

// A note-on at velocity 100; the tests use the key as a tag to tell events apart.
AudioEvent note(int key) {
    AudioEvent e;
    e.type = AudioEvent::Type::NoteOn;
    e.key = key;
    e.value = 100;
    return e;
}

TEST(AudioEngine, EventsLandOnTheFrameOfTheirTime) {
    auto engine = AudioEngine::offline(50.0);
    auto probe = std::make_shared<ProbeNode>();
    const auto id = engine->attach(probe);
    const double t0 = engine->clock().now();
    // 0.0301 is sent after 0.060, so arrival order differs from send order; at 44100 Hz, 1/kRate
    // lands on frame 1 and 0.5 s on frame 22050.
    const double offsets[] = {0.0, 0.030, 0.060, 0.0301, 1.0 / kRate, 0.5}; // s
    for (int i = 0; i < 6; ++i) {
        engine->send(id, note(i), t0 + offsets[i]);
    }
    // A time already passed arrives at frame 0, before anything renders.
    engine->send(id, note(99), t0 - 1.0); // already past: at once
    // Rendered in pieces that do not line up with the events.
    for (int i = 0; i < 100; ++i) {
        // 313 frames per call, so events fall inside a piece; 100 calls give 31300 frames, past
        // the last event at 22050.
        std::vector<float> out(2 * 313);
        engine->renderOffline(out.data(), 313);
    }
    ASSERT_EQ(probe->count, 7);
    std::map<int, std::uint64_t> at;
    for (int i = 0; i < probe->count; ++i) {
        // Keys map to arrival frames, so the checks ignore delivery order.
        at[probe->keys[i]] = probe->frames[i];
    }
    EXPECT_EQ(at[99], 0u);
    for (int i = 0; i < 6; ++i) {
        // Each event arrives on the rounded frame of its offset, e.g. 0.0301 s × 44100 = 1327.41,
        // so frame 1327.
        EXPECT_EQ(at[i], static_cast<std::uint64_t>(std::llround(offsets[i] * kRate))) << i;
    }
    // The offline clock moves on by exactly the frames rendered.
    EXPECT_DOUBLE_EQ(engine->clock().now(), t0 + 100 * 313 / kRate);
}

TEST(AudioEngine, EventsOfADroppedGenerationNeverArrive) {
    auto engine = AudioEngine::offline();
    auto probe = std::make_shared<ProbeNode>();
    const auto id = engine->attach(probe);
    const double t0 = engine->clock().now();
    for (int i = 0; i < 6; ++i) {
        engine->send(id, note(i), t0 + i * 0.03, 1); // generation 1
    }
    // 0.07 s of rendering delivers the notes at 0, 0.03 and 0.06 s; the three at 0.09 s and later
    // are still queued.
    engine->renderOffline(0.07);
    // Queued events tagged below 2 are dropped, so keys 3 to 5 never arrive, while key 10 (tag 2)
    // still does.
    engine->dropBefore(id, 2);
    engine->send(id, note(10), t0 + 0.2, 2);
    engine->renderOffline(0.5);
    ASSERT_EQ(probe->count, 4);
    EXPECT_EQ(probe->keys[0], 0);
    EXPECT_EQ(probe->keys[2], 2);
    EXPECT_EQ(probe->keys[3], 10);
}

TEST(AudioEngine, UntaggedEventsArriveWhateverTheDropMark) {
    // Tag 0 is no generation: the note-offs and parameters a stop sends after its mark.
    auto engine = AudioEngine::offline();
    auto probe = std::make_shared<ProbeNode>();
    const auto id = engine->attach(probe);
    const double t0 = engine->clock().now();
    engine->send(id, note(1), t0 + 0.01, 3);
    // Drops key 1, queued with tag 3 before the mark.
    engine->dropBefore(id, 4);
    engine->send(id, note(2), t0 + 0.02);
    // Tagged 3, below the mark of 4, so it is dropped even though it is sent after dropBefore.
    engine->send(id, note(3), t0 + 0.03, 3);
    engine->send(id, note(4), t0 + 0.04, 4);
    engine->renderOffline(0.1);
    ASSERT_EQ(probe->count, 2);
    EXPECT_EQ(probe->keys[0], 2);
    EXPECT_EQ(probe->keys[1], 4);
}

TEST(AudioEngine, DetachedNodeIsReleasedAndEventsToItAreDropped) {
    auto engine = AudioEngine::offline();
    auto probe = std::make_shared<ProbeNode>();
    std::weak_ptr<ProbeNode> weak = probe;
    const auto id = engine->attach(probe);
    // The engine now holds the only reference; weak shows when it lets go.
    probe.reset();
    // A render first, so the render thread has taken up the node before it is detached.
    engine->renderOffline(0.01);
    engine->detach(id);
    // An event to a detached id must be dropped, not delivered.
    engine->send(id, note(1));
    // A further render lets the engine release the node once the render thread has moved past it.
    engine->renderOffline(0.01);
    EXPECT_TRUE(weak.expired());
    // Attaching null is expected to give id 0.
    EXPECT_EQ(engine->attach(nullptr), 0u);
}

TEST(AudioEngine, FirstNoteOfASoundFontStartsWithinAQuarterBlock) {
    // Notes placed on every frame of a FluidSynth block start no more than 15 frames late.
    const std::string bank = "/usr/share/sounds/sf2/TimGM6mb.sf2";
    if (!SoundFontNode::isSoundFont(bank)) {
        GTEST_SKIP() << "no General MIDI bank installed";
    }
    // Offsets cover a block start, a quarter boundary (16) and its neighbours, a block's last
    // frame (63), and times one block or more ahead (64, 100).
    for (int offset : {0, 1, 15, 16, 17, 40, 63, 64, 100}) {
        auto engine = AudioEngine::offline();
        std::string error;
        auto node = SoundFontNode::load(bank, 0, 0, &error);
        ASSERT_NE(node, nullptr) << error;
        const auto id = engine->attach(node);
        // Rendering first puts the lanes mid-stream rather than at the starting positions load
        // gave them.
        engine->renderOffline(0.01); // the lanes are under way
        engine->send(id, note(60), engine->clock().now() + offset / kRate);
        const auto out = engine->renderOffline(0.05);
        std::size_t first = out.size();
        for (std::size_t i = 0; i < out.size(); ++i) {
            if (out[i] != 0.0f) {
                // The output is interleaved stereo, so sample index / 2 is the frame.
                first = i / 2;
                break;
            }
        }
        ASSERT_LT(first, out.size()) << offset;
        // A note never starts before its time.
        EXPECT_GE(static_cast<int>(first), offset);
        EXPECT_LE(static_cast<int>(first), offset + 15 + 1)
            << offset; // +1: the attack's first frame is 0
    }
}

TEST(AudioEngine, ASoundFontComputesNothingWhileNothingSounds) {
    const std::string bank = "/usr/share/sounds/sf2/TimGM6mb.sf2";
    if (!SoundFontNode::isSoundFont(bank)) {
        GTEST_SKIP() << "no General MIDI bank installed";
    }
    // Once with the reverb unheard and once heard, since a lane's reverb tail keeps it awake only
    // while the reverb mix is above zero.
    for (const float reverb : {0.0f, 0.5f}) {
        auto engine = AudioEngine::offline();
        std::string error;
        auto node = SoundFontNode::load(bank, 0, 24, &error);
        ASSERT_NE(node, nullptr) << error;
        const auto id = engine->attach(node);
        AudioEvent mix;
        mix.type = AudioEvent::Type::Parameter;
        mix.key = SoundFontNode::ReverbMix;
        mix.amount = reverb;
        engine->send(id, mix);
        // No note has played, so every lane is still asleep after 0.1 s.
        engine->renderOffline(0.1);
        EXPECT_TRUE(node->isSilent());

        engine->send(id, note(64));
        engine->renderOffline(0.05);
        // The note woke a lane, so the node computes again.
        EXPECT_FALSE(node->isSilent());
        AudioEvent off;
        off.type = AudioEvent::Type::NoteOff;
        off.key = 64;
        engine->send(id, off);
        // The release and (when heard) the reverb's tail die away, then the lanes stop.
        int tenths = 0;
        // Capped at 200 tenths, i.e. 20 s of rendering, so a tail that never dies fails the test
        // rather than hanging it.
        while (!node->isSilent() && tenths < 200) {
            engine->renderOffline(0.1);
            ++tenths;
        }
        EXPECT_TRUE(node->isSilent()) << reverb;
        EXPECT_EQ(node->activeVoices(), 0);
        const auto quiet = engine->renderOffline(0.5);
        // A sleeping node adds nothing, so the rendered buffer is exactly zero.
        EXPECT_TRUE(std::all_of(quiet.begin(), quiet.end(), [](float x) { return x == 0.0f; }));

        // The next note sounds again.
        engine->send(id, note(64));
        // The note wakes a lane that only counted frames while asleep.
        const auto again = engine->renderOffline(0.1);
        EXPECT_TRUE(std::any_of(again.begin(), again.end(), [](float x) { return x != 0.0f; }));
    }
}

TEST(AudioEngine, SendersOnManyThreadsWhileTheDeviceRenders) {
    auto device = std::make_unique<FakeAudioDevice>();
    auto* raw = device.get();
    SteadyMediaClock clock;
    auto engine = AudioEngine::withDevice(std::move(device), clock);
    ASSERT_TRUE(engine->isRunning());
    EXPECT_EQ(engine->status(), "fake");
    auto probe = std::make_shared<ProbeNode>();
    const auto id = engine->attach(probe);
    std::vector<std::thread> senders;
    for (int t = 0; t < 4; ++t) {
        // Four threads each send 200 notes and attach and detach an extra node every 50 sends,
        // while the device's own thread renders.
        senders.emplace_back([&engine, id, t] {
            for (int i = 0; i < 200; ++i) {
                engine->send(id, note(t), 0.0);
                if (i % 50 == 0) {
                    auto extra = std::make_shared<ProbeNode>();
                    engine->detach(engine->attach(extra));
                }
            }
        });
    }
    for (auto& s : senders) {
        s.join();
    }
    // Periods are waited out so every queued note reaches the probe before it is detached.
    raw->waitPeriods(5);
    engine->detach(id);
    // More periods let the detach take effect before the device closes.
    raw->waitPeriods(5);
    raw->close();
    // 4 threads × 200 notes, none lost or dropped.
    EXPECT_EQ(probe->count, 800);
    EXPECT_EQ(engine->droppedEvents(), 0u);
}

TEST(AudioEngine, ALostDeviceIsReopenedAndReported) {
    auto device = std::make_unique<FakeAudioDevice>();
    auto* raw = device.get();
    SteadyMediaClock clock;
    auto engine = AudioEngine::withDevice(std::move(device), clock);
    std::atomic<int> changes{0};
    engine->setConfigurationChangeHandler([&changes] { ++changes; });
    // A working device passes the check without reporting a change.
    EXPECT_TRUE(engine->checkDevice());
    EXPECT_EQ(changes.load(), 0);
    // The device goes away, and the engine stops running.
    raw->lose();
    EXPECT_FALSE(engine->isRunning());
    // The check reopens it: a second open and one change reported.
    EXPECT_TRUE(engine->checkDevice());
    EXPECT_EQ(changes.load(), 1);
    EXPECT_EQ(raw->opens.load(), 2);
    EXPECT_TRUE(engine->isRunning());
}

TEST(AudioEngine, AReopenThatFailsIsTriedAgainAfterABackOff) {
    auto device = std::make_unique<FakeAudioDevice>();
    auto* raw = device.get();
    ManualClock clock;
    auto engine = AudioEngine::withDevice(std::move(device), clock);
    std::atomic<int> changes{0};
    engine->setConfigurationChangeHandler([&changes] { ++changes; });
    raw->lose();
    raw->refuse = true;
    EXPECT_FALSE(engine->checkDevice()); // the loss is noticed and tried at once
    // The open at construction plus the immediate retry after the loss.
    EXPECT_EQ(raw->attempts.load(), 2);
    EXPECT_EQ(changes.load(), 1);
    using Who = AudioEngine::DeviceCheck;
    // Read cumulatively from the failure, periodic attempts fall at 0.5, 1.5, 6.5, 14.5 and 22.5 s
    // (gaps 0.5, 1, 4, 8, 8 s), with a note-driven attempt at 2.5 s; note checks are refused at
    // 23.0 s and allowed at 23.5 s, one second after the last attempt.
    const struct {
        double after; // s since the previous row
        Who who;
        bool attempts;
    } rows[] = {
        {0.0, Who::Periodic, false}, {0.0, Who::Note, false},    {0.5, Who::Periodic, true},
        {0.5, Who::Periodic, false}, {0.5, Who::Periodic, true}, {1.0, Who::Note, true},
        {3.0, Who::Periodic, false}, {1.0, Who::Periodic, true}, {7.5, Who::Periodic, false},
        {0.5, Who::Periodic, true},  {8.0, Who::Periodic, true}, {0.5, Who::Note, false},
        {0.5, Who::Note, true},
    };
    int expected = raw->attempts.load();
    int row = 0;
    for (const auto& r : rows) {
        clock.advance(r.after);
        EXPECT_FALSE(engine->checkDevice(r.who)) << row;
        expected += r.attempts ? 1 : 0;
        // Each row must add exactly its expected attempt, or none.
        EXPECT_EQ(raw->attempts.load(), expected) << row;
        ++row;
    }
    EXPECT_EQ(engine->status(), "no audio device");
    raw->refuse = false;
    // Enough time passes for a note check to be allowed to try again.
    clock.advance(AudioEngine::kNoteRetrySeconds);
    EXPECT_TRUE(engine->checkDevice(Who::Note));
    EXPECT_TRUE(engine->isRunning());
    EXPECT_EQ(engine->status(), "fake");
    EXPECT_EQ(changes.load(), 2); // lost, and back
}

TEST(AudioEngine, OutputAboveTheCeilingIsTurnedDownNotClipped) {
    struct Sine : AudioNode {
        explicit Sine(float a) : amplitude(a) {}
        void render(float* l, float* r, int frames) override {
            for (int i = 0; i < frames; ++i, ++n) {
                const float x = amplitude * static_cast<float>(
                                                std::sin(2 * std::numbers::pi * 220 * n / kRate));
                l[i] += x;
                r[i] += x;
            }
        }
        void handle(const AudioEvent&) override {}
        float amplitude;
        std::int64_t n = 0;
    };
    // Two amplitudes below the 0.94 threshold and two above it.
    for (const float amplitude : {0.5f, 0.9f, 2.0f, 8.0f}) {
        auto engine = AudioEngine::offline();
        engine->attach(std::make_shared<Sine>(amplitude));
        const auto out = engine->renderOffline(0.5);
        // The same sine rendered directly is the unprocessed reference.
        Sine reference(amplitude);
        std::vector<float> l(out.size() / 2, 0.0f), r(l.size(), 0.0f);
        reference.render(l.data(), r.data(), static_cast<int>(l.size()));
        float peak = 0;
        bool untouched = true;
        for (std::size_t i = 0; i < l.size(); ++i) {
            peak = std::max(peak, std::fabs(out[2 * i]));
            // Only the left channel is checked; one differing sample marks the output as altered.
            untouched = untouched && out[2 * i] == l[i];
        }
        // Below 0.94 the engine must pass the sound through unchanged; above, the peak must land
        // between 0.9 and 0.945.
        if (amplitude < 0.94f) {
            EXPECT_TRUE(untouched) << amplitude;
        } else {
            EXPECT_LE(peak, 0.945f) << amplitude; // -0.5 dBFS, never the clip at 1
            EXPECT_GE(peak, 0.9f) << amplitude;
        }
    }
}

TEST(AudioEngine, AStreamSilentForAWhileClosesAndTheNextEventOpensIt) {
    struct QuietNode : ProbeNode {
        // Atomic because the device thread reads it while the test thread sets it.
        bool isSilent() const override { return silent.load(); }
        std::atomic<bool> silent{true};
    };
    // The periods in kIdleSeconds plus 10 more, so the idle span has surely passed by the end of
    // the wait.
    const int idlePeriods =
        static_cast<int>(AudioEngine::kIdleSeconds * kRate / AudioEngine::kPeriodFrames) + 10;
    // Once with a silent node, whose stream should close, and once with a sounding node, whose
    // stream stays open.
    for (const bool silent : {true, false}) {
        auto device = std::make_unique<FakeAudioDevice>();
        auto* raw = device.get();
        ManualClock clock;
        auto engine = AudioEngine::withDevice(std::move(device), clock);
        auto node = std::make_shared<QuietNode>();
        node->silent = silent;
        const auto id = engine->attach(node);
        raw->waitPeriods(idlePeriods);
        EXPECT_TRUE(engine->checkDevice(AudioEngine::DeviceCheck::Note));
        EXPECT_FALSE(engine->isIdle()); // only the periodic check closes it
        EXPECT_TRUE(engine->checkDevice());
        // The periodic check closes the stream only when the node reports silence.
        EXPECT_EQ(engine->isIdle(), silent);
        EXPECT_EQ(raw->isActive(), !silent);
        EXPECT_TRUE(engine->isRunning());
        EXPECT_EQ(engine->status(), "fake");
        if (!silent) {
            continue;
        }
        // The event alone reopens the stream, with no check call: a second open.
        engine->send(id, note(7));
        EXPECT_FALSE(engine->isIdle());
        EXPECT_TRUE(raw->isActive());
        EXPECT_EQ(raw->opens.load(), 2);
        // A few periods run so the note is delivered before the device closes.
        raw->waitPeriods(3);
        raw->close();
        ASSERT_EQ(node->count, 1);
        EXPECT_EQ(node->keys[0], 7);
    }
}

TEST(AudioEngine, ADeviceGoneWhileIdleIsReportedAtTheNextEvent) {
    auto device = std::make_unique<FakeAudioDevice>();
    auto* raw = device.get();
    ManualClock clock;
    auto engine = AudioEngine::withDevice(std::move(device), clock);
    // Long enough for the stream to count as idle, so the periodic check closes it.
    raw->waitPeriods(
        static_cast<int>(AudioEngine::kIdleSeconds * kRate / AudioEngine::kPeriodFrames) + 10);
    engine->checkDevice();
    ASSERT_TRUE(engine->isIdle());
    // The device now refuses, so the reopen that the event triggers fails.
    raw->refuse = true;
    auto probe = std::make_shared<ProbeNode>();
    engine->send(engine->attach(probe), note(1));
    EXPECT_FALSE(engine->isRunning());
    EXPECT_EQ(engine->status(), "no audio device");
    raw->refuse = false;
    // After the note retry interval, a note check succeeds once the device accepts again.
    clock.advance(AudioEngine::kNoteRetrySeconds);
    EXPECT_TRUE(engine->checkDevice(AudioEngine::DeviceCheck::Note));
}

TEST(AudioEngine, WithoutADeviceTheEngineIsSilentAndSaysSo) {
    auto device = std::make_unique<FakeAudioDevice>();
    // The device refuses from the start, so the engine never opens a stream.
    device->refuse = true;
    SteadyMediaClock clock;
    auto engine = AudioEngine::withDevice(std::move(device), clock);
    EXPECT_FALSE(engine->isRunning());
    EXPECT_EQ(engine->status(), "no audio device");
    EXPECT_FALSE(engine->checkDevice());
    auto probe = std::make_shared<ProbeNode>();
    // Attaching and sending with no device must complete without failing; nothing else is checked.
    engine->send(engine->attach(probe), note(1));
}

} // namespace
} // namespace veltano
