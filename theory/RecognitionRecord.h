#pragma once
// One way Chord Detective can name a set of notes.

#include <optional>
#include <string>
#include <vector>

namespace veltano {

class TheoryContext;

struct RecognitionRecord {
    /// Empty when a chord type matched; else "rooted Chord", "Power" or "Not a valid Chord".
    std::string type;
    /// The matched chord type's name, the degree of a two-note chord ("5", "♭3"), or empty.
    std::string modifier;
    /// Name of the reference note, or "root/reference " for a match found from another root.
    std::optional<std::string> key;
    /// Distinct pitch classes played.
    int numbersFound = 0;

    bool operator==(const RecognitionRecord&) const = default;
};

/// The line the chord screen shows for a recognition: each named record as key, modifier and type,
/// joined; "Not a Valid Chord Structure - N notes" when none carries a key.
std::string chordNameForArrayOfChords(const std::vector<RecognitionRecord>& records,
                                      const TheoryContext& context);

} // namespace veltano
