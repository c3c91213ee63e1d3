/*
 * Runs the metronome engine on the main thread. start and stop subscribe to the display tick or
 * drop it. Each tick hands clicks due within the lead window to the click output, and posts the
 * next beat and animation step once they are within a frame. All due times come from one fixed
 * start time plus index times interval. resetTime restarts that base and bumps the generation,
 * which voids delayed beat posts and already handed clicks of the old base. Taps, long presses and
 * held plus or minus buttons run as delayed main-queue tasks guarded by the shared alive flag and
 * a press or hold counter.
 */
#include "metronome/MetronomeModel.h"
#include "core/NotificationNames.h"

#include "core/PlayerRegistry.h"
#include "core/Settings.h"
#include "platform/MediaClock.h"
#include "platform/TaskQueue.h"

#include <algorithm>
#include <cmath>

namespace veltano {

// The store's failure handler captures only the center pointer, not this, so it never reaches into
// the model.
MetronomeModel::MetronomeModel(Environment env) : env_(std::move(env)) {
    if (env_.presets) {
        NotificationCenter* center = env_.center;
        env_.presets->setFailureHandler([center](const std::string& message) {
            center->post(notify::kMetronomePresetSaveFailed, message);
        });
    }
    // The pattern must exist before resetTime. resetTime already raises the generation to 2 and
    // asks any click output to withdraw older clicks.
    newTickTypeArray();
    resetTime();
    initialsed_ = true;
}

// Queued tasks and the tick observer hold copies of alive_, so clearing it turns any of them that
// still run after destruction into no-ops.
MetronomeModel::~MetronomeModel() {
    *alive_ = false;
    tickToken_.reset();
}

// ---- Running ----

void MetronomeModel::start(bool resume) {
    // A start while already playing changes nothing, whatever `resume` says.
    if (playing_.load()) {
        return;
    }
    // Only the count is kept on resume; the time base still restarts below, so the bar begins
    // again with beat 0.
    if (!resume) {
        beatCount_ = 0;
    }
    playing_.store(true);
    resetTime();
    setRunningObservers(true);
    if (env_.pauseDisplayLink) {
        env_.pauseDisplayLink(false);
    }
    env_.center->post(notify::kMetronomeRunningChanged, true);
}

void MetronomeModel::stop() {
    // exchange reports whether it was running, so the notification goes out only on a real stop,
    // while the reset below runs every time.
    const bool was = playing_.exchange(false);
    currentBeat_ = 0;
    beatCount_ = 0;
    // Clearing the hold and bumping hold_ makes a pending holdStep repeat return without stepping.
    holding_ = false;
    ++hold_;
    // The generation bump inside resetTime voids pending beat posts and withdraws clicks not yet
    // sounded.
    resetTime();
    setRunningObservers(false);
    if (was) {
        env_.center->post(notify::kMetronomeRunningChanged, false);
    }
}

void MetronomeModel::setRunningObservers(bool on) {
    if (!on) {
        tickToken_.reset();
        return;
    }
    // The token check keeps a repeated start from adding a second observer.
    if (!tickToken_) {
        // The display tick arrives on the main queue; nobody listens while the metronome rests,
        // so the tick can sleep then.
        tickToken_ =
            env_.center->addObserver(notify::kDisplayTick, [this, alive = alive_](const auto&) {
                // The shared flag is checked first because the tick may be delivered after the
                // model is destroyed.
                if (*alive) {
                    tickEvent();
                }
            });
    }
}

void MetronomeModel::cancelPendingBeats() {
    // The 32-bit counter wraps after 4294967295 to 0, which is then skipped.
    ++generation_;
    if (generation_ == 0) {
        generation_ = 1; // 0 is the tag of events no generation may withdraw
    }
    if (env_.clicks) {
        // Every click handed over so far carries an older generation, so all of them not yet
        // sounded are withdrawn.
        env_.clicks->cancelBefore(generation_);
    }
}

void MetronomeModel::resetTime() {
    // With the flag cleared, the next tickEvent takes its clock reading as beat 0's due time. Beat
    // and click indices also restart from 0.
    timeBaseSet_ = false;
    metronomeStartTime_ = 0;
    // Single precision, as the interval has always been computed: 0.5 s at 120 bpm in quarters.
    timePerItem_ = static_cast<double>(
        240.0f / (static_cast<float>(noteDuration_) * static_cast<float>(bpm_)));
    // The interval is 240 / (note × bpm). For example, eighths at 90 bpm give 240 / 720 ≈ 0.333 s.
    // The due times below are derived from it once the base is fixed.
    timeForNextItem_ = 0;
    timeForNextAnimation_ = 0;
    nextBeat_ = 0;
    nextClick_ = 0;
    cancelPendingBeats();
}

void MetronomeModel::tickEvent() {
    // During a tempo hold ticks do nothing, so no beats or clicks come until endTempoHold restarts
    // the base.
    if (!playing_.load() || holding_) {
        return;
    }
    const double now = env_.clock->now();
    double b = 0;
    double a = 0;
    // On the first tick after a restart, b and a stay 0. Beat 0 is posted at once and an animation
    // step follows.
    if (!timeBaseSet_) {
        timeBaseSet_ = true;
        metronomeStartTime_ = now;
        timeForNextAnimation_ = now;
        timeForNextItem_ = now;
    } else {
        b = timeForNextItem_ - now;
        a = timeForNextAnimation_ - now;
    }
    // Clicks are scheduled on every tick with their own index, nextClick_, independent of the beat
    // posts.
    scheduleClicks(now);
    // Example at 120 bpm in quarters: with the beat 0.3 s away only the animation may step. At
    // 0.01 s away the beat post is queued to run 0.009 s later.
    if (b > kFrameSeconds) {
        if (a <= kFrameSeconds) {
            postAnimation();
        }
        return;
    }
    // The position is the running beat index modulo the current bar. A bar change applies from the
    // next beat without restarting the base.
    const auto position = static_cast<int>(nextBeat_ % static_cast<std::uint64_t>(beatsPerBar_));
    const int type = tickTypeArray_[static_cast<std::size_t>(position)];
    currentBeat_ = position;
    // The generation captured now is compared when the post runs, so a restart in between drops
    // it.
    env_.mainQueue->postAfter(
        b - kBeatLeadSeconds, [this, alive = alive_, generation = generation_, position, type] {
            if (!*alive || generation != generation_) {
                return; // the time base restarted or the metronome stopped meanwhile
            }
            currentBeat_ = position;
            ++beatCount_;
            env_.center->post(notify::kBeat, type);
        });
    ++nextBeat_;
    // Example: start 10.0 s and interval 0.5 s; after beat 3 is posted, nextBeat_ is 4 and the
    // next item is due at 12.0 s.
    timeForNextItem_ = metronomeStartTime_ + timePerItem_ * static_cast<double>(nextBeat_);
    if (a <= kFrameSeconds) {
        postAnimation();
    }
}

void MetronomeModel::scheduleClicks(double now) {
    if (!env_.clicks) {
        return;
    }
    for (;;) {
        // Example: start 10.0, interval 0.5, now 11.42. Due times below 11.54 are handed over, so
        // 11.0 and 11.5 go and 12.0 waits for a later tick.
        const double t = metronomeStartTime_ + timePerItem_ * static_cast<double>(nextClick_);
        if (t >= now + kClickLeadSeconds) {
            return;
        }
        const auto beat =
            static_cast<std::size_t>(nextClick_ % static_cast<std::uint64_t>(beatsPerBar_));
        // The index advances before the skip checks, so skipped slots keep later clicks in their
        // bar positions.
        ++nextClick_;
        const int type = tickTypeArray_[beat];
        // With now at 11.42, a click due before 11.39 is treated as too late.
        if (type == MetronomePreset::kSilent || t < now - kLateClickSeconds) {
            continue; // a rest still counts; a click the main thread was too late for is dropped
        }
        // Names and volume are read per click, so a change reaches the next click handed over.
        const std::vector<std::string> names = soundNames();
        const float volume = env_.volume ? env_.volume() : 1.0f;
        // A type beyond the name list or with an empty name hands nothing over, such as type 3
        // with the fallback list.
        if (static_cast<std::size_t>(type) < names.size() &&
            !names[static_cast<std::size_t>(type)].empty()) {
            env_.clicks->schedule(names[static_cast<std::size_t>(type)], t, volume, generation_);
        }
    }
}

void MetronomeModel::postAnimation() {
    // The engine moves the next step on itself, so that a closed screen does not leave a step
    // due on every frame.
    timeForNextAnimation_ += animationDuration();
    // animationDuration is 60 / bpm regardless of the note value. At 120 bpm each step is due 0.5
    // s after the previous one.
    NotificationCenter* center = env_.center;
    env_.mainQueue->post([center, alive = alive_] {
        if (*alive) {
            center->post(notify::kMetronomeAnimation);
        }
    });
}

// ---- Tempo and bar ----

void MetronomeModel::setBPM(int bpm) {
    const int before = bpm_;
    bpm_ = MetronomePreset::consistentBpm(bpm);
    // The time base restarts even when the clamped tempo is unchanged; only the notification
    // depends on a change.
    resetTime();
    if (bpm_ != before) {
        env_.center->post(notify::kMetronomeTempoChanged);
    }
}

void MetronomeModel::setNoteDuration(int value) {
    noteDuration_ = MetronomePreset::consistentNoteDuration(value);
    // Unlike setBPM, this also clears the beat position and count.
    currentBeat_ = 0;
    beatCount_ = 0;
    resetTime();
}

void MetronomeModel::setBeatsPerBar(int beats) {
    beatsPerBar_ = MetronomePreset::consistentBeatsPerBar(beats);
    // A longer bar keeps the existing types and takes its new beats from the default pattern. A
    // shorter bar drops the tail. The time base is not restarted.
    tickTypeArray_ = MetronomePreset::consistentPattern(tickTypeArray_, beatsPerBar_);
    // Example: going from 8 beats to 3 pulls a currentBeat_ of 5 down to 2.
    currentBeat_ = std::min(currentBeat_, beatsPerBar_ - 1);
}

void MetronomeModel::setTickTypeArray(const std::vector<int>& pattern) {
    // The result always has beatsPerBar_ entries, whatever the given length.
    tickTypeArray_ = MetronomePreset::consistentPattern(pattern, beatsPerBar_);
}

void MetronomeModel::setTickType(int beat, int type) {
    if (beat >= 0 && beat < static_cast<int>(tickTypeArray_.size())) {
        tickTypeArray_[static_cast<std::size_t>(beat)] = MetronomePreset::consistentTickType(type);
    }
}

const std::vector<int>& MetronomeModel::newTickTypeArray() {
    tickTypeArray_ = MetronomePreset::defaultPattern(beatsPerBar_);
    return tickTypeArray_;
}

bool MetronomeModel::stepTempo(int step) {
    // Example: at 320 a +1 step clamps back to 320 and returns false, leaving the count and time
    // base untouched.
    const int next = std::clamp(bpm_ + step, MetronomePreset::kMinBpm, MetronomePreset::kMaxBpm);
    if (next == bpm_) {
        return false;
    }
    // The count is cleared here because setBPM restarts the bar but leaves the count alone.
    beatCount_ = 0;
    setBPM(next);
    return true;
}

void MetronomeModel::tempoDisplayPressed() {
    const double now = env_.clock->now();
    // A tap more than 2 s after the previous one discards the old series before it is added.
    if (!taps_.empty() && now - taps_.back() > kTapSeriesGapSeconds) {
        taps_.clear();
    }
    taps_.push_back(now);
    // At most 5 taps are kept, giving the last four intervals.
    while (taps_.size() > kTapIntervals + 1) {
        taps_.pop_front();
    }
    if (taps_.size() >= 2) {
        // The span from first to last tap is divided by the number of intervals. Taps at 0, 0.5,
        // 1.0 and 1.5 s give 1.5 / 3 = 0.5 s, which is 120 bpm.
        const double interval =
            (taps_.back() - taps_.front()) / static_cast<double>(taps_.size() - 1); // s
        // Taps at the same clock time give interval 0 and the maximum tempo.
        const double bpm = interval > 0 ? 60.0 / interval : MetronomePreset::kMaxBpm;
        const int next = static_cast<int>(std::lround(
            std::clamp(bpm, double{MetronomePreset::kMinBpm}, double{MetronomePreset::kMaxBpm})));
        if (next != bpm_) {
            beatCount_ = 0;
            setBPM(next);
        }
    }
    pressed_ = true;
    // Each press gets a new number, and release bumps it again. Only the check of a press still
    // held acts after 0.8 s.
    const std::uint64_t press = ++press_;
    env_.mainQueue->postAfter(kLongPressSeconds, [this, alive = alive_, press] {
        if (*alive && pressed_ && press == press_) {
            taps_.clear();
            beatCount_ = 0;
            resetBPM();
        }
    });
}

void MetronomeModel::tempoDisplayReleased() {
    pressed_ = false;
    ++press_;
}

std::string MetronomeModel::tempoName() const {
    return env_.tempoName ? env_.tempoName(bpm_) : std::string();
}

bool MetronomeModel::beginTempoHold(int step) {
    // At the end of the range a press moves nothing, so the beats go on undisturbed.
    if (!stepTempo(step < 0 ? -1 : 1)) {
        return false;
    }
    // While holding_ is set, tickEvent returns early. Clicks already handed over were withdrawn by
    // the reset inside setBPM.
    holding_ = true;
    holdStep_ = step < 0 ? -1 : 1;
    holdStart_ = env_.clock->now();
    // endTempoHold and stop bump hold_, so this repeat chain ends at its next step.
    const std::uint64_t hold = ++hold_;
    env_.mainQueue->postAfter(kHoldRepeatSeconds, [this, alive = alive_, hold] {
        if (*alive) {
            holdStep(hold);
        }
    });
    return true;
}

void MetronomeModel::holdStep(std::uint64_t hold) {
    if (!holding_ || hold != hold_) {
        return;
    }
    // The result is ignored: at the range end repeats keep running without effect until the hold
    // ends.
    stepTempo(holdStep_);
    // A hair of slack: the repeats land on the clock's own rounding of 0.1 s steps.
    const double held = env_.clock->now() - holdStart_;
    // Example: from 2.0 s after the hold began, each repeat follows 0.05 s after the last instead
    // of 0.1 s.
    const double interval =
        held >= kHoldFastAfterSeconds - 1e-6 ? kHoldFastRepeatSeconds : kHoldRepeatSeconds;
    env_.mainQueue->postAfter(interval, [this, alive = alive_, hold] {
        if (*alive) {
            holdStep(hold);
        }
    });
}

void MetronomeModel::endTempoHold() {
    if (!holding_) {
        return;
    }
    holding_ = false;
    ++hold_;
    // A stopped metronome is not reset here; its base was already reset by setBPM during the hold.
    if (playing_.load()) {
        currentBeat_ = 0;
        resetTime();
    }
}

std::vector<std::string> MetronomeModel::soundNames() const {
    if (env_.players) {
        return env_.players->metronomeSoundNames();
    }
    // Order: reference, tick 1, tick 2, then an empty name for tick type 3.
    return {"Kick", "HiHat", "WoodBlock", ""};
}

// ---- Presets ----

bool MetronomeModel::loadPresetName(const std::string& name) {
    const MetronomePreset* p = env_.presets ? env_.presets->preset(name) : nullptr;
    if (!p) {
        return false;
    }
    currentBeat_ = 0;
    beatCount_ = 0;
    if (env_.players) {
        // Indices 0-2 are reference, tick 1 and tick 2. An empty preset name leaves that sound as
        // it is.
        const std::string* sounds[] = {&p->refSoundName, &p->tick1SoundName, &p->tick2SoundName};
        for (int i = 0; i < 3; ++i) {
            if (!sounds[i]->empty()) {
                env_.players->setMetronomeSoundName(i, *sounds[i]);
            }
        }
    }
    // Fields are set directly, not through the setters, so the time base restarts once.
    // beatsPerBar_ must be set before the pattern is fitted to it.
    const int before = bpm_;
    bpm_ = MetronomePreset::consistentBpm(p->bpm);
    beatsPerBar_ = MetronomePreset::consistentBeatsPerBar(p->beatsPerBar);
    noteDuration_ = MetronomePreset::consistentNoteDuration(p->noteDuration);
    tickTypeArray_ = MetronomePreset::consistentPattern(p->tickTypeArray, beatsPerBar_);
    resetTime();
    currentPreset_ = name;
    if (env_.settings) {
        env_.settings->setLastMetronome(name);
    }
    if (bpm_ != before) {
        env_.center->post(notify::kMetronomeTempoChanged);
    }
    return true;
}

MetronomePreset MetronomeModel::presetFromEngine() const {
    MetronomePreset p;
    p.name = currentPreset_;
    p.beatsPerBar = beatsPerBar_;
    p.bpm = bpm_;
    p.noteDuration = noteDuration_;
    p.tickTypeArray = tickTypeArray_;
    // With a shorter name list, the remaining sound fields stay empty.
    const auto names = soundNames();
    p.refSoundName = names.size() > 0 ? names[0] : std::string();
    p.tick1SoundName = names.size() > 1 ? names[1] : std::string();
    p.tick2SoundName = names.size() > 2 ? names[2] : std::string();
    return p;
}

std::string MetronomeModel::addPreset(const std::string& typed) {
    if (!env_.presets) {
        return {};
    }
    const std::string name = env_.presets->addPreset(typed, presetFromEngine());
    // An empty name means the store refused; then the current preset stays and nothing is saved.
    if (!name.empty()) {
        currentPreset_ = name;
        env_.presets->writeManagedData();
    }
    return name;
}

std::string MetronomeModel::updateCurrentPreset(const std::string& typed) {
    if (!env_.presets || currentPreset_.empty()) {
        return {};
    }
    const std::string old = currentPreset_;
    const std::string name = env_.presets->updatePreset(old, typed, presetFromEngine());
    if (name.empty()) {
        return {};
    }
    currentPreset_ = name;
    // lastMetronome is repointed only if it named the preset under its old name.
    if (env_.settings && env_.settings->lastMetronome() == old) {
        env_.settings->setLastMetronome(name); // the remembered preset keeps being found
    }
    env_.presets->writeManagedData();
    return name;
}

bool MetronomeModel::deletePreset(const std::string& name) {
    if (!env_.presets || !env_.presets->deletePreset(name)) {
        return false;
    }
    // Deleting the current preset leaves none chosen.
    if (currentPreset_ == name) {
        currentPreset_.clear();
    }
    env_.presets->writeManagedData();
    return true;
}

void MetronomeModel::setCurrentPreset(const std::string& name) {
    // An unknown name is ignored and the current preset stays.
    if (env_.presets && env_.presets->contains(name)) {
        currentPreset_ = name;
    }
}

} // namespace veltano
