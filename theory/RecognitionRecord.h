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
    /// Pitch class of the root the chord was named from (the reference note when no type matched).
    int root = -1;
    /// Pitch class of the bass: the marked reference note, else the lowest note.
    int bass = -1;
    /// The root as written, and the bass spelled from it by interval.
    std::string rootName;
    std::string bassName;
    /// The chord's symbol ("C", "Am7", "A7/G", "A9 (no root)"); empty when no chord type matched.
    std::string name;
    /// The chord is named from a root that was not played.
    bool rootless = false;

    bool operator==(const RecognitionRecord&) const = default;
};

/// One line for a recognition: every chord found by its symbol ("Am7, C6/A"); notes of no chord by
/// their reference note, interval and kind ("C ♭3 Power"); "Not a Valid Chord Structure - N
/// notes" when no record carries a key.
std::string chordNameForArrayOfChords(const std::vector<RecognitionRecord>& records,
                                      const TheoryContext& context);

} // namespace veltano
