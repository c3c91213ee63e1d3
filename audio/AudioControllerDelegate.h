#pragma once

#include <cstdint>

namespace veltano {

/// Receives captured samples on the main thread, in the order they were captured. The samples are
/// the controller's copy and valid only during the call.
class AudioControllerDelegate {
public:
    virtual ~AudioControllerDelegate() = default;
    virtual void receivedAudioSamples(const std::int16_t* samples, int length) = 0;
    /// The device stopped by itself (the microphone was unplugged); capture has ended.
    virtual void captureLost() {}
};

} // namespace veltano
