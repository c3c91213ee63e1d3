// Scales on the neck, the names of a key, the chords of its degrees, chord patterns and the chords
// that may follow one another.

#include "theory/InstrumentToolsModel.h"

#include <algorithm>
#include <cstdlib>

namespace veltano {

namespace {

constexpr int kMaxWalkSteps = 51;
constexpr int kExtraLastStringNotes = 6; // notes added on the top string to find a position's roots
constexpr int kHandReach = 4; // frets above a position's lowest that a hand reaches from there
constexpr int kNoPlacement = -1000;

// Linear search by name that returns a pointer into the table, so the pointer lives only as long
// as the table does. On duplicate names the first entry wins, and an unknown name gives nullptr.
const std::vector<int>* relativeEntry(const RelativeTable& table, const std::string& name) {
    for (const auto& [key, values] : table) {
        if (key == name) {
            return &values;
        }
    }
    return nullptr;
}

} // namespace

// The basic table is searched before the advanced one, so a name found in both gets the basic
// intervals. An unknown name gives an empty vector, which the position search treats as no scale
// at all.
std::vector<int> InstrumentToolsModel::scaleRelative(const std::string& type) const {
    if (const auto* basic = relativeEntry(context_.scaleIntervalsBasic(), type)) {
        return *basic;
    }
    if (const auto* advanced = relativeEntry(context_.scaleIntervalsAdvanced(), type)) {
        return *advanced;
    }
    return {};
}

// Builds the box positions of a scale on the neck. Two passes, one with slack 0 and one with slack
// 2, each walk up from every start entry on the first string and across the strings. A walk is
// kept as a Scale when it ends below the last fret with at least two roots on at least two
// strings. The result always ends with one more Scale that holds every note any walk placed, even
// if no position was kept.
std::vector<Scale> InstrumentToolsModel::scalesForScaleTypeWithMode(int mode, int key,
                                                                    const std::string& type,
                                                                    int capo, int strings) const {
    const int n = std::min(strings, numberOfStrings_);
    // Fewer than four strings gives an empty result, without even the all-notes Scale that the
    // other paths append.
    if (n < 4) {
        return {};
    }
    const std::vector<int> intervals = scaleRelative(type);
    const int v = static_cast<int>(intervals.size());
    if (v == 0 || mode < 0 || mode >= v) {
        return {};
    }
    // Notes whose pitch class equals this offset are the ones marked as roots, so the mode chooses
    // which degree the boxes count as roots.
    const int modeOffset = std::abs(intervals[static_cast<std::size_t>(mode)]);

    std::vector<int> ref(static_cast<std::size_t>(n));
    for (int s = 0; s < n; ++s) {
        ref[static_cast<std::size_t>(s)] = actualStringReferenceNote(s);
    }
    // Interval from each string to the next one, folded into an octave.
    std::vector<int> step(static_cast<std::size_t>(n));
    // The +60 keeps the argument positive when the next string is tuned lower. For example,
    // reference notes 40 and 45 give a step of 5.
    for (int s = 0; s + 1 < n; ++s) {
        step[static_cast<std::size_t>(s)] = pitchClass(ref[static_cast<std::size_t>(s) + 1] -
                                                       ref[static_cast<std::size_t>(s)] + 60);
    }
    // The top string has no next string, so it borrows the step below it; the width test on that
    // string needs a value. This needs at least two strings, which the check above guarantees.
    step[static_cast<std::size_t>(n - 1)] = step[static_cast<std::size_t>(n - 2)];

    const int firstString = isABanjo5String_ ? 1 : 0; // the banjo's short string takes no part
    const auto definition = context_.getScaleDefinition(type);
    // The scale's first interval moved into the requested key; each string's frets are measured
    // from this note.
    const int base = intervals[0] % 12 + key;
    const int maxFret = context_.instrumentSupportedFrets(currentInstrument());

    // fret[s][j]: the fret (0 to 11, or 12 to 23 below the capo) at which string s sounds entry j.
    std::vector<std::vector<int>> fret(static_cast<std::size_t>(n),
                                       std::vector<int>(static_cast<std::size_t>(v)));
    std::vector<int> lowestEntry(static_cast<std::size_t>(n), 0);
    for (int s = 0; s < n; ++s) {
        const int o = semitonesAbove(base, ref[static_cast<std::size_t>(s)]);
        auto& row = fret[static_cast<std::size_t>(s)];
        for (int j = 0; j < v; ++j) {
            // Folds the entry's interval, taken relative to the open string, into frets 0 to 11. A
            // fret below the capo moves up an octave, so with a capo at 3 a fret of 1 becomes 13.
            int f = pitchClass(std::abs(intervals[static_cast<std::size_t>(j)]) - o + 12);
            if (f < capo) {
                f += 12;
            }
            row[static_cast<std::size_t>(j)] = f;
            // Keeps the entry with the lowest fret on each string; on a tie the earlier entry
            // stays because the comparison is strict. Only the first string's entry is used below,
            // as the start of every walk.
            if (f < row[static_cast<std::size_t>(lowestEntry[static_cast<std::size_t>(s)])]) {
                lowestEntry[static_cast<std::size_t>(s)] = j;
            }
        }
    }
    auto fretOf = [&](int s, int j) {
        return fret[static_cast<std::size_t>(s)][static_cast<std::size_t>(j)];
    };

    // A per-string union of every value placed by any walk, kept or not, together with its own
    // count of roots.
    std::vector<MutableIntSet> all(static_cast<std::size_t>(n));
    int allRoots = 0;
    std::vector<Scale> positions;

    // Marks a note as root when its interval's pitch class matches the mode offset, by adding
    // Scale::kRootMark to the fret. A negative interval makes the whole value negative, so its
    // sign reaches the Scale.
    auto layoutValue = [&](int entry, int f, bool& root) {
        const int interval = intervals[static_cast<std::size_t>(entry)];
        root = pitchClass(std::abs(interval % Scale::kRootMark)) == pitchClass(modeOffset);
        int value = f + (root ? Scale::kRootMark : 0);
        return interval < 0 ? -value : value;
    };

    for (const int slack : {0, 2}) {
        int t = 0; // fret of the last value placed; carried across the positions of a pass
        int previousStart = -5;
        // Each entry is tried twice as a start: at its own fret, and for o of v and above, one
        // octave higher.
        for (int o = 0; o < 2 * v; ++o) {
            const int startEntry = lowestEntry[static_cast<std::size_t>(firstString)] % v;
            const int octave = o < v ? 0 : 12;
            int start = fretOf(firstString, (startEntry + o) % v) + octave;
            if (start <= previousStart + 1) {
                continue; // next to the previous position: it would give the same box
            }

            std::vector<MutableIntSet> layout(static_cast<std::size_t>(n));
            std::vector<int> placedOn(static_cast<std::size_t>(n), 0);
            int s = firstString;
            int anchor = -1;
            int low = 0;
            int high = 0;
            int roots = 0;
            int w = startEntry;
            int lastPlacedString = -1;
            int lastPlacedFret = kNoPlacement;

            // The walk stops when the step cap is reached, when it passes the top string, or when
            // the anchor comes within five frets of the neck's end.
            for (int walk = 0; walk < kMaxWalkSteps && s < n && anchor < maxFret - 5; ++walk) {
                // The entry to place is w steps on from the start, and w advances only when a note
                // is placed. A note that is moved to the next string is therefore tried again
                // there.
                const int idx = (w + o) % v;
                int g = fretOf(s, idx) + octave;
                // Lifts the note by octaves until it is at least the anchor, so each string is
                // only walked up the neck. For example, anchor 7 and fret 2 give 14.
                while (g < anchor) {
                    g += 12;
                }
                int j = anchor;
                if (anchor < 0) {
                    j = low = high = g;
                }
                // The same entry on the next string, used to judge whether that string can take
                // the note instead. On the top string there is no next string, so it is 0.
                const int k = s + 1 < n ? fretOf(s + 1, idx) + octave : 0;
                // The note is too far from the anchor when the gap exceeds the interval to the
                // next string plus the slack. For example, step 5, slack 0, anchor 3 and fret 9
                // give a gap of 6, so the note moves on.
                const bool tooWide = g - j > step[static_cast<std::size_t>(s)] + slack;

                // In order: past the neck, or a long stretch that the next string covers inside
                // the box; a note inside the box; the next string inside the box; the next string
                // above the box or the note below its top; else the nearer side. Where the stretch
                // decides, a note too far from the string's first note moves on.
                const auto ruled = [&] {
                    if (g > maxFret || (g - j > slack + 3 && low + slack - 1 <= k && k <= high)) {
                        return true;
                    }
                    if (low <= g && g <= high) {
                        return tooWide;
                    }
                    if (low + slack <= k && k <= high) {
                        return true;
                    }
                    if (k > low + slack || g < high) {
                        return tooWide;
                    }
                    // Picks the nearer side: how far the next string's note lies below the box
                    // against how far this note lies above it. With low 5, slack 0, k 3, high 7
                    // and g 8, the values are 2 against 1, so only the width decides.
                    return (low + slack - k) < (g - high) || tooWide;
                };
                // The box rules apply only after this string already holds more than one note
                // (slack 0) or more than three (slack 2). They also never apply on the top string
                // or in the neck's last five frets; in those cases only the width decides.
                const bool boxRules =
                    s < n - 1 && placedOn[static_cast<std::size_t>(s)] > (slack == 0 ? 1 : 3) &&
                    j < maxFret - 5;
                const bool move = boxRules ? ruled() : tooWide;

                int target = s;
                int newAnchor = j;
                if (move) {
                    target = s + 1;
                    if (target >= n) {
                        // Past the top string. A position still short of roots takes a few more
                        // notes on the top string, each above the one before.
                        const int top = n - 1;
                        // An extra note must lie above the last note placed on the top string, or
                        // above the anchor when nothing was placed there yet.
                        int below = lastPlacedString == top ? lastPlacedFret : anchor - 1;
                        if (roots <= 1 && t <= maxFret && w <= maxFret) {
                            for (int extra = 0; extra < kExtraLastStringNotes; ++extra) {
                                const int entry = (o + w + extra) % v;
                                int f = fretOf(top, entry) + octave;
                                while (f <= below) {
                                    f += 12;
                                }
                                if (f > maxFret) {
                                    // A note past the neck leaves t above the last fret, so the
                                    // final check drops this position.
                                    t = f;
                                    break;
                                }
                                if (f > low + kHandReach + slack) {
                                    break; // out of the hand's reach: the position lacks a root
                                }
                                bool root = false;
                                const int value = layoutValue(entry, f, root);
                                // Each root value counts once per string, even when the extra
                                // notes repeat an earlier one.
                                roots += root && !layout[static_cast<std::size_t>(top)]
                                                      .containsIntWithValue(value)
                                             ? 1
                                             : 0;
                                ++placedOn[static_cast<std::size_t>(top)];
                                layout[static_cast<std::size_t>(top)].addIntWithValue(value);
                                if (!all[static_cast<std::size_t>(top)].containsIntWithValue(
                                        value)) {
                                    all[static_cast<std::size_t>(top)].addIntWithValue(value);
                                    allRoots += value > 9999 ? 1 : 0;
                                }
                                t = f;
                                below = f;
                                if (roots >= 2) {
                                    break;
                                }
                            }
                        }
                        // After the top string the walk always ends, whether or not extra notes
                        // were added.
                        break;
                    }
                    // The next string's note is lifted an octave when it lies more than six frets
                    // below the anchor, so the box does not jump down the neck. For example,
                    // anchor 10 and k 3 give 15.
                    g = k < j - 6 ? k + 12 : k;
                    newAnchor = g;
                }

                anchor = newAnchor;
                // A note at or past the last fret is not placed, but it still moves the anchor and
                // widens the box.
                if (g < maxFret) {
                    bool root = false;
                    const int value = layoutValue(idx, g, root);
                    // Every string below the top takes its note. The top string takes only notes
                    // within slack of the box's highest fret, or values that pass the size test.
                    const bool placed = target < n - 1 || g <= high + slack || value > 50;
                    // A root counts once, when it is shown: a walk that comes round to it again,
                    // or tries it where it cannot go, adds none.
                    if (root && placed &&
                        !layout[static_cast<std::size_t>(target)].containsIntWithValue(value)) {
                        ++roots;
                    }
                    if (placed) {
                        ++placedOn[static_cast<std::size_t>(target)];
                        layout[static_cast<std::size_t>(target)].addIntWithValue(value);
                        if (!all[static_cast<std::size_t>(target)].containsIntWithValue(value)) {
                            all[static_cast<std::size_t>(target)].addIntWithValue(value);
                            allRoots += value > 9999 ? 1 : 0;
                        }
                        ++w;
                        // t keeps the plain fret, with the root mark and the sign removed. The
                        // final check compares it with the last fret.
                        t = std::abs(value % Scale::kRootMark);
                        lastPlacedString = target;
                        lastPlacedFret = g;
                    } else if (roots >= 2) {
                        break; // the top string would stretch too far and the box has its roots
                    }
                }
                // Each note found below the start lowers the start by one. The next position must
                // then start at least two frets above this lowered value.
                if (g < start) {
                    --start;
                }
                high = std::max(high, g);
                low = std::min(low, g);
                s = target;
            }

            previousStart = start;
            // A position lies across the strings: one that never left its first string is none.
            const auto stringsUsed =
                std::count_if(layout.begin(), layout.end(),
                              [](const MutableIntSet& notes) { return notes.count() > 0; });
            // A position that ran off the neck, has fewer than two roots, or stayed on one string
            // is dropped. Its notes stay in the all-notes union all the same.
            if (t < maxFret && roots >= 2 && stringsUsed >= 2) {
                Scale position(key, modeOffset, std::move(layout), roots);
                position.setScaleDefinition(definition);
                positions.push_back(std::move(position));
            }
        }
    }

    // Appended after every position, so callers find the whole-neck view last.
    Scale everything(key, modeOffset, std::move(all), allRoots);
    everything.setScaleDefinition(definition);
    positions.push_back(std::move(everything));
    return positions;
}

std::vector<Scale> InstrumentToolsModel::scalesForScaleType(int key, const std::string& type,
                                                            int capo, int strings) const {
    // The plain scale is mode 0, so its roots are notes at the first interval's pitch class.
    return scalesForScaleTypeWithMode(0, key, type, capo, strings);
}

std::vector<Scale> InstrumentToolsModel::scalesForNoteName(const std::string& keyName,
                                                           const std::string& type, int capo,
                                                           int strings) const {
    return scalesForScaleType(noteNumberForString(keyName), type, capo, strings);
}

// The key does not affect the result. An unknown type falls back to the definition under the
// translated "Major" name, and this can still be null when that name is missing too.
std::shared_ptr<const ScaleDefinition>
InstrumentToolsModel::scaleDefinitionForKey(const std::string& keyName,
                                            const std::string& type) const {
    (void)keyName; // the definition is the same in every key
    if (auto definition = context_.getScaleDefinition(type)) {
        return definition;
    }
    return context_.getScaleDefinition(context_.tr("Major"));
}

std::vector<std::string> InstrumentToolsModel::scaleNotesOfKey(const std::string& keyName,
                                                               const std::string& type) const {
    const auto definition = scaleDefinitionForKey(keyName, type);
    if (!definition) {
        return {};
    }
    const int key = noteNumberForString(keyName);
    std::vector<std::string> notes;
    notes.reserve(static_cast<std::size_t>(definition->count()));
    for (int i = 0; i < definition->count(); ++i) {
        // Each entry reads as the raw note type with the note's real name in that key in
        // parentheses.
        notes.push_back(definition->rawNoteTypeArray()[static_cast<std::size_t>(i)] + "(" +
                        definition->realNoteNameForKey(i, key, context_) + ")");
    }
    return notes;
}

std::vector<std::string> InstrumentToolsModel::notesOfMajorKey(const std::string& keyName) const {
    // Uses the major definition whatever scale the caller has in mind; only the key changes the
    // names.
    const auto definition = context_.getScaleDefinition(context_.tr("Major"));
    if (!definition) {
        return {};
    }
    const int key = noteNumberForString(keyName);
    std::vector<std::string> notes;
    notes.reserve(static_cast<std::size_t>(definition->count()));
    for (int i = 0; i < definition->count(); ++i) {
        notes.push_back(definition->realNoteNameForKey(i, key, context_));
    }
    return notes;
}

std::string InstrumentToolsModel::noteOfScale(const std::string& scale, int degree, int mode,
                                              int key) const {
    // Degree 0 gives the placeholder "_ ", which chordOfScale passes through unchanged. Degrees
    // are otherwise counted from 1, and a negative degree means the lowered form of that degree.
    if (degree == 0) {
        return "_ ";
    }
    const auto* major = relativeEntry(context_.scaleIntervalsBasic(), context_.tr("Major"));
    const auto* intervals = relativeEntry(context_.scaleIntervalsBasic(), scale);
    const int entry = std::abs(degree) - 1;
    // An unknown scale, a missing major table, a mode outside the major table or a degree beyond
    // the scale gives an empty string.
    if (!major || !intervals || mode < 0 || static_cast<std::size_t>(mode) >= major->size() ||
        static_cast<std::size_t>(entry) >= intervals->size()) {
        return {};
    }
    // The mode shifts the tonic by the major scale's interval at that index, and the degree's own
    // interval is added on top.
    const int e = (*major)[static_cast<std::size_t>(mode)];
    const int g = std::abs((*intervals)[static_cast<std::size_t>(entry)]);
    // A negative degree is the note a semitone below it, named as players name a step above the
    // tonic: the ♭6 of G is E♭, never D♯. A degree of the scale keeps the scale's own letter.
    const int semitones = e + g - (degree > 0 ? 0 : 1);
    int letters = degreeOfSemitones(semitones);
    // The scale's own letter is used only for a raised or plain degree whose definition agrees in
    // pitch class with the interval table; otherwise the letter comes from the semitone count
    // alone.
    if (const auto definition = context_.getScaleDefinition(scale);
        degree > 0 && definition && entry < definition->count() &&
        pitchClass(definition->semitonesOf(entry)) == pitchClass(g)) {
        letters = mode + definition->degreeArray()[static_cast<std::size_t>(entry)];
    }
    return spelledAboveKey(key, letters, semitones);
}

// Spells the note by letter steps and semitones from the key's written name. When that name does
// not parse, it falls back to the plain name of key plus semitones, and the degree is not used.
std::string InstrumentToolsModel::spelledAboveKey(int key, int degree, int semitones) const {
    const std::string tonic = realNoteName(key);
    if (const auto root = parseNoteSpelling(tonic)) {
        return noteSpellingName(spellAbove(*root, degree, semitones));
    }
    return realNoteName(key + semitones);
}

std::vector<std::pair<std::string, std::string>>
InstrumentToolsModel::degreeChordsOfScale(const std::string& scale, int key, bool seventh) const {
    const auto definition = context_.getScaleDefinition(scale);
    if (!definition) {
        return {};
    }
    // The scale's notes from the tonic up, each pitch class once: (semitones, degree).
    std::vector<std::pair<int, int>> notes;
    // A pitch class that appears twice keeps the degree of its first appearance.
    for (int p = 0; p < definition->count(); ++p) {
        const int semitones = pitchClass(definition->semitonesOf(p));
        if (std::none_of(notes.begin(), notes.end(),
                         [semitones](const auto& n) { return n.first == semitones; })) {
            notes.emplace_back(semitones, definition->degreeArray()[static_cast<std::size_t>(p)]);
        }
    }
    if (notes.size() != 7) {
        return {}; // chords stacked in thirds need a seven-note scale
    }
    // Sorting by semitones makes index i the i-th note up from the tonic, so a chord's thirds are
    // at i+2, i+4 and i+6, wrapping at seven.
    std::sort(notes.begin(), notes.end());
    const auto types = context_.allChordTypes();
    std::vector<std::pair<std::string, std::string>> chords;
    for (int i = 0; i < 7; ++i) {
        const auto& [rootSemitones, rootDegree] = notes[static_cast<std::size_t>(i)];
        // Every other note of the scale above the root: third, fifth (and seventh).
        std::vector<int> intervals;
        for (int k = 0; k < (seventh ? 4 : 3); ++k) {
            const int j = i + 2 * k;
            const int above = notes[static_cast<std::size_t>(j % 7)].first + (j >= 7 ? 12 : 0);
            // Intervals are stored plus one, the same offset the chord values carry, since the
            // search subtracts one from them. For example, C, E and G above C give 1, 5 and 8.
            intervals.push_back(pitchClass(above - rootSemitones) + 1);
        }
        // Sorted so that the match does not depend on stacking order. The first chord type in
        // allChordTypes order that matches names the chord; with no match the type stays empty.
        std::sort(intervals.begin(), intervals.end());
        std::string type;
        if (types) {
            for (const auto& name : *types) {
                const auto chord = context_.getChordTypeDefinition(name);
                if (chord && chordMatch(*chord, intervals)) {
                    type = name;
                    break;
                }
            }
        }
        chords.emplace_back(spelledAboveKey(key, rootDegree, rootSemitones), type);
    }
    return chords;
}

std::string InstrumentToolsModel::chordOfScale(const std::string& scale, int degree, int mode,
                                               int key) const {
    std::string note = noteOfScale(scale, degree, mode, key);
    if (note == "_ " || note.empty()) {
        return note;
    }
    if (degree < 0) {
        return note + " "; // a lowered degree reads major
    }
    // A seven-note scale's chords are stacked from its own notes.
    const auto chords = degreeChordsOfScale(scale, key, false);
    // A scale without exactly seven pitch classes returns no chords, so this falls through to the
    // fixed quality table.
    if (degree <= static_cast<int>(chords.size())) {
        const std::string& type = chords[static_cast<std::size_t>(degree - 1)].second;
        if (type == context_.tr("Major")) {
            return note + " ";
        }
        if (type == context_.tr("Minor")) {
            return note + "m ";
        }
        if (type == context_.tr("Diminished")) {
            return note + "o ";
        }
        if (type == context_.tr("Augmented")) {
            return note + "+ ";
        }
        if (!type.empty()) {
            return chordSymbol(note, type) + " ";
        }
    }
    // Otherwise the triad qualities of the major scale; any other scale is read as the natural
    // minor, five degrees on.
    static constexpr const char* kQuality[] = {"o ", " ", "m ", "m ", " ", " ", "m "};
    // Major uses the degree itself, and any other scale is shifted by five. For example, major
    // degree 7 gives q 0, "o ", and minor degree 1 gives x 6, "m ".
    const int x = scale == context_.tr("Major") ? degree : degree + 5;
    const int q = x % 7;
    return note + (q < 0 ? " " : kQuality[q]);
}

std::vector<std::string>
InstrumentToolsModel::chordProgressionArrayForScale(int key, const std::string& scale) const {
    // An empty scale name means the major scale under its translated name.
    const std::string type = scale.empty() ? context_.tr("Major") : scale;
    const ChordPatterns& patterns = context_.chordPatternArray();
    std::vector<std::string> progressions;
    progressions.reserve(static_cast<std::size_t>(patterns.count()));
    for (int r = 0; r < patterns.count(); ++r) {
        std::string line;
        // Each pattern row holds four records, read one per chord and separated by spaces.
        for (int f = 0; f < 4; ++f) {
            if (f > 0) {
                line += ' ';
            }
            // The cast reads each record as a signed byte, so negative records reach chordOfScale
            // as lowered degrees, always in mode 0.
            line += chordOfScale(type, static_cast<std::int8_t>(patterns.recordAt(r, f)), 0, key);
        }
        progressions.push_back(std::move(line));
    }
    return progressions;
}

std::vector<std::string> InstrumentToolsModel::chordPattern(const std::string& keyName,
                                                            const std::string& scale) const {
    return chordProgressionArrayForScale(noteNumberForString(keyName), scale);
}

const Value& InstrumentToolsModel::progressions() const {
    return context_.bundleTable("Progressions");
}

std::vector<std::string> InstrumentToolsModel::nextLogicalChordsOfScale(const std::string& scale,
                                                                        int key, int chordRoot,
                                                                        bool seventh) const {
    // The chord root relative to the key as a pitch class; the +120 keeps the argument positive
    // for roots below the key.
    const int rel = pitchClass(chordRoot - key + 120);
    const std::string minorWord = context_.tr("Minor");
    // The scale counts as minor when its name contains the translated word "Minor" and that word
    // is not empty.
    const bool minor = !minorWord.empty() && scale.find(minorWord) != std::string::npos;
    const std::string family = minor ? minorWord : context_.tr("Major");
    const auto* baseEntry = relativeEntry(context_.scaleIntervalsBasic(), family);
    const std::vector<int> noScale;
    const std::vector<int>& base = baseEntry ? *baseEntry : noScale;
    const char* noteKey = seventh ? "7th Notes" : "Notes";
    const char* typeKey = seventh ? "7th Type" : "Type";

    const auto found = std::find(base.begin(), base.end(), rel);
    const int h = found == base.end() ? -1 : static_cast<int>(std::distance(base.begin(), found));
    // The row is the chord root's index in the family's intervals, or 6 when it is outside the
    // key. In minor, indices above 4 map to 6 for the last entry and 5 otherwise.
    int row = h;
    if (h < 0) {
        row = 6; // a chord outside the key
    } else if (minor && h > 4) {
        row = h == static_cast<int>(base.size()) - 1 ? 6 : 5;
    }

    const Value& table = progressions();
    // A scale without rows of its own follows its major or minor family.
    const Value* chords = &table[scale];
    // A scale name with no table entry of its own, or one that is not a dictionary, reads its
    // chord set from its family.
    if (!chords->isDict()) {
        chords = &table[family];
    }
    // Reads the note and type at the index from the chosen set's columns, which are the
    // seventh-chord columns when asked. A non-numeric index, a missing note or a non-string type
    // yields no name.
    auto nameOf = [&](const Value& set, const Value& index) -> std::optional<std::string> {
        if (!index.isNumber()) {
            return std::nullopt;
        }
        const auto d = static_cast<std::size_t>(std::max<std::int64_t>(index.toInt(-1), -1));
        const Value& note = set[noteKey].at(d);
        const Value& type = set[typeKey].at(d);
        if (!note.isNumber() || !type.isString()) {
            return std::nullopt;
        }
        // The root is spelled by its degree above the key: ♭VI of G is E♭.
        const int semitones = pitchClass(static_cast<int>(note.toInt()));
        return spelledAboveKey(key, degreeOfSemitones(semitones), semitones) + " " +
               type.toString();
    };

    std::vector<std::string> names;
    const Value& mainRow =
        table[minor ? "Follow Minor" : "Follow Major"].at(static_cast<std::size_t>(row));
    if (const auto* indices = mainRow.arrayPtr()) {
        for (const Value& index : *indices) {
            if (auto name = nameOf(*chords, index)) {
                names.push_back(std::move(*name));
            }
        }
    }

    const Value& alternates = table[minor ? "Minor Alternate" : "Major Alternate"];
    const char* alternateFollow =
        minor ? "Follow Alternate Minor" : (h < 0 ? "Follow Alternate Major" : "Follow Major");
    const Value& alternateRow = table[alternateFollow].at(static_cast<std::size_t>(row));
    if (const auto* indices = alternateRow.arrayPtr()) {
        for (const Value& index : *indices) {
            auto name = nameOf(alternates, index);
            if (!name) {
                continue;
            }
            // A new name is appended. A repeat of any name other than the first becomes an empty
            // string, so the alternatives keep their positions. A repeat of the first name is
            // dropped.
            if (std::find(names.begin(), names.end(), *name) == names.end()) {
                names.push_back(std::move(*name));
            } else if (!names.empty() && *name != names.front()) {
                names.emplace_back(); // keeps the alternative's slot
            }
        }
    }
    return names;
}

NoteFinderNotes InstrumentToolsModel::noteFinderNotesInt(
    int key, const std::shared_ptr<const ScaleDefinition>& definition) const {
    // The key is narrowed to a signed byte before the finder notes are built.
    return NoteFinderNotes(static_cast<std::int8_t>(key), definition, context_);
}

} // namespace veltano
