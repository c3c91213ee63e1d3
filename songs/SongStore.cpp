/*
 * Keeps the stored songs in memory as one list sorted by name, loaded from the object store by the
 * first call that needs it. Each change builds one ChangeSet and passes it to save. insert,
 * update, rename and remove touch the in-memory list only when that save reports ok, and sort it
 * again where a name may have moved. Lookups hand out indexes into the sorted list, so an index or
 * pointer holds only until the next change or read. songOf rebuilds a song from a record and drops
 * any event and time pair that fails its checks.
 */
#include "songs/SongStore.h"

#include "platform/Log.h"

#include <algorithm>
#include <cmath>

namespace veltano {

SongStore::SongStore(ObjectStore& store) : store_(store) {}

const std::vector<Song>& SongStore::allSongList() {
    // readSongData sets read_ before its fetch, even when the fetch fails, so after a failed first
    // read this returns the empty list and only an explicit readSongData call tries again.
    if (!read_) {
        readSongData();
    }
    return songs_;
}

bool SongStore::readSongData() {
    read_ = true;
    repaired_ = 0;
    std::string error;
    const auto records = store_.fetch(kEntity, "songName", true, {}, &error);
    // The list is emptied before the error is checked, so a failed read leaves no songs rather
    // than the previous ones.
    songs_.clear();
    if (!error.empty()) {
        lastError_ = error;
        return false;
    }
    lastError_.clear();
    for (const auto& record : records) {
        bool repaired = false;
        songs_.push_back({record.id, songOf(record, &repaired)});
        repaired_ += repaired ? 1 : 0;
    }
    sortList();
    return true;
}

void SongStore::sortList() {
    // The stable sort keeps songs with equal names in the order they were fetched or added.
    std::stable_sort(songs_.begin(), songs_.end(), [](const Song& a, const Song& b) {
        return a.song.songName < b.song.songName;
    });
}

std::vector<SongStore::Row> SongStore::songRows() {
    std::vector<Row> rows;
    for (const Song& s : allSongList()) {
        // Songs with an empty name are left out, so a row number here can differ from an index
        // into allSongList.
        if (!s.song.songName.empty()) {
            rows.push_back({s.song.songName, s.id});
        }
    }
    // std::string compares bytes, which is the plain comparison the list is sorted by.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Row& a, const Row& b) { return a.name < b.name; });
    return rows;
}

std::vector<std::string> SongStore::songNameArray() {
    std::vector<std::string> names;
    for (Row& r : songRows()) {
        names.push_back(std::move(r.name));
    }
    return names;
}

std::optional<std::size_t> SongStore::songIndexByName(const std::string& name) {
    const auto& list = allSongList();
    for (std::size_t i = 0; i < list.size(); ++i) {
        // An empty name never matches, even when a stored song has an empty name.
        if (!name.empty() && list[i].song.songName == name) {
            return i;
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> SongStore::songIndexById(std::int64_t id) {
    const auto& list = allSongList();
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].id == id) {
            return i;
        }
    }
    return std::nullopt;
}

const Song* SongStore::songById(std::int64_t id) {
    const auto index = songIndexById(id);
    // The pointer is into songs_, so a later insert, sort or erase can move the song it points at
    // or free it.
    return index ? &songs_[*index] : nullptr;
}

std::string SongStore::uniqueSongName(const std::string& name, std::int64_t self) {
    std::string candidate = name;
    for (;;) {
        const auto& list = allSongList();
        const auto taken = std::find_if(list.begin(), list.end(), [&](const Song& s) {
            // The song whose id is self is skipped, so a song asking for its own name gets it back
            // unchanged.
            return s.id != self && s.song.songName == candidate;
        });
        if (taken == list.end()) {
            return candidate;
        }
        // Each clash appends another " 2": with "Blues" and "Blues 2" held by other songs, the
        // result is "Blues 2 2".
        candidate += " 2";
    }
}

SongStore::Result SongStore::save(const ObjectStore::ChangeSet& changes) {
    const auto saved = store_.save(changes);
    Result r;
    r.ok = saved.ok;
    r.error = saved.error;
    // Only the first inserted id is kept; it stays 0 when nothing was inserted.
    if (!saved.insertedIds.empty()) {
        r.id = saved.insertedIds.front();
    }
    if (!r.ok) {
        qCWarning(lcCore) << "a song could not be saved:" << saved.error.c_str();
    }
    return r;
}

SongStore::Result SongStore::insert(const Song_Unmanaged& song) {
    // Loads the list first, so the song appended below joins the full list that has already been
    // read.
    allSongList();
    ObjectStore::ChangeSet changes;
    changes.inserts.push_back({kEntity, fieldsOf(song)});
    Result r = save(changes);
    if (r.ok) {
        songs_.push_back({r.id, song});
        sortList();
    }
    return r;
}

SongStore::Result SongStore::update(std::int64_t id, const Song_Unmanaged& song) {
    const auto index = songIndexById(id);
    if (!index) {
        return {false, "no stored song has this id", id};
    }
    ObjectStore::ChangeSet changes;
    changes.updates.push_back({kEntity, id, fieldsOf(song)});
    Result r = save(changes);
    r.id = id;
    if (r.ok) {
        // The whole song is replaced, name included, which is why the list is sorted again.
        songs_[*index].song = song;
        sortList();
    }
    return r;
}

SongStore::Result SongStore::rename(std::int64_t id, const std::string& name) {
    const auto index = songIndexById(id);
    if (!index) {
        return {false, "no stored song has this id", id};
    }
    Dict fields;
    fields.set("songName", name);
    ObjectStore::ChangeSet changes;
    // Only the name field is sent, and the record's other fields stay as stored.
    changes.updates.push_back({kEntity, id, fields});
    Result r = save(changes);
    r.id = id;
    if (r.ok) {
        songs_[*index].song.songName = name;
        sortList();
    }
    return r;
}

SongStore::Result SongStore::remove(std::int64_t id) {
    const auto index = songIndexById(id);
    if (!index) {
        return {false, "no stored song has this id", id};
    }
    ObjectStore::ChangeSet changes;
    changes.deletes.push_back({kEntity, id});
    Result r = save(changes);
    r.id = id;
    if (r.ok) {
        songs_.erase(songs_.begin() + static_cast<std::ptrdiff_t>(*index));
    }
    return r;
}

Dict SongStore::fieldsOf(const Song_Unmanaged& song) {
    Dict d;
    d.set("songName", song.songName);
    d.set("instrument", song.instrument);
    d.set("key", song.key);
    d.set("chordType", song.chordType);
    d.set("mode", song.mode);
    d.set("notes", Value::Array(song.notes.begin(), song.notes.end()));
    Value::Array intervals;
    intervals.reserve(song.intervals.size());
    for (double t : song.intervals) {
        intervals.emplace_back(t);
    }
    d.set("intervals", std::move(intervals));
    return d;
}

Song_Unmanaged SongStore::songOf(const ObjectStore::Record& record, bool* repaired) {
    Song_Unmanaged s;
    s.songName = record["songName"].toString();
    s.instrument = record["instrument"].toString();
    s.key = record["key"].toString();
    s.chordType = record["chordType"].toString();
    // The mode is clamped into 0..255, so a stored 300 reads as 255 and -1 reads as 0.
    s.mode = static_cast<int>(std::clamp<std::int64_t>(record["mode"].toInt(), 0, 255));
    const Value& notes = record["notes"];
    const Value& intervals = record["intervals"];
    // Pairs are taken only up to the shorter list. Any surplus marks the record repaired, so three
    // events with two times keep at most two pairs.
    bool fixed = notes.size() != intervals.size();
    const std::size_t n = std::min(notes.size(), intervals.size());
    for (std::size_t i = 0; i < n; ++i) {
        const Value& e = notes.at(i);
        const Value& t = intervals.at(i);
        // An event passes as a non-empty string, or as a number that equals kTick or lies from 0
        // to 99999.
        const bool eventOk =
            (e.isString() && !e.toString().empty()) ||
            ((e.isInteger() || e.isReal()) &&
             (e.toInt() == Song_Unmanaged::kTick || (e.toInt() >= 0 && e.toInt() < 1000 * 100)));
        const double seconds = t.toDouble(-1);
        // A time must be a number, finite and not negative. A failing event or time drops its
        // whole pair, so both lists stay the same length.
        if (!eventOk || !t.isNumber() || !std::isfinite(seconds) || seconds < 0) {
            fixed = true;
            continue;
        }
        s.notes.push_back(e.isString() ? e : Value(e.toInt()));
        s.intervals.push_back(seconds);
    }
    if (repaired) {
        *repaired = fixed;
    }
    return s;
}

} // namespace veltano
