/*
 * Records MIDI sends for tests, with one mutex guarding every member. Each send goes to every
 * destination in the settable list except the one marked failing, and each delivery is stored with
 * the clock's time when it was sent.
 */
#include "platform/FakeMidiPorts.h"

namespace veltano {

std::vector<MidiEndpoint> FakeMidiPorts::destinations() {
    std::lock_guard lock(mutex_);
    std::vector<MidiEndpoint> out;
    // An endpoint's index is its position in the name list, so indices shift whenever
    // setDestinations replaces the list.
    for (std::size_t i = 0; i < names_.size(); ++i) {
        out.push_back({names_[i], static_cast<int>(i)});
    }
    return out;
}

int FakeMidiPorts::sendToAll(const std::vector<std::uint8_t>& message) {
    std::lock_guard lock(mutex_);
    int delivered = 0;
    for (const auto& name : names_) {
        // A failing destination is skipped and not counted, so the returned count tells how many
        // destinations actually received the message.
        if (name == failing_) {
            continue;
        }
        sent_.push_back({name, message, clock_.now()});
        ++delivered;
    }
    return delivered;
}

void FakeMidiPorts::setDestinations(std::vector<std::string> names) {
    std::lock_guard lock(mutex_);
    names_ = std::move(names);
}

void FakeMidiPorts::setFailing(const std::string& name) {
    std::lock_guard lock(mutex_);
    failing_ = name;
}

std::vector<FakeMidiPorts::Sent> FakeMidiPorts::sent() const {
    std::lock_guard lock(mutex_);
    return sent_;
}

} // namespace veltano
