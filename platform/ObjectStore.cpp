/*
 * Keeps typed records in an SQLite file, one table per entity, each with an autoincrement id
 * column and one column per field. The constructor checks every name, opens the file (moving a
 * damaged one aside and starting afresh) and creates or widens the tables. Every public call takes
 * the same mutex. fetch reads a whole table and filters it in memory; save applies deletes, then
 * updates, then inserts in one transaction. List fields are held as XML property lists in text
 * columns.
 */
#include "platform/ObjectStore.h"

#include "platform/Log.h"
#include "platform/PropertyList.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <set>

namespace veltano {

namespace {

// Table and column names come from our own record types, never from outside; still, only plain
// identifiers are accepted so nothing can change what a statement does.
bool plainIdentifier(const std::string& s) {
    // Accepts 1 to 64 ASCII letters, digits or underscores, not starting with a digit: "take2"
    // passes, "2take" and "a-b" fail.
    if (s.empty() || s.size() > 64) {
        return false;
    }
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        const bool digit = c >= '0' && c <= '9';
        if (!(letter || (digit && i > 0))) {
            return false;
        }
    }
    return true;
}

// Double quotes make SQLite read the name as an identifier even when it is a keyword such as
// "order"; plainIdentifier has already ruled out quotes inside it.
std::string quoted(const std::string& identifier) {
    return "\"" + identifier + "\"";
}

// List fields share TEXT with Text fields, because their values are stored as XML.
const char* columnType(ObjectStore::FieldType type) {
    switch (type) {
    case ObjectStore::FieldType::Integer:
        return "INTEGER";
    case ObjectStore::FieldType::Real:
        return "REAL";
    case ObjectStore::FieldType::Text:
    case ObjectStore::FieldType::List:
        break;
    }
    return "TEXT";
}

// With a connection, the message describes its last error; without one, only the result code can
// be turned into text.
std::string message(sqlite3* db, int rc) {
    if (db) {
        return sqlite3_errmsg(db);
    }
    return sqlite3_errstr(rc);
}

// Finalizes the statement on every return path; sqlite3_finalize accepts the null statement left
// by a failed prepare.
struct Statement {
    sqlite3_stmt* stmt = nullptr;
    Statement(sqlite3* db, const std::string& sql, int& rc) {
        rc = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr);
    }
    ~Statement() { sqlite3_finalize(stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
};

bool exec(sqlite3* db, const std::string& sql, std::string& error) {
    char* text = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &text);
    if (rc != SQLITE_OK) {
        // sqlite3_exec allocates the error text it hands back, so it is released with
        // sqlite3_free, which also accepts null.
        error = text ? text : sqlite3_errstr(rc);
        sqlite3_free(text);
        return false;
    }
    return true;
}

int bindValue(sqlite3_stmt* stmt, int index, ObjectStore::FieldType type, const Value& value) {
    // A null Value binds SQL NULL whatever the field type, and fetch later leaves that field out
    // of the record.
    if (value.isNull()) {
        return sqlite3_bind_null(stmt, index);
    }
    switch (type) {
    case ObjectStore::FieldType::Integer:
        return sqlite3_bind_int64(stmt, index, value.toInt());
    case ObjectStore::FieldType::Real:
        return sqlite3_bind_double(stmt, index, value.toDouble());
    case ObjectStore::FieldType::List: {
        // A single non-array value is wrapped, so 5 saved in a List field reads back as [5].
        const Value list = value.isArray() ? value : Value(Value::Array{value});
        const std::string xml = PropertyList::toXml(list);
        // SQLITE_TRANSIENT makes SQLite copy the text, since xml is destroyed at the end of this
        // block.
        return sqlite3_bind_text(stmt, index, xml.c_str(), static_cast<int>(xml.size()),
                                 SQLITE_TRANSIENT);
    }
    case ObjectStore::FieldType::Text:
        break;
    }
    const std::string text = value.toString();
    return sqlite3_bind_text(stmt, index, text.c_str(), static_cast<int>(text.size()),
                             SQLITE_TRANSIENT);
}

Value columnValue(sqlite3_stmt* stmt, int column, ObjectStore::FieldType type) {
    // The stored type decides the read, converted toward the declared type: an integer in a Real
    // column reads as a double, and a float in an Integer column is truncated by SQLite, so 2.7
    // reads as 2.
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        if (type == ObjectStore::FieldType::Real) {
            return Value(sqlite3_column_double(stmt, column));
        }
        return Value(static_cast<std::int64_t>(sqlite3_column_int64(stmt, column)));
    case SQLITE_FLOAT:
        if (type == ObjectStore::FieldType::Integer) {
            return Value(static_cast<std::int64_t>(sqlite3_column_int64(stmt, column)));
        }
        return Value(sqlite3_column_double(stmt, column));
    default:
        break;
    }
    // Text and blob cells reach here; a null text pointer reads as an empty string.
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    const int size = sqlite3_column_bytes(stmt, column);
    std::string text(bytes ? bytes : "", bytes ? static_cast<std::size_t>(size) : 0);
    if (type == ObjectStore::FieldType::List) {
        auto parsed = PropertyList::fromMemory(text.data(), text.size());
        if (parsed && parsed->isArray()) {
            return *parsed;
        }
        return Value(Value::Array{}); // a damaged list reads as empty, never as garbage
    }
    return Value(std::move(text));
}

// Names the file as path plus ".damaged-" plus a local year-month-day-hour-minute-second stamp,
// appending "-2", "-3" and so on until the name is unused.
std::string asideName(const std::string& path) {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    std::string candidate = path + ".damaged-" + stamp;
    for (int n = 2; std::filesystem::exists(candidate); ++n) {
        candidate = path + ".damaged-" + stamp + "-" + std::to_string(n);
    }
    return candidate;
}

} // namespace

// A bad entity or field name, or a field called "id" (which would clash with the key column),
// leaves the store unopened with openError_ set and no file touched.
ObjectStore::ObjectStore(std::string path, std::vector<Entity> entities, bool readOnly)
    : path_(std::move(path)), entities_(std::move(entities)) {
    std::lock_guard lock(mutex_);
    for (const Entity& e : entities_) {
        bool plain = plainIdentifier(e.name);
        for (const Field& f : e.fields) {
            plain = plain && plainIdentifier(f.name) && f.name != "id";
        }
        if (!plain) {
            openError_ = "Record type \"" + e.name + "\" has a name the store cannot use.";
            return;
        }
    }
    openLocked(readOnly);
}

ObjectStore::~ObjectStore() {
    std::lock_guard lock(mutex_);
    if (db_) {
        sqlite3_close_v2(db_);
    }
}

bool ObjectStore::isOpen() const {
    std::lock_guard lock(mutex_);
    return db_ != nullptr;
}

std::string ObjectStore::openError() const {
    std::lock_guard lock(mutex_);
    return openError_;
}

std::string ObjectStore::openWarning() const {
    std::lock_guard lock(mutex_);
    return openWarning_;
}

// Linear search without the lock; no shown code changes entities_ after construction.
const ObjectStore::Entity* ObjectStore::entity(const std::string& name) const {
    for (const Entity& e : entities_) {
        if (e.name == name) {
            return &e;
        }
    }
    return nullptr;
}

// Creates the parent folder first so that a new store can be made; if that fails, the open below
// reports it. There are at most two attempts, and the second one follows a move aside.
bool ObjectStore::openLocked(bool readOnly) {
    std::error_code ec;
    const std::filesystem::path file(path_);
    if (file.has_parent_path()) {
        std::filesystem::create_directories(file.parent_path(), ec);
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        sqlite3* db = nullptr;
        int rc = sqlite3_open_v2(
            path_.c_str(), &db,
            readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) {
            openError_ = "Unable to open the store " + path_ + ": " + message(db, rc);
            sqlite3_close_v2(db);
            return false;
        }
        // Waits up to 2000 ms for another connection's lock before a statement reports busy.
        sqlite3_busy_timeout(db, 2000);
        sqlite3_extended_result_codes(db, 1);
        // A file that is not a database, or is damaged, answers the integrity check with an
        // error or with anything but "ok".
        std::string check;
        {
            int prc = SQLITE_OK;
            Statement st(db, "PRAGMA quick_check", prc);
            if (prc == SQLITE_OK) {
                prc = sqlite3_step(st.stmt);
                if (prc == SQLITE_ROW) {
                    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st.stmt, 0));
                    check = t ? t : "";
                }
            }
            // A failed prepare, or a step that returns no row, puts the connection's error text in
            // check instead of a result.
            if (prc != SQLITE_ROW) {
                check = message(db, prc);
            }
        }
        if (check == "ok") {
            // db_ is set before preparing the schema, because prepareSchemaLocked works through
            // db_.
            db_ = db;
            std::string error;
            if (!prepareSchemaLocked(error)) {
                // A read-only file still reads; saves will say why they fail.
                if (sqlite3_db_readonly(db_, "main") != 1) {
                    openError_ = "Unable to prepare the store " + path_ + ": " + error;
                    sqlite3_close_v2(db_);
                    db_ = nullptr;
                    return false;
                }
                qCWarning(lcPlatform)
                    << "Store" << path_.c_str() << "is read-only:" << error.c_str();
            }
            return true;
        }
        sqlite3_close_v2(db);
        // A file that fails the check on the second attempt, or one opened read-only, is reported
        // instead of being moved.
        if (attempt > 0 || readOnly) {
            openError_ = "The store " + path_ + " cannot be used: " + check;
            return false;
        }
        // The damaged file is renamed, not deleted, and stays under the aside name.
        const std::string aside = asideName(path_);
        std::filesystem::rename(file, aside, ec);
        if (ec) {
            openError_ = "The store " + path_ + " is damaged (" + check +
                         ") and could not be moved aside: " + ec.message();
            return false;
        }
        // Journal files belong to the damaged store; they go with it.
        for (const char* suffix : {"-journal", "-wal", "-shm"}) {
            // Renaming a journal file that does not exist just sets ec, which is not checked.
            std::filesystem::rename(path_ + suffix, aside + suffix, ec);
        }
        // The loop then opens path_ again; with nothing there, an empty store is created.
        openWarning_ =
            "The saved data was damaged; it was moved to " + aside + " and a new store was made.";
        qCWarning(lcPlatform) << openWarning_.c_str();
    }
    return false;
}

// Runs for every entity on each open. CREATE TABLE IF NOT EXISTS leaves an existing table as it
// is, and columns of fields no longer declared stay in the file, unread.
bool ObjectStore::prepareSchemaLocked(std::string& error) {
    for (const Entity& e : entities_) {
        std::string sql = "CREATE TABLE IF NOT EXISTS " + quoted(e.name) +
                          " (id INTEGER PRIMARY KEY AUTOINCREMENT";
        for (const Field& f : e.fields) {
            sql += ", " + quoted(f.name) + " " + columnType(f.type);
        }
        sql += ")";
        if (!exec(db_, sql, error)) {
            return false;
        }
        // Fields added since the table was made become new columns; older rows read them as
        // absent.
        std::set<std::string> columns;
        int rc = SQLITE_OK;
        Statement info(db_, "PRAGMA table_info(" + quoted(e.name) + ")", rc);
        if (rc != SQLITE_OK) {
            error = message(db_, rc);
            return false;
        }
        // Column 1 of table_info holds the column name.
        while (sqlite3_step(info.stmt) == SQLITE_ROW) {
            const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(info.stmt, 1));
            columns.insert(name ? name : "");
        }
        for (const Field& f : e.fields) {
            if (!columns.count(f.name) && !exec(db_,
                                                "ALTER TABLE " + quoted(e.name) + " ADD COLUMN " +
                                                    quoted(f.name) + " " + columnType(f.type),
                                                error)) {
                return false;
            }
        }
    }
    return true;
}

// Reads every row of the table and converts it, and the predicate then filters in memory, so it
// sees the same Record a caller gets. Null columns are left out of Record::fields.
std::vector<ObjectStore::Record> ObjectStore::fetch(const std::string& entityName,
                                                    const std::string& sortField, bool ascending,
                                                    const Predicate& predicate,
                                                    std::string* error) const {
    std::vector<Record> records;
    std::lock_guard lock(mutex_);
    // Any failure returns an empty list, dropping rows already gathered, and gives the reason only
    // when error is non-null.
    auto fail = [&](std::string why) {
        if (error) {
            *error = std::move(why);
        }
        records.clear();
        return records;
    };
    if (!db_) {
        return fail(openError_.empty() ? "The store is not open." : openError_);
    }
    const Entity* e = entity(entityName);
    if (!e) {
        return fail("No record type \"" + entityName + "\".");
    }
    std::string sql = "SELECT id";
    for (const Field& f : e->fields) {
        sql += ", " + quoted(f.name);
    }
    sql += " FROM " + quoted(e->name);
    // The sort field must be a declared field, and "id" never is, so unknown names stay out of the
    // SQL. Ties, and fetches without a sort field, order by id.
    if (!sortField.empty()) {
        bool known = false;
        for (const Field& f : e->fields) {
            known = known || f.name == sortField;
        }
        if (!known) {
            return fail("No field \"" + sortField + "\" in \"" + entityName + "\".");
        }
        sql += " ORDER BY " + quoted(sortField) + (ascending ? " ASC" : " DESC") + ", id";
    } else {
        sql += " ORDER BY id";
    }
    int rc = SQLITE_OK;
    Statement st(db_, sql, rc);
    if (rc != SQLITE_OK) {
        return fail(message(db_, rc));
    }
    while ((rc = sqlite3_step(st.stmt)) == SQLITE_ROW) {
        Record r;
        r.id = sqlite3_column_int64(st.stmt, 0);
        for (std::size_t i = 0; i < e->fields.size(); ++i) {
            Value v = columnValue(st.stmt, static_cast<int>(i + 1), e->fields[i].type);
            if (!v.isNull()) {
                r.fields.set(e->fields[i].name, std::move(v));
            }
        }
        if (!predicate || predicate(r)) {
            records.push_back(std::move(r));
        }
    }
    if (rc != SQLITE_DONE) {
        return fail(message(db_, rc));
    }
    return records;
}

// Scans the whole table for the id; a missing id, or any failure, gives a default-constructed
// Record.
ObjectStore::Record ObjectStore::find(const std::string& entityName, std::int64_t id,
                                      std::string* error) const {
    auto all = fetch(
        entityName, {}, true, [id](const Record& r) { return r.id == id; }, error);
    return all.empty() ? Record{} : std::move(all.front());
}

// All three passes run in one transaction. An unknown entity or field, a failed step, or an update
// that matched no row rolls everything back and clears insertedIds. On success, insertedIds holds
// one id per insert, in the order of changes.inserts.
ObjectStore::SaveResult ObjectStore::save(const ChangeSet& changes) {
    SaveResult result;
    std::lock_guard lock(mutex_);
    if (!db_) {
        result.error = openError_.empty() ? "The store is not open." : openError_;
        return result;
    }
    std::string error;
    // BEGIN IMMEDIATE takes the write lock at once, so a busy file fails here, after the busy
    // timeout, before any change is made.
    if (!exec(db_, "BEGIN IMMEDIATE", error)) {
        result.error = error;
        return result;
    }
    // Returns a copy of result marked failed; the ROLLBACK's own error is dropped.
    auto rollback = [&](std::string why) {
        std::string ignored;
        exec(db_, "ROLLBACK", ignored);
        result.ok = false;
        result.error = std::move(why);
        result.insertedIds.clear();
        return result;
    };
    auto fieldOf = [](const Entity& e, const std::string& name) -> const Field* {
        for (const Field& f : e.fields) {
            if (f.name == name) {
                return &f;
            }
        }
        return nullptr;
    };

    for (const auto& d : changes.deletes) {
        const Entity* e = entity(d.entity);
        if (!e) {
            return rollback("No record type \"" + d.entity + "\".");
        }
        int rc = SQLITE_OK;
        // Deleting an id that does not exist changes nothing and is not an error, unlike updating
        // one.
        Statement st(db_, "DELETE FROM " + quoted(e->name) + " WHERE id = ?1", rc);
        if (rc == SQLITE_OK) {
            sqlite3_bind_int64(st.stmt, 1, d.id);
            rc = sqlite3_step(st.stmt);
        }
        if (rc != SQLITE_DONE) {
            return rollback(message(db_, rc));
        }
    }
    for (const auto& u : changes.updates) {
        const Entity* e = entity(u.entity);
        if (!e) {
            return rollback("No record type \"" + u.entity + "\".");
        }
        if (u.fields.empty()) {
            continue;
        }
        std::string sql = "UPDATE " + quoted(e->name) + " SET ";
        std::vector<const Field*> fields;
        for (const auto& [name, value] : u.fields) {
            const Field* f = fieldOf(*e, name);
            if (!f) {
                return rollback("No field \"" + name + "\" in \"" + u.entity + "\".");
            }
            // Parameters are numbered in the fields' iteration order: fields a and b give SET "a"
            // = ?1, "b" = ?2 WHERE id = ?3.
            sql += (fields.empty() ? "" : ", ") + quoted(f->name) + " = ?" +
                   std::to_string(fields.size() + 1);
            fields.push_back(f);
        }
        sql += " WHERE id = ?" + std::to_string(fields.size() + 1);
        int rc = SQLITE_OK;
        Statement st(db_, sql, rc);
        if (rc != SQLITE_OK) {
            return rollback(message(db_, rc));
        }
        int index = 1;
        // This walks u.fields in the same order as the first pass, so parameter index binds to
        // fields[index - 1].
        for (const auto& [name, value] : u.fields) {
            bindValue(st.stmt, index, fields[static_cast<std::size_t>(index - 1)]->type, value);
            ++index;
        }
        sqlite3_bind_int64(st.stmt, index, u.id);
        rc = sqlite3_step(st.stmt);
        if (rc != SQLITE_DONE) {
            return rollback(message(db_, rc));
        }
        // sqlite3_changes counts the rows this UPDATE changed, so 0 means no record has that id.
        if (sqlite3_changes(db_) == 0) {
            return rollback("No record " + std::to_string(u.id) + " in \"" + u.entity + "\".");
        }
    }
    for (const auto& ins : changes.inserts) {
        const Entity* e = entity(ins.entity);
        if (!e) {
            return rollback("No record type \"" + ins.entity + "\".");
        }
        std::string columns, params;
        std::vector<std::pair<const Field*, const Value*>> bound;
        for (const auto& [name, value] : ins.fields) {
            const Field* f = fieldOf(*e, name);
            if (!f) {
                return rollback("No field \"" + name + "\" in \"" + ins.entity + "\".");
            }
            columns += (bound.empty() ? "" : ", ") + quoted(f->name);
            params += (bound.empty() ? "?" : ", ?") + std::to_string(bound.size() + 1);
            bound.emplace_back(f, &value);
        }
        // An insert with no fields uses DEFAULT VALUES, which gives a row holding only its new id
        // and NULLs.
        const std::string sql = bound.empty() ? "INSERT INTO " + quoted(e->name) + " DEFAULT VALUES"
                                              : "INSERT INTO " + quoted(e->name) + " (" + columns +
                                                    ") VALUES (" + params + ")";
        int rc = SQLITE_OK;
        Statement st(db_, sql, rc);
        if (rc != SQLITE_OK) {
            return rollback(message(db_, rc));
        }
        for (std::size_t i = 0; i < bound.size(); ++i) {
            bindValue(st.stmt, static_cast<int>(i + 1), bound[i].first->type, *bound[i].second);
        }
        rc = sqlite3_step(st.stmt);
        if (rc != SQLITE_DONE) {
            return rollback(message(db_, rc));
        }
        // The id just assigned, which a later fetch returns as Record::id.
        result.insertedIds.push_back(sqlite3_last_insert_rowid(db_));
    }
    // A failed COMMIT rolls back too, so no part of the change set is kept.
    if (!exec(db_, "COMMIT", error)) {
        return rollback(error);
    }
    result.ok = true;
    return result;
}

} // namespace veltano
