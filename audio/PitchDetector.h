#pragma once
// Turns the stream of microphone samples into a fundamental frequency a few times a second. The
// latest samples are kept in a ring; one window at a time is analysed on the analysis queue (the
// shared high-priority queue) and each result inside the band goes to the delegate on the main
// queue.
//
// The analysis: a normalised autocorrelation of the newer half of the window over the band's
// lags (every lag at once by the fast Fourier transform, so that the bass's long window costs
// little more than the ukulele's), the first peak above 0.5 (the fundamental's period correlates
// more strongly than any overtone's) once the correlation has dipped below zero, its lobe's highest
// top, parabolic interpolation. A peak that repeats less clearly than 0.9 (the correlation about
// the mean, each stretch by its own energy) is no reading: a string dying into room noise falls
// silent instead of reading the hiss's ripples as notes near 4 kHz. Then that period is refined on
// the same samples at doubling multiples of itself (1, 2, 4 ... periods while they fit in half the
// segment), each a correlation normalised by the energies of its own two stretches, so that a
// decaying string weighs nothing and the interpolation error is divided by the multiple.
//
// Threads: addSamples and setDelegate on the main thread; the analysis on the analysis queue holds
// the detector shared, so dropping the detector mid-analysis is safe; a result that reaches the
// main thread after the delegate was removed goes nowhere.

#include "audio/CircularAudioSampleStore.h"
#include "audio/PitchDetectorDelegate.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace veltano {

class TaskQueue;

/// One result over a recording: the time the analysed window ended, and the frequency.
struct PitchReport {
    double time; // s
    float frequency;
};

class PitchDetector : public std::enable_shared_from_this<PitchDetector> {
public:
    static constexpr float kHighBound = 4500.0f; // Hz, the tuner's upper band limit

    /// `analysisQueue` runs the analyses and `mainQueue` delivers results; either may be null for
    /// a detector used only through analyse().
    static std::shared_ptr<PitchDetector> create(float sampleRate, float lowBoundFreq,
                                                 float hiBoundFreq,
                                                 PitchDetectorDelegate* delegate = nullptr,
                                                 TaskQueue* analysisQueue = nullptr,
                                                 TaskQueue* mainQueue = nullptr);

    float sampleRate() const { return sampleRate_; }
    float lowBoundFrequency() const { return lowBound_; }
    float hiBoundFrequency() const { return hiBound_; }
    int minimumPositionIndex() const { return minimumPositionIndex_; }
    int maximumPositionIndex() const { return maximumPositionIndex_; }
    /// The analysis window in samples (a power of two, at least 4096).
    int bufferSize() const { return bufferSize_; }
    /// Capacity of the ring: three windows.
    std::uint32_t storeCapacity() const { return 3u * static_cast<std::uint32_t>(bufferSize_); }

    /// Main thread. Stores the samples and, unless an analysis is queued or running, queues one
    /// over the latest window (what was never written reads as silence).
    void addSamples(const std::int16_t* samples, int frames);
    /// Main thread; null stops deliveries, including those of analyses already running.
    void setDelegate(PitchDetectorDelegate* delegate) { delegate_ = delegate; }
    PitchDetectorDelegate* delegate() const { return delegate_; }
    bool running() const { return running_.load(); }
    /// Samples held in the ring.
    std::uint32_t storedSamples() const;

    /// One analysis of `frames` samples, the latest window's worth when more are given, with its
    /// result handed to the delegate on the main queue; nothing for 0 frames.
    std::optional<float> performWithNumFramesDSP(const std::int16_t* samples, int frames);
    /// The frequency of the window, or nothing (silence, no clear period, outside the band).
    /// Pure: any thread.
    std::optional<float> analyse(const std::int16_t* samples, int frames) const;
    /// The detector over a whole recording, fed in buffers of `bufferFrames` as capture would
    /// deliver them, every buffer analysed. Any thread.
    std::vector<PitchReport> analyseRecording(const std::vector<std::int16_t>& samples,
                                              int bufferFrames = 512) const;

    PitchDetector(float sampleRate, float lowBoundFreq, float hiBoundFreq,
                  PitchDetectorDelegate* delegate, TaskQueue* analysisQueue, TaskQueue* mainQueue);

private:
    /// The normalised autocorrelation's first peak as a frequency, or nothing.
    std::optional<float> firstPeak(const float* x, int n) const;
    /// The period refined at multiples of itself over `segment`.
    double refinePeriod(const float* segment, int length, double period) const;
    void deliver(float frequency);

    float sampleRate_;
    float lowBound_, hiBound_;
    int minimumPositionIndex_ = 0;
    int maximumPositionIndex_ = 0;
    int bufferSize_ = 4096;
    PitchDetectorDelegate* delegate_ = nullptr; // main thread only
    TaskQueue* analysisQueue_;
    TaskQueue* mainQueue_;
    std::atomic<bool> running_{false};
    std::atomic<bool> fresh_{false}; // samples came in since the analysis took its window
    mutable std::mutex storeMutex_;
    std::unique_ptr<CircularAudioSampleStore> store_; // made on first use, under storeMutex_
};

} // namespace veltano
