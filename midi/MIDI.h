#pragma once
// The MIDI connection: one client with one output port on the system's MIDI service, every
// destination subscribed to it and kept current, and each message sent to all of them at once. A
// network MIDI session has no system service here: the choice is kept and reported as unavailable.

#include "core/ServiceRegistry.h"
#include "core/Services.h"
#include "platform/MidiPorts.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace veltano {

class MIDI : public MidiConnection {
public:
    explicit MIDI(std::unique_ptr<MidiPorts> ports);

    void setNetworkEnabled(bool enabled) override;
    bool networkEnabled() const { return networkEnabled_.load(); }
    /// False: no network MIDI service exists on this system.
    static bool networkAvailable() { return false; }

    /// The destinations the system knows now, in its order (empty without a MIDI service).
    std::vector<MidiEndpoint> destinations();
    /// The endpoint's display name.
    static std::string toString(const MidiEndpoint& endpoint) { return endpoint.name; }

    void sendBytes(const std::uint8_t* bytes, std::size_t size) override;

    bool isAvailable() const { return ports_->isAvailable(); }
    /// Why there is no MIDI output, for the settings; empty when there is.
    std::string unavailableReason() const { return ports_->unavailableReason(); }

private:
    std::unique_ptr<MidiPorts> ports_;
    std::mutex sendMutex_; // messages leave in the order they were handed over
    std::atomic<bool> networkEnabled_{false};
    std::once_flag networkNotice_;
};

/// Registers the MIDI connection with the shared object's services under "midi", made on first
/// use from `makePorts` (the ALSA sequencer by default).
void registerMidiService(ServiceRegistry& services,
                         std::function<std::unique_ptr<MidiPorts>()> makePorts = {});

} // namespace veltano
