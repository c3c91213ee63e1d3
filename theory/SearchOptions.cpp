/*
 * Folds every field of SearchOptions into one hash so the options can key an unordered cache
 * together with their defaulted equality. Strings and ints go in one by one, the five flags as one
 * bit mask, then the tuning notes in order.
 */
#include "theory/SearchOptions.h"

#include <functional>

namespace veltano {

namespace {

void combine(std::size_t& seed, std::size_t value) {
    // The shifts of the running seed make the result depend on the order in which values are
    // folded in.
    seed ^= value + 0x9E3779B97F4A7C15ULL + (seed << 6) + (seed >> 2);
}

} // namespace

std::size_t SearchOptionsHash::operator()(const SearchOptions& o) const noexcept {
    std::size_t seed = std::hash<std::string>{}(o.type);
    combine(seed, std::hash<std::string>{}(o.rootName));
    for (const int v : {o.root, o.capo, o.strings, o.highestFret, o.span}) {
        combine(seed, std::hash<int>{}(v));
    }
    combine(seed, (o.showInversions ? 1U : 0U) | (o.showUnplayableChords ? 2U : 0U) |
                      (o.integrateInversions ? 4U : 0U) | (o.rootless ? 8U : 0U) |
                      (o.mutedInner ? 16U : 0U));
    for (const int note : o.openNotes) {
        combine(seed, std::hash<int>{}(note));
    }
    return seed;
}

} // namespace veltano
