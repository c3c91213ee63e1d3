#pragma once
// Reading notes as people type them on a command line: "C#", "Bb", "e♭" and "E4", "F#3" or a
// MIDI number.

#include <QString>

#include <optional>
#include <string>

namespace veltano::cli {

/// A note name in the engine's spelling: capital letter, "♯"/"♭" for each of up to two "#"/"b"
/// right after it ("bb" → "B♭", "f#m7" → "F♯m7", "F##m" → "F♯♯m", "Bbb" → "B♭♭").
std::string noteNameFromInput(const QString& text);

/// A MIDI note 0 to 127 from a number or a name with octave (middle C is "C4" = 60).
std::optional<int> midiNoteFromInput(const QString& text);

/// Pitch class 0 to 11 of a name without octave ("F#"); nothing for anything else.
std::optional<int> pitchClassFromInput(const QString& text);

/// The note name part of a note typed with its octave ("F#3" gives "F♯"); nothing for a MIDI
/// number or anything else.
std::optional<std::string> typedNoteName(const QString& text);

} // namespace veltano::cli
