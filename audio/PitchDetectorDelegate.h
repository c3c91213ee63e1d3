#pragma once

namespace veltano {

/// Receives the pitch detector's results, on the main thread, `updatedPitch` first.
class PitchDetectorDelegate {
public:
    virtual ~PitchDetectorDelegate() = default;
    virtual void updatedPitch(float frequency) = 0;
    virtual void updateFrequencies(float frequency) { (void)frequency; }
};

} // namespace veltano
