// Parallel searches on one engine, as the concurrent chord queue runs them: overlapping keys,
// cache drops and chord-tone lookups at the same time. Every list must equal the one a lone
// engine finds. Run under ThreadSanitizer by the "concurrent" label.

#include "theory/InstrumentToolsModel.h"
#include "theory/tests/FakeTheoryContext.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace veltano;
using veltano::fake::FakeTheoryContext;

namespace {

std::vector<std::vector<int>> fretsOf(const InstrumentToolsModel::ChordList& list) {
    std::vector<std::vector<int>> all;
    for (const Chord& c : *list) {
        std::vector<int> frets;
        frets.reserve(static_cast<std::size_t>(c.count()));
        for (int i = 0; i < c.count(); ++i) {
            frets.push_back(c.noteAtIndex(i));
        }
        all.push_back(std::move(frets));
    }
    return all;
}

} // namespace

TEST(ConcurrentSearch, ParallelSearchesOnOneEngineMatchALoneEngine) {
    FakeTheoryContext ctx;
    ctx.instrument = "Electric Guitar";
    ctx.inversionsOn = true;
    const auto types = ctx.allChordTypesBasic();

    InstrumentToolsModel lone("Electric Guitar", ctx);
    std::vector<std::vector<std::vector<int>>> expected;
    for (const auto& type : *types) {
        for (int root = 0; root < 12; ++root) {
            expected.push_back(fretsOf(lone.chordsForNote(root, type, 0, 6)));
        }
    }

    InstrumentToolsModel shared("Electric Guitar", ctx);
    constexpr int kThreads = 4;
    std::vector<std::vector<std::vector<std::vector<int>>>> found(kThreads);
    std::atomic<bool> searching{true};
    std::vector<std::thread> threads;
    threads.reserve(kThreads);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // Each thread walks every chord from a different starting point, so keys overlap.
            const int total = static_cast<int>(types->size()) * 12;
            found[static_cast<std::size_t>(t)].resize(static_cast<std::size_t>(total));
            for (int k = 0; k < total; ++k) {
                const int i = (k + t * total / kThreads) % total;
                const auto& type = (*types)[static_cast<std::size_t>(i / 12)];
                found[static_cast<std::size_t>(t)][static_cast<std::size_t>(i)] =
                    fretsOf(shared.chordsForNote(i % 12, type, 0, 6));
            }
        });
    }
    std::thread other([&] {
        while (searching.load()) {
            shared.clearChordArrayCache();
            shared.chordToneForNote(0, "Major", ctx.getChordTypeDefinition("Major"));
            shared.clearChordToneArrayCache();
            EXPECT_EQ(shared.chordRecogniserRaw({64, 67, 72}).size(), 1u);
            EXPECT_FALSE(shared.scalesForScaleType(0, "Major", -1, 6).empty());
        }
    });
    for (auto& thread : threads) {
        thread.join();
    }
    searching.store(false);
    other.join();

    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(found[static_cast<std::size_t>(t)], expected) << "thread " << t;
    }
}
