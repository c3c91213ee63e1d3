#pragma once
// Test fake of an output device: its own thread asks for periods back to back (faster than real
// time), and it can be refused or made to go away as a device that is unplugged.

#include "platform/AudioDevice.h"
#include "platform/AudioEngine.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace veltano {

class FakeAudioDevice : public AudioDevice {
public:
    ~FakeAudioDevice() override { FakeAudioDevice::close(); }

    bool open(RenderCallback callback) override {
        close();
        ++attempts;
        if (refuse) {
            return false;
        }
        callback_ = std::move(callback);
        running_ = true;
        lost_ = false;
        thread_ = std::thread([this] {
            std::vector<float> out(2 * static_cast<std::size_t>(AudioEngine::kPeriodFrames));
            while (running_ && !lost_) {
                callback_(out.data(), AudioEngine::kPeriodFrames, -1.0);
                ++periods;
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
        ++opens;
        return true;
    }
    void close() override {
        running_ = false;
        if (thread_.joinable()) {
            thread_.join();
        }
    }
    bool isActive() const override { return running_ && !lost_; }
    std::string name() const override { return "fake"; }
    std::string error() const override { return "refused"; }

    /// The stream stops by itself, as when the device is unplugged.
    void lose() { lost_ = true; }
    /// Waits until `n` more periods have been rendered.
    void waitPeriods(int n) {
        const int target = periods.load() + n;
        while (periods.load() < target && isActive()) {
            std::this_thread::yield();
        }
    }

    std::atomic<bool> refuse{false}; // open fails, as with no device
    std::atomic<int> periods{0};
    std::atomic<int> attempts{0}; // calls of open
    std::atomic<int> opens{0};    // opens that succeeded

private:
    RenderCallback callback_;
    std::thread thread_;
    std::atomic<bool> running_{false};
    std::atomic<bool> lost_{false};
};

} // namespace veltano
