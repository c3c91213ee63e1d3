// The theory engine on the shipped tables: cold voicing searches of every chord type in all twelve
// keys (with the advanced and inversion settings on, and again with voicings without root and with
// muted inner strings), a cached lookup, Chord Detective on three to six notes, and the scale
// positions of every scale type in twelve keys.

#include "core/VeltanoSharedData.h"
#include "platform/KeyValueStore.h"
#include "platform/ManualMainQueue.h"
#include "platform/PropertyList.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

using namespace veltano;

namespace {

VeltanoSharedData& shared() {
    static VeltanoSharedData* instance = [] {
        static ManualClock clock;
        auto* s = new VeltanoSharedData(SharedDataEnvironment::offline(VELTANO_TABLES_DIR, clock));
        s->settings().setAdvanced(true);
        s->settings().setShowInversions(true);
        return s;
    }();
    return *instance;
}

InstrumentToolsModel& engine(const std::string& instrument) {
    shared().setCurrentInstrument(instrument);
    return *shared().getInstrumentModel(instrument);
}

/// Every chord type in all twelve keys, each search timed on its own; the counters give the
/// median and the slowest search in microseconds. `everything`: voicings without root and with
/// muted inner strings as well.
void coldSweep(benchmark::State& state, const std::string& instrument, bool everything = false) {
    auto& model = engine(instrument);
    const auto types = shared().allChordTypes();
    std::vector<double> times;
    std::size_t voicings = 0;
    for (auto _ : state) {
        model.clearChordArrayCache();
        times.clear();
        for (const auto& type : *types) {
            for (int root = 0; root < 12; ++root) {
                const auto start = std::chrono::steady_clock::now();
                SearchOptions options =
                    model.searchOptions(root, type, 0, model.numberOfStrings(), 99);
                options.rootless = everything;
                options.mutedInner = everything;
                const auto list = model.chordsForOptions(options);
                times.push_back(std::chrono::duration<double, std::micro>(
                                    std::chrono::steady_clock::now() - start)
                                    .count());
                voicings += list->size();
            }
        }
    }
    std::sort(times.begin(), times.end());
    state.counters["searches"] = static_cast<double>(times.size());
    state.counters["median_us"] = times[times.size() / 2];
    state.counters["slowest_us"] = times.back();
    state.counters["voicings"] =
        static_cast<double>(voicings) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(times.size()));
}

void BM_ColdSweepUkulele(benchmark::State& state) {
    coldSweep(state, "Ukulele");
}
BENCHMARK(BM_ColdSweepUkulele)->Unit(benchmark::kMillisecond);

void BM_ColdSweepElectricGuitar(benchmark::State& state) {
    coldSweep(state, "Electric Guitar");
}
BENCHMARK(BM_ColdSweepElectricGuitar)->Unit(benchmark::kMillisecond);

void BM_ColdSweepUkuleleEverything(benchmark::State& state) {
    coldSweep(state, "Ukulele", true);
}
BENCHMARK(BM_ColdSweepUkuleleEverything)->Unit(benchmark::kMillisecond);

void BM_ColdSweepElectricGuitarEverything(benchmark::State& state) {
    coldSweep(state, "Electric Guitar", true);
}
BENCHMARK(BM_ColdSweepElectricGuitarEverything)->Unit(benchmark::kMillisecond);

void BM_CachedLookup(benchmark::State& state) {
    auto& model = engine("Electric Guitar");
    model.chordsForNote(0, "Major 13th", 0, 6);
    for (auto _ : state) {
        benchmark::DoNotOptimize(model.chordsForNote(0, "Major 13th", 0, 6));
    }
}
BENCHMARK(BM_CachedLookup)->Unit(benchmark::kMicrosecond);

/// Notes of a C13 chord, the first `count` of them, played as an inversion over E in the key of G,
/// so that every pass and the search for another root run.
void BM_ChordDetective(benchmark::State& state) {
    auto& model = engine("Ukulele");
    shared().setCurrentKey("G");
    const std::vector<int> c13 = {64, 67, 70, 72, 74, 81}; // E4 G4 B♭4 C5 D5 A5
    const std::vector<int> notes(c13.begin(), c13.begin() + state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(model.chordRecogniserRaw(notes));
    }
}
BENCHMARK(BM_ChordDetective)->DenseRange(3, 6)->Unit(benchmark::kMicrosecond);

void scaleSweep(benchmark::State& state, const std::string& instrument) {
    auto& model = engine(instrument);
    const auto& scales = shared().scaleIntervalsAdvanced();
    std::size_t layouts = 0;
    for (auto _ : state) {
        for (const auto& [type, intervals] : scales) {
            for (int key = 0; key < 12; ++key) {
                layouts += model.scalesForScaleType(key, type, -1, model.numberOfStrings()).size();
            }
        }
    }
    state.counters["scales"] = static_cast<double>(scales.size() * 12);
    state.counters["layouts"] =
        static_cast<double>(layouts) / static_cast<double>(state.iterations());
}

void BM_ScalePositionsUkulele(benchmark::State& state) {
    scaleSweep(state, "Ukulele");
}
BENCHMARK(BM_ScalePositionsUkulele)->Unit(benchmark::kMillisecond);

void BM_ScalePositionsElectricGuitar(benchmark::State& state) {
    scaleSweep(state, "Electric Guitar");
}
BENCHMARK(BM_ScalePositionsElectricGuitar)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
