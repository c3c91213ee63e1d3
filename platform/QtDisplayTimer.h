#pragma once
// The display timer on a precise QTimer at the screen's refresh rate. While paused it does not run
// at all, so an idle window costs no CPU.

#include "platform/DisplayTimer.h"

#include <QTimer>

namespace veltano {

class QtDisplayTimer : public DisplayTimer {
public:
    explicit QtDisplayTimer(double refreshRate = 60.0);
    void setCallback(std::function<void()> callback) override;
    void setPaused(bool paused) override;
    bool isPaused() const override { return !timer_.isActive(); }
    double refreshRate() const override { return refreshRate_; }
    /// The screen's rate, learnt once a window exists.
    void setRefreshRate(double fps);

private:
    QTimer timer_;
    double refreshRate_;
    std::function<void()> callback_;
};

} // namespace veltano
