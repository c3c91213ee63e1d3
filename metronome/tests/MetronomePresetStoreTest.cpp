// Metronome presets in the object store: seeded once from the bundle table, unique names when
// adding and renaming, loads made consistent whatever the record holds, everything back after a
// restart (a new store over the same file), and a read-only file: the save fails with a message
// and nothing saved before is lost. Saves run on one worker thread while the main thread reads.

#include "MetronomeTestKit.h"

#include "core/Settings.h"
#include "core/StoreRecords.h"
#include "platform/KeyValueStore.h"
#include "platform/PropertyList.h"
#include "platform/WorkerQueue.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace veltano;
using namespace veltano::test;

namespace {

// Reads the bundle's plist. A missing file or a root that is not a dictionary yields an empty
// Dict, which the first test's ASSERT_GT catches.
Dict bundleTable() {
    const auto v =
        PropertyList::fromFile(std::string(VELTANO_TABLES_DIR) + "/MetronomePresets.plist");
    const Dict* d = v ? v->dictPtr() : nullptr;
    return d ? *d : Dict();
}

/// A preset store over a file, saving on a manual queue run by the test.
struct PresetWorld {
    explicit PresetWorld(const std::string& path, bool readOnly = false)
        : store(std::make_unique<ObjectStore>(path, storeRecordTypes(), readOnly)) {
        MetronomePresetStore::Environment env;
        env.store = store.get();
        env.saveQueue = &saveQueue;
        // Saves go to the test's saveQueue and answer on world.main. Both queues run only when the
        // test drains them.
        env.mainQueue = &world.main;
        env.bundlePresets = [] { return bundleTable(); };
        // The lambda captures this. It lives inside the preset store that this object owns, so the
        // captured pointer stays valid while it can be called.
        env.soundNames = [this] { return world.players.metronomeSoundNames(); };
        presets = std::make_shared<MetronomePresetStore>(std::move(env));
        presets->setFailureHandler([this](const std::string& m) { failures.push_back(m); });
    }
    /// Runs the pending save and hands its result back.
    void settle() {
        // A save and its answer take one round each, and an answer may start a follow-up save. Ten
        // rounds bound the loop if something keeps posting.
        for (int i = 0; i < 10 && (saveQueue.pendingCount() > 0 || world.main.pendingCount() > 0);
             ++i) {
            saveQueue.runPending();
            world.main.runPending();
        }
    }
    // presets is declared after store, world and saveQueue, so this object's reference to it is
    // released first, while the store and queues it points at still exist.
    std::unique_ptr<ObjectStore> store;
    MetronomeWorld world;
    ManualMainQueue saveQueue{world.clock};
    std::shared_ptr<MetronomePresetStore> presets;
    std::vector<std::string> failures;
};

class MetronomePresetStoreTest : public ::testing::Test {
protected:
    // Each test gets a fresh temporary directory. A test that reuses the same path within itself
    // reopens the same file, as after a restart.
    std::string path() const { return dir.filePath("Core_Data.sqlite").toStdString(); }
    QTemporaryDir dir;
};

TEST_F(MetronomePresetStoreTest, SeedsTheBundleOnceSortedAndKeepsItAcrossARestart) {
    const std::size_t bundleCount = bundleTable().size();
    ASSERT_GT(bundleCount, 5u);
    {
        PresetWorld w(path());
        w.presets->readPresetData();
        // Seeding marks the bundle entries unsaved and posts a save, which only lands once settle
        // runs the queues.
        EXPECT_TRUE(w.presets->hasUnsavedChanges());
        w.settle();
        EXPECT_FALSE(w.presets->hasUnsavedChanges());
        const auto& names = w.presets->presetNameArray();
        ASSERT_EQ(names.size(), bundleCount);
        // The order is checked with a plain case-insensitive QString compare.
        EXPECT_TRUE(std::is_sorted(names.begin(), names.end(), [](const auto& a, const auto& b) {
            return QString::fromStdString(a).compare(QString::fromStdString(b),
                                                     Qt::CaseInsensitive) < 0;
        }));
        const MetronomePreset* p = w.presets->preset("6/8");
        ASSERT_NE(p, nullptr);
        // The id is nonzero once the insert's answer has been applied.
        EXPECT_NE(p->id, 0);
        EXPECT_EQ(p->tickTypeArray, (std::vector<int>{0, 1, 1, 2, 1, 1}));
    }
    PresetWorld again(path());
    again.presets->readPresetData();
    // Every bundle name is found in the store, so nothing is added and no save is started.
    EXPECT_FALSE(again.presets->hasUnsavedChanges()) << "nothing seeded twice";
    EXPECT_EQ(again.presets->presetNameArray().size(), bundleCount);
    // The row count equals the bundle count, so the second start inserted no duplicates.
    EXPECT_EQ(again.store->fetch("MetronomePresets").size(), bundleCount);
    EXPECT_EQ(again.presets->preset("6/8")->noteDuration, 8);
}

TEST_F(MetronomePresetStoreTest, AddedAndRenamedPresetsGetUniqueNamesAndEmptyNamesAreRefused) {
    PresetWorld w(path());
    w.presets->readPresetData();
    MetronomePreset values;
    values.bpm = 100;
    const struct {
        const char* typed;
        const char* got; // "" = refused
    } adds[] = {{"Mine", "Mine"}, {"Mine", "Mine1"}, {"Mine", "Mine2"}, {"  Mine ", "Mine3"},
                {"4/4", "4/41"},  {"", ""},          {"   ", ""}};
    for (const auto& a : adds) {
        EXPECT_EQ(w.presets->addPreset(a.typed, values), a.got) << "'" << a.typed << "'";
    }
    const struct {
        const char* from;
        const char* typed;
        const char* got;
    } renames[] = {{"Mine", "Mine", "Mine"},    // its own name stays
                   {"4/41", "Mine", "Mine4"},   // taken: the next free number
                   {"Mine1", "Mine", "Mine1"},  // the first free one may be its own
                   {"Mine2", "Yours", "Yours"}, // free
                   {"Mine3", "", ""},           // refused, keeps its name
                   {"Nobody", "X", ""}};
    for (const auto& r : renames) {
        EXPECT_EQ(w.presets->updatePreset(r.from, r.typed, values), r.got) << r.from;
    }
    // The refused rename leaves "Mine3" in place, "4/41" became "Mine4" and "Mine2" became
    // "Yours".
    EXPECT_TRUE(w.presets->contains("Mine3"));
    EXPECT_FALSE(w.presets->contains("4/41"));
    EXPECT_FALSE(w.presets->contains("Mine2"));
    EXPECT_FALSE(w.presets->contains(""));
}

TEST_F(MetronomePresetStoreTest, ChangesSurviveARestart) {
    Settings* none = nullptr;
    {
        PresetWorld w(path());
        w.presets->readPresetData();
        w.settle();
        MetronomePreset v;
        v.beatsPerBar = 3;
        v.bpm = 150;
        v.noteDuration = 8;
        v.tickTypeArray = {0, 3, 2};
        v.refSoundName = "Bongo";
        ASSERT_EQ(w.presets->addPreset("Shuffle", v), "Shuffle");
        v.bpm = 90;
        // The rename keeps the row id, so the save updates the Ballad row instead of inserting a
        // new one.
        ASSERT_EQ(w.presets->updatePreset("Ballad", "Slow Ballad", v), "Slow Ballad");
        // Waltz has an id from the seeding save, so its row is queued for deletion.
        ASSERT_TRUE(w.presets->deletePreset("Waltz"));
        // A single save carries the insert, the update and the delete together.
        w.presets->writeManagedData();
        w.settle();
        EXPECT_FALSE(w.presets->hasUnsavedChanges());
        EXPECT_TRUE(w.failures.empty());
    }
    PresetWorld w(path());
    w.presets->readPresetData();
    const MetronomePreset* shuffle = w.presets->preset("Shuffle");
    ASSERT_NE(shuffle, nullptr);
    EXPECT_EQ(shuffle->bpm, 150);
    EXPECT_EQ(shuffle->tickTypeArray, (std::vector<int>{0, 3, 2}));
    EXPECT_EQ(shuffle->refSoundName, "Bongo");
    ASSERT_NE(w.presets->preset("Slow Ballad"), nullptr);
    EXPECT_EQ(w.presets->preset("Slow Ballad")->bpm, 90);
    // The bundle's own presets come back when missing, as on every start.
    EXPECT_NE(w.presets->preset("Ballad"), nullptr);
    EXPECT_NE(w.presets->preset("Waltz"), nullptr);
    (void)none;
}

TEST_F(MetronomePresetStoreTest, AReadOnlyStoreRefusesTheSaveWithAMessageAndLosesNothing) {
    {
        PresetWorld w(path());
        w.presets->readPresetData();
        MetronomePreset v;
        v.bpm = 77;
        w.presets->addPreset("Kept", v);
        w.presets->writeManagedData();
        w.settle();
        // "Kept" is stored with bpm 77 before the file is write-protected.
        ASSERT_FALSE(w.presets->hasUnsavedChanges());
    }
    ASSERT_EQ(::chmod(path().c_str(), 0444), 0);
    // The superuser writes through file modes; open the file as a write-protected one is opened.
    const bool privileged = ::geteuid() == 0;
    {
        PresetWorld w(path(), privileged);
        w.presets->readPresetData();
        ASSERT_NE(w.presets->preset("Kept"), nullptr);
        MetronomePreset v;
        v.bpm = 200;
        w.presets->addPreset("Refused", v);
        // The update to "Kept" exists in memory only.
        w.presets->updatePreset("Kept", "Kept", v);
        w.presets->writeManagedData();
        w.settle();
        // A failed save clears the follow-up flag, so exactly one failure is reported and no retry
        // loop starts.
        ASSERT_EQ(w.failures.size(), 1u);
        EXPECT_NE(w.failures[0].find("could not be saved"), std::string::npos) << w.failures[0];
        EXPECT_FALSE(w.presets->lastError().empty());
        // The changes stay in memory, and a read does not undo them.
        EXPECT_TRUE(w.presets->hasUnsavedChanges());
        // The read returns early because changes are waiting, so the refused edits stay in memory.
        w.presets->readPresetData();
        EXPECT_TRUE(w.presets->contains("Refused"));
        EXPECT_EQ(w.presets->preset("Kept")->bpm, 200);
    }
    ::chmod(path().c_str(), 0644);
    // With write permission back, a fresh store shows the file holds only what the first save
    // wrote.
    PresetWorld w(path());
    w.presets->readPresetData();
    ASSERT_NE(w.presets->preset("Kept"), nullptr);
    EXPECT_EQ(w.presets->preset("Kept")->bpm, 77);
    EXPECT_FALSE(w.presets->contains("Refused"));
}

TEST_F(MetronomePresetStoreTest, ALoadedPresetIsMadeConsistent) {
    {
        ObjectStore raw(path(), storeRecordTypes());
        ObjectStore::ChangeSet changes;
        // Builds an insert holding the name plus whatever fields `fill` adds.
        auto record = [](const char* name, auto fill) {
            Dict d;
            d.set("name", name);
            fill(d);
            return ObjectStore::ChangeSet::Insert{"MetronomePresets", d};
        };
        changes.inserts = {record("Wild",
                                  [](Dict& d) {
                                      d.set("bpm", 999.0);
                                      d.set("noteDuration", 3);
                                      d.set("beatsPerBar", 0);
                                      d.set("tickTypeArray",
                                            Value::Array{Value(0), Value(9), Value(-1), Value(3),
                                                         Value(1), Value(1), Value(1)});
                                  }),
                           record("Bare", [](Dict&) {}), record("Short", [](Dict& d) {
                               d.set("bpm", 5.0);
                               d.set("noteDuration", 64);
                               d.set("beatsPerBar", 6);
                               d.set("tickTypeArray", Value::Array{Value(2)});
                               d.set("refSoundName", "");
                               d.set("tick1SoundName", "Snare");
                           })};
        // These records are written straight to the store, bypassing the preset store, so none of
        // their values have been made valid.
        ASSERT_TRUE(raw.save(changes).ok);
    }
    MemoryKeyValueStore kv;
    Settings settings(kv);
    PresetWorld w(path());
    MetronomeModel::Environment env;
    // The world's engine has no presets; make one that has.
    env.center = &w.world.center;
    env.clock = &w.world.clock;
    env.mainQueue = &w.world.main;
    env.players = &w.world.players;
    env.presets = w.presets;
    env.settings = &settings;
    MetronomeModel m(std::move(env));
    // The records have ids and come in at version 0, so reading them starts no save.
    w.presets->readPresetData();
    // For Wild, bpm 999 becomes 320, note 3 becomes 4 and 0 beats become 4. Its pattern is cut to
    // {0,9,-1,3}, and 9 and -1 become 1. Short keeps its leading 2 and takes the rest from the
    // six-beat default {0,1,1,0,1,1}, giving {2,1,1,0,1,1}. Its empty reference sound falls back
    // to "Kick".
    const struct {
        const char* name;
        int bpm, noteDuration, beats;
        std::vector<int> pattern;
        std::vector<std::string> sounds;
    } cases[] = {
        {"Wild", 320, 4, 4, {0, 1, 1, 3}, {"Kick", "HiHat", "WoodBlock", ""}},
        {"Bare", 120, 4, 4, {0, 1, 1, 1}, {"Kick", "HiHat", "WoodBlock", ""}},
        {"Short", 20, 16, 6, {2, 1, 1, 0, 1, 1}, {"Kick", "Snare", "WoodBlock", ""}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(m.loadPresetName(c.name)) << c.name;
        EXPECT_EQ(m.bpm(), c.bpm) << c.name;
        EXPECT_EQ(m.noteDuration(), c.noteDuration) << c.name;
        EXPECT_EQ(m.beatsPerBar(), c.beats) << c.name;
        EXPECT_EQ(m.tickTypeArray(), c.pattern) << c.name;
        EXPECT_EQ(m.soundNames(), c.sounds) << c.name;
        EXPECT_EQ(m.currentPreset(), c.name);
        // Each successful load is also remembered in the settings.
        EXPECT_EQ(settings.lastMetronome(), c.name);
        EXPECT_GT(m.timePerItem(), 0.0);
    }
    EXPECT_FALSE(m.loadPresetName("Nobody"));
    EXPECT_EQ(m.currentPreset(), "Short");

    // Renaming the remembered preset keeps it remembered; an empty name is refused.
    EXPECT_EQ(m.updateCurrentPreset(""), "");
    // "Wild" is taken by another preset, so the current preset, "Short", becomes "Wild1". The
    // settings follow the new name.
    EXPECT_EQ(m.updateCurrentPreset("Wild"), "Wild1");
    EXPECT_EQ(settings.lastMetronome(), "Wild1");
    // The preset is added under "Wild2", because "Wild" and "Wild1" are taken, and becomes
    // current.
    EXPECT_EQ(m.addPreset("Wild"), "Wild2");
    EXPECT_EQ(m.currentPreset(), "Wild2");
    EXPECT_TRUE(m.deletePreset("Wild2"));
    EXPECT_EQ(m.currentPreset(), "");
}

TEST_F(MetronomePresetStoreTest, SavesRunOnOneWorkerWhileTheMainThreadKeepsEditing) {
    // Many saves on the real background worker; the list is only touched on this thread.
    PresetWorld w(path());
    // A single thread runs the saves one after another, in the order they were posted.
    WorkerQueue worker("background", 1);
    MetronomePresetStore::Environment env;
    env.store = w.store.get();
    env.saveQueue = &worker;
    env.mainQueue = &w.world.main;
    // soundNames is left unset, so bundle entries are built with an empty list of sounds.
    env.bundlePresets = [] { return bundleTable(); };
    auto presets = std::make_shared<MetronomePresetStore>(std::move(env));
    presets->readPresetData();
    MetronomePreset v;
    for (int i = 0; i < 40; ++i) {
        v.bpm = 60 + i;
        // Deleting frees names, so later adds may get "Take" again.
        const std::string name = presets->addPreset("Take", v);
        // A request made while a save runs only sets the follow-up flag.
        presets->writeManagedData();
        if (i % 3 == 0) {
            // The delete may hit a preset whose insert is still on the worker. finishSave then
            // queues the returned id for deletion.
            presets->deletePreset(name);
            presets->writeManagedData();
        }
        // Applies any results that have come back so far, between edits.
        w.world.main.runPending();
    }
    // Up to 1000 rounds of waiting for the worker and draining the main queue, until nothing is
    // unsaved.
    for (int i = 0; i < 1000 && presets->hasUnsavedChanges(); ++i) {
        worker.waitUntilIdle();
        w.world.main.runPending();
    }
    ASSERT_FALSE(presets->hasUnsavedChanges()) << presets->lastError();
    const auto stored = w.store->fetch("MetronomePresets");
    // The counts match, and every stored row names a live preset, so deletions made mid-save left
    // no rows behind.
    EXPECT_EQ(stored.size(), presets->presetNameArray().size());
    for (const auto& r : stored) {
        EXPECT_TRUE(presets->contains(r["name"].toString())) << r["name"].toString();
    }
}

} // namespace
