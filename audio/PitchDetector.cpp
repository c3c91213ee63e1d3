#include "audio/PitchDetector.h"

#include "audio/Autocorrelation.h"
#include "platform/TaskQueue.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace veltano {

namespace {

constexpr float kPeakThreshold = 0.5f;
constexpr int kMaxPeaks = 10;
// The clarity gate, on the correlation normalised to −1 … 1 (the mean removed, each stretch by its
// own energy). Between lag 0 and its period a sound's correlation always swings below zero; before
// it has, a peak is a ripple of noise on the slow fall of a low note, not a period.
constexpr double kDip = 0.0;
// A period that repeats less alike than this is too buried in noise to read: no reading, so that
// the display goes quiet as a string dies into the room's hiss.
constexpr double kMinClarity = 0.9;
constexpr int kSearchRadius = 2;       // lags either side of an expected multiple of the period
constexpr double kCoarseError = 0.012; // of the period, for the first look

int largestPowerOfTwoNotAbove(int v) {
    int p = 1;
    while (p <= v / 2) {
        p *= 2;
    }
    return p;
}

/// Σ a[j]·b[j] for j < count in double precision, for the refinement, whose sums span many
/// periods.
double dotDouble(const float* a, const float* b, int count) {
    std::array<double, 4> acc{};
    int j = 0;
    for (; j + 4 <= count; j += 4) {
        for (int k = 0; k < 4; ++k) {
            acc[static_cast<std::size_t>(k)] +=
                static_cast<double>(a[j + k]) * static_cast<double>(b[j + k]);
        }
    }
    double sum = acc[0] + acc[1] + acc[2] + acc[3];
    for (; j < count; ++j) {
        sum += static_cast<double>(a[j]) * static_cast<double>(b[j]);
    }
    return sum;
}

/// Vertex offset of the parabola through (−1, a), (0, b), (1, c); not a number when flat.
double parabolicOffset(double a, double b, double c) {
    return (c - a) / (2.0 * (2.0 * b - (a + c)));
}

} // namespace

std::shared_ptr<PitchDetector> PitchDetector::create(float sampleRate, float lowBoundFreq,
                                                     float hiBoundFreq,
                                                     PitchDetectorDelegate* delegate,
                                                     TaskQueue* analysisQueue,
                                                     TaskQueue* mainQueue) {
    return std::make_shared<PitchDetector>(sampleRate, lowBoundFreq, hiBoundFreq, delegate,
                                           analysisQueue, mainQueue);
}

PitchDetector::PitchDetector(float sampleRate, float lowBoundFreq, float hiBoundFreq,
                             PitchDetectorDelegate* delegate, TaskQueue* analysisQueue,
                             TaskQueue* mainQueue)
    : sampleRate_(sampleRate), lowBound_(lowBoundFreq), hiBound_(hiBoundFreq), delegate_(delegate),
      analysisQueue_(analysisQueue), mainQueue_(mainQueue) {
    // A band that is no band (zero, negative, not a number) falls back to the widest the window
    // can hold, so that nothing divides by zero.
    if (!(lowBound_ > 0) || !std::isfinite(lowBound_)) {
        lowBound_ = sampleRate_ / 2048.0f;
    }
    if (!(hiBound_ > lowBound_) || !std::isfinite(hiBound_)) {
        hiBound_ = kHighBound;
    }
    minimumPositionIndex_ = static_cast<int>(sampleRate_ / hiBound_ - 1.0f);
    maximumPositionIndex_ = static_cast<int>(sampleRate_ / lowBound_ + 1.0f);
    const double k = std::round(std::log2(static_cast<double>(sampleRate_ / lowBound_)) + 2.0);
    const double size = std::pow(2.0, std::clamp(k, 12.0, 14.0));
    bufferSize_ = static_cast<int>(size);
}

std::uint32_t PitchDetector::storedSamples() const {
    std::lock_guard lock(storeMutex_);
    return store_ ? store_->size() : 0;
}

void PitchDetector::addSamples(const std::int16_t* samples, int frames) {
    if (!samples || frames <= 0) {
        return;
    }
    {
        std::lock_guard lock(storeMutex_);
        if (!store_) {
            store_ = std::make_unique<CircularAudioSampleStore>(storeCapacity());
        }
        store_->addSamples(samples, static_cast<std::uint32_t>(frames));
    }
    // No wait for a full window: what was never written reads as silence, as before a pluck, so a
    // string plucked as the tuner opens is heard as soon as one plucked after a silence.
    if (!analysisQueue_) {
        return;
    }
    fresh_ = true;
    // Claimed before the analysis is queued: samples that arrive meanwhile queue no second one.
    if (running_.exchange(true)) {
        return;
    }
    std::shared_ptr<PitchDetector> self = shared_from_this();
    analysisQueue_->post([self] {
        std::vector<std::int16_t> window(static_cast<std::size_t>(self->bufferSize_));
        for (;;) {
            self->fresh_ = false;
            {
                // A copy the main thread cannot write into while it is analysed.
                std::lock_guard lock(self->storeMutex_);
                self->store_->lastNRecords(static_cast<std::uint32_t>(self->bufferSize_),
                                           window.data());
            }
            self->performWithNumFramesDSP(window.data(), self->bufferSize_);
            // Samples that came in during the analysis are analysed now: the next buffer, which
            // would have queued them, may never come (the last of a sound, a slow machine).
            if (!self->fresh_.load() || self->running_.exchange(true)) {
                break;
            }
        }
    });
}

std::optional<float> PitchDetector::performWithNumFramesDSP(const std::int16_t* samples,
                                                            int frames) {
    if (!samples || frames <= 0) {
        return std::nullopt;
    }
    running_ = true;
    const std::optional<float> result = analyse(samples, frames);
    if (result) {
        deliver(*result);
    }
    running_ = false;
    return result;
}

void PitchDetector::deliver(float frequency) {
    if (!mainQueue_) {
        return;
    }
    std::weak_ptr<PitchDetector> weak = weak_from_this();
    mainQueue_->post([weak, frequency] {
        auto self = weak.lock();
        if (!self || !self->delegate_) {
            return;
        }
        PitchDetectorDelegate* d = self->delegate_;
        if (frequency >= self->lowBound_ && frequency <= self->hiBound_) {
            d->updatedPitch(frequency);
        }
        // The first call may have removed the delegate (the tuner closed).
        if (self->delegate_) {
            self->delegate_->updateFrequencies(frequency);
        }
    });
}

std::optional<float> PitchDetector::analyse(const std::int16_t* samples, int frames) const {
    if (!samples || frames <= 0) {
        return std::nullopt;
    }
    const int N = bufferSize_;
    // More samples than a window: the latest window. Fewer: what there is, never read beyond it.
    if (frames > N) {
        samples += frames - N;
        frames = N;
    }
    const int n = largestPowerOfTwoNotAbove(frames);
    std::vector<float> x(static_cast<std::size_t>(N), 0.0f);
    for (int k = 0; k < frames; ++k) {
        x[static_cast<std::size_t>(k)] = samples[k];
    }
    const std::optional<float> coarse = firstPeak(x.data(), n);
    if (!coarse) {
        return std::nullopt;
    }
    // The refinement works on the same newer half of the window, unscaled.
    std::vector<float> segment(x.begin() + n / 2, x.begin() + n);
    for (int k = 0; k < n / 2; ++k) {
        segment[static_cast<std::size_t>(k)] = samples[n / 2 + k];
    }
    // A pluck that began inside the half: the silence before it correlates with nothing and
    // drags the refined period, so the refinement starts a period before the sound does, keeping
    // four coarse periods at least.
    const double coarsePeriod = static_cast<double>(sampleRate_) / *coarse;
    int start = 0;
    {
        float loudest = 0;
        for (float v : segment) {
            loudest = std::max(loudest, std::abs(v));
        }
        const float quiet = loudest / 16;
        while (start < n / 2 && std::abs(segment[static_cast<std::size_t>(start)]) < quiet) {
            ++start;
        }
        start = std::max(0, std::min(start - static_cast<int>(coarsePeriod),
                                     n / 2 - static_cast<int>(std::ceil(4 * coarsePeriod))));
    }
    const double period = refinePeriod(segment.data() + start, n / 2 - start, coarsePeriod);
    const auto f = static_cast<float>(static_cast<double>(sampleRate_) / period);
    if (!(f > lowBound_ && f < hiBound_)) {
        return std::nullopt;
    }
    return f;
}

std::optional<float> PitchDetector::firstPeak(const float* input, int n) const {
    const int N = bufferSize_;
    std::vector<float> x(input, input + N);
    // The older half is scaled down to nothing: only the newer half is correlated.
    constexpr float kLargest = std::numeric_limits<float>::max();
    for (int k = 0; k < n / 2; ++k) {
        x[static_cast<std::size_t>(k)] /= kLargest;
    }
    std::vector<float> q(static_cast<std::size_t>(N));
    for (int k = 0; k < N; ++k) {
        q[static_cast<std::size_t>(k)] =
            x[static_cast<std::size_t>(k)] * x[static_cast<std::size_t>(k)];
    }
    // Running sums of the squares and of the samples: prefix[m] = Σ q[j], level[m] = Σ x[j] for
    // j < m.
    std::vector<double> prefix(static_cast<std::size_t>(N) + 1, 0.0);
    std::vector<double> level(static_cast<std::size_t>(N) + 1, 0.0);
    for (int k = 0; k < N; ++k) {
        const auto at = static_cast<std::size_t>(k);
        prefix[at + 1] = prefix[at] + q[at];
        level[at + 1] = level[at] + x[at];
    }
    auto energy = [&](int from, int to) { // Σ q[j] for from ≤ j < to
        if (to <= from) {
            return 0.0;
        }
        return prefix[static_cast<std::size_t>(to)] - prefix[static_cast<std::size_t>(from)];
    };
    auto total = [&](int from, int to) { // Σ x[j] for from ≤ j < to
        return level[static_cast<std::size_t>(to)] - level[static_cast<std::size_t>(from)];
    };
    // The clarity at lag tau from the newer half's correlation sum c there: the correlation of
    // the half's leading and trailing stretches, about the half's mean (a microphone's offset
    // never passes for a period), each by its own energy.
    const int half = n / 2;
    const double mean = n > half ? total(half, n) / (n - half) : 0.0;
    auto clarity = [&](int tau, double c) {
        const int count = n - tau - half;
        if (count < 1) {
            return 0.0;
        }
        const double sa = total(half, n - tau);
        const double sb = total(half + tau, n);
        const double m2 = mean * mean * count;
        const double ea = energy(half, n - tau) - 2 * mean * sa + m2;
        const double eb = energy(half + tau, n) - 2 * mean * sb + m2;
        const double denominator = std::sqrt(ea * eb);
        return denominator > 0 ? (c - mean * (sa + sb) + m2) / denominator : 0.0;
    };

    const int last = N / 2 - 1; // peak picking reads r up to L + 1 = N/2 − 1
    std::vector<float> r(static_cast<std::size_t>(std::max(last, 0)) + 2, 0.0f);
    const int from = std::max(minimumPositionIndex_ - 1, 1);
    const int to = std::min(maximumPositionIndex_ + 1, last);
    // The first lag where the clarity has dipped: from lag 1, below the band too, so that a note
    // near the band's top has its dip before its period.
    int dipped = 0;
    // Terms from the scaled older half are below a float's resolution of the sums: the
    // correlation is the newer half's own, at every lag at once.
    const std::vector<double> correlation = autocorrelation(x.data() + half, n - half);
    auto correlationAt = [&](int tau) {
        return tau < static_cast<int>(correlation.size())
                   ? correlation[static_cast<std::size_t>(tau)]
                   : 0.0;
    };
    for (int tau = 1; tau <= to; ++tau) {
        const int count = n - tau;
        float c = 0, e2 = 0;
        if (count >= 1) {
            c = static_cast<float>(correlationAt(tau));
            e2 = static_cast<float>(energy(tau, n));
        }
        if (dipped == 0 && clarity(tau, correlationAt(tau)) < kDip) {
            dipped = tau;
        }
        if (tau < from) {
            continue;
        }
        const auto e1 = static_cast<float>(energy(0, N - tau) + energy(0, std::max(count, 0)));
        const float product = e1 * e2;
        r[static_cast<std::size_t>(tau)] =
            static_cast<float>(static_cast<double>(c) / std::sqrt(static_cast<double>(product)));
    }
    if (dipped == 0) {
        return std::nullopt;
    }

    struct Peak {
        float amplitude;
        float frequency;
        int lag;
    };
    std::vector<Peak> peaks;
    for (int L = dipped + 1; L <= N / 2 - 2 && static_cast<int>(peaks.size()) < kMaxPeaks; ++L) {
        const float a = r[static_cast<std::size_t>(L - 1)];
        const float b = r[static_cast<std::size_t>(L)];
        const float c = r[static_cast<std::size_t>(L + 1)];
        // A peak whose top is two equal samples (a period of a whole and a half samples) is
        // still a peak: taken at its first sample, the interpolation puts it halfway.
        if (!(b > kPeakThreshold && b > a && b >= c)) {
            continue;
        }
        // Noise rippling over a broad peak (a low note's) tops it more than once above the
        // threshold: the highest top of the lobe is the period, the first is a ripple.
        int top = L;
        int end = L + 1;
        for (; end <= N / 2 - 2 && r[static_cast<std::size_t>(end)] > kPeakThreshold; ++end) {
            if (r[static_cast<std::size_t>(end)] > r[static_cast<std::size_t>(top)]) {
                top = end;
            }
        }
        const float below = r[static_cast<std::size_t>(top - 1)];
        const float height = r[static_cast<std::size_t>(top)];
        const float above = r[static_cast<std::size_t>(top + 1)];
        L = end - 1; // the scan goes on after the lobe
        const double delta = parabolicOffset(below, height, above);
        const double f = std::isnan(delta) ? std::numeric_limits<double>::infinity()
                                           : static_cast<double>(sampleRate_) / (top + delta);
        if (std::isnan(f) || f <= lowBound_ || f >= hiBound_) {
            continue;
        }
        if (!peaks.empty() && f / peaks.back().frequency > 0.99 &&
            f / peaks.back().frequency < 1.01) {
            peaks.back().frequency = static_cast<float>((peaks.back().frequency + f) / 2.0);
            peaks.back().amplitude += height;
        } else {
            peaks.push_back({height, static_cast<float>(f), top});
        }
    }
    if (peaks.empty()) {
        return std::nullopt;
    }
    if (clarity(peaks.front().lag, correlationAt(peaks.front().lag)) < kMinClarity) {
        return std::nullopt;
    }
    const float result = peaks.front().frequency;
    if (!(result > lowBound_ && result < hiBound_)) {
        return std::nullopt;
    }
    return result;
}

std::vector<PitchReport> PitchDetector::analyseRecording(const std::vector<std::int16_t>& samples,
                                                         int bufferFrames) const {
    std::vector<PitchReport> reports;
    CircularAudioSampleStore store(storeCapacity());
    std::vector<std::int16_t> window(static_cast<std::size_t>(bufferSize_));
    const auto step = static_cast<std::size_t>(std::max(bufferFrames, 1));
    for (std::size_t at = 0; at < samples.size(); at += step) {
        const std::size_t count = std::min(step, samples.size() - at);
        store.addSamples(samples.data() + at, static_cast<std::uint32_t>(count));
        store.lastNRecords(static_cast<std::uint32_t>(bufferSize_), window.data());
        if (const auto f = analyse(window.data(), bufferSize_)) {
            reports.push_back({static_cast<double>(at + count) / sampleRate_, *f});
        }
    }
    return reports;
}

double PitchDetector::refinePeriod(const float* a, int length, double period) const {
    std::vector<double> r;
    for (int multiple = 1;; multiple *= 2) {
        const double expected = multiple * period;
        const auto centre = static_cast<int>(std::lround(expected));
        // The first look spans the coarse estimate's own uncertainty: a string rich in overtones
        // has side lobes beside its period that pass for peaks, and the peaks merged within 1 %
        // are averaged. Later looks need only a sample or two.
        const int radius = multiple == 1
                               ? kSearchRadius + static_cast<int>(std::ceil(kCoarseError * period))
                               : kSearchRadius;
        // Both stretches at least half the segment long.
        if (centre + radius > length / 2 || centre - radius < 1) {
            break;
        }
        const int count = length - (centre + radius);
        const double e1 = dotDouble(a, a, count);
        r.assign(static_cast<std::size_t>(2 * radius + 1), 0.0);
        for (int i = 0; i < static_cast<int>(r.size()); ++i) {
            const float* b = a + centre - radius + i;
            const double e2 = dotDouble(b, b, count);
            const double denominator = std::sqrt(e1 * e2);
            r[static_cast<std::size_t>(i)] =
                denominator > 0 ? dotDouble(a, b, count) / denominator : 0.0;
        }
        const auto best = static_cast<int>(std::max_element(r.begin(), r.end()) - r.begin());
        if (best == 0 || best == static_cast<int>(r.size()) - 1 ||
            r[static_cast<std::size_t>(best)] < kPeakThreshold) {
            break; // no clear peak where the period says it should be: keep what we have
        }
        const double delta = parabolicOffset(r[static_cast<std::size_t>(best - 1)],
                                             r[static_cast<std::size_t>(best)],
                                             r[static_cast<std::size_t>(best + 1)]);
        if (!std::isfinite(delta) || std::abs(delta) > 1.0) {
            break;
        }
        period = (centre - radius + best + delta) / multiple;
    }
    return period;
}

} // namespace veltano
