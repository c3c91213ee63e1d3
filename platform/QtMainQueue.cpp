/*
 * Runs tasks on the context object's event loop; delayed tasks get a single-shot timer that is
 * started there.
 */
#include "platform/QtMainQueue.h"

#include "platform/MediaClock.h"

#include <QMetaObject>
#include <QPointer>
#include <QTimer>

#include <cmath>

namespace veltano {

QtMainQueue::QtMainQueue(QObject* context) : context_(context) {}

void QtMainQueue::post(Task task) {
    QMetaObject::invokeMethod(context_, std::move(task), Qt::QueuedConnection);
}

void QtMainQueue::postAfter(double seconds, Task task) {
    if (!(seconds > 0) || !std::isfinite(seconds)) {
        post(std::move(task));
        return;
    }
    // Rounded up so the task never fires early (0.0001 s gives 1 ms); the 2e6 s cap keeps the 2e9
    // ms within an int.
    const int ms = static_cast<int>(std::ceil(std::min(seconds, 2.0e6) * 1000.0));
    // Timers belong to the thread that starts them: hop to the main thread first.
    QPointer<QObject> ctx(context_);
    QMetaObject::invokeMethod(
        context_,
        [ctx, ms, task = std::move(task)]() mutable {
            // Skips the timer when the context was destroyed before the hop ran.
            if (ctx) {
                QTimer::singleShot(ms, Qt::PreciseTimer, ctx.data(), std::move(task));
            }
        },
        Qt::QueuedConnection);
}

const MediaClock& QtMainQueue::clock() const {
    return MediaClock::system();
}

} // namespace veltano
