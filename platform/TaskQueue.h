#pragma once
// A dispatch queue: run a task soon, or after a delay on the media clock.

#include <functional>
#include <string>

namespace veltano {

class MediaClock;

class TaskQueue {
public:
    using Task = std::function<void()>;
    virtual ~TaskQueue() = default;

    virtual void post(Task task) = 0;
    /// Runs the task no earlier than `seconds` from now (at once when not positive).
    virtual void postAfter(double seconds, Task task) = 0;
    /// Runs the task at a media-clock time (at once when that time has passed).
    void postAt(double mediaTime, Task task);
    virtual const MediaClock& clock() const = 0;
    virtual std::string label() const = 0;
};

} // namespace veltano
