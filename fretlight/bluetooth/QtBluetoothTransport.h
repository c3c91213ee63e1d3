#pragma once
// The real Bluetooth LE central, on QtBluetooth: a device discovery agent for the scan, one
// low-energy controller per connection, a service object for the LED service. Events are Qt
// signals on the main thread, handed to the listener as they come. Without an adapter the
// central is unavailable at once, before any scan is tried.

#include "fretlight/FretlightTransport.h"

#include <QBluetoothDeviceInfo>
#include <QLowEnergyController>
#include <QLowEnergyService>
#include <QObject>
#include <QPointer>

#include <atomic>
#include <map>
#include <string>

class QBluetoothDeviceDiscoveryAgent;

namespace veltano {

class QtBluetoothTransport : public QObject, public FretlightTransport {
    Q_OBJECT
public:
    static constexpr int kScanTimeoutMs = 20000;

    explicit QtBluetoothTransport(QObject* parent = nullptr);
    ~QtBluetoothTransport() override;

    void setListener(FretlightTransportListener* listener) override { listener_ = listener; }
    void openCentral() override;
    void closeCentral() override;
    void startScan(const std::string& serviceFilter) override;
    void stopScan() override;
    void connectPeripheral(const std::string& id) override;
    void disconnectPeripheral(const std::string& id) override;
    void discoverServices(const std::string& id) override;
    void discoverCharacteristics(const std::string& id, const std::string& service) override;
    bool writeWithoutResponse(const std::string& id, const std::string& service,
                              const std::string& characteristic,
                              const std::vector<std::uint8_t>& value) override;

    /// A UUID as the link compares them: upper case, no braces.
    static std::string uuidText(const QBluetoothUuid& uuid);

private:
    /// Calls the listener on the next turn of the event loop, never inside the caller.
    void later(std::function<void(FretlightTransportListener&)> event);
    void dropConnection();
    void write(const QString& characteristic, const QByteArray& value);

    FretlightTransportListener* listener_ = nullptr;
    QPointer<QBluetoothDeviceDiscoveryAgent> agent_;
    QPointer<QLowEnergyController> controller_;
    QPointer<QLowEnergyService> ledService_;
    std::string connectedId_;
    std::string scanFilter_;
    bool stopping_ = false;
    std::atomic<bool> writable_{false};
    std::map<std::string, QBluetoothDeviceInfo> seen_;
};

} // namespace veltano
