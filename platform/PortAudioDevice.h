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
    /// take. After a stream was lost, the device it played on is tried first.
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
    void deliver(float* out, int frames, double outputDelay) {
        callback_(out, frames, outputDelay);
    }
    void markFinished() { running_ = false; }

private:
    /// Opens and starts a stream on the listed device, or on the ALSA device `name` when
    /// `device` is paNoDevice. Called with the PortAudio lock held.
    bool openStream(int device, const std::string& name);

    // The buffer asked of the device: room for the render thread to be late by this much, as it
    // is while a build keeps both cores busy, without the sound server running dry. (Shorter
    // buffers through the PulseAudio and PipeWire ALSA plug-ins underran several times a minute.)
    static constexpr double kOutputLatency = 0.08; // s

    std::string preferred_;
    std::string name_;
    std::string error_;
    RenderCallback callback_;
    void* stream_ = nullptr; // open and close only, under the PortAudio lock
    double latency_ = 0;     // s
    // What isActive reads: set once the stream started, cleared by close and when PortAudio ends
    // the stream by itself. isActive is asked on any thread while another closes the stream and
    // restarts PortAudio, so it never touches the stream itself.
    std::atomic<bool> running_{false};
};

} // namespace veltano
