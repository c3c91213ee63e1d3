#pragma once
// The calls the MIDI output makes on the system's MIDI sequencer, as one client sees it: ports,
// subscriptions, the announcements of clients and ports that come and go, and sending. The ALSA
// sequencer is the real one (makeAlsaSequencer); FakeSequencerSystem serves an in-process one to
// tests. Not thread-safe: the caller serialises.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace veltano {

struct SequencerAddress {
    int client = -1;
    int port = -1;
    bool operator==(const SequencerAddress&) const = default;
};

struct SequencerPort {
    SequencerAddress address;
    std::string clientName;
    std::string name;
    /// Other clients may subscribe to write to it, and it is exported.
    bool acceptsSubscribers = false;
    /// A MIDI port (generic MIDI, a synthesiser or an application), not a timer or the like.
    bool midi = false;
};

class Sequencer {
public:
    /// The system's own client (timer and announcements).
    static constexpr int kSystemClient = 0;

    enum class Connection : std::uint8_t { Made, Existing, Failed };

    virtual ~Sequencer() = default;
    /// Registers this client with the system; false with `error` set when there is no sequencer.
    virtual bool open(const std::string& clientName, std::string* error) = 0;
    virtual int clientId() const = 0;
    /// A port that others subscribe to for what it sends, and that takes the system's
    /// announcements; -1 when it cannot be made.
    virtual int createOutputPort(const std::string& name) = 0;
    /// Every port of every client, in the system's order.
    virtual std::vector<SequencerPort> ports() = 0;
    /// Subscribes `destination` to what `port` sends. An existing subscription is left as it is.
    virtual Connection connectTo(int port, SequencerAddress destination) = 0;
    /// Has the system announce clients and ports that start, end or change to `port`.
    virtual bool subscribeAnnouncements(int port) = 0;
    /// Reads what arrived, without waiting. True when a client or port started, ended or
    /// changed, or when announcements were lost (the input overflowed).
    virtual bool takeAnnouncements() = 0;
    /// Sends the MIDI bytes from `port` to every subscriber at once; false when it failed.
    virtual bool send(int port, const std::uint8_t* bytes, std::size_t size) = 0;
};

/// The ALSA sequencer ("default"), opened without blocking.
std::unique_ptr<Sequencer> makeAlsaSequencer();

} // namespace veltano
