#include "metronome/PercussionClickOutput.h"

namespace veltano {

void PercussionClickOutput::schedule(const std::string& sound, double time, float volume,
                                     std::uint32_t generation) {
    const int slot = sound_->percussionSlot(sound);
    if (slot >= 0) {
        sound_->schedulePercussion(slot, volume, time, generation);
    }
}

void PercussionClickOutput::cancelBefore(std::uint32_t generation) {
    sound_->dropPercussionBefore(generation);
}

} // namespace veltano
