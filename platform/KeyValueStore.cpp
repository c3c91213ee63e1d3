#include "platform/KeyValueStore.h"

#include <algorithm>
#include <cctype>

namespace veltano {

namespace {
// Lower-cases byte by byte; the unsigned char parameter keeps std::tolower defined for bytes above
// 127.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}
} // namespace

// A stored value wins over a default; the defaults mutex is taken only after read() has returned,
// so the two locks are never held together here.
std::optional<Value> KeyValueStore::object(const std::string& key) const {
    if (auto v = read(key)) {
        return v;
    }
    std::lock_guard lock(defaultsMutex_);
    if (const Value* d = defaults_.find(key)) {
        return *d;
    }
    return std::nullopt;
}

bool KeyValueStore::boolValue(const std::string& key) const {
    const auto v = object(key);
    if (!v) {
        return false;
    }
    if (v->isString()) {
        const std::string s = lower(*v->stringPtr());
        if (s == "true" || s == "yes") {
            return true;
        }
        // Any other string goes through toInt with fallback 0, and only a non-zero result reads
        // true.
        return v->toInt(0) != 0;
    }
    return v->boolOr(false);
}

std::int64_t KeyValueStore::integerValue(const std::string& key) const {
    const auto v = object(key);
    if (!v) {
        return 0;
    }
    if (v->isString()) {
        const std::string s = lower(*v->stringPtr());
        if (s == "true" || s == "yes") {
            return 1;
        }
    }
    return v->toInt(0);
}

double KeyValueStore::realValue(const std::string& key) const {
    const auto v = object(key);
    return v ? v->toDouble(0) : 0.0;
}

std::optional<std::string> KeyValueStore::stringValue(const std::string& key) const {
    const auto v = object(key);
    // Only strings and numbers convert; a bool or any other kind of value reads as nothing rather
    // than as text.
    if (!v || !(v->isString() || v->isNumber())) {
        return std::nullopt;
    }
    return v->toString();
}

// Later registrations overwrite earlier defaults key by key; keys absent from `defaults` keep
// their earlier default.
void KeyValueStore::registerDefaults(const Dict& defaults) {
    std::lock_guard lock(defaultsMutex_);
    for (const auto& [k, v] : defaults) {
        defaults_.set(k, v);
    }
}

std::optional<Value> MemoryKeyValueStore::read(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) {
        return std::nullopt;
    }
    return it->second;
}

void MemoryKeyValueStore::write(const std::string& key, const Value& value) {
    std::lock_guard lock(mutex_);
    values_[key] = value;
}

void MemoryKeyValueStore::remove(const std::string& key) {
    std::lock_guard lock(mutex_);
    values_.erase(key);
}

void MemoryKeyValueStore::removeAll() {
    std::lock_guard lock(mutex_);
    values_.clear();
}

bool MemoryKeyValueStore::synchronize() {
    std::lock_guard lock(mutex_);
    // Nothing is flushed; the count lets tests check how often a flush was asked for.
    ++syncs_;
    return true;
}

int MemoryKeyValueStore::syncCount() const {
    std::lock_guard lock(mutex_);
    return syncs_;
}

} // namespace veltano
