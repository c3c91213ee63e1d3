// The voicing search: candidate frets per string, every combination that holds all chord tones,
// finger assignment, scoring and the per-engine caches.

#include "theory/InstrumentToolsModel.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

namespace veltano {

namespace {

constexpr int kNotPlayed = Chord::kNotPlayed;
constexpr int kUnplayable = 1000; // a score this high drops the voicing
constexpr int kTopFret = 99;      // frets above this never occur on a real neck
constexpr int kHighestMidiNote = 127;
constexpr int kFewestStringsForInnerMutes = 6;
/// Instruments of this many strings are strummed across all of them (ukuleles, tenor banjos).
constexpr int kStrummedStrings = 4;
/// Muted strings a voicing may have between its played ones, when inner mutes are allowed: one
/// covers the shell and drop voicings players use.
constexpr int kMostInnerMutes = 1;
/// What damping a string between played ones costs: a voicing that only mutes a string it could
/// have sounded ranks after the full one.
constexpr int kInnerMuteCost = 10;

/// A fret list packed into 16 bytes: one byte per string, fret + 100, so "not played" (-99) is 1
/// and a packed list is never all zero (the empty slot of the set below).
struct FretKey {
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    bool operator==(const FretKey&) const = default;
    bool empty() const { return low == 0 && high == 0; }
};

/// For each first dropped string k: the bytes kept, and "not played" in every dropped string's
/// byte.
struct DropMasks {
    std::array<FretKey, InstrumentToolsModel::kMaxStrings + 1> keep{};
    std::array<FretKey, InstrumentToolsModel::kMaxStrings + 1> notPlayed{};

    explicit DropMasks(int strings) {
        for (int k = 0; k <= strings; ++k) {
            for (int b = 0; b < strings; ++b) {
                const int shift = 8 * (b % 8);
                std::uint64_t& keepWord = b < 8 ? keep[static_cast<std::size_t>(k)].low
                                                : keep[static_cast<std::size_t>(k)].high;
                std::uint64_t& droppedWord = b < 8 ? notPlayed[static_cast<std::size_t>(k)].low
                                                   : notPlayed[static_cast<std::size_t>(k)].high;
                if (b < k) {
                    keepWord |= 0xFFULL << shift;
                } else {
                    droppedWord |= 0x01ULL << shift;
                }
            }
        }
    }
    FretKey dropFrom(const FretKey& key, int k) const {
        const auto i = static_cast<std::size_t>(k);
        return {(key.low & keep[i].low) | notPlayed[i].low,
                (key.high & keep[i].high) | notPlayed[i].high};
    }
};

FretKey keyOf(std::span<const int> frets) {
    FretKey key;
    for (std::size_t i = 0; i < frets.size() && i < InstrumentToolsModel::kMaxStrings; ++i) {
        const auto byte = static_cast<std::uint64_t>(std::clamp(frets[i] + 100, 0, 255));
        if (i < 8) {
            key.low |= byte << (8 * i);
        } else {
            key.high |= byte << (8 * (i - 8));
        }
    }
    return key;
}

/// Positive interval values in order, each pitch class once: excluded notes are never candidates,
/// and a repeated pitch class would make "every chord tone present" unreachable.
std::vector<int> chordTones(const std::vector<int>& values) {
    std::vector<int> tones;
    for (const int v : values) {
        if (v <= 0) {
            continue;
        }
        const bool repeated =
            std::any_of(tones.begin(), tones.end(), [v](int t) { return pitchClass(t - v) == 0; });
        if (!repeated) {
            tones.push_back(v);
        }
    }
    return tones;
}

} // namespace

/// The fret lists one search has produced, in an open-addressing table: the search asks it once
/// for every voicing, so it must not allocate per entry.
struct InstrumentToolsModel::SeenVoicings {
    std::vector<FretKey> slots = std::vector<FretKey>(1024);
    std::size_t used = 0;

    /// True when the list was not there yet.
    bool insert(const FretKey& key) {
        if (2 * (used + 1) > slots.size()) {
            grow();
        }
        const std::size_t mask = slots.size() - 1;
        for (std::size_t i = hash(key) & mask;; i = (i + 1) & mask) {
            if (slots[i].empty()) {
                slots[i] = key;
                ++used;
                return true;
            }
            if (slots[i] == key) {
                return false;
            }
        }
    }

private:
    static std::size_t hash(const FretKey& key) {
        std::uint64_t h = key.low * 0x9E3779B97F4A7C15ULL ^ key.high * 0xC2B2AE3D27D4EB4FULL;
        return static_cast<std::size_t>(h ^ (h >> 29));
    }
    void grow() {
        std::vector<FretKey> old(slots.size() * 2);
        old.swap(slots);
        used = 0;
        for (const FretKey& key : old) {
            if (!key.empty()) {
                insert(key);
            }
        }
    }
};

/// A voicing kept by a search, before it becomes a Chord (made once, in ranked order).
struct InstrumentToolsModel::KeptVoicing {
    std::array<std::int8_t, kMaxStrings> frets{};
    int priority = 0;
    int lowestFret = 0;
    int lowestPitchClass = 0;
    bool rootless = false;
    FingeringPriority fingering;
};

/// Candidate frets of one string during one search.
struct InstrumentToolsModel::Candidates {
    static constexpr int kCapacity = 16;
    std::array<int, kCapacity> fret{kNotPlayed};
    int size = 1;

    void reset(int value) {
        fret[0] = value;
        size = 1;
    }
    /// The string may also stay silent between played ones (when it has frets to offer at all).
    void allowMute() {
        if (fret[0] == kNotPlayed || size >= kCapacity) {
            return;
        }
        for (int i = 0; i < size; ++i) {
            if (fret[static_cast<std::size_t>(i)] == kNotPlayed) {
                return;
            }
        }
        fret[static_cast<std::size_t>(size++)] = kNotPlayed;
    }
    /// A fret replaces the "not played" placeholder; otherwise it joins the set.
    void update(int value) {
        if (size == 1 && (fret[0] == kNotPlayed || fret[0] == -1)) {
            fret[0] = value;
            return;
        }
        for (int i = 0; i < size; ++i) {
            if (fret[static_cast<std::size_t>(i)] == value) {
                return;
            }
        }
        if (size < kCapacity) {
            fret[static_cast<std::size_t>(size++)] = value;
        }
    }
};

/// Everything one search works on; private to that search.
struct InstrumentToolsModel::SearchState {
    int root = 0;
    std::string rootName;
    int capo = 0;
    int strings = 0;
    int highestFret = 0;
    int span = 4;
    bool showInversions = false;
    /// Extended chords are also searched without their root.
    bool rootless = false;
    /// A string between played ones may be muted (six strings and more only).
    bool mutedInner = false;
    /// The label of a voicing without its root.
    std::string noRootLabel;
    /// A re-entrant tuning names its voicings without a bass note.
    bool slashLabels = true;
    std::array<int, kMaxStrings> open{};
    std::shared_ptr<const ChordDefinition> definition;
    SeenVoicings seen;
    std::vector<KeptVoicing> kept;
    std::array<std::optional<std::string>, 12> suffixes;
};

void InstrumentToolsModel::setMaxChordSpanValue() {
    maxChordSpan_.store(context_.advanced() ? 5 : 4, std::memory_order_relaxed);
}

InstrumentToolsModel::ChordList
InstrumentToolsModel::chordsForNote(int root, const std::string& type, int capo, int strings) {
    return chordsForNote(root, type, capo, strings,
                         context_.instrumentSupportedFrets(currentInstrument()));
}

InstrumentToolsModel::ChordList InstrumentToolsModel::chordsForNoteName(const std::string& root,
                                                                        const std::string& type,
                                                                        int capo, int strings) {
    return chordsForNoteName(root, type, capo, strings,
                             context_.instrumentSupportedFrets(currentInstrument()));
}

InstrumentToolsModel::ChordList InstrumentToolsModel::chordsForNoteName(const std::string& root,
                                                                        const std::string& type,
                                                                        int capo, int strings,
                                                                        int highestFret) {
    const auto note = knownNoteNumberForString(root);
    if (!note) {
        return std::make_shared<const std::vector<Chord>>();
    }
    SearchOptions options = searchOptions(*note, type, capo, strings, highestFret);
    // A root the caller wrote keeps its spelling ("C♯" and "D♭" label their inversions apart).
    if (const std::string written = root.substr(0, root.find(' ')); parseNoteSpelling(written)) {
        options.rootName = written;
    }
    return chordsForOptions(options);
}

InstrumentToolsModel::ChordList
InstrumentToolsModel::chordsForNoteNameWithOffset(const std::string& root, const std::string& type,
                                                  int offset, int strings) {
    const ChordList plain = chordsForNoteName(root, type, 0, strings);
    auto shifted = std::make_shared<std::vector<Chord>>();
    shifted->reserve(plain->size());
    for (const Chord& voicing : *plain) {
        Chord copy = voicing;
        for (int i = 0; i < copy.count(); ++i) {
            if (const int fret = copy.noteAtIndex(i); fret >= 0) {
                copy.replaceNoteAtIndex(i, fret + offset);
            }
        }
        shifted->push_back(std::move(copy));
    }
    return shifted;
}

InstrumentToolsModel::ChordList InstrumentToolsModel::chordsForNote(int root,
                                                                    const std::string& type,
                                                                    int capo, int strings,
                                                                    int highestFret) {
    return chordsForOptions(searchOptions(root, type, capo, strings, highestFret));
}

SearchOptions InstrumentToolsModel::searchOptions(int root, const std::string& type, int capo,
                                                  int strings, int highestFret) const {
    SearchOptions options;
    options.root = pitchClass(root);
    options.rootName = realNoteName(options.root);
    // Slash labels are spelled from the root: the name that writes the chord plainest (C♯m/E, not
    // D♭m/F♭).
    if (const auto definition = context_.getChordTypeDefinition(type)) {
        options.rootName = definition->plainestRootName(options.rootName);
    }
    options.type = type;
    options.capo = std::max(capo, 0);
    options.strings = std::clamp(strings, 0, numberOfStrings_);
    // The neck ends at its last fret, whatever the caller asks for.
    const int neck = context_.instrumentSupportedFrets(currentInstrument());
    options.highestFret = std::min(highestFret, neck > 0 ? neck : kTopFret);
    options.span = context_.advanced() ? 5 : 4;
    options.showInversions = context_.showInversions();
    options.showUnplayableChords = context_.showUnplayableChords();
    options.integrateInversions = context_.integrateInversions();
    options.rootless = context_.rootlessVoicings();
    options.mutedInner = context_.mutedInnerStrings();
    options.openNotes.reserve(static_cast<std::size_t>(options.strings));
    for (int i = 0; i < options.strings; ++i) {
        options.openNotes.push_back(actualStringReferenceNote(i));
    }
    return options;
}

InstrumentToolsModel::ChordList
InstrumentToolsModel::chordsForOptions(const SearchOptions& options) {
    setMaxChordSpanValue();
    {
        std::shared_lock lock(chordCacheMutex_);
        if (const auto it = chordArrayCache_.find(options); it != chordArrayCache_.end()) {
            return it->second;
        }
    }

    SearchState state;
    state.root = pitchClass(options.root);
    state.rootName = options.rootName;
    state.capo = std::max(options.capo, 0);
    state.strings = std::clamp(
        std::min(options.strings, static_cast<int>(options.openNotes.size())), 0, kMaxStrings);
    state.highestFret = std::min(options.highestFret, kTopFret);
    state.span = options.span;
    state.showInversions = options.showInversions;
    state.rootless = options.rootless;
    // Four or five strings have no inner string to spare: every one of them is needed.
    state.mutedInner = options.mutedInner && state.strings >= kFewestStringsForInnerMutes;
    state.noRootLabel = " (" + context_.tr("no root") + ")";
    std::vector<int> sounding;
    for (int i = 0; i < state.strings; ++i) {
        const int note = options.openNotes[static_cast<std::size_t>(i)];
        state.open[static_cast<std::size_t>(i)] = note;
        sounding.push_back(note + ((i == 0 && isABanjo5String_) ? kBanjoShortStringFret : 0));
    }
    // On a re-entrant tuning (a string sounding above the next) no voicing is an inversion.
    state.slashLabels = std::is_sorted(sounding.begin(), sounding.end());
    state.definition = context_.getChordTypeDefinition(options.type);
    if (state.definition) {
        searchVoicings(state);
    }
    // On four strings every string is strummed, and damping one is harder than fretting it: a
    // voicing that sounds every string comes before any that mutes one (B♭m 3 1 1 1 before
    // x 1 1 1). Of two voicings that score the same, the one nearer the nut comes first.
    const int strings = state.strings;
    const bool soundingFirst = strings == kStrummedStrings;
    auto mutes = [strings](const KeptVoicing& v) {
        return std::any_of(v.frets.begin(), v.frets.begin() + strings,
                           [](std::int8_t fret) { return fret < 0; });
    };
    std::stable_sort(
        state.kept.begin(), state.kept.end(), [&](const KeptVoicing& a, const KeptVoicing& b) {
            if (soundingFirst && mutes(a) != mutes(b)) {
                return mutes(b);
            }
            return a.priority != b.priority ? a.priority < b.priority : a.lowestFret < b.lowestFret;
        });
    auto ranked = std::make_shared<std::vector<Chord>>();
    ranked->reserve(state.kept.size());
    for (const KeptVoicing& voicing : state.kept) {
        ranked->push_back(makeChord(state, voicing));
    }
    ChordList list = std::move(ranked);

    std::unique_lock lock(chordCacheMutex_);
    // A parallel search with the same options may have finished first; both lists are equal.
    return chordArrayCache_.try_emplace(options, list).first->second;
}

void InstrumentToolsModel::searchVoicings(SearchState& state) const {
    const int n_strings = state.strings;
    const bool power = state.definition->name().find("Power") != std::string::npos;
    const int lastBassString = n_strings - (power ? 2 : 3);
    if (lastBassString < 0) {
        return;
    }
    // The lists with the root, then (where the chord has more notes than there are strings) those
    // without it.
    std::vector<std::pair<const std::vector<int>*, bool>> lists;
    for (const auto& values : state.definition->possibleChordValues()) {
        lists.emplace_back(&values, false);
    }
    if (state.rootless && state.definition->isExtended() &&
        n_strings < state.definition->toneCount()) {
        for (const auto& values : state.definition->rootlessChordValues()) {
            lists.emplace_back(&values, true);
        }
    }
    std::array<Candidates, kMaxStrings> candidates;
    for (const auto& [rawValues, rootless] : lists) {
        const std::vector<int> values = chordTones(*rawValues);
        const int n = static_cast<int>(values.size());
        if (n == 0) {
            continue;
        }
        const bool inversions = !power && (n_strings < 6 || state.showInversions);
        const int bassChoices = inversions ? n : 1;
        for (int w = 0; w < bassChoices; ++w) {
            for (int i = 0; i <= lastBassString; ++i) {
                const int openBass = state.open[static_cast<std::size_t>(i)];
                const int bassNote =
                    pitchClass(values[static_cast<std::size_t>(w)] - 1) + state.root + 60;
                const int off = (bassNote - openBass) % 12; // truncated: may be negative
                int lowest = state.capo;
                if (isABanjo5String_ && i == 0 && off < kBanjoShortStringFret &&
                    state.capo < kBanjoShortStringFret) {
                    lowest = kBanjoShortStringFret;
                }
                for (int o = off; o <= state.highestFret; o += 12) {
                    if (o < lowest || openBass + o > kHighestMidiNote) {
                        continue;
                    }
                    // The short string at its fifth fret sounds its open note: the other strings
                    // gather round the nut as they would round an open bass string.
                    const bool droneOpen = isABanjo5String_ && i == 0 &&
                                           o == kBanjoShortStringFret &&
                                           state.capo < kBanjoShortStringFret;
                    const int near = droneOpen ? state.capo : o;
                    const int floor = droneOpen ? state.capo : lowest;
                    for (int s = 0; s < n_strings; ++s) {
                        candidates[static_cast<std::size_t>(s)].reset(kNotPlayed);
                    }
                    candidates[static_cast<std::size_t>(i)].reset(o);
                    for (int j = i + 1; j < n_strings; ++j) {
                        const int openNote = state.open[static_cast<std::size_t>(j)];
                        const int here = pitchClass(near + openNote);
                        for (int k = 1; k <= n; ++k) {
                            const int tone = pitchClass(values[static_cast<std::size_t>(k % n)] +
                                                        state.root + 11);
                            int a = (tone - here) % 12;
                            if (a <= -7) {
                                a += 12;
                            } else if (a > 6) {
                                a -= 12;
                            }
                            const int fret = near + a;
                            const bool reachable =
                                std::abs(a) < state.span || (near == floor && std::abs(a) < 6);
                            if (reachable && fret >= floor && fret <= state.highestFret &&
                                openNote + fret <= kHighestMidiNote) {
                                candidates[static_cast<std::size_t>(j)].update(fret);
                            }
                        }
                    }
                    if (state.mutedInner) {
                        // The top string needs no mute of its own: voicings without the top
                        // strings are made from every combination anyway.
                        for (int j = i + 1; j < n_strings - 1; ++j) {
                            candidates[static_cast<std::size_t>(j)].allowMute();
                        }
                    }
                    enumerate(state, candidates.data(), values, w, rootless);
                }
            }
        }
    }
}

void InstrumentToolsModel::enumerate(SearchState& state, const Candidates* candidates,
                                     const std::vector<int>& values, int bassChoice,
                                     bool rootless) const {
    const int n_strings = state.strings;
    const int tones = static_cast<int>(values.size());

    // Pitch-class bit of each candidate, and what strings 0..s can still add, to skip combinations
    // that cannot hold every chord tone.
    unsigned target = 0;
    for (const int v : values) {
        target |= 1u << pitchClass(v + state.root + 11);
    }
    std::array<std::array<int, Candidates::kCapacity>, kMaxStrings> order{};
    std::array<std::array<unsigned, Candidates::kCapacity>, kMaxStrings> bits{};
    std::array<unsigned, kMaxStrings> reach{};
    unsigned reachable = 0;
    for (int s = 0; s < n_strings; ++s) {
        const Candidates& c = candidates[s];
        for (int k = 0; k < c.size; ++k) {
            // Each string's candidates are visited from the second one, the first coming last.
            const int fret = c.fret[static_cast<std::size_t>((k + 1) % c.size)];
            order[static_cast<std::size_t>(s)][static_cast<std::size_t>(k)] = fret;
            const unsigned bit =
                fret >= 0 ? 1u << pitchClass(state.open[static_cast<std::size_t>(s)] + fret) : 0u;
            bits[static_cast<std::size_t>(s)][static_cast<std::size_t>(k)] = bit;
            reachable |= bit;
        }
        reach[static_cast<std::size_t>(s)] = reachable;
    }
    if ((reachable & target) != target) {
        return;
    }

    const DropMasks drops(n_strings);

    // Mixed-radix order with string 0 changing fastest: walk from the top string down.
    std::array<int, kMaxStrings> frets{};
    std::array<int, kMaxStrings> index{};
    std::array<unsigned, kMaxStrings + 1> above{}; // pitch classes of strings s+1..N-1
    int s = n_strings - 1;
    above[static_cast<std::size_t>(n_strings)] = 0;
    index[static_cast<std::size_t>(s)] = 0;
    while (s < n_strings) {
        const auto su = static_cast<std::size_t>(s);
        const int size = candidates[s].size;
        if (index[su] >= size) {
            ++s;
            if (s < n_strings) {
                ++index[static_cast<std::size_t>(s)];
            }
            continue;
        }
        const unsigned have = above[su + 1] | bits[su][static_cast<std::size_t>(index[su])];
        const unsigned possible = have | (s > 0 ? reach[su - 1] : 0u);
        if ((possible & target) != target) {
            ++index[su];
            continue;
        }
        frets[su] = order[su][static_cast<std::size_t>(index[su])];
        if (s > 0) {
            above[su] = have;
            --s;
            index[static_cast<std::size_t>(s)] = 0;
            continue;
        }

        // A full combination holding every chord tone. The string where the last missing tone
        // appears ends the shortest copy; copies without the strings above it are voicings too.
        int complete = n_strings - 1;
        unsigned seenBits = 0;
        int distinct = 0;
        for (int t = 0; t < n_strings; ++t) {
            const unsigned bit = bits[static_cast<std::size_t>(t)]
                                     [static_cast<std::size_t>(index[static_cast<std::size_t>(t)])];
            distinct += (bit == 0 || (seenBits & bit) != 0) ? 0 : 1;
            seenBits |= bit;
            if (distinct >= tones) {
                complete = t;
                break;
            }
        }
        const std::span<const int> view(frets.data(), static_cast<std::size_t>(n_strings));
        const FretKey full = keyOf(view);
        if (state.seen.insert(full)) {
            scoreAndKeep(state, view, values, bassChoice, rootless);
        }
        for (int k = complete + 1; k < n_strings; ++k) {
            // Strings k and above dropped: their bytes become "not played".
            if (!state.seen.insert(drops.dropFrom(full, k))) {
                continue;
            }
            std::array<int, kMaxStrings> reduced = frets;
            for (int t = k; t < n_strings; ++t) {
                reduced[static_cast<std::size_t>(t)] = kNotPlayed;
            }
            scoreAndKeep(state,
                         std::span<const int>(reduced.data(), static_cast<std::size_t>(n_strings)),
                         values, bassChoice, rootless);
        }
        ++index[su];
    }
}

const std::string& InstrumentToolsModel::slashSuffix(SearchState& state, int pc) const {
    auto& slot = state.suffixes[static_cast<std::size_t>(pc)];
    if (!slot) {
        if (!state.slashLabels || pc == state.root) {
            slot = std::string();
        } else {
            // The bass is a chord tone: spelled from the root by its degree (D/F♯, never D/G♭).
            const int position = state.definition->positionOfPitchClass(pc - state.root);
            std::string bass = state.definition->spelledNoteName(position, state.rootName);
            slot = "/" + (bass.empty() ? realNoteName(pc) : bass);
        }
    }
    return *slot;
}

void InstrumentToolsModel::scoreAndKeep(SearchState& state, std::span<const int> frets,
                                        const std::vector<int>& values, int bassChoice,
                                        bool rootless) const {
    // Strings muted between the lowest and the highest played one.
    int firstPlayed = -1;
    int lastPlayed = -1;
    int played = 0;
    for (std::size_t s = 0; s < frets.size(); ++s) {
        if (frets[s] >= 0) {
            firstPlayed = firstPlayed < 0 ? static_cast<int>(s) : firstPlayed;
            lastPlayed = static_cast<int>(s);
            ++played;
        }
    }
    const int innerMutes = firstPlayed < 0 ? 0 : lastPlayed - firstPlayed + 1 - played;
    if (innerMutes > (state.mutedInner ? kMostInnerMutes : 0)) {
        return;
    }
    int lowest = 0;
    int highest = 0;
    bool any = false;
    int lowestSounding = 1 << 20;
    int lowestLongString = 1 << 20; // the banjo's short string is never its bass
    for (std::size_t s = 0; s < frets.size(); ++s) {
        const int fret = frets[s];
        if (fret >= 0) {
            lowestSounding = std::min(lowestSounding, state.open[s] + fret);
            if (!(isABanjo5String_ && s == 0)) {
                lowestLongString = std::min(lowestLongString, state.open[s] + fret);
            }
        }
        const int threshold = (isABanjo5String_ && s == 0) ? kBanjoShortStringFret : 0;
        if (fret > threshold) {
            lowest = any ? std::min(lowest, fret) : fret;
            highest = any ? std::max(highest, fret) : fret;
            any = true;
        }
    }
    if (highest - lowest >= state.span) {
        return;
    }
    // The inversion is the chord tone in the bass. The search takes its bass string for the
    // lowest, which the banjo's short string, tuned highest, never is: there the lowest long
    // string decides.
    int inversion = bassChoice;
    if (isABanjo5String_ && !frets.empty() && frets[0] >= 0 && lowestLongString < (1 << 20)) {
        for (std::size_t k = 0; k < values.size(); ++k) {
            if (pitchClass(values[k] - 1 + state.root) == pitchClass(lowestLongString)) {
                inversion = static_cast<int>(k);
                break;
            }
        }
    }
    const int penalty = state.strings <= 5 ? 10 + inversion : 100 * inversion;
    FingeringPriority fingering = priorityOfFrets(frets, state.capo, state.mutedInner);
    const int priority = penalty + lowest + fingering.priority() + kInnerMuteCost * innerMutes;
    if (priority >= kUnplayable) {
        return;
    }
    KeptVoicing kept;
    for (std::size_t s = 0; s < frets.size(); ++s) {
        kept.frets[s] = static_cast<std::int8_t>(frets[s]);
    }
    kept.priority = priority;
    kept.lowestFret = lowest;
    kept.lowestPitchClass = pitchClass(lowestSounding);
    kept.rootless = rootless;
    kept.fingering = fingering;
    state.kept.push_back(kept);
}

Chord InstrumentToolsModel::makeChord(SearchState& state, const KeptVoicing& voicing) const {
    MutableIntArray notes(state.strings);
    for (int s = 0; s < state.strings; ++s) {
        notes.addIntWithValue(voicing.frets[static_cast<std::size_t>(s)]);
    }
    Chord chord(state.root, std::move(notes));
    chord.setPriority(voicing.priority);
    chord.setFingering(voicing.fingering);
    chord.setChordDefinition(state.definition);
    if (voicing.rootless) {
        // No slash: a bass note under a rootless voicing would read as an inversion of the whole
        // chord.
        chord.setRootless(true);
        chord.setName(state.noRootLabel);
        return chord;
    }
    // The label names the lowest note that sounds, so a re-entrant tuning's C shape 0003, whose
    // lowest note is C4, is plain C.
    chord.setName(slashSuffix(state, voicing.lowestPitchClass));
    return chord;
}

FingeringPriority InstrumentToolsModel::chordPriority(const Chord& voicing, int capo) const {
    std::vector<int> frets;
    frets.reserve(static_cast<std::size_t>(voicing.count()));
    for (int i = 0; i < voicing.count(); ++i) {
        frets.push_back(voicing.noteAtIndex(i));
    }
    return priorityOfFrets(frets, capo);
}

FingeringPriority InstrumentToolsModel::priorityOfFrets(std::span<const int> frets, int capo,
                                                        bool innerMutes) const {
    // The banjo's short string at its fifth fret sounds its open note and ranks as open.
    const bool drone = isABanjo5String_ && capo < kBanjoShortStringFret && !frets.empty() &&
                       frets[0] == kBanjoShortStringFret;
    auto ranked = [&](std::size_t s) { return drone && s == 0 ? 0 : frets[s]; };

    int base = 100;
    int lo = 99;
    int hi = 0;
    unsigned distinctFrets = 0; // one bit per fret played, the short string's open counted as 0
    for (std::size_t s = 0; s < frets.size(); ++s) {
        const int fret = ranked(s);
        if (fret < 0) {
            base += 5;
            continue;
        }
        if (fret == 0) {
            base -= 2;
        } else {
            base -= 1;
            lo = std::min(lo, fret);
            hi = std::max(hi, fret);
        }
        distinctFrets |= 1U << std::min(fret, 31);
    }
    const int position = (hi > lo && hi - lo <= 10) ? base + (hi - lo) * (hi - lo) + lo / 4 : base;
    const int distinct = std::popcount(distinctFrets);

    std::array<std::pair<int, int>, kMaxStrings> counts{};
    int countsSize = 0;
    for (const int fret : frets) {
        if (fret < 0) {
            continue;
        }
        int k = 0;
        while (k < countsSize && counts[static_cast<std::size_t>(k)].first < fret) {
            ++k;
        }
        if (k < countsSize && counts[static_cast<std::size_t>(k)].first == fret) {
            ++counts[static_cast<std::size_t>(k)].second;
            continue;
        }
        for (int m = countsSize; m > k; --m) {
            counts[static_cast<std::size_t>(m)] = counts[static_cast<std::size_t>(m - 1)];
        }
        counts[static_cast<std::size_t>(k)] = {fret, 1};
        ++countsSize;
    }
    FingeringPriority fingering = fingeringOfFrets(
        frets,
        std::span<const std::pair<int, int>>(counts.data(), static_cast<std::size_t>(countsSize)),
        capo, innerMutes);
    fingering.setPriority(position + distinct + addFingeringDifficulty(fingering) +
                          fingering.priority());
    return fingering;
}

FingeringPriority
InstrumentToolsModel::fingeringOfFrets(std::span<const int> frets,
                                       std::span<const std::pair<int, int>> counts, int capo,
                                       bool innerMutes) const {
    const int n = static_cast<int>(frets.size());
    auto fretAt = [&](int s) { return frets[static_cast<std::size_t>(s)]; };
    // The banjo's short string at its fifth fret sounds its open note: no finger holds it.
    const bool droneOpen = isABanjo5String_ && capo < kBanjoShortStringFret && n > 0 &&
                           fretAt(0) == kBanjoShortStringFret;
    auto fretted = [&](int s) {
        const int f = fretAt(s);
        return f > 0 && f != capo && !(droneOpen && s == 0);
    };

    // Frets that need fingers (the capo's fret counts as open), ascending, with their string
    // counts.
    std::array<std::pair<int, int>, kMaxStrings> distinct{};
    int distinctCount = 0;
    int needed = 0;
    for (const auto& [fret, number] : counts) {
        int strings = number;
        if (droneOpen && fret == kBanjoShortStringFret) {
            --strings;
        }
        if (fret <= 0 || fret == capo || strings <= 0 || distinctCount >= kMaxStrings) {
            continue;
        }
        distinct[static_cast<std::size_t>(distinctCount++)] = {fret, strings};
        needed += strings;
    }
    int lowest = distinctCount > 0 ? distinct[0].first : 0;
    if (droneOpen && lowest == kBanjoShortStringFret) {
        // The fifth fret is the short string's nut: strings held there beside it are a partial
        // barre, not the lowest fret's barre.
        lowest = 0;
    }

    struct Group {
        int fret;
        int first;
        int last;
    };
    std::array<Group, kMaxStrings> groups{};
    int groupCount = 0;
    int partialBarres = 0;
    int fingersLeft = needed;
    for (int s = 0; s < n; ++s) {
        if (!fretted(s)) {
            continue;
        }
        const int f = fretAt(s);
        if (groupCount > 0 && groups[static_cast<std::size_t>(groupCount - 1)].last == s - 1 &&
            groups[static_cast<std::size_t>(groupCount - 1)].fret == f) {
            groups[static_cast<std::size_t>(groupCount - 1)].last = s;
            if (f != lowest) {
                ++partialBarres;
                --fingersLeft;
            }
        } else {
            groups[static_cast<std::size_t>(groupCount++)] = {f, s, s};
        }
    }

    // A muted string between played ones is unplayable, unless the player may damp it (a finger on
    // the string below it leans against it).
    int gaps = 0;
    int previousPlayed = -1;
    for (int s = 0; s < n && !innerMutes; ++s) {
        if (fretAt(s) >= 0) {
            if (previousPlayed >= 0 && s - previousPlayed >= 2) {
                ++gaps;
            }
            previousPlayed = s;
        }
    }

    FingeringPriority fingering;
    int h = 1;
    bool ok = true;
    bool unfingered = false;
    int previousFret = 0;
    for (int d = 0; d < distinctCount; ++d) {
        const int fret = distinct[static_cast<std::size_t>(d)].first;
        int firstGroup = -1;
        int lastGroup = -1;
        for (int g = 0; g < groupCount; ++g) {
            if (groups[static_cast<std::size_t>(g)].fret == fret) {
                firstGroup = firstGroup < 0 ? g : firstGroup;
                lastGroup = g;
            }
        }
        if (firstGroup < 0) {
            previousFret = fret;
            continue;
        }
        if (fret == lowest && needed >= 5) {
            // A barre across every string from the fret's first group to its last.
            const int first = groups[static_cast<std::size_t>(firstGroup)].first;
            const int last = groups[static_cast<std::size_t>(lastGroup)].last;
            for (int s = first; s < last; ++s) {
                if (fretAt(s) < fret) {
                    ok = false;
                }
            }
            if (ok && h <= 4) {
                fingering.setFingeringForFinger(h++, fret, first, last);
                --fingersLeft;
            }
        } else {
            if (previousFret > 0 && fret - previousFret >= 2 && fingersLeft <= 4 - h) {
                // Spare fingers follow the frets: a gap of two frets skips a finger.
                const int jump = fret - previousFret;
                ++h;
                for (int skips = 1; skips < jump - 1 && fingersLeft <= 4 - h; ++skips) {
                    ++h;
                }
            }
            for (int g = firstGroup; g <= lastGroup; ++g) {
                const Group& group = groups[static_cast<std::size_t>(g)];
                if (group.fret != fret) {
                    continue;
                }
                const bool lastOfTop = g == lastGroup && d == distinctCount - 1;
                if (lastOfTop && group.last - group.first == 1 && h < 4) {
                    fingering.setFingeringForFinger(h, fret, group.first, group.first);
                    fingering.setFingeringForFinger(h + 1, fret, group.last, group.last);
                    h += 2;
                    fingersLeft -= 2;
                } else if (h < 5) {
                    fingering.setFingeringForFinger(h++, fret, group.first, group.last);
                    --fingersLeft;
                } else {
                    unfingered = true; // a fifth finger would be needed
                }
            }
        }
        previousFret = fret;
    }

    if (ok && !unfingered && fingersLeft <= 4) {
        fingering.setPriority(partialBarres + kUnplayable * gaps);
        return fingering;
    }

    // Too many fingers, or a barre over a string that sounds below it: try one barre on the lowest
    // fret, then a second on the highest.
    auto range = [&](int fret) {
        int first = -1;
        int last = -1;
        for (int s = 0; s < n; ++s) {
            if (fretted(s) && fretAt(s) == fret) {
                first = first < 0 ? s : first;
                last = s;
            }
        }
        return std::pair<int, int>{first, last};
    };
    auto holdsUnder = [&](int fret, int first, int last, int skipFirst, int skipLast) {
        for (int s = first; s <= last; ++s) {
            if (s >= skipFirst && s <= skipLast) {
                continue;
            }
            if (fretAt(s) < fret) {
                return false;
            }
        }
        return true;
    };
    // Fingers for a barred voicing: the barres, and one finger per remaining note in fret order.
    auto barred = [&](int lowFret, std::pair<int, int> low, int highFret,
                      std::pair<int, int> high) {
        FingeringPriority result;
        int finger = 1;
        result.setFingeringForFinger(finger++, lowFret, low.first, low.second);
        auto covered = [&](int s) {
            const int f = fretAt(s);
            if (highFret > 0 && s >= high.first && s <= high.second) {
                return f == highFret;
            }
            return s >= low.first && s <= low.second && f == lowFret;
        };
        std::array<std::pair<int, int>, kMaxStrings> rest{};
        int restCount = 0;
        for (int s = 0; s < n; ++s) {
            if (fretted(s) && !covered(s)) {
                rest[static_cast<std::size_t>(restCount++)] = {fretAt(s), s};
            }
        }
        std::sort(rest.begin(), rest.begin() + restCount);
        bool highPlaced = highFret <= 0;
        for (int k = 0; k < restCount && finger <= 4; ++k) {
            if (!highPlaced && rest[static_cast<std::size_t>(k)].first >= highFret) {
                result.setFingeringForFinger(finger++, highFret, high.first, high.second);
                highPlaced = true;
                if (finger > 4) {
                    break;
                }
            }
            const int s = rest[static_cast<std::size_t>(k)].second;
            result.setFingeringForFinger(finger++, fretAt(s), s, s);
        }
        if (!highPlaced && finger <= 4) {
            result.setFingeringForFinger(finger, highFret, high.first, high.second);
        }
        // A string muted between played ones cannot be fixed by a barre.
        result.setPriority(kUnplayable * gaps);
        return result;
    };

    if (distinctCount == 0) {
        FingeringPriority unplayable;
        unplayable.setPriority(kUnplayable);
        return unplayable;
    }
    const int lowFret = distinct[0].first;
    const auto low = range(lowFret);
    int remaining = needed - distinct[0].second;
    if (remaining < 4 && holdsUnder(lowFret, low.first, low.second, 1, 0)) {
        return barred(lowFret, low, 0, {0, -1});
    }
    const int highFret = distinct[static_cast<std::size_t>(distinctCount - 1)].first;
    const auto high = range(highFret);
    remaining -= distinct[static_cast<std::size_t>(distinctCount - 1)].second;
    if (highFret != lowFret && remaining < 3 &&
        holdsUnder(highFret, high.first, high.second, 1, 0) &&
        holdsUnder(lowFret, low.first, low.second, high.first, high.second)) {
        return barred(lowFret, low, highFret, high);
    }
    FingeringPriority unplayable = fingering;
    unplayable.setPriority(kUnplayable);
    return unplayable;
}

int InstrumentToolsModel::addFingeringDifficulty(const FingeringPriority& fingering) {
    int total = 0;
    int previous = -1;
    for (int finger = 1; finger <= 4; ++finger) {
        if (!fingering.fingerisUsed(finger)) {
            continue;
        }
        if (previous >= 0 && fingering.fretForFinger(previous) >= 1) {
            const int df =
                std::abs(fingering.fretForFinger(finger) - fingering.fretForFinger(previous));
            const int ds =
                std::abs(fingering.endForFinger(finger) - fingering.endForFinger(previous));
            total += (df > 1 ? df : 0) + df * ds + (ds > 1 ? ds : 0);
        }
        previous = finger;
    }
    return std::clamp(total, -32768, 32767);
}

void InstrumentToolsModel::clearChordArrayCache() {
    std::unique_lock lock(chordCacheMutex_);
    chordArrayCache_.clear();
}

std::size_t InstrumentToolsModel::chordArrayCacheSize() const {
    std::shared_lock lock(chordCacheMutex_);
    return chordArrayCache_.size();
}

void InstrumentToolsModel::clearChordToneArrayCache() {
    std::unique_lock lock(toneCacheMutex_);
    chordToneArrayCache_.clear();
}

std::shared_ptr<const ChordTone>
InstrumentToolsModel::chordToneForNote(int root, const std::string& type,
                                       std::shared_ptr<const ChordDefinition> definition) {
    const std::vector<int> open = soundingOpenNotes();
    std::string key = std::to_string(root) + '|';
    for (const int note : open) {
        key += std::to_string(note);
        key += ',';
    }
    key += '|';
    key += type;
    {
        std::shared_lock lock(toneCacheMutex_);
        if (const auto it = chordToneArrayCache_.find(key); it != chordToneArrayCache_.end()) {
            return it->second;
        }
    }
    auto tone =
        std::make_shared<const ChordTone>(root, std::move(definition), open, isABanjo5String_);
    std::unique_lock lock(toneCacheMutex_);
    return chordToneArrayCache_.try_emplace(key, tone).first->second;
}

} // namespace veltano
