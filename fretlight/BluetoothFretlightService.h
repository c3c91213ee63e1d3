#pragma once
// One connected Fretlight guitar: finds its LED service and characteristic, greets it, and writes
// LED frames to it without response.
//
// A frame is copied when its write is asked for, so later changes never leak into a frame
// waiting to go out. One sender on the Fretlight queue writes the frames in order and keeps at
// least 15 ms between the actual writes, so a burst is paced rather than squeezed.

#include "fretlight/FretlightLinkState.h"
#include "fretlight/FretlightProtocol.h"

#include <memory>
#include <string>
#include <vector>

namespace veltano {

class FretlightTransport;
class MediaClock;
class TaskQueue;

class BluetoothFretlightService {
public:
    /// How many frames may wait; a longer backlog drops its oldest (the link never queues more
    /// than one frame per bank, so this is only reached by a stalled peer).
    static constexpr std::size_t kMaxWaiting = 64;

    BluetoothFretlightService(std::string peripheral, FretlightTransport& transport,
                              TaskQueue& fretlightQueue, FretlightLinkState& state);
    ~BluetoothFretlightService();
    BluetoothFretlightService(const BluetoothFretlightService&) = delete;
    BluetoothFretlightService& operator=(const BluetoothFretlightService&) = delete;

    const std::string& peripheral() const { return peripheral_; }
    /// Asks the guitar for its services.
    void discoverFretlightServices();
    void servicesDiscovered(const std::vector<std::string>& services, const std::string& error);
    void characteristicsDiscovered(const std::string& service,
                                   const std::vector<std::string>& characteristics,
                                   const std::string& error);
    /// The LED service has been found.
    bool discovered() const { return discovered_; }
    /// The LED characteristic is known: frames can be written.
    bool ready() const { return ready_; }

    /// Queues a copy of the frame for writing; returns 0. Nothing is sent before the
    /// characteristic is known or after `reset`.
    int writeFretLightData(const fretlight::Frame& frame);
    /// Forgets the guitar: frames still waiting are dropped.
    void reset();
    /// Media-clock time of the last write that went out; negative before the first.
    double timeofLast() const;

private:
    struct Sender;

    std::string peripheral_;
    FretlightTransport& transport_;
    FretlightLinkState& state_;
    std::shared_ptr<Sender> sender_;
    bool discovered_ = false;
    bool ready_ = false;
};

} // namespace veltano
