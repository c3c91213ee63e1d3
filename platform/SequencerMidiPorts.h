#pragma once
// MIDI output through the system's sequencer as one client with one output port: every MIDI
// destination the system knows is subscribed to that port, and a message goes to all of them in
// one send. The list of destinations is read again only when the system announces that a client
// or port came, went or changed; a new destination is subscribed then, and subscriptions that
// still exist are left alone.

#include "platform/MidiPorts.h"
#include "platform/Sequencer.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace veltano {

class SequencerMidiPorts : public MidiPorts {
public:
    /// Opens a client named `clientName` on the sequencer; without one the ports are unavailable.
    SequencerMidiPorts(std::unique_ptr<Sequencer> sequencer, const std::string& clientName);

    bool isAvailable() const override { return available_; }
    std::string unavailableReason() const override { return reason_; }
    std::vector<MidiEndpoint> destinations() override;
    /// Returns how many destinations are subscribed when the send succeeded, 0 when it failed.
    int sendToAll(const std::vector<std::uint8_t>& message) override;

    /// The output port's address on the sequencer.
    SequencerAddress address() const { return {client_, port_}; }

private:
    /// Reads the destinations again (and subscribes new ones) when something was announced.
    void followChangesLocked();
    void refreshLocked();

    std::unique_ptr<Sequencer> sequencer_;
    bool available_ = false;
    std::string reason_;
    int client_ = -1;
    int port_ = -1;
    std::mutex mutex_;
    std::vector<SequencerPort> destinations_; // in the system's order
};

} // namespace veltano
