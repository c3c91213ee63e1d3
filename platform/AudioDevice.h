#pragma once
// An output stream that asks for interleaved stereo frames at 44100 Hz from its own real-time
// thread. The engine sees only this interface; PortAudioDevice is the real one.

#include <functional>
#include <string>

namespace veltano {

class AudioDevice {
public:
    /// Fills `frames` interleaved stereo frames; runs on the device's real-time thread.
    /// `outputDelay` is how long from now until the first of these frames is heard (s), as the
    /// device measured it for this buffer; negative when the device cannot tell.
    using RenderCallback = std::function<void(float* out, int frames, double outputDelay)>;

    virtual ~AudioDevice() = default;
    /// Opens and starts the stream; false with error() when there is no device.
    virtual bool open(RenderCallback callback) = 0;
    virtual void close() = 0;
    /// True while the stream runs; false after it stopped by itself (device gone).
    virtual bool isActive() const = 0;
    /// The device's name while open.
    virtual std::string name() const = 0;
    virtual std::string error() const = 0;
    /// Output latency the device reported for the open stream (s); 0 when unknown.
    virtual double latency() const { return 0; }
};

} // namespace veltano
