/*
 * Turns sequencer notes into timed events for the audio engine. setup clears everything, addVoice
 * and its wrappers collect voice definitions, and startAudioGraph loads and attaches one synth per
 * definition. update sends note-offs for notes whose end has come and note-ons for queued notes,
 * each tagged with the current generation. flushAudio and detachAll bump the generation and have
 * the engine drop older events. Where both locks are held, updating_ is taken before queueMutex_.
 */
#include "midi/AudioManager.h"

#include "midi/BChannelEvent.h"
#include "midi/BMidiClock.h"
#include "midi/BMidiNote.h"
#include "midi/BSequence.h"
#include "midi/MidiLog.h"
#include "platform/SoundFontNode.h"

#include <algorithm>

namespace veltano {

// bankPath is called on every load, so voices made after the path changes use the new bank. A
// failed load is logged and returns null.
AudioManager::LoadVoice AudioManager::soundFontVoices(std::function<std::string()> bankPath) {
    return [bankPath = std::move(bankPath)](const VoiceDef& voice) -> std::shared_ptr<AudioNode> {
        std::string error;
        auto node = SoundFontNode::load(bankPath(), voice.bank, voice.patch, &error,
                                        SoundFontNode::Options{2, 32, kVoiceGain});
        if (!node) {
            qCWarning(lcMidi) << "no voice for" << QString::fromStdString(voice.sound) << ":"
                              << QString::fromStdString(error);
        }
        return node;
    };
}

AudioManager::AudioManager(std::shared_ptr<AudioEngine> engine, LoadVoice load)
    : engine_(std::move(engine)), load_(std::move(load)) {}

AudioManager::~AudioManager() {
    detachAll();
}

void AudioManager::detachAll() {
    std::lock_guard lock(updating_);
    for (const Voice& v : voices_) {
        // An id of 0 marks a voice that never got a synth. generation_ + 1 is the same bound that
        // flushAudio passes after its own increment, so events of the current generation are
        // dropped too.
        if (v.id != 0 && engine_) {
            engine_->dropBefore(v.id, generation_ + 1);
            engine_->send(v.id, AudioEvent{AudioEvent::Type::AllSoundsOff, 0, 0, 0});
            engine_->detach(v.id);
        }
    }
    ++generation_;
    voices_.clear();
    playingNotes_.clear();
}

void AudioManager::setup() {
    // The old voices go first: nothing of the previous file sounds on in a detached synth.
    detachAll();
    {
        std::lock_guard lock(queueMutex_);
        notesToPlay_.clear();
    }
    defs_.clear();
    addedVoices_.clear();
    voiceChannels_.clear();
    percussionEnabled_ = false;
    started_ = false;
    noteModifier_.store(0);
}

bool AudioManager::addVoice(const std::string& name, const std::string& sound, int patch, int bank,
                            float volume) {
    // E.g. sound "GM", patch 25, bank 0 gives the key "GM 25-0". A second name with that key is
    // mapped to the existing definition's index instead of adding a new one.
    const std::string key = sound + " " + std::to_string(patch) + "-" + std::to_string(bank);
    if (addedVoices_.insert(key).second) {
        defs_.push_back(VoiceDef{sound, name, patch, bank, volume});
        return true;
    }
    // The same program already has a voice: this name plays on it rather than on the default.
    for (std::size_t i = 0; i < defs_.size(); ++i) {
        if (defs_[i].sound == sound && defs_[i].patch == patch && defs_[i].bank == bank) {
            voiceChannels_[name] = static_cast<int>(i);
        }
    }
    return true;
}

void AudioManager::addDefaultVoice(const std::string& sound, int patch, float volume) {
    addVoice("default", sound, patch, kMelodicBank, volume);
}

void AudioManager::enablePercussion(const std::string& sound, int patch, float volume) {
    percussionEnabled_ = true;
    addVoice("percussion", sound, patch, kPercussionBank, volume);
}

void AudioManager::configureForGeneralMidi(const std::string& sound, const BSequence& sequence) {
    for (const auto& e : sequence.sequenceArray) {
        if (e->eventType != BMidiEvent::Channel) {
            continue;
        }
        const auto& c = static_cast<const BChannelEvent&>(*e);
        if (c.type == BChannelEvent::ProgramChange && c.channel != kDrumChannel) {
            // data1 of a program change is the program number. Two changes on one channel with
            // different programs add two definitions under the same name.
            addVoice("c" + std::to_string(c.channel), sound, c.data1, kMelodicBank, 1.0f);
        }
    }
}

void AudioManager::startAudioGraph() {
    if (started_) {
        return;
    }
    started_ = true;
    std::lock_guard lock(updating_);
    for (std::size_t i = 0; i < defs_.size(); ++i) {
        Voice voice;
        voice.def = defs_[i];
        auto synth = load_ ? load_(defs_[i]) : nullptr;
        if (synth && engine_) {
            voice.node = std::make_shared<MidiVoiceNode>(std::move(synth));
            voice.node->setVolume(volume_.load());
            voice.id = engine_->attach(voice.node);
        } else {
            qCWarning(lcMidi) << "no sound for the voice" << QString::fromStdString(defs_[i].name);
        }
        // A voice without a synth is still pushed, with id 0, so that voices_ indices stay equal
        // to defs_ indices, which voiceChannels_ and the notes' samplers use.
        voices_.push_back(std::move(voice));
        // A later definition of the same name takes its place, as names are added in order.
        voiceChannels_[defs_[i].name] = static_cast<int>(i);
    }
}

int AudioManager::voiceNamed(const std::string& name) const {
    const auto it = voiceChannels_.find(name);
    return it == voiceChannels_.end() ? -1 : it->second;
}

int AudioManager::getSamplerForNote(const BMidiNote& note) const {
    // With percussion on, the drum channel uses only the percussion voice, with no fallback.
    if (percussionEnabled_ && note.channel == kDrumChannel) {
        return voiceNamed("percussion");
    }
    // E.g. a note whose track name has no voice but whose channel name "c2" has one goes to c2's
    // voice.
    for (const std::string& name : {note.trackString, note.channelString, std::string("default")}) {
        const int v = voiceNamed(name);
        if (v >= 0) {
            return v;
        }
    }
    return -1;
}

std::optional<int> AudioManager::soundingNote(const BMidiNote& note) const {
    // E.g. with a modifier of 5, note 60 sounds as 65, and note 125 would become 130 and is
    // dropped; drum-channel notes are never shifted.
    const int key = note.channel == kDrumChannel ? note.note : note.note + noteModifier_.load();
    if (key < 0 || key > 127) {
        return std::nullopt;
    }
    return key;
}

void AudioManager::queueNoteForPlay(const std::shared_ptr<BMidiNote>& note, double time) {
    // Only the queue lock is taken here, so a queueing thread waits on update only for the swap.
    std::lock_guard lock(queueMutex_);
    notesToPlay_.push_back(Queued{note, time});
}

void AudioManager::update(std::int64_t position, const BMidiClock& clock) {
    std::lock_guard lock(updating_);
    for (auto it = playingNotes_.begin(); it != playingNotes_.end();) {
        // Works one pulse early: at position 479 a note ending at 480 is stopped. The note-off is
        // timed to pulse 480's media time plus the lead, not to the moment update runs.
        if (position + 1 >= it->note->endTime()) {
            const double off = clock.timeOfPulse(it->note->endTime()) + kScheduleLead;
            engine_->send(voices_[static_cast<std::size_t>(it->voice)].id,
                          AudioEvent{AudioEvent::Type::NoteOff, it->key, 0, 0}, off, generation_);
            it = playingNotes_.erase(it);
        } else {
            ++it;
        }
    }
    std::vector<Queued> toStart;
    {
        std::lock_guard queue(queueMutex_);
        // The queue is swapped out so its lock is not held while engine events are sent.
        toStart.swap(notesToPlay_);
    }
    for (const Queued& q : toStart) {
        const int voice = q.note->sampler.load();
        const auto key = soundingNote(*q.note);
        if (voice < 0 || static_cast<std::size_t>(voice) >= voices_.size() ||
            voices_[static_cast<std::size_t>(voice)].id == 0 || !key) {
            continue; // no voice, or transposed out of the MIDI range
        }
        engine_->send(
            voices_[static_cast<std::size_t>(voice)].id,
            AudioEvent{AudioEvent::Type::NoteOn, *key, std::max<int>(1, q.note->velocity), 0},
            q.time + kScheduleLead, generation_);
        // The sounding key is kept so that the note-off reaches the same key even if the
        // transposition changes in the meantime.
        playingNotes_.push_back(Playing{q.note, voice, *key});
    }
}

void AudioManager::flushAudio() {
    std::lock_guard lock(updating_);
    {
        std::lock_guard queue(queueMutex_);
        notesToPlay_.clear();
    }
    playingNotes_.clear();
    ++generation_;
    for (const Voice& v : voices_) {
        if (v.id != 0) {
            // After the increment, this drops the events tagged with earlier generations;
            // AllNotesOff then stops what is already sounding.
            engine_->dropBefore(v.id, generation_);
            engine_->send(v.id, AudioEvent{AudioEvent::Type::AllNotesOff, 0, 0, 0});
        }
    }
}

void AudioManager::setVolume(float volume) {
    volume_.store(volume);
    std::lock_guard lock(updating_);
    for (const Voice& v : voices_) {
        if (v.node) {
            v.node->setVolume(volume);
        }
    }
}

std::size_t AudioManager::playingCount() const {
    std::lock_guard lock(updating_);
    return playingNotes_.size();
}

std::size_t AudioManager::queuedCount() const {
    std::lock_guard lock(queueMutex_);
    return notesToPlay_.size();
}

} // namespace veltano
