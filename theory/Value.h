#pragma once
// A property-list value tree: what the data tables and stored records are made of.
// Dictionaries keep the order of their source, so "first" and "last" entries are stable.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace veltano {

class Value;

class Dict {
public:
    using Entry = std::pair<std::string, Value>;

    const Value* find(std::string_view key) const;
    Value* find(std::string_view key);
    bool contains(std::string_view key) const { return find(key) != nullptr; }
    /// Replaces the value of an existing key in place, or appends a new entry.
    void set(std::string key, Value value);
    bool remove(std::string_view key);
    std::vector<std::string> keys() const;

    std::size_t size() const;
    bool empty() const;
    std::vector<Entry>::const_iterator begin() const;
    std::vector<Entry>::const_iterator end() const;
    const Entry& front() const;
    const Entry& back() const;

    bool operator==(const Dict& other) const;

private:
    std::vector<Entry> entries_;
};

struct Bytes {
    std::vector<std::uint8_t> data;
    bool operator==(const Bytes&) const = default;
};

struct Date {
    double secondsSince2001 = 0; // s, the property-list epoch
    bool operator==(const Date&) const = default;
};

class Value {
public:
    using Array = std::vector<Value>;
    enum class Type { Null, Bool, Integer, Real, String, Data, Date, Array, Dict };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : v_(b) {}
    Value(int i) : v_(std::int64_t{i}) {}
    Value(std::int64_t i) : v_(i) {}
    Value(double d) : v_(d) {}
    Value(const char* s) : v_(std::string(s)) {}
    Value(std::string s) : v_(std::move(s)) {}
    Value(std::string_view s) : v_(std::string(s)) {}
    Value(Bytes b) : v_(std::move(b)) {}
    Value(Date d) : v_(d) {}
    Value(Array a) : v_(std::move(a)) {}
    Value(Dict d) : v_(std::move(d)) {}

    Type type() const { return static_cast<Type>(v_.index()); }
    bool isNull() const { return type() == Type::Null; }
    bool isBool() const { return type() == Type::Bool; }
    bool isInteger() const { return type() == Type::Integer; }
    bool isReal() const { return type() == Type::Real; }
    bool isNumber() const { return isInteger() || isReal() || isBool(); }
    bool isString() const { return type() == Type::String; }
    bool isArray() const { return type() == Type::Array; }
    bool isDict() const { return type() == Type::Dict; }

    /// Integer value of a number, or of a string that starts with one ("12" reads 12); else the
    /// fallback.
    std::int64_t toInt(std::int64_t fallback = 0) const;
    /// Real value of a number or a numeric string (decimal point, whatever the locale); else the
    /// fallback.
    double toDouble(double fallback = 0) const;
    /// The text of a string value; numbers as their decimal text; anything else the fallback.
    std::string toString(std::string fallback = {}) const;

    const std::string* stringPtr() const { return std::get_if<std::string>(&v_); }
    const Array* arrayPtr() const { return std::get_if<Array>(&v_); }
    Array* arrayPtr() { return std::get_if<Array>(&v_); }
    const Dict* dictPtr() const { return std::get_if<Dict>(&v_); }
    Dict* dictPtr() { return std::get_if<Dict>(&v_); }
    bool boolOr(bool fallback) const;

    /// Dictionary lookup; a null value when this is not a dictionary or the key is missing.
    const Value& operator[](std::string_view key) const;
    /// Array element; a null value when this is not an array or the index is out of range.
    const Value& at(std::size_t index) const;
    std::size_t size() const;

    bool operator==(const Value& other) const { return v_ == other.v_; }

    static const Value& null();

private:
    std::variant<std::monostate, bool, std::int64_t, double, std::string, Bytes, Date, Array, Dict>
        v_;
};

// Dictionary members that need the complete value type.
inline std::size_t Dict::size() const {
    return entries_.size();
}
inline bool Dict::empty() const {
    return entries_.empty();
}
inline std::vector<Dict::Entry>::const_iterator Dict::begin() const {
    return entries_.begin();
}
inline std::vector<Dict::Entry>::const_iterator Dict::end() const {
    return entries_.end();
}
inline const Dict::Entry& Dict::front() const {
    return entries_.front();
}
inline const Dict::Entry& Dict::back() const {
    return entries_.back();
}

/// The integers of an array value (each element read with toInt); empty for anything else.
std::vector<int> intList(const Value& v);
/// The strings of an array value (non-strings skipped); empty for anything else.
std::vector<std::string> stringList(const Value& v);

} // namespace veltano
