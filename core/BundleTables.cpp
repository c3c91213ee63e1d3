/*
 * Loads named property-list tables on demand and derives what the rest of the app reads from them.
 * This covers chord and scale definitions and their relative forms, abbreviations, note names,
 * chord patterns, tempo names, material details, metronome presets and help paths. Each raw table
 * loads once through the loader into its own slot. The derived tables build from them in a fixed
 * order: raw basic and advanced definitions, then the merged set, then the forms. Chord type lists
 * are cached for one string count at a time under their own mutex. Metronome presets and help
 * paths are the only tables that can be changed, and they are guarded by a third mutex.
 */
#include "core/BundleTables.h"
#include "theory/ChordTypeNames.h"

#include "platform/Log.h"
#include "platform/PropertyList.h"

#include <QString>

#include <algorithm>
#include <cctype>

namespace veltano {

namespace {

// Converts through `unsigned char`, because `std::tolower` and `std::toupper` are undefined for
// negative `char` values.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

std::string upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
    return s;
}

// The combined pattern list holds at most this many integers.
constexpr std::size_t kMaxPatternFields = 32767;

} // namespace

BundleTables::BundleTables(Loader loader, Translate tr, std::function<bool()> advanced)
    : loader_(std::move(loader)), tr_(std::move(tr)), advanced_(std::move(advanced)) {}

BundleTables::Loader BundleTables::directoryLoader(const std::string& directory) {
    // The directory is copied into the loader. For example, directory "Data" and name "NoteNames"
    // read "Data/NoteNames.plist". A missing or unreadable file is logged and gives
    // `std::nullopt`.
    return [directory](const std::string& name) -> std::optional<Value> {
        auto v = PropertyList::fromFile(directory + "/" + name + ".plist");
        if (!v) {
            qCWarning(lcCore) << "data table missing or unreadable:"
                              << QString::fromStdString(name);
        }
        return v;
    };
}

const Value& BundleTables::table(const std::string& name) const {
    // The mutex covers only finding or adding the slot. Loading happens under the slot's own
    // `once_flag`, so different tables can load at the same time while each one loads only once.
    Slot* slot = nullptr;
    {
        std::lock_guard lock(slotsMutex_);
        auto& s = slots_[name];
        if (!s) {
            // Slots are kept behind `unique_ptr`, so the returned reference keeps its address
            // whatever later inserts do to the map.
            s = std::make_unique<Slot>();
        }
        slot = s.get();
    }
    // With no loader, or a failed load, the slot keeps a default value. `call_once` still counts
    // that as done, so the load is not retried.
    std::call_once(slot->once, [&] {
        if (loader_) {
            if (auto v = loader_(name)) {
                slot->value = std::move(*v);
            }
        }
    });
    return slot->value;
}

const std::vector<std::string>& BundleTables::stringTable(const std::string& name) const {
    StringsSlot* slot = nullptr;
    {
        std::lock_guard lock(slotsMutex_);
        auto& s = stringSlots_[name];
        if (!s) {
            s = std::make_unique<StringsSlot>();
        }
        slot = s.get();
    }
    // Same slot pattern as `table`, caching the table converted by `stringList`.
    std::call_once(slot->once, [&] { slot->value = stringList(table(name)); });
    return slot->value;
}

// ---- Materials ----

std::string BundleTables::materialString(const std::string& material, const char* key,
                                         const char* fallback) const {
    const std::string s = fretboardMaterials()[material][key].toString();
    // An empty string, from a missing material or key, falls back to the given default name.
    return s.empty() ? std::string(fallback) : s;
}

int BundleTables::fretboardMaterialFretPieces(const std::string& material) const {
    const auto n = fretboardMaterials()[material]["FretPieces"].toInt(0);
    // Only 1 to 999 pieces are accepted; for example, 0 or 1500 gives 5.
    return n > 0 && n < 1000 ? static_cast<int>(n) : 5;
}

std::string BundleTables::fretboardMaterialFretDotImage(const std::string& material) const {
    return materialString(material, "FretDotImage", "FretDotImage");
}

std::string BundleTables::fretboardMaterialIcon(const std::string& material) const {
    return materialString(material, "Icon", "MapleIcon");
}

std::string BundleTables::fretboardMaterialNutImage(const std::string& material) const {
    return materialString(material, "NutImage", "Nut");
}

std::string BundleTables::fretboardMaterialTone(const std::string& material) const {
    const std::string s = fretboardMaterials()[material]["Tone"].toString();
    // The tone fallback is translated, unlike the image fallbacks.
    return s.empty() ? tr_("DARK") : s;
}

std::string BundleTables::fretboardMaterialImage(const std::string& material) const {
    return materialString(material, "Image", "Maple");
}

// ---- Chords ----

const BundleTables::DefinitionTable&
BundleTables::loadDefinitions(const char* name, std::once_flag& once, DefinitionTable& out) const {
    std::call_once(once, [&] {
        // A table that is not a dictionary leaves the definition table empty. Each entry becomes a
        // `ChordDefinition` built from its token list and named by its key.
        if (const Dict* d = table(name).dictPtr()) {
            for (const auto& [type, tokens] : *d) {
                out.set(type, std::make_shared<const ChordDefinition>(stringList(tokens), type));
            }
        }
    });
    return out;
}

const BundleTables::DefinitionTable& BundleTables::chordTypeDefinitionsBasicRaw() const {
    return loadDefinitions("ChordDefinitionsBasic", basicRawOnce_, basicRaw_);
}

const BundleTables::DefinitionTable& BundleTables::chordTypeDefinitionsAdvancedRaw() const {
    return loadDefinitions("ChordDefinitionsAdvanced", advancedRawOnce_, advancedRaw_);
}

const BundleTables::DefinitionTable& BundleTables::chordTypeDefinitionsRaw() const {
    std::call_once(rawOnce_, [&] {
        for (const auto& [name, def] : chordTypeDefinitionsBasicRaw().entries()) {
            raw_.set(name, def);
        }
        // The advanced set is merged after the basic one, so a type defined in both ends up with
        // its advanced definition.
        for (const auto& [name, def] : chordTypeDefinitionsAdvancedRaw().entries()) {
            raw_.set(name, def);
        }
    });
    return raw_;
}

void BundleTables::buildChordForms() const {
    std::call_once(formsOnce_, [&] {
        const auto& raw = chordTypeDefinitionsRaw();
        for (const auto& [name, unused] : chordTypeDefinitionsBasicRaw().entries()) {
            // The lookups in `raw` are dereferenced without a check. They hold because `raw` was
            // built from these same two tables.
            basicForms_.set(name, (*raw.find(name))->rawChordToRelative());
            allForms_.set(name,
                          basicForms_.find(name) ? *basicForms_.find(name) : std::vector<int>{});
        }
        for (const auto& [name, unused] : chordTypeDefinitionsAdvancedRaw().entries()) {
            advancedForms_.set(name, (*raw.find(name))->rawChordToRelative());
            // Advanced forms overwrite basic ones in the combined form table, matching the merge
            // order in `chordTypeDefinitionsRaw`.
            allForms_.set(name, *advancedForms_.find(name));
        }
    });
}

const BundleTables::FormTable& BundleTables::chordTypeDefinitionsBasic() const {
    buildChordForms();
    return basicForms_;
}

const BundleTables::FormTable& BundleTables::chordTypeDefinitionsAdvanced() const {
    buildChordForms();
    return advancedForms_;
}

const BundleTables::FormTable& BundleTables::chordTypeDefinitions() const {
    buildChordForms();
    return allForms_;
}

std::shared_ptr<const std::vector<std::string>> BundleTables::allChordTypes(int strings) const {
    std::lock_guard lock(chordTypesMutex_);
    // This is a single-entry cache keyed by string count. Asking for 4, then 6, then 4 builds the
    // list three times. Callers keep their `shared_ptr`, so a list already handed out stays alive
    // after it is replaced.
    if (!allChordTypes_ || allChordTypesStrings_ != strings) {
        allChordTypes_ = std::make_shared<const std::vector<std::string>>(
            chordTypesForStrings(chordTypeDefinitionsRaw().entries(), strings));
        allChordTypesStrings_ = strings;
    }
    return allChordTypes_;
}

std::shared_ptr<const std::vector<std::string>>
BundleTables::allChordTypesBasic(int strings) const {
    std::lock_guard lock(chordTypesMutex_);
    if (!allChordTypesBasic_ || allChordTypesBasicStrings_ != strings) {
        allChordTypesBasic_ = std::make_shared<const std::vector<std::string>>(
            chordTypesForStrings(chordTypeDefinitionsBasicRaw().entries(), strings));
        allChordTypesBasicStrings_ = strings;
    }
    return allChordTypesBasic_;
}

void BundleTables::dropChordTypeLists() {
    std::lock_guard lock(chordTypesMutex_);
    // Resetting the pointers forces a rebuild on the next call, even for the same string count.
    allChordTypes_.reset();
    allChordTypesBasic_.reset();
}

const NamedTable<std::string>& BundleTables::chordAbbreviationMap() const {
    std::call_once(abbreviationsOnce_, [&] {
        // Entries whose value is not a string are skipped. The lookup map uses lower-cased
        // abbreviations as keys; the reverse map from name to abbreviation keeps the
        // abbreviation's original case.
        if (const Dict* d = table("ChordAbbreviations").dictPtr()) {
            for (const auto& [abbreviation, name] : *d) {
                if (name.isString()) {
                    abbreviationMap_.set(lower(abbreviation), *name.stringPtr());
                    abbreviations_.set(*name.stringPtr(), abbreviation);
                }
            }
        }
    });
    return abbreviationMap_;
}

const NamedTable<std::string>& BundleTables::chordAbbreviations() const {
    chordAbbreviationMap();
    return abbreviations_;
}

std::string BundleTables::chordAbbreviation(const std::string& name) const {
    const std::string* a = chordAbbreviations().find(name);
    // A type with no abbreviation is shown under its own name.
    return a ? *a : name;
}

namespace {

// Resolves a chord type name as typed by a user or written in a song.
template <typename Table, typename Value>
std::optional<Value> resolveChordType(const Table& table,
                                      const NamedTable<std::string>& abbreviations,
                                      const std::function<std::string(const std::string&)>& tr,
                                      const std::string& name) {
    // Hands the name to `resolveChordTypeName` with three helpers: a check that a type exists in
    // this table, a lookup of lower-cased abbreviations, and the translate function. An unresolved
    // name gives `std::nullopt`.
    const auto type = resolveChordTypeName(
        name, [&](const std::string& n) { return table.find(n) != nullptr; },
        [&](const std::string& a) { return abbreviations.find(a); }, tr);
    if (!type) {
        return std::nullopt;
    }
    return *table.find(*type);
}

} // namespace

std::shared_ptr<const ChordDefinition>
BundleTables::getChordTypeDefinition(const std::string& name) const {
    // An unknown name gives `nullptr` here, and `std::nullopt` from `getChordTypeDefArray`.
    return resolveChordType<DefinitionTable, std::shared_ptr<const ChordDefinition>>(
               chordTypeDefinitionsRaw(), chordAbbreviationMap(), tr_, name)
        .value_or(nullptr);
}

std::optional<std::vector<int>> BundleTables::getChordTypeDefArray(const std::string& name) const {
    return resolveChordType<FormTable, std::vector<int>>(chordTypeDefinitions(),
                                                         chordAbbreviationMap(), tr_, name);
}

// ---- Scales ----

namespace {
void loadScales(const Value& source, BundleTables::ScaleTable& out) {
    if (const Dict* d = source.dictPtr()) {
        for (const auto& [name, tokens] : *d) {
            out.set(name, std::make_shared<const ScaleDefinition>(stringList(tokens), name));
        }
    }
}
} // namespace

const BundleTables::ScaleTable& BundleTables::scaleIntervalsBasicRaw() const {
    std::call_once(scaleBasicRawOnce_,
                   [&] { loadScales(table("ScaleIntervals"), scaleBasicRaw_); });
    return scaleBasicRaw_;
}

const BundleTables::ScaleTable& BundleTables::scaleIntervalsAdvancedRaw() const {
    std::call_once(scaleAdvancedRawOnce_,
                   [&] { loadScales(table("ScaleIntervalsAdvanced"), scaleAdvancedRaw_); });
    return scaleAdvancedRaw_;
}

std::shared_ptr<const ScaleDefinition>
BundleTables::getScaleDefinition(const std::string& name) const {
    // When a name exists in both scale tables, the basic definition is returned.
    if (const auto* d = scaleIntervalsBasicRaw().find(name)) {
        return *d;
    }
    if (const auto* d = scaleIntervalsAdvancedRaw().find(name)) {
        return *d;
    }
    return nullptr;
}

void BundleTables::buildScaleForms() const {
    std::call_once(scaleFormsOnce_, [&] {
        for (const auto& [name, def] : scaleIntervalsBasicRaw().entries()) {
            scaleBasicForms_.set(name, def->rawScaleToRelative());
            // The combined scale forms take basic first and then advanced, so advanced wins on a
            // shared name. Both name lists are sorted alphabetically.
            scaleCombinedForms_.set(name, def->rawScaleToRelative());
        }
        for (const auto& [name, def] : scaleIntervalsAdvancedRaw().entries()) {
            scaleCombinedForms_.set(name, def->rawScaleToRelative());
        }
        scaleNamesBasic_ = scaleBasicForms_.names();
        std::sort(scaleNamesBasic_.begin(), scaleNamesBasic_.end());
        scaleNamesAdvanced_ = scaleCombinedForms_.names();
        std::sort(scaleNamesAdvanced_.begin(), scaleNamesAdvanced_.end());
    });
}

const BundleTables::FormTable& BundleTables::scaleIntervalsBasic() const {
    buildScaleForms();
    // With no advanced callback, or one that returns false, only the basic scales are offered.
    return advanced_ && advanced_() ? scaleCombinedForms_ : scaleBasicForms_;
}

const BundleTables::FormTable& BundleTables::scaleIntervalsAdvanced() const {
    buildScaleForms();
    return scaleCombinedForms_;
}

const std::vector<std::string>& BundleTables::scaleTypeNamesBasic() const {
    buildScaleForms();
    return scaleNamesBasic_;
}

const std::vector<std::string>& BundleTables::scaleTypeNamesAdvanced() const {
    buildScaleForms();
    return scaleNamesAdvanced_;
}

const ScaleDefinition& BundleTables::minorIntervalsRaw() const {
    std::call_once(minorOnce_, [&] {
        // The minor definition and its relative form are built together under one flag.
        // `minorIntervals` therefore first calls `minorIntervalsRaw` to make sure the form exists.
        minorRaw_ = ScaleDefinition(stringList(table("MinorIntervals")), "Minor");
        minorForm_ = minorRaw_.rawChordToRelative();
    });
    return minorRaw_;
}

const std::vector<int>& BundleTables::minorIntervals() const {
    minorIntervalsRaw();
    return minorForm_;
}

std::optional<std::string> BundleTables::scaleModeNameForScale(const std::string& scale,
                                                               int mode) const {
    const Value& modes = scaleModeNames();
    const Value* list = &modes[scale];
    // A scale with no array of mode names falls back to the "Other" list.
    if (!list->isArray()) {
        list = &modes["Other"];
    }
    // A negative or out-of-range mode, or a non-string entry, gives no name. For example, mode 2
    // in a list of two names returns `std::nullopt`.
    if (mode < 0 || static_cast<std::size_t>(mode) >= list->size() ||
        !list->at(static_cast<std::size_t>(mode)).isString()) {
        return std::nullopt;
    }
    return list->at(static_cast<std::size_t>(mode)).toString();
}

// ---- Names ----

const std::vector<std::string>& BundleTables::noteNames() const {
    std::call_once(noteNamesOnce_, [&] {
        // The list holds the regular names followed by the alternate names.
        noteNames_ = stringTable("NoteNames");
        const auto& alternate = stringTable("NoteNames-alternate");
        noteNames_.insert(noteNames_.end(), alternate.begin(), alternate.end());
    });
    return noteNames_;
}

int BundleTables::indexForNoteNamed(const std::string& name) const {
    const auto& all = noteNamesAll();
    const auto it = std::find(all.begin(), all.end(), name);
    // An unknown name gives 0, the same index as the first name.
    return it == all.end() ? 0 : static_cast<int>(std::distance(all.begin(), it));
}

const std::vector<std::string>& BundleTables::flatNoteArray() {
    // Holds twelve names per array, where the index is the semitone above C.
    static const std::vector<std::string> names{"C",  "D♭", "D",  "E♭", "E",  "F",
                                                "G♭", "G",  "A♭", "A",  "B♭", "B"};
    return names;
}

const std::vector<std::string>& BundleTables::sharpNoteArray() {
    static const std::vector<std::string> names{"C",  "C♯", "D",  "D♯", "E",  "F",
                                                "F♯", "G",  "G♯", "A",  "A♯", "B"};
    return names;
}

// ---- Other tables ----

const ChordPatterns& BundleTables::chordPatternArray() const {
    std::call_once(patternsOnce_, [&] {
        std::vector<int> all;
        // The seven tables "ChordPatterns1" to "ChordPatterns7" are joined in order before being
        // grouped into records of four.
        for (int i = 1; i <= 7; ++i) {
            const auto part = intList(table("ChordPatterns" + std::to_string(i)));
            all.insert(all.end(), part.begin(), part.end());
        }
        all.resize(std::min(all.size(), kMaxPatternFields));
        // A trailing partial record is left out.
        const int records = static_cast<int>(all.size() / 4);
        patterns_ = ChordPatterns(records);
        for (int r = 0; r < records; ++r) {
            for (int f = 0; f < 4; ++f) {
                patterns_.setRecord(r, f, all[static_cast<std::size_t>(r * 4 + f)]);
            }
        }
    });
    return patterns_;
}

std::string BundleTables::tempoNameForBPM(int bpm) const {
    if (const Dict* d = tempoDict().dictPtr()) {
        for (const auto& [name, range] : *d) {
            // Ranges are inclusive [low, high] pairs, and the first match in the dictionary's
            // iteration order wins. For example, "Allegro" with [120, 168] turns bpm 130 into
            // "ALLEGRO".
            if (range.size() == 2 && range.at(0).toInt() <= bpm && bpm <= range.at(1).toInt()) {
                return upper(name);
            }
        }
    }
    return "UNKNOWN TEMPO";
}

Dict BundleTables::metronomePresetData() const {
    std::lock_guard lock(mutableTablesMutex_);
    // The stored table is copied once into a mutable dictionary. Callers get a copy, and
    // `setMetronomePresetData` replaces what later calls see.
    if (!metronomePresets_) {
        const Dict* d = table("MetronomePresets").dictPtr();
        metronomePresets_ = d ? *d : Dict();
    }
    return *metronomePresets_;
}

void BundleTables::setMetronomePresetData(const Dict& presets) {
    std::lock_guard lock(mutableTablesMutex_);
    metronomePresets_ = presets;
}

std::string BundleTables::getHelpPath(const std::string& key) const {
    std::lock_guard lock(mutableTablesMutex_);
    if (!helpPaths_) {
        const Dict* d = table("HelpPaths").dictPtr();
        helpPaths_ = d ? *d : Dict();
    }
    const Value* v = helpPaths_->find(key);
    // A key with no help path gives an empty string.
    return v ? v->toString() : std::string();
}

void BundleTables::setHelpPath(const std::string& key, const std::string& path) {
    // `getHelpPath` takes the same mutex, so it is called before the lock is taken here. Without
    // this call, `helpPaths_` could still be empty when `set` runs.
    getHelpPath(key); // loads the table first
    std::lock_guard lock(mutableTablesMutex_);
    helpPaths_->set(key, path);
}

bool BundleTables::booleanValueForKey(const Value& value) {
    switch (value.type()) {
    case Value::Type::Null:
        return false;
    case Value::Type::Bool:
        return value.boolOr(false);
    case Value::Type::Integer:
    case Value::Type::Real:
        return value.toInt() != 0;
    case Value::Type::String: {
        const std::string s = lower(*value.stringPtr());
        // Strings compare without case: "YES" is true, while "1" is false.
        return s == "true" || s == "yes";
    }
    default: {
        // Containers and other kinds: a yes when they carry a flag at all, whichever way it is
        // set; a container of only numbers and text, or an empty one, is a no.
        Dict wrapper;
        wrapper.set("test", value);
        const std::string xml = PropertyList::toXml(Value(wrapper));
        // The value is wrapped in a dictionary and written as XML. The result is a yes only when a
        // boolean element appears: an array [false] is true, while [1, "a"] is false.
        if (xml.empty() || xml == "(null)") {
            return false;
        }
        return xml.find("<true/>") != std::string::npos ||
               xml.find("<false/>") != std::string::npos;
    }
    }
}

} // namespace veltano
