// From a turn of the key wheel to the painted voicing list on the chord screen, on the electric
// guitar with advanced chords and inversions on: the search (cold, or from the engine's cache),
// its hand-over to the main queue, the diagrams of the rows in view and the picker's paint.
// Aim: under 50 ms either way, so a key change shows without a visible pause.

#include "chords/ui/ChordsViewController.h"
#include "chords/ui/MainViewPickerControlView.h"
#include "core/VeltanoSharedData.h"
#include "platform/ManualMainQueue.h"

#include <QApplication>
#include <QPixmap>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace veltano;

namespace {

struct Bench {
    Bench() {
        qputenv("VELTANO_HOME", home.path().toUtf8());
        SharedDataEnvironment env = SharedDataEnvironment::offline(VELTANO_TABLES_DIR, clock);
        env.mainQueue = main;
        env.makeQueue = [this](const std::string&, QueueKind) { return work; };
        shared = std::make_unique<VeltanoSharedData>(std::move(env));
        shared->initialize();
        shared->settings().setAdvanced(true);
        shared->settings().setShowInversions(true);
        shared->setCurrentInstrument("Electric Guitar");
        screen = std::make_unique<ChordsViewController>(*shared);
        screen->resize(1400, 720);
        screen->screenWillAppear();
        settle();
    }
    void settle() {
        while (work->runPending() + main->runPending() > 0) {
        }
    }
    /// One key change as the wheel makes it, through to the painted picker.
    void turnKeyWheel(int step) {
        MainViewPickerControlView& picker = screen->picker();
        const int row = picker.selectedRowInComponent(MainViewPickerControlView::Key) + step;
        picker.wheel(MainViewPickerControlView::Key)->selectRow(row, false);
        picker.processSelectRow(row, MainViewPickerControlView::Key);
        settle();
        QPixmap target(picker.size());
        picker.render(&target);
    }
    QTemporaryDir home;
    ManualClock clock;
    std::shared_ptr<ManualMainQueue> main = std::make_shared<ManualMainQueue>(clock);
    std::shared_ptr<ManualMainQueue> work = std::make_shared<ManualMainQueue>(clock);
    std::unique_ptr<VeltanoSharedData> shared;
    std::unique_ptr<ChordsViewController> screen;
};

Bench& bench() {
    static Bench b;
    return b;
}

void BM_KeyWheelToPaintedList(benchmark::State& state) {
    Bench& b = bench();
    const bool cold = state.range(0) != 0;
    int step = 1;
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            b.shared->engines().clearCaches();
            state.ResumeTiming();
        }
        b.turnKeyWheel(step);
        step = -step; // back and forth between two keys
    }
    state.SetLabel(cold ? "search not cached" : "search cached");
}
BENCHMARK(BM_KeyWheelToPaintedList)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
