/*
 * Each player builds its sampler lazily on first use and reaches the engine, settings, queues and
 * MIDI output only through its NotePlayerContext. Scheduled notes are handed to the sampler with a
 * media-clock time and the current generation as tag, while their HiHat fallback and fretboard
 * feedback run as delayed queue tasks guarded by the same generation and the stillPlaying_ flag.
 * Every stop path advances the generation, which both withdraws sampler notes tagged below it and
 * makes pending tasks do nothing.
 */
#include "audio/VeltanoAudioPlayer.h"

#include "audio/AudioLog.h"
#include "theory/MidiNote.h"

#include <algorithm>

namespace veltano {

namespace {

// The unsigned cast makes negative notes huge, so one comparison catches them: −1 becomes UINT_MAX
// and counts as beyond the range.
bool beyondNoteRange(int note) {
    return static_cast<unsigned>(note) > 128u;
}

} // namespace

VeltanoAudioPlayer::VeltanoAudioPlayer(const std::string& identifier,
                                       std::shared_ptr<NotePlayerContext> context)
    : soundID_(identifier), context_(std::move(context)) {
    // Identifiers containing Bass play at 0.8 by default instead of 0.5; Overdrive ones load the
    // Electric sound, so soundID_ then differs from the identifier.
    if (identifier.find("Bass") != std::string::npos) {
        defaultGain_ = 0.8f;
    } else if (identifier.find("Overdrive") != std::string::npos) {
        // An overdriven guitar is the electric program with the instrument's distortion.
        soundID_ = "Electric";
    }
}

VeltanoAudioPlayer::~VeltanoAudioPlayer() = default;

std::shared_ptr<SoundBankPlayer> VeltanoAudioPlayer::player() {
    std::lock_guard lock(playerMutex_);
    if (!player_) {
        // The bank file setting, when there is one, serves every sound made from now on.
        const auto bank = context_->store().stringValue(kSoundBankFileKey);
        auto sound = context_->sound();
        if (bank && *bank != sound->bankFile()) {
            sound->setBankFile(*bank);
        }
        auto p = SoundBankPlayer::create(
            {context_->sound(), &context_->store(), &context_->notifications()});
        p->setInstrument(soundID_);
        p->setReverb(context_->reverbAmount());
        p->setDistortionWithOverall(context_->distortionAmount());
        p->setReferenceFrequency(context_->referenceFrequency());
        player_ = std::move(p);
    }
    return player_;
}

std::shared_ptr<SoundBankPlayer> VeltanoAudioPlayer::existingPlayer() const {
    std::lock_guard lock(playerMutex_);
    return player_;
}

void VeltanoAudioPlayer::setReverb(float amount) {
    player()->setReverb(amount);
}

void VeltanoAudioPlayer::setDistortionWithOverall(float overall) {
    player()->setDistortionWithOverall(overall);
}

void VeltanoAudioPlayer::setReferenceFrequency(float hz) {
    player()->setReferenceFrequency(hz);
}

// ---- Playing ----

void VeltanoAudioPlayer::playSoundByNote(int note) {
    playSoundByNote(note, defaultGain_);
}

void VeltanoAudioPlayer::playSoundByNote(int note, float gain) {
    if (beyondNoteRange(note)) {
        context_->playSound("HiHat");
        return;
    }
    player()->noteOn(note, gain);
}

void VeltanoAudioPlayer::scheduleNotetoBePlayed(const ScheduledNote& note, int delayMs) {
    stillPlaying_ = true;
    const std::uint32_t generation = generation_.load();
    // Negative delays become 0; 250 ms becomes 0.25 s.
    const double delay = std::max(delayMs, 0) / 1000.0; // s
    std::weak_ptr<VeltanoAudioPlayer> weak = weak_from_this();
    // A queued task acts only if the player still exists, nothing stopped it, and no stop advanced
    // the generation since the note was scheduled.
    auto due = [weak, generation] {
        auto self = weak.lock();
        return self && self->stillPlaying_.load() && self->generation_.load() == generation
                   ? self
                   : nullptr;
    };
    if (beyondNoteRange(note.note)) {
        context_->playNotesQueue().postAfter(delay, [due, ctx = context_] {
            if (due()) {
                ctx->playSound("HiHat");
            }
        });
    } else {
        auto p = player();
        const double time = context_->sound()->engine().clock().now() + delay;
        // The generation is the sampler's tag, so nextGeneration's dropScheduledBefore withdraws
        // this note if it has not sounded yet.
        p->noteOnAt(note.note, defaultGain_, time, generation);
    }
    // Feedback waits the same delay on the main queue, so the fretboard shows the note when it
    // sounds.
    context_->mainQueue().postAfter(delay, [due, note] {
        if (auto self = due()) {
            self->feedback(note);
        }
    });
}

void VeltanoAudioPlayer::playNote(const ScheduledNote& note) {
    std::weak_ptr<VeltanoAudioPlayer> weak = weak_from_this();
    // Feedback is posted before the note is played and holds the player only weakly.
    context_->mainQueue().post([weak, note] {
        if (auto self = weak.lock()) {
            self->feedback(note);
        }
    });
    playSoundByNote(note.note);
}

void VeltanoAudioPlayer::feedback(const ScheduledNote& note) {
    if (!note.fretboard) {
        return;
    }
    // In Piano mode the key is shown down for kKeyDownSeconds and the string and button are not
    // used.
    if (context_->currentInstrument() == "Piano") {
        note.fretboard->playKeyboardNote(note.note, kKeyDownSeconds);
        return;
    }
    note.fretboard->strumString(note.string);
    if (note.button) {
        note.fretboard->flashButton(note.button);
    }
}

// ---- Stopping ----

std::uint32_t VeltanoAudioPlayer::nextGeneration() {
    // fetch_add returns the old value, so from generation 3 this yields 4 and drops every sampler
    // note tagged below 4.
    const std::uint32_t g = generation_.fetch_add(1) + 1;
    if (auto p = existingPlayer()) {
        p->dropScheduledBefore(g);
    }
    return g;
}

void VeltanoAudioPlayer::stopPlaying(int note) {
    // stillPlaying_ stays false until the next scheduleNotetoBePlayed sets it again, so pending
    // HiHat and feedback tasks are cancelled as well.
    stillPlaying_ = false;
    nextGeneration();
    if (auto p = existingPlayer()) {
        p->noteOff(note);
    }
}

void VeltanoAudioPlayer::stopAllNotes() {
    stillPlaying_ = false;
    nextGeneration();
    if (auto p = existingPlayer()) {
        p->allNotesOff();
    }
}

void VeltanoAudioPlayer::clearTimers() {
    stopAllNotes();
}

void VeltanoAudioPlayer::allNotesOff() {
    if (auto p = existingPlayer()) {
        p->allNotesOff();
    }
}

void VeltanoAudioPlayer::clearPlayers() {
    stillPlaying_ = false;
    clearTimers();
    std::shared_ptr<SoundBankPlayer> released;
    {
        std::lock_guard lock(playerMutex_);
        // The sampler is moved out under the lock and silenced after the lock is released; the
        // next player() call builds a new one with the current settings.
        released = std::move(player_);
    }
    if (released) {
        released->allNotesOff();
    }
}

// ---- MIDI echo ----

void VeltanoAudioPlayer::playNoteToMidi(int note) {
    if (!context_->midiMode()) {
        return;
    }
    const MidiNote midiNote(note);
    if (midiNote.note() < 0 || midiNote.note() > 127) {
        // A data byte above 127 would read as a status byte at the other end.
        return;
    }
    TaskQueue& queue = context_->playNotesQueue();
    // The note-off time is taken now on the queue's own clock, 0.4 s after this call rather than
    // after the note-on task runs.
    const double offAt = queue.clock().now() + kMidiNoteSeconds;
    // The note-off goes out on the channel its note-on used, whatever the setting is by then.
    auto channel = std::make_shared<int>(0);
    auto send = [ctx = context_](std::uint8_t status, int n) {
        if (auto midi = ctx->midi()) {
            const std::uint8_t bytes[3] = {status, static_cast<std::uint8_t>(n & 0x7F),
                                           kMidiVelocity};
            midi->sendBytes(bytes, 3);
        }
    };
    // The channel is read from the settings when the note-on task runs and clamped to 1…16;
    // channel 1 gives status 0x90 for note-on and 0x80 for note-off.
    queue.post([ctx = context_, channel, send, midiNote] {
        *channel = std::clamp(ctx->midiChannel(), 1, 16);
        send(static_cast<std::uint8_t>(0x90 + *channel - 1), midiNote.note());
    });
    queue.postAt(offAt, [channel, send, midiNote] {
        send(static_cast<std::uint8_t>(0x80 + *channel - 1), midiNote.note());
    });
}

} // namespace veltano
