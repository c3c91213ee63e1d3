#pragma once
// The stream of a test fake of an audio device: its own thread runs one period after another,
// back to back, until the device closes it or loses it, as when the device is unplugged.

#include <atomic>
#include <functional>
#include <thread>

namespace veltano {

class FakeStreamThread {
public:
    FakeStreamThread() = default;
    FakeStreamThread(const FakeStreamThread&) = delete;
    FakeStreamThread& operator=(const FakeStreamThread&) = delete;
    ~FakeStreamThread() { stop(); }

    /// Stops the stream running, if any, and starts one that runs `period` over and over.
    void start(std::function<void()> period) {
        stop();
        running_ = true;
        lost_ = false;
        thread_ = std::thread([this, period = std::move(period)] {
            while (running_ && !lost_) {
                period();
            }
        });
    }
    void stop() {
        running_ = false;
        if (thread_.joinable()) {
            thread_.join();
        }
    }
    /// The stream stops by itself.
    void lose() { lost_ = true; }
    bool active() const { return running_ && !lost_; }

    /// Waits until `count` has grown by `n`, or the stream has stopped.
    void waitFor(const std::atomic<int>& count, int n) const {
        const int target = count.load() + n;
        while (count.load() < target && active()) {
            std::this_thread::yield();
        }
    }

private:
    std::thread thread_;
    std::atomic<bool> running_{false};
    std::atomic<bool> lost_{false};
};

} // namespace veltano
