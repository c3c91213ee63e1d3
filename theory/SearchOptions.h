#pragma once
// Everything that shapes one voicing search. Two searches with equal options give the same list, so
// the options are also the key of an engine's voicing cache.

#include <cstddef>
#include <string>
#include <vector>

namespace veltano {

struct SearchOptions {
    int root = 0;         ///< pitch class of the chord's root
    std::string rootName; ///< the root as written; slash labels are spelled from it
    std::string type;     ///< chord type name
    int capo = 0;         ///< lowest usable fret
    int strings = 0;      ///< string entries taking part, from entry 0
    int highestFret = 0;  ///< no fret of a voicing lies above it
    int span = 4;         ///< a voicing's fretted notes span fewer frets than this
    bool showInversions = false;
    /// Extended chords also without their root, where the chord has more notes than the strings.
    bool rootless = false;
    /// On six strings and more, a string between played ones may be muted (shell and drop
    /// voicings).
    bool mutedInner = false;
    /// Kept in the key as the settings ask; the search does not read them.
    bool showUnplayableChords = false;
    bool integrateInversions = false;
    /// The note each taking-part string sounds open, retuning included (the tuning).
    std::vector<int> openNotes;

    bool operator==(const SearchOptions&) const = default;
};

struct SearchOptionsHash {
    std::size_t operator()(const SearchOptions& options) const noexcept;
};

} // namespace veltano
