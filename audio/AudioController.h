#pragma once
// The single source of microphone samples: 44100 Hz mono signed 16-bit from an input device.
// The device's real-time callback copies each buffer into a preallocated lock-free ring (it never
// allocates, locks or hands its own buffer on); the main thread drains the ring in order to the
// delegate, every few milliseconds while capture runs.

#include "audio/AudioControllerDelegate.h"
#include "platform/AudioInputDevice.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QTimer;

namespace veltano {

class AudioController {
public:
    static constexpr std::size_t kRingFrames = 1u << 16; // about 1.5 s
    static constexpr int kDrainIntervalMs = 5;
    static constexpr int kDeliveryFrames = 512; // at most this many frames per delegate call

    explicit AudioController(std::unique_ptr<AudioInputDevice> device);
    ~AudioController();
    AudioController(const AudioController&) = delete;
    AudioController& operator=(const AudioController&) = delete;

    /// The one instance over the real microphone, made on first use (main thread).
    static AudioController& sharedAudioController();

    double sampleRate() const { return AudioInputDevice::kSampleRate; }
    void setDelegate(AudioControllerDelegate* delegate) { delegate_ = delegate; }
    AudioControllerDelegate* delegate() const { return delegate_; }

    /// Starts capture (main thread); false when there is no microphone, with error().
    bool startAudioCapture();
    /// Stops capture; samples not yet delivered are dropped.
    void stopAudioCapture();
    bool isCapturing() const { return capturing_; }
    std::string error() const { return error_; }
    AudioInputDevice& device() { return *device_; }

    /// Hands everything captured so far to the delegate, in order; returns the frames delivered.
    /// Main thread (the drain timer calls it).
    std::size_t drain();
    /// Frames the device captured that did not fit in the ring (the main thread fell behind).
    std::uint64_t droppedFrames() const { return dropped_.load(); }

private:
    /// The device's thread: copies into the ring, or drops the buffer when it does not fit.
    void capture(const std::int16_t* samples, int frames);

    std::unique_ptr<AudioInputDevice> device_;
    AudioControllerDelegate* delegate_ = nullptr;
    std::vector<std::int16_t> ring_;
    std::vector<std::int16_t> delivery_; // the copy the delegate reads
    std::atomic<std::uint64_t> written_{0}, read_{0};
    std::atomic<std::uint64_t> dropped_{0};
    bool capturing_ = false;
    std::string error_;
    std::unique_ptr<QTimer> timer_;
};

} // namespace veltano
