/*
 * String and tuning handling and note-name lookups for one instrument. The constructor reads the
 * open notes and declared string count from the context once; retuning lives in per-string atomic
 * modifiers that the tuning queries add to those stored notes. Entry 0 has two extra rules: low-G
 * mode drops it an octave, and on the banjo its short string sounds five frets up.
 */
#include "theory/InstrumentToolsModel.h"

#include "theory/Pitch.h"

#include <algorithm>
#include <cctype>

namespace veltano {

InstrumentToolsModel::InstrumentToolsModel(std::string instrument, TheoryContext& context)
    : context_(context),
      currentInstrument_(instrument.empty() ? "Electric Guitar" : std::move(instrument)) {
    const std::vector<int> notes = context_.instrumentStringNotes(currentInstrument_);
    const int declared = context_.instrumentNumberOfStrings(currentInstrument_);
    // The fewer of the declared count and the notes given, kept within 0 to 12; 6 declared with 4
    // notes holds 4.
    numberOfStrings_ =
        std::clamp(std::min<int>(declared, static_cast<int>(notes.size())), 0, kMaxStrings);
    for (int i = 0; i < numberOfStrings_; ++i) {
        stringNotes_[static_cast<std::size_t>(i)] =
            static_cast<std::int16_t>(std::clamp(notes[static_cast<std::size_t>(i)], -120, 247));
    }
    for (auto& m : stringNoteModifiers_) {
        m.store(0, std::memory_order_relaxed);
    }
    isABanjo5String_ = currentInstrument_ == context_.tr("Banjo");
    // Sets the span limit from the advanced setting now, so maxChordSpan is right before any
    // search.
    setMaxChordSpanValue();
}

InstrumentToolsModel::~InstrumentToolsModel() = default;

std::string InstrumentToolsModel::currentInstrument() const {
    std::lock_guard lock(nameMutex_);
    return currentInstrument_;
}

void InstrumentToolsModel::setCurrentInstrument(const std::string& name) {
    std::lock_guard lock(nameMutex_);
    currentInstrument_ = name;
}

int InstrumentToolsModel::stringNoteForString(int entry) const {
    if (!validEntry(entry)) {
        return -1;
    }
    int a = stringNotes_[static_cast<std::size_t>(entry)];
    // Low-G lowers entry 0 an octave; on the banjo entry 0 then rises five semitones to its short
    // string's starting fret. Neither step adds the user's retuning.
    if (entry == 0 && context_.lowGMode()) {
        a -= 12;
    }
    if (entry == 0 && isABanjo5String_) {
        a += kBanjoShortStringFret;
    }
    return a;
}

int InstrumentToolsModel::actualStringReferenceNote(int entry) const {
    if (!validEntry(entry)) {
        return -1;
    }
    // Low-G enters through getStringModifier: stored 67, modifier -2, low-G on gives 67 - 2 - 12 =
    // 53.
    return stringNotes_[static_cast<std::size_t>(entry)] + getStringModifier(entry);
}

int InstrumentToolsModel::stringNoteModifierForString(int entry) const {
    // Bounds use all twelve slots, not the held strings, so entries the instrument lacks can still
    // hold a modifier.
    if (entry < 0 || entry >= kMaxStrings) {
        return 0;
    }
    return stringNoteModifiers_[static_cast<std::size_t>(entry)].load(std::memory_order_relaxed);
}

void InstrumentToolsModel::setStringNoteModifierForString(int entry, int semitones) {
    if (entry < 0 || entry >= kMaxStrings) {
        return;
    }
    // Clamped to fit the int8 slot: 200 is stored as 127.
    stringNoteModifiers_[static_cast<std::size_t>(entry)].store(
        static_cast<std::int8_t>(std::clamp(semitones, -127, 127)), std::memory_order_relaxed);
}

int InstrumentToolsModel::getStringModifier(int entry) const {
    int m = stringNoteModifierForString(entry);
    if (entry == 0 && context_.lowGMode()) {
        m -= 12;
    }
    return m;
}

bool InstrumentToolsModel::loadStringNoteModifiers() {
    // Stored values go to entries 0 upward; a list longer than twelve is cut, and entries it does
    // not reach keep their modifiers.
    const std::vector<int> stored = context_.alternateTuning(currentInstrument());
    if (stored.empty()) {
        return false;
    }
    bool retuned = false;
    for (std::size_t i = 0; i < stored.size() && i < kMaxStrings; ++i) {
        setStringNoteModifierForString(static_cast<int>(i), stored[i]);
        retuned = retuned || stored[i] != 0;
    }
    return retuned;
}

void InstrumentToolsModel::saveStringNoteModifiers() {
    std::vector<int> modifiers;
    modifiers.reserve(static_cast<std::size_t>(numberOfStrings_));
    for (int i = 0; i < numberOfStrings_; ++i) {
        modifiers.push_back(stringNoteModifierForString(i));
    }
    context_.setAlternateTuning(currentInstrument(), modifiers);
    // Reading back right after saving leaves the modifiers as the context now holds them.
    loadStringNoteModifiers();
}

long InstrumentToolsModel::stringNoteModifierHash() const {
    // Each entry weighs in by (entry + modifier + 23) times its sounding note, starting from 1234.
    long sum = 1234;
    for (int i = 0; i < numberOfStrings_; ++i) {
        sum += static_cast<long>(i + getStringModifier(i) + 23) * actualStringReferenceNote(i);
    }
    return sum;
}

std::vector<int> InstrumentToolsModel::soundingOpenNotes() const {
    std::vector<int> notes;
    notes.reserve(static_cast<std::size_t>(numberOfStrings_));
    for (int i = 0; i < numberOfStrings_; ++i) {
        notes.push_back(actualStringReferenceNote(i));
    }
    return notes;
}

std::string InstrumentToolsModel::tuningKey() const {
    std::string key;
    for (int i = 0; i < numberOfStrings_; ++i) {
        // The comma after each note keeps 40 then 45 ("40,45,") apart from 404 then 5 ("404,5,").
        key += std::to_string(actualStringReferenceNote(i));
        key += ',';
    }
    return key;
}

int InstrumentToolsModel::openStringNumberForMIDINote(int note) const {
    for (int i = 0; i < numberOfStrings_; ++i) {
        if (actualStringReferenceNote(i) == note) {
            // String numbers count from the last entry: of six strings, entry 0 is string 6 and
            // entry 5 is string 1.
            return numberOfStrings_ - i;
        }
    }
    return -1;
}

int InstrumentToolsModel::openStringSound(int entry) const {
    if (!validEntry(entry)) {
        return -1;
    }
    // Only the banjo's entry 0 adds five frets; actualStringReferenceNote leaves the short string
    // at its stored note.
    const int drone = (entry == 0 && isABanjo5String_) ? kBanjoShortStringFret : 0;
    return actualStringReferenceNote(entry) + drone;
}

bool InstrumentToolsModel::isReentrant() const {
    for (int i = 0; i + 1 < numberOfStrings_; ++i) {
        if (openStringSound(i) > openStringSound(i + 1)) {
            return true;
        }
    }
    return false;
}

std::string InstrumentToolsModel::tuningName() const {
    std::string name;
    for (int i = 0; i < numberOfStrings_; ++i) {
        std::string note = realNoteName(openStringSound(i));
        // A letter is lowered only when the next string sounds lower, so the last string is never
        // lowered.
        if (i + 1 < numberOfStrings_ && openStringSound(i) > openStringSound(i + 1) &&
            !note.empty()) {
            note[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(note[0])));
        }
        name += note;
    }
    return name;
}

std::vector<std::string> InstrumentToolsModel::openStringNames() const {
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(numberOfStrings_));
    for (int i = 0; i < numberOfStrings_; ++i) {
        const int note = openStringSound(i);
        names.push_back(noteNameWithOctave(note, realNoteName(note)));
    }
    return names;
}

std::optional<int> InstrumentToolsModel::knownNoteNumberForString(const std::string& name) const {
    std::string text = name;
    // Names are counted in characters: "E♭" is two characters but four bytes.
    auto characters = [](const std::string& s) {
        return std::count_if(s.begin(), s.end(),
                             [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
    };
    // Over two characters the text is cut at the first space, so "E♭ 7th" gives "E♭".
    if (characters(text) > 2) {
        text = text.substr(0, text.find(' '));
    }
    const auto& names = context_.noteNames();
    if (auto it = std::find(names.begin(), names.end(), text); it != names.end()) {
        return pitchClass(static_cast<int>(std::distance(names.begin(), it)));
    }
    const auto& alternate = context_.noteNamesAlternate();
    if (auto it = std::find(alternate.begin(), alternate.end(), text); it != alternate.end()) {
        return pitchClass(static_cast<int>(std::distance(alternate.begin(), it)));
    }
    // Names a spelling from a root gives but the tables do not list: E♯, C♭, B♭♭.
    if (const auto spelled = parseNoteSpelling(text)) {
        return pitchClassOf(*spelled);
    }
    return std::nullopt;
}

int InstrumentToolsModel::noteNumberForString(const std::string& name) const {
    // An unknown name reads as 0, the same as a name of pitch class 0; knownNoteNumberForString
    // keeps the two apart.
    return knownNoteNumberForString(name).value_or(0);
}

std::string InstrumentToolsModel::realNoteForKey(int note, bool flat) const {
    return noteNameInKey(note, flat, context_.noteNames(), context_.noteNamesAlternate());
}

std::string InstrumentToolsModel::realNoteNameForKeyName(int note,
                                                         const std::string& keyName) const {
    return realNoteForKey(note, context_.checkKeyIsFlat(keyName));
}

std::string InstrumentToolsModel::realNoteName(int note) const {
    return realNoteForKey(note, context_.currentKeyIsFlat());
}

} // namespace veltano
