/*
 * Implements the transport on QtBluetooth. openCentral checks the first adapter and, once per
 * central, creates the discovery agent and wires its signals. startScan and stopScan drive the
 * agent, and LE devices passing the filter are kept in seen_ under an id. connectPeripheral
 * accepts only such an id, builds a controller and forwards its signals. discoverCharacteristics
 * creates the service object and marks the link writable once its details are known. Calls are
 * expected in that order. Failures found synchronously go out through later, and writes from
 * another thread are queued onto this object's thread.
 */
#include "fretlight/bluetooth/QtBluetoothTransport.h"

#include "fretlight/FretlightLog.h"

#include <QBluetoothDeviceDiscoveryAgent>
#include <QBluetoothLocalDevice>
#include <QTimer>

namespace veltano {

QtBluetoothTransport::QtBluetoothTransport(QObject* parent) : QObject(parent) {}

QtBluetoothTransport::~QtBluetoothTransport() {
    // Cleared first so the teardown below reaches no listener while the object is being destroyed.
    listener_ = nullptr;
    closeCentral();
}

std::string QtBluetoothTransport::uuidText(const QBluetoothUuid& uuid) {
    // Braces are dropped and letters upper-cased, so "{ab-…}" becomes "AB-…", the form every
    // comparison with scanFilter_ and the service strings relies on.
    return uuid.toString(QUuid::WithoutBraces).toUpper().toStdString();
}

void QtBluetoothTransport::later(std::function<void(FretlightTransportListener&)> event) {
    // The QPointer and the context object both drop the call if this object is deleted before the
    // event loop turns. The listener is read when it runs.
    QPointer<QtBluetoothTransport> self(this);
    QTimer::singleShot(0, this, [self, event = std::move(event)] {
        if (self && self->listener_) {
            event(*self->listener_);
        }
    });
}

void QtBluetoothTransport::openCentral() {
    const QList<QBluetoothHostInfo> adapters = QBluetoothLocalDevice::allDevices();
    if (adapters.isEmpty()) {
        later([](FretlightTransportListener& l) {
            l.centralUnavailable("No Bluetooth adapter found.");
        });
        return;
    }
    // Only the first adapter listed is checked.
    QBluetoothLocalDevice local(adapters.first().address());
    if (!local.isValid() || local.hostMode() == QBluetoothLocalDevice::HostPoweredOff) {
        later([](FretlightTransportListener& l) { l.centralUnavailable("Bluetooth is off."); });
        return;
    }
    // The agent and its connections are made once per central and survive repeated opens until
    // closeCentral deletes it.
    if (!agent_) {
        agent_ = new QBluetoothDeviceDiscoveryAgent(this);
        agent_->setLowEnergyDiscoveryTimeout(kScanTimeoutMs);
        connect(agent_, &QBluetoothDeviceDiscoveryAgent::deviceDiscovered, this,
                [this](const QBluetoothDeviceInfo& info) {
                    if (!(info.coreConfigurations() &
                          QBluetoothDeviceInfo::LowEnergyCoreConfiguration)) {
                        return;
                    }
                    // An exact match of uuidText of each advertised service against scanFilter_,
                    // so the filter must be upper case without braces.
                    if (!scanFilter_.empty()) {
                        bool offers = false;
                        for (const QBluetoothUuid& u : info.serviceUuids()) {
                            offers = offers || uuidText(u) == scanFilter_;
                        }
                        if (!offers) {
                            return;
                        }
                    }
                    // The address is the id unless it is null, in which case the device UUID text
                    // is used. A repeat sighting overwrites seen_ and notifies the listener again.
                    const std::string id = info.address().isNull()
                                               ? uuidText(info.deviceUuid())
                                               : info.address().toString().toStdString();
                    seen_[id] = info;
                    if (listener_) {
                        listener_->peripheralDiscovered(id, info.name().toStdString());
                    }
                });
        connect(agent_, &QBluetoothDeviceDiscoveryAgent::finished, this, [this] {
            // stopping_ silences the finished signal that a stopScan causes.
            if (!stopping_ && listener_) {
                listener_->scanFinished();
            }
        });
        connect(agent_, &QBluetoothDeviceDiscoveryAgent::errorOccurred, this,
                [this](QBluetoothDeviceDiscoveryAgent::Error error) {
                    if (stopping_ || !listener_) {
                        return;
                    }
                    const std::string text = agent_->errorString().toStdString();
                    qCWarning(lcFretlight) << "scan failed:" << text.c_str();
                    // Only these two errors make the central unavailable. Any other error is
                    // reported as the scan's end.
                    if (error == QBluetoothDeviceDiscoveryAgent::PoweredOffError ||
                        error == QBluetoothDeviceDiscoveryAgent::InvalidBluetoothAdapterError) {
                        listener_->centralUnavailable(text.empty() ? "Bluetooth is off." : text);
                    } else {
                        listener_->scanFinished();
                    }
                });
    }
    later([](FretlightTransportListener& l) { l.centralPoweredOn(); });
}

void QtBluetoothTransport::closeCentral() {
    stopScan();
    dropConnection();
    if (agent_) {
        // Signals are cut before deleteLater so nothing from the dying agent reaches this object.
        agent_->disconnect(this);
        agent_->deleteLater();
        agent_ = nullptr; // the next central is a new one, not the one being deleted
    }
    // Cleared so that after reopening, a connect needs a fresh scan.
    seen_.clear();
}

void QtBluetoothTransport::startScan(const std::string& serviceFilter) {
    if (!agent_) {
        return;
    }
    scanFilter_ = serviceFilter;
    // Reset so this scan's finish is reported.
    stopping_ = false;
    agent_->start(QBluetoothDeviceDiscoveryAgent::LowEnergyMethod);
}

void QtBluetoothTransport::stopScan() {
    // stopping_ is set only when a scan is running, so the stop's own finish or error stays
    // silent.
    if (agent_ && agent_->isActive()) {
        stopping_ = true;
        agent_->stop();
    }
}

void QtBluetoothTransport::dropConnection() {
    // Cleared first, so writes from the other thread are refused before the service object goes.
    // The listener is not told of the drop, because the signals are cut before
    // disconnectFromDevice.
    writable_ = false;
    if (ledService_) {
        ledService_->disconnect(this);
        ledService_->deleteLater();
        ledService_ = nullptr;
    }
    if (controller_) {
        controller_->disconnect(this);
        controller_->disconnectFromDevice();
        controller_->deleteLater();
        controller_ = nullptr;
    }
    connectedId_.clear();
}

void QtBluetoothTransport::connectPeripheral(const std::string& id) {
    // Only ids seen since the last closeCentral can be connected.
    const auto it = seen_.find(id);
    if (it == seen_.end()) {
        later([id](FretlightTransportListener& l) {
            l.peripheralFailedToConnect(id, "The device was not seen in the scan.");
        });
        return;
    }
    // Any earlier connection is dropped: one controller at a time.
    dropConnection();
    connectedId_ = id;
    controller_ = QLowEnergyController::createCentral(it->second, this);
    connect(controller_, &QLowEnergyController::connected, this, [this, id] {
        if (listener_) {
            listener_->peripheralConnected(id);
        }
    });
    connect(controller_, &QLowEnergyController::disconnected, this, [this, id] {
        // ledService_ stays until dropConnection, but writes are refused from here on.
        writable_ = false;
        if (listener_) {
            listener_->peripheralDisconnected(id);
        }
    });
    connect(controller_, &QLowEnergyController::errorOccurred, this,
            [this, id](QLowEnergyController::Error) {
                const std::string text = controller_->errorString().toStdString();
                if (!listener_) {
                    return;
                }
                // An error while still unconnected is a failed connect. Later errors are reported
                // as a service discovery with no services and the error text.
                if (controller_->state() == QLowEnergyController::UnconnectedState) {
                    listener_->peripheralFailedToConnect(id, text);
                } else {
                    listener_->servicesDiscovered(id, {}, text);
                }
            });
    connect(controller_, &QLowEnergyController::discoveryFinished, this, [this, id] {
        std::vector<std::string> services;
        for (const QBluetoothUuid& u : controller_->services()) {
            services.push_back(uuidText(u));
        }
        if (listener_) {
            listener_->servicesDiscovered(id, services, {});
        }
    });
    controller_->connectToDevice();
}

void QtBluetoothTransport::disconnectPeripheral(const std::string& id) {
    // Ids other than the connected one are ignored.
    if (id == connectedId_) {
        dropConnection();
    }
}

void QtBluetoothTransport::discoverServices(const std::string& id) {
    // Ignored unless this id is connected; the result comes through the discoveryFinished
    // connection.
    if (controller_ && id == connectedId_) {
        controller_->discoverServices();
    }
}

void QtBluetoothTransport::discoverCharacteristics(const std::string& id,
                                                   const std::string& service) {
    if (!controller_ || id != connectedId_) {
        return;
    }
    // The service string is parsed as a UUID. A null result means the device does not offer the
    // service and is reported on the next turn.
    ledService_ = controller_->createServiceObject(
        QBluetoothUuid(QUuid::fromString(QString::fromStdString(service))), this);
    if (!ledService_) {
        later([id, service](FretlightTransportListener& l) {
            l.characteristicsDiscovered(id, service, {}, "The service is not offered.");
        });
        return;
    }
    connect(ledService_, &QLowEnergyService::stateChanged, this,
            [this, id, service](QLowEnergyService::ServiceState state) {
                // writable_ turns true only once details are discovered, so earlier writes return
                // false.
                if (state != QLowEnergyService::RemoteServiceDiscovered || !listener_) {
                    return;
                }
                std::vector<std::string> characteristics;
                for (const QLowEnergyCharacteristic& c : ledService_->characteristics()) {
                    characteristics.push_back(uuidText(c.uuid()));
                }
                writable_ = true;
                listener_->characteristicsDiscovered(id, service, characteristics, {});
            });
    connect(ledService_, &QLowEnergyService::characteristicChanged, this,
            [this, id](const QLowEnergyCharacteristic& c, const QByteArray& value) {
                if (listener_) {
                    listener_->valueReceived(id, uuidText(c.uuid()),
                                             std::vector<std::uint8_t>(value.begin(), value.end()));
                }
            });
    connect(ledService_, &QLowEnergyService::errorOccurred, this,
            [](QLowEnergyService::ServiceError error) {
                qCWarning(lcFretlight) << "UpdateValueForCharacteristic error" << error;
            });
    ledService_->discoverDetails();
}

bool QtBluetoothTransport::writeWithoutResponse(const std::string& id, const std::string& service,
                                                const std::string& characteristic,
                                                const std::vector<std::uint8_t>& value) {
    (void)service;
    // service is not checked. The characteristic is looked up in ledService_ when the queued call
    // runs.
    if (!writable_ || id.empty()) {
        return false;
    }
    // Called from the Fretlight queue; the service object belongs to the main thread.
    const QString uuid = QString::fromStdString(characteristic);
    const QByteArray bytes(reinterpret_cast<const char*>(value.data()),
                           static_cast<qsizetype>(value.size()));
    // The bytes are copied into a QByteArray before queueing, so value may go once this returns.
    // True means queued, not delivered.
    QMetaObject::invokeMethod(
        this, [this, uuid, bytes] { write(uuid, bytes); }, Qt::QueuedConnection);
    return true;
}

void QtBluetoothTransport::write(const QString& characteristic, const QByteArray& value) {
    // The connection may have been dropped before the queued call runs; the write is then lost
    // silently.
    if (!ledService_) {
        return;
    }
    const QLowEnergyCharacteristic c =
        ledService_->characteristic(QBluetoothUuid(QUuid::fromString(characteristic)));
    if (c.isValid()) {
        ledService_->writeCharacteristic(c, value, QLowEnergyService::WriteWithoutResponse);
    }
}

} // namespace veltano
