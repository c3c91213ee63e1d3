/*
 * Forwards clicks and cancellations to the sound system's percussion through a weak reference, and
 * does nothing once that system is gone.
 */
#include "metronome/PercussionClickOutput.h"

namespace veltano {

void PercussionClickOutput::schedule(const std::string& sound, double time, float volume,
                                     std::uint32_t generation) {
    const auto system = sound_.lock();
    // A negative slot, which includes the case where the system is gone, schedules nothing.
    const int slot = system ? system->percussionSlot(sound) : -1;
    if (slot >= 0) {
        system->schedulePercussion(slot, volume, time, generation);
    }
}

void PercussionClickOutput::cancelBefore(std::uint32_t generation) {
    if (const auto system = sound_.lock()) {
        system->dropPercussionBefore(generation);
    }
}

} // namespace veltano
