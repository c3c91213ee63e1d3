#pragma once
// The localisation lookup: display words by key; the key itself (spelt right) when no translation
// exists.

#include <string>

namespace veltano {

class Localisation {
public:
    static std::string translate(const std::string& key);
};

} // namespace veltano
