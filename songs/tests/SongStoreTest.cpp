// The song store: songs saved, listed in plain sorted order, found, renamed to free names, deleted
// by the row shown, kept across a reopen; records whose lists disagree are repaired on load; a
// process killed while saving loses no song saved before; a read-only store refuses the save
// and says so, and the song stays unsaved.

#include "SongTestKit.h"

#include "core/StoreRecords.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace veltano;
using namespace veltano::test;

namespace {

// One interval per event, half a second apart, so both lists always have the same length; {Am}
// gives intervals {0}.
Song_Unmanaged song(const std::string& name, std::vector<Value> notes = {Value("Am")}) {
    Song_Unmanaged s;
    s.songName = name;
    s.instrument = "Ukulele";
    s.key = "C";
    s.chordType = "Major";
    s.notes = std::move(notes);
    for (std::size_t i = 0; i < s.notes.size(); ++i) {
        s.intervals.push_back(0.5 * static_cast<double>(i));
    }
    return s;
}

// Every store in a test opens this same file in the temporary folder, so a reopen sees what an
// earlier store saved.
std::string path(const QTemporaryDir& dir) {
    return dir.path().toStdString() + "/Core_Data.sqlite";
}

} // namespace

TEST(SongStore, SavesListsRenamesAndDeletesByTheRowShown) {
    QTemporaryDir dir;
    std::int64_t intro = 0;
    {
        // The inner scope destroys the first store before the same file is opened again at the end
        // of the test.
        ObjectStore objects(path(dir), storeRecordTypes());
        SongStore store(objects);
        for (const char* name : {"intro", "Zebra", "Intro", "Intro 2", "apple"}) {
            ASSERT_TRUE(store.insert(song(name)).ok);
        }
        // Byte order: capitals before small letters, no locale rules.
        EXPECT_EQ(store.songNameArray(),
                  (std::vector<std::string>{"Intro", "Intro 2", "Zebra", "apple", "intro"}));
        // Each row pairs a typed name with the free name expected: with "Intro" and "Intro 2" both
        // taken, "Intro" gives "Intro 2 2", while "INTRO" is free because names compare
        // case-sensitively.
        const struct {
            const char* typed;
            const char* unique;
        } names[] = {
            {"Intro", "Intro 2 2"}, {"intro", "intro 2"}, {"INTRO", "INTRO"}, {"New", "New"}};
        for (const auto& row : names) {
            EXPECT_EQ(store.uniqueSongName(row.typed), row.unique) << row.typed;
        }
        EXPECT_FALSE(store.songIndexByName("Nothing"));
        // The id is kept across the rename so that the later removal can show the record is
        // already gone.
        intro = store.allSongList()[*store.songIndexByName("Intro")].id;
        ASSERT_TRUE(store.rename(intro, "Bridge").ok);
        // A new song that sorts first: deleting a row deletes exactly the song shown there.
        ASSERT_TRUE(store.insert(song("Aaa")).ok);
        // Inserting "Aaa" moves the renamed song to row 1, and removal goes by that row's id.
        const auto rows = store.songRows();
        ASSERT_EQ(rows[1].name, "Bridge");
        ASSERT_TRUE(store.remove(rows[1].id).ok);
        ASSERT_TRUE(store.remove(store.songRows().back().id).ok); // the last row
        EXPECT_FALSE(store.remove(intro).ok);                     // gone already
    }
    ObjectStore objects(path(dir), storeRecordTypes());
    SongStore reopened(objects);
    // Sorted before the removals: Aaa, Bridge, Intro 2, Zebra, apple, intro; row 1 and the last
    // row went, which leaves these four.
    EXPECT_EQ(reopened.songNameArray(),
              (std::vector<std::string>{"Aaa", "Intro 2", "Zebra", "apple"}));
    const Song& zebra = reopened.allSongList()[*reopened.songIndexByName("Zebra")];
    EXPECT_EQ(zebra.song.notes, (std::vector<Value>{Value("Am")}));
    EXPECT_EQ(zebra.song.key, "C");
}

TEST(SongStore, RecordsWhoseListsDisagreeAreRepairedOnLoad) {
    QTemporaryDir dir;
    ObjectStore objects(path(dir), storeRecordTypes());
    // Rows are written straight into the object store with lists that may disagree. kept is how
    // many pairs remain after the lists are cut to the shorter one and unusable times or events
    // are dropped; for example, only one of the three events in "bad event" survives.
    const struct {
        const char* name;
        Value::Array notes;
        Value::Array intervals;
        std::size_t kept;
    } rows[] = {
        {"longer notes", {Value("C"), Value("F"), Value("G")}, {Value(0.0), Value(1.0)}, 2},
        {"longer times", {Value("C")}, {Value(0.0), Value(1.0), Value(2.0)}, 1},
        {"bad time", {Value("C"), Value(2064)}, {Value("soon"), Value(1.0)}, 1},
        {"bad event",
         {Value(Dict{}), Value(-99), Value(-5)},
         {Value(0.0), Value(1.0), Value(2.0)},
         1},
        {"no lists", {}, {}, 0},
    };
    ObjectStore::ChangeSet changes;
    for (const auto& row : rows) {
        Dict d;
        d.set("songName", row.name);
        d.set("notes", row.notes);
        d.set("intervals", row.intervals);
        changes.inserts.push_back({"Song", d});
    }
    // The records go in through the raw object store, so no repair can happen until the SongStore
    // below loads them.
    ASSERT_TRUE(objects.save(changes).ok);
    SongStore store(objects);
    for (const auto& row : rows) {
        const Song& s = store.allSongList()[*store.songIndexByName(row.name)];
        EXPECT_EQ(s.song.notes.size(), row.kept) << row.name;
        EXPECT_EQ(s.song.intervals.size(), row.kept) << row.name;
    }
    // The row with two empty lists already agrees, so only the other four count as repaired.
    EXPECT_EQ(store.repairedCount(), 4);
}

TEST(SongStore, KillingTheProcessDuringSavesLosesNoSongSavedBefore) {
    QTemporaryDir dir;
    { ObjectStore create(path(dir), storeRecordTypes()); }
    // The child reports an index over the pipe only after insert returns ok, so every number read
    // back is a song the store said it saved.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child never leaves the loop on its own; it ends through the SIGKILL below or through
    // _exit when a write fails.
    if (child == 0) {
        ::close(fds[0]);
        ObjectStore objects(path(dir), storeRecordTypes());
        SongStore store(objects);
        for (int i = 0;; ++i) {
            if (store.insert(song("Song " + std::to_string(i), {Value("C"), Value(2064)})).ok) {
                if (::write(fds[1], &i, sizeof i) != sizeof i) {
                    ::_exit(1);
                }
            }
        }
    }
    ::close(fds[1]);
    std::vector<int> reported;
    int i = 0;
    while (reported.size() < 25 && ::read(fds[0], &i, sizeof i) == sizeof i) {
        reported.push_back(i);
    }
    ::kill(child, SIGKILL); // most likely in the middle of the next save
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status));
    // Reports written before the kill are still in the pipe, and they are drained so that every
    // one of them is checked.
    while (::read(fds[0], &i, sizeof i) == sizeof i) {
        reported.push_back(i);
    }
    ::close(fds[0]);
    ASSERT_GE(reported.size(), 25u);

    // The file must reopen without an error or a warning after the save that was cut off.
    ObjectStore objects(path(dir), storeRecordTypes());
    ASSERT_TRUE(objects.isOpen()) << objects.openError();
    EXPECT_TRUE(objects.openWarning().empty()) << objects.openWarning();
    SongStore store(objects);
    for (int n : reported) {
        const auto index = store.songIndexByName("Song " + std::to_string(n));
        ASSERT_TRUE(index) << "Song " << n << " was reported saved but is gone";
        // Every song was saved with two events, so a record cut short would show up here.
        EXPECT_EQ(store.allSongList()[*index].song.notes.size(), 2u);
    }
}

TEST(SongStore, AReadOnlyStoreRefusesTheSaveAndTheSongStaysUnsaved) {
    SongWorld world;
    const std::string file = world.shared->objectStorePath();
    ASSERT_TRUE(world.store->insert(song("Kept")).ok);
    // Kept is already on disk before the file becomes read-only, so it must remain the only song
    // listed.
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    // The superuser writes through file modes; open the file as a write-protected one is opened.
    ObjectStore objects(file, storeRecordTypes(), /*readOnly=*/::geteuid() == 0);
    SongStore store(objects);
    SongWriterModel model(world.environment(store), &world.delegate);
    model.startRecording("Ukulele", "C", "Major", 0);
    model.recordNotes("C");
    world.advance(500);
    model.recordNotes("G");
    const auto result = model.saveSong();
    ::chmod(file.c_str(), 0644);
    EXPECT_EQ(result.outcome, SongWriterModel::SaveOutcome::Failed);
    EXPECT_FALSE(result.error.empty());
    // After the failed save the model has no name, id 0, no last song written, and is still marked
    // changed.
    EXPECT_TRUE(model.currentSongName().empty());
    EXPECT_EQ(model.currentSongId(), 0);
    EXPECT_FALSE(model.lastSongWritten());
    EXPECT_TRUE(model.isChangedSong());
    EXPECT_EQ(store.songNameArray(), (std::vector<std::string>{"Kept"}));
}
