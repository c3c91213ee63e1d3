#pragma once
// The monotonic media clock in seconds. Never the wall clock for timing.

#include <atomic>
#include <chrono>

namespace veltano {

class MediaClock {
public:
    virtual ~MediaClock() = default;
    virtual double now() const = 0; // s
    /// The process-wide steady clock.
    static MediaClock& system();
};

class SteadyMediaClock : public MediaClock {
public:
    double now() const override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
};

/// Test clock: time moves only when told to.
class ManualClock : public MediaClock {
public:
    explicit ManualClock(double start = 1000.0) : t_(start) {}
    double now() const override { return t_.load(); }
    void set(double t) { t_.store(t); }
    void advance(double dt) { t_.store(t_.load() + dt); }

private:
    std::atomic<double> t_;
};

} // namespace veltano
