/*
 * Resolves a written chord type in up to three tries: the name as given, then the type its
 * lower-cased abbreviation maps to, then that mapping with its first "o" or "+" replaced by the
 * translated word.
 */
#include "theory/ChordTypeNames.h"

#include <algorithm>
#include <cctype>

namespace veltano {

std::optional<std::string>
resolveChordTypeName(const std::string& name, const std::function<bool(const std::string&)>& isType,
                     const std::function<const std::string*(const std::string&)>& abbreviated,
                     const std::function<std::string(const std::string&)>& tr) {
    if (isType(name)) {
        return name;
    }
    // Only the abbreviation lookup sees the lower-cased text; the first isType check used the name
    // as written.
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const std::string* mapped = abbreviated(lower);
    if (!mapped) {
        return std::nullopt;
    }
    if (isType(*mapped)) {
        return *mapped;
    }
    std::string spelled = *mapped;
    // Only the first "o" is replaced, and "o" wins over "+" when both appear; a mapping with
    // neither gives nothing.
    if (const auto o = spelled.find('o'); o != std::string::npos) {
        spelled.replace(o, 1, tr("Diminished"));
    } else if (const auto plus = spelled.find('+'); plus != std::string::npos) {
        spelled.replace(plus, 1, tr("Augmented"));
    } else {
        return std::nullopt;
    }
    if (isType(spelled)) {
        return spelled;
    }
    return std::nullopt;
}

} // namespace veltano
