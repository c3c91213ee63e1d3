// MIDI output as one sequencer client with one output port, against an in-process sequencer: the
// system lists one client of ours whatever the number of destinations, each destination is
// subscribed to the one port and hears every message, the list follows the system's
// announcements without re-reading it per message and without remaking subscriptions that still
// exist, a failing destination does not stop the others, and no sequencer means no ports.

#include "platform/SequencerMidiPorts.h"
#include "platform/FakeSequencerSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace veltano {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::vector<std::string> names(const std::vector<MidiEndpoint>& endpoints) {
    std::vector<std::string> out;
    for (const auto& e : endpoints) {
        out.push_back(e.name);
    }
    return out;
}

/// The messages each destination received, in order.
std::vector<Bytes> receivedBy(const FakeSequencerSystem& system, SequencerAddress destination) {
    std::vector<Bytes> out;
    for (const auto& r : system.received()) {
        if (r.destination == destination) {
            out.push_back(r.bytes);
        }
    }
    return out;
}

int serialOf(const FakeSequencerSystem& system, SequencerAddress destination) {
    for (const auto& s : system.subscriptions()) {
        if (s.destination == destination) {
            return s.serial;
        }
    }
    return 0;
}

TEST(SequencerMidiPorts, OneClientWithOnePortReachesEveryDestination) {
    auto system = FakeSequencerSystem::create();
    const int synth = system->addClient("Synth");
    const auto synthIn = system->addPort(synth, "In");
    const auto synthOut = system->addPort(synth, "Out", false); // an input of ours, not a target
    const auto drums = system->addPort(system->addClient("Drum Machine"), "MIDI 1");

    SequencerMidiPorts ports(system->openClient(), "Veltano");
    ASSERT_TRUE(ports.isAvailable());
    const auto clients = system->clientNames();
    EXPECT_EQ(std::count(clients.begin(), clients.end(), "Veltano"), 1);
    EXPECT_EQ(clients.size(), 3u);
    EXPECT_EQ(names(ports.destinations()),
              (std::vector<std::string>{"Synth:In", "Drum Machine:MIDI 1"}));
    const auto subscriptions = system->subscriptions();
    ASSERT_EQ(subscriptions.size(), 2u);
    for (const auto& s : subscriptions) {
        EXPECT_EQ(s.sender, ports.address());
    }

    const Bytes on{0x90, 60, 64}, off{0x80, 60, 64};
    EXPECT_EQ(ports.sendToAll(on), 2);
    EXPECT_EQ(ports.sendToAll(off), 2);
    for (const auto destination : {synthIn, drums}) {
        EXPECT_EQ(receivedBy(*system, destination), (std::vector<Bytes>{on, off}));
    }
    EXPECT_TRUE(receivedBy(*system, synthOut).empty());
}

TEST(SequencerMidiPorts, FollowsAnnouncementsAndKeepsSubscriptionsThatStillExist) {
    auto system = FakeSequencerSystem::create();
    const int synth = system->addClient("Synth");
    const auto a = system->addPort(synth, "A");
    SequencerMidiPorts ports(system->openClient(), "Veltano");
    const int serialA = serialOf(*system, a);
    ASSERT_NE(serialA, 0);
    const Bytes on{0x90, 60, 64};

    // Nothing announced: messages go out without the list being read again.
    const int listings = system->portListings();
    for (int i = 0; i < 10; ++i) {
        ports.sendToAll(on);
    }
    EXPECT_EQ(system->portListings(), listings);

    // A destination comes: it is subscribed, the existing one is left as it is.
    const auto b = system->addPort(system->addClient("Sampler"), "B");
    EXPECT_EQ(ports.sendToAll(on), 2);
    EXPECT_EQ(receivedBy(*system, b).size(), 1u);
    EXPECT_EQ(serialOf(*system, a), serialA);
    const int serialB = serialOf(*system, b);

    // A destination goes: the other keeps its subscription and hears the next message.
    system->removePort(a);
    EXPECT_EQ(ports.sendToAll(on), 1);
    EXPECT_EQ(names(ports.destinations()), (std::vector<std::string>{"Sampler:B"}));
    EXPECT_EQ(serialOf(*system, b), serialB);
    EXPECT_EQ(receivedBy(*system, a).size(), 11u);
    EXPECT_EQ(receivedBy(*system, b).size(), 2u);

    // A whole client goes and comes back.
    system->removeClient(synth);
    const auto again = system->addPort(system->addClient("Synth"), "A");
    EXPECT_EQ(ports.sendToAll(on), 2);
    EXPECT_EQ(receivedBy(*system, again).size(), 1u);
    EXPECT_EQ(serialOf(*system, b), serialB);
}

TEST(SequencerMidiPorts, AFailingDestinationDoesNotStopTheOthers) {
    auto system = FakeSequencerSystem::create();
    const auto a = system->addPort(system->addClient("A"), "In");
    const auto b = system->addPort(system->addClient("B"), "In");
    const auto c = system->addPort(system->addClient("C"), "In");
    system->setFailing(b);
    SequencerMidiPorts ports(system->openClient(), "Veltano");
    ports.sendToAll({0x90, 60, 64});
    EXPECT_EQ(receivedBy(*system, a).size(), 1u);
    EXPECT_TRUE(receivedBy(*system, b).empty());
    EXPECT_EQ(receivedBy(*system, c).size(), 1u);
}

TEST(SequencerMidiPorts, WithoutASequencerThereAreNoPorts) {
    auto system = FakeSequencerSystem::create();
    system->addPort(system->addClient("Synth"), "In");
    system->setPresent(false);
    SequencerMidiPorts ports(system->openClient(), "Veltano");
    EXPECT_FALSE(ports.isAvailable());
    EXPECT_FALSE(ports.unavailableReason().empty());
    EXPECT_TRUE(ports.destinations().empty());
    EXPECT_EQ(ports.sendToAll({0x90, 60, 64}), 0);
    EXPECT_EQ(system->clientNames(), (std::vector<std::string>{"Synth"}));
    EXPECT_TRUE(system->received().empty());
}

TEST(SequencerMidiPorts, SendersOnSeveralThreadsWhileDestinationsComeAndGo) {
    auto system = FakeSequencerSystem::create();
    const auto steady = system->addPort(system->addClient("Steady"), "In");
    SequencerMidiPorts ports(system->openClient(), "Veltano");
    std::atomic<bool> done{false};
    std::vector<std::thread> senders;
    for (int t = 0; t < 3; ++t) {
        // Each sender sends at least once, however late its thread starts.
        senders.emplace_back([&ports, &done, t] {
            do {
                ports.sendToAll({static_cast<std::uint8_t>(0x90 + t), 60, 64});
                (void)ports.destinations();
            } while (!done);
        });
    }
    for (int i = 0; i < 50; ++i) {
        const int client = system->addClient("Passing");
        system->addPort(client, "In");
        system->removeClient(client);
    }
    done = true;
    for (auto& s : senders) {
        s.join();
    }
    const auto heard = receivedBy(*system, steady);
    EXPECT_FALSE(heard.empty());
    for (const auto& m : heard) {
        EXPECT_EQ(m.size(), 3u);
    }
    EXPECT_EQ(system->subscriptions().size(), 1u);
}

} // namespace
} // namespace veltano
