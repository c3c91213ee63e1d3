#pragma once
// How a chord type written by a player or a song ("m7", "MIN", "o", "Minor 7th") finds its type.

#include <functional>
#include <optional>
#include <string>

namespace veltano {

/// The chord type a written name stands for: the name itself when it is a type; else the type
/// its abbreviation names (letter case aside), with "o" and "+" written out as the words for
/// diminished and augmented when only that form is a type. Nothing when none is.
/// `isType` says whether a name is a chord type; `abbreviated` gives the name a lower-case
/// abbreviation stands for (null when it is none); `tr` gives the display words.
std::optional<std::string>
resolveChordTypeName(const std::string& name, const std::function<bool(const std::string&)>& isType,
                     const std::function<const std::string*(const std::string&)>& abbreviated,
                     const std::function<std::string(const std::string&)>& tr);

} // namespace veltano
