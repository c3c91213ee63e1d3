#pragma once
// The real output stream: PortAudio on its ALSA host API, which reaches PulseAudio or PipeWire
// through ALSA's "pulse" device and a sound card directly otherwise.

#include "platform/AudioDevice.h"

#include <atomic>
#include <memory>
#include <string>

namespace veltano {

class PortAudioDevice : public AudioDevice {
public:
    /// `preferredName` picks the device by name; empty tries "pulse", "pipewire", "default"
    /// and then the first device with outputs. $VELTANO_AUDIO_DEVICE names the only device to
    /// take.
    explicit PortAudioDevice(std::string preferredName = {});
    ~PortAudioDevice() override;
    PortAudioDevice(const PortAudioDevice&) = delete;
    PortAudioDevice& operator=(const PortAudioDevice&) = delete;

    bool open(RenderCallback callback) override;
    void close() override;
    bool isActive() const override;
    std::string name() const override { return name_; }
    std::string error() const override { return error_; }
    double latency() const override { return latency_; }

    // Called by PortAudio on its own thread.
    void deliver(float* out, int frames) { callback_(out, frames); }
    void markFinished() { finished_ = true; }

private:
    std::string preferred_;
    std::string name_;
    std::string error_;
    RenderCallback callback_;
    void* stream_ = nullptr;
    bool initialised_ = false;
    double latency_ = 0; // s
    std::atomic<bool> finished_{false};
};

} // namespace veltano
