#pragma once
// Named events to observers. An observer holds the token its registration returned; dropping the
// token removes the observer, and once the token's destructor has returned the callback never runs
// again (a destroyed screen is never called).

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace veltano {

class TaskQueue;

struct Notification {
    std::string name;
    std::any object;
    std::map<std::string, std::string> userInfo;
};

class NotificationCenter {
public:
    using Callback = std::function<void(const Notification&)>;

    class Token {
    public:
        Token() = default;
        ~Token() { reset(); }
        Token(Token&&) noexcept = default;
        Token& operator=(Token&& other) noexcept {
            if (this != &other) {
                reset();
                entry_ = std::move(other.entry_);
            }
            return *this;
        }
        void reset();
        explicit operator bool() const { return entry_ != nullptr; }

    private:
        friend class NotificationCenter;
        struct Entry;
        explicit Token(std::shared_ptr<Entry> e) : entry_(std::move(e)) {}
        std::shared_ptr<Entry> entry_;
    };

    NotificationCenter() = default;
    /// The process-wide centre.
    static NotificationCenter& defaultCenter();

    [[nodiscard]] Token addObserver(const std::string& name, Callback callback);
    /// Delivers to every observer of the name, on the calling thread, in registration order.
    void post(const Notification& n);
    void post(const std::string& name, std::any object = {}) {
        post(Notification{name, std::move(object), {}});
    }
    /// Delivers later on the given queue (for example the main queue).
    void postOn(TaskQueue& queue, Notification n);
    int observerCount(const std::string& name) const;
    /// Told of the name whenever an observer is added (on the adding thread), so a source of
    /// events can sleep while nobody listens.
    void setObserverAddedHandler(std::function<void(const std::string&)> handler);

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::vector<std::weak_ptr<Token::Entry>>> observers_;
    std::function<void(const std::string&)> observerAdded_;
};

} // namespace veltano
