// The MIDI connection: sending to every destination in order, a failing destination, the
// network session kept but unavailable, the shared registry, one sequencer client however many
// destinations, and no ALSA sequencer at all.

#include "midi/MIDI.h"
#include "platform/FakeMidiPorts.h"
#include "platform/FakeSequencerSystem.h"
#include "platform/SequencerMidiPorts.h"

#include <algorithm>

#include <gtest/gtest.h>

#include <thread>

namespace veltano {
namespace {

// Destination B fails, so each good message reaches A and then C. The null pointer and the zero
// length send nothing, which leaves four records: A on, C on, A off, C off.
TEST(MidiConnection, SendsEachMessageToEveryDestinationInOrder) {
    ManualClock clock;
    auto ports = std::make_unique<FakeMidiPorts>(clock, std::vector<std::string>{"A", "B", "C"});
    auto* fake = ports.get();
    fake->setFailing("B");
    MIDI midi(std::move(ports));
    const std::uint8_t on[3] = {0x90, 60, 64};
    const std::uint8_t off[3] = {0x80, 60, 64};
    midi.sendBytes(on, 3);
    midi.sendBytes(off, 3);
    midi.sendBytes(nullptr, 3);
    midi.sendBytes(on, 0);
    const auto sent = fake->sent();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0].destination, "A");
    EXPECT_EQ(sent[1].destination, "C");
    EXPECT_EQ(sent[0].bytes, (std::vector<std::uint8_t>{0x90, 60, 64}));
    EXPECT_EQ(sent[2].bytes, (std::vector<std::uint8_t>{0x80, 60, 64}));
}

// destinations() reflects the current port list on each call, including an empty one.
TEST(MidiConnection, DestinationsFollowTheSystem) {
    ManualClock clock;
    auto ports = std::make_unique<FakeMidiPorts>(clock, std::vector<std::string>{"Synth"});
    auto* fake = ports.get();
    MIDI midi(std::move(ports));
    ASSERT_EQ(midi.destinations().size(), 1u);
    EXPECT_EQ(MIDI::toString(midi.destinations()[0]), "Synth");
    fake->setDestinations({"Synth", "Drum Machine"});
    EXPECT_EQ(midi.destinations().size(), 2u);
    fake->setDestinations({});
    EXPECT_TRUE(midi.destinations().empty());
}

// The enabled flag is stored and read back even though networkAvailable() reports false.
TEST(MidiConnection, NetworkSessionIsKeptButUnavailable) {
    ManualClock clock;
    MIDI midi(std::make_unique<FakeMidiPorts>(clock));
    midi.setNetworkEnabled(true);
    EXPECT_TRUE(midi.networkEnabled());
    EXPECT_FALSE(MIDI::networkAvailable());
    midi.setNetworkEnabled(false);
    EXPECT_FALSE(midi.networkEnabled());
}

// On a machine with no sequencer, the connection must report a reason, list nothing and accept a
// send without crashing.
TEST(MidiConnection, WithoutASequencerThereAreNoDestinationsAndNoCrash) {
    // These machines have no ALSA sequencer; where one exists the list is simply the system's.
    MIDI midi(makeSystemMidiPorts("Veltano test"));
    if (midi.isAvailable()) {
        GTEST_SKIP() << "an ALSA sequencer is present";
    }
    EXPECT_TRUE(midi.destinations().empty());
    EXPECT_FALSE(midi.unavailableReason().empty());
    const std::uint8_t on[3] = {0x90, 60, 64};
    midi.sendBytes(on, 3);
}

// Two lookups return the same object and the factory ran exactly once.
TEST(MidiConnection, RegistryMakesOneConnection) {
    ManualClock clock;
    ServiceRegistry services;
    int made = 0;
    registerMidiService(services, [&] {
        ++made;
        return std::make_unique<FakeMidiPorts>(clock);
    });
    auto a = services.service<MidiConnection>("midi");
    auto b = services.service<MidiConnection>("midi");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(made, 1);
    EXPECT_NE(std::dynamic_pointer_cast<MIDI>(a), nullptr);
}

// Three destinations, one send: each port receives it once, and the system shows a single client
// named Veltano.
TEST(MidiConnection, TheSharedConnectionIsOneSequencerClient) {
    auto system = FakeSequencerSystem::create();
    for (const char* name : {"Synth", "Sampler", "Drum Machine"}) {
        system->addPort(system->addClient(name), "In");
    }
    ServiceRegistry services;
    registerMidiService(services, [system] {
        return std::make_unique<SequencerMidiPorts>(system->openClient(), "Veltano");
    });
    auto midi = std::dynamic_pointer_cast<MIDI>(services.service<MidiConnection>("midi"));
    ASSERT_NE(midi, nullptr);
    EXPECT_EQ(midi->destinations().size(), 3u);
    const std::uint8_t on[3] = {0x90, 60, 64};
    midi->sendBytes(on, 3);
    const auto clients = system->clientNames();
    EXPECT_EQ(std::count(clients.begin(), clients.end(), "Veltano"), 1);
    EXPECT_EQ(system->received().size(), 3u);
}

// Four threads each send 100 messages, 400 in all. Every record holding exactly 3 bytes shows that
// no message was split or merged.
TEST(MidiConnection, ConcurrentSendersKeepEachMessageWhole) {
    ManualClock clock;
    auto ports = std::make_unique<FakeMidiPorts>(clock, std::vector<std::string>{"A"});
    auto* fake = ports.get();
    MIDI midi(std::move(ports));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&midi, t] {
            for (int i = 0; i < 100; ++i) {
                // Each thread uses its own channel in the status byte, 0x90 + t.
                const std::uint8_t msg[3] = {static_cast<std::uint8_t>(0x90 + t), 60, 64};
                midi.sendBytes(msg, 3);
            }
        });
    }
    for (auto& th : threads) {
        th.join();
    }
    const auto sent = fake->sent();
    EXPECT_EQ(sent.size(), 400u);
    for (const auto& s : sent) {
        EXPECT_EQ(s.bytes.size(), 3u);
    }
}

} // namespace
} // namespace veltano
