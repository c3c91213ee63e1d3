/*
 * Registers a factory, built on first request, that wires a MetronomeModel to the shared object's
 * queues, notifications, players, settings and object store, with its own preset store and, while
 * the sound system is alive, percussion clicks.
 */
#include "metronome/MetronomeServices.h"

#include "audio/SoundPlayer.h"
#include "metronome/PercussionClickOutput.h"

namespace veltano {

void registerMetronomeService(VeltanoSharedData& shared, std::shared_ptr<SoundSystem> sound) {
    // The factory and its lambdas keep a raw pointer, so the shared object must outlive the
    // service and every model the factory builds.
    VeltanoSharedData* s = &shared;
    // The application owns its sound; the metronome only uses it while it is there.
    std::weak_ptr<SoundSystem> weakSound = sound;
    shared.services().registerFactory<MetronomeControl>(
        "metronome", [s, weakSound]() -> std::shared_ptr<MetronomeControl> {
            MetronomePresetStore::Environment store;
            store.store = &s->objectStore();
            store.saveQueue = &s->queueBGProcessing();
            store.mainQueue = &s->queueMain();
            store.bundlePresets = [s] { return s->tables().metronomePresetData(); };
            store.soundNames = [s] { return s->players().metronomeSoundNames(); };

            MetronomeModel::Environment env;
            env.center = &s->notifications();
            env.clock = &s->queueMain().clock();
            env.mainQueue = &s->queueMain();
            env.players = &s->players();
            // The sound is locked once, when the model is built. If it is already gone, `clicks`
            // stays unset for the life of the model.
            if (const auto sound = weakSound.lock()) {
                env.clicks = std::make_shared<PercussionClickOutput>(sound);
            }
            env.volume = [] { return SoundPlayer::volume(); };
            env.pauseDisplayLink = [s](bool paused) { s->pauseDisplayLink(paused); };
            env.tempoName = [s](int bpm) { return s->tables().tempoNameForBPM(bpm); };
            env.presets = std::make_shared<MetronomePresetStore>(std::move(store));
            env.settings = &s->settings();
            return std::make_shared<MetronomeModel>(std::move(env));
        });
}

std::shared_ptr<MetronomeModel> sharedMetronome(VeltanoSharedData& shared) {
    // dynamic_pointer_cast yields null when the service is null or is not a MetronomeModel.
    return std::dynamic_pointer_cast<MetronomeModel>(
        shared.services().service<MetronomeControl>("metronome"));
}

} // namespace veltano
