#pragma once
// The metronome rendered offline: the engine of the app, driven by a display tick of 60 frames a
// second on the offline engine's clock, its clicks placed by the audio engine. For click tracks
// (`veltano-cli metronome`) and for measuring the timing from outside.

#include "metronome/MetronomeClickOutput.h"

#include "platform/AudioEngine.h"

#include <memory>
#include <string>
#include <vector>

namespace veltano {

struct MetronomeRenderRequest {
    int bpm = 120;
    int beatsPerBar = 4;
    int noteDuration = 4;
    /// Tick type per beat; empty: the default pattern of the bar.
    std::vector<int> pattern;
    double seconds = 10; // s
    float volume = 1.0f;
    /// Sounds of tick types 0, 1, 2; empty: "Kick", "HiHat", "WoodBlock".
    std::vector<std::string> sounds;
};

struct MetronomeRenderResult {
    std::vector<float> stereo; // interleaved, 44100 Hz
    std::uint32_t beats = 0;   // beats announced, rests included
    double interval = 0;       // s between beats
    std::vector<int> pattern;  // as the engine played it
};

/// Renders `request.seconds` of `engine` (an offline engine) with the metronome running from its
/// first frame: beat n sounds at frame round(n × interval × 44100).
MetronomeRenderResult renderMetronome(const MetronomeRenderRequest& request, AudioEngine& engine,
                                      std::shared_ptr<MetronomeClickOutput> clicks);

} // namespace veltano
