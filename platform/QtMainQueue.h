#pragma once
// The main queue: tasks run on the Qt event loop of the main thread.

#include "platform/TaskQueue.h"

#include <QObject>

namespace veltano {

class QtMainQueue : public TaskQueue {
public:
    /// `context` lives on the main thread; tasks stop running once it is destroyed.
    explicit QtMainQueue(QObject* context);
    void post(Task task) override;
    void postAfter(double seconds, Task task) override;
    const MediaClock& clock() const override;
    std::string label() const override { return "main"; }

private:
    QObject* context_;
};

} // namespace veltano
