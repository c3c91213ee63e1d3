// The background search: only the latest request's answer is applied, whatever order the answers
// come back in; a cancel or the owner's end drops what is in flight; `pending` follows the latest
// request. The queues are manual ones, drained by hand, except for the last case, which runs the
// work on real worker threads.

#include "platform/BackgroundSearch.h"
#include "platform/ManualMainQueue.h"
#include "platform/WorkerQueue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace veltano {
namespace {

struct Queues {
    ManualClock clock;
    ManualMainQueue worker{clock};
    ManualMainQueue main{clock};
    void drain() {
        while (worker.runPending() + main.runPending() > 0) {
        }
    }
};

TEST(BackgroundSearch, AppliesOnlyTheLatestRequestsAnswer) {
    Queues q;
    BackgroundSearch search(q.worker, q.main);
    std::vector<int> applied;
    for (int request : {1, 2, 3}) {
        search.run<int>([request] { return request * 10; },
                        [&applied](int answer) { applied.push_back(answer); });
    }
    EXPECT_TRUE(search.pending());
    q.drain();
    EXPECT_EQ(applied, std::vector<int>{30});
    EXPECT_FALSE(search.pending());

    // A later request alone, answered, lands too.
    search.run<int>([] { return 40; }, [&applied](int answer) { applied.push_back(answer); });
    q.drain();
    EXPECT_EQ(applied, (std::vector<int>{30, 40}));
}

TEST(BackgroundSearch, AnAnswerAfterALaterRequestIsDroppedEvenWhenItLandsFirst) {
    Queues q;
    BackgroundSearch search(q.worker, q.main);
    std::vector<int> applied;
    search.run<int>([] { return 1; }, [&applied](int answer) { applied.push_back(answer); });
    q.worker.runPending(); // the first answer waits on the main queue
    search.run<int>([] { return 2; }, [&applied](int answer) { applied.push_back(answer); });
    q.main.runPending(); // lands before the second request's work has run
    EXPECT_TRUE(applied.empty());
    EXPECT_TRUE(search.pending());
    q.drain();
    EXPECT_EQ(applied, std::vector<int>{2});
}

TEST(BackgroundSearch, CancelAndTheOwnersEndDropWhatIsInFlight) {
    Queues q;
    std::vector<int> applied;
    {
        BackgroundSearch search(q.worker, q.main);
        search.run<int>([] { return 1; }, [&applied](int answer) { applied.push_back(answer); });
        search.cancel();
        EXPECT_FALSE(search.pending());
        q.drain();
        EXPECT_TRUE(applied.empty());

        search.run<int>([] { return 2; }, [&applied](int answer) { applied.push_back(answer); });
        q.worker.runPending();
    } // the owner goes with the answer on the main queue
    q.drain();
    EXPECT_TRUE(applied.empty());
}

TEST(BackgroundSearch, RealWorkersFinishingOutOfOrderStillApplyOnlyTheLatest) {
    ManualClock clock;
    ManualMainQueue main(clock);
    auto worker = WorkerQueue::concurrent("search");
    std::vector<int> applied;
    {
        BackgroundSearch search(*worker, main);
        for (int request = 0; request < 8; ++request) {
            search.run<int>(
                [request] {
                    // Earlier requests take longer, so their answers come back last.
                    std::this_thread::sleep_for(std::chrono::milliseconds(2 * (8 - request)));
                    return request;
                },
                [&applied](int answer) { applied.push_back(answer); });
        }
        worker->waitUntilIdle();
        EXPECT_EQ(main.runPending(), 8); // every answer came back
        EXPECT_EQ(applied, std::vector<int>{7});
        EXPECT_FALSE(search.pending());
    }
}

} // namespace
} // namespace veltano
