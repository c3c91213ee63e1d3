/*
 * Simulates the guitar's side of the Bluetooth link in the same process. Each transport call
 * checks and changes local flags, then reports its outcome through emit, which posts it to the
 * given TaskQueue. The listener therefore hears of it later, never inside the call, and not at all
 * once the object is gone. Connection and LED state sit behind mutex_ because writes arrive from
 * another thread. Each accepted write is logged with its media-clock time and decoded into the
 * grid, which the test-facing getters read back as copies.
 */
#include "fretlight/SimulatedFretlight.h"

#include "platform/MediaClock.h"
#include "platform/TaskQueue.h"

#include <algorithm>

namespace veltano {

using namespace fretlight;

SimulatedFretlight::SimulatedFretlight(TaskQueue& events, const MediaClock& clock,
                                       std::string advertisedName)
    : events_(events), clock_(clock), name_(std::move(advertisedName)) {}

// Posted tasks hold only a weak copy of this flag, so any task still queued sees false or an
// expired pointer and does not touch this object.
SimulatedFretlight::~SimulatedFretlight() {
    *alive_ = false;
}

void SimulatedFretlight::emit(std::function<void(FretlightTransportListener&)> event) {
    // A weak copy keeps the task from holding the flag alive. The captured this is dereferenced
    // only while the flag is still true.
    std::weak_ptr<bool> alive = alive_;
    events_.post([this, alive, event = std::move(event)] {
        // The listener is read when the task runs, not when it is posted. A listener set in
        // between still gets the event, and a null listener drops it.
        if (const auto a = alive.lock(); a && *a && listener_) {
            event(*listener_);
        }
    });
}

void SimulatedFretlight::setListener(FretlightTransportListener* listener) {
    listener_ = listener;
}

void SimulatedFretlight::openCentral() {
    // centralOpen_ stays false here, so a later startScan or connectPeripheral does nothing or
    // fails.
    if (!adapterPresent_) {
        emit([](FretlightTransportListener& l) {
            l.centralUnavailable("No Bluetooth adapter found.");
        });
        return;
    }
    centralOpen_ = true;
    emit([](FretlightTransportListener& l) { l.centralPoweredOn(); });
}

void SimulatedFretlight::closeCentral() {
    centralOpen_ = false;
    // Clearing scanning_ also cancels a scanFinished task that is still queued. No disconnect
    // event is sent for the dropped connection.
    scanning_ = false;
    std::lock_guard lock(mutex_);
    connected_ = false;
}

void SimulatedFretlight::startScan(const std::string& serviceFilter) {
    if (!centralOpen_) {
        return;
    }
    scanning_ = true;
    // Discovery is offered only for an empty filter or kRescanService. Any other filter gets no
    // device, but the scan still finishes.
    const bool offered = serviceFilter.empty() || serviceFilter == kRescanService;
    if (guitarOn_ && offered) {
        // Copied so the queued task does not read name_ later.
        const std::string name = name_;
        emit(
            [name](FretlightTransportListener& l) { l.peripheralDiscovered(kPeripheralId, name); });
    }
    // A real scan ends after its timeout; here every device has answered at once.
    emit([this](FretlightTransportListener& l) {
        // Checked when the task runs, so stopScan or closeCentral before then suppresses
        // scanFinished.
        if (scanning_) {
            scanning_ = false;
            l.scanFinished();
        }
    });
}

void SimulatedFretlight::stopScan() {
    scanning_ = false;
}

void SimulatedFretlight::connectPeripheral(const std::string& id) {
    // Any unmet condition, such as a closed central, a wrong id or the guitar switched off, gives
    // the same failure event for the id asked for.
    if (!centralOpen_ || id != kPeripheralId || !guitarOn_) {
        emit([id](FretlightTransportListener& l) {
            l.peripheralFailedToConnect(id, "The device is not in range.");
        });
        return;
    }
    {
        std::lock_guard lock(mutex_);
        connected_ = true;
        // Counts every successful connect, reconnects included, and is never reset.
        ++connections_;
    }
    emit([id](FretlightTransportListener& l) { l.peripheralConnected(id); });
}

void SimulatedFretlight::disconnectPeripheral(const std::string& id) {
    bool was = false;
    {
        std::lock_guard lock(mutex_);
        was = connected_;
        connected_ = false;
    }
    // Only a real drop is reported, so repeated calls emit one peripheralDisconnected.
    if (was) {
        emit([id](FretlightTransportListener& l) { l.peripheralDisconnected(id); });
    }
}

void SimulatedFretlight::discoverServices(const std::string& id) {
    // Answered whatever the connection state: a second fixed service beside kLedService.
    emit([id](FretlightTransportListener& l) {
        l.servicesDiscovered(id, {"0000180A-0000-1000-8000-00805F9B34FB", kLedService}, {});
    });
}

void SimulatedFretlight::discoverCharacteristics(const std::string& id,
                                                 const std::string& service) {
    std::vector<std::string> found;
    // Other services get an empty list and no error text.
    if (service == kLedService) {
        found = {kLedCharacteristic};
    }
    emit([id, service, found](FretlightTransportListener& l) {
        l.characteristicsDiscovered(id, service, found, {});
    });
}

bool SimulatedFretlight::writeWithoutResponse(const std::string& id, const std::string& service,
                                              const std::string& characteristic,
                                              const std::vector<std::uint8_t>& value) {
    std::function<void()> changed;
    {
        std::lock_guard lock(mutex_);
        // Rejected writes return false and are not logged.
        if (!connected_ || id != kPeripheralId || service != kLedService ||
            characteristic != kLedCharacteristic) {
            return false;
        }
        Frame frame{};
        // Shorter values are zero-padded and longer ones cut to the frame size. The write is
        // logged before any length or bank check.
        std::copy_n(value.begin(), std::min(value.size(), frame.size()), frame.begin());
        writes_.push_back({clock_.now(), frame});
        // The firmware takes banks 1 to 3 and ignores anything else.
        const int bank = frame[6] - 1;
        // Bad-length or bad-bank frames count as accepted but leave the LEDs as they were.
        if (value.size() != frame.size() || bank < 0 || bank >= kBanks) {
            return true;
        }
        for (int i = 0; i < 48; ++i) {
            // Bit i of bytes 0 to 5 lights string i % 6 on fret bank * 8 + 7 - i / 6, so a bank
            // covers 8 frets, nearest the nut last. With frame[6] = 1, bank 0: i = 0 is string 0
            // fret 7, and i = 47 is string 5 fret 0. With frame[6] = 3, bank 2: i = 0 gives fret
            // 23, which is dropped if it is at or past kFrets. Every bit is assigned, so each
            // frame both sets and clears its bank.
            const int fret = bank * 8 + 7 - i / 6;
            if (fret < kFrets) {
                grid_[i % 6][fret] = (frame[i / 8] >> (i % 8)) & 1;
            }
        }
        // Copied under the lock but called after it is released, so the listener may call grid()
        // or lit() without deadlocking on the non-recursive mutex. It runs after every full-size
        // frame with a valid bank, whether or not a bit differs.
        changed = changed_;
    }
    if (changed) {
        changed();
    }
    return true;
}

void SimulatedFretlight::setGuitarOn(bool on) {
    guitarOn_ = on;
    if (!on) {
        // Emits a disconnect only if connected. Switching the guitar back on does not reconnect.
        disconnectPeripheral(kPeripheralId);
        std::lock_guard lock(mutex_);
        grid_ = {};
    }
}

void SimulatedFretlight::sendFromGuitar(const std::vector<std::uint8_t>& bytes) {
    // Sent whatever the connection state.
    emit([bytes](FretlightTransportListener& l) {
        l.valueReceived(kPeripheralId, kLedCharacteristic, bytes);
    });
}

void SimulatedFretlight::setChangeListener(std::function<void()> listener) {
    std::lock_guard lock(mutex_);
    changed_ = std::move(listener);
}

SimulatedFretlight::Grid SimulatedFretlight::grid() const {
    std::lock_guard lock(mutex_);
    return grid_;
}

bool SimulatedFretlight::lit(int stringPosition, int fret) const {
    // Out-of-range positions give false without taking the lock.
    if (stringPosition < 0 || stringPosition >= kStrings || fret < 0 || fret >= kFrets) {
        return false;
    }
    std::lock_guard lock(mutex_);
    return grid_[stringPosition][fret];
}

int SimulatedFretlight::litCount() const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const auto& row : grid_) {
        n += static_cast<int>(std::count(row.begin(), row.end(), true));
    }
    return n;
}

std::vector<SimulatedFretlight::Write> SimulatedFretlight::writes() const {
    std::lock_guard lock(mutex_);
    // Returns a copy, so the caller's snapshot does not change with later writes.
    return writes_;
}

void SimulatedFretlight::clearWrites() {
    std::lock_guard lock(mutex_);
    writes_.clear();
}

bool SimulatedFretlight::connected() const {
    std::lock_guard lock(mutex_);
    return connected_;
}

int SimulatedFretlight::connections() const {
    std::lock_guard lock(mutex_);
    return connections_;
}

} // namespace veltano
