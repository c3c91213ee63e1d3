#pragma once
// Test fake of the MIDI ports: a settable list of destinations, and every message sent with the
// time it was sent on a given clock.

#include "platform/MediaClock.h"
#include "platform/MidiPorts.h"

#include <mutex>

namespace veltano {

class FakeMidiPorts : public MidiPorts {
public:
    struct Sent {
        std::string destination;
        std::vector<std::uint8_t> bytes;
        double time = 0; // s on the clock
    };

    explicit FakeMidiPorts(const MediaClock& clock,
                           std::vector<std::string> destinations = {"Synth"})
        : clock_(clock), names_(std::move(destinations)) {}

    bool isAvailable() const override { return true; }
    std::string unavailableReason() const override { return {}; }
    std::vector<MidiEndpoint> destinations() override;
    int sendToAll(const std::vector<std::uint8_t>& message) override;

    void setDestinations(std::vector<std::string> names);
    /// A destination whose sends fail (logged, the others still receive).
    void setFailing(const std::string& name);
    std::vector<Sent> sent() const;

private:
    const MediaClock& clock_;
    mutable std::mutex mutex_;
    std::vector<std::string> names_;
    std::string failing_;
    std::vector<Sent> sent_;
};

} // namespace veltano
