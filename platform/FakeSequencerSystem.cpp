/*
 * Simulates a MIDI sequencer in memory for tests. The system object holds every client's ports,
 * the subscriptions and the received messages under one mutex, and each Client opened from it
 * works on that shared state. A Client keeps the system alive through a shared pointer, and its
 * destructor removes its entry along with every subscription that touches it. Each change to
 * clients or ports sets the announced flag of clients subscribed to announcements, and
 * takeAnnouncements reads and clears that flag. Sends travel only along subscriptions whose
 * destination is not marked failing, and they are recorded rather than passed on.
 */
#include "platform/FakeSequencerSystem.h"

#include <algorithm>
#include <utility>

namespace veltano {

class FakeSequencerSystem::Client : public Sequencer {
public:
    explicit Client(std::shared_ptr<FakeSequencerSystem> system) : system_(std::move(system)) {}
    ~Client() override {
        // A client that never opened keeps id -1 and has nothing in the system to remove.
        if (id_ >= 0) {
            system_->removeClient(id_);
        }
    }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    bool open(const std::string& clientName, std::string* error) override {
        std::lock_guard lock(system_->mutex_);
        // With the system marked absent, open fails and leaves id_ at -1; error may be null, in
        // which case no reason is written.
        if (!system_->present_) {
            if (error) {
                *error = "no sequencer";
            }
            return false;
        }
        id_ = system_->newClientLocked(clientName);
        return true;
    }

    int clientId() const override { return id_; }

    int createOutputPort(const std::string& name) override {
        std::lock_guard lock(system_->mutex_);
        // at throws std::out_of_range when this client never opened or was removed, since the map
        // then has no entry for id_.
        auto& ports = system_->clients_.at(id_).ports;
        SequencerPort p;
        // The port number is the count of the client's ports so far, so the first port is 0 and
        // the next is 1; being marked as not accepting subscribers, it can send but cannot be
        // connected to.
        p.address = {id_, static_cast<int>(ports.size())};
        p.clientName = system_->clients_.at(id_).name;
        p.name = name;
        p.acceptsSubscribers = false;
        p.midi = true;
        ports.push_back(p);
        system_->announceLocked();
        return p.address.port;
    }

    std::vector<SequencerPort> ports() override {
        std::lock_guard lock(system_->mutex_);
        // Each listing is counted, so a test can check how often the port list was read.
        ++system_->portListings_;
        std::vector<SequencerPort> out;
        for (const auto& [id, c] : system_->clients_) {
            out.insert(out.end(), c.ports.begin(), c.ports.end());
        }
        return out;
    }

    Connection connectTo(int port, SequencerAddress destination) override {
        std::lock_guard lock(system_->mutex_);
        const SequencerAddress from{id_, port};
        auto& subs = system_->subscriptions_;
        // A subscription that already exists from this port to the destination is reported as
        // Existing and is not added again, so repeated connects leave a single entry.
        if (std::any_of(subs.begin(), subs.end(), [&](const Subscription& s) {
                return s.sender == from && s.destination == destination;
            })) {
            return Connection::Existing;
        }
        const auto c = system_->clients_.find(destination.client);
        // Fails when the destination client is gone or has no port at that address marked as
        // accepting subscribers.
        if (c == system_->clients_.end() ||
            std::none_of(c->second.ports.begin(), c->second.ports.end(),
                         [&](const SequencerPort& p) {
                             return p.address == destination && p.acceptsSubscribers;
                         })) {
            return Connection::Failed;
        }
        // Each new subscription takes the next serial, which records the order in which
        // connections were made.
        subs.push_back({from, destination, system_->nextSerial_++});
        return Connection::Made;
    }

    // The port argument is ignored; the flag only makes later changes set this client's announced
    // flag.
    bool subscribeAnnouncements(int) override {
        std::lock_guard lock(system_->mutex_);
        system_->clients_.at(id_).announcementsSubscribed = true;
        return true;
    }

    bool takeAnnouncements() override {
        std::lock_guard lock(system_->mutex_);
        auto& c = system_->clients_.at(id_);
        // Returns whether anything changed since the last call and clears the flag, so two calls
        // in a row give true at most once.
        return std::exchange(c.announced, false);
    }

    bool send(int port, const std::uint8_t* bytes, std::size_t size) override {
        std::lock_guard lock(system_->mutex_);
        const SequencerAddress from{id_, port};
        // The message is stored once for each subscription from this port whose destination is not
        // failing; with no such subscription it is dropped, yet send still returns true.
        for (const Subscription& s : system_->subscriptions_) {
            if (s.sender == from && std::find(system_->failing_.begin(), system_->failing_.end(),
                                              s.destination) == system_->failing_.end()) {
                system_->received_.push_back({s.destination, {bytes, bytes + size}});
            }
        }
        return true;
    }

private:
    std::shared_ptr<FakeSequencerSystem> system_;
    int id_ = -1;
};

// The system client starts with port 0, Timer, and port 1, Announce, and clientNames leaves it
// out.
FakeSequencerSystem::FakeSequencerSystem() {
    ClientState system{"System", {}, false, false};
    system.ports.push_back({{Sequencer::kSystemClient, 0}, "System", "Timer", true, false});
    system.ports.push_back({{Sequencer::kSystemClient, 1}, "System", "Announce", false, false});
    clients_[Sequencer::kSystemClient] = system;
}

std::shared_ptr<FakeSequencerSystem> FakeSequencerSystem::create() {
    // openClient calls shared_from_this, which needs the system to be owned by a shared_ptr
    // already, so systems are made here.
    return std::shared_ptr<FakeSequencerSystem>(new FakeSequencerSystem());
}

std::unique_ptr<Sequencer> FakeSequencerSystem::openClient() {
    return std::make_unique<Client>(shared_from_this());
}

void FakeSequencerSystem::setPresent(bool present) {
    std::lock_guard lock(mutex_);
    present_ = present;
}

void FakeSequencerSystem::announceLocked() {
    for (auto& [id, c] : clients_) {
        if (c.announcementsSubscribed) {
            c.announced = true;
        }
    }
}

int FakeSequencerSystem::newClientLocked(const std::string& name) {
    // Client ids count up and are never reused, even after a client is removed.
    const int id = nextClient_++;
    clients_[id] = ClientState{name, {}, false, false};
    announceLocked();
    return id;
}

int FakeSequencerSystem::addClient(const std::string& name) {
    std::lock_guard lock(mutex_);
    return newClientLocked(name);
}

SequencerAddress FakeSequencerSystem::addPort(int client, const std::string& name,
                                              bool destination) {
    std::lock_guard lock(mutex_);
    auto& c = clients_.at(client);
    // A new port is numbered one past the client's last port, so a removed port's number comes
    // back only if that port was the last one.
    const int port = c.ports.empty() ? 0 : c.ports.back().address.port + 1;
    c.ports.push_back({{client, port}, c.name, name, destination, true});
    announceLocked();
    return {client, port};
}

void FakeSequencerSystem::removePort(SequencerAddress port) {
    std::lock_guard lock(mutex_);
    auto& ports = clients_.at(port.client).ports;
    std::erase_if(ports, [&](const SequencerPort& p) { return p.address == port; });
    // A port that goes takes its subscriptions with it.
    std::erase_if(subscriptions_,
                  [&](const Subscription& s) { return s.sender == port || s.destination == port; });
    announceLocked();
}

void FakeSequencerSystem::removeClientLocked(int client) {
    // The client's entry goes together with every subscription it sent or received, and subscribed
    // clients are told of the change.
    clients_.erase(client);
    std::erase_if(subscriptions_, [&](const Subscription& s) {
        return s.sender.client == client || s.destination.client == client;
    });
    announceLocked();
}

void FakeSequencerSystem::removeClient(int client) {
    std::lock_guard lock(mutex_);
    removeClientLocked(client);
}

void FakeSequencerSystem::setFailing(SequencerAddress destination) {
    std::lock_guard lock(mutex_);
    // Duplicates are kept, and a destination marked failing stays that way because nothing removes
    // it.
    failing_.push_back(destination);
}

std::vector<std::string> FakeSequencerSystem::clientNames() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& [id, c] : clients_) {
        if (id != Sequencer::kSystemClient) {
            out.push_back(c.name);
        }
    }
    return out;
}

std::vector<FakeSequencerSystem::Subscription> FakeSequencerSystem::subscriptions() const {
    std::lock_guard lock(mutex_);
    return subscriptions_;
}

std::vector<FakeSequencerSystem::Received> FakeSequencerSystem::received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

int FakeSequencerSystem::portListings() const {
    std::lock_guard lock(mutex_);
    return portListings_;
}

} // namespace veltano
