// The object store: records round-trip with their types, a save is all or nothing, the store
// survives a reopen and grows new fields, a damaged file is moved aside, a read-only one reads
// but refuses saves, and two threads saving at once lose nothing.

#include "platform/ObjectStore.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace veltano;

namespace {

using FT = ObjectStore::FieldType;

// mode is optional so that one test can first open a store whose schema lacks it, and then reopen
// the store with the field added.
std::vector<ObjectStore::Entity> songTypes(bool withMode = true) {
    ObjectStore::Entity song{
        "Song",
        {{"songName", FT::Text}, {"key", FT::Text}, {"notes", FT::List}, {"intervals", FT::List}}};
    if (withMode) {
        song.fields.push_back({"mode", FT::Integer});
    }
    return {song, {"MetronomePresets", {{"name", FT::Text}, {"bpm", FT::Real}}}};
}

// notes mixes a string with integers and intervals holds reals, so the round trip can check that
// each list element keeps its own type.
Dict song(const std::string& name, int mode = 0) {
    Dict d;
    d.set("songName", name);
    d.set("key", "E♭");
    d.set("notes", Value::Array{Value("Am"), Value(-99), Value(2064)});
    d.set("intervals", Value::Array{Value(0.0), Value(0.5), Value(1.25)});
    d.set("mode", mode);
    return d;
}

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

} // namespace

// Each test gets its own temporary folder, removed with the fixture, so stores never share a file.
class ObjectStoreTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::string path() const { return dir.path().toStdString() + "/Core_Data.sqlite"; }
};

TEST_F(ObjectStoreTest, RecordsRoundTripSortedWithTheirTypes) {
    ObjectStore store(path(), songTypes());
    ASSERT_TRUE(store.isOpen()) << store.openError();
    ObjectStore::ChangeSet changes;
    // Zebra is inserted first, so insertedIds[0] is Zebra and insertedIds[1] is Apple. Sorting by
    // songName puts Apple at index 0 and Zebra at index 1.
    changes.inserts = {{"Song", song("Zebra", 2)}, {"Song", song("Apple")}};
    const auto saved = store.save(changes);
    ASSERT_TRUE(saved.ok) << saved.error;
    ASSERT_EQ(saved.insertedIds.size(), 2u);
    EXPECT_NE(saved.insertedIds[0], saved.insertedIds[1]);

    const auto songs = store.fetch("Song", "songName");
    ASSERT_EQ(songs.size(), 2u);
    EXPECT_EQ(songs[0]["songName"].toString(), "Apple");
    EXPECT_EQ(songs[1].id, saved.insertedIds[0]);
    const ObjectStore::Record& zebra = songs[1];
    EXPECT_EQ(zebra["key"].toString(), "E♭");
    // The stored 2 must come back as an integer, not as a real.
    EXPECT_TRUE(zebra["mode"].isInteger());
    EXPECT_EQ(zebra["mode"].toInt(), 2);
    // Lists keep their mixed elements and their types.
    const Value& notes = zebra["notes"];
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(notes.at(0).toString(), "Am");
    EXPECT_EQ(notes.at(1).toInt(), -99);
    // 2064 stays an integer inside the list.
    EXPECT_TRUE(notes.at(2).isInteger());
    EXPECT_DOUBLE_EQ(zebra["intervals"].at(2).toDouble(), 1.25);

    // Descending order, a predicate, one record by id, a missing one.
    const auto desc = store.fetch("Song", "songName", false);
    EXPECT_EQ(desc.front()["songName"].toString(), "Zebra");
    // With no sort field, the predicate alone picks the records.
    const auto onlyApple = store.fetch("Song", {}, true, [](const ObjectStore::Record& r) {
        return r["songName"].toString() == "Apple";
    });
    ASSERT_EQ(onlyApple.size(), 1u);
    EXPECT_EQ(store.find("Song", saved.insertedIds[1])["songName"].toString(), "Apple");
    // An id that is not in the table gives a record whose id is 0, not an error.
    EXPECT_EQ(store.find("Song", 999).id, 0);

    // Update changes just the named fields; delete removes the row.
    ObjectStore::ChangeSet edit;
    Dict rename;
    rename.set("songName", "Aardvark");
    // The update names only songName, so mode keeps its 2. The delete of Apple goes through in the
    // same save.
    edit.updates = {{"Song", saved.insertedIds[0], rename}};
    edit.deletes = {{"Song", saved.insertedIds[1]}};
    ASSERT_TRUE(store.save(edit).ok);
    const auto after = store.fetch("Song", "songName");
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0]["songName"].toString(), "Aardvark");
    EXPECT_EQ(after[0]["mode"].toInt(), 2);
}

TEST_F(ObjectStoreTest, ASaveIsAllOrNothing) {
    ObjectStore store(path(), songTypes());
    ObjectStore::ChangeSet first;
    first.inserts = {{"Song", song("Kept")}};
    ASSERT_TRUE(store.save(first).ok);

    Dict bad;
    bad.set("noSuchField", 1);
    Dict gone;
    gone.set("songName", "Never");
    // Each set pairs a valid insert with a part that fails: an unknown field, an update of a
    // missing row, or an unknown entity. Since each save must fail whole, "Lost" is never stored
    // and no ids come back.
    const std::vector<ObjectStore::ChangeSet> failing = [&] {
        std::vector<ObjectStore::ChangeSet> sets(3);
        sets[0].inserts = {{"Song", song("Lost")}, {"Song", bad}};
        sets[1].inserts = {{"Song", song("Lost")}};
        sets[1].updates = {{"Song", 12345, gone}}; // no such row
        sets[2].inserts = {{"Song", song("Lost")}, {"Nothing", {}}};
        sets[2].deletes = {{"Song", 1}};
        return sets;
    }();
    for (const auto& changes : failing) {
        const auto result = store.save(changes);
        EXPECT_FALSE(result.ok);
        EXPECT_FALSE(result.error.empty());
        EXPECT_TRUE(result.insertedIds.empty());
    }
    const auto songs = store.fetch("Song");
    ASSERT_EQ(songs.size(), 1u);
    EXPECT_EQ(songs[0]["songName"].toString(), "Kept");

    std::string error;
    // An unknown entity, or an unknown sort field, gives an empty list and fills the optional
    // error string.
    EXPECT_TRUE(store.fetch("Nothing", {}, true, {}, &error).empty());
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(store.fetch("Song", "noSuchField", true, {}, &error).empty());
}

TEST_F(ObjectStoreTest, SurvivesAReopenAndGrowsNewFields) {
    {
        // This store has no mode column, so the record drops mode to fit that schema.
        ObjectStore old(path(), songTypes(/*withMode=*/false));
        ObjectStore::ChangeSet changes;
        Dict d = song("Old");
        d.remove("mode");
        changes.inserts = {{"Song", d}};
        ASSERT_TRUE(old.save(changes).ok);
    }
    ObjectStore store(path(), songTypes());
    ASSERT_TRUE(store.isOpen()) << store.openError();
    // Reopening with an extra field is not treated as damage. The field is added to the existing
    // file without a warning.
    EXPECT_TRUE(store.openWarning().empty());
    auto songs = store.fetch("Song");
    ASSERT_EQ(songs.size(), 1u);
    // The old record never stored a mode, so the field is absent rather than given a default.
    EXPECT_FALSE(songs[0].fields.contains("mode"));
    Dict mode;
    mode.set("mode", 3);
    ObjectStore::ChangeSet changes;
    changes.updates = {{"Song", songs[0].id, mode}};
    ASSERT_TRUE(store.save(changes).ok);
    EXPECT_EQ(store.fetch("Song")[0]["mode"].toInt(), 3);
}

TEST_F(ObjectStoreTest, ADamagedFileIsMovedAsideNotOverwritten) {
    // 4096 copies of one byte do not form a database file.
    const std::string garbage(4096, '\x5a');
    {
        std::ofstream out(path(), std::ios::binary);
        out << garbage;
    }
    ObjectStore store(path(), songTypes());
    ASSERT_TRUE(store.isOpen()) << store.openError();
    // The open still succeeds, on a fresh empty store, and the warning reports that the old file
    // was moved.
    EXPECT_NE(store.openWarning().find("moved"), std::string::npos);
    EXPECT_TRUE(store.fetch("Song").empty());
    ObjectStore::ChangeSet changes;
    changes.inserts = {{"Song", song("Fresh")}};
    EXPECT_TRUE(store.save(changes).ok);

    int asides = 0;
    // Exactly one copy is set aside, and it must keep the original bytes unchanged.
    for (const auto& entry : QDir(dir.path()).entryList({"Core_Data.sqlite.damaged-*"})) {
        ++asides;
        EXPECT_EQ(readAll(dir.path().toStdString() + "/" + entry.toStdString()), garbage);
    }
    EXPECT_EQ(asides, 1);
}

TEST_F(ObjectStoreTest, AReadOnlyStoreReadsButRefusesSaves) {
    {
        ObjectStore store(path(), songTypes());
        ObjectStore::ChangeSet changes;
        changes.inserts = {{"Song", song("Safe")}};
        ASSERT_TRUE(store.save(changes).ok);
    }
    // Read permission for all, write for none.
    ASSERT_EQ(::chmod(path().c_str(), 0444), 0);
    // The superuser writes through file modes; open the file as a write-protected one is opened.
    const bool privileged = ::geteuid() == 0;
    {
        // A non-root run passes readOnly false, so the store itself has to notice the file mode.
        // Under root the flag is set, and the save must still be refused.
        ObjectStore store(path(), songTypes(), /*readOnly=*/privileged);
        ASSERT_TRUE(store.isOpen()) << store.openError();
        ASSERT_EQ(store.fetch("Song").size(), 1u);
        ObjectStore::ChangeSet changes;
        changes.inserts = {{"Song", song("Refused")}};
        const auto result = store.save(changes);
        EXPECT_FALSE(result.ok);
        EXPECT_NE(result.error.find("readonly"), std::string::npos) << result.error;
    }
    ::chmod(path().c_str(), 0644);
    ObjectStore store(path(), songTypes());
    const auto songs = store.fetch("Song");
    ASSERT_EQ(songs.size(), 1u);
    EXPECT_EQ(songs[0]["songName"].toString(), "Safe");
}

TEST_F(ObjectStoreTest, AStoreThatCannotOpenSaysWhy) {
    // The folder exists but is not a database file. Open fails, and both fetch and save then
    // report an error.
    ObjectStore blocked(dir.path().toStdString(), songTypes()); // a folder is no database file
    EXPECT_FALSE(blocked.isOpen());
    EXPECT_FALSE(blocked.openError().empty());
    std::string error;
    EXPECT_TRUE(blocked.fetch("Song", {}, true, {}, &error).empty());
    EXPECT_FALSE(error.empty());
    ObjectStore::ChangeSet changes;
    changes.inserts = {{"Song", song("Nowhere")}};
    EXPECT_FALSE(blocked.save(changes).ok);

    // An entity name holding a semicolon and spaces makes the open fail.
    ObjectStore oddName(path(), {{"Song; DROP TABLE x", {{"a", FT::Text}}}});
    EXPECT_FALSE(oddName.isOpen());
}

TEST_F(ObjectStoreTest, ConcurrentSavesLoseNothing) {
    ObjectStore store(path(), songTypes());
    // Two threads each insert 25 songs and fetch between saves. 2 × 25 gives the 50 rows expected
    // at the end, and the bases 0 and 100 keep the names distinct.
    auto writer = [&store](int base) {
        for (int i = 0; i < 25; ++i) {
            ObjectStore::ChangeSet changes;
            changes.inserts = {{"Song", song("S" + std::to_string(base + i))}};
            EXPECT_TRUE(store.save(changes).ok);
            store.fetch("Song");
        }
    };
    std::thread a(writer, 0), b(writer, 100);
    a.join();
    b.join();
    EXPECT_EQ(store.fetch("Song").size(), 50u);
}
