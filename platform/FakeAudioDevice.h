#pragma once
// Test fake of an output device: its own thread asks for periods back to back (faster than real
// time), and it can be refused or made to go away as a device that is unplugged.

#include "platform/AudioDevice.h"
#include "platform/AudioEngine.h"
#include "platform/FakeStreamThread.h"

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
        stream_.start([this, out = std::vector<float>(
                                 2 * std::size_t{AudioEngine::kPeriodFrames})]() mutable {
            callback_(out.data(), AudioEngine::kPeriodFrames, -1.0);
            ++periods;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        });
        ++opens;
        return true;
    }
    void close() override { stream_.stop(); }
    bool isActive() const override { return stream_.active(); }
    std::string name() const override { return "fake"; }
    std::string error() const override { return "refused"; }

    /// The stream stops by itself, as when the device is unplugged.
    void lose() { stream_.lose(); }
    /// Waits until `n` more periods have been rendered.
    void waitPeriods(int n) { stream_.waitFor(periods, n); }

    std::atomic<bool> refuse{false}; // open fails, as with no device
    std::atomic<int> periods{0};
    std::atomic<int> attempts{0}; // calls of open
    std::atomic<int> opens{0};    // opens that succeeded

private:
    RenderCallback callback_;
    FakeStreamThread stream_; // last: its thread stops before the callback goes
};

} // namespace veltano
