#pragma once
// Puts the sound into the shared data object: its note players are VeltanoAudioPlayers and its
// percussion players SoundPlayers, all on one SoundSystem. Start-up calls installSoundServices on
// the environment before the shared object is made.

#include "audio/SoundSystem.h"
#include "audio/VeltanoAudioPlayer.h"
#include "core/VeltanoSharedData.h"

#include <functional>
#include <memory>
#include <string>

namespace veltano {

/// Fills env.makeNotePlayer and env.makeOneShotPlayer. The players reach the shared object
/// through `shared` when they first need it (by then it exists: only it calls the factories).
void installSoundServices(
    SharedDataEnvironment& env, const std::shared_ptr<SoundSystem>& sound,
    std::function<VeltanoSharedData&()> shared = &VeltanoSharedData::sharedInstance);

/// The note player of an instrument's sound as the sound system's own class; null when the
/// shared object has no sound installed.
std::shared_ptr<VeltanoAudioPlayer> getVeltanoAudioPlayer(VeltanoSharedData& shared,
                                                          const std::string& instrument);

/// The note player context over the shared data object.
std::shared_ptr<NotePlayerContext>
makeSharedDataContext(std::shared_ptr<SoundSystem> sound,
                      std::function<VeltanoSharedData&()> shared);

} // namespace veltano
