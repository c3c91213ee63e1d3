#pragma once
// Offline sound for tests: a sound system on an offline engine with the shipped bank map, a note
// player context with settings in memory and queues on a manual clock kept in step with the
// rendered frames, and the measurements the tests make on rendered sound (pitch, onsets, level).

#include "audio/NotePlayerContext.h"
#include "audio/SoundSystem.h"
#include "audio/VeltanoAudioPlayer.h"
#include "platform/ManualMainQueue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace veltano::test {

constexpr double kRate = AudioEngine::kSampleRate; // Hz

inline std::string mapFile() {
    return std::string(VELTANO_SOUNDS_DIR) + "/SoundBankMap.plist";
}

/// Left channel of interleaved stereo.
inline std::vector<float> leftOf(const std::vector<float>& stereo) {
    std::vector<float> l(stereo.size() / 2);
    for (std::size_t i = 0; i < l.size(); ++i) {
        l[i] = stereo[2 * i];
    }
    return l;
}

inline double rms(const std::vector<float>& x, std::size_t from = 0, std::size_t to = SIZE_MAX) {
    to = std::min(to, x.size());
    double s = 0;
    for (std::size_t i = from; i < to; ++i) {
        s += double(x[i]) * x[i];
    }
    return to > from ? std::sqrt(s / double(to - from)) : 0.0;
}

/// First index whose magnitude exceeds `threshold`; nothing when none does.
inline std::optional<std::size_t> firstAbove(const std::vector<float>& x, float threshold,
                                             std::size_t from = 0) {
    for (std::size_t i = from; i < x.size(); ++i) {
        if (std::fabs(x[i]) > threshold) {
            return i;
        }
    }
    return std::nullopt;
}

/// Fundamental frequency (Hz) of x[from, from + n) by normalised autocorrelation: the first lag
/// whose correlation comes within 10 % of the best in the band, refined by a parabola.
inline double pitchOf(const std::vector<float>& x, std::size_t from, std::size_t n,
                      double lowHz = 50, double highHz = 1500) {
    const int minLag = static_cast<int>(kRate / highHz);
    const int maxLag = static_cast<int>(kRate / lowHz) + 1;
    if (from + n + static_cast<std::size_t>(maxLag) + 2 > x.size()) {
        return 0;
    }
    std::vector<double> r(static_cast<std::size_t>(maxLag) + 2, 0.0);
    for (int lag = minLag - 1; lag <= maxLag + 1; ++lag) {
        double s = 0, e1 = 0, e2 = 0;
        for (std::size_t i = from; i < from + n; ++i) {
            const double a = x[i], b = x[i + static_cast<std::size_t>(lag)];
            s += a * b;
            e1 += a * a;
            e2 += b * b;
        }
        r[static_cast<std::size_t>(lag)] = s / std::sqrt(e1 * e2 + 1e-30);
    }
    double best = 0;
    for (int lag = minLag; lag <= maxLag; ++lag) {
        best = std::max(best, r[static_cast<std::size_t>(lag)]);
    }
    for (int lag = minLag; lag <= maxLag; ++lag) {
        const auto k = static_cast<std::size_t>(lag);
        if (r[k] >= 0.9 * best && r[k] >= r[k - 1] && r[k] >= r[k + 1]) {
            const double d = (r[k - 1] - r[k + 1]) / (2 * (r[k - 1] - 2 * r[k] + r[k + 1]));
            return kRate / (lag + d);
        }
    }
    return 0;
}

/// First frame where two renders differ: where the note present in one only starts.
inline std::optional<std::size_t> firstDifference(const std::vector<float>& a,
                                                  const std::vector<float>& b) {
    const std::size_t n = std::min(a.size(), b.size()) / 2;
    for (std::size_t i = 0; i < n; ++i) {
        if (std::fabs(a[2 * i] - b[2 * i]) > 1e-7f ||
            std::fabs(a[2 * i + 1] - b[2 * i + 1]) > 1e-7f) {
            return i;
        }
    }
    return std::nullopt;
}

struct FakeMidiConnection : MidiConnection {
    void setNetworkEnabled(bool) override {}
    void sendBytes(const std::uint8_t* bytes, std::size_t size) override {
        sent.emplace_back(bytes, bytes + size);
    }
    std::vector<std::vector<std::uint8_t>> sent;
};

/// Settings in memory, queues on a manual clock.
class TestContext : public NotePlayerContext {
public:
    explicit TestContext(std::shared_ptr<SoundSystem> s) : sound_(std::move(s)) {}
    std::shared_ptr<SoundSystem> sound() override { return sound_; }
    const KeyValueStore& store() override { return store_; }
    NotificationCenter& notifications() override { return center; }
    float reverbAmount() override { return reverb; }
    float distortionAmount() override { return distortion; }
    float referenceFrequency() override { return reference; }
    bool midiMode() override { return midiOn; }
    int midiChannel() override { return channel; }
    std::string currentInstrument() override { return instrument; }
    void playSound(const std::string& name) override { sounds.push_back(name); }
    TaskQueue& playNotesQueue() override { return playQueue; }
    TaskQueue& mainQueue() override { return mainQ; }
    std::shared_ptr<MidiConnection> midi() override { return midiConnection; }

    MemoryKeyValueStore store_;
    NotificationCenter center;
    float reverb = 0, distortion = 0, reference = 440;
    bool midiOn = false;
    int channel = 1;
    std::string instrument = "Ukulele";
    std::vector<std::string> sounds;
    ManualClock clock;
    ManualMainQueue playQueue{clock};
    ManualMainQueue mainQ{clock};
    std::shared_ptr<MidiConnection> midiConnection;

private:
    std::shared_ptr<SoundSystem> sound_;
};

/// An offline sound system whose timers run on a manual clock that follows the rendered frames.
struct OfflineSound {
    explicit OfflineSound(const std::string& bankFile = {}) {
        SoundSystem::Config c;
        c.engine = AudioEngine::offline(100.0);
        timers = std::make_shared<ManualMainQueue>(timerClock);
        timerClock.set(c.engine->clock().now());
        c.timerQueue = timers;
        c.mapFile = mapFile();
        c.bankFile = bankFile;
        system = std::make_shared<SoundSystem>(std::move(c));
        context = std::make_shared<TestContext>(system);
        context->clock.set(now());
    }
    AudioEngine& engine() { return system->engine(); }
    double now() { return engine().clock().now(); }

    /// Renders `seconds` in steps of `step`, running the timers and queues that fall due.
    std::vector<float> render(double seconds, double step = 0.01) {
        std::vector<float> out;
        const int total = static_cast<int>(std::lround(seconds * kRate));
        const int chunk = std::max(1, static_cast<int>(std::lround(step * kRate)));
        for (int done = 0; done < total;) {
            const int n = std::min(chunk, total - done);
            std::vector<float> part(static_cast<std::size_t>(n) * 2);
            engine().renderOffline(part.data(), n);
            out.insert(out.end(), part.begin(), part.end());
            done += n;
            timerClock.set(now());
            timers->runPending();
            context->clock.set(now());
            context->playQueue.runPending();
            context->mainQ.runPending();
        }
        return out;
    }

    ManualClock timerClock;
    std::shared_ptr<ManualMainQueue> timers;
    std::shared_ptr<SoundSystem> system;
    std::shared_ptr<TestContext> context;
};

} // namespace veltano::test
