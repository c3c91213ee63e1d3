#pragma once
// Reading and writing property lists (XML and binary) through libplist.

#include "theory/Value.h"

#include <cstddef>
#include <istream>
#include <optional>
#include <string>

namespace veltano {

class PropertyList {
public:
    /// Parses XML or binary property-list bytes; nothing when they are not a property list.
    static std::optional<Value> fromMemory(const char* data, std::size_t size);
    static std::optional<Value> fromStream(std::istream& in);
    static std::optional<Value> fromFile(const std::string& path);
    /// XML property-list text of a value (a null value writes an empty string).
    static std::string toXml(const Value& value);
};

} // namespace veltano
