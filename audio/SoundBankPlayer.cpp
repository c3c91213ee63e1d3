/*
 * Implements the sampler behind one lock, mutex_, which guards every field; public operations take
 * it and call the Locked helpers, which expect it held. A note goes through noteOnAt, which
 * rebuilds a detached player with restartPlayerLocked, and then startNoteLocked, which sends the
 * event and records its start time in playingNotes_. noteOff and allNotesOffLocked read that map
 * so that a stop is never scheduled before its start. The effect fields hold the values in force,
 * and sendEffectsLocked replays them onto each newly attached node. A repeating timer task,
 * started once from setInstrument, stops notes left on too long, and the tuner and configuration
 * observers detach the node.
 */
#include "audio/SoundBankPlayer.h"
#include "core/NotificationNames.h"

#include "audio/AudioLog.h"
#include "platform/KeyValueStore.h"

#include <algorithm>
#include <cmath>

namespace veltano {

namespace {

// Builds an engine event for one key. The velocity goes in value and defaults to 0, which is what
// note-offs and AllSoundsOff use.
AudioEvent noteEvent(AudioEvent::Type type, int note, int velocity = 0) {
    AudioEvent e;
    e.type = type;
    e.key = note;
    e.value = velocity;
    return e;
}

// NaN and infinities become the fallback. std::clamp would pass a NaN straight through, so the
// effect setters filter first.
float finiteOr(float v, float fallback) {
    return std::isfinite(v) ? v : fallback;
}

// Taken as an unsigned number, so negative note numbers are out of range too.
bool beyondNoteRange(int note) {
    // Example: -1 converts to a very large unsigned value and is rejected. 128 is not above 128
    // and passes, so the paths that start notes also test note > 127.
    return static_cast<unsigned>(note) > 128u;
}

} // namespace

// The constructor is private, so make_shared cannot reach it. A shared owner is required because
// the timer and the observers take weak_from_this.
std::shared_ptr<SoundBankPlayer> SoundBankPlayer::create(Context context) {
    return std::shared_ptr<SoundBankPlayer>(new SoundBankPlayer(std::move(context)));
}

SoundBankPlayer::SoundBankPlayer(Context context) : context_(std::move(context)) {}

// If the node is still attached, its voices are told to stop before it leaves the engine. nodeId_
// is not reset because the object is ending.
SoundBankPlayer::~SoundBankPlayer() {
    if (nodeId_ != 0) {
        AudioEngine& engine = context_.sound->engine();
        engine.send(nodeId_, noteEvent(AudioEvent::Type::AllSoundsOff, 0));
        engine.detach(nodeId_);
    }
}

// Names are matched exactly, and both Ukulele and Balalaika give program 5. The map is a
// function-local static, built once on first use.
const std::map<std::string, int>& SoundBankPlayer::instrumentNames() {
    static const std::map<std::string, int> names{
        {"Acoustic", 0}, {"Electric", 1}, {"Bass", 2},      {"Mandolin", 3},  {"Banjo", 4},
        {"Ukulele", 5},  {"Piano", 6},    {"Classical", 7}, {"Balalaika", 5},
    };
    return names;
}

// Example: gain 0.5 gives trunc(63.5) = 63. Zero or negative gains give 1, and gains above 1,
// infinity included, give 127. Only NaN yields nothing, and the callers then drop the note.
std::optional<int> SoundBankPlayer::velocityForGain(float gain) {
    if (std::isnan(gain)) {
        return std::nullopt;
    }
    const double v = std::trunc(static_cast<double>(gain) * 127.0);
    return static_cast<int>(std::clamp(v, 1.0, 127.0));
}

// Both ends are included. NaN fails both comparisons and gives 440.
float SoundBankPlayer::validReferenceFrequency(double hz) {
    return hz >= 410.0 && hz <= 470.0 ? static_cast<float>(hz) : 440.0f;
}

// Seconds on the engine clock. Note times and playingNotes_ entries use the same base.
double SoundBankPlayer::now() const {
    return context_.sound->engine().clock().now();
}

// ---- Engine ----

bool SoundBankPlayer::runningLocked() const {
    // Being attached is not enough: the engine's stream must also be running. A stopped device
    // therefore makes the player count as stopped, and the next note rebuilds it.
    return nodeId_ != 0 && context_.sound->engine().isRunning();
}

// Resetting nodeId_ to 0 is what every other method reads as detached. node_ is kept, so a later
// attach can reuse the loaded program without reloading it.
void SoundBankPlayer::stopEngineLocked() {
    if (nodeId_ != 0) {
        AudioEngine& engine = context_.sound->engine();
        engine.send(nodeId_, noteEvent(AudioEvent::Type::AllSoundsOff, 0));
        engine.detach(nodeId_);
        nodeId_ = 0;
    }
}

// Leaves the player detached unless a program is loaded and the engine is running. An attachment
// on a running engine is kept as it is. attach returning 0 is a failure and leaves nodeId_ at 0.
void SoundBankPlayer::startEngineLocked() {
    AudioEngine& engine = context_.sound->engine();
    if (!node_ || !engine.isRunning()) {
        return;
    }
    if (nodeId_ != 0) {
        if (runningLocked()) {
            return;
        }
        stopEngineLocked();
    }
    nodeId_ = engine.attach(node_);
    if (nodeId_ == 0) {
        return;
    }
    // A program used before carries the voices it had when it stopped.
    engine.send(nodeId_, noteEvent(AudioEvent::Type::AllSoundsOff, 0));
    // Each new attachment receives the stored reverb, distortion and tuning.
    sendEffectsLocked();
}

// While detached, the setters only update the fields; sendEffectsLocked applies those values at
// the next attach.
void SoundBankPlayer::sendParameterLocked(int parameter, float value) {
    if (nodeId_ == 0) {
        return;
    }
    AudioEvent e;
    e.type = AudioEvent::Type::Parameter;
    e.key = parameter;
    e.amount = value;
    context_.sound->engine().send(nodeId_, e);
}

void SoundBankPlayer::sendEffectsLocked() {
    // Percent fields go out as fractions from 0 to 1. Fine tune is in cents, 1200 × log2(ref/440):
    // 442 Hz gives about +7.85 cents, and 440 gives 0.
    sendParameterLocked(SoundFontNode::ReverbMix, reverbValue_ / 100.0f);
    sendParameterLocked(SoundFontNode::DistortionPreGain, preGainDb_);
    sendParameterLocked(SoundFontNode::DistortionMix, distortionMixInForce_ / 100.0f);
    sendParameterLocked(SoundFontNode::FineTune,
                        static_cast<float>(1200.0 * std::log2(referenceFrequency_ / 440.0)));
}

void SoundBankPlayer::startEngine() {
    std::lock_guard lock(mutex_);
    startEngineLocked();
}

void SoundBankPlayer::shutdownEngine() {
    std::lock_guard lock(mutex_);
    // Does nothing when the player is already stopped. Otherwise it sends timed note-offs and
    // clears the queue first, then detaches.
    if (runningLocked()) {
        allNotesOffLocked();
        stopEngineLocked();
    }
}

void SoundBankPlayer::handleEngineConfigurationChange() {
    std::lock_guard lock(mutex_);
    // Unlike shutdownEngine, this detaches whatever the engine's state, leaving the next note or
    // restart to attach anew.
    allNotesOffLocked();
    stopEngineLocked();
}

void SoundBankPlayer::handleAudioInterruption(std::optional<std::int64_t> type,
                                              std::optional<std::int64_t> options) {
    // A missing type and type 1 (began) are ignored, as is any type other than 0 or an end without
    // options.
    if (!type || *type == 1) {
        return;
    }
    if (*type != 0 || !options) {
        return;
    }
    // With bit 0 set the whole player is rebuilt. Otherwise only a log line is written, and
    // noteOnAt restarts the player when the next note needs it.
    if ((*options & 1) != 0) {
        restartPlayer();
    } else {
        qCInfo(lcAudio) << "Resume but did not restart engine";
    }
}

void SoundBankPlayer::restartPlayer() {
    std::lock_guard lock(mutex_);
    restartPlayerLocked();
}

void SoundBankPlayer::restartPlayerLocked() {
    // The effects in force come back on the new engine, which starts dry.
    const float reverb = reverbValue_;
    const float distortion = distortionValue_;
    const float preGain = preGainDb_;
    const float mix = distortionMixInForce_;
    currentSoundBank_ = -1;
    stopEngineLocked();
    initialized_ = false;
    startWithFrequency(referenceFrequency_);
    setSoundBankLocked(lastSoundName_);
    // The effects are restored after setSoundBankLocked, whose attach sent the zeroed values; the
    // final sendEffectsLocked replaces those values on the node.
    reverbValue_ = reverb;
    distortionValue_ = distortion;
    preGainDb_ = preGain;
    distortionMixInForce_ = mix;
    startEngineLocked();
    sendEffectsLocked();
}

void SoundBankPlayer::startWithFrequency(float hz) {
    // Called with or without the lock: touches only plain fields and sends nothing itself.
    referenceFrequency_ = validReferenceFrequency(hz);
    // Only the first call, or the first after restartPlayerLocked clears initialized_, resets the
    // effects. Later calls change only the concert A.
    if (!initialized_) {
        initialized_ = true;
        preGainDb_ = 0;
        distortionMixInForce_ = 0;
        distortionValue_ = 0;
        reverbValue_ = 0;
    }
}

void SoundBankPlayer::setSoundBank(const std::string& name) {
    std::lock_guard lock(mutex_);
    setSoundBankLocked(name);
}

void SoundBankPlayer::setSoundBankLocked(const std::string& name) {
    const auto& names = instrumentNames();
    const auto it = names.find(name);
    // Unknown names play program 0 but are still stored as lastSoundName_, so a restart asks for
    // the same name. Asking for the program already current does nothing.
    const int program = it == names.end() ? 0 : it->second;
    if (program == currentSoundBank_) {
        return;
    }
    currentSoundBank_ = program;
    lastSoundName_ = name;
    if (runningLocked()) {
        allNotesOffLocked();
    }
    // The old node is detached before loading, and loading is skipped when node_ already holds
    // this program.
    stopEngineLocked();
    if (!node_ || nodeProgram_ != program) {
        node_ = context_.sound->loadProgram(program);
        // A failed load leaves node_ null and nodeProgram_ at -1, so startEngineLocked stays
        // detached and the next change or restart loads again.
        nodeProgram_ = node_ ? program : -1;
    }
    // A bank that cannot be read was logged by the sound system; the player stays silent and
    // the next note tries again.
    startEngineLocked();
}

void SoundBankPlayer::setInstrument(const std::string& name) {
    // Read before locking. With no store the value is 0, which validReferenceFrequency turns into
    // 440.
    const float hz = validReferenceFrequency(
        context_.store ? context_.store->realValue("referenceFrequency") : 0.0);
    std::weak_ptr<SoundBankPlayer> weak = weak_from_this();
    // The observers hold the player weakly, so they neither keep it alive nor act on it once it is
    // gone.
    if (context_.notifications) {
        tunerToken_ =
            context_.notifications->addObserver(notify::kOpenTuner, [weak](const Notification&) {
                if (auto self = weak.lock()) {
                    // shutdownEngine takes and releases the lock on its own, so the flag is set
                    // under a separate lock.
                    self->shutdownEngine();
                    std::lock_guard lock(self->mutex_);
                    self->stoppedForTuner_ = true;
                }
            });
        // The sampler the tuner stopped comes back when the tuner goes, with its sound and effects.
        tunerClosedToken_ =
            context_.notifications->addObserver(notify::kCloseTuner, [weak](const Notification&) {
                if (auto self = weak.lock()) {
                    std::lock_guard lock(self->mutex_);
                    // Restarts only a player that the tuner stopped and that is still detached.
                    // The flag is cleared either way.
                    if (self->stoppedForTuner_ && !self->runningLocked()) {
                        self->restartPlayerLocked();
                    }
                    self->stoppedForTuner_ = false;
                }
            });
    }
    // A change of output configuration detaches the node through handleEngineConfigurationChange.
    configurationToken_ = context_.sound->onConfigurationChange([weak] {
        if (auto self = weak.lock()) {
            self->handleEngineConfigurationChange();
        }
    });
    {
        std::lock_guard lock(mutex_);
        startWithFrequency(hz);
        setSoundBankLocked(name);
        sendEffectsLocked();
    }
    bool start = false;
    {
        std::lock_guard lock(mutex_);
        // Because timerStarted_ is tested under the lock, only the first setInstrument starts the
        // check loop; later calls just replace the observer tokens and switch the sound.
        start = !timerStarted_;
        timerStarted_ = true;
    }
    if (start) {
        scheduleCheck();
    }
}

void SoundBankPlayer::scheduleCheck() {
    std::weak_ptr<SoundBankPlayer> weak = weak_from_this();
    // Each run posts the next one, so the checks repeat every kCheckInterval. When the player is
    // destroyed, weak.lock fails and the chain ends.
    context_.sound->timerQueue().postAfter(kCheckInterval, [weak] {
        if (auto self = weak.lock()) {
            self->checkPlayingNotes();
            self->scheduleCheck();
        }
    });
}

// ---- Notes ----

void SoundBankPlayer::noteOn(int note, float gain) {
    noteOnAt(note, gain, now(), 0);
}

void SoundBankPlayer::noteOnAt(int note, float gain, double time, std::uint32_t tag) {
    if (beyondNoteRange(note) || note > 127) {
        return;
    }
    const auto velocity = velocityForGain(gain);
    if (!velocity) {
        return;
    }
    AudioEngine& engine = context_.sound->engine();
    // A stream that stopped, or never opened, is tried again before the lock: reopening notifies
    // every player. While the device stays away the engine's back-off makes this cost nothing.
    if (!engine.isRunning() && !engine.checkDevice(AudioEngine::DeviceCheck::Note)) {
        return;
    }
    std::lock_guard lock(mutex_);
    // A note of a generation already stopped: while the engine was shut down the stop could not
    // reach a node, so the new node would otherwise play it.
    if (tag != 0 && tag < dropMark_) {
        return;
    }
    // A detached player is rebuilt in full for this note. If the engine still cannot take it, the
    // note is dropped.
    if (!runningLocked()) {
        restartPlayerLocked();
        if (!runningLocked()) {
            return;
        }
    }
    startNoteLocked(note, *velocity, time, tag);
}

void SoundBankPlayer::startNoteLocked(int note, int velocity, double time, std::uint32_t tag) {
    context_.sound->engine().send(nodeId_, noteEvent(AudioEvent::Type::NoteOn, note, velocity),
                                  time, tag);
    // The latest start is kept: a note-off has to come after a start still pending, even when
    // the same note is also played at once in between.
    auto [it, added] = playingNotes_.try_emplace(note, time);
    // Example: a note scheduled for 5.0 s and then played now at 3.0 s keeps 5.0, so a noteOff at
    // 4.0 s goes out at 5.0 s.
    if (!added) {
        it->second = std::max(it->second, time);
    }
}

void SoundBankPlayer::noteOff(int note) {
    if (beyondNoteRange(note)) {
        return;
    }
    std::lock_guard lock(mutex_);
    double at = now();
    // A note absent from the map still gets a note-off at the current time.
    if (auto it = playingNotes_.find(note); it != playingNotes_.end()) {
        // A note that starts later is stopped after it starts, never before.
        at = std::max(at, it->second);
        playingNotes_.erase(it);
    }
    // While detached, nothing is sent, but the entry has already been removed.
    if (nodeId_ != 0) {
        context_.sound->engine().send(nodeId_, noteEvent(AudioEvent::Type::NoteOff, note), at);
    }
}

void SoundBankPlayer::allNotesOff() {
    std::lock_guard lock(mutex_);
    allNotesOffLocked();
}

void SoundBankPlayer::allNotesOffLocked() {
    // The queued notes are cleared too, so a pending playQueuedNotes task finds nothing to play.
    queuedNotes_.clear();
    const double t = now();
    for (const auto& [note, started] : playingNotes_) {
        // Each stop is sent no earlier than its note's start.
        if (nodeId_ != 0 && !beyondNoteRange(note)) {
            context_.sound->engine().send(nodeId_, noteEvent(AudioEvent::Type::NoteOff, note),
                                          std::max(t, started));
        }
    }
    playingNotes_.clear();
}

void SoundBankPlayer::dropScheduledBefore(std::uint32_t tag) {
    std::lock_guard lock(mutex_);
    // The mark only rises, so an older, smaller tag never lowers it. The engine drops the events
    // it already holds, and dropMark_ stops later noteOnAt calls that carry older tags.
    dropMark_ = std::max(dropMark_, tag);
    if (nodeId_ != 0) {
        context_.sound->engine().dropBefore(nodeId_, tag);
    }
}

void SoundBankPlayer::checkPlayingNotes() {
    // Runs before the lock is taken, because a reopened device notifies every player and those
    // calls lock their own mutex.
    context_.sound->engine().checkDevice();
    const double t = now();
    std::lock_guard lock(mutex_);
    for (auto it = playingNotes_.begin(); it != playingNotes_.end();) {
        // Example: a note started at 10.0 s and checked at 17.5 s has 17.0 < 17.5, so it is
        // stopped. With one check per second, a note rings for 7 to 8 s. Entries are erased even
        // while detached.
        if (it->second + kHungNoteSeconds < t && it->first >= 0 && it->first <= 128) {
            if (nodeId_ != 0) {
                context_.sound->engine().send(nodeId_,
                                              noteEvent(AudioEvent::Type::NoteOff, it->first), t);
            }
            it = playingNotes_.erase(it);
        } else {
            ++it;
        }
    }
}

void SoundBankPlayer::queueNote(int note, float gain) {
    std::lock_guard lock(mutex_);
    // Only stores the note; range and gain are checked when the queue is played.
    queuedNotes_.push_back(Note{note, gain});
}

void SoundBankPlayer::playQueuedNotes() {
    std::weak_ptr<SoundBankPlayer> weak = weak_from_this();
    // Runs on the timer queue with the lock held. It plays the queue as it stands then, including
    // notes added after posting, and clears it afterwards. If the player cannot be restarted, the
    // remaining notes are discarded with the queue.
    context_.sound->timerQueue().post([weak] {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        std::lock_guard lock(self->mutex_);
        const std::vector<Note> notes = self->queuedNotes_;
        const double t = self->now();
        for (const Note& n : notes) {
            const auto velocity = velocityForGain(n.gain);
            if (beyondNoteRange(n.midiNoteNumber) || n.midiNoteNumber > 127 || !velocity) {
                continue;
            }
            if (!self->runningLocked()) {
                self->restartPlayerLocked();
                if (!self->runningLocked()) {
                    break;
                }
            }
            // One time for all: the chord starts together.
            self->startNoteLocked(n.midiNoteNumber, *velocity, t, 0);
        }
        self->queuedNotes_.clear();
    });
}

// ---- Effects ----

void SoundBankPlayer::setReverb(float amount) {
    std::lock_guard lock(mutex_);
    // The amount is a fraction stored as a percent: 0.35 becomes 35, 1.5 becomes 100 and NaN
    // becomes 0.
    reverbValue_ = std::clamp(finiteOr(amount, 0.0f) * 100.0f, 0.0f, 100.0f);
    sendParameterLocked(SoundFontNode::ReverbMix, reverbValue_ / 100.0f);
}

void SoundBankPlayer::setDistortionWithOverall(float overall) {
    std::lock_guard lock(mutex_);
    const float v = finiteOr(overall, 0.0f);
    // One knob drives both values: pre-gain is overall × 0.5 dB and mix is overall × 0.2 × 100 %.
    // For example, 0.8 gives 0.4 dB and 16 %. Here distortionValue_ mirrors the mix.
    preGainDb_ = v * gainMod_;
    distortionValue_ = std::clamp(v * wedDryMod_ * 100.0f, 0.0f, 100.0f);
    distortionMixInForce_ = distortionValue_;
    sendParameterLocked(SoundFontNode::DistortionPreGain, preGainDb_);
    sendParameterLocked(SoundFontNode::DistortionMix, distortionMixInForce_ / 100.0f);
}

void SoundBankPlayer::setDistortionWithGain(float gain, float mix) {
    std::lock_guard lock(mutex_);
    // Sets only the values in force. distortionValue_, which the settings read back, stays as
    // setDistortionWithOverall left it.
    preGainDb_ = finiteOr(gain, 0.0f) * gainMod_;
    distortionMixInForce_ = std::clamp(finiteOr(mix, 0.0f) * wedDryMod_ * 100.0f, 0.0f, 100.0f);
    sendParameterLocked(SoundFontNode::DistortionPreGain, preGainDb_);
    sendParameterLocked(SoundFontNode::DistortionMix, distortionMixInForce_ / 100.0f);
}

void SoundBankPlayer::setReferenceFrequency(float hz) {
    std::lock_guard lock(mutex_);
    // Out-of-range values become 440, so the detune sent is then 0 cents.
    referenceFrequency_ = validReferenceFrequency(hz);
    sendParameterLocked(SoundFontNode::FineTune,
                        static_cast<float>(1200.0 * std::log2(referenceFrequency_ / 440.0)));
}

// ---- State ----

float SoundBankPlayer::reverbValue() const {
    std::lock_guard lock(mutex_);
    return reverbValue_;
}
float SoundBankPlayer::distortionValue() const {
    std::lock_guard lock(mutex_);
    return distortionValue_;
}
float SoundBankPlayer::distortionPreGain() const {
    std::lock_guard lock(mutex_);
    return preGainDb_;
}
float SoundBankPlayer::referenceFrequency() const {
    std::lock_guard lock(mutex_);
    return referenceFrequency_;
}
std::string SoundBankPlayer::lastSoundName() const {
    std::lock_guard lock(mutex_);
    return lastSoundName_;
}
int SoundBankPlayer::currentSoundBank() const {
    std::lock_guard lock(mutex_);
    return currentSoundBank_;
}
bool SoundBankPlayer::isEngineRunning() const {
    std::lock_guard lock(mutex_);
    return runningLocked();
}
// Returns a snapshot copied under the lock.
std::map<int, double> SoundBankPlayer::playingNotes() const {
    std::lock_guard lock(mutex_);
    return playingNotes_;
}
std::size_t SoundBankPlayer::queuedNoteCount() const {
    std::lock_guard lock(mutex_);
    return queuedNotes_.size();
}

} // namespace veltano
