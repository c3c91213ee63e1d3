/*
 * start() fills a SharedDataEnvironment whose every hook points back at fixture members: the table
 * loader serves copies of tables and counts each request in loads, every queue request returns
 * playQueue, the timer factory keeps a pointer to the timer it makes, and each note player is
 * filed under its id in players. Tests drive time by firing timer, draining mainQueue and
 * playQueue and advancing clock, then read the fakes' counters. The fixture members outlive each
 * shared object, and start() destroys the previous one first, so a test can edit tables or the
 * settings file between starts.
 */
#pragma once
// A shared data object over small in-memory tables and the real settings file in a temporary
// VELTANO_HOME, with a manual clock, manual queues and a manual display timer. "Restart" makes a
// new object on the same files.

#include "core/VeltanoSharedData.h"
#include "platform/ManualMainQueue.h"
#include "platform/SettingsFileStore.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>

namespace veltano::test {

// Counts allNotesOff and clearPlayers calls and keeps the last reverb, distortion and reference
// frequency it was given.
struct FakeNotePlayer : NotePlayer {
    explicit FakeNotePlayer(std::string id) : identifier(std::move(id)) {}
    void allNotesOff() override { ++silenced; }
    void setReverb(float a) override { reverb = a; }
    void setDistortionWithOverall(float a) override { distortion = a; }
    void clearPlayers() override { ++cleared; }
    void setReferenceFrequency(float hz) override { referenceFrequency = hz; }
    std::string identifier;
    std::atomic<int> silenced{0};
    std::atomic<int> cleared{0};
    // Each stays -1 until its matching setter is called.
    float reverb = -1, distortion = -1, referenceFrequency = -1;
};

// Counts scan starts and stops so tests can see when the shared object searches for the device.
struct FakeDiscovery : FretlightDiscovery {
    void discoverPeripherals() override { ++discovers; }
    void stopScanning() override { ++stops; }
    int discovers = 0, stops = 0;
};

// ints and strs wrap literal lists as Value arrays for the table literals below.
inline Value::Array ints(std::initializer_list<int> v) {
    Value::Array a;
    for (int i : v) {
        a.emplace_back(i);
    }
    return a;
}

inline Value::Array strs(std::initializer_list<const char*> v) {
    Value::Array a;
    for (const char* s : v) {
        a.emplace_back(s);
    }
    return a;
}

// Builds a Dict by calling set once per pair, in the order given.
inline Dict record(std::initializer_list<std::pair<const char*, Value>> entries) {
    Dict d;
    for (const auto& [k, v] : entries) {
        d.set(k, v);
    }
    return d;
}

/// Tables small enough to reason about: four instruments, a few chords and scales.
inline std::map<std::string, Value> smallTables() {
    std::map<std::string, Value> t;
    Dict instruments;
    instruments.set("Ukulele", record({{"Strings", 4},
                                       {"StringNotes", ints({67, 60, 64, 69})}, // G4 C4 E4 A4
                                       {"Visible", true},
                                       {"SoundIdentifier", "Ukulele"},
                                       {"FretsToDisplay", 12}}));
    // Visible is given here as a string, elsewhere as an int or a bool, and for Piano as "no", so
    // the reader meets each form.
    instruments.set("Electric Guitar",
                    record({{"Strings", 6},
                            {"StringNotes", ints({40, 45, 50, 55, 59, 64})}, // E2 A2 D3 G3 B3 E4
                            {"Visible", "YES"},
                            {"SoundIdentifier", "Electric"},
                            {"DottedFrets", Value(Value::Array{})}}));
    // Shares the SoundIdentifier "Electric" with the electric guitar, so both map to one player.
    instruments.set("Acoustic Guitar", record({{"Strings", 6},
                                               {"StringNotes", ints({40, 45, 50, 55, 59, 64})},
                                               {"Visible", 1},
                                               {"SoundIdentifier", "Electric"}}));
    // Piano has no Strings or SoundIdentifier entry, only note numbers and the PianoSound flag.
    instruments.set("Piano", record({{"StringNotes", ints({48, 52, 55, 60, 64, 67})},
                                     {"PianoSound", true},
                                     {"Visible", "no"}}));
    t["Instruments"] = Value(instruments);

    Dict basic;
    basic.set("Major", strs({"1", "3", "5"}));
    basic.set("Minor", strs({"1", "♭3", "5"}));
    basic.set("7th", strs({"1", "3", "(5)", "♭7"}));
    basic.set("Diminished", strs({"1", "♭3", "♭5"}));
    basic.set("Augmented", strs({"1", "3", "♯5"}));
    t["ChordDefinitionsBasic"] = Value(basic);
    Dict advanced;
    advanced.set("9th", strs({"1", "3", "5", "♭7", "9"}));
    advanced.set("13th", strs({"1", "3", "5", "♭7", "9", "11", "13"}));
    advanced.set("7th", strs({"1", "3", "5", "♭7"})); // replaces the basic one
    t["ChordDefinitionsAdvanced"] = Value(advanced);
    // Values are chord names, except "o" mapping to itself and "aug" to "+", which no chord table
    // names.
    t["ChordAbbreviations"] = Value(record({{"m", "Minor"},
                                            {"7", "7th"},
                                            {"dim", "Diminished"},
                                            {"o", "o"},
                                            {"aug", "+"},
                                            {"min", "Minor"}}));
    t["ScaleIntervals"] = Value(record({{"Major", strs({"1", "2", "3", "4", "5", "6", "7"})},
                                        {"Minor", strs({"1", "2", "♭3", "4", "5", "♭6", "♭7"})},
                                        {"Blues", strs({"1", "♭3", "4", "♭5", "5", "♭7"})}}));
    t["ScaleIntervalsAdvanced"] =
        Value(record({{"Whole Tone", strs({"1", "2", "3", "♯4", "♯5", "♭7"})}}));
    // The same intervals as the Minor entry of ScaleIntervals.
    t["MinorIntervals"] = Value(strs({"1", "2", "♭3", "4", "5", "♭6", "♭7"}));
    t["ScaleModeNames"] = Value(record({{"Major", strs({"Ionian", "Dorian", "Phrygian"})},
                                        {"Other", strs({"Mode 1", "Mode 2"})}}));
    t["NoteNames"] = Value(strs({"C", "D♭", "D", "E♭", "E", "F", "F♯", "G", "A♭", "A", "B♭", "B"}));
    t["NoteNames-alternate"] =
        Value(strs({"C", "C♯", "D", "D♯", "E", "F", "G♭", "G", "G♯", "A", "A♯", "B"}));
    t["NoteNamesAll"] = Value(strs({"C", "C♯", "D♭", "D"}));
    // Broken holds one number where the others hold a pair.
    t["TempoNames"] = Value(record({{"Largo", ints({40, 60})},
                                    {"Andante", ints({61, 108})},
                                    {"Broken", ints({1})},
                                    {"Allegro", ints({109, 168})}}));
    t["ChordPatterns1"] = Value(ints({1, 4, 5, 1, 1, 5, 6})); // trailing partial record
    t["ChordPatterns2"] = Value(ints({2, 5, 1, 1, 6, 4, 1, 5}));
    t["HelpPaths"] = Value(record({{"HELP_BOOK_NAME", "Help"}}));
    return t;
}

class SharedDataFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // VELTANO_HOME must point at the temporary directory before any start() builds a shared
        // object.
        ASSERT_TRUE(home.isValid());
        qputenv("VELTANO_HOME", home.path().toUtf8());
        tables = smallTables();
    }

    /// A new shared object on the same settings file (a restart when one existed before).
    VeltanoSharedData& start(bool initialize = true) {
        // The previous object is destroyed before the new environment is built, so two shared
        // objects never share the settings file at once.
        shared.reset();
        SharedDataEnvironment env;
        env.store = std::make_shared<SettingsFileStore>(home.path() + "/Veltano.ini");
        // The count is taken under loadsMutex and the lock is released before the lookup; a
        // missing name is still counted and returns nullopt.
        env.tableLoader = [this](const std::string& name) -> std::optional<Value> {
            {
                std::lock_guard lock(loadsMutex);
                ++loads[name];
            }
            auto it = tables.find(name);
            return it == tables.end() ? std::nullopt : std::optional<Value>(it->second);
        };
        env.translate = [](const std::string& s) { return s; };
        env.mainQueue = mainQueue;
        // Every queue the object asks for, whatever its name or kind, is playQueue, so one
        // runPending drains all of that work.
        env.makeQueue = [this](const std::string&, QueueKind) { return playQueue; };
        // Ownership of the timer passes out through the returned unique_ptr; the raw pointer kept
        // in timer is valid only until the next start() destroys the object that owns it.
        env.makeDisplayTimer = [this] {
            auto t = std::make_unique<ManualDisplayTimer>();
            timer = t.get();
            return t;
        };
        env.clock = &clock;
        env.notifications = &center;
        // Each player is filed under its id; a second request for the same id replaces the map
        // entry.
        env.makeNotePlayer = [this](const std::string& id) {
            auto p = std::make_shared<FakeNotePlayer>(id);
            players[id] = p;
            return p;
        };
        env.resourcesDirectory = "/res";
        env.documentsDirectory = home.path().toStdString();
        shared = std::make_unique<VeltanoSharedData>(std::move(env));
        // Registered before initialize(), and every call returns the one fake, so its counters add
        // up across the test.
        shared->services().registerFactory<FretlightDiscovery>("fretlightDiscovery",
                                                               [this] { return discovery; });
        // start(false) leaves the call to initialize() to the test.
        if (initialize) {
            shared->initialize();
        }
        return *shared;
    }

    QTemporaryDir home;
    std::map<std::string, Value> tables;
    std::mutex loadsMutex;
    std::map<std::string, int> loads;
    ManualClock clock;
    NotificationCenter center;
    // Both queues run on the fixture's manual clock, so advancing clock moves their timed work
    // too.
    std::shared_ptr<ManualMainQueue> mainQueue = std::make_shared<ManualMainQueue>(clock);
    std::shared_ptr<ManualMainQueue> playQueue = std::make_shared<ManualMainQueue>(clock);
    // Set by the timer factory; null until a start() makes a timer.
    ManualDisplayTimer* timer = nullptr;
    std::map<std::string, std::shared_ptr<FakeNotePlayer>> players;
    std::shared_ptr<FakeDiscovery> discovery = std::make_shared<FakeDiscovery>();
    std::unique_ptr<VeltanoSharedData> shared;
};

} // namespace veltano::test
