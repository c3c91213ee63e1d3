/*
 * Keeps the metronome presets in a map keyed by name on the main thread and mirrors that map into
 * the object store. Each entry carries a key that survives renames, plus a version and a saved
 * version. An edit raises the version, and writeManagedData sends every entry whose two versions
 * differ, together with the queued row deletions, as one change set on the save queue. The result
 * comes back through the main queue into finishSave, which finds entries by key, so renames made
 * in the meantime do not matter. Only one save runs at a time, and readPresetData rebuilds the map
 * only when nothing is waiting to be saved.
 */
#include "metronome/MetronomePresetStore.h"

#include "platform/Log.h"
#include "platform/TaskQueue.h"

#include <QCollator>
#include <QString>

#include <algorithm>

namespace veltano {

namespace {
// Every fetch, insert, update and delete in this file uses this record type.
constexpr const char* kEntity = "MetronomePresets";

// Strips leading and trailing whitespace as QString::trimmed does, so "   " becomes empty, and
// adding or renaming refuses an empty name.
std::string trimmed(const std::string& s) {
    return QString::fromStdString(s).trimmed().toStdString();
}
} // namespace

MetronomePresetStore::MetronomePresetStore(Environment env) : env_(std::move(env)) {}

// alive_ is shared with every save callback still in flight. Setting it to false makes a result
// that arrives after destruction be dropped instead of reaching finishSave on a freed object.
MetronomePresetStore::~MetronomePresetStore() {
    *alive_ = false;
}

// The pointer refers to a std::map node. It stays valid until that entry is erased, which happens
// on delete, on rename (erase and re-emplace) and on readPresetData's clear.
const MetronomePreset* MetronomePresetStore::preset(const std::string& name) const {
    auto it = presets_.find(name);
    return it == presets_.end() ? nullptr : &it->second.preset;
}

MetronomePresetStore::Entry* MetronomePresetStore::entry(const std::string& name) {
    auto it = presets_.find(name);
    return it == presets_.end() ? nullptr : &it->second;
}

// An entry is unsaved while its version differs from savedVersion. A running save counts as
// unsaved even after every version matches, because its result has not been applied yet.
bool MetronomePresetStore::hasUnsavedChanges() const {
    if (saving_ || !pendingDeletes_.empty()) {
        return true;
    }
    return std::any_of(presets_.begin(), presets_.end(),
                       [](const auto& e) { return e.second.version != e.second.savedVersion; });
}

void MetronomePresetStore::readPresetData() {
    if (hasUnsavedChanges()) {
        return; // the store is behind: what it holds would undo the changes still to be saved
    }
    std::vector<ObjectStore::Record> records;
    if (env_.store && env_.store->isOpen()) {
        records = env_.store->fetch(kEntity, "name");
    }
    // Rebuilding is only reached when nothing is unsaved, which also means no save is running. No
    // callback can therefore look for the keys that are about to be reassigned.
    presets_.clear();
    for (const auto& r : records) {
        MetronomePreset p = MetronomePreset::fromRecord(r);
        if (presets_.count(p.name) != 0) {
            continue; // a second record of one name: the first keeps the name
        }
        // Loaded entries keep version 0, equal to savedVersion 0, so reading does not make them
        // look unsaved.
        Entry e;
        e.key = nextKey_++;
        e.preset = std::move(p);
        presets_.emplace(e.preset.name, std::move(e));
    }
    // The bundle's presets that the store lacks.
    bool added = false;
    // An unset callback acts as an empty bundle or an empty sound list, so nothing is seeded and
    // fromBundleEntry gets no fallback sounds.
    const Dict bundle = env_.bundlePresets ? env_.bundlePresets() : Dict();
    const auto sounds = env_.soundNames ? env_.soundNames() : std::vector<std::string>{};
    for (const auto& [name, value] : bundle) {
        if (presets_.count(name) != 0) {
            continue;
        }
        Entry e;
        e.key = nextKey_++;
        // A fresh version combined with id 0 makes the next save insert this bundle preset as a
        // new row.
        e.version = nextVersion_++;
        e.preset = MetronomePreset::fromBundleEntry(name, value, sounds);
        presets_.emplace(name, std::move(e));
        added = true;
    }
    sortNames();
    // The save happens only when a bundle name was missing. On a later start that finds every name
    // stored, nothing is written.
    if (added) {
        writeManagedData();
    }
}

// Sorts case-insensitively with a default QCollator. stable_sort keeps the map's byte order for
// names the collator ranks equal, so "Mine" stays ahead of "mine", because 'M' sorts before 'm' in
// the map.
void MetronomePresetStore::sortNames() {
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<std::pair<QString, std::string>> keyed;
    keyed.reserve(presets_.size());
    for (const auto& [name, e] : presets_) {
        keyed.emplace_back(QString::fromStdString(name), name);
    }
    std::stable_sort(keyed.begin(), keyed.end(), [&collator](const auto& a, const auto& b) {
        return collator.compare(a.first, b.first) < 0;
    });
    names_.clear();
    for (auto& k : keyed) {
        names_.push_back(std::move(k.second));
    }
}

std::string MetronomePresetStore::uniqueName(const std::string& typed,
                                             const std::string& except) const {
    // A name counts as free when no preset holds it or when it equals `except`.
    auto taken = [&](const std::string& n) { return n != except && presets_.count(n) != 0; };
    std::string name = typed;
    // With "Mine" and "Mine1" taken, typed "Mine" tries "Mine", then "Mine1", then "Mine2", which
    // is free. Digits are appended straight to the typed text, so "4/4" becomes "4/41".
    for (int i = 1; taken(name); ++i) {
        name = typed + std::to_string(i);
    }
    return name;
}

// The id is cleared so that the save inserts a new row instead of overwriting the row these values
// may have been copied from.
std::string MetronomePresetStore::addPreset(const std::string& typed, MetronomePreset values) {
    const std::string base = trimmed(typed);
    if (base.empty()) {
        return {};
    }
    Entry e;
    e.key = nextKey_++;
    e.version = nextVersion_++;
    e.preset = std::move(values);
    e.preset.id = 0;
    e.preset.name = uniqueName(base);
    const std::string name = e.preset.name;
    presets_.emplace(name, std::move(e));
    sortNames();
    return name;
}

// The map is keyed by name, so a rename must erase the node and emplace it again. The moved entry
// keeps its key and id, so the next save updates the same row.
std::string MetronomePresetStore::updatePreset(const std::string& name, const std::string& typed,
                                               MetronomePreset values) {
    const std::string base = trimmed(typed);
    auto it = presets_.find(name);
    if (it == presets_.end() || base.empty()) {
        return {};
    }
    Entry e = std::move(it->second);
    presets_.erase(it);
    values.id = e.preset.id;
    values.name = uniqueName(base, name);
    e.preset = std::move(values);
    // Every call raises the version, even when the values and the name are unchanged, so the next
    // save rewrites the row.
    e.version = nextVersion_++;
    const std::string now = e.preset.name;
    presets_.emplace(now, std::move(e));
    sortNames();
    return now;
}

bool MetronomePresetStore::deletePreset(const std::string& name) {
    auto it = presets_.find(name);
    if (it == presets_.end()) {
        return false;
    }
    // An id of 0 means the preset has no row yet, so no delete is queued. If its first insert is
    // still running, finishSave finds no entry for the key and queues the id that comes back.
    if (it->second.preset.id != 0) {
        pendingDeletes_.push_back(it->second.preset.id);
    }
    presets_.erase(it);
    sortNames();
    return true;
}

void MetronomePresetStore::writeManagedData() {
    // A request made during a save only sets the flag. finishSave starts the follow-up once the
    // running save's result is applied.
    if (saving_) {
        saveAgain_ = true;
        return;
    }
    ObjectStore::ChangeSet changes;
    // These are parallel snapshots. sentKeys[i] went out at sentVersions[i], and insertedKeys
    // lists the inserts in the order of changes.inserts.
    std::vector<std::uint64_t> sentKeys, sentVersions, insertedKeys;
    for (const auto& [name, e] : presets_) {
        if (e.version == e.savedVersion) {
            continue;
        }
        sentKeys.push_back(e.key);
        sentVersions.push_back(e.version);
        if (e.preset.id == 0) {
            changes.inserts.push_back({kEntity, e.preset.fields()});
            insertedKeys.push_back(e.key);
        } else {
            changes.updates.push_back({kEntity, e.preset.id, e.preset.fields()});
        }
    }
    // The deletions are copied so that finishSave clears only the ids this save carried. Ids
    // queued while the save runs stay for the next save.
    std::vector<std::int64_t> sentDeletes = pendingDeletes_;
    for (std::int64_t id : sentDeletes) {
        changes.deletes.push_back({kEntity, id});
    }
    // With nothing to send, saving_ is never set, so hasUnsavedChanges stays false.
    if (changes.empty()) {
        return;
    }
    saving_ = true;
    ObjectStore* store = env_.store;
    TaskQueue* main = env_.mainQueue;
    // The callback copies the snapshots and the alive flag. `this` is dereferenced only after the
    // flag confirms the store still exists, and both happen on the main queue.
    auto done = [this, alive = alive_, sentKeys, sentVersions, insertedKeys,
                 sentDeletes](const ObjectStore::SaveResult& r) {
        if (*alive) {
            finishSave(r.ok, r.error, sentKeys, sentVersions, insertedKeys, r.insertedIds,
                       sentDeletes);
        }
    };
    // The store is written on the save queue, and the result is posted back to the main queue, so
    // the map is only ever touched on the main thread.
    env_.saveQueue->post([store, main, changes = std::move(changes), done]() {
        ObjectStore::SaveResult result;
        if (store) {
            result = store->save(changes);
        } else {
            result.error = "there is no store";
        }
        main->post([done, result] { done(result); });
    });
}

void MetronomePresetStore::finishSave(bool ok, const std::string& error,
                                      const std::vector<std::uint64_t>& sentKeys,
                                      const std::vector<std::uint64_t>& sentVersions,
                                      const std::vector<std::uint64_t>& insertedKeys,
                                      const std::vector<std::int64_t>& insertedIds,
                                      const std::vector<std::int64_t>& sentDeletes) {
    // saving_ is cleared first in either case, so that a follow-up writeManagedData below is not
    // diverted into saveAgain_.
    saving_ = false;
    if (ok) {
        lastError_.clear();
        // The lookup goes by key rather than name, because the preset may have been renamed while
        // the save ran.
        auto byKey = [this](std::uint64_t key) -> Entry* {
            for (auto& [name, e] : presets_) {
                if (e.key == key) {
                    return &e;
                }
            }
            return nullptr;
        };
        // Keys and returned ids are paired by position, and the shorter of the two lists bounds
        // the loop.
        for (std::size_t i = 0; i < insertedKeys.size() && i < insertedIds.size(); ++i) {
            if (Entry* e = byKey(insertedKeys[i])) {
                e->preset.id = insertedIds[i];
            } else {
                // Deleted while its first save ran: the row it got goes too.
                pendingDeletes_.push_back(insertedIds[i]);
                saveAgain_ = true;
            }
        }
        for (std::size_t i = 0; i < sentKeys.size(); ++i) {
            if (Entry* e = byKey(sentKeys[i])) {
                // savedVersion takes the version that was sent. For example, an entry sent at
                // version 5 and edited to 7 during the save ends with savedVersion 5, so it stays
                // unsaved. max never moves savedVersion backwards.
                e->savedVersion = std::max(e->savedVersion, sentVersions[i]);
            }
        }
        // Only the ids that this save sent leave the queue.
        std::erase_if(pendingDeletes_, [&sentDeletes](std::int64_t id) {
            return std::find(sentDeletes.begin(), sentDeletes.end(), id) != sentDeletes.end();
        });
    } else {
        // Versions and pendingDeletes_ are left alone, so the next writeManagedData resends
        // everything that failed here.
        lastError_ = error.empty() ? std::string("unknown error") : error;
        qCWarning(lcCore) << "Error writing Data:" << QString::fromStdString(lastError_);
        saveAgain_ = false; // the changes stay; the next save takes them along
        if (onFailure_) {
            onFailure_("The metronome presets could not be saved: " + lastError_);
        }
        return;
    }
    // The follow-up save runs only after a successful save. It picks up edits and deletions made
    // during the save, including rows of presets deleted before their insert returned.
    if (saveAgain_) {
        saveAgain_ = false;
        writeManagedData();
    }
}

} // namespace veltano
