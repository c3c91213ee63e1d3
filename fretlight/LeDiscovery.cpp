/*
 * Drives the connection through transport events. discoverPeripherals opens the central, and
 * centralPoweredOn starts a scan. The first device whose advertised name contains a guitar name
 * stops the scan and is connected. A connected guitar gets a new BluetoothFretlightService, which
 * receives the service and characteristic events for its peripheral. Status is read and written
 * through the FretlightLinkState closures, and the text "Starting..." doubles as the sign that a
 * search is wanted. A failure or disconnection switches the link off and drops the central, so the
 * next switch-on starts from openCentral again.
 */
#include "fretlight/LeDiscovery.h"

#include "fretlight/FretlightLog.h"
#include "fretlight/FretlightProtocol.h"
#include "platform/MediaClock.h"

#include <algorithm>

namespace veltano {

using namespace fretlight;

namespace {
// These must equal the texts the link state stores, since the status read back is compared with
// them to decide each step.
const std::string kStarting = "Starting...";
const std::string kConnected = "Connected to Fretlight!";
} // namespace

LeDiscovery::LeDiscovery(FretlightTransport& transport, TaskQueue& fretlightQueue,
                         const MediaClock& clock, FretlightLinkState state)
    : transport_(transport), fretlightQueue_(fretlightQueue), clock_(clock),
      state_(std::move(state)) {
    // From here until the destructor clears it, the transport calls back into this object.
    transport_.setListener(this);
}

LeDiscovery::~LeDiscovery() {
    transport_.setListener(nullptr);
    clearDevices();
}

bool LeDiscovery::isFretlightName(const std::string& localName) {
    // This is a substring match, so any name that contains one of the guitar's names counts; an
    // empty name never does.
    return std::any_of(std::begin(kAdvertisedNames), std::end(kAdvertisedNames),
                       [&](const char* name) { return localName.find(name) != std::string::npos; });
}

void LeDiscovery::discoverPeripherals() {
    // On the first call, the central is opened and the search then waits for its power-on.
    // centralOpen_ is set first, so the events that follow pass the open checks.
    if (!centralOpen_) {
        if (state_.status() != kStarting) {
            state_.setStatus(kStarting);
        }
        centralOpen_ = true;
        startTime_ = clock_.now();
        // Scanning starts when the central reports that it is powered on.
        transport_.openCentral();
        return;
    }
    const std::string status = state_.status();
    // When already connected or connecting, there is nothing to search for, and the status is left
    // as it is.
    if (status == kConnected || connection_ != Connection::None) {
        qCDebug(lcFretlight) << "Dropping out... With bluetooth State" << status.c_str();
        return;
    }
    if (status != kStarting) {
        state_.setStatus(kStarting);
    }
    // A guitar seen before is searched by its service; otherwise any device may be it. Either
    // way a search starts, so "Starting..." always ends in a guitar or a reason.
    if (poweredOn_) {
        // Before power-on, no scan is started here; centralPoweredOn starts it when it finds the
        // status still Starting.
        startScan(fretlightPeripheral_.empty() ? std::string() : std::string(kRescanService));
    }
}

void LeDiscovery::startScan(const std::string& filter) {
    scanning_ = true;
    transport_.startScan(filter);
}

void LeDiscovery::stopScanning() {
    // stopScan is sent only for a running scan on a powered central; the flag is cleared either
    // way.
    if (scanning_ && poweredOn_) {
        transport_.stopScan();
    }
    scanning_ = false;
}

void LeDiscovery::disconnectPeripherals() {
    stopScanning();
    // Only a connection that is being made or is made gets cancelled. After
    // peripheralDisconnected, connection_ is already None, so no second disconnect goes out.
    if (!fretlightPeripheral_.empty() && connection_ != Connection::None) {
        transport_.disconnectPeripheral(fretlightPeripheral_);
    }
    clearDevices();
    // Forgetting the peripheral makes any later event for its id fail the id checks below.
    fretlightPeripheral_.clear();
    connection_ = Connection::None;
    if (centralOpen_) {
        transport_.closeCentral();
    }
    centralOpen_ = false;
    poweredOn_ = false;
}

void LeDiscovery::clearDevices() {
    foundPeripherals_.clear();
    for (const auto& s : connectedServices_) {
        // Each service is reset before it is dropped, because callers of leFretlightService may
        // still hold it.
        s->reset();
    }
    connectedServices_.clear();
    if (service_) {
        service_->reset();
    }
    service_.reset();
}

std::shared_ptr<BluetoothFretlightService> LeDiscovery::leFretlightService() const {
    // Stays null until the service reports ready, even while connected.
    return service_ && service_->ready() ? service_ : nullptr;
}

void LeDiscovery::fail(const std::string& reason) {
    qCInfo(lcFretlight) << "link stopped:" << reason.c_str();
    // Switched off first (which drops the central), then the reason replaces "Not Connected.".
    state_.setEnabled(false);
    disconnectPeripherals();
    state_.setFailure(reason);
}

// ---- Central events ----

void LeDiscovery::centralPoweredOn() {
    // Events from a central that was closed are ignored.
    if (!centralOpen_) {
        return;
    }
    poweredOn_ = true;
    // A scan starts only while a search is wanted and no connection exists; a failure text or Not
    // Connected leaves the central idle.
    if (state_.status() == kStarting && connection_ == Connection::None) {
        startScan(fretlightPeripheral_.empty() ? std::string() : std::string(kRescanService));
    }
}

void LeDiscovery::centralUnavailable(const std::string& reason) {
    if (!centralOpen_) {
        return;
    }
    fail(reason);
}

void LeDiscovery::peripheralDiscovered(const std::string& id, const std::string& localName) {
    if (!centralOpen_ || !isFretlightName(localName)) {
        return;
    }
    stopScanning();
    // The last matching device seen becomes the guitar, and the id checks in the other events
    // follow it.
    fretlightPeripheral_ = id;
    // Each id is recorded once, even across rescans.
    if (std::find(foundPeripherals_.begin(), foundPeripherals_.end(), id) ==
        foundPeripherals_.end()) {
        foundPeripherals_.push_back(id);
    }
    // A guitar seen before is connected again too: otherwise a rescan would find it and stop.
    if (connection_ == Connection::None) {
        connection_ = Connection::Connecting;
        transport_.connectPeripheral(id);
    }
}

void LeDiscovery::scanFinished() {
    scanning_ = false;
    // A scan that ends by itself before any connection, while still Starting, means no guitar
    // answered.
    if (centralOpen_ && connection_ == Connection::None && state_.status() == kStarting) {
        fail(kNoGuitar);
    }
}

void LeDiscovery::peripheralConnected(const std::string& id) {
    // A connection to any other id is ignored.
    if (id != fretlightPeripheral_) {
        return;
    }
    connection_ = Connection::Connected;
    // A fresh service is made for each connection, sharing the transport, the queue and the link
    // state.
    service_ = std::make_shared<BluetoothFretlightService>(id, transport_, fretlightQueue_, state_);
    if (std::find(connectedServices_.begin(), connectedServices_.end(), service_) ==
        connectedServices_.end()) {
        connectedServices_.push_back(service_);
    }
    service_->discoverFretlightServices();
}

void LeDiscovery::peripheralFailedToConnect(const std::string& id, const std::string& error) {
    qCWarning(lcFretlight) << "Attempted connection to peripheral" << id.c_str()
                           << "failed:" << error.c_str();
    if (id != fretlightPeripheral_) {
        return;
    }
    connection_ = Connection::None;
    // The link fails only while Starting; otherwise the status already says where the link stands.
    if (state_.status() == kStarting) {
        fail(kConnectFailed);
    }
}

void LeDiscovery::peripheralDisconnected(const std::string& id) {
    if (id != fretlightPeripheral_) {
        return; // a connection dropped on purpose, already forgotten
    }
    // The log reports the time from opening the central to the loss of the guitar.
    endTime_ = clock_.now();
    qCInfo(lcFretlight) << "Peripheral Disconnected!!!! after" << endTime_ - startTime_
                        << "Seconds.";
    connection_ = Connection::None; // already gone: nothing to cancel
    state_.setEnabled(false);       // "Not Connected."; switching on starts afresh
    disconnectPeripherals();
}

// ---- Peripheral events ----

void LeDiscovery::servicesDiscovered(const std::string& id,
                                     const std::vector<std::string>& services,
                                     const std::string& error) {
    // Only events for the current service's peripheral are forwarded.
    if (service_ && id == service_->peripheral()) {
        service_->servicesDiscovered(services, error);
    }
}

void LeDiscovery::characteristicsDiscovered(const std::string& id, const std::string& service,
                                            const std::vector<std::string>& characteristics,
                                            const std::string& error) {
    if (service_ && id == service_->peripheral()) {
        service_->characteristicsDiscovered(service, characteristics, error);
    }
}

void LeDiscovery::valueReceived(const std::string& id, const std::string& characteristic,
                                const std::vector<std::uint8_t>& value) {
    (void)id;
    // Values are only logged, as hex; the LED characteristic gets its own label.
    if (characteristic == kLedCharacteristic) {
        qCInfo(lcFretlight) << "Received Data" << hexForLog(value).c_str();
    } else {
        qCInfo(lcFretlight) << "Characteristic Data" << characteristic.c_str()
                            << hexForLog(value).c_str();
    }
}

} // namespace veltano
