/*
 * Observers are stored as weak pointers to entries whose strong owner is the caller's Token, so
 * dropping the token both unregisters the observer and stops its calls. post copies the live
 * entries under the centre's mutex, then calls each one outside that mutex under the entry's own
 * recursive mutex. Token::reset takes that same mutex before clearing alive, so it waits out a
 * callback already running. The recursive mutex lets a callback reset its own token.
 */
#include "platform/NotificationCenter.h"

#include "platform/TaskQueue.h"

#include <algorithm>

namespace veltano {

struct NotificationCenter::Token::Entry {
    std::recursive_mutex callMutex; // held while the callback runs; the token's reset waits on it
    bool alive = true;
    Callback callback;
};

void NotificationCenter::Token::reset() {
    if (!entry_) {
        return;
    }
    {
        std::lock_guard lock(entry_->callMutex);
        entry_->alive = false;
    }
    entry_.reset();
}

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter center;
    return center;
}

NotificationCenter::Token NotificationCenter::addObserver(const std::string& name,
                                                          Callback callback) {
    auto entry = std::make_shared<Token::Entry>();
    entry->callback = std::move(callback);
    std::unique_lock lock(mutex_);
    auto& list = observers_[name];
    // Expired entries for a name are pruned only here, when that name gains an observer.
    list.erase(std::remove_if(list.begin(), list.end(), [](const auto& w) { return w.expired(); }),
               list.end());
    list.push_back(entry);
    auto added = observerAdded_;
    // The handler is copied and called after unlocking, so it may add observers or post without
    // locking mutex_ a second time.
    lock.unlock();
    if (added) {
        added(name);
    }
    return Token(entry);
}

void NotificationCenter::post(const Notification& n) {
    std::vector<std::shared_ptr<Token::Entry>> targets;
    {
        std::lock_guard lock(mutex_);
        auto it = observers_.find(n.name);
        if (it == observers_.end()) {
            return;
        }
        for (const auto& w : it->second) {
            if (auto e = w.lock()) {
                targets.push_back(std::move(e));
            }
        }
    }
    for (const auto& e : targets) {
        std::lock_guard lock(e->callMutex);
        if (e->alive) {
            e->callback(n);
        }
    }
}

void NotificationCenter::postOn(TaskQueue& queue, Notification n) {
    // The notification is moved into the task; `this` is captured raw, so the centre must outlive
    // the task.
    queue.post([this, n = std::move(n)] { post(n); });
}

void NotificationCenter::setObserverAddedHandler(std::function<void(const std::string&)> handler) {
    std::lock_guard lock(mutex_);
    observerAdded_ = std::move(handler);
}

int NotificationCenter::observerCount(const std::string& name) const {
    std::lock_guard lock(mutex_);
    auto it = observers_.find(name);
    if (it == observers_.end()) {
        return 0;
    }
    return static_cast<int>(std::count_if(it->second.begin(), it->second.end(),
                                          [](const auto& w) { return !w.expired(); }));
}

} // namespace veltano
