/*
 * Turns a media-clock time into a delay; past times give negative delays.
 */
#include "platform/TaskQueue.h"

#include "platform/MediaClock.h"

namespace veltano {

void TaskQueue::postAt(double mediaTime, Task task) {
    postAfter(mediaTime - clock().now(), std::move(task));
}

} // namespace veltano
