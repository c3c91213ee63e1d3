/*
 * Runs the discovery handshake for one guitar and paces its LED writes. A services reply that
 * lists the LED service leads to a characteristics request; a reply that lists the LED
 * characteristic marks the service ready and queues the greeting frames. Frames wait in the
 * Sender's deque under its mutex, and the `scheduled` flag keeps at most one `run` task posted at
 * a time. Each `run` writes one frame outside the lock and posts itself again while frames remain.
 * `reset`, which the destructor also calls, clears `live` so the sender stops, and tasks hold only
 * a weak pointer, so they lapse once the service is destroyed.
 */
#include "fretlight/BluetoothFretlightService.h"

#include "fretlight/FretlightLog.h"
#include "fretlight/FretlightTransport.h"
#include "platform/MediaClock.h"
#include "platform/TaskQueue.h"

#include <algorithm>
#include <deque>
#include <mutex>

namespace veltano {

using namespace fretlight;

/// The state the queued write tasks reach; they hold it weakly, so a task that runs after the
/// service has gone does nothing.
struct BluetoothFretlightService::Sender {
    Sender(FretlightTransport& t, TaskQueue& q, std::string id) : transport(t), queue(q), id(id) {}

    FretlightTransport& transport;
    TaskQueue& queue;
    const std::string id;
    std::mutex mutex;
    std::deque<Frame> waiting;
    bool scheduled = false; // a write task is on the queue
    // Cleared only by `reset` and never set again, so a reset service neither accepts nor writes
    // another frame.
    bool live = true;
    double lastWrite = -1.0; // s on the media clock

    /// Runs on the Fretlight queue: one write, then the next no sooner than 15 ms later.
    static void run(const std::weak_ptr<Sender>& weak) {
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        std::unique_lock lock(self->mutex);
        if (!self->live || self->waiting.empty()) {
            self->scheduled = false;
            return;
        }
        const double now = self->queue.clock().now();
        // Time still to wait before the next write is allowed; the first write waits nothing. For
        // example, with lastWrite 1.000 s and now 1.010 s, the wait is 0.005 s, so the task posts
        // itself again for then.
        const double wait = self->lastWrite < 0 ? 0 : self->lastWrite + kMinimumWriteSpacing - now;
        // The small tolerance keeps a task that runs right on its due time from posting itself
        // again for a rounding-sized wait.
        if (wait > 1e-9) {
            self->queue.postAfter(wait, [weak] { run(weak); });
            return;
        }
        const Frame frame = self->waiting.front();
        self->waiting.pop_front();
        self->lastWrite = now;
        // The frame is already copied out, so the lock is released for the write itself and
        // `writeFretLightData` callers are not held up by the transport.
        lock.unlock();
        const std::vector<std::uint8_t> value(frame.begin(), frame.end());
        if (!self->transport.writeWithoutResponse(self->id, kLedService, kLedCharacteristic,
                                                  value)) {
            qCWarning(lcFretlight) << "Failed to write Data....." << hexForLog(value).c_str();
        }
        lock.lock();
        // A write has just gone out, so the next task is posted a full spacing later rather than
        // at once.
        if (self->live && !self->waiting.empty()) {
            self->queue.postAfter(kMinimumWriteSpacing, [weak] { run(weak); });
        } else {
            // With the flag cleared, the next `writeFretLightData` posts a fresh task.
            self->scheduled = false;
        }
    }
};

BluetoothFretlightService::BluetoothFretlightService(std::string peripheral,
                                                     FretlightTransport& transport,
                                                     TaskQueue& fretlightQueue,
                                                     FretlightLinkState& state)
    : peripheral_(std::move(peripheral)), transport_(transport), state_(state),
      sender_(std::make_shared<Sender>(transport, fretlightQueue, peripheral_)) {}

BluetoothFretlightService::~BluetoothFretlightService() {
    reset();
}

void BluetoothFretlightService::discoverFretlightServices() {
    transport_.discoverServices(peripheral_);
}

void BluetoothFretlightService::servicesDiscovered(const std::vector<std::string>& services,
                                                   const std::string& error) {
    // Repeated service replies are ignored once the LED service is found. A reply without it
    // leaves `discovered_` false, so a later reply can still succeed.
    if (discovered_) {
        return;
    }
    if (!error.empty()) {
        qCWarning(lcFretlight) << "Peripheral discovered Services Issue:" << error.c_str();
        return;
    }
    if (std::find(services.begin(), services.end(), kLedService) == services.end()) {
        return;
    }
    discovered_ = true;
    state_.setStatus("Found Service");
    transport_.discoverCharacteristics(peripheral_, kLedService);
}

void BluetoothFretlightService::characteristicsDiscovered(
    const std::string& service, const std::vector<std::string>& characteristics,
    const std::string& error) {
    if (!error.empty()) {
        qCWarning(lcFretlight) << "Error With Characteristics" << error.c_str();
        return;
    }
    // The `ready_` test makes a repeated characteristics reply neither re-enable the link nor send
    // the greeting twice.
    if (service != kLedService || ready_ ||
        std::find(characteristics.begin(), characteristics.end(), kLedCharacteristic) ==
            characteristics.end()) {
        return;
    }
    ready_ = true;
    state_.setEnabled(true);
    state_.setStatus("Connected to Fretlight!");
    // `ready_` is set first because `writeFretLightData` drops every frame until it is true.
    for (const Frame& frame : kGreeting) {
        writeFretLightData(frame);
    }
}

int BluetoothFretlightService::writeFretLightData(const Frame& frame) {
    if (!ready_) {
        qCWarning(lcFretlight) << "Failed to write Data: the guitar's LED interface is not known";
        return 0;
    }
    std::lock_guard lock(sender_->mutex);
    if (!sender_->live) {
        return 0;
    }
    // When the backlog is full, the oldest waiting frame is evicted: with 64 waiting, the 65th
    // pushes out the front one.
    if (sender_->waiting.size() >= kMaxWaiting) {
        sender_->waiting.pop_front();
    }
    sender_->waiting.push_back(frame);
    // A task is posted only when none is pending. A task already posted or reposted by `run` will
    // pick this frame up in order.
    if (!sender_->scheduled) {
        sender_->scheduled = true;
        std::weak_ptr<Sender> weak = sender_;
        sender_->queue.post([weak] { Sender::run(weak); });
    }
    return 0;
}

void BluetoothFretlightService::reset() {
    // `ready_` is cleared before the lock is taken. From then on, new frames are refused at the
    // first check.
    ready_ = false;
    std::lock_guard lock(sender_->mutex);
    sender_->live = false;
    sender_->waiting.clear();
}

double BluetoothFretlightService::timeofLast() const {
    std::lock_guard lock(sender_->mutex);
    return sender_->lastWrite;
}

} // namespace veltano
