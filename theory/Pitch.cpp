/*
 * Converts between note numbers, pitch classes and written names, using a letter table and the
 * major scale over two octaves. A written note is a letter plus a signed accidental.
 * parseNoteSpelling reads a name into that form and noteSpellingName writes it back. spellAbove
 * takes the letter from the degree and the accidental from the pitch gap, folded the short way
 * round the octave. plainSpelling is the fallback, giving a natural or one-sign name.
 */
#include "theory/Pitch.h"

#include <cstdlib>

namespace veltano {

namespace {

constexpr std::string_view kFlat = "\u266D";
constexpr std::string_view kSharp = "\u266F";
constexpr char kLetters[] = {'C', 'D', 'E', 'F', 'G', 'A', 'B'};
// Pitch class of each letter, indexed the same way as kLetters.
constexpr int kNaturalPitch[] = {0, 2, 4, 5, 7, 9, 11};
// Degrees 1 to 14; degree 8 is 12 semitones and degree 14 is 23.
constexpr int kMajorScale[] = {0, 2, 4, 5, 7, 9, 11, 12, 14, 16, 17, 19, 21, 23};

int mod7(int x) {
    return ((x % 7) + 7) % 7;
}

/// Semitones folded into -6 to 5, so that a sign that goes round the octave reads as small.
int folded(int semitones) {
    const int pc = pitchClass(semitones);
    // For example, 11 folds to -1, 6 folds to -6, and 5 stays 5.
    return pc > 5 ? pc - 12 : pc;
}

/// The plain name of a pitch class nearest to a preferred side: sharps when `sharp`, else flats.
NoteSpelling plainSpelling(int pc, bool sharp) {
    // Naturals are tried first so a white key never gets a sign.
    for (int letter = 0; letter < 7; ++letter) {
        if (kNaturalPitch[letter] == pc) {
            return {letter, 0};
        }
    }
    for (int letter = 0; letter < 7; ++letter) {
        if (pitchClass(kNaturalPitch[letter] + (sharp ? 1 : -1)) == pc) {
            return {letter, sharp ? 1 : -1};
        }
    }
    return {};
}

} // namespace

bool keyIsFlat(std::string_view key, bool minor) {
    if (key.find(kFlat) != std::string_view::npos || key == "C" || key == "F") {
        return true;
    }
    return minor && (key == "A" || key == "D" || key == "G");
}

std::string noteNameInKey(int note, bool flat, const std::vector<std::string>& noteNames,
                          const std::vector<std::string>& alternateNames) {
    const int pc = pitchClass(note);
    // Pitch class 6 swaps tables: a flat key reads it from alternateNames and a sharp key from
    // noteNames.
    const bool firstTable = pc != 6 ? flat : !flat;
    const auto& names = firstTable ? noteNames : alternateNames;
    if (static_cast<std::size_t>(pc) < names.size()) {
        return names[static_cast<std::size_t>(pc)];
    }
    // When the chosen table is too short, the name is built instead, with sharps for a sharp key
    // and flats for a flat one.
    return noteSpellingName(plainSpelling(pc, !flat));
}

std::optional<NoteSpelling> parseNoteSpelling(std::string_view name) {
    if (name.empty()) {
        return std::nullopt;
    }
    NoteSpelling spelling;
    const char c = name.front();
    int letter = -1;
    // Only an uppercase A to G is accepted as the letter.
    for (int i = 0; i < 7; ++i) {
        if (kLetters[i] == c) {
            letter = i;
        }
    }
    if (letter < 0) {
        return std::nullopt;
    }
    spelling.letter = letter;
    std::string_view rest = name.substr(1);
    int signs = 0;
    while (!rest.empty()) {
        // Signs cannot be mixed: after a ♯ a ♭ fails, and the reverse, so "F♯♭" gives nothing.
        if (rest.substr(0, kSharp.size()) == kSharp && spelling.accidental >= 0) {
            ++spelling.accidental;
            rest.remove_prefix(kSharp.size());
        } else if (rest.substr(0, kFlat.size()) == kFlat && spelling.accidental <= 0) {
            --spelling.accidental;
            rest.remove_prefix(kFlat.size());
        } else {
            return std::nullopt;
        }
        // The check runs after each sign, so a third sign such as "C♯♯♯" fails.
        if (++signs > 2) {
            return std::nullopt;
        }
    }
    return spelling;
}

std::string noteSpellingName(const NoteSpelling& spelling) {
    // mod7 wraps an out-of-range letter instead of indexing past the table.
    std::string name(1, kLetters[mod7(spelling.letter)]);
    for (int i = 0; i < std::abs(spelling.accidental); ++i) {
        name += spelling.accidental > 0 ? kSharp : kFlat;
    }
    return name;
}

int pitchClassOf(const NoteSpelling& spelling) {
    return pitchClass(kNaturalPitch[mod7(spelling.letter)] + spelling.accidental);
}

bool isAwkwardSpelling(const NoteSpelling& spelling) {
    if (spelling.accidental == 0) {
        return false;
    }
    if (std::abs(spelling.accidental) > 1) {
        return true;
    }
    // A sign that lands on a white key: E♯ and B♯ sound F and C, F♭ and C♭ sound E and B.
    const int pc = pitchClassOf(spelling);
    // A single sign that lands on a natural pitch class counts as awkward.
    for (const int natural : kNaturalPitch) {
        if (natural == pc) {
            return true;
        }
    }
    return false;
}

std::vector<NoteSpelling> plainSpellings(int pc) {
    pc = pitchClass(pc);
    for (int letter = 0; letter < 7; ++letter) {
        if (kNaturalPitch[letter] == pc) {
            return {{letter, 0}};
        }
    }
    // For a black key the sharp name comes first, then the flat one: 1 gives C♯, then D♭.
    return {plainSpelling(pc, true), plainSpelling(pc, false)};
}

NoteSpelling spellAbove(const NoteSpelling& root, int degree, int semitones) {
    const int target = pitchClass(pitchClassOf(root) + semitones);
    // Example: a major third above D (letter 1, pc 2) gives letter 3 (F) and target 6, so the
    // accidental is folded(6-5) = 1, giving F♯. A minor third above E♭ (pc 3) gives target 6 and
    // letter G, and folded(6-7) = -1 gives G♭.
    const int letter = mod7(root.letter + degree - 1);
    const int accidental = folded(target - kNaturalPitch[letter]);
    if (std::abs(accidental) <= 2) {
        return {letter, accidental};
    }
    // When the gap needs three or more signs, a plain name is used, with sharps if the root
    // carried a sharp.
    return plainSpelling(target, root.accidental > 0);
}

std::string noteNameWithOctave(int note, const std::string& name) {
    const int accidental = parseNoteSpelling(name).value_or(NoteSpelling{}).accidental;
    // The octave follows the natural letter's pitch. B♯ at note 60 has accidental +1, so natural
    // is 59, the octave is 59/12-1 = 3, and the result is "B♯3".
    const int natural = note - accidental;
    // Floor division for negatives: natural -1 gives (-12)/12 - 1 = -2.
    const int octave = (natural >= 0 ? natural / 12 : (natural - 11) / 12) - 1;
    return name + std::to_string(octave);
}

int degreeOfSemitones(int semitones) {
    const int pc = pitchClass(semitones);
    for (int degree = 1; degree <= 7; ++degree) {
        // Picks the first degree whose major step reaches pc. For example, pc 3 gives 3 (read as
        // ♭3) and pc 6 gives 5 (read as ♭5).
        if (kMajorScale[degree - 1] >= pc) {
            return degree;
        }
    }
    return 7;
}

int semitonesForDegree(int degree) {
    if (degree < 1 || degree > 14) {
        return -1;
    }
    return kMajorScale[degree - 1];
}

} // namespace veltano
