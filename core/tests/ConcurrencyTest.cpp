// The shared object under concurrent first use: every table is built once, one engine per
// instrument, instrument records written while workers read them.

#include "SharedDataFixture.h"

#include <thread>

using namespace veltano;
using namespace veltano::test;

using SharedConcurrency = SharedDataFixture;

// Checks the shared data object under threads. In the first test eight workers race on first use
// of the Ukulele engine and of every table; afterwards all eight engine pointers must be the same
// object, and each name counted in the fixture's loads map must have been loaded exactly once. In
// the second, the main thread rewrites reverb, current instrument, key and chord type fifty times
// while two readers loop until stop is set.
TEST_F(SharedConcurrency, ConcurrentFirstUseBuildsEachTableAndEngineOnce) {
    VeltanoSharedData& s = start(false);
    std::vector<std::thread> workers;
    std::vector<std::shared_ptr<InstrumentToolsModel>> engines(8);
    for (int i = 0; i < 8; ++i) {
        workers.emplace_back([&, i] {
            engines[static_cast<std::size_t>(i)] = s.getInstrumentModel("Ukulele");
            EXPECT_TRUE(s.getChordTypeDefinition("m"));
            EXPECT_EQ(s.allChordTypes()->size(), 6u); // current: Electric Guitar, six strings
            EXPECT_EQ(s.scaleIntervalsBasic().size(), 3u);
            EXPECT_EQ(s.noteNames().size(), 24u);
            EXPECT_EQ(s.chordPatternArray().count(), 3);
            EXPECT_EQ(s.instrumentNumberOfStrings("Ukulele"), 4);
        });
    }
    for (auto& w : workers) {
        w.join();
    }
    for (const auto& e : engines) {
        EXPECT_EQ(e, engines[0]);
    }
    // Workers are all joined by now, so each count is final; a count above one means two threads
    // built the same table.
    std::lock_guard lock(loadsMutex);
    for (const auto& [name, count] : loads) {
        EXPECT_EQ(count, 1) << name;
    }
}

TEST_F(SharedConcurrency, RecordWritesAndInstrumentSwitchesWhileWorkersRead) {
    VeltanoSharedData& s = start();
    std::atomic<bool> stop{false};
    std::vector<std::thread> readers;
    for (int i = 0; i < 2; ++i) {
        readers.emplace_back([&] {
            while (!stop) {
                const auto types = s.allChordTypes();
                // Either size may be read, since the main thread keeps switching instrument, key
                // and chord type while this loop runs.
                EXPECT_TRUE(types->size() == 5u || types->size() == 6u);
                EXPECT_EQ(s.instrumentStringNotes("Ukulele").size(), 4u);
                (void)s.instrument("Ukulele").reverb;
                (void)s.currentKeyIsFlat();
                (void)s.currentInstrument();
            }
        });
    }
    for (int i = 0; i < 50; ++i) {
        s.setInstrumentReverb("Ukulele", i / 100.0);
        s.setCurrentInstrument(i % 2 ? "Ukulele" : "Electric Guitar");
        s.setCurrentKey(i % 2 ? "E♭" : "E");
        s.setChordType(i % 3 ? "Minor" : "Major");
    }
    // Set only after all fifty writes, so every write overlaps the readers' loops; the readers are
    // joined before the fixture is torn down.
    stop = true;
    for (auto& r : readers) {
        r.join();
    }
}
