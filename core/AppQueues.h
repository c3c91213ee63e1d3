#pragma once
// The work queues every part shares: the main queue, the concurrent chord-calculation queue and the
// serial high-priority, play-notes, Fretlight and background queues. Each worker queue is made on
// first use; destroying the set stops the workers before anything they reach into goes away.

#include "platform/TaskQueue.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace veltano {

enum class QueueKind { Serial, Concurrent };

class AppQueues {
public:
    using MakeQueue = std::function<std::shared_ptr<TaskQueue>(const std::string&, QueueKind)>;

    /// `makeQueue` may be empty: worker threads of our own are made then.
    AppQueues(std::shared_ptr<TaskQueue> main, MakeQueue makeQueue);
    ~AppQueues();
    AppQueues(const AppQueues&) = delete;
    AppQueues& operator=(const AppQueues&) = delete;

    TaskQueue& main() { return *main_; }
    bool hasMain() const { return main_ != nullptr; }
    TaskQueue& chordCalc();
    TaskQueue& high();
    TaskQueue& playNotes();
    TaskQueue& fretlight();
    TaskQueue& background();

private:
    struct Slot {
        std::once_flag once;
        std::shared_ptr<TaskQueue> queue;
    };
    TaskQueue& queue(Slot& slot, const std::string& label, QueueKind kind);

    std::shared_ptr<TaskQueue> main_;
    MakeQueue makeQueue_;
    Slot chordCalc_, high_, playNotes_, fretlight_, background_;
};

} // namespace veltano
