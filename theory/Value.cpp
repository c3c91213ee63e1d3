/*
 * Reads and looks up values in the property-list tree. Dict keeps its entries in a vector searched
 * linearly, so the source order survives lookups and updates. The Value conversions coerce between
 * scalar kinds and fall back to a caller-given value. Lookups return one shared static null
 * instead of failing, so they can be chained without checks. intList and stringList flatten array
 * values into plain vectors.
 */
#include "theory/Value.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace veltano {

// A linear scan, so the cost grows with the entry count; the first matching key wins.
const Value* Dict::find(std::string_view key) const {
    for (const auto& e : entries_) {
        if (e.first == key) {
            return &e.second;
        }
    }
    return nullptr;
}

Value* Dict::find(std::string_view key) {
    for (auto& e : entries_) {
        if (e.first == key) {
            return &e.second;
        }
    }
    return nullptr;
}

// Replacing in place keeps the key at its original position. Because this is the only way entries
// are added, a key never appears twice.
void Dict::set(std::string key, Value value) {
    if (Value* existing = find(key)) {
        *existing = std::move(value);
        return;
    }
    entries_.emplace_back(std::move(key), std::move(value));
}

// Keys are unique, so erasing the first match removes the key entirely; returns false when it is
// absent.
bool Dict::remove(std::string_view key) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->first == key) {
            entries_.erase(it);
            return true;
        }
    }
    return false;
}

std::vector<std::string> Dict::keys() const {
    std::vector<std::string> out;
    out.reserve(entries_.size());
    for (const auto& e : entries_) {
        out.push_back(e.first);
    }
    return out;
}

// Since keys are unique, equal sizes plus each key found with an equal value means both hold the
// same entries.
bool Dict::operator==(const Dict& other) const {
    // Records compare by content; key order is a matter of presentation.
    if (size() != other.size()) {
        return false;
    }
    for (const auto& e : entries_) {
        const Value* v = other.find(e.first);
        if (!v || !(*v == e.second)) {
            return false;
        }
    }
    return true;
}

namespace {

// Only leading whitespace is dropped; from_chars stops at the first character it cannot use
// anyway.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() &&
           (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r')) {
        s.remove_prefix(1);
    }
    return s;
}

// from_chars rejects a leading '+', so it is stripped first. Parsing stops at the first non-digit:
// "12abc" reads 12, "1.5" reads 1 and "1e30" reads 1. Empty text, "abc" and values too large for
// int64 give nothing.
std::optional<std::int64_t> leadingInt(std::string_view s) {
    s = trimmed(s);
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
    }
    std::int64_t out = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    if (ec != std::errc()) {
        return std::nullopt;
    }
    return out;
}

std::optional<double> leadingDouble(std::string_view s) {
    s = trimmed(s);
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
    }
    double out = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    if (ec != std::errc()) {
        return std::nullopt;
    }
    return out;
}

// The bounds sit just inside the int64 range, so the cast cannot overflow; infinities saturate and
// NaN reads 0.
std::int64_t clampToInt64(double d) {
    if (std::isnan(d)) {
        return 0;
    }
    if (d >= 9.2e18) {
        return std::numeric_limits<std::int64_t>::max();
    }
    if (d <= -9.2e18) {
        return std::numeric_limits<std::int64_t>::min();
    }
    return static_cast<std::int64_t>(d);
}

} // namespace

// A string is tried as an integer first and only then as a real. So "3.9" reads 3, ".5" fails the
// integer parse and reads 0 through the double, and "99999999999999999999" overflows int64 and
// saturates to the maximum.
std::int64_t Value::toInt(std::int64_t fallback) const {
    switch (type()) {
    case Type::Bool:
        return std::get<bool>(v_) ? 1 : 0;
    case Type::Integer:
        return std::get<std::int64_t>(v_);
    case Type::Real:
        return clampToInt64(std::get<double>(v_));
    case Type::String: {
        const auto& s = std::get<std::string>(v_);
        if (auto i = leadingInt(s)) {
            return *i;
        }
        if (auto d = leadingDouble(s)) {
            return clampToInt64(*d);
        }
        return fallback;
    }
    default:
        return fallback;
    }
}

double Value::toDouble(double fallback) const {
    switch (type()) {
    case Type::Bool:
        return std::get<bool>(v_) ? 1.0 : 0.0;
    case Type::Integer:
        return static_cast<double>(std::get<std::int64_t>(v_));
    case Type::Real:
        return std::get<double>(v_);
    case Type::String: {
        if (auto d = leadingDouble(std::get<std::string>(v_))) {
            return *d;
        }
        return fallback;
    }
    default:
        return fallback;
    }
}

// to_chars writes the shortest text that reads back to the same double, which fits the 64-byte
// buffer. Null, data, dates, arrays and dicts give the fallback.
std::string Value::toString(std::string fallback) const {
    switch (type()) {
    case Type::String:
        return std::get<std::string>(v_);
    case Type::Integer:
        return std::to_string(std::get<std::int64_t>(v_));
    case Type::Real: {
        char buf[64];
        auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, std::get<double>(v_));
        return ec == std::errc() ? std::string(buf, ptr) : fallback;
    }
    case Type::Bool:
        return std::get<bool>(v_) ? "true" : "false";
    default:
        return fallback;
    }
}

bool Value::boolOr(bool fallback) const {
    if (isBool()) {
        return std::get<bool>(v_);
    }
    if (isInteger() || isReal()) {
        return toInt() != 0;
    }
    return fallback;
}

// A function-local static is built once, and the language makes its initialisation thread-safe;
// the returned reference lasts for the whole program.
const Value& Value::null() {
    static const Value kNull;
    return kNull;
}

const Value& Value::operator[](std::string_view key) const {
    if (const Dict* d = dictPtr()) {
        if (const Value* v = d->find(key)) {
            return *v;
        }
    }
    return null();
}

const Value& Value::at(std::size_t index) const {
    if (const Array* a = arrayPtr(); a && index < a->size()) {
        return (*a)[index];
    }
    return null();
}

std::size_t Value::size() const {
    if (const Array* a = arrayPtr()) {
        return a->size();
    }
    if (const Dict* d = dictPtr()) {
        return d->size();
    }
    return 0;
}

// Unlike stringList, a non-numeric element becomes 0 rather than being skipped, so the output
// matches the array's length. Out-of-range values clamp, e.g. 5000000000 becomes INT_MAX.
std::vector<int> intList(const Value& v) {
    std::vector<int> out;
    if (const auto* a = v.arrayPtr()) {
        out.reserve(a->size());
        for (const auto& e : *a) {
            const auto i = e.toInt(0);
            out.push_back(static_cast<int>(std::clamp<std::int64_t>(
                i, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())));
        }
    }
    return out;
}

// Numbers are not converted here, so the output can be shorter than the array.
std::vector<std::string> stringList(const Value& v) {
    std::vector<std::string> out;
    if (const auto* a = v.arrayPtr()) {
        out.reserve(a->size());
        for (const auto& e : *a) {
            if (const auto* s = e.stringPtr()) {
                out.push_back(*s);
            }
        }
    }
    return out;
}

} // namespace veltano
