#pragma once
// Notes as numbers and as names: pitch classes, which keys are written with flats, and the spelling
// of a note from a root by interval. Pure functions; the name tables are passed in by the caller.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltano {

/// Pitch class 0 to 11 (C = 0) of any note number, never negative.
constexpr int pitchClass(int note) {
    return ((note % 12) + 12) % 12;
}

/// Semitones from `from` up to `to` within an octave, 0 to 11.
constexpr int semitonesAbove(int from, int to) {
    return pitchClass(to - from);
}

/// Whether a key is written with flats: any key whose name carries a flat, C and F, and, for a
/// minor key, A, D and G as well.
bool keyIsFlat(std::string_view key, bool minor);

/// The name of a note in a key that prefers flats (`flat`) or sharps, from the two name tables
/// ("NoteNames" and "NoteNames-alternate"): a flat key takes the first table, a sharp key the
/// second, except for the tritone above C, which goes the other way round.
std::string noteNameInKey(int note, bool flat, const std::vector<std::string>& noteNames,
                          const std::vector<std::string>& alternateNames);

/// A written note: its letter and the semitones its signs add.
struct NoteSpelling {
    int letter = 0;     ///< 0 = C, 1 = D, ... 6 = B
    int accidental = 0; ///< -2 (double flat) to +2 (double sharp)

    bool operator==(const NoteSpelling&) const = default;
};

/// Reads a note name: a letter A to G followed by up to two "♯" or "♭" signs. Nothing for anything
/// else (text after the name included).
std::optional<NoteSpelling> parseNoteSpelling(std::string_view name);

/// "C", "F♯", "B♭", "E♯", "B♭♭" (a double sign is written twice, as the chord tables write ♭♭7).
std::string noteSpellingName(const NoteSpelling& spelling);

int pitchClassOf(const NoteSpelling& spelling);

/// Whether players avoid writing a note so: two signs, or a sign on a white key's neighbour (F♭,
/// C♭, E♯, B♯).
bool isAwkwardSpelling(const NoteSpelling& spelling);

/// The names of a pitch class players write: the plain letter of a white key; the sharp, then the
/// flat name of a black key.
std::vector<NoteSpelling> plainSpellings(int pitchClass);

/// The note `semitones` above `root`, written as the given degree above it (1 the root itself, 3
/// a third, 9 a ninth): a major third above D is F♯, a minor third above E♭ is G♭. When the degree
/// cannot carry the pitch with at most two signs, the nearest plain name is used instead.
NoteSpelling spellAbove(const NoteSpelling& root, int degree, int semitones);

/// A note number with its name and octave ("C4" is middle C, 60). The octave goes with the letter,
/// so the B below middle C written C♭ is "C♭4".
std::string noteNameWithOctave(int note, const std::string& name);

/// The degree a player names a chromatic step above a key's tonic by: the major scale's own
/// degrees, the other steps as the degree above them lowered (♭2, ♭3, ♭5, ♭6, ♭7).
int degreeOfSemitones(int semitones);

/// Major-scale degree 1 to 14 as semitones above the root; -1 for anything else.
int semitonesForDegree(int degree);

} // namespace veltano
