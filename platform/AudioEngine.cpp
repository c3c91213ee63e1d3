#include "platform/AudioEngine.h"

#include "platform/AudioDevice.h"
#include "platform/Log.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace veltano {

namespace {

constexpr std::size_t kRingSize = 16384; // commands; a power of two
constexpr std::size_t kRingMask = kRingSize - 1;
// A buffer that belongs this far from where the smoothed mapping puts it restarts the mapping from
// media time to frames: the stream ran dry and its next frames are heard later than planned. The
// device's measure of its delay is steady to a fraction of a millisecond; a device without one
// leaves the callback's time, which jitters by several.
constexpr double kAnchorResetSeconds = 0.004;          // s
constexpr double kUnmeasuredAnchorResetSeconds = 0.05; // s
// A buffer this much later than the mapping expects comes after a stall: the device is about to
// find itself run dry, throw away what it holds and start again empty. Until its delay shows that
// (or kStallHoldCallbacks have passed), no event is spent on frames that may never be heard.
constexpr double kStallSeconds = 0.05; // s
constexpr int kStallHoldCallbacks = 4;
constexpr double kHoldLeadSeconds = 3600.0; // s, puts every pending event beyond the buffer
// Share of the measured error taken into the mapping per callback: drift between the device's
// clock and the media clock is followed slowly, so that callback jitter never moves events.
constexpr double kAnchorFollow = 0.01;
// Output ceiling: sound that would pass it (several instruments and clicks at once) is turned
// down at once and comes back over about kLimiterReleaseSeconds, instead of being clipped.
constexpr float kCeiling = 0.944f;              // -0.5 dBFS
constexpr double kLimiterReleaseSeconds = 0.15; // s
const float kLimiterRelease =
    static_cast<float>(1.0 - std::exp(-1.0 / (kLimiterReleaseSeconds * AudioEngine::kSampleRate)));

} // namespace

class AudioEngine::OfflineClock : public MediaClock {
public:
    OfflineClock(const AudioEngine& engine, double start) : engine_(engine), start_(start) {}
    double now() const override {
        return start_ + static_cast<double>(engine_.frames_.load()) / kSampleRate;
    }
    double start() const { return start_; }

private:
    const AudioEngine& engine_;
    double start_;
};

std::shared_ptr<AudioEngine> AudioEngine::offline(double startTime) {
    std::shared_ptr<AudioEngine> engine(new AudioEngine(nullptr, nullptr));
    engine->offlineClock_ = std::make_unique<OfflineClock>(*engine, startTime);
    engine->clock_ = engine->offlineClock_.get();
    engine->status_ = "offline";
    return engine;
}

std::shared_ptr<AudioEngine> AudioEngine::withDevice(std::unique_ptr<AudioDevice> device,
                                                     const MediaClock& clock) {
    std::shared_ptr<AudioEngine> engine(new AudioEngine(std::move(device), &clock));
    std::lock_guard lock(engine->control_);
    (void)engine->startStream();
    return engine;
}

AudioEngine::AudioEngine(std::unique_ptr<AudioDevice> device, const MediaClock* clock)
    : device_(std::move(device)), clock_(clock), ring_(kRingSize),
      slots_(static_cast<std::size_t>(kMaxNodes)),
      pending_(static_cast<std::size_t>(kMaxPendingEvents)),
      left_(static_cast<std::size_t>(kMaxFrames)), right_(static_cast<std::size_t>(kMaxFrames)) {}

AudioEngine::~AudioEngine() {
    if (device_) {
        device_->close();
    }
}

bool AudioEngine::isRunning() const {
    if (!device_) {
        return true;
    }
    return idle_.load() || (streamActive_.load() && device_->isActive());
}

std::string AudioEngine::status() const {
    std::lock_guard lock(control_);
    return status_;
}

// ---- Producer side ----

bool AudioEngine::push(const Command& c) {
    const std::size_t tail = ringTail_.load(std::memory_order_relaxed);
    const std::size_t head = ringHead_.load(std::memory_order_acquire);
    if (tail - head >= kRingSize) {
        return false;
    }
    ring_[tail & kRingMask] = c;
    ringTail_.store(tail + 1, std::memory_order_release);
    return true;
}

AudioEngine::NodeId AudioEngine::attach(std::shared_ptr<AudioNode> node) {
    if (!node) {
        return 0;
    }
    std::lock_guard lock(control_);
    collectGarbage();
    if (attached_.size() >= static_cast<std::size_t>(kMaxNodes)) {
        qCWarning(lcPlatform) << "audio engine: too many sound sources";
        return 0;
    }
    const NodeId id = nextId_++;
    Command c;
    c.kind = Command::Kind::Attach;
    c.id = id;
    c.node = node.get();
    c.sequence = nextSequence_++;
    if (!push(c)) {
        qCWarning(lcPlatform) << "audio engine: command ring full";
        return 0;
    }
    attached_.emplace_back(id, std::move(node));
    return id;
}

void AudioEngine::detach(NodeId id) {
    std::lock_guard lock(control_);
    auto it = std::find_if(attached_.begin(), attached_.end(),
                           [id](const auto& entry) { return entry.first == id; });
    if (it == attached_.end()) {
        return;
    }
    Command c;
    c.kind = Command::Kind::Detach;
    c.id = id;
    c.sequence = nextSequence_++;
    // A full ring means no render thread is draining it; the node cannot be in use then, and the
    // ring is rebuilt from the attached list when a stream starts.
    push(c);
    released_.push_back({c.sequence, std::move(it->second)});
    attached_.erase(it);
    collectGarbage();
}

void AudioEngine::send(NodeId id, const AudioEvent& event, double time, std::uint32_t tag) {
    if (id == 0) {
        return;
    }
    std::lock_guard lock(control_);
    if (idle_.load()) {
        wakeLocked();
    }
    Command c;
    c.kind = Command::Kind::Event;
    c.id = id;
    c.time = time;
    c.tag = tag;
    c.event = event;
    c.sequence = nextSequence_++;
    if (!push(c)) {
        dropped_.fetch_add(1);
    }
}

void AudioEngine::dropBefore(NodeId id, std::uint32_t tag) {
    if (id == 0) {
        return;
    }
    std::lock_guard lock(control_);
    Command c;
    c.kind = Command::Kind::DropBefore;
    c.id = id;
    c.tag = tag;
    c.sequence = nextSequence_++;
    if (!push(c)) {
        dropped_.fetch_add(1);
    }
}

void AudioEngine::collectGarbage() {
    if (released_.empty()) {
        return;
    }
    if (consumers_.load() == 0) {
        // No render cycle is running, and the next one reads the detach before any node.
        released_.clear();
        return;
    }
    const std::uint64_t consumed = consumedSequence_.load(std::memory_order_acquire);
    std::erase_if(released_, [consumed](const Released& r) { return r.sequence <= consumed; });
}

void AudioEngine::setConfigurationChangeHandler(std::function<void()> handler) {
    std::lock_guard lock(control_);
    configurationChanged_ = std::move(handler);
}

// ---- Device ----

bool AudioEngine::startStream() {
    // No render thread runs here: the render side is rebuilt from the attached list.
    ringHead_.store(0);
    ringTail_.store(0);
    for (auto& s : slots_) {
        s = Slot{};
    }
    std::size_t i = 0;
    for (const auto& [id, node] : attached_) {
        slots_[i++] = Slot{id, node.get(), 0};
    }
    pendingCount_ = 0;
    anchorValid_ = false;
    wakeLead_ = false;
    holdCallbacks_ = 0;
    lastDelay_ = -1;
    limiterGain_ = 1.0f;
    released_.clear();
    idle_.store(false);
    silentFrames_.store(0);
    const bool ok = device_->open([this](float* out, int frames, double outputDelay) {
        deviceCallback(out, frames, outputDelay);
    });
    streamActive_.store(ok);
    if (ok) {
        status_ = device_->name();
        statusLogged_ = false;
        failedAttempts_ = 0;
        qCInfo(lcPlatform) << "audio output:" << QString::fromStdString(status_) << "latency"
                           << device_->latency() * 1000.0 << "ms";
    } else {
        status_ = "no audio device";
        ++failedAttempts_;
        lastAttempt_ = clock_->now();
        if (!statusLogged_) {
            statusLogged_ = true;
            qCWarning(lcPlatform) << "no audio device; sound is off:"
                                  << QString::fromStdString(device_->error());
        }
    }
    return ok;
}

bool AudioEngine::wakeLocked() {
    // No render thread runs while idle: what the ring holds is read by the reopened stream.
    idle_.store(false);
    silentFrames_.store(0);
    anchorValid_ = false;
    wakeLead_ = true;
    holdCallbacks_ = 0;
    lastDelay_ = -1;
    const bool ok = device_->open([this](float* out, int frames, double outputDelay) {
        deviceCallback(out, frames, outputDelay);
    });
    streamActive_.store(ok);
    if (!ok) {
        // Gone while idle: the next note or check finds it lost and tries again.
        status_ = "no audio device";
        failedAttempts_ = 1;
        lastAttempt_ = clock_->now();
        statusLogged_ = true;
        qCWarning(lcPlatform) << "no audio device; sound is off:"
                              << QString::fromStdString(device_->error());
    }
    return ok;
}

bool AudioEngine::checkDevice(DeviceCheck who) {
    if (!device_) {
        return true;
    }
    std::function<void()> notify;
    {
        std::lock_guard lock(control_);
        if (idle_.load()) {
            return true;
        }
        const bool wasActive = streamActive_.load();
        if (wasActive && device_->isActive()) {
            if (who == DeviceCheck::Periodic &&
                silentFrames_.load() >= static_cast<std::uint64_t>(kIdleSeconds * kSampleRate)) {
                device_->close();
                streamActive_.store(false);
                idle_.store(true);
            }
            return true;
        }
        if (wasActive) {
            // Lost just now: the first attempt is at once.
            qCWarning(lcPlatform) << "audio output stopped; reopening";
            streamActive_.store(false);
            failedAttempts_ = 0;
        } else if (failedAttempts_ > 0) {
            double wait = kNoteRetrySeconds;
            if (who == DeviceCheck::Periodic) {
                wait = kRetryFirstSeconds;
                for (int n = 1; n < failedAttempts_ && wait < kRetryMaxSeconds; ++n) {
                    wait *= 2;
                }
                wait = std::min(wait, kRetryMaxSeconds);
            }
            if (clock_->now() - lastAttempt_ < wait) {
                return false;
            }
        }
        device_->close();
        // The players hear of a loss, and of a stream that is back: either way their nodes are
        // attached again by their next note.
        if (startStream() || wasActive) {
            notify = configurationChanged_;
        }
    }
    if (notify) {
        notify();
    }
    return isRunning();
}

void AudioEngine::deviceCallback(float* out, int frames, double outputDelay) {
    consumers_.fetch_add(1);
    const double sr = kSampleRate;
    const double now = clock_->now();
    // Where this buffer belongs on the media clock: when its first frame will be heard, less the
    // stream's nominal latency, so that a steady stream maps a buffer to its callback's time. A
    // callback that comes late (a busy machine) finds less waiting in the device and so lands
    // where it belongs, and the first callbacks of a new stream, which come back to back to fill
    // the device, land one after the other; only a stream that ran dry moves the mapping, by the
    // time it lost. Without a measure from the device, the callback's time stands in.
    const bool measured = outputDelay >= 0;
    const double target = measured ? now + outputDelay - device_->latency() : now;
    if (holdCallbacks_ > 0) {
        const bool drained = measured && outputDelay < lastDelay_ - 0.5 * frames / sr;
        holdCallbacks_ = drained ? 0 : holdCallbacks_ - 1;
    }
    lastDelay_ = outputDelay;
    const double reset = measured ? kAnchorResetSeconds : kUnmeasuredAnchorResetSeconds;
    if (!anchorValid_ || std::fabs(target - anchor_) > reset) {
        if (anchorValid_ && measured && target - anchor_ > kStallSeconds) {
            holdCallbacks_ = kStallHoldCallbacks;
        }
        // A stream that just reopened may drop its first frames: what is due now comes a little
        // later, and the mapping catches up with the clock over the next callbacks.
        anchor_ = wakeLead_ ? target - kWakeLeadSeconds : target;
        wakeLead_ = false;
        anchorValid_ = true;
    } else {
        anchor_ += kAnchorFollow * (target - anchor_);
    }
    // Events stamped "now" by a caller land one period later, inside the callback that follows
    // them, so that a row of stamped events keeps its spacing.
    // Held events wait beyond this buffer.
    const double lead = holdCallbacks_ > 0 ? kHoldLeadSeconds : frames / sr;
    int done = 0;
    while (done < frames) {
        const int n = std::min(frames - done, kMaxFrames);
        process(out + 2 * static_cast<std::ptrdiff_t>(done), n, anchor_ + done / sr, lead);
        done += n;
    }
    anchor_ += frames / sr;
    noteSilence(frames);
    consumers_.fetch_sub(1);
}

void AudioEngine::noteSilence(int frames) {
    bool silent = pendingCount_ == 0 && ringHead_.load(std::memory_order_relaxed) ==
                                            ringTail_.load(std::memory_order_acquire);
    for (const auto& s : slots_) {
        if (!silent) {
            break;
        }
        silent = s.node == nullptr || s.node->isSilent();
    }
    if (silent) {
        silentFrames_.fetch_add(static_cast<std::uint64_t>(frames), std::memory_order_relaxed);
    } else {
        silentFrames_.store(0, std::memory_order_relaxed);
    }
}

// ---- Render side ----

void AudioEngine::renderOffline(float* out, int frames) {
    if (device_ || frames <= 0) {
        return;
    }
    std::lock_guard render(offlineRender_);
    consumers_.fetch_add(1);
    int done = 0;
    while (done < frames) {
        const int n = std::min(frames - done, kMaxFrames);
        process(out + 2 * static_cast<std::ptrdiff_t>(done), n, offlineClock_->now(), 0.0);
        done += n;
    }
    consumers_.fetch_sub(1);
    std::lock_guard lock(control_);
    collectGarbage();
}

std::vector<float> AudioEngine::renderOffline(double seconds) {
    const int frames = static_cast<int>(std::lround(seconds * kSampleRate));
    std::vector<float> out(static_cast<std::size_t>(std::max(frames, 0)) * 2);
    renderOffline(out.data(), frames);
    return out;
}

void AudioEngine::drainCommands() {
    const std::size_t head = ringHead_.load(std::memory_order_relaxed);
    const std::size_t tail = ringTail_.load(std::memory_order_acquire);
    std::uint64_t last = 0;
    for (std::size_t i = head; i != tail; ++i) {
        const Command& c = ring_[i & kRingMask];
        last = c.sequence;
        switch (c.kind) {
        case Command::Kind::Attach:
            for (auto& s : slots_) {
                if (s.node == nullptr) {
                    s = Slot{c.id, c.node, 0};
                    break;
                }
            }
            break;
        case Command::Kind::Detach:
            for (auto& s : slots_) {
                if (s.id == c.id) {
                    s = Slot{};
                }
            }
            break;
        case Command::Kind::DropBefore:
            for (auto& s : slots_) {
                if (s.id == c.id) {
                    s.minTag = std::max(s.minTag, c.tag);
                }
            }
            break;
        case Command::Kind::Event:
            if (pendingCount_ < pending_.size()) {
                pending_[pendingCount_++] = Pending{c.id, c.time, c.tag, c.sequence, c.event};
            } else {
                dropped_.fetch_add(1, std::memory_order_relaxed);
            }
            break;
        }
    }
    ringHead_.store(tail, std::memory_order_release);
    if (last != 0) {
        consumedSequence_.store(last, std::memory_order_release);
    }
}

void AudioEngine::renderNodes(float* out, int offset, int frames) {
    float* l = left_.data();
    float* r = right_.data();
    std::fill(l, l + frames, 0.0f);
    std::fill(r, r + frames, 0.0f);
    for (const auto& s : slots_) {
        if (s.node) {
            s.node->render(l, r, frames);
        }
    }
    float* o = out + 2 * static_cast<std::ptrdiff_t>(offset);
    float g = limiterGain_;
    for (std::ptrdiff_t i = 0; i < frames; ++i) {
        const float peak = std::max(std::fabs(l[i]), std::fabs(r[i]));
        const float target = peak > kCeiling ? kCeiling / peak : 1.0f;
        // Below the ceiling g is exactly 1 and the sound passes untouched.
        g = target < g ? target : g + (target - g) * kLimiterRelease;
        o[2 * i] = std::clamp(l[i] * g, -1.0f, 1.0f);
        o[2 * i + 1] = std::clamp(r[i] * g, -1.0f, 1.0f);
    }
    limiterGain_ = g;
}

void AudioEngine::process(float* out, int frames, double anchor, double lead) {
    drainCommands();
    const double sr = kSampleRate;
    // Frame of each pending event, relative to the first frame of this piece.
    auto offsetOf = [&](const Pending& p) -> std::int64_t {
        const double t = (p.time + lead - anchor) * sr;
        if (!(t > 0)) {
            return 0;
        }
        return t >= 1e15 ? std::numeric_limits<std::int64_t>::max() / 2 : std::llround(t);
    };
    int done = 0;
    while (done < frames) {
        // Apply every event due by this frame, in time order, ties in the order sent.
        std::int64_t next = std::numeric_limits<std::int64_t>::max();
        for (;;) {
            std::size_t best = pendingCount_;
            std::int64_t bestOffset = 0;
            for (std::size_t i = 0; i < pendingCount_; ++i) {
                const std::int64_t o = offsetOf(pending_[i]);
                if (best == pendingCount_ || o < bestOffset ||
                    (o == bestOffset && pending_[i].sequence < pending_[best].sequence)) {
                    best = i;
                    bestOffset = o;
                }
            }
            if (best == pendingCount_) {
                break;
            }
            if (bestOffset > done) {
                next = bestOffset;
                break;
            }
            const Pending p = pending_[best];
            pending_[best] = pending_[--pendingCount_];
            for (auto& s : slots_) {
                if (s.id == p.id && s.node) {
                    // The mark ends generations of scheduled notes only. The note-offs a stop
                    // sends right after setting it are untagged, and must still arrive, or the
                    // notes it stops keep sounding.
                    if (p.tag == 0 || p.tag >= s.minTag) {
                        s.node->handle(p.event);
                    }
                    break;
                }
            }
        }
        const int chunk = static_cast<int>(std::min<std::int64_t>(frames - done, next - done));
        renderNodes(out, done, chunk);
        done += chunk;
        frames_.fetch_add(static_cast<std::uint64_t>(chunk), std::memory_order_relaxed);
    }
}

} // namespace veltano
