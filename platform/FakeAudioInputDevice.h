#pragma once
// Test fake of a microphone: its own thread delivers a given signal in fixed buffers, back to back
// (faster than real time) or paced, followed by silence; it can be refused, as with no microphone.

#include "platform/AudioInputDevice.h"
#include "platform/FakeStreamThread.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace veltano {

class FakeAudioInputDevice : public AudioInputDevice {
public:
    explicit FakeAudioInputDevice(std::vector<std::int16_t> signal = {}, int bufferFrames = 512)
        : signal_(std::move(signal)), bufferFrames_(bufferFrames) {}
    ~FakeAudioInputDevice() override { FakeAudioInputDevice::close(); }

    bool open(CaptureCallback callback) override {
        close();
        ++attempts;
        if (refuse) {
            return false;
        }
        callback_ = std::move(callback);
        stream_.start([this, buffer = std::vector<std::int16_t>(std::size_t(bufferFrames_)),
                       position = std::size_t{0}]() mutable {
            std::fill(buffer.begin(), buffer.end(), std::int16_t{0});
            for (std::size_t i = 0; i < buffer.size() && position < signal_.size(); ++i) {
                buffer[i] = signal_[position++];
            }
            callback_(buffer.data(), bufferFrames_);
            // The buffer is the device's own and is written over at once, as a real one is.
            std::fill(buffer.begin(), buffer.end(), std::int16_t{-1});
            ++buffers;
            if (pace) {
                std::this_thread::sleep_for(std::chrono::microseconds(
                    1000000LL * bufferFrames_ / AudioInputDevice::kSampleRate));
            } else {
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
        });
        return true;
    }
    void close() override { stream_.stop(); }
    bool isActive() const override { return stream_.active(); }
    /// The stream stops by itself, as when the microphone is unplugged.
    void lose() { stream_.lose(); }
    std::string name() const override { return "fake microphone"; }
    std::string error() const override { return refuse ? "no microphone" : ""; }

    /// Waits until `n` more buffers have been delivered.
    void waitBuffers(int n) { stream_.waitFor(buffers, n); }

    std::atomic<bool> refuse{false}; // open fails, as with no microphone
    std::atomic<bool> pace{false};   // deliver at the real rate
    std::atomic<int> buffers{0};
    std::atomic<int> attempts{0};

private:
    std::vector<std::int16_t> signal_;
    int bufferFrames_;
    CaptureCallback callback_;
    FakeStreamThread stream_; // last: its thread stops before the signal and callback go
};

} // namespace veltano
