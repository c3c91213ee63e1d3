#pragma once
// Receives the tempo, resolution, time signature and marker events a sequence player dispatches.

namespace veltano {

class BTempoEvent;

class BTempoEventHandler {
public:
    virtual ~BTempoEventHandler() = default;
    virtual void handleTempoEvent(const BTempoEvent& event) = 0;
};

} // namespace veltano
