/*
 * Runs tasks on a fixed pool of threads that share one mutex-guarded map keyed by due time and a
 * post counter, so tasks due at the same time run in posting order. postAfter inserts a task and
 * wakes one worker; a worker sleeps until the earliest entry is due, runs it with the lock
 * released, then notifies idle_ so waitUntilIdle can recheck. The destructor sets stopping_,
 * discards pending tasks and joins every worker, so a task already running finishes first.
 */
#include "platform/WorkerQueue.h"

#include "platform/MediaClock.h"

#include <algorithm>
#include <cmath>

namespace veltano {

WorkerQueue::WorkerQueue(std::string label, int threads) : label_(std::move(label)) {
    const int n = std::max(threads, 1);
    workers_.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        workers_.emplace_back([this] { run(); });
    }
}

WorkerQueue::~WorkerQueue() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        tasks_.clear();
    }
    wake_.notify_all();
    for (auto& t : workers_) {
        t.join();
    }
}

std::unique_ptr<WorkerQueue> WorkerQueue::concurrent(std::string label) {
    const unsigned hw = std::thread::hardware_concurrency();
    // Between two and eight workers whatever the hardware reports; an unknown count of 0 gives
    // two.
    return std::make_unique<WorkerQueue>(std::move(label),
                                         static_cast<int>(std::clamp(hw, 2u, 8u)));
}

void WorkerQueue::post(Task task) {
    postAfter(0, std::move(task));
}

void WorkerQueue::postAfter(double seconds, Task task) {
    if (!task) {
        return;
    }
    auto due = Clock::now();
    // Non-positive, NaN or infinite delays leave the task due now; the 1e7 s cap keeps the
    // conversion to clock ticks from overflowing.
    if (seconds > 0 && std::isfinite(seconds)) {
        due += std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(std::min(seconds, 1e7)));
    }
    {
        std::lock_guard lock(mutex_);
        if (stopping_) {
            return;
        }
        tasks_.emplace(std::make_pair(due, sequence_++), std::move(task));
    }
    wake_.notify_one();
}

const MediaClock& WorkerQueue::clock() const {
    return MediaClock::system();
}

void WorkerQueue::waitUntilIdle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] {
        // Tasks whose due time is still ahead do not count, so the wait ends even while delayed
        // work is queued.
        const bool nothingDue = tasks_.empty() || tasks_.begin()->first.first > Clock::now();
        return running_ == 0 && nothingDue;
    });
}

void WorkerQueue::cancelPending() {
    std::lock_guard lock(mutex_);
    tasks_.clear();
    idle_.notify_all();
}

void WorkerQueue::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (stopping_) {
            return;
        }
        if (tasks_.empty()) {
            wake_.wait(lock);
            continue;
        }
        const auto due = tasks_.begin()->first.first;
        if (due > Clock::now()) {
            wake_.wait_until(lock, due);
            continue;
        }
        Task task = std::move(tasks_.begin()->second);
        tasks_.erase(tasks_.begin());
        ++running_;
        lock.unlock();
        task();
        task = nullptr; // captured state is released off the lock
        lock.lock();
        --running_;
        idle_.notify_all();
    }
}

} // namespace veltano
