// Serial and concurrent queues, delayed execution, the manual main queue.

#include "platform/ManualMainQueue.h"
#include "platform/WorkerQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

using namespace veltano;

TEST(WorkerQueue, SerialRunsInOrderAndDelaysByDueTime) {
    auto q = WorkerQueue::serial("test");
    std::mutex m;
    std::vector<int> order;
    auto record = [&](int i) {
        return [&, i] {
            std::lock_guard lock(m);
            order.push_back(i);
        };
    };
    // Posted in reverse due order: the 0.01 s task must run before the 0.03 s one, and both must
    // run after the two immediate posts.
    q->postAfter(0.03, record(3));
    q->postAfter(0.01, record(2));
    q->post(record(0));
    q->post(record(1));
    q->postAfter(0.05, [] {});
    // The sleep outlasts the 0.03 s due time, so both delayed tasks have run by the time
    // waitUntilIdle returns.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    q->waitUntilIdle();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
}

TEST(WorkerQueue, ConcurrentRunsTasksInParallelAndCancelDropsPending) {
    // The queue has two threads, so at most two tasks overlap, and peak must reach exactly 2.
    auto q = std::make_unique<WorkerQueue>("chordCalc", 2);
    std::atomic<int> inside{0};
    std::atomic<int> peak{0};
    std::atomic<int> done{0};
    for (int i = 0; i < 8; ++i) {
        q->post([&] {
            const int now = ++inside;
            int p = peak.load();
            // The compare-exchange loop raises peak to now unless another thread has already
            // stored a higher value.
            while (now > p && !peak.compare_exchange_weak(p, now)) {
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            --inside;
            ++done;
        });
    }
    q->waitUntilIdle();
    EXPECT_EQ(done, 8);
    EXPECT_EQ(peak, 2);
    std::atomic<int> late{0};
    q->postAfter(10.0, [&] { ++late; });
    // The task due in 10 s is dropped before it is due.
    q->cancelPending();
    q.reset(); // joins; the cancelled task never runs
    EXPECT_EQ(late, 0);
}

TEST(ManualMainQueue, RunsOnlyWhatIsDue) {
    ManualClock clock(5.0);
    ManualMainQueue q(clock);
    std::vector<int> ran;
    // The clock starts at 5.0, so this task is due at 5.5. The postAt task is due at 5.2.
    q.postAfter(0.5, [&] { ran.push_back(2); });
    q.post([&] {
        ran.push_back(1);
        q.post([&] { ran.push_back(11); });
    });
    q.postAt(5.2, [&] { ran.push_back(3); });
    // The immediate task and the task it posts (11) are both due now, so 2 run. Advancing to 5.3
    // runs task 3, and advancing to 5.6 runs task 2.
    EXPECT_EQ(q.runPending(), 2);
    EXPECT_EQ(ran, (std::vector<int>{1, 11}));
    EXPECT_EQ(q.advance(0.3), 1);
    EXPECT_EQ(q.advance(0.3), 1);
    EXPECT_EQ(ran, (std::vector<int>{1, 11, 3, 2}));
    EXPECT_EQ(q.pendingCount(), 0);
}
