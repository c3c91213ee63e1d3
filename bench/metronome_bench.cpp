// The cost of a running metronome on the main thread: one second of display ticks (60 frames)
// with the beats announced and the clicks handed to the audio engine, at 120 bpm in quarters and
// at 320 bpm in sixteenths. The time per iteration is CPU per second of metronome; the
// `percentOfACore` counter says it as a share of one core. Rendering the audio is not counted.

#include "audio/SoundSystem.h"
#include "core/NotificationNames.h"
#include "core/PlayerRegistry.h"
#include "metronome/MetronomeModel.h"
#include "metronome/PercussionClickOutput.h"
#include "platform/ManualMainQueue.h"

#include <benchmark/benchmark.h>

#include <chrono>

using namespace veltano;

namespace {

void BM_MetronomeSecond(benchmark::State& state) {
    const int bpm = static_cast<int>(state.range(0));
    const int noteDuration = static_cast<int>(state.range(1));
    SoundSystem::Config c;
    c.engine = AudioEngine::offline(1.0);
    ManualClock clock(1.0);
    c.timerQueue = std::make_shared<ManualMainQueue>(clock);
    c.mapFile = std::string(VELTANO_SOUNDS_DIR) + "/SoundBankMap.plist";
    auto sound = std::make_shared<SoundSystem>(std::move(c));
    sound->percussionSlot("Kick"); // the drums are rendered once, before the clock runs

    ManualMainQueue main(clock);
    NotificationCenter center;
    PlayerRegistry players({}, {});
    MetronomeModel::Environment env;
    env.center = &center;
    env.clock = &clock;
    env.mainQueue = &main;
    env.players = &players;
    env.clicks = std::make_shared<PercussionClickOutput>(sound);
    MetronomeModel model(std::move(env));
    model.setNoteDuration(noteDuration);
    model.setBPM(bpm);
    // A screen's worth of observers: the beat lights and the sweep.
    int beats = 0;
    int sweeps = 0;
    auto beatToken = center.addObserver(notify::kBeat, [&beats](const auto&) { ++beats; });
    auto sweepToken =
        center.addObserver(notify::kMetronomeAnimation, [&sweeps](const auto&) { ++sweeps; });
    model.start();

    constexpr int kFrames = 60;
    std::vector<float> audio(2 * static_cast<std::size_t>(AudioEngine::kSampleRate));
    double busy = 0; // s of CPU in the timed part
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int f = 0; f < kFrames; ++f) {
            center.post(notify::kDisplayTick);
            main.runPending();
            clock.advance(1.0 / kFrames);
        }
        main.runPending();
        busy += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.PauseTiming();
        sound->engine().renderOffline(audio.data(), AudioEngine::kSampleRate);
        state.ResumeTiming();
    }
    state.counters["percentOfACore"] = 100.0 * busy / static_cast<double>(state.iterations());
    state.counters["beatsPerSecond"] =
        static_cast<double>(beats) / static_cast<double>(state.iterations());
    benchmark::DoNotOptimize(sweeps);
}
BENCHMARK(BM_MetronomeSecond)
    ->Args({120, 4})
    ->Args({320, 16})
    ->Unit(benchmark::kMicrosecond)
    ->ArgNames({"bpm", "noteValue"});

} // namespace

BENCHMARK_MAIN();
