#pragma once
// The real microphone: PortAudio on its ALSA host API (through ALSA's "pulse" device to PulseAudio
// or PipeWire, or a sound card directly), mono signed 16-bit at 44100 Hz.

#include "platform/AudioInputDevice.h"

#include <atomic>
#include <string>

namespace veltano {

class PortAudioInputDevice : public AudioInputDevice {
public:
    /// Frames per captured buffer: about 12 ms.
    static constexpr int kBufferFrames = 512;

    /// $VELTANO_AUDIO_INPUT_DEVICE names the only device to take; otherwise "pulse", "pipewire",
    /// "default" and then the first device with an input are tried.
    PortAudioInputDevice() = default;
    ~PortAudioInputDevice() override;
    PortAudioInputDevice(const PortAudioInputDevice&) = delete;
    PortAudioInputDevice& operator=(const PortAudioInputDevice&) = delete;

    bool open(CaptureCallback callback) override;
    void close() override;
    bool isActive() const override { return running_.load(); }
    std::string name() const override { return name_; }
    std::string error() const override { return error_; }

    // Called by PortAudio on its own thread.
    void deliver(const std::int16_t* samples, int frames) { callback_(samples, frames); }
    void markFinished() { running_ = false; }

private:
    /// Opens and starts a stream on the listed device, or on the ALSA device `name` when
    /// `device` is paNoDevice. Called with the PortAudio lock held.
    bool openStream(int device, const std::string& name);

    std::string name_;
    std::string error_;
    CaptureCallback callback_;
    void* stream_ = nullptr; // open and close only, under the PortAudio lock
    std::atomic<bool> running_{false};
};

} // namespace veltano
