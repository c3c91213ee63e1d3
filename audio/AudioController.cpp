/*
 * Moves microphone samples from the device's thread to the main thread through a ring with one
 * writer and one reader. capture runs on the device's thread and only advances written_; drain
 * runs on the main thread and only advances read_. Both counters only grow, so written_ - read_ is
 * the number of frames waiting. startAudioCapture opens the device and starts the drain timer, and
 * stopAudioCapture closes the device before discarding what is left.
 */
#include "audio/AudioController.h"

#include "audio/AudioLog.h"
#include "platform/PortAudioInputDevice.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <cstring>

namespace veltano {

AudioController::AudioController(std::unique_ptr<AudioInputDevice> device)
    : device_(std::move(device)), ring_(kRingFrames, 0), delivery_(kDeliveryFrames, 0) {}

// Capture stops first, so the device's callback, which writes into ring_, has ended before the
// members are destroyed.
AudioController::~AudioController() {
    stopAudioCapture();
}

AudioController& AudioController::sharedAudioController() {
    static AudioController controller(std::make_unique<PortAudioInputDevice>());
    return controller;
}

bool AudioController::startAudioCapture() {
    if (capturing_) {
        return true;
    }
    // Frames left from an earlier session are skipped, so the delegate hears only the new one.
    read_.store(written_.load());
    capturing_ = device_->open([this](const std::int16_t* s, int n) { capture(s, n); });
    if (!capturing_) {
        error_ = device_->error();
        qCInfo(lcAudio) << "no microphone:" << error_.c_str();
        return false;
    }
    error_.clear();
    qCInfo(lcAudio) << "capturing from" << device_->name().c_str();
    // Without an event loop (a command-line tool, a test) the owner drains itself.
    if (!timer_ && QCoreApplication::instance()) {
        timer_ = std::make_unique<QTimer>();
        timer_->setInterval(kDrainIntervalMs);
        timer_->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer_.get(), &QTimer::timeout, [this] { drain(); });
    }
    if (timer_) {
        timer_->start();
    }
    return true;
}

void AudioController::stopAudioCapture() {
    if (timer_) {
        timer_->stop();
    }
    if (!capturing_) {
        return;
    }
    capturing_ = false;
    device_->close(); // the device's thread has finished with the ring when this returns
    read_.store(written_.load());
}

void AudioController::capture(const std::int16_t* samples, int frames) {
    if (!samples || frames <= 0) {
        return;
    }
    const std::uint64_t w = written_.load(std::memory_order_relaxed);
    const std::uint64_t r = read_.load(std::memory_order_acquire);
    const auto count = static_cast<std::uint64_t>(frames);
    // Free space is the size minus the frames waiting: with 65536 frames, written_ 70000 and read_
    // 10000, 5536 are free, so an 8000-frame buffer is dropped whole rather than written in part.
    if (count > ring_.size() - (w - r)) {
        dropped_.fetch_add(count, std::memory_order_relaxed);
        return;
    }
    // A wrap is split into two copies: at 65000 with 1000 frames, 536 go to the end and 464 to the
    // start; without a wrap the second copy is zero bytes.
    const std::size_t at = static_cast<std::size_t>(w % ring_.size());
    const std::size_t first =
        std::min<std::size_t>(static_cast<std::size_t>(count), ring_.size() - at);
    std::memcpy(ring_.data() + at, samples, first * sizeof(std::int16_t));
    std::memcpy(ring_.data(), samples + first,
                (static_cast<std::size_t>(count) - first) * sizeof(std::int16_t));
    // The release store publishes the copied samples to drain's acquire load of written_.
    written_.store(w + count, std::memory_order_release);
}

std::size_t AudioController::drain() {
    std::size_t delivered = 0;
    // Checked before the last samples go out, so that they are delivered before the loss is told.
    const bool lost = capturing_ && !device_->isActive();
    for (;;) {
        const std::uint64_t r = read_.load(std::memory_order_relaxed);
        const std::uint64_t w = written_.load(std::memory_order_acquire);
        if (w == r) {
            break;
        }
        const std::size_t at = static_cast<std::size_t>(r % ring_.size());
        // Each step delivers at most 512 frames and never runs past the end of the ring, so a
        // wrapped region takes at least two delegate calls.
        const std::size_t count = std::min<std::size_t>(
            {static_cast<std::size_t>(w - r), delivery_.size(), ring_.size() - at});
        std::memcpy(delivery_.data(), ring_.data() + at, count * sizeof(std::int16_t));
        read_.store(r + count, std::memory_order_release);
        delivered += count;
        if (delegate_) {
            delegate_->receivedAudioSamples(delivery_.data(), static_cast<int>(count));
        }
    }
    // capturing_ is checked again because a delegate call may already have stopped capture; in
    // that case read_ was set to written_ and the loop ended.
    if (lost && capturing_) {
        error_ = "the microphone went away";
        qCInfo(lcAudio) << "capture lost";
        stopAudioCapture();
        if (delegate_) {
            delegate_->captureLost();
        }
    }
    return delivered;
}

} // namespace veltano
