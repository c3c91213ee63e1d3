/*
 * Wraps a Sequencer as MidiPorts. The constructor opens the client and its output port, subscribes
 * to announcements and subscribes every destination. Each later call first checks for
 * announcements under the mutex and reads the list again only if one arrived.
 */
#include "platform/SequencerMidiPorts.h"

#include "platform/Log.h"

namespace veltano {

namespace {

const char* const kPortName = "Output";

} // namespace

SequencerMidiPorts::SequencerMidiPorts(std::unique_ptr<Sequencer> sequencer,
                                       const std::string& clientName)
    : sequencer_(std::move(sequencer)) {
    // On either early return available_ stays false, so later calls return nothing or 0 without
    // touching the sequencer.
    if (!sequencer_ || !sequencer_->open(clientName, &reason_)) {
        if (reason_.empty()) {
            reason_ = "no MIDI service";
        }
        qCInfo(lcPlatform) << "MIDI output unavailable:" << QString::fromStdString(reason_);
        return;
    }
    client_ = sequencer_->clientId();
    port_ = sequencer_->createOutputPort(kPortName);
    if (port_ < 0) {
        reason_ = "cannot create a MIDI output port";
        return;
    }
    available_ = true;
    // Announcements first, so that nothing that starts while the list is read goes unseen.
    sequencer_->subscribeAnnouncements(port_);
    std::lock_guard lock(mutex_);
    refreshLocked();
}

void SequencerMidiPorts::followChangesLocked() {
    // Also true after an overflow, when what changed is unknown, so the whole list is read again.
    if (sequencer_->takeAnnouncements()) {
        refreshLocked();
    }
}

void SequencerMidiPorts::refreshLocked() {
    destinations_.clear();
    for (SequencerPort& p : sequencer_->ports()) {
        // Skips ports that cannot be subscribed, non-MIDI ports, this client's own ports and the
        // system client.
        if (!p.acceptsSubscribers || !p.midi || p.address.client == client_ ||
            p.address.client == Sequencer::kSystemClient) {
            continue;
        }
        // A destination already subscribed keeps its subscription; one that went away took its
        // subscription with it.
        if (sequencer_->connectTo(port_, p.address) == Sequencer::Connection::Failed) {
            continue;
        }
        destinations_.push_back(std::move(p));
    }
}

std::vector<MidiEndpoint> SequencerMidiPorts::destinations() {
    if (!available_) {
        return {};
    }
    std::lock_guard lock(mutex_);
    followChangesLocked();
    std::vector<MidiEndpoint> out;
    for (std::size_t i = 0; i < destinations_.size(); ++i) {
        const SequencerPort& p = destinations_[i];
        // Numbers are positions in destinations_, which can shift after any rescan.
        out.push_back({p.clientName + ":" + p.name, static_cast<int>(i)});
    }
    return out;
}

int SequencerMidiPorts::sendToAll(const std::vector<std::uint8_t>& message) {
    if (!available_ || message.empty()) {
        return 0;
    }
    std::lock_guard lock(mutex_);
    followChangesLocked();
    // One send reaches every subscriber, so the count returned is the number of destinations, not
    // a count of deliveries.
    if (!sequencer_->send(port_, message.data(), message.size())) {
        qCWarning(lcPlatform) << "MIDI: a message could not be sent";
        return 0;
    }
    return static_cast<int>(destinations_.size());
}

std::unique_ptr<MidiPorts> makeSystemMidiPorts(const std::string& clientName) {
    return std::make_unique<SequencerMidiPorts>(makeAlsaSequencer(), clientName);
}

} // namespace veltano
