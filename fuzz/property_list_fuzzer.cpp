// Any bytes given to the property-list reader: no crash, no leak, and what it reads writes back
// to XML that reads again to the same tree. Data and dates are not written (no table holds them),
// nor is anything below the reader's depth limit, so those are left out of the comparison.

#include "platform/PropertyList.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace veltano;

namespace {

/// The tree as the writer writes it: data, dates and nulls are dropped wherever they are.
Value writable(const Value& v) {
    switch (v.type()) {
    case Value::Type::Data:
    case Value::Type::Date:
    case Value::Type::Null:
        return {};
    case Value::Type::Array: {
        Value::Array out;
        for (const auto& e : *v.arrayPtr()) {
            if (Value w = writable(e); !w.isNull()) {
                out.push_back(std::move(w));
            }
        }
        return Value(std::move(out));
    }
    case Value::Type::Dict: {
        Dict out;
        for (const auto& [key, child] : *v.dictPtr()) {
            if (Value w = writable(child); !w.isNull()) {
                out.set(key, std::move(w));
            }
        }
        return Value(std::move(out));
    }
    default:
        return v;
    }
}

/// Equal trees, where a real that is not a number equals another one.
bool same(const Value& a, const Value& b) {
    if (a.type() != b.type()) {
        return false;
    }
    switch (a.type()) {
    case Value::Type::Real: {
        const double x = a.toDouble();
        const double y = b.toDouble();
        return x == y || (std::isnan(x) && std::isnan(y));
    }
    case Value::Type::Array: {
        const auto& x = *a.arrayPtr();
        const auto& y = *b.arrayPtr();
        if (x.size() != y.size()) {
            return false;
        }
        for (std::size_t i = 0; i < x.size(); ++i) {
            if (!same(x[i], y[i])) {
                return false;
            }
        }
        return true;
    }
    case Value::Type::Dict: {
        const Dict& x = *a.dictPtr();
        const Dict& y = *b.dictPtr();
        if (x.size() != y.size()) {
            return false;
        }
        auto yi = y.begin();
        for (const auto& [key, child] : x) {
            if (key != yi->first || !same(child, yi->second)) {
                return false;
            }
            ++yi;
        }
        return true;
    }
    default:
        return a == b;
    }
}

[[noreturn]] void fail(const char* what, const std::string& xml) {
    std::fprintf(stderr, "property-list round trip: %s\n%s\n", what, xml.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto value = PropertyList::fromMemory(reinterpret_cast<const char*>(data), size);
    if (!value) {
        return 0;
    }
    // Walk it the way the tables are read.
    (void)value->toInt();
    (void)value->toDouble();
    (void)intList(*value);
    (void)stringList(*value);
    if (const Dict* d = value->dictPtr()) {
        for (const auto& [k, v] : *d) {
            (void)(*value)[k];
            (void)v.toString();
        }
    }
    const Value expected = writable(*value);
    const std::string xml = PropertyList::toXml(*value);
    if (expected.isNull()) {
        if (!xml.empty()) {
            fail("nothing to write, yet text was written", xml);
        }
        return 0;
    }
    const auto again = PropertyList::fromMemory(xml.data(), xml.size());
    if (!again) {
        fail("the written text does not read", xml);
    }
    if (!same(*again, expected)) {
        fail("the tree read back differs", xml);
    }
    return 0;
}
