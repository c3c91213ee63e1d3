// The settings file: typed values survive a reopen, records keep their content, odd keys and
// damaged values are handled.

#include "platform/SettingsFileStore.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace veltano;

class SettingsFileStoreTest : public ::testing::Test {
protected:
    // QTemporaryDir removes its directory when the fixture is destroyed, so each test starts
    // without a settings file.
    QTemporaryDir dir;
    QString path() const { return dir.path() + "/Veltano.ini"; }
};

TEST_F(SettingsFileStoreTest, ValuesSurviveAReopen) {
    {
        // The inner scope destroys this store before the second one opens the same path, so the
        // reads below must come from the file.
        SettingsFileStore store(path());
        store.setBool("flipGuitar", true);
        store.setInteger("bestScore", 70000);
        store.setReal("referenceFrequency", 442.5);
        store.setString("key", "E♭");
        ASSERT_TRUE(store.synchronize());
    }
    SettingsFileStore store(path());
    EXPECT_TRUE(store.boolValue("flipGuitar"));
    EXPECT_EQ(store.integerValue("bestScore"), 70000);
    EXPECT_DOUBLE_EQ(store.realValue("referenceFrequency"), 442.5);
    EXPECT_EQ(store.stringValue("key"), "E♭");
    EXPECT_FALSE(store.hasKey("never"));
    // A key that was never set reads as zero, and hasKey stays false for it.
    EXPECT_EQ(store.integerValue("never"), 0);
}

TEST_F(SettingsFileStoreTest, RecordsAndKeysWithSlashesRoundTrip) {
    Dict record;
    record.set("Strings", 4);
    record.set("Visible", false);
    // The record nests an array inside a dict, so the round trip also covers nested values.
    record.set("StringNotes", Value(Value::Array{Value(67), Value(60), Value(64), Value(69)}));
    {
        SettingsFileStore store(path());
        store.setObject("AC/DC Guitar", Value(record));
        store.setObject("Ukulele", Value(record));
        store.synchronize();
    }
    SettingsFileStore store(path());
    EXPECT_EQ(store.object("AC/DC Guitar"), Value(record));
    EXPECT_EQ(store.object("Ukulele"), Value(record));
    // The slash in "AC/DC Guitar" must stay part of the key and must not split it, so no "AC" key
    // may appear.
    EXPECT_FALSE(store.hasKey("AC"));
}

TEST_F(SettingsFileStoreTest, GarbageReadsAsZeroAndDamagedRecordsAsNull) {
    QFile f(path());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // bestScore and flipGuitar hold text that is not a number or a bool, and Ukulele holds a
    // cut-off record. midiChannel and advancedSwitch check that well-formed neighbours still read.
    f.write(
        "[General]\nbestScore=lots\nflipGuitar=maybe\nUkulele=\"@ByteArray(plist:<plist><dict>)\"\n"
        "midiChannel=3\nadvancedSwitch=yes\n");
    f.close();
    SettingsFileStore store(path());
    EXPECT_EQ(store.integerValue("bestScore"), 0);
    EXPECT_FALSE(store.boolValue("flipGuitar"));
    EXPECT_TRUE(store.hasKey("Ukulele"));
    // The damaged record still counts as a key but does not read back as a dict.
    EXPECT_FALSE(store.object("Ukulele")->isDict());
    EXPECT_EQ(store.integerValue("midiChannel"), 3);
    EXPECT_TRUE(store.boolValue("advancedSwitch"));
}

TEST_F(SettingsFileStoreTest, DefaultsLieUnderStoredValues) {
    SettingsFileStore store(path());
    Dict defaults;
    defaults.set("showUnplayables", true);
    defaults.set("key", "C");
    store.registerDefaults(defaults);
    EXPECT_TRUE(store.boolValue("showUnplayables"));
    store.setString("key", "G");
    EXPECT_EQ(store.stringValue("key"), "G");
    // removeAll drops stored values but keeps the registered defaults, so "key" falls back from
    // "G" to "C".
    store.removeAll();
    EXPECT_EQ(store.stringValue("key"), "C");
}
