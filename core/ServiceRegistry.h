#pragma once
// Long-lived services made on first request by a registered factory and kept for the life of the
// process. Concurrent first requests make exactly one instance.

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace veltano {

class ServiceRegistry {
public:
    template <typename T>
    void registerFactory(const std::string& name, std::function<std::shared_ptr<T>()> factory) {
        std::lock_guard lock(mutex_);
        slots_[name].factory = [f = std::move(factory)]() -> std::any { return f(); };
    }

    /// The service, made on first request; null when no factory is registered (the service is
    /// not part of this build) or the factory made none.
    template <typename T> std::shared_ptr<T> service(const std::string& name) {
        std::unique_lock lock(mutex_);
        auto it = slots_.find(name);
        if (it == slots_.end()) {
            return nullptr;
        }
        Slot& slot = it->second;
        if (!slot.made) {
            // Made under the lock: a second caller waits and gets the same instance.
            slot.instance = slot.factory ? slot.factory() : std::any();
            slot.made = true;
        }
        const auto* p = std::any_cast<std::shared_ptr<T>>(&slot.instance);
        return p ? *p : nullptr;
    }

    /// The service, made on first request by the registered factory or, when none is registered,
    /// by `fallback`, for a part that keeps its own state among the services.
    template <typename T>
    std::shared_ptr<T> service(const std::string& name,
                               const std::function<std::shared_ptr<T>()>& fallback) {
        std::lock_guard lock(mutex_);
        Slot& slot = slots_[name];
        if (!slot.factory) {
            slot.factory = [fallback]() -> std::any { return fallback(); };
        }
        return service<T>(name);
    }

    /// The instance if it was already made.
    template <typename T> std::shared_ptr<T> existing(const std::string& name) const {
        std::lock_guard lock(mutex_);
        auto it = slots_.find(name);
        if (it == slots_.end() || !it->second.made) {
            return nullptr;
        }
        const auto* p = std::any_cast<std::shared_ptr<T>>(&it->second.instance);
        return p ? *p : nullptr;
    }

private:
    struct Slot {
        std::function<std::any()> factory;
        std::any instance;
        bool made = false;
    };
    mutable std::recursive_mutex mutex_; // a factory may ask for another service
    std::map<std::string, Slot> slots_;
};

} // namespace veltano
