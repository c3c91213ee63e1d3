/*
 * Plays one loaded sequence by turning each main-thread call into a task on the tick queue, where
 * the clock, sequence player and voices are touched. Each display frame, tick() posts at most one
 * majorTick, which advances the clock, dispatches due events through handleNoteEvent and
 * handleTempoEvent, and then runs updateBeat. updateBeat reports the position and handles the loop
 * and end of piece. Flags and lengths shared with the main thread are atomics written before the
 * task is posted. Listener calls go through toMain and are skipped once the weak listener has
 * expired.
 */
#include "jam/ImproviserPlayer.h"

#include "midi/BMidiNote.h"
#include "midi/BTempoEvent.h"
#include "midi/MidiLog.h"
#include "platform/TaskQueue.h"

#include <algorithm>
#include <cmath>
#include <future>

namespace veltano {

std::shared_ptr<ImproviserPlayer> ImproviserPlayer::create(const MediaClock& clock,
                                                           TaskQueue& tickQueue,
                                                           TaskQueue& mainQueue,
                                                           std::unique_ptr<AudioManager> voices) {
    // The constructor is private so every player is owned by a shared_ptr, which shared_from_this
    // in onTick requires.
    return std::shared_ptr<ImproviserPlayer>(
        new ImproviserPlayer(clock, tickQueue, mainQueue, std::move(voices)));
}

ImproviserPlayer::ImproviserPlayer(const MediaClock& clock, TaskQueue& tickQueue,
                                   TaskQueue& mainQueue, std::unique_ptr<AudioManager> voices)
    : tickQueue_(tickQueue), mainQueue_(mainQueue), voices_(std::move(voices)), player_(clock) {
    player_.setNoteHandler(this);
    player_.setTempoHandler(this);
    player_.stop();
}

ImproviserPlayer::~ImproviserPlayer() = default;

void ImproviserPlayer::onTick(std::function<void(ImproviserPlayer&)> task) {
    // The task holds a strong reference, so the player outlives the task even if the caller
    // releases it meanwhile.
    tickQueue_.post([self = shared_from_this(), task = std::move(task)] { task(*self); });
}

void ImproviserPlayer::toMain(std::function<void(Listener&)> call) {
    mainQueue_.post([weak = listener_, call = std::move(call)] {
        if (auto listener = weak.lock()) {
            call(*listener);
        }
    });
}

void ImproviserPlayer::drain() {
    std::promise<void> done;
    // The promise is set only after every task posted earlier on the serial queue has run. Calling
    // this from the tick queue itself would wait forever.
    tickQueue_.post([&done] { done.set_value(); });
    done.get_future().wait();
}

int ImproviserPlayer::transposition(int pieceKey, int chosenKey) {
    const int d = chosenKey - pieceKey;
    // Maps the difference into -6..+5. For example, piece 0 and chosen 7 give d=7, then
    // ((13%12)+12)%12-6 = -5. A d of 6 gives -6, and a d of -7 gives +5.
    return (((d + 6) % 12) + 12) % 12 - 6;
}

void ImproviserPlayer::setSequence(std::shared_ptr<BSequence> sequence, const std::string& sound) {
    if (!sequence) {
        return;
    }
    sequence_ = sequence;
    // Cleared at once on the main thread, so tick() stops posting majorTick before the reload task
    // runs.
    playing_.store(false);
    paused_.store(false);
    const std::int64_t ppqn = std::max<std::int64_t>(sequence->PPQN, 1);
    const int numerator = std::clamp(sequence->timeSignatureNumerator, 1, 32);
    const int denominator = std::clamp(sequence->timeSignatureDenominator, 1, 64);
    pulsesPerBeat_.store(ppqn);
    // Beats are scaled by 4/denominator. At 480 per quarter, 4/4 gives 1920, 3/4 gives 1440, and
    // 6/8 gives 480*4*6/8 = 1440.
    pulsesPerMeasure_.store(std::max<std::int64_t>(1, ppqn * 4 * numerator / denominator));
    totalLength_.store(sequence->getSequenceLength());
    // The first tempo map entry's second value is the starting bpm. An empty map or a bad value
    // falls back to 120.
    const double bpm = sequence->tempoMap.empty() ? 120.0 : sequence->tempoMap.front().second;
    nativeBPM_.store(bpm > 0 && std::isfinite(bpm) ? bpm : 120.0);
    voices_->setNoteModifier(0);
    // Runs after totalLength_ is stored, because setLoop turns the shares into pulses from that
    // length.
    setLoop(0.0, 1.0);
    // The task captures this sequence rather than reading sequence_, which a later setSequence may
    // have replaced before the task runs.
    onTick([sequence, sound](ImproviserPlayer& p) {
        p.player_.stop();
        AudioManager& v = *p.voices_;
        v.setup();
        v.configureForGeneralMidi(sound, *sequence);
        v.enablePercussion(sound, 0, 1.0f);
        v.addDefaultVoice(sound, 0, 1.0f);
        v.startAudioGraph();
        p.player_.setSequence(sequence);
        p.player_.setPPQN(std::max<std::int64_t>(sequence->PPQN, 1));
        p.applyTempo();
        p.player_.initialiseSamplers(v);
        p.player_.stop();
        p.lastPulse_ = -1;
        // Setting these to -1 forces the following updateBeat(0) to report position 0. Because
        // playing_ is false, that call skips the loop and end checks.
        p.currentBeat_ = p.currentMeasure_ = p.lastAdvanceMeasure_ = p.currentSecond_ = -1;
        p.lastChordRoot_.clear();
        p.lastChordType_.clear();
        p.position_.store(0);
        p.updateBeat(0);
    });
}

void ImproviserPlayer::play() {
    if (playing_.load()) {
        playPause();
        return;
    }
    playing_.store(true);
    paused_.store(false);
    onTick([](ImproviserPlayer& p) { p.startPlaying(); });
}

void ImproviserPlayer::playPause() {
    if (!playing_.load()) {
        return;
    }
    // exchange both tests and clears paused_ in one step, so a pause and a resume from the main
    // thread cannot both take the same branch.
    if (paused_.exchange(false)) {
        onTick([](ImproviserPlayer& p) {
            p.voices_->setVolume(1.0f);
            p.player_.resume();
            // If the loop start moved past the clock while paused, playback jumps to it instead of
            // resuming before the loop.
            if (p.player_.midiClock().numberOfPulses() < p.loopStart_.load()) {
                p.seekOnTick(p.loopStart_.load());
            }
        });
    } else {
        paused_.store(true);
        onTick([](ImproviserPlayer& p) {
            p.player_.pause();
            p.voices_->setVolume(0.0f); // sounding notes are muted, not ended
        });
    }
}

void ImproviserPlayer::stop() {
    playing_.store(false);
    paused_.store(false);
    onTick([](ImproviserPlayer& p) { p.stopOnTick(); });
}

void ImproviserPlayer::rewind() {
    onTick([](ImproviserPlayer& p) {
        // Integer division finds the current measure, and the seek lands on the start of the
        // previous one. With 1440 per measure and position 3000, the target is 1440, or the loop
        // start if that is later.
        const std::int64_t measure = p.position_.load() / p.pulsesPerMeasure_.load();
        p.seekOnTick(std::max(p.pulsesPerMeasure_.load() * (measure - 1), p.loopStart_.load()));
    });
}

void ImproviserPlayer::forward() {
    onTick([](ImproviserPlayer& p) {
        const std::int64_t measure = p.position_.load() / p.pulsesPerMeasure_.load();
        p.seekOnTick(p.pulsesPerMeasure_.load() * (measure + 1));
    });
}

void ImproviserPlayer::setLoop(double lower, double upper) {
    lower = std::clamp(std::isfinite(lower) ? lower : 0.0, 0.0, 1.0);
    // The upper bound is clamped to at least lower, so the loop never runs backwards.
    upper = std::clamp(std::isfinite(upper) ? upper : 1.0, lower, 1.0);
    loopLower_.store(lower);
    loopUpper_.store(upper);
    const auto total = static_cast<double>(totalLength_.load());
    loopStart_.store(static_cast<std::int64_t>(lower * total));
    loopEnd_.store(static_cast<std::int64_t>(upper * total));
}

double ImproviserPlayer::setTempoFactor(double factor) {
    // A NaN fails "factor > 0" too, so it is refused along with zero and negatives.
    if (!(factor > 0) || !std::isfinite(factor)) {
        return tempoFactor_.load();
    }
    // For example, 0.97 becomes 1.0, while 0.95 and 1.05 are kept as given.
    if (factor > 0.95 && factor < 1.05) {
        factor = 1.0;
    }
    tempoFactor_.store(factor);
    onTick([](ImproviserPlayer& p) { p.applyTempo(); });
    return factor;
}

void ImproviserPlayer::setNoteModifier(int semitones) {
    voices_->setNoteModifier(semitones);
    // The modifier is set at once, but the flush runs on the tick queue, which alone touches the
    // voice lists.
    onTick([](ImproviserPlayer& p) { p.voices_->flushAudio(); });
}

void ImproviserPlayer::setScaleAutoAdvance(bool on, int measuresPerIncrement) {
    scaleAuto_.store(on);
    measuresPerIncrement_.store(std::max(1, measuresPerIncrement));
}

void ImproviserPlayer::tick() {
    // tickPending_ lets at most one majorTick wait on the queue. If the tick queue lags, extra
    // display frames are dropped rather than piling up.
    if (!playing_.load() || paused_.load() || tickPending_.exchange(true)) {
        return;
    }
    onTick([](ImproviserPlayer& p) {
        p.tickPending_.store(false);
        p.majorTick();
    });
}

double ImproviserPlayer::durationSeconds() const {
    // With the factor, a 60 s piece at 0.8 lasts 75 s.
    return sequence_ ? sequence_->getSequenceLengthInSeconds() / tempoFactor_.load() : 0.0;
}

// ---- tick queue ----

void ImproviserPlayer::majorTick() {
    if (!playing_.load() || paused_.load()) {
        return;
    }
    const std::int64_t p = player_.midiClock().update();
    // Events are dispatched and the voices updated only when the pulse has moved. lastPulse_ = -1
    // after a seek forces a dispatch at the target.
    if (p != lastPulse_) {
        player_.update();
        lastPulse_ = p;
        position_.store(p);
        voices_->update(p, player_.midiClock());
        updateBeat(p);
    }
}

void ImproviserPlayer::updateBeat(std::int64_t p) {
    const std::int64_t ppb = pulsesPerBeat_.load();
    const std::int64_t ppm = pulsesPerMeasure_.load();
    // With 480 per beat and 1440 per measure there are 3 beats. Pulse 2000 gives beat (4 % 3) + 1
    // = 2 and measure 1.
    const int beatsPerMeasure = static_cast<int>(std::max<std::int64_t>(1, ppm / ppb));
    const int beat = static_cast<int>((p / ppb) % beatsPerMeasure) + 1;
    const int measure = static_cast<int>(p / ppm);
    const auto& sequence = player_.sequence();
    const double seconds = sequence->secondsAtTick(p) / tempoFactor_.load();
    // Seconds are rounded so the listener hears one call per change of beat, measure or whole
    // second, not one per pulse.
    const int second = static_cast<int>(std::lround(seconds));
    if (beat != currentBeat_ || measure != currentMeasure_ || second != currentSecond_) {
        currentBeat_ = beat;
        currentMeasure_ = measure;
        currentSecond_ = second;
        const std::int64_t total = totalLength_.load();
        const double progress =
            total > 0 ? std::clamp(static_cast<double>(p) / total, 0.0, 1.0) : 0.0;
        toMain([beat, measure, seconds, progress](Listener& l) {
            if (l.position) {
                l.position(beat, measure, seconds, progress);
            }
        });
        const int every = measuresPerIncrement_.load();
        // lastAdvanceMeasure_ stops repeated advances while the ticks stay inside the same
        // measure. With every = 4, measures 4, 8 and 12 advance.
        if (scaleAuto_.load() && measure > 0 && measure % every == 0 &&
            measure != lastAdvanceMeasure_) {
            lastAdvanceMeasure_ = measure;
            toMain([measure](Listener& l) {
                if (l.scaleAdvance) {
                    l.scaleAdvance(measure);
                }
            });
        }
    }
    // Reloads, stops and pauses reach here with playing_ false and skip the end checks. This also
    // keeps stopOnTick's own updateBeat from calling stopOnTick again.
    if (!playing_.load()) {
        return;
    }
    if (p >= loopEnd_.load()) {
        // A loop of zero length stops instead, since seeking to the loop start would land on its
        // end again at every tick.
        if (repeat_.load() && loopStart_.load() < loopEnd_.load()) {
            seekOnTick(loopStart_.load());
        } else {
            playing_.store(false);
            stopOnTick();
        }
    } else if (p >= totalLength_.load()) {
        playing_.store(false);
        stopOnTick();
    }
}

void ImproviserPlayer::startPlaying() {
    voices_->flushAudio();
    voices_->setVolume(1.0f);
    // restart rewinds the clock and event counter to 0 before the seek moves them to the loop
    // start.
    player_.restart();
    lastChordRoot_.clear();
    lastChordType_.clear();
    // A loop that starts later is reached by a seek before the first tick: the events before it
    // set tempo and markers, and none of its notes burst out at once.
    seekOnTick(loopStart_.load());
}

void ImproviserPlayer::stopOnTick() {
    player_.stop();
    voices_->flushAudio();
    lastPulse_ = -1;
    // After a stop the position and display return to the loop start, where the next play begins.
    position_.store(loopStart_.load());
    currentBeat_ = currentMeasure_ = currentSecond_ = -1;
    updateBeat(loopStart_.load());
    toMain([](Listener& l) {
        if (l.stopped) {
            l.stopped();
        }
    });
}

void ImproviserPlayer::seekOnTick(std::int64_t target) {
    voices_->flushAudio();
    player_.seek(std::max<std::int64_t>(0, target));
    lastPulse_ = -1; // the next tick dispatches the events at the target itself
    position_.store(target);
    updateBeat(target);
}

void ImproviserPlayer::applyTempo(std::int64_t pulse) {
    const double bpm = nativeBPM_.load() * tempoFactor_.load();
    // Tempo events use setBPMAt, so a change noticed a few pulses late still takes effect from its
    // own pulse. Refused values leave applied false, and no tempo call reaches the listener.
    const bool applied =
        pulse >= 0 ? player_.midiClock().setBPMAt(pulse, bpm) : player_.setBPM(bpm);
    if (applied) {
        toMain([bpm](Listener& l) {
            if (l.tempo) {
                l.tempo(bpm);
            }
        });
    }
}

void ImproviserPlayer::handleNoteEvent(const std::shared_ptr<BMidiNote>& note) {
    // Notes on tracks that checkTrack rejects are dropped. The rest are scheduled at the media
    // time of their start pulse, not at the time they were dispatched.
    if (player_.sequence()->checkTrack(note->track)) {
        voices_->queueNoteForPlay(note, player_.midiClock().timeOfPulse(note->startTime));
    }
}

void ImproviserPlayer::handleTempoEvent(const BTempoEvent& event) {
    switch (event.type) {
    case BTempoEvent::Marker:
        handleMetaDataEvent(event);
        break;
    case BTempoEvent::Resolution:
        player_.setPPQN(event.PPNQ); // refused unless positive
        break;
    case BTempoEvent::TempoChange:
        if (event.BPM > 0 && std::isfinite(event.BPM)) {
            // The file's tempo replaces nativeBPM_, so a later factor change scales the tempo now
            // in force, not the piece's first one.
            nativeBPM_.store(event.BPM);
            applyTempo(event.startTime);
        }
        break;
    default:
        break;
    }
}

void ImproviserPlayer::handleMetaDataEvent(const BTempoEvent& event) {
    const auto& f = event.metaData;
    if (f.empty()) {
        return;
    }
    if (f[0] == "@IMP_CHORD") {
        // A marker repeating the last root and type is not reported again. startPlaying and
        // setSequence clear the memory, so the first chord after a start is always reported.
        if (f.size() < 3 || (f[2] == lastChordRoot_ && f[1] == lastChordType_)) {
            return;
        }
        lastChordRoot_ = f[2];
        lastChordType_ = f[1];
        toMain([root = f[2], type = f[1]](Listener& l) {
            if (l.chord) {
                l.chord(root, type);
            }
        });
    } else if (f[0] == "@Imp_Pattern_Scale") {
        if (f.size() >= 2) {
            toMain([scale = f[1]](Listener& l) {
                if (l.scale) {
                    l.scale(scale);
                }
            });
        }
    }
}

} // namespace veltano
