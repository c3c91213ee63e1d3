#pragma once
// Test main queue: tasks run only when the test drains it, with time from a manual clock.

#include "platform/MediaClock.h"
#include "platform/TaskQueue.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <utility>

namespace veltano {

class ManualMainQueue : public TaskQueue {
public:
    explicit ManualMainQueue(ManualClock& clock) : clock_(clock) {}
    void post(Task task) override;
    void postAfter(double seconds, Task task) override;
    const MediaClock& clock() const override { return clock_; }
    std::string label() const override { return "main"; }

    /// Runs every task due by the clock's time, including ones they post; returns how many ran.
    int runPending();
    /// Moves the clock on and runs what fell due.
    int advance(double seconds);
    int pendingCount() const;

private:
    ManualClock& clock_;
    mutable std::mutex mutex_;
    std::multimap<std::pair<double, std::uint64_t>, Task> tasks_;
    std::uint64_t sequence_ = 0;
};

} // namespace veltano
