/*
 * Holds the user's link switch in an atomic, and the status text and its failure flag under a
 * mutex. Every status change is posted on the notification center, with the text as the object.
 * setEnabled drives the discovery service found by name: switching off stops its scan and drops
 * the guitar, and switching on from an idle status starts a search. callbacks() hands these same
 * operations to the link as closures that each hold a shared pointer to this object.
 */
#include "fretlight/FretlightLinkStatus.h"

#include "core/NotificationNames.h"
#include "core/ServiceRegistry.h"
#include "core/Services.h"
#include "core/VeltanoSharedData.h"
#include "platform/NotificationCenter.h"

namespace veltano {

namespace {
constexpr const char* kServiceName = "fretlightLinkStatus";
}

FretlightLinkStatus::FretlightLinkStatus(NotificationCenter& center, ServiceRegistry& services)
    : center_(center), services_(services) {}

std::shared_ptr<FretlightLinkStatus> FretlightLinkStatus::of(VeltanoSharedData& shared) {
    VeltanoSharedData* s = &shared;
    // The factory makes the state on first use, and later calls share the registered one. The raw
    // pointer capture relies on the shared object outliving the factory.
    return shared.services().service<FretlightLinkStatus>(kServiceName, [s] {
        return std::make_shared<FretlightLinkStatus>(s->notifications(), s->services());
    });
}

bool FretlightLinkStatus::isOn(VeltanoSharedData& shared) {
    // existing() does not create a state, so before any call to of() the link reads as off.
    const auto state = shared.services().existing<FretlightLinkStatus>(kServiceName);
    return state && state->enabled();
}

void FretlightLinkStatus::setEnabled(bool on) {
    const bool was = enabled_;
    if (!on) {
        // Stored first: the discovery, told to disconnect, must see the link as off.
        enabled_ = false;
        if (was) {
            if (auto discovery = services_.service<FretlightDiscovery>("fretlightDiscovery")) {
                discovery->stopScanning();
                discovery->disconnectPeripherals();
            }
        }
        setStatus(kNotConnected);
    } else if (!was && idle()) {
        setStatus(kStarting);
        if (auto discovery = services_.service<FretlightDiscovery>("fretlightDiscovery")) {
            discovery->discoverPeripherals();
        }
    }
    enabled_ = on;
}

std::string FretlightLinkStatus::status() const {
    std::lock_guard lock(mutex_);
    return status_;
}

void FretlightLinkStatus::setStatus(const std::string& text) {
    {
        std::lock_guard lock(mutex_);
        status_ = text;
        // A plain status clears the failure flag, so idle() then depends only on whether the text
        // is Not Connected.
        failed_ = false;
    }
    post(text);
}

void FretlightLinkStatus::setFailure(const std::string& text) {
    {
        std::lock_guard lock(mutex_);
        status_ = text;
        failed_ = true;
    }
    post(text);
}

bool FretlightLinkStatus::idle() const {
    std::lock_guard lock(mutex_);
    return status_ == kNotConnected || failed_;
}

FretlightLinkState FretlightLinkStatus::callbacks() {
    // shared_from_this needs this object to be owned by a shared_ptr already, as of() makes it;
    // each closure keeps it alive.
    auto self = shared_from_this();
    FretlightLinkState state;
    state.enabled = [self] { return self->enabled(); };
    state.setEnabled = [self](bool on) { self->setEnabled(on); };
    state.status = [self] { return self->status(); };
    state.setStatus = [self](const std::string& text) { self->setStatus(text); };
    state.setFailure = [self](const std::string& text) { self->setFailure(text); };
    return state;
}

void FretlightLinkStatus::post(const std::string& text) {
    center_.post(notify::kBluetoothStatusChanged, text);
}

} // namespace veltano
