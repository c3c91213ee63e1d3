/*
 * Tasks wait in a multimap keyed by (due time, sequence), so tasks due at the same time run in
 * posting order. runPending takes the earliest due task under the lock and runs it unlocked, so a
 * task may post more.
 */
#include "platform/ManualMainQueue.h"

namespace veltano {

void ManualMainQueue::post(Task task) {
    postAfter(0, std::move(task));
}

void ManualMainQueue::postAfter(double seconds, Task task) {
    std::lock_guard lock(mutex_);
    // A negative delay is clamped to zero: -2 posted at clock 1000 is due at 1000.
    const double due = clock_.now() + (seconds > 0 ? seconds : 0);
    tasks_.emplace(std::make_pair(due, sequence_++), std::move(task));
}

int ManualMainQueue::runPending() {
    int ran = 0;
    for (;;) {
        Task task;
        {
            std::lock_guard lock(mutex_);
            if (tasks_.empty() || tasks_.begin()->first.first > clock_.now()) {
                return ran;
            }
            task = std::move(tasks_.begin()->second);
            tasks_.erase(tasks_.begin());
        }
        task();
        ++ran;
    }
}

int ManualMainQueue::advance(double seconds) {
    clock_.advance(seconds);
    return runPending();
}

int ManualMainQueue::pendingCount() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(tasks_.size());
}

} // namespace veltano
