#pragma once
// The Bluetooth LE central as the Fretlight link uses it: scan, connect, find services and
// characteristics, write without response, and the events that answer. QtBluetoothTransport is
// the real one; SimulatedFretlight is a guitar in the same process, for tests and for a user
// without a guitar. The link's own logic (which names and services to take, the greeting, the
// pacing of writes, the status texts) lies above this line, so it is the same for both.

#include <cstdint>
#include <string>
#include <vector>

namespace veltano {

/// The events of a transport. They arrive on the main thread, never inside the call that caused
/// them.
class FretlightTransportListener {
public:
    virtual ~FretlightTransportListener() = default;
    /// The central is usable: scanning may start.
    virtual void centralPoweredOn() = 0;
    /// No central: no adapter, or Bluetooth switched off. `reason` is shown to the user.
    virtual void centralUnavailable(const std::string& reason) = 0;
    /// An advertising device; `localName` as advertised (may be empty).
    virtual void peripheralDiscovered(const std::string& id, const std::string& localName) = 0;
    /// The scan ended by itself (a timeout or an error) rather than by `stopScan`.
    virtual void scanFinished() = 0;
    virtual void peripheralConnected(const std::string& id) = 0;
    virtual void peripheralFailedToConnect(const std::string& id, const std::string& error) = 0;
    virtual void peripheralDisconnected(const std::string& id) = 0;
    /// The peripheral's services (UUIDs in upper case), or an error text.
    virtual void servicesDiscovered(const std::string& id, const std::vector<std::string>& services,
                                    const std::string& error) = 0;
    virtual void characteristicsDiscovered(const std::string& id, const std::string& service,
                                           const std::vector<std::string>& characteristics,
                                           const std::string& error) = 0;
    /// A value the peer sent (read back or notified).
    virtual void valueReceived(const std::string& id, const std::string& characteristic,
                               const std::vector<std::uint8_t>& value) = 0;
};

class FretlightTransport {
public:
    virtual ~FretlightTransport() = default;
    virtual void setListener(FretlightTransportListener* listener) = 0;
    /// Makes the central; it answers with `centralPoweredOn` or `centralUnavailable`.
    virtual void openCentral() = 0;
    /// Drops the central, its scan and its connections; no events follow for them.
    virtual void closeCentral() = 0;
    /// Scans for advertising devices, only those offering `serviceFilter` when it is not empty.
    virtual void startScan(const std::string& serviceFilter) = 0;
    virtual void stopScan() = 0;
    virtual void connectPeripheral(const std::string& id) = 0;
    virtual void disconnectPeripheral(const std::string& id) = 0;
    virtual void discoverServices(const std::string& id) = 0;
    virtual void discoverCharacteristics(const std::string& id, const std::string& service) = 0;
    /// Writes without response. Called from the Fretlight queue's thread; the value is the
    /// caller's copy. False when it could not go out (no connection).
    virtual bool writeWithoutResponse(const std::string& id, const std::string& service,
                                      const std::string& characteristic,
                                      const std::vector<std::uint8_t>& value) = 0;
};

} // namespace veltano
