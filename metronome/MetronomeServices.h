#pragma once
// The shared metronome of the application: one MetronomeModel, registered with the shared
// object's services as "metronome", its clicks on the sound system's percussion and its presets
// in the object store.

#include "audio/SoundSystem.h"
#include "core/VeltanoSharedData.h"
#include "metronome/MetronomeModel.h"

#include <memory>

namespace veltano {

/// Registers the factory of the shared metronome; `sound` may be null (a silent metronome).
void registerMetronomeService(VeltanoSharedData& shared, std::shared_ptr<SoundSystem> sound);
/// The shared metronome, made on first request; null when none is registered.
std::shared_ptr<MetronomeModel> sharedMetronome(VeltanoSharedData& shared);

} // namespace veltano
