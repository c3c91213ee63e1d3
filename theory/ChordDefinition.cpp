/*
 * Turns a chord type's interval tokens into parallel per-token arrays, then derives the interval
 * masks, the note lists a voicing may use and the names of its notes. Each kept token stores its
 * semitones plus one plus its accidental, negated when its degree is negative, so the sign marks
 * an excluded note. The constructor fills the arrays before calling buildPossibleChordValues,
 * which reads them. The naming methods parse a root spelling, may swap it for the one that needs
 * the fewest accidentals, and spell each token above it.
 */
#include "theory/ChordDefinition.h"

#include "theory/Pitch.h"
#include "theory/TheoryContext.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdlib>

namespace veltano {

namespace {

constexpr std::string_view kFlat = "\u266D";
constexpr std::string_view kSharp = "\u266F";

// Counts non-overlapping matches; each search resumes past the previous match.
int countOf(std::string_view text, std::string_view what) {
    int n = 0;
    for (std::size_t pos = text.find(what); pos != std::string_view::npos;
         pos = text.find(what, pos + what.size())) {
        ++n;
    }
    return n;
}

std::string removeAll(std::string text, std::string_view what) {
    // The position is not advanced after an erase, because the text that followed has moved into
    // it.
    for (std::size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos)) {
        text.erase(pos, what.size());
    }
    return text;
}

std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) {
        return {};
    }
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

} // namespace

int ChordDefinition::semitonesForDegree(int degree) {
    return veltano::semitonesForDegree(degree);
}

ChordDefinition::ChordDefinition(const std::vector<std::string>& tokens, std::string name)
    : name_(std::move(name)) {
    // A flat token in a chord whose name carries a sharp sign is recorded in sharpMarks_.
    isSharp_ = name_.find(kSharp) != std::string::npos;

    std::vector<std::int64_t> values;
    std::vector<std::int64_t> accidentals;
    for (const std::string& token : tokens) {
        bool optional = false;
        std::string text = token;
        // A parenthesised token is optional and only its inside is read; a missing close
        // parenthesis takes the rest of the token.
        if (const auto open = token.find('('); open != std::string::npos) {
            optional = true;
            const auto close = token.find(')', open + 1);
            text = token.substr(open + 1,
                                close == std::string::npos ? std::string::npos : close - open - 1);
        }
        text = trim(text);

        int accidental = 0;
        bool sharpMark = false;
        if (text.find(kFlat) != std::string::npos) {
            // Exactly two signs give a double accidental; any other count gives a single one.
            accidental = countOf(text, kFlat) == 2 ? -2 : -1;
            sharpMark = isSharp_;
        } else if (text.find(kSharp) != std::string::npos) {
            accidental = countOf(text, kSharp) == 2 ? 2 : 1;
        }
        const std::string bare = removeAll(removeAll(text, kFlat), kSharp);
        int degree = 0;
        // from_chars accepts a leading minus, which is how a token marks an excluded degree; the
        // degree's absolute value picks the semitones.
        const auto [ptr, ec] = std::from_chars(bare.data(), bare.data() + bare.size(), degree);
        const int semitones = semitonesForDegree(std::abs(degree));
        // A token is dropped when its number does not parse, is followed by other characters, or
        // names no known degree, so all per-token arrays stay the same length.
        if (ec != std::errc() || ptr != bare.data() + bare.size() || semitones < 0) {
            // Not an interval a player could name; a table typo must not become a wrong note.
            continue;
        }
        // A degree of s semitones stores s + 1, or s with one flat; the +1 keeps a plain root at 1
        // so that negation can mark exclusion.
        const std::int64_t raw = semitones + 1 + accidental;
        values.push_back(degree < 0 ? -raw : raw);
        accidentals.push_back(accidental);
        optionalArray_.push_back(optional);
        sharpMarks_.push_back(sharpMark);
        // Keeps the token's accidental signs but drops minus signs.
        rawNoteTypeArray_.push_back(removeAll(text, "-"));
        degreeArray_.push_back(std::abs(degree));
        if (optional) {
            ++optionalCount_;
        } else {
            ++requiredNotes_;
        }
    }

    count_ = static_cast<int>(values.size());
    noteArray_ = MutableIntArray(count_);
    noteTypeArray_ = MutableIntArray(count_);
    for (int i = 0; i < count_; ++i) {
        noteArray_.setIntAtIndexWithIndex(i, values[static_cast<std::size_t>(i)]);
        noteTypeArray_.setIntAtIndexWithIndex(i, accidentals[static_cast<std::size_t>(i)]);
    }
    // A played interval class c is named by the first token sounding it, as itself or an octave
    // higher (a ninth names a second); an excluded token names nothing.
    for (int c = 1; c <= 12; ++c) {
        for (int i = 0; i < count_; ++i) {
            const auto v = values[static_cast<std::size_t>(i)];
            // v is semitones + 1, so c = 1 is the root. Negative values of excluded tokens never
            // match, and the masks use bits 1 to 12.
            if (v == c || v == c + 12) {
                namedIntervals_ |= static_cast<std::uint16_t>(1U << c);
                if (!optionalArray_[static_cast<std::size_t>(i)]) {
                    requiredIntervals_ |= static_cast<std::uint16_t>(1U << c);
                }
                break;
            }
        }
    }
    buildPossibleChordValues();
}

void ChordDefinition::sortChordNotes(std::vector<int>& notes) {
    // Stable, so a kept value and an excluded value of the same class stay in their input order.
    std::stable_sort(notes.begin(), notes.end(),
                     [](int a, int b) { return std::abs(a) < std::abs(b); });
}

std::vector<int> ChordDefinition::rawToRelative(int offset) const {
    std::vector<int> out;
    out.reserve(static_cast<std::size_t>(count_));
    for (int i = 0; i < count_; ++i) {
        const auto v = noteArray_.intAtIndexWithIndex(i);
        // The offset is added after reducing to the octave, so results are not wrapped back into
        // the octave; excluded tokens come out as -(c + 1).
        const int c = offset + pitchClass(static_cast<int>(std::llabs(v) - 1));
        out.push_back(v < 0 ? -c - 1 : c + 1);
    }
    sortChordNotes(out);
    return out;
}

void ChordDefinition::buildPossibleChordValues() {
    // Each token as its value within the octave (1 to 12, negated when excluded). Optional tokens
    // are grouped by pitch class: two tokens of one pitch class are left out or kept together, and
    // an optional token sounding a required note adds nothing.
    std::vector<int> base;
    std::vector<std::vector<int>> groups;
    std::vector<int> groupClass;
    unsigned tones = 0;
    for (int i = 0; i < count_; ++i) {
        const auto v = noteArray_.intAtIndexWithIndex(i);
        // c is the pitch class plus one, from 1 to 12.
        const int c = pitchClass(static_cast<int>(std::llabs(v) - 1)) + 1;
        if (v > 0) {
            // tones collects every played pitch class, optional ones included, so toneCount_
            // counts distinct classes.
            tones |= 1U << (c - 1);
        }
        // Required and excluded tokens belong to every list; only played optional tokens are
        // grouped.
        if (!optionalArray_[static_cast<std::size_t>(i)] || v < 0) {
            base.push_back(v < 0 ? -c : c);
            continue;
        }
        const auto at = std::find(groupClass.begin(), groupClass.end(), c);
        if (at == groupClass.end()) {
            groupClass.push_back(c);
            groups.push_back({c});
        } else {
            groups[static_cast<std::size_t>(at - groupClass.begin())].push_back(c);
        }
    }
    toneCount_ = std::popcount(tones);
    // Optional notes that a required one already sounds are never left out.
    for (std::size_t g = groups.size(); g-- > 0;) {
        if (std::find(base.begin(), base.end(), groupClass[g]) != base.end()) {
            base.insert(base.end(), groups[g].begin(), groups[g].end());
            groups.erase(groups.begin() + static_cast<std::ptrdiff_t>(g));
        }
    }

    auto listOf = [&](unsigned chosen) {
        std::vector<int> list = base;
        for (std::size_t g = 0; g < groups.size(); ++g) {
            if ((chosen >> g) & 1U) {
                list.insert(list.end(), groups[g].begin(), groups[g].end());
            }
        }
        sortChordNotes(list);
        return list;
    };
    // Skips a list already present, so choices that coincide, such as when every optional note was
    // merged into the base, add nothing.
    auto add = [this](std::vector<int> list) {
        if (std::find(possibleChordValues_.begin(), possibleChordValues_.end(), list) ==
            possibleChordValues_.end()) {
            possibleChordValues_.push_back(std::move(list));
        }
    };
    // One bit per group; with no groups, all is 0 and only the required list is produced.
    const unsigned all = (1U << groups.size()) - 1U;
    add(listOf(0));
    if (optionalCount_ > 0) {
        add(listOf(all));
    }
    // Every other choice, more notes first. A table with more optional notes than any chord has
    // keeps the two lists above, so a typo cannot multiply the search.
    constexpr std::size_t kMostChoices = 6;
    if (groups.size() <= kMostChoices) {
        std::vector<unsigned> choices;
        // Covers every proper non-empty subset, stably sorted by size: for three groups the order
        // is 3, 5, 6, 1, 2, 4.
        for (unsigned chosen = 1; chosen < all; ++chosen) {
            choices.push_back(chosen);
        }
        std::stable_sort(choices.begin(), choices.end(), [](unsigned a, unsigned b) {
            return std::popcount(a) > std::popcount(b);
        });
        for (const unsigned chosen : choices) {
            add(listOf(chosen));
        }
    }

    // A chord counts as extended when some played token is a sixth or seventh and some is a ninth,
    // eleventh or thirteenth; only such chords get rootless lists.
    bool hasSixthOrSeventh = false;
    bool hasExtension = false;
    for (int i = 0; i < count_; ++i) {
        if (noteArray_.intAtIndexWithIndex(i) <= 0) {
            continue;
        }
        const int degree = degreeArray_[static_cast<std::size_t>(i)];
        hasSixthOrSeventh = hasSixthOrSeventh || degree == 6 || degree == 7;
        hasExtension = hasExtension || degree == 9 || degree == 11 || degree == 13;
    }
    isExtended_ = hasSixthOrSeventh && hasExtension;
    if (!isExtended_) {
        return;
    }
    constexpr int kFewestRootlessNotes = 4;
    for (const auto& list : possibleChordValues_) {
        std::vector<int> rootless;
        unsigned kept = 0;
        for (const int v : list) {
            // Value 1 is the played root. kept counts the distinct played classes that remain, and
            // a list with fewer than four is not stored.
            if (v == 1) {
                continue;
            }
            rootless.push_back(v);
            if (v > 0) {
                kept |= 1U << (v - 1);
            }
        }
        if (std::popcount(kept) >= kFewestRootlessNotes &&
            std::find(rootlessChordValues_.begin(), rootlessChordValues_.end(), rootless) ==
                rootlessChordValues_.end()) {
            rootlessChordValues_.push_back(std::move(rootless));
        }
    }
}

namespace {

const std::string& entryOr(const std::vector<std::string>& names, int index) {
    // A static empty string lets an out-of-range index return a reference that outlives the call.
    static const std::string kEmpty;
    return index >= 0 && static_cast<std::size_t>(index) < names.size()
               ? names[static_cast<std::size_t>(index)]
               : kEmpty;
}

} // namespace

std::string ChordDefinition::realNoteName(int position, int key,
                                          const TheoryContext& context) const {
    if (position < 0 || position >= count_) {
        return {};
    }
    // The root takes the current key's preference, unless the other name writes the chord
    // plainer; every other note is spelled from it.
    const std::string root = plainestRootName(noteNameInKey(
        key, context.currentKeyIsFlat(), context.noteNames(), context.noteNamesAlternate()));
    // An empty spelled name, such as from a root that does not parse, falls back to the flat-name
    // table at the note's pitch class, and to an empty string when the table has no such entry.
    if (auto name = spelledNoteName(position, root); !name.empty()) {
        return name;
    }
    return entryOr(context.flatNoteArray(), pitchClass(key + semitonesOf(position)));
}

NoteSpelling ChordDefinition::plainestRootSpelling(const NoteSpelling& preferred) const {
    // Scales keep the preferred root unchanged.
    if (isScale_) {
        return preferred;
    }
    // Signs needed to write the chord's notes from `root`; -1 when one of them is awkward.
    auto signsFrom = [this](const NoteSpelling& root) {
        if (isAwkwardSpelling(root)) {
            return -1;
        }
        int signs = 0;
        for (int p = 0; p < count_; ++p) {
            if (noteArray_.intAtIndexWithIndex(p) <= 0) {
                continue; // a note the chord leaves out
            }
            const NoteSpelling note =
                spellAbove(root, degreeArray_[static_cast<std::size_t>(p)], semitonesOf(p));
            if (isAwkwardSpelling(note)) {
                return -1;
            }
            signs += std::abs(note.accidental);
        }
        return signs;
    };
    NoteSpelling best = preferred;
    int fewest = signsFrom(preferred);
    for (const NoteSpelling& other : plainSpellings(pitchClassOf(preferred))) {
        if (other == preferred) {
            continue;
        }
        // Only a valid score strictly below the best one wins, so the preferred root keeps ties,
        // and any valid alternative replaces a preferred root that scored -1. For example, a
        // preferred root needing 5 signs loses to an alternative needing 2.
        if (const int signs = signsFrom(other); signs >= 0 && (fewest < 0 || signs < fewest)) {
            best = other;
            fewest = signs;
        }
    }
    return best;
}

std::string ChordDefinition::plainestRootName(const std::string& preferred) const {
    const auto root = parseNoteSpelling(preferred);
    return root ? noteSpellingName(plainestRootSpelling(*root)) : preferred;
}

std::string ChordDefinition::spelledNoteName(int position, const std::string& rootName) const {
    if (position < 0 || position >= count_) {
        return {};
    }
    const auto root = parseNoteSpelling(rootName);
    if (!root) {
        return {};
    }
    return noteSpellingName(
        spellAbove(*root, degreeArray_[static_cast<std::size_t>(position)], semitonesOf(position)));
}

int ChordDefinition::semitonesOf(int position) const {
    const auto v = noteArray_.intAtIndexWithIndex(position);
    // Undoes the +1 encoding for kept and excluded tokens alike.
    return static_cast<int>(std::llabs(v) - 1);
}

int ChordDefinition::positionOfPitchClass(int semitones) const {
    for (int p = 0; p < count_; ++p) {
        // Returns the first token of that pitch class, including an excluded one, or -1 when none
        // matches.
        if (pitchClass(semitonesOf(p)) == pitchClass(semitones)) {
            return p;
        }
    }
    return -1;
}

std::string ChordDefinition::realNoteNameForNote(int note, int key, int offset,
                                                 const TheoryContext& context) const {
    const int root = pitchClass(key + offset);
    // The note's distance above the root selects the token; a note the chord has no token for is
    // named X.
    const int p = positionOfPitchClass(std::abs(note) - root);
    return p < 0 ? "X" : realNoteName(p, root, context);
}

} // namespace veltano
