#pragma once
// An input stream that hands over mono signed 16-bit samples at 44100 Hz from its own real-time
// thread. Capture sees only this interface; PortAudioInputDevice is the real one.

#include <cstdint>
#include <functional>
#include <string>

namespace veltano {

class AudioInputDevice {
public:
    static constexpr int kSampleRate = 44100;
    /// Receives one captured buffer; runs on the device's real-time thread, and the samples are
    /// valid only during the call.
    using CaptureCallback = std::function<void(const std::int16_t* samples, int frames)>;

    virtual ~AudioInputDevice() = default;
    /// Opens and starts the stream; false with error() when there is no microphone.
    virtual bool open(CaptureCallback callback) = 0;
    virtual void close() = 0;
    /// True while the stream runs; false after it stopped by itself (device gone).
    virtual bool isActive() const = 0;
    /// The device's name while open.
    virtual std::string name() const = 0;
    virtual std::string error() const = 0;
};

} // namespace veltano
