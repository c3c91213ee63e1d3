/*
 * Adapts a MidiPorts backend to the MidiConnection service. Availability and destinations come
 * straight from the ports, sends are serialised under one mutex, and the network choice is only
 * remembered. registerMidiService installs a factory that builds a MIDI on a fresh MidiPorts
 * whenever the registry invokes it.
 */
#include "midi/MIDI.h"

#include "midi/MidiLog.h"

Q_LOGGING_CATEGORY(lcMidi, "veltano.midi")

namespace veltano {

MIDI::MIDI(std::unique_ptr<MidiPorts> ports) : ports_(std::move(ports)) {
    if (!ports_->isAvailable()) {
        qCInfo(lcMidi) << "no MIDI destinations:"
                       << QString::fromStdString(ports_->unavailableReason());
    }
}

void MIDI::setNetworkEnabled(bool enabled) {
    networkEnabled_ = enabled;
    if (enabled) {
        // call_once reports the missing network service at most once per connection, however often
        // the option is switched on.
        std::call_once(networkNotice_, [] {
            qCInfo(lcMidi) << "the network MIDI session is not available on this system";
        });
    }
}

std::vector<MidiEndpoint> MIDI::destinations() {
    if (!ports_->isAvailable()) {
        return {};
    }
    return ports_->destinations();
}

void MIDI::sendBytes(const std::uint8_t* bytes, std::size_t size) {
    // Null, empty or undeliverable sends return before the lock is taken.
    if (!bytes || size == 0 || !ports_->isAvailable()) {
        return;
    }
    std::lock_guard lock(sendMutex_);
    ports_->sendToAll(std::vector<std::uint8_t>(bytes, bytes + size));
}

void registerMidiService(ServiceRegistry& services,
                         std::function<std::unique_ptr<MidiPorts>()> makePorts) {
    if (!makePorts) {
        // An empty maker falls back to the system ports; it is captured by value, so the factory
        // stays valid after this call returns.
        makePorts = [] { return makeSystemMidiPorts(); };
    }
    services.registerFactory<MidiConnection>("midi",
                                             [makePorts]() -> std::shared_ptr<MidiConnection> {
                                                 return std::make_shared<MIDI>(makePorts());
                                             });
}

} // namespace veltano
