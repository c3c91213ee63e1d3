#pragma once
// The object store: typed records in one SQLite file ("Core_Data.sqlite" in the documents folder).
//
// Each record type is a table with one column per field; lists are kept as property-list text in
// their column. Records are identified by their row id. Callers keep their working state in
// memory and hand a whole change set to `save`, which applies it in one transaction: either all
// of it is stored or none of it, and the caller is told which.
//
// A file that is not a database (or fails its integrity check) is moved aside, never written
// over, and a fresh store is made in its place; `openWarning` says where the old one went. A
// store that cannot be opened at all keeps `isOpen` false; fetches then come back empty with the
// reason, and saves fail with it.
//
// One connection, guarded by a mutex: any thread may call, calls are serialised.

#include "theory/Value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace veltano {

class ObjectStore {
public:
    enum class FieldType { Text, Integer, Real, List };
    struct Field {
        std::string name;
        FieldType type = FieldType::Text;
    };
    struct Entity {
        std::string name;
        std::vector<Field> fields;
    };
    struct Record {
        std::int64_t id = 0;
        /// Field name → value; a field never stored is absent.
        Dict fields;
        /// A field's value; the null value when it is absent.
        const Value& operator[](std::string_view field) const {
            const Value* v = fields.find(field);
            return v ? *v : Value::null();
        }
    };
    /// What one save applies, in this order: deletions, updates, insertions.
    struct ChangeSet {
        struct Insert {
            std::string entity;
            Dict fields;
        };
        struct Update {
            std::string entity;
            std::int64_t id = 0;
            Dict fields; // only these fields change
        };
        struct Delete {
            std::string entity;
            std::int64_t id = 0;
        };
        std::vector<Insert> inserts;
        std::vector<Update> updates;
        std::vector<Delete> deletes;
        bool empty() const { return inserts.empty() && updates.empty() && deletes.empty(); }
    };
    struct SaveResult {
        bool ok = false;
        std::string error;
        /// Row ids of the inserted records, in the order of `ChangeSet::inserts`.
        std::vector<std::int64_t> insertedIds;
    };
    using Predicate = std::function<bool(const Record&)>;

    /// Opens (or creates) the store at `path` with the given record types; a table gains the
    /// columns of fields added since it was made.
    /// `readOnly` opens the file for reading only, as a write-protected file is opened anyway.
    ObjectStore(std::string path, std::vector<Entity> entities, bool readOnly = false);
    ~ObjectStore();
    ObjectStore(const ObjectStore&) = delete;
    ObjectStore& operator=(const ObjectStore&) = delete;

    bool isOpen() const;
    const std::string& path() const { return path_; }
    /// Why the store could not be opened; empty when it is open.
    std::string openError() const;
    /// Set when a damaged file was moved aside at open: what happened, for the user.
    std::string openWarning() const;

    /// Records of one type, those the predicate accepts, ordered by `sortField` (ascending unless
    /// told otherwise; ties by row id). An empty sort field keeps the row order. On failure the
    /// list is empty and `error` (when given) says why.
    std::vector<Record> fetch(const std::string& entity, const std::string& sortField = {},
                              bool ascending = true, const Predicate& predicate = {},
                              std::string* error = nullptr) const;
    /// One record by id; an empty optional-like record (id 0) when there is none.
    Record find(const std::string& entity, std::int64_t id, std::string* error = nullptr) const;

    /// Applies a change set in one transaction. An unknown entity or field, a missing row, a
    /// full disc or a read-only file makes the whole save fail and roll back.
    SaveResult save(const ChangeSet& changes);

private:
    struct Impl;
    const Entity* entity(const std::string& name) const;
    bool openLocked(bool readOnly);
    bool prepareSchemaLocked(std::string& error);

    std::string path_;
    std::vector<Entity> entities_;
    mutable std::mutex mutex_;
    sqlite3* db_ = nullptr;
    std::string openError_;
    std::string openWarning_;
};

} // namespace veltano
