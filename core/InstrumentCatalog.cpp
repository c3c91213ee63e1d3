/*
 * Builds the instrument list from the bundled Instruments table. Each instrument's record comes
 * from the stored settings when they have one; otherwise the bundled record seeds the settings.
 * Each entry keeps the raw record and an immutable Instrument parsed from it. Readers load once on
 * first use and then read under a shared lock. Writes change one key, reparse under an exclusive
 * lock and persist the record after the lock is released, while reload rebuilds everything from
 * settings and the bundle.
 */
#include "core/InstrumentCatalog.h"

#include "core/BundleTables.h"
#include "core/Settings.h"
#include "platform/Log.h"

#include <QString>

#include <algorithm>
#include <climits>

namespace veltano {

namespace {

/// A whole number of the record; zero, missing or out of range keeps the fallback.
int nonZeroOr(const Value& v, int fallback) {
    // Zero counts as absent, so a record can never set one of these fields to 0, and the range
    // check keeps the narrowing cast from overflowing.
    const std::int64_t n = v.toInt(0);
    if (n == 0 || n < INT_MIN || n > INT_MAX) {
        return fallback;
    }
    return static_cast<int>(n);
}

std::string textOr(const Value& v, std::string fallback) {
    return v.isString() ? *v.stringPtr() : std::move(fallback);
}

std::set<int> fretsOr(const Value& v, std::set<int> fallback) {
    // A missing or empty list keeps the fallback, and duplicate frets collapse in the set.
    const auto frets = intList(v);
    return frets.empty() ? std::move(fallback) : std::set<int>(frets.begin(), frets.end());
}

} // namespace

InstrumentCatalog::InstrumentCatalog(const BundleTables& tables, Settings& settings)
    : tables_(tables), settings_(settings) {}

Instrument InstrumentCatalog::parse(const std::string& name, const Value& record) {
    Instrument i;
    i.name = name;
    i.stringNotes = intList(record["StringNotes"]);
    // Each field starts from the Instrument default, which the helpers keep when the record has no
    // usable value.
    i.strings = static_cast<std::int16_t>(nonZeroOr(record["Strings"], i.strings));
    i.fretsToDisplay = nonZeroOr(record["FretsToDisplay"], i.fretsToDisplay);
    i.fretSpacing = nonZeroOr(record["FretSpacing"], i.fretSpacing);
    i.fretElementHeight = nonZeroOr(record["FretElementHeight"], i.fretElementHeight);
    i.supportedFrets = nonZeroOr(record["SupportedFrets"], i.supportedFrets);
    i.icon = textOr(record["InstrumentIcon"], i.icon);
    i.fretImageName = textOr(record["FretImageName"], i.fretImageName);
    i.stringBaseName = textOr(record["StringBaseName"], i.stringBaseName);
    i.inlays = fretsOr(record["DottedFrets"], i.inlays);
    i.doubleInlays = fretsOr(record["DottedFretsDouble"], i.doubleInlays);
    i.pianoSound = BundleTables::booleanValueForKey(record["PianoSound"]);
    i.visible = BundleTables::booleanValueForKey(record["Visible"]);
    i.reverb = record["Reverb"].toDouble(0);
    i.distortion = record["Distortion"].toDouble(0);
    // Material and SoundIdentifier fall back to empty strings rather than to the Instrument
    // defaults.
    i.material = textOr(record["Material"], {});
    i.soundIdentifier = textOr(record["SoundIdentifier"], {});
    // The table names no rule for the drone string; the banjo is the one instrument that has it.
    i.shortFifthString = name == "Banjo";
    return i;
}

void InstrumentCatalog::loadOnce() const {
    std::call_once(once_, [this] { fill(); });
}

void InstrumentCatalog::reload() {
    // Spends the once flag first, so a later loadOnce cannot run a second fill over this one, then
    // rebuilds from the settings.
    std::call_once(once_, [] {});
    fill();
}

void InstrumentCatalog::fill() const {
    {
        // The new lists are built without the lock and swapped in together, so readers see either
        // the old catalog or the whole new one.
        std::vector<std::string> order;
        std::unordered_map<std::string, Entry> entries;
        if (const Dict* bundle = tables_.table("Instruments").dictPtr()) {
            // order_ follows the bundle's iteration order, and only names in the bundle are
            // listed, whatever else the settings hold.
            for (const auto& [name, bundled] : *bundle) {
                Dict record;
                if (auto stored = settings_.instrumentSettings(name)) {
                    record = std::move(*stored);
                } else {
                    // First start: the bundle's record becomes the user's, to be changed later.
                    record = bundled.isDict() ? *bundled.dictPtr() : Dict();
                    settings_.setInstrumentSettings(name, record);
                }
                auto parsed = std::make_shared<const Instrument>(parse(name, Value(record)));
                order.push_back(name);
                entries[name] = Entry{std::move(record), std::move(parsed)};
            }
        }
        std::unique_lock lock(mutex_);
        order_ = std::move(order);
        entries_ = std::move(entries);
    }
}

std::shared_ptr<const Instrument> InstrumentCatalog::find(const std::string& name) const {
    loadOnce();
    std::shared_lock lock(mutex_);
    const auto it = entries_.find(name);
    return it == entries_.end() ? nullptr : it->second.instrument;
}

Instrument InstrumentCatalog::instrumentOrDefault(const std::string& name) const {
    if (auto found = find(name)) {
        return *found;
    }
    Instrument defaults;
    // An unknown name yields the default instrument carrying that name, never a failure.
    defaults.name = name;
    return defaults;
}

bool InstrumentCatalog::contains(const std::string& name) const {
    return find(name) != nullptr;
}

std::vector<std::string> InstrumentCatalog::names() const {
    loadOnce();
    std::shared_lock lock(mutex_);
    return order_;
}

std::string InstrumentCatalog::first() const {
    loadOnce();
    std::shared_lock lock(mutex_);
    return order_.empty() ? std::string() : order_.front();
}

std::string InstrumentCatalog::last() const {
    loadOnce();
    std::shared_lock lock(mutex_);
    return order_.empty() ? std::string() : order_.back();
}

std::vector<std::string> InstrumentCatalog::visibleNames() const {
    loadOnce();
    std::shared_lock lock(mutex_);
    std::vector<std::string> visible;
    for (const auto& name : order_) {
        // at() relies on order_ and entries_ holding the same names, which fill keeps by replacing
        // both under one lock.
        if (entries_.at(name).instrument->visible) {
            visible.push_back(name);
        }
    }
    return visible;
}

std::vector<std::string> InstrumentCatalog::sortedVisibleNames() const {
    auto names = visibleNames();
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<Dict> InstrumentCatalog::record(const std::string& name) const {
    loadOnce();
    std::shared_lock lock(mutex_);
    const auto it = entries_.find(name);
    if (it == entries_.end()) {
        return std::nullopt;
    }
    // Returns a copy, so callers hold nothing inside the map once the lock is released.
    return it->second.record;
}

bool InstrumentCatalog::write(const std::string& name, const char* key, Value value) {
    loadOnce();
    Dict record;
    {
        std::unique_lock lock(mutex_);
        const auto it = entries_.find(name);
        if (it == entries_.end()) {
            qCWarning(lcCore) << "no instrument named" << QString::fromStdString(name);
            return false;
        }
        // The record is reparsed after the change, so later finds see the new value, while shared
        // pointers already handed out keep the old Instrument.
        it->second.record.set(key, std::move(value));
        record = it->second.record;
        it->second.instrument = std::make_shared<const Instrument>(parse(name, Value(record)));
    }
    // Settings are written after the lock is released, from the copy taken inside it.
    settings_.setInstrumentSettings(name, record);
    return true;
}

bool InstrumentCatalog::setVisible(const std::string& name, bool visible) {
    // Each setter writes one key under the same name parse reads it by, so the change shows in the
    // reparsed Instrument.
    return write(name, "Visible", Value(visible));
}

bool InstrumentCatalog::setReverb(const std::string& name, double amount) {
    return write(name, "Reverb", Value(amount));
}

bool InstrumentCatalog::setDistortion(const std::string& name, double amount) {
    return write(name, "Distortion", Value(amount));
}

bool InstrumentCatalog::setPianoSound(const std::string& name, bool piano) {
    return write(name, "PianoSound", Value(piano));
}

bool InstrumentCatalog::setMaterial(const std::string& name, const std::string& material) {
    return write(name, "Material", Value(material));
}

bool InstrumentCatalog::setFretsToDisplay(const std::string& name, int frets) {
    return write(name, "FretsToDisplay", Value(frets));
}

} // namespace veltano
