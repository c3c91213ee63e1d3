#pragma once
// The instruments a user can choose: the bundle's "Instruments" table with each record replaced by
// the user's stored copy, parsed once into typed records. Readers on any thread get an immutable
// record; a writer changes one field, stores the whole record again (unknown keys kept) and
// replaces the parsed record.

#include "theory/Instrument.h"
#include "theory/Value.h"

#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace veltano {

class BundleTables;
class Settings;

class InstrumentCatalog {
public:
    InstrumentCatalog(const BundleTables& tables, Settings& settings);

    /// The record of an instrument; null for a name not in the table.
    std::shared_ptr<const Instrument> find(const std::string& name) const;
    /// The record, or the defaults every field falls back to (named as asked).
    Instrument instrumentOrDefault(const std::string& name) const;
    bool contains(const std::string& name) const;
    /// Every instrument name in the table's order.
    std::vector<std::string> names() const;
    /// The first and the last instrument of the table; empty when there is none.
    std::string first() const;
    std::string last() const;
    /// The instruments offered to the user, in table order and sorted by name.
    std::vector<std::string> visibleNames() const;
    std::vector<std::string> sortedVisibleNames() const;
    /// The stored record as it is (for showing or exporting the table).
    std::optional<Dict> record(const std::string& name) const;

    // Writers: false (and nothing stored) for an instrument not in the table.
    bool setVisible(const std::string& name, bool visible);
    bool setReverb(const std::string& name, double amount);
    bool setDistortion(const std::string& name, double amount);
    bool setPianoSound(const std::string& name, bool piano);
    bool setMaterial(const std::string& name, const std::string& material);
    bool setFretsToDisplay(const std::string& name, int frets);

    /// Reads every record again: the user's stored copy, else the bundle's (after the settings
    /// were reset).
    void reload();

    /// One table record as a typed instrument; fields that are missing, zero or of the wrong kind
    /// keep their defaults.
    static Instrument parse(const std::string& name, const Value& record);

private:
    struct Entry {
        Dict record;
        std::shared_ptr<const Instrument> instrument;
    };
    void loadOnce() const;
    void fill() const;
    bool write(const std::string& name, const char* key, Value value);

    const BundleTables& tables_;
    Settings& settings_;
    mutable std::once_flag once_;
    mutable std::shared_mutex mutex_;
    mutable std::vector<std::string> order_;
    mutable std::unordered_map<std::string, Entry> entries_;
};

} // namespace veltano
