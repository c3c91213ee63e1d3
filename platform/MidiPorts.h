#pragma once
// The system's MIDI output ports: which destinations exist, and sending one message to all of
// them. SequencerMidiPorts is the real one (the ALSA sequencer); FakeMidiPorts records for tests.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace veltano {

struct MidiEndpoint {
    std::string name;
    int index = -1; // in the system's order
    bool operator==(const MidiEndpoint&) const = default;
};

class MidiPorts {
public:
    virtual ~MidiPorts() = default;
    /// False when the system has no MIDI service (no ALSA sequencer); see unavailableReason().
    virtual bool isAvailable() const = 0;
    virtual std::string unavailableReason() const = 0;
    /// The destinations the system knows now, in its order.
    virtual std::vector<MidiEndpoint> destinations() = 0;
    /// Sends the message to every destination in turn; a failure is logged and the rest still
    /// receive it. Returns how many destinations took it.
    virtual int sendToAll(const std::vector<std::uint8_t>& message) = 0;
};

/// One client of the ALSA sequencer with one output port. Without a sequencer the ports are
/// unavailable.
std::unique_ptr<MidiPorts> makeSystemMidiPorts(const std::string& clientName = "Veltano");

} // namespace veltano
