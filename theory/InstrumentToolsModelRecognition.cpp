// Chord Detective and the reading of written chord names.

#include "theory/InstrumentToolsModel.h"

#include <algorithm>
#include <set>

namespace veltano {

namespace {

constexpr int kReferenceMark = 10000;
constexpr int kHighestMidiNote = 127;

std::string trimmed(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) {
        return {};
    }
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

/// Byte length of the UTF-8 character starting at `pos`.
std::size_t characterLength(const std::string& s, std::size_t pos) {
    std::size_t n = 1;
    while (pos + n < s.size() && (static_cast<unsigned char>(s[pos + n]) & 0xC0) == 0x80) {
        ++n;
    }
    return n;
}

const std::vector<int>* relativeEntry(const RelativeTable& table, const std::string& name) {
    for (const auto& [key, values] : table) {
        if (key == name) {
            return &values;
        }
    }
    return nullptr;
}

} // namespace

bool InstrumentToolsModel::chordMatch(const ChordDefinition& definition,
                                      const std::vector<int>& intervals) {
    const auto played = static_cast<int>(intervals.size());
    std::uint16_t classes = 0;
    const bool withinOctave = std::all_of(intervals.begin(), intervals.end(), [&](int c) {
        classes |= c >= 1 && c <= 12 ? static_cast<std::uint16_t>(1U << c) : 0;
        return c >= 1 && c <= 12;
    });
    if (withinOctave) {
        return definition.matchesIntervals(classes, played);
    }
    // Compound intervals, as a caller may give them: matched token by token.
    if (played < definition.requiredNotes() || played > definition.count()) {
        return false;
    }
    std::set<int> requiredFound;
    for (const int c : intervals) {
        int token = -1;
        for (int i = 0; i < definition.count(); ++i) {
            const auto v = definition.noteArray().intAtIndexWithIndex(i);
            // A compound token (9th, 11th, 13th) names the interval class an octave lower.
            if (v == c || v == c + 12) {
                token = i;
                break;
            }
        }
        if (token < 0) {
            return false;
        }
        if (!definition.optionalArray()[static_cast<std::size_t>(token)]) {
            requiredFound.insert(c);
        }
    }
    return static_cast<int>(requiredFound.size()) == definition.requiredNotes();
}

const InstrumentToolsModel::Words& InstrumentToolsModel::words() const {
    // The display words of one run: looked up once, not on every chord named.
    std::call_once(wordsOnce_, [this] {
        words_.major = context_.tr("Major");
        words_.rootedChord = context_.tr("rooted Chord");
        words_.notAChord = context_.tr("Not a valid Chord");
        words_.power = context_.tr("Power");
        words_.noRoot = context_.tr("no root");
    });
    return words_;
}

std::shared_ptr<const InstrumentToolsModel::RecognitionTypes>
InstrumentToolsModel::recognitionTypes() const {
    auto names = context_.allChordTypes();
    if (!names) {
        return nullptr;
    }
    {
        std::lock_guard lock(recognitionTypesMutex_);
        // The list is made again whenever the types that fit change; a list kept here is never
        // freed while kept, so a new one is never mistaken for it.
        if (recognitionTypes_ && recognitionTypes_->names == names) {
            return recognitionTypes_;
        }
    }
    auto types = std::make_shared<RecognitionTypes>();
    types->definitions.reserve(names->size());
    for (const auto& name : *names) {
        types->definitions.push_back(context_.getChordTypeDefinition(name));
    }
    types->names = std::move(names);
    std::lock_guard lock(recognitionTypesMutex_);
    recognitionTypes_ = types;
    return types;
}

std::optional<std::string> InstrumentToolsModel::noteDegree(int semitones,
                                                            const std::vector<int>& majorScale) {
    const auto it = std::find(majorScale.begin(), majorScale.end(), semitones + 1);
    if (it == majorScale.end()) {
        return std::nullopt;
    }
    return "\u266D" + std::to_string(std::distance(majorScale.begin(), it) + 1);
}

std::vector<RecognitionRecord>
InstrumentToolsModel::chordRecogniser(const MutableIntArray& notes) const {
    std::vector<int> values;
    values.reserve(static_cast<std::size_t>(notes.count()));
    for (int i = 0; i < notes.count(); ++i) {
        const auto v = notes.intAtIndexWithIndex(i);
        if (v >= 0 && v < kReferenceMark + kHighestMidiNote + 1) {
            values.push_back(static_cast<int>(v));
        }
    }
    // Touched on this instrument's strings: a re-entrant tuning names its chords without a bass.
    return recognise(values, !isReentrant(), context_.rootlessVoicings());
}

std::vector<RecognitionRecord>
InstrumentToolsModel::chordRecogniserRaw(const std::vector<int>& values) const {
    return recognise(values, true, context_.rootlessVoicings());
}

std::vector<RecognitionRecord>
InstrumentToolsModel::chordRecogniserRaw(const std::vector<int>& values, bool rootless) const {
    return recognise(values, true, rootless);
}

std::vector<RecognitionRecord> InstrumentToolsModel::recognise(const std::vector<int>& values,
                                                               bool withBass, bool rootless) const {
    // Notes outside MIDI's range are no notes. The bass is the marked reference note, else the
    // lowest; the rest are taken from the bass up, so the order they were given in never matters.
    std::vector<int> notes;
    std::optional<int> reference;
    for (const int value : values) {
        if (value >= kReferenceMark) {
            const int note = value - kReferenceMark;
            if (note <= kHighestMidiNote) {
                reference = note;
                notes.push_back(note);
            }
        } else if (value >= 0 && value <= kHighestMidiNote) {
            notes.push_back(value);
        }
    }
    if (notes.empty()) {
        return {};
    }
    std::sort(notes.begin(), notes.end());
    const int h = reference.value_or(notes.front());

    // Interval classes above the reference, 1-based: the reference first, then upwards.
    std::vector<int> intervals{1};
    for (const int note : notes) {
        const int t = pitchClass(note - h) + 1;
        if (std::find(intervals.begin(), intervals.end(), t) == intervals.end()) {
            intervals.push_back(t);
        }
    }
    const int m = static_cast<int>(intervals.size());

    RecognitionRecord first;
    first.type = words().rootedChord;
    first.key = realNoteName(h);
    first.numbersFound = m;
    first.root = pitchClass(h);
    first.bass = pitchClass(h);
    first.rootName = *first.key;
    first.bassName = *first.key;
    std::vector<RecognitionRecord> records{first};

    if (m == 1) {
        records.back().type = words().notAChord;
        return records;
    }

    std::vector<int> sorted = intervals;
    std::sort(sorted.begin(), sorted.end());

    if (m == 2) {
        // Named by the interval above the reference note: a fifth is "5", a minor third "♭3".
        const int d = sorted[1] - 1;
        const std::vector<int>* major =
            relativeEntry(context_.scaleIntervalsBasic(), words().major);
        const std::vector<int> noScale;
        const std::vector<int>& scale = major ? *major : noScale;
        if (const auto it = std::find(scale.begin(), scale.end(), d); it != scale.end()) {
            records.back().modifier = std::to_string(std::distance(scale.begin(), it) + 1);
        } else {
            records.back().modifier = noteDegree(d, scale).value_or(std::string());
        }
        records.back().type = words().power;
    }

    const auto types = recognitionTypes();
    if (!types) {
        return records;
    }
    // Names found, in the order found; a name that leaves out some of its chord's optional notes
    // is partial, one without its root rootless. They are spelled once it is known which are kept.
    struct Match {
        std::size_t type = 0; // index into the chord types
        int root = 0;         // pitch class
        bool partial = false;
        bool rootless = false;
    };
    std::vector<Match> matches;
    std::uint16_t triedRoots = 0; // bit w: the notes were taken from the played note w
    auto whole = [&] {
        return std::any_of(matches.begin(), matches.end(),
                           [](const Match& match) { return !match.partial && !match.rootless; });
    };

    // Bit c for each interval class c (1 to 12) of the played notes taken from the note `w`
    // interval classes above the reference (1 = the reference itself).
    auto classesFrom = [&](int w) {
        std::uint16_t classes = 0;
        for (const int s : intervals) {
            classes |= static_cast<std::uint16_t>(1U << (pitchClass(s - w) + 1));
        }
        return classes;
    };

    // Names every chord type that the interval classes form when taken from the played note `w`.
    auto matchFrom = [&](int w) {
        if (triedRoots & (1U << w)) {
            return;
        }
        triedRoots |= static_cast<std::uint16_t>(1U << w);
        const std::uint16_t classes = classesFrom(w);
        for (std::size_t t = 0; t < types->definitions.size(); ++t) {
            const ChordDefinition* definition = types->definitions[t].get();
            if (definition && definition->matchesIntervals(classes, m)) {
                matches.push_back({t, pitchClass(w + h - 1), m < definition->toneCount(), false});
            }
        }
    };

    matchFrom(1);
    if (m >= 3) {
        // Second pass: from the second note up, or from the current key's note when that is played
        // and is neither the reference nor the second note.
        const int u = noteNumberForString(context_.currentKey());
        int w = intervals[1];
        if (u != pitchClass(h) && u != pitchClass(intervals[1] + h - 1)) {
            for (const int s : intervals) {
                if (pitchClass(s + h - 1) == u) {
                    w = s;
                    break;
                }
            }
        }
        matchFrom(w);

        // No chord with all its notes yet: any other played note may be the root, whatever the key
        // (E G C is C/E in G too; C E A is Am/C before it is a C6 without its fifth).
        if (!whole()) {
            for (const int s : intervals) {
                matchFrom(s);
            }
        }
    }

    // Four notes or more may be an extended chord whose root is left to the bass (G C♯ E B as an
    // A9): named after every chord with its root.
    constexpr int kFewestRootlessNotes = 4;
    if (rootless && m >= kFewestRootlessNotes) {
        for (int w = 2; w <= 12; ++w) {
            if (std::find(intervals.begin(), intervals.end(), w) != intervals.end()) {
                continue;
            }
            const auto classes = static_cast<std::uint16_t>(classesFrom(w) | (1U << 1));
            for (std::size_t t = 0; t < types->definitions.size(); ++t) {
                const ChordDefinition* definition = types->definitions[t].get();
                if (definition && definition->isExtended() &&
                    definition->matchesIntervals(classes, m + 1)) {
                    matches.push_back({t, pitchClass(w + h - 1), false, true});
                }
            }
        }
    }

    if (matches.empty()) {
        return records;
    }
    // Chords with all their notes come first. Once one is found, a name leaving notes out is kept
    // only as the reading from a bass that no whole chord starts from: C3 E3 A3 is Am/C, then C6;
    // A C E is Am alone, and so is C E A on a re-entrant tuning, where the lowest note is no bass.
    const bool anyWhole = whole();
    const bool wholeFromBass = std::any_of(matches.begin(), matches.end(), [&](const Match& match) {
        return !match.partial && !match.rootless && match.root == pitchClass(h);
    });
    auto kept = [&](const Match& match) {
        return !anyWhole || !match.partial ||
               (withBass && !wholeFromBass && match.root == pitchClass(h));
    };
    const RecognitionRecord unnamed = records.front();
    auto named = [&](const Match& match) {
        RecognitionRecord record = unnamed;
        const ChordDefinition& definition = *types->definitions[match.type];
        record.type.clear();
        record.modifier = (*types->names)[match.type];
        record.root = match.root;
        record.bass = pitchClass(h);
        record.rootless = match.rootless;
        // Named as players write it: the key's name for the root unless the other writes the
        // chord plainer (C♯dim/G, not D♭dim/A♭♭), and a bass no root can write plainly by its
        // own name (Fdim/B).
        spellFromRoot(record, definition.plainestRootName(realNoteName(record.root)), withBass,
                      true, &definition);
        return record;
    };
    records.clear();
    for (const bool partial : {false, true}) {
        for (const Match& match : matches) {
            if (match.partial == partial && !match.rootless && kept(match)) {
                records.push_back(named(match));
            }
        }
    }
    for (const Match& match : matches) {
        if (match.rootless) {
            records.push_back(named(match));
        }
    }
    return records;
}

void InstrumentToolsModel::spellRecognition(RecognitionRecord& record, const std::string& rootName,
                                            bool withBass) const {
    spellFromRoot(record, rootName, withBass, false);
}

void InstrumentToolsModel::spellFromRoot(RecognitionRecord& record, const std::string& rootName,
                                         bool withBass, bool plainBass,
                                         const ChordDefinition* known) const {
    if (record.modifier.empty() || !record.type.empty()) {
        return; // no chord type matched: nothing to spell from
    }
    std::shared_ptr<const ChordDefinition> looked;
    if (!known) {
        looked = context_.getChordTypeDefinition(record.modifier);
    }
    const ChordDefinition* definition = known ? known : looked.get();
    record.rootName = rootName;
    record.bassName.clear();
    if (definition) {
        record.bassName = definition->spelledNoteName(
            definition->positionOfPitchClass(record.bass - record.root), rootName);
    }
    if (plainBass && !record.bassName.empty()) {
        if (const auto bass = parseNoteSpelling(record.bassName);
            bass && isAwkwardSpelling(*bass)) {
            record.bassName.clear();
        }
    }
    if (record.bassName.empty()) {
        record.bassName = realNoteName(record.bass);
    }
    // A rootless chord's bass is never its root, and no inversion of the whole chord either.
    const bool slash = withBass && record.bass != record.root && !record.rootless;
    // The chord screen's key text: "root/bass " for a chord whose bass is not its root.
    record.key = slash ? rootName + "/" + record.bassName + " " : rootName;
    record.name = chordSymbol(rootName, record.modifier, slash ? record.bassName : std::string());
    if (record.rootless) {
        record.name += " (" + words().noRoot + ")";
    }
}

std::string InstrumentToolsModel::chordSymbol(const std::string& rootName, const std::string& type,
                                              const std::string& bassName) const {
    // A major chord is its root alone; other types take their abbreviation ("m7", "7sus4").
    std::string symbol = rootName;
    if (type != words().major) {
        const std::string abbreviation = context_.chordAbbreviation(type);
        symbol += abbreviation.find(' ') == std::string::npos ? abbreviation : " " + abbreviation;
    }
    if (!bassName.empty()) {
        symbol += "/" + bassName;
    }
    return symbol;
}

std::optional<std::pair<std::string, std::string>>
InstrumentToolsModel::determineNoteAndchordType(const std::string& name) const {
    if (name.empty() || name == "_") {
        return std::nullopt;
    }
    auto suffixWord = [this](const std::string& suffix) -> std::string {
        if (suffix == "m") {
            return context_.tr("Minor");
        }
        if (suffix == "o") {
            return context_.tr("Diminished");
        }
        if (suffix == "+") {
            return context_.tr("Augmented");
        }
        return suffix;
    };

    std::string rootPart = name;
    std::string type;
    if (const auto space = name.find(' '); space != std::string::npos) {
        rootPart = name.substr(0, space);
        type = suffixWord(trimmed(name.substr(space + 1)));
    }

    std::string root = rootPart;
    if (!rootPart.empty()) {
        // A letter and up to two signs of one kind: keys with many sharps or flats name chords
        // such as F♯♯m and B♭♭.
        std::size_t rootLength = characterLength(rootPart, 0);
        std::string sign;
        for (int signs = 0; signs < 2 && rootLength < rootPart.size(); ++signs) {
            const std::size_t next = characterLength(rootPart, rootLength);
            const std::string character = rootPart.substr(rootLength, next);
            if ((character != "\u266F" && character != "\u266D") ||
                (!sign.empty() && character != sign)) {
                break;
            }
            sign = character;
            rootLength += next;
        }
        root = rootPart.substr(0, rootLength);
        // The rest of a name written without a space ("Cm7", "F♯dim") is the chord type's
        // abbreviation or name.
        if (const std::string suffix = rootPart.substr(rootLength); !suffix.empty()) {
            const std::string word = suffixWord(suffix);
            type = type.empty() ? word : word + " " + type;
        }
    }
    if (!knownNoteNumberForString(root)) {
        return std::nullopt;
    }
    if (type.empty()) {
        type = context_.tr("Major");
    }
    if (!context_.getChordTypeDefArray(type)) {
        return std::nullopt;
    }
    // Abbreviations resolve to the chord type's own name, which is what the tables and screens use.
    if (const auto definition = context_.getChordTypeDefinition(type);
        definition && !definition->name().empty()) {
        type = definition->name();
    }
    return std::make_pair(root, type);
}

std::optional<Chord> InstrumentToolsModel::determineChordNotes(const std::string& name) {
    const auto resolved = determineNoteAndchordType(name);
    if (!resolved) {
        return std::nullopt;
    }
    const ChordList voicings = chordsForNoteName(resolved->first, resolved->second,
                                                 context_.capoPosition(), numberOfStrings_);
    if (!voicings || voicings->empty()) {
        return std::nullopt;
    }
    Chord best = voicings->front(); // a copy: the cached list is shared
    best.setRootName(resolved->first);
    return best;
}

std::string InstrumentToolsModel::selectedNoteText(const std::vector<int>& notes) const {
    return noteTextFor(notes, chordRecogniserRaw(notes));
}

std::string InstrumentToolsModel::selectedNoteText(const MutableIntArray& notes) const {
    std::vector<int> values;
    values.reserve(static_cast<std::size_t>(notes.count()));
    for (int i = 0; i < notes.count(); ++i) {
        values.push_back(static_cast<int>(notes.intAtIndexWithIndex(i)));
    }
    return noteTextFor(values, chordRecogniser(notes));
}

std::string InstrumentToolsModel::noteTextFor(const std::vector<int>& notes,
                                              const std::vector<RecognitionRecord>& records) const {
    const auto chord = std::find_if(records.begin(), records.end(),
                                    [](const RecognitionRecord& r) { return !r.name.empty(); });
    std::string text;
    for (const auto& name : playedNoteNames(notes, chord == records.end() ? nullptr : &*chord)) {
        text += " " + name + "  ";
    }
    return text;
}

std::vector<std::string>
InstrumentToolsModel::playedNoteNames(const std::vector<int>& notes,
                                      const RecognitionRecord* chord) const {
    // The notes of a recognised chord are its tones, spelled from its root (A C♯ E, not A D♭ E).
    const auto definition =
        chord && !chord->name.empty() ? context_.getChordTypeDefinition(chord->modifier) : nullptr;
    std::vector<std::string> names;
    for (const int value : notes) {
        if (value < 0) {
            continue;
        }
        const int note = value >= kReferenceMark ? value - kReferenceMark : value;
        std::string name;
        if (definition && pitchClass(note) == chord->bass && !chord->bassName.empty()) {
            name = chord->bassName; // as the chord's name writes it
        } else if (definition) {
            name = definition->spelledNoteName(definition->positionOfPitchClass(note - chord->root),
                                               chord->rootName);
        }
        if (name.empty()) {
            name = realNoteName(pitchClass(note));
        }
        if (std::find(names.begin(), names.end(), name) == names.end()) {
            names.push_back(std::move(name));
        }
    }
    return names;
}

std::string InstrumentToolsModel::chordDetailString(const std::string& rootName,
                                                    const std::string& type) const {
    const auto definition = context_.getChordTypeDefinition(type);
    if (!definition) {
        return {};
    }
    const int key = noteNumberForString(rootName);
    // Spelled from the root as written (D's third is F♯, D♭'s is F), unless the other name of the
    // root writes the chord plainer: D♭ minor reads C♯ E G♯, not D♭ F♭ A♭.
    const std::string root = definition->plainestRootName(rootName);
    std::string text;
    for (int i = 0; i < definition->count(); ++i) {
        std::string note = definition->spelledNoteName(i, root);
        if (note.empty()) {
            note = definition->realNoteNameForKey(i, key, context_);
        }
        text +=
            "  " + definition->rawNoteTypeArray()[static_cast<std::size_t>(i)] + "(" + note + ")  ";
    }
    return text;
}

} // namespace veltano
