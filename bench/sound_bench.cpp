// The cost of sound: rendering the engine with six voices sounding (times real time on one core),
// the delay from a note-on to its first audible frame in an offline render, and making the first
// player of a sound, bank load included.

#include "audio/SoundBankPlayer.h"
#include "audio/SoundSystem.h"
#include "platform/ManualMainQueue.h"

#include <benchmark/benchmark.h>

#include <cmath>

using namespace veltano;

namespace {

// Builds a sound system on the offline engine, with its timer queue driven by the given manual
// clock and its bank map read from the sounds directory. Every call returns a new system, so no
// benchmark shares engine state with another.
std::shared_ptr<SoundSystem> offlineSystem(ManualClock& clock) {
    SoundSystem::Config c;
    c.engine = AudioEngine::offline();
    c.timerQueue = std::make_shared<ManualMainQueue>(clock);
    c.mapFile = std::string(VELTANO_SOUNDS_DIR) + "/SoundBankMap.plist";
    return std::make_shared<SoundSystem>(std::move(c));
}

std::shared_ptr<SoundBankPlayer> makePlayer(const std::shared_ptr<SoundSystem>& system,
                                            const std::string& sound) {
    auto p = SoundBankPlayer::create({system, nullptr, nullptr});
    p->setInstrument(sound);
    return p;
}

// MIDI note numbers of the six open strings of a guitar in standard tuning, struck together as one
// chord.
const int kChord[6] = {40, 45, 50, 55, 59, 64}; // E2 A2 D3 G3 B3 E4

void BM_RenderSixVoices(benchmark::State& state) {
    ManualClock clock;
    auto system = offlineSystem(clock);
    auto player = makePlayer(system, "Acoustic");
    player->setReverb(0.3f);
    AudioEngine& engine = system->engine();
    const int period = AudioEngine::kPeriodFrames;
    // Two floats per frame; the latency benchmark below reads the even indices as one channel.
    std::vector<float> out(2 * static_cast<std::size_t>(period));
    std::int64_t frames = 0;
    // Starts far above any sample rate, so the chord is struck on the very first iteration.
    std::int64_t sinceStrike = 1 << 30;
    for (auto _ : state) {
        // Struck again every second, so that six notes always sound.
        if (sinceStrike >= AudioEngine::kSampleRate) {
            // The note-ons run with the timer paused, so the timing holds only the rendering of
            // sounding voices.
            state.PauseTiming();
            for (int n : kChord) {
                player->noteOn(n, 0.8f);
            }
            sinceStrike = 0;
            state.ResumeTiming();
        }
        engine.renderOffline(out.data(), period);
        benchmark::DoNotOptimize(out.data());
        frames += period;
        sinceStrike += period;
    }
    // kIsRate divides the seconds of audio rendered by the measured time: 10 seconds rendered in
    // 0.5 seconds reads as 20 times real time.
    state.counters["xRealTime"] = benchmark::Counter(
        static_cast<double>(frames) / AudioEngine::kSampleRate, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderSixVoices)->Unit(benchmark::kMicrosecond);

void BM_NoteOnToFirstSound(benchmark::State& state) {
    ManualClock clock;
    auto system = offlineSystem(clock);
    auto player = makePlayer(system, "Ukulele");
    AudioEngine& engine = system->engine();
    const int period = AudioEngine::kPeriodFrames;
    std::vector<float> out(2 * static_cast<std::size_t>(period));
    double totalFrames = 0;
    std::int64_t notes = 0;
    for (auto _ : state) {
        player->noteOn(69, 0.8f);
        int first = -1;
        // Renders at most eight periods and stops at the first left-channel sample louder than
        // 1e-4; its index counts frames from the note-on.
        for (int block = 0; block < 8 && first < 0; ++block) {
            engine.renderOffline(out.data(), period);
            for (int i = 0; i < period; ++i) {
                if (std::fabs(out[2 * static_cast<std::size_t>(i)]) > 1e-4f) {
                    first = block * period + i;
                    break;
                }
            }
        }
        state.PauseTiming();
        totalFrames += first;
        ++notes;
        // Untimed, the note is stopped and one more period rendered before the next strike.
        player->allNotesOff();
        engine.renderOffline(out.data(), period);
        state.ResumeTiming();
    }
    state.counters["frames"] = totalFrames / static_cast<double>(notes);
    // Average frames converted to milliseconds by the sample rate: 256 frames at 48000 Hz give
    // about 5.33 ms.
    state.counters["ms"] =
        totalFrames / static_cast<double>(notes) * 1000.0 / AudioEngine::kSampleRate;
}
BENCHMARK(BM_NoteOnToFirstSound)->Unit(benchmark::kMicrosecond);

void BM_FirstPlayerWithBankLoad(benchmark::State& state) {
    ManualClock clock;
    for (auto _ : state) {
        // Each iteration builds a new system and player, so the bank load is inside the timing;
        // teardown is paused, and the run is fixed at ten iterations.
        auto system = offlineSystem(clock);
        auto player = makePlayer(system, "Ukulele");
        benchmark::DoNotOptimize(player.get());
        state.PauseTiming();
        player.reset();
        system.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstPlayerWithBankLoad)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

BENCHMARK_MAIN();
