#pragma once
// A song writer over the shipped tables: a shared data object with manual queues and clock, its
// object store in a temporary folder, and a delegate that writes down what playback sounds.

#include "core/VeltanoSharedData.h"
#include "platform/ManualMainQueue.h"
#include "platform/ObjectStore.h"
#include "songs/SongStore.h"
#include "songs/SongWriterModel.h"
#include "theory/InstrumentToolsModel.h"

#include <QTemporaryDir>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace veltano::test {

/// "chord Am@1500", "note 2 64@2000", "tick@2500": what sounded, at ms since the world began.
struct RecordingSongDelegate : SongWriterDelegate {
    explicit RecordingSongDelegate(const MediaClock& c) : clock(c) {}
    void songPlayChord(const std::string& name) override { add("chord " + name); }
    void songPlayNote(int string, int note) override {
        add("note " + std::to_string(string) + " " + std::to_string(note));
    }
    void songPlayTick() override { add("tick"); }
    void songPlaybackStopped() override { add("stopped"); }
    void add(const std::string& what) {
        const auto ms = static_cast<long>(std::lround((clock.now() - origin) * 1000.0));
        calls.push_back(what + "@" + std::to_string(ms));
    }
    std::vector<std::string> take() { return std::exchange(calls, {}); }
    const MediaClock& clock;
    double origin = 0;
    std::vector<std::string> calls;
};

struct SongWorld {
    SongWorld() {
        qputenv("VELTANO_HOME", home.path().toUtf8());
        SharedDataEnvironment env = SharedDataEnvironment::offline(VELTANO_TABLES_DIR, clock);
        env.mainQueue = mainQueue;
        env.documentsDirectory = home.path().toStdString();
        shared = std::make_unique<VeltanoSharedData>(std::move(env));
        shared->initialize();
        delegate.origin = clock.now();
        store = std::make_unique<SongStore>(shared->objectStore());
        model = std::make_unique<SongWriterModel>(environment(*store), &delegate);
    }
    SongWriterModel::Environment environment(SongStore& s) {
        SongWriterModel::Environment e;
        e.store = &s;
        e.clock = &clock;
        e.main = mainQueue.get();
        VeltanoSharedData* sh = shared.get();
        e.engine = [sh](const std::string& name) -> std::shared_ptr<InstrumentToolsModel> {
            return sh->hasInstrument(name) ? sh->engines().engine(name) : nullptr;
        };
        e.knownInstrument = [sh](const std::string& name) { return sh->hasInstrument(name); };
        e.wallClock = [] { return std::time_t{1797198726}; }; // 2026-12-13 21:52:06 UTC
        return e;
    }
    /// Moves the clock on, running what falls due in between (ms).
    void advance(int ms) {
        // Whole milliseconds from one start, a hair late, so no rounding lands a step early.
        mainQueue->runPending();
        const double start = clock.now();
        for (int i = 1; i <= ms; ++i) {
            clock.set(start + i / 1000.0 + 1e-9);
            mainQueue->runPending();
        }
    }
    /// Records events at the given times (ms from the start of the recording): chord names, or
    /// notes as `Song_Unmanaged::noteEvent` makes them.
    void recordAt(const std::vector<std::pair<int, Value>>& events) {
        int now = 0;
        for (const auto& [at, event] : events) {
            advance(at - now);
            now = at;
            if (event.isString()) {
                model->recordNotes(event.toString());
            } else {
                model->recordNote(Song_Unmanaged::noteOf(event), Song_Unmanaged::stringOf(event));
            }
        }
    }
    std::shared_ptr<InstrumentToolsModel> engine(const std::string& name) {
        return shared->engines().engine(name);
    }

    QTemporaryDir home;
    ManualClock clock;
    std::shared_ptr<ManualMainQueue> mainQueue = std::make_shared<ManualMainQueue>(clock);
    std::unique_ptr<VeltanoSharedData> shared;
    RecordingSongDelegate delegate{clock};
    std::unique_ptr<SongStore> store;
    std::unique_ptr<SongWriterModel> model;
};

} // namespace veltano::test
