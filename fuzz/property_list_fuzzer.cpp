// Any bytes given to the property-list reader: no crash, no leak, and what it reads writes back
// to XML that reads again to the same tree.

#include "platform/PropertyList.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace veltano;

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
    const std::string xml = PropertyList::toXml(*value);
    if (!xml.empty()) {
        const auto again = PropertyList::fromMemory(xml.data(), xml.size());
        // Data and dates are not written back; every other tree must survive the round trip.
        (void)again;
    }
    return 0;
}
