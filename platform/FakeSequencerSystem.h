#pragma once
// Test stand-in for the system's MIDI sequencer, in process: clients with ports, subscriptions,
// the announcements of clients and ports that come and go, and what each destination received.
// openClient gives the Sequencer a program holds, as makeAlsaSequencer does; other programs'
// clients and ports are added by the test. Thread-safe.

#include "platform/Sequencer.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace veltano {

class FakeSequencerSystem : public std::enable_shared_from_this<FakeSequencerSystem> {
public:
    struct Subscription {
        SequencerAddress sender;
        SequencerAddress destination;
        int serial = 0; // the n-th subscription made on the system: a remade one has a new number
    };
    struct Received {
        SequencerAddress destination;
        std::vector<std::uint8_t> bytes;
    };

    static std::shared_ptr<FakeSequencerSystem> create();

    /// A client of this system, as a program opens one; open() fails while `present` is false.
    std::unique_ptr<Sequencer> openClient();
    void setPresent(bool present);

    /// Another program's client and its ports (a synthesiser, a MIDI interface).
    int addClient(const std::string& name);
    /// A port of `client`; a destination accepts subscribers, otherwise it is an input only.
    SequencerAddress addPort(int client, const std::string& name, bool destination = true);
    void removePort(SequencerAddress port);
    void removeClient(int client);
    /// A destination whose deliveries fail; the others still receive.
    void setFailing(SequencerAddress destination);

    /// The names of every client but the system's, as `aconnect -l` lists them.
    std::vector<std::string> clientNames() const;
    std::vector<Subscription> subscriptions() const;
    std::vector<Received> received() const;
    /// How often a client asked for the list of ports.
    int portListings() const;

private:
    class Client;
    struct ClientState {
        std::string name;
        std::vector<SequencerPort> ports;
        bool announcementsSubscribed = false;
        bool announced = false; // something was announced since the client last looked
    };

    FakeSequencerSystem();
    void announceLocked();
    int newClientLocked(const std::string& name);
    void removeClientLocked(int client);

    mutable std::mutex mutex_;
    bool present_ = true;
    int nextClient_ = 128;
    int nextSerial_ = 1;
    int portListings_ = 0;
    std::map<int, ClientState> clients_;
    std::vector<Subscription> subscriptions_;
    std::vector<Received> received_;
    std::vector<SequencerAddress> failing_;
};

} // namespace veltano
