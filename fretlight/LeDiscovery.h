#pragma once
// Finds a Fretlight guitar and keeps the connection to it: opens the Bluetooth LE central, scans
// for a device advertising one of the guitar's names, connects, hands the connected guitar to a
// BluetoothFretlightService, and tears everything down when the guitar goes away or the user
// switches the link off. The status text says at every step where the link stands; a search
// that cannot succeed (no adapter, no guitar answering) says why instead of "Starting...".
//
// Main thread only: the transport delivers its events there.

#include "core/Services.h"
#include "fretlight/BluetoothFretlightService.h"
#include "fretlight/FretlightLinkState.h"
#include "fretlight/FretlightTransport.h"

#include <memory>
#include <string>
#include <vector>

namespace veltano {

class MediaClock;
class TaskQueue;

class LeDiscovery : public FretlightDiscovery, public FretlightTransportListener {
public:
    static constexpr const char* kNoGuitar = "No Fretlight guitar found.";
    static constexpr const char* kConnectFailed = "Could not connect to the Fretlight guitar.";

    LeDiscovery(FretlightTransport& transport, TaskQueue& fretlightQueue, const MediaClock& clock,
                FretlightLinkState state);
    ~LeDiscovery() override;
    LeDiscovery(const LeDiscovery&) = delete;
    LeDiscovery& operator=(const LeDiscovery&) = delete;

    /// True when an advertised name is one of the guitar's.
    static bool isFretlightName(const std::string& localName);

    // ---- FretlightDiscovery ----
    void discoverPeripherals() override;
    void stopScanning() override;
    /// Drops the connection, the search and the central.
    void disconnectPeripherals() override;

    /// The service that writes frames while a guitar is connected; null otherwise.
    std::shared_ptr<BluetoothFretlightService> leFretlightService() const;
    const std::vector<std::string>& foundPeripherals() const { return foundPeripherals_; }
    bool centralExists() const { return centralOpen_; }

    // ---- FretlightTransportListener ----
    void centralPoweredOn() override;
    void centralUnavailable(const std::string& reason) override;
    void peripheralDiscovered(const std::string& id, const std::string& localName) override;
    void scanFinished() override;
    void peripheralConnected(const std::string& id) override;
    void peripheralFailedToConnect(const std::string& id, const std::string& error) override;
    void peripheralDisconnected(const std::string& id) override;
    void servicesDiscovered(const std::string& id, const std::vector<std::string>& services,
                            const std::string& error) override;
    void characteristicsDiscovered(const std::string& id, const std::string& service,
                                   const std::vector<std::string>& characteristics,
                                   const std::string& error) override;
    void valueReceived(const std::string& id, const std::string& characteristic,
                       const std::vector<std::uint8_t>& value) override;

private:
    enum class Connection { None, Connecting, Connected };
    void startScan(const std::string& filter);
    /// The search ended without a guitar: the link goes off and the status says why.
    void fail(const std::string& reason);
    void clearDevices();

    FretlightTransport& transport_;
    TaskQueue& fretlightQueue_;
    const MediaClock& clock_;
    FretlightLinkState state_;
    bool centralOpen_ = false;
    bool poweredOn_ = false;
    bool scanning_ = false;
    double startTime_ = 0; // s
    double endTime_ = 0;   // s
    std::string fretlightPeripheral_;
    Connection connection_ = Connection::None;
    std::vector<std::string> foundPeripherals_;
    std::vector<std::shared_ptr<BluetoothFretlightService>> connectedServices_;
    std::shared_ptr<BluetoothFretlightService> service_;
};

} // namespace veltano
