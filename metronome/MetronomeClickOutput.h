#pragma once
// Where the metronome's clicks sound. The engine hands each click over ahead of time with the
// media-clock time it is due, so the output can place it at its exact sample; a click already
// handed over can be withdrawn (a tempo change or a stop) by its generation.

#include <cstdint>
#include <string>

namespace veltano {

class MetronomeClickOutput {
public:
    virtual ~MetronomeClickOutput() = default;
    /// Sounds `sound` ("Kick", "HiHat"...) at media time `time` (s) at `volume` 0 to 1; the click
    /// belongs to `generation` (never 0).
    virtual void schedule(const std::string& sound, double time, float volume,
                          std::uint32_t generation) = 0;
    /// Clicks of generations before `generation` that have not sounded yet are withdrawn.
    virtual void cancelBefore(std::uint32_t generation) = 0;
};

} // namespace veltano
