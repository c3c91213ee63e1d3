// Reading MIDI files: the byte-level parse of a shipped improviser piece, the whole sequence with
// its markers and key estimate, and a plain MIDI file with chord markers from Chord Detective.

#include "core/VeltanoSharedData.h"
#include "midi/BMidiManager.h"
#include "midi/StandardMidiFile.h"
#include "platform/MediaClock.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>

using namespace veltano;

namespace {

std::string readPiece(const char* name) {
    std::ifstream in(std::string(VELTANO_IMPROVISER_DIR) + "/" + name + ".fli", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void BM_ParsePiece(benchmark::State& state) {
    const std::string bytes = readPiece("Folk Tune in F"); // the largest: 900 notes, 5 tracks
    for (auto _ : state) {
        benchmark::DoNotOptimize(StandardMidiFile::parse(bytes, nullptr));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ParsePiece);

void BM_SequenceOfPiece(benchmark::State& state) {
    const std::string bytes = readPiece("Folk Tune in F");
    BMidiManager reader(nullptr, {});
    for (auto _ : state) {
        benchmark::DoNotOptimize(reader.sequenceFromBytes(bytes, "Folk Tune in F", true, nullptr));
    }
}
BENCHMARK(BM_SequenceOfPiece);

void BM_PlainFileWithChordMarkers(benchmark::State& state) {
    static ManualClock clock;
    VeltanoSharedData shared(SharedDataEnvironment::offline(VELTANO_TABLES_DIR, clock));
    const std::string bytes = readPiece("Folk Tune in F");
    BMidiManager reader(shared.getInstrumentModel("Ukulele").get(), shared.tables().generalMidi());
    for (auto _ : state) {
        auto s = reader.sequenceFromBytes(bytes, "Folk Tune in F", false, nullptr);
        benchmark::DoNotOptimize(reader.determineScaleAndKey(*s));
    }
}
BENCHMARK(BM_PlainFileWithChordMarkers)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
