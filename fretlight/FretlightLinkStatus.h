#pragma once
// Whether the user has switched the Fretlight link on, and the status line that says where it
// stands ("Not Connected.", "Starting...", "Connected to Fretlight!" or why it could not start).
// Switching on from an idle link starts a search; switching off stops the search and drops the
// connection, so the next switch on connects afresh. Every status is posted
// (`notify::kBluetoothStatusChanged`, object: the text). There is one state per shared object,
// kept among its services; any thread may read it.

#include "fretlight/FretlightLinkState.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

namespace veltano {

class NotificationCenter;
class ServiceRegistry;
class VeltanoSharedData;

class FretlightLinkStatus : public std::enable_shared_from_this<FretlightLinkStatus> {
public:
    static constexpr const char* kNotConnected = "Not Connected.";
    static constexpr const char* kStarting = "Starting...";

    FretlightLinkStatus(NotificationCenter& center, ServiceRegistry& services);

    /// The shared object's link state, made on first use.
    static std::shared_ptr<FretlightLinkStatus> of(VeltanoSharedData& shared);
    /// Whether the shared object's link is switched on (off while nothing asked for the state).
    static bool isOn(VeltanoSharedData& shared);

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    std::string status() const;
    void setStatus(const std::string& text);
    /// A status that says why the link could not start ("No Bluetooth adapter found."); switching
    /// on again tries again.
    void setFailure(const std::string& text);
    /// Not connected, or stopped by a failure: a switch on starts a search.
    bool idle() const;
    /// The state as the link and the screens read and change it; it keeps this object alive.
    FretlightLinkState callbacks();

private:
    void post(const std::string& text);

    NotificationCenter& center_;
    ServiceRegistry& services_;
    std::atomic<bool> enabled_{false};
    mutable std::mutex mutex_;
    std::string status_ = kNotConnected; // guarded by mutex_
    bool failed_ = false;                // the status is a failure's text; guarded by mutex_
};

} // namespace veltano
