#pragma once
// Test fake of a microphone: its own thread delivers a given signal in fixed buffers, back to back
// (faster than real time) or paced, followed by silence; it can be refused, as with no microphone.

#include "platform/AudioInputDevice.h"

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
        running_ = true;
        lost_ = false;
        thread_ = std::thread([this] {
            std::vector<std::int16_t> buffer(static_cast<std::size_t>(bufferFrames_));
            std::size_t position = 0;
            while (running_ && !lost_) {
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
            }
        });
        return true;
    }
    void close() override {
        running_ = false;
        if (thread_.joinable()) {
            thread_.join();
        }
    }
    bool isActive() const override { return running_ && !lost_; }
    /// The stream stops by itself, as when the microphone is unplugged.
    void lose() { lost_ = true; }
    std::string name() const override { return "fake microphone"; }
    std::string error() const override { return refuse ? "no microphone" : ""; }

    /// Waits until `n` more buffers have been delivered.
    void waitBuffers(int n) {
        const int target = buffers.load() + n;
        while (buffers.load() < target && isActive()) {
            std::this_thread::yield();
        }
    }

    std::atomic<bool> refuse{false}; // open fails, as with no microphone
    std::atomic<bool> pace{false};   // deliver at the real rate
    std::atomic<int> buffers{0};
    std::atomic<int> attempts{0};

private:
    std::vector<std::int16_t> signal_;
    int bufferFrames_;
    CaptureCallback callback_;
    std::thread thread_;
    std::atomic<bool> running_{false};
    std::atomic<bool> lost_{false};
};

} // namespace veltano
