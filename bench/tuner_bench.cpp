// The tuner's cost: one analysis of a window of a plucked string in each instrument's band
// (µs per window), and the live path (512-frame capture buffers into the detector, analyses on
// a worker queue, results through the main queue) fed at the microphone's pace: reports per second.

#include "audio/FrequencyTools.h"
#include "audio/PitchDetector.h"
#include "audio/tests/PluckedString.h"
#include "platform/ManualMainQueue.h"
#include "platform/WorkerQueue.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

using namespace veltano;

namespace {

constexpr float kRate = 44100.0f;

struct Band {
    const char* instrument;
    int lowestNote;
    double hz; // the string analysed
};
const Band kBands[] = {
    {"Ukulele", 60, 329.63}, // C4 lowest; E4
    {"Guitar", 40, 110.00},  // E2; A2
    {"Bass", 28, 41.20},     // E1; E1
};

std::shared_ptr<PitchDetector> detectorFor(const Band& band,
                                           PitchDetectorDelegate* delegate = nullptr,
                                           TaskQueue* analysis = nullptr,
                                           TaskQueue* main = nullptr) {
    return PitchDetector::create(
        kRate, FrequencyTools::getLowBoundFrequencyForBaseNote(band.lowestNote - 2, kRate, 440),
        PitchDetector::kHighBound, delegate, analysis, main);
}

void BM_AnalysisPerWindow(benchmark::State& state) {
    const Band& band = kBands[state.range(0)];
    auto detector = detectorFor(band);
    test::PluckedString pluck;
    pluck.frequency = band.hz;
    pluck.seconds = 0.5;
    const auto tone = pluck.samples();
    const int n = detector->bufferSize();
    for (auto _ : state) {
        benchmark::DoNotOptimize(detector->analyse(tone.data() + 2000, n));
    }
    state.SetLabel(std::string(band.instrument) + ", window " + std::to_string(n));
    state.counters["windows/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AnalysisPerWindow)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

struct Count : PitchDetectorDelegate {
    void updatedPitch(float) override { ++reports; }
    int reports = 0;
};

// One second of a plucked string delivered in 512-frame buffers at the capture's pace.
void BM_ReportsPerSecond(benchmark::State& state) {
    const Band& band = kBands[state.range(0)];
    test::PluckedString pluck;
    pluck.frequency = band.hz;
    pluck.seconds = 1.0;
    const auto tone = pluck.samples();
    constexpr std::size_t kBuffer = 512;
    const auto period = std::chrono::microseconds(1000000 * kBuffer / 44100);
    double total = 0;
    for (auto _ : state) {
        ManualClock clock;
        ManualMainQueue main(clock);
        auto analysis = WorkerQueue::serial("high");
        Count count;
        auto detector = detectorFor(band, &count, analysis.get(), &main);
        auto next = std::chrono::steady_clock::now();
        for (std::size_t at = 0; at + kBuffer <= tone.size(); at += kBuffer) {
            detector->addSamples(tone.data() + at, kBuffer);
            main.runPending();
            next += period;
            std::this_thread::sleep_until(next);
        }
        analysis->waitUntilIdle();
        main.runPending();
        total += count.reports;
    }
    state.SetLabel(band.instrument);
    state.counters["reports/s"] = total / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ReportsPerSecond)
    ->DenseRange(0, 2)
    ->Iterations(2)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
