#pragma once
// A note player's surroundings on the command line: the command's sound system and settings. There
// is no fretboard to show a played note on, no MIDI connection and no percussion player; what the
// player schedules runs on the sound system's own timer queue.

#include "audio/NotePlayerContext.h"

#include <memory>
#include <string>

namespace veltano::cli {

class CliEngine;

class CliPlayerContext final : public NotePlayerContext {
public:
    CliPlayerContext(std::shared_ptr<SoundSystem> sound, CliEngine& cli)
        : sound_(std::move(sound)), cli_(cli) {}

    std::shared_ptr<SoundSystem> sound() override { return sound_; }
    const KeyValueStore& store() override;
    NotificationCenter& notifications() override;
    float reverbAmount() override;
    float distortionAmount() override;
    float referenceFrequency() override;
    bool midiMode() override;
    int midiChannel() override;
    std::string currentInstrument() override;
    /// The commands play notes in MIDI's range only, never the percussion sound of one outside.
    void playSound(const std::string&) override {}
    TaskQueue& playNotesQueue() override { return sound_->timerQueue(); }
    TaskQueue& mainQueue() override { return sound_->timerQueue(); }
    std::shared_ptr<MidiConnection> midi() override { return nullptr; }

private:
    std::shared_ptr<SoundSystem> sound_;
    CliEngine& cli_;
};

} // namespace veltano::cli
