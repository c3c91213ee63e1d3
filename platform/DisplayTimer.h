#pragma once
// A timer that fires once per display frame on the main thread. Created paused.

#include <functional>

namespace veltano {

class DisplayTimer {
public:
    virtual ~DisplayTimer() = default;
    virtual void setCallback(std::function<void()> callback) = 0;
    virtual void setPaused(bool paused) = 0;
    virtual bool isPaused() const = 0;
    /// Frames per second.
    virtual double refreshRate() const = 0;
};

/// Test timer: fires when told to.
class ManualDisplayTimer : public DisplayTimer {
public:
    void setCallback(std::function<void()> callback) override { callback_ = std::move(callback); }
    void setPaused(bool paused) override { paused_ = paused; }
    bool isPaused() const override { return paused_; }
    double refreshRate() const override { return 60.0; }
    /// One frame: calls back unless paused.
    void fire() {
        if (!paused_ && callback_) {
            callback_();
        }
    }

private:
    std::function<void()> callback_;
    bool paused_ = true;
};

} // namespace veltano
