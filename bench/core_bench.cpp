// Start-up costs of the shared data: reading the data tables and building the derived ones,
// restoring the settings from the file, and the lookups the screens make most.

#include "core/VeltanoSharedData.h"
#include "platform/ManualMainQueue.h"
#include "platform/PropertyList.h"
#include "platform/SettingsFileStore.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace veltano;

namespace {

// Parses one table file by its name without extension. The optional is what PropertyList::fromFile
// returns.
std::optional<Value> loadTable(const std::string& name) {
    return PropertyList::fromFile(std::string(VELTANO_TABLES_DIR) + "/" + name + ".plist");
}

// The clock is static, so it outlives every shared data made here. Settings go to the given file,
// which each benchmark places in its own temporary directory. The function does not call
// initialize().
std::unique_ptr<VeltanoSharedData> makeShared(const QString& ini) {
    static ManualClock clock;
    SharedDataEnvironment env = SharedDataEnvironment::offline(VELTANO_TABLES_DIR, clock);
    env.store = std::make_shared<SettingsFileStore>(ini);
    return std::make_unique<VeltanoSharedData>(std::move(env));
}

// Times the parsing of one table only. DoNotOptimize keeps the result from being discarded.
void BM_ReadInstrumentsTable(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(loadTable("Instruments"));
    }
}
BENCHMARK(BM_ReadInstrumentsTable)->Unit(benchmark::kMicrosecond);

// What a first chord screen costs: settings, instrument table, chord and scale tables.
void BM_ColdStartOfSharedData(benchmark::State& state) {
    QTemporaryDir dir;
    for (auto _ : state) {
        // A new shared data every iteration, so each timing includes construction, initialize()
        // and the first lookups.
        auto shared = makeShared(dir.path() + "/Veltano.ini");
        shared->initialize();
        benchmark::DoNotOptimize(shared->allChordTypes());
        benchmark::DoNotOptimize(shared->scaleIntervalsBasic().size());
        benchmark::DoNotOptimize(shared->tables().chordTypeDefinitions().size());
        benchmark::DoNotOptimize(shared->noteNames().size());
    }
}
BENCHMARK(BM_ColdStartOfSharedData)->Unit(benchmark::kMillisecond);

void BM_ChordTypeLookupByAbbreviation(benchmark::State& state) {
    QTemporaryDir dir;
    auto shared = makeShared(dir.path() + "/Veltano.ini");
    // One lookup before the loop keeps any first-use cost out of the timed repeats.
    shared->getChordTypeDefinition("Major");
    for (auto _ : state) {
        benchmark::DoNotOptimize(shared->getChordTypeDefinition("m7"));
    }
}
BENCHMARK(BM_ChordTypeLookupByAbbreviation);

void BM_InstrumentRecordRead(benchmark::State& state) {
    QTemporaryDir dir;
    auto shared = makeShared(dir.path() + "/Veltano.ini");
    for (auto _ : state) {
        // Each iteration reads both the string notes and the supported frets of one instrument.
        benchmark::DoNotOptimize(shared->instrumentStringNotes("Ukulele"));
        benchmark::DoNotOptimize(shared->instrumentSupportedFrets("Ukulele"));
    }
}
BENCHMARK(BM_InstrumentRecordRead);

} // namespace

// The library's main parses the benchmark flags and runs every registered benchmark.
BENCHMARK_MAIN();
