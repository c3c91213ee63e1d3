#pragma once
// The persistent per-user key-value store: typed reads over stored values, with registered defaults
// as an in-memory layer underneath.

#include "theory/Value.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace veltano {

class KeyValueStore {
public:
    virtual ~KeyValueStore() = default;

    /// The stored value, else the registered default, else nothing.
    std::optional<Value> object(const std::string& key) const;
    bool hasKey(const std::string& key) const { return object(key).has_value(); }

    /// Typed reads in the manner of a defaults database: numbers, numeric strings, "true"/"yes".
    /// A missing or unreadable value reads false, 0 or the empty string.
    bool boolValue(const std::string& key) const;
    std::int64_t integerValue(const std::string& key) const;
    double realValue(const std::string& key) const;
    std::optional<std::string> stringValue(const std::string& key) const;

    void setObject(const std::string& key, const Value& value) { write(key, value); }
    void setBool(const std::string& key, bool v) { write(key, Value(v)); }
    void setInteger(const std::string& key, std::int64_t v) { write(key, Value(v)); }
    void setReal(const std::string& key, double v) { write(key, Value(v)); }
    void setString(const std::string& key, const std::string& v) { write(key, Value(v)); }

    virtual void remove(const std::string& key) = 0;
    /// Removes every stored value (registered defaults stay).
    virtual void removeAll() = 0;
    /// Flushes to persistent storage; false when that failed.
    virtual bool synchronize() = 0;
    /// False when the store could not be opened; writes then change nothing persistent.
    virtual bool isPersistent() const = 0;

    void registerDefaults(const Dict& defaults);

protected:
    virtual std::optional<Value> read(const std::string& key) const = 0;
    virtual void write(const std::string& key, const Value& value) = 0;

private:
    mutable std::mutex defaultsMutex_;
    Dict defaults_;
};

/// Test fake: values in memory, counting synchronisations.
class MemoryKeyValueStore : public KeyValueStore {
public:
    void remove(const std::string& key) override;
    void removeAll() override;
    bool synchronize() override;
    bool isPersistent() const override { return true; }
    int syncCount() const;
    /// Puts a raw value in place without going through a setter (for damaged-store tests).
    void inject(const std::string& key, const Value& v) { write(key, v); }

protected:
    std::optional<Value> read(const std::string& key) const override;
    void write(const std::string& key, const Value& value) override;

private:
    mutable std::mutex mutex_;
    std::map<std::string, Value> values_;
    int syncs_ = 0;
};

} // namespace veltano
