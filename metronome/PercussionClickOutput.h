#pragma once
// The metronome's clicks on the percussion sounds of the sound system, placed by the audio engine
// at the frame their time falls on. The sound system is not kept alive by the metronome: once the
// application lets it go, clicks are dropped.

#include "audio/SoundSystem.h"
#include "metronome/MetronomeClickOutput.h"

#include <memory>

namespace veltano {

class PercussionClickOutput : public MetronomeClickOutput {
public:
    explicit PercussionClickOutput(const std::shared_ptr<SoundSystem>& sound) : sound_(sound) {}

    void schedule(const std::string& sound, double time, float volume,
                  std::uint32_t generation) override;
    void cancelBefore(std::uint32_t generation) override;

private:
    std::weak_ptr<SoundSystem> sound_;
};

} // namespace veltano
