// How long the fretboard takes to show a voicing and to relabel every button, painting included,
// on the largest neck (seven strings, frets 0 to 24); and how much memory its pictures keep.
// Aim: under 4 ms each, so neither drops a frame.

#include "fretboard/FretboardArt.h"
#include "fretboard/FretboardView.h"
#include "platform/DisplayTimer.h"
#include "platform/KeyValueStore.h"
#include "platform/ManualMainQueue.h"
#include "platform/PropertyList.h"

#include <QApplication>

#include <benchmark/benchmark.h>

using namespace veltano;

namespace {

ManualClock gClock;

std::unique_ptr<VeltanoSharedData> makeShared() {
    auto shared = std::make_unique<VeltanoSharedData>(
        SharedDataEnvironment::offline(VELTANO_TABLES_DIR, gClock));
    shared->initialize();
    return shared;
}

struct Bench {
    Bench() : shared(makeShared()), view(*shared, "7-String Guitar") {
        auto model = view.model().instrumentModel();
        chords = model->chordsForNoteName("C", "Major", 0, model->numberOfStrings());
        // What a window shows: 1200 × 300 px of the neck from the nut.
        visible = QRectF(0, 0, 1200, 300);
        view.renderUnits(visible, 1.0); // the wood is made once, before timing
        view.renderUnits(visible, 2.0);
    }
    std::unique_ptr<VeltanoSharedData> shared;
    FretboardView view;
    InstrumentToolsModel::ChordList chords;
    QRectF visible;
};

Bench& bench() {
    static Bench b;
    return b;
}

void BM_ShowVoicing(benchmark::State& state) {
    Bench& b = bench();
    const qreal dpr = static_cast<qreal>(state.range(0));
    std::size_t i = 0;
    for (auto _ : state) {
        const Chord& chord = (*b.chords)[i++ % std::min<std::size_t>(b.chords->size(), 16)];
        b.view.model().showFingerPositions(chord);
        benchmark::DoNotOptimize(b.view.renderUnits(b.visible, dpr));
    }
}
BENCHMARK(BM_ShowVoicing)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_RelabelWholeBoard(benchmark::State& state) {
    Bench& b = bench();
    const qreal dpr = static_cast<qreal>(state.range(0));
    bool flat = false;
    b.view.model().setClearFretboardMode(3);
    for (auto _ : state) {
        // A key change respells every note: every button of 7 strings × 25 frets is retitled.
        b.shared->setCurrentKey(flat ? "F" : "G");
        flat = !flat;
        b.view.model().updateFretboardButtonText();
        b.view.model().clearFretboardButtonStatus();
        benchmark::DoNotOptimize(b.view.renderUnits(b.visible, dpr));
    }
    b.view.model().setClearFretboardMode(1);
}
BENCHMARK(BM_RelabelWholeBoard)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_RelabelModelOnly(benchmark::State& state) {
    Bench& b = bench();
    b.view.model().setClearFretboardMode(3);
    for (auto _ : state) {
        b.view.model().updateFretboardButtonText();
    }
    b.view.model().setClearFretboardMode(1);
}
BENCHMARK(BM_RelabelModelOnly)->Unit(benchmark::kMicrosecond);

void BM_PaintWholeNeck(benchmark::State& state) {
    Bench& b = bench();
    const QRectF neck(0, 0, (b.view.model().fretGeometry().boardEnd() + 400), 300);
    for (auto _ : state) {
        benchmark::DoNotOptimize(b.view.renderUnits(neck, 1.0));
    }
}
BENCHMARK(BM_PaintWholeNeck)->Unit(benchmark::kMillisecond);

void BM_FirstPaintOfAScreen(benchmark::State& state) {
    // A neck seen for the first time: its wood is grown and its still parts laid into tiles.
    Bench& b = bench();
    const qreal dpr = static_cast<qreal>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        FretboardArt::clearCache();
        FretboardView fresh(*b.shared, "7-String Guitar");
        state.ResumeTiming();
        benchmark::DoNotOptimize(fresh.renderUnits(b.visible, dpr));
    }
    state.counters["wood_bytes"] = static_cast<double>(FretboardArt::cacheBytes());
}
BENCHMARK(BM_FirstPaintOfAScreen)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PictureMemory(benchmark::State& state) {
    Bench& b = bench();
    // Every material at 1× and 2×, as a session that visits every instrument would keep.
    FretboardArt::clearCache();
    for (auto _ : state) {
        for (const char* instrument : {"Electric Guitar", "Acoustic Guitar", "Classical Guitar",
                                       "Mandolin", "Ukulele", "Baritone Ukulele"}) {
            FretboardView v(*b.shared, instrument);
            v.renderUnits(QRectF(0, 0, v.model().fretGeometry().boardEnd() + 400, 300), 1.0);
            v.renderUnits(QRectF(0, 0, v.model().fretGeometry().boardEnd() + 400, 300), 2.0);
        }
    }
    state.counters["wood_MB"] = static_cast<double>(FretboardArt::cacheBytes()) / 1e6;
    // One view scrolled along its whole neck at 2×: its tiles and button discs.
    b.view.renderUnits(QRectF(0, 0, 3000, 300), 2.0);
    state.counters["view_tiles_MB"] = static_cast<double>(b.view.cachedPictureBytes()) / 1e6;
    state.counters["model_KB"] =
        static_cast<double>(sizeof(FretboardView) + sizeof(FretboardModel) +
                            7 * 25 * sizeof(StringButton) + 84 * sizeof(PianoKey)) /
        1e3;
}
BENCHMARK(BM_PictureMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
