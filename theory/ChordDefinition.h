#pragma once
// One chord type (or scale) parsed from its interval tokens, such as 1, ♭3, 5, (9) or -♭5.

#include "theory/MutableIntArray.h"
#include "theory/Pitch.h"

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

namespace veltano {

class TheoryContext;

class ChordDefinition {
public:
    ChordDefinition() = default;
    ChordDefinition(const std::vector<std::string>& tokens, std::string name);
    virtual ~ChordDefinition() = default;

    const std::string& name() const { return name_; }
    int count() const { return count_; }
    int requiredNotes() const { return requiredNotes_; }
    int optionalCount() const { return optionalCount_; }
    bool isSharp() const { return isSharp_; }
    bool isScale() const { return isScale_; }
    /// Whether an instrument with that many strings can sound the chord: every required note needs
    /// a string of its own.
    bool fitsStrings(int strings) const { return requiredNotes_ <= strings; }

    /// Raw value of each token: semitones above the root + 1 + accidental, negated when excluded.
    const MutableIntArray& noteArray() const { return noteArray_; }
    /// Accidental of each token, -2 to +2.
    const MutableIntArray& noteTypeArray() const { return noteTypeArray_; }
    const std::vector<bool>& optionalArray() const { return optionalArray_; }
    /// Display copy of each token, without parentheses and "-" (for example "♭3").
    const std::vector<std::string>& rawNoteTypeArray() const { return rawNoteTypeArray_; }
    const std::vector<bool>& sharpMarks() const { return sharpMarks_; }
    /// Degree of each token without its signs (3 for ♭3, 9 for ♯9).
    const std::vector<int>& degreeArray() const { return degreeArray_; }
    /// Semitones of token `position` above the root (a ninth is 14).
    int semitonesOf(int position) const;
    /// The first token sounding the pitch class `semitones` above the root; -1 when none does.
    int positionOfPitchClass(int semitones) const;

    /// Note values made relative to the root: offset + ((|v| - 1) mod 12), plus one for kept notes,
    /// negated (minus one) for excluded notes; sorted by absolute value.
    std::vector<int> rawToRelative(int offset) const;
    std::vector<int> rawChordToRelative() const { return rawToRelative(0); }
    std::vector<int> rawScaleToRelative() const { return rawToRelative(-1); }
    static void sortChordNotes(std::vector<int>& notes);

    /// The note-value lists a played chord may match: without the optional notes, then with all of
    /// them, then with every other choice of them (a 13th with its fifth but not its ninth). Built
    /// with the definition, so parallel searches share it read-only.
    const std::vector<std::vector<int>>& possibleChordValues() const {
        return possibleChordValues_;
    }
    /// The same lists without the root, for the types players voice without it; only lists that
    /// keep at least four notes, since three notes without the root are mostly another chord's
    /// triad (B♭ D F as a C11). Empty for other types.
    const std::vector<std::vector<int>>& rootlessChordValues() const {
        return rootlessChordValues_;
    }
    /// Distinct notes of the whole chord, optional ones included (a 9th has five).
    int toneCount() const { return toneCount_; }
    /// Whether played interval classes are this chord: bit c (c = 1 to 12, the interval above the
    /// root plus one) set for each, `played` of them. Every one must be named by a token (its first
    /// token sounding c or c + 12), and the required tokens so found must be all of them.
    bool matchesIntervals(std::uint16_t intervals, int played) const {
        return played >= requiredNotes_ && played <= count_ &&
               (intervals & ~namedIntervals_) == 0 &&
               std::popcount(static_cast<unsigned>(intervals & requiredIntervals_)) ==
                   requiredNotes_;
    }
    /// A sixth or seventh chord with a ninth, eleventh or thirteenth: the chords players also voice
    /// without their root, leaving it to the bass.
    bool isExtended() const { return isExtended_; }

    /// The root's spelling that writes the chord's notes with the fewest signs and none awkward
    /// (C♯ E G♯, not D♭ F♭ A♭); `preferred` wins a tie, and stays when no spelling writes the
    /// chord without an awkward note (F A♭ C♭). A scale keeps `preferred`: its key decides.
    NoteSpelling plainestRootSpelling(const NoteSpelling& preferred) const;
    /// The same for a written root; a text that is no note name comes back as it is.
    std::string plainestRootName(const std::string& preferred) const;

    /// Name of the note of token `position` above the root of pitch class `key`: a chord's root
    /// named as the current key prefers unless another name writes the chord plainer
    /// (plainestRootSpelling), a scale's as the key prefers; the note spelled from it by the
    /// token's degree (a major third above D is F♯); empty past the last token.
    std::string realNoteName(int position, int key, const TheoryContext& context) const;
    /// The same from a root written as the caller has it ("C♯" and "D♭" stay apart); empty past the
    /// last token or for a root that is no note name.
    std::string spelledNoteName(int position, const std::string& rootName) const;
    std::string realNoteNameForKey(int position, int key, const TheoryContext& context) const {
        return realNoteName(position, key, context);
    }
    /// Name of `note` as the token that sounds its pitch class spells it, with the definition's
    /// root `offset` semitones above `key`; "X" when no token sounds it.
    std::string realNoteNameForNote(int note, int key, int offset,
                                    const TheoryContext& context) const;

    /// Semitones above the root of a major-scale degree 1 to 14; -1 for anything else.
    static int semitonesForDegree(int degree);

protected:
    bool isScale_ = false;

private:
    void buildPossibleChordValues();

    std::string name_;
    int count_ = 0;
    int requiredNotes_ = 0;
    int optionalCount_ = 0;
    bool isSharp_ = false;
    MutableIntArray noteArray_;
    MutableIntArray noteTypeArray_;
    std::vector<bool> optionalArray_;
    std::vector<std::string> rawNoteTypeArray_;
    std::vector<bool> sharpMarks_;
    std::vector<int> degreeArray_;
    std::vector<std::vector<int>> possibleChordValues_;
    std::vector<std::vector<int>> rootlessChordValues_;
    int toneCount_ = 0;
    bool isExtended_ = false;
    /// Bit c: some token sounds interval class c; requiredIntervals_: the first such is required.
    std::uint16_t namedIntervals_ = 0;
    std::uint16_t requiredIntervals_ = 0;
};

/// The names of the chord types in a table (pairs of name and definition, in the table's order)
/// that an instrument with `strings` strings can sound.
template <typename Entries>
std::vector<std::string> chordTypesForStrings(const Entries& entries, int strings) {
    std::vector<std::string> names;
    for (const auto& [name, definition] : entries) {
        if (definition && definition->fitsStrings(strings)) {
            names.push_back(name);
        }
    }
    return names;
}

} // namespace veltano
