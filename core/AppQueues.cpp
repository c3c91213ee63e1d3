#include "core/AppQueues.h"

#include "platform/WorkerQueue.h"

#include <sstream>

namespace veltano {

AppQueues::AppQueues(std::shared_ptr<TaskQueue> main, MakeQueue makeQueue)
    : main_(std::move(main)), makeQueue_(std::move(makeQueue)) {}

AppQueues::~AppQueues() {
    // Workers may still hold tasks that reach into their owner: stop them first.
    chordCalc_.queue.reset();
    high_.queue.reset();
    fretlight_.queue.reset();
    background_.queue.reset();
    playNotes_.queue.reset();
}

TaskQueue& AppQueues::queue(Slot& slot, const std::string& label, QueueKind kind) {
    std::call_once(slot.once, [&] {
        if (makeQueue_) {
            slot.queue = makeQueue_(label, kind);
        } else if (kind == QueueKind::Concurrent) {
            slot.queue = WorkerQueue::concurrent(label);
        } else {
            slot.queue = WorkerQueue::serial(label);
        }
    });
    return *slot.queue;
}

TaskQueue& AppQueues::chordCalc() {
    // One pool per set, so two shared objects in one process (tests) never share workers.
    std::ostringstream label;
    label << "chordCalc" << static_cast<const void*>(this);
    return queue(chordCalc_, label.str(), QueueKind::Concurrent);
}

TaskQueue& AppQueues::high() {
    return queue(high_, "high", QueueKind::Serial);
}

TaskQueue& AppQueues::playNotes() {
    return queue(playNotes_, "playNotes", QueueKind::Serial);
}

TaskQueue& AppQueues::fretlight() {
    return queue(fretlight_, "fretlight", QueueKind::Serial);
}

TaskQueue& AppQueues::background() {
    return queue(background_, "background", QueueKind::Serial);
}

} // namespace veltano
