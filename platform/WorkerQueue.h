#pragma once
// A queue served by its own worker threads: one thread makes a serial queue, several a concurrent
// one. Tasks wait in a list ordered by due time; tasks due at the same time run in the order
// posted.

#include "platform/TaskQueue.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace veltano {

class WorkerQueue : public TaskQueue {
public:
    /// `threads` workers (1 = serial). The queue's delays use the steady clock.
    WorkerQueue(std::string label, int threads);
    ~WorkerQueue() override;
    WorkerQueue(const WorkerQueue&) = delete;
    WorkerQueue& operator=(const WorkerQueue&) = delete;

    static std::unique_ptr<WorkerQueue> serial(std::string label) {
        return std::make_unique<WorkerQueue>(std::move(label), 1);
    }
    static std::unique_ptr<WorkerQueue> concurrent(std::string label);

    void post(Task task) override;
    void postAfter(double seconds, Task task) override;
    const MediaClock& clock() const override;
    std::string label() const override { return label_; }
    int threadCount() const { return static_cast<int>(workers_.size()); }

    /// Blocks until every task due by now has run and no task is running (tests and shutdown).
    void waitUntilIdle();
    /// Drops every task not yet started.
    void cancelPending();

private:
    using Clock = std::chrono::steady_clock;
    void run();

    std::string label_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::multimap<std::pair<Clock::time_point, std::uint64_t>, Task> tasks_;
    std::uint64_t sequence_ = 0;
    int running_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

} // namespace veltano
