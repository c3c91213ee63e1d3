#pragma once
// The songs kept in the object store ("Song" records), read once and then kept in step with each
// change. Every change is one transaction of its own, and the list in memory changes only after
// the store has taken it, so a failed save never looks like a saved one.
//
// A record whose event and time lists disagree in length, or hold values of the wrong kind, is
// repaired on load: only whole (event, time) pairs are kept.

#include "platform/ObjectStore.h"
#include "songs/Song.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace veltano {

class SongStore {
public:
    static constexpr const char* kEntity = "Song";

    struct Result {
        bool ok = false;
        std::string error;
        std::int64_t id = 0;
    };
    /// A row of the song list: the name shown and the song it stands for.
    struct Row {
        std::string name;
        std::int64_t id = 0;
    };

    explicit SongStore(ObjectStore& store);

    /// The stored songs sorted by name, read from the store on first use.
    const std::vector<Song>& allSongList();
    /// Reads the songs again; false (and `lastError`) when the store could not be read.
    bool readSongData();
    const std::string& lastError() const { return lastError_; }
    /// How many records needed repair when they were last read.
    int repairedCount() const { return repaired_; }

    /// The names of the songs that have one, sorted byte by byte (no locale rules).
    std::vector<std::string> songNameArray();
    /// The same with the song each row stands for; equal names keep their store order.
    std::vector<Row> songRows();
    /// Index in allSongList of the first song with exactly this name.
    std::optional<std::size_t> songIndexByName(const std::string& name);
    std::optional<std::size_t> songIndexById(std::int64_t id);
    const Song* songById(std::int64_t id);
    /// The name, or the name with " 2" appended as often as needed to be free.
    /// A name the song `self` already holds counts as free for it.
    std::string uniqueSongName(const std::string& name, std::int64_t self = 0);

    Result insert(const Song_Unmanaged& song);
    /// Writes every stored field of the song into the record `id` (the name included).
    Result update(std::int64_t id, const Song_Unmanaged& song);
    Result rename(std::int64_t id, const std::string& name);
    Result remove(std::int64_t id);

    /// The record's fields for a song.
    static Dict fieldsOf(const Song_Unmanaged& song);
    /// The song of a record, repaired where its lists disagree; `repaired` says whether.
    static Song_Unmanaged songOf(const ObjectStore::Record& record, bool* repaired = nullptr);

private:
    void sortList();
    Result save(const ObjectStore::ChangeSet& changes);

    ObjectStore& store_;
    std::vector<Song> songs_;
    bool read_ = false;
    int repaired_ = 0;
    std::string lastError_;
};

} // namespace veltano
