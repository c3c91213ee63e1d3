/*
 * Ticks a callback from a precise QTimer whose interval follows the refresh rate; pausing stops
 * the timer.
 */
#include "platform/QtDisplayTimer.h"

#include <algorithm>
#include <cmath>

namespace veltano {

QtDisplayTimer::QtDisplayTimer(double refreshRate) : refreshRate_(60.0) {
    timer_.setTimerType(Qt::PreciseTimer);
    setRefreshRate(refreshRate);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        if (callback_) {
            callback_();
        }
    });
}

void QtDisplayTimer::setCallback(std::function<void()> callback) {
    callback_ = std::move(callback);
}

void QtDisplayTimer::setPaused(bool paused) {
    if (paused) {
        timer_.stop();
    } else if (!timer_.isActive()) {
        timer_.start();
    }
}

void QtDisplayTimer::setRefreshRate(double fps) {
    // NaN, infinity and rates below 1 fall back to 60, and rates above 240 are capped. Example: 60
    // gives lround(16.67) = 17 ms, and 240 gives 4 ms.
    if (!(fps >= 1.0) || !std::isfinite(fps)) {
        fps = 60.0;
    }
    refreshRate_ = std::min(fps, 240.0);
    timer_.setInterval(std::max(1, static_cast<int>(std::lround(1000.0 / refreshRate_))));
}

} // namespace veltano
