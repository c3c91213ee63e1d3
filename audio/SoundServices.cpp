/*
 * Wires the sound system into the shared environment. The single context built here answers the
 * note players' queries by calling the shared-data accessor on each call, so settings are read as
 * they stand at that moment. One-shot players get the sound system directly. installSoundServices
 * installs both factories, and the lookup function returns a player only when it is of the
 * sampler-backed type.
 */
#include "audio/SoundServices.h"

#include "audio/SoundPlayer.h"

namespace veltano {

namespace {

// Holds the sound system itself but reaches everything else through the accessor, which must
// therefore stay callable for as long as any note player uses this context.
class SharedDataContext : public NotePlayerContext {
public:
    SharedDataContext(std::shared_ptr<SoundSystem> sound,
                      std::function<VeltanoSharedData&()> shared)
        : sound_(std::move(sound)), shared_(std::move(shared)) {}

    std::shared_ptr<SoundSystem> sound() override { return sound_; }
    const KeyValueStore& store() override { return shared_().settings().store(); }
    NotificationCenter& notifications() override { return shared_().notifications(); }
    float reverbAmount() override { return shared_().settings().reverbAmount(); }
    float distortionAmount() override { return shared_().settings().distortionAmount(); }
    float referenceFrequency() override { return shared_().settings().referenceFrequency(); }
    bool midiMode() override { return shared_().settings().midiMode(); }
    int midiChannel() override { return shared_().settings().midiChannel(); }
    std::string currentInstrument() override { return shared_().currentInstrument(); }
    void playSound(const std::string& name) override { shared_().players().playSound(name); }
    TaskQueue& playNotesQueue() override { return shared_().queuePlayNotes(); }
    TaskQueue& mainQueue() override { return shared_().queueMain(); }
    std::shared_ptr<MidiConnection> midi() override { return shared_().midi(); }

private:
    std::shared_ptr<SoundSystem> sound_;
    std::function<VeltanoSharedData&()> shared_;
};

} // namespace

std::shared_ptr<NotePlayerContext>
makeSharedDataContext(std::shared_ptr<SoundSystem> sound,
                      std::function<VeltanoSharedData&()> shared) {
    return std::make_shared<SharedDataContext>(std::move(sound), std::move(shared));
}

void installSoundServices(SharedDataEnvironment& env, const std::shared_ptr<SoundSystem>& sound,
                          std::function<VeltanoSharedData&()> shared) {
    auto context = makeSharedDataContext(sound, std::move(shared));
    // Every note player made here shares the one context, and each receives its own identifier.
    env.makeNotePlayer = [context](const std::string& identifier) -> std::shared_ptr<NotePlayer> {
        return std::make_shared<VeltanoAudioPlayer>(identifier, context);
    };
    env.makeOneShotPlayer = [sound](const std::string& sample) -> std::shared_ptr<OneShotPlayer> {
        return std::make_shared<SoundPlayer>(sample, sound);
    };
}

std::shared_ptr<VeltanoAudioPlayer> getVeltanoAudioPlayer(VeltanoSharedData& shared,
                                                          const std::string& instrument) {
    // Yields null when the returned player is of another NotePlayer type, or when none is
    // returned.
    return std::dynamic_pointer_cast<VeltanoAudioPlayer>(shared.getAudioPlayer(instrument));
}

} // namespace veltano
