// The settings store through the real settings file: defaults, restore rules, write-through,
// narrowing, damaged values, per-instrument records and retunings.

#include "core/Settings.h"
#include "platform/SettingsFileStore.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace veltano;

// One temporary directory serves the whole test, so anything read after restart() came back from
// the ini file, not from memory.
class SettingsTest : public ::testing::Test {
protected:
    QString ini() const { return dir.path() + "/Veltano.ini"; }
    /// A fresh process: a new store object and a new settings object on the same file.
    Settings& restart() {
        // The settings go first, then the store is replaced, so no settings object stays alive on
        // an old store while the new one opens the file.
        settings.reset();
        store = std::make_unique<SettingsFileStore>(ini());
        settings = std::make_unique<Settings>(*store);
        return *settings;
    }
    QTemporaryDir dir;
    std::unique_ptr<SettingsFileStore> store;
    std::unique_ptr<Settings> settings;
};

TEST_F(SettingsTest, FreshStoreGivesTheDefaultsAndWritesFiveOfThemBack) {
    Settings& s = restart();
    EXPECT_EQ(s.currentInstrument(), "Electric Guitar");
    EXPECT_EQ(s.currentInstrument2(), "Ukulele");
    EXPECT_EQ(s.currentKey(), "C");
    EXPECT_EQ(s.currentScale(), "Major");
    EXPECT_FLOAT_EQ(s.referenceFrequency(), 440.0f);
    EXPECT_EQ(s.midiChannel(), 1);
    EXPECT_EQ(s.maxFretForGame(), 12);
    EXPECT_EQ(s.gameMinutes(), 1);
    EXPECT_EQ(s.gameSeconds(), 0);
    EXPECT_EQ(s.scaleIntervalPlayback(), 4);
    EXPECT_EQ(s.measuresPerScaleIncrement(), 8);
    EXPECT_EQ(s.lastMetronome(), "4/4");
    EXPECT_EQ(s.fretboardMaterial(), "Maple");
    EXPECT_EQ(s.fretboardMaterial2(), "RoseWood");
    EXPECT_TRUE(s.showFretNumbers());
    EXPECT_TRUE(s.showFretNumbering());
    EXPECT_FALSE(s.showUnplayableChords());

    // synchronize flushes the store so a second store object reads the file. Only capoPosition,
    // capoPosition2, bestScore, measuresPerScaleIncrement and scaleIntervalPlayback are written
    // back at start; maxFretForGame is not, although it has a default.
    store->synchronize();
    SettingsFileStore reread(ini());
    EXPECT_EQ(reread.integerValue("capoPosition"), -1);
    EXPECT_EQ(reread.integerValue("capoPosition2"), -1);
    EXPECT_TRUE(reread.hasKey("bestScore"));
    EXPECT_EQ(reread.integerValue("bestScore"), 0);
    EXPECT_EQ(reread.integerValue("measuresPerScaleIncrement"), 8);
    EXPECT_EQ(reread.integerValue("scaleIntervalPlayback"), 4);
    EXPECT_FALSE(reread.hasKey("maxFretForGame"));
}

TEST_F(SettingsTest, EverySetterWritesThroughAndSurvivesARestart) {
    Settings& s = restart();
    s.setLeftHandedNess(true);
    s.setFlipGuitar(true);
    s.setAdvanced(true);
    s.setLowGMode(true);
    s.setMidiChannel(10);
    s.setBestScore(70000); // needs more than 16 bits
    s.setReferenceFrequency(442.5f);
    s.setReverbAmount(0.3f);
    s.setCurrentKey("E♭");
    s.setCurrentScale("Minor");
    s.setLastMetronome("6/8");
    s.setShowNotesMode(2);
    s.setShowUnplayableChords(true);
    s.setCapoPosition(3);
    s.setReverbOn(true);         // memory only
    s.setDistortionAmount(0.7f); // memory only
    s.setRootlessVoicings(true);
    s.setMutedInnerStrings(true);

    // After the restart the memory-only reverb switch and distortion read off and 0, while every
    // other value reads as written.
    Settings& r = restart();
    EXPECT_TRUE(r.rootlessVoicings());
    EXPECT_TRUE(r.mutedInnerStrings());
    EXPECT_TRUE(r.leftHandedNess());
    EXPECT_TRUE(r.flipGuitar());
    EXPECT_TRUE(r.advanced());
    EXPECT_TRUE(r.lowGMode());
    EXPECT_EQ(r.midiChannel(), 10);
    EXPECT_EQ(r.bestScore(), 70000);
    EXPECT_FLOAT_EQ(r.referenceFrequency(), 442.5f);
    EXPECT_FLOAT_EQ(r.reverbAmount(), 0.3f);
    EXPECT_EQ(r.currentKey(), "E♭");
    EXPECT_EQ(r.currentScale(), "Minor");
    EXPECT_EQ(r.lastMetronome(), "6/8");
    EXPECT_EQ(r.showNotesMode(), 2);
    EXPECT_TRUE(r.showUnplayableChords());
    EXPECT_EQ(r.capoPosition(), 3);
    EXPECT_FALSE(r.reverbOn());
    EXPECT_FLOAT_EQ(r.distortionAmount(), 0.0f);
}

TEST_F(SettingsTest, ResetPutsEverySettingBackAndEmptiesTheStore) {
    Settings& s = restart();
    EXPECT_FALSE(s.rootlessVoicings());
    EXPECT_FALSE(s.mutedInnerStrings());
    // A key written straight to the store, outside any setter, lets the test check that reset
    // clears the whole store and not just the keys Settings knows.
    store->setString("FirstOpen", "2024-01-01");
    s.setAdvanced(true);
    s.setRootlessVoicings(true);
    s.setMutedInnerStrings(true);
    s.setMidiChannel(12);
    s.setReferenceFrequency(452.0f);
    s.setCurrentKey("F♯");
    s.setCapoPosition(5);
    s.setMeasuresPerScaleIncrement(30);
    s.setInstrumentSettings("Ukulele", Dict());

    s.resetToDefaults();
    EXPECT_FALSE(s.advanced());
    EXPECT_FALSE(s.rootlessVoicings());
    EXPECT_FALSE(s.mutedInnerStrings());
    EXPECT_EQ(s.midiChannel(), 1);
    EXPECT_FLOAT_EQ(s.referenceFrequency(), 440.0f);
    EXPECT_EQ(s.currentKey(), "C");
    EXPECT_EQ(s.capoPosition(), -1);
    EXPECT_EQ(s.measuresPerScaleIncrement(), 8);
    // The per-instrument record is gone after the reset.
    EXPECT_FALSE(s.instrumentSettings("Ukulele"));
    EXPECT_FALSE(store->hasKey("FirstOpen"));

    // What the reset left is what a restart finds.
    Settings& r = restart();
    EXPECT_FALSE(r.advanced());
    EXPECT_EQ(r.midiChannel(), 1);
    EXPECT_EQ(r.currentKey(), "C");
}

TEST_F(SettingsTest, RestoreRulesForZeroesFalsesAndNarrowFields) {
    Settings& s = restart();
    s.setMaxFretForGame(0);
    s.setMidiChannel(0);
    s.setShowFretNumbers(false);   // a stored false cannot beat a true default
    s.setShowFretNumbering(false); // restored whenever present
    // noteFinderMap is a narrow field: 65535, all sixteen bits set, comes back as -1 after a
    // restart.
    s.setNoteFinderMap(65535);
    s.setGameMinutes(0); // a 0:15 game
    s.setGameSeconds(15);
    Settings& r = restart();
    // A stored 0 counts as unset for maxFretForGame and midiChannel, giving 12 and 1, while
    // gameMinutes keeps its 0 so the 0:15 game survives.
    EXPECT_EQ(r.maxFretForGame(), 12);
    EXPECT_EQ(r.midiChannel(), 1);
    EXPECT_TRUE(r.showFretNumbers());
    EXPECT_FALSE(r.showFretNumbering());
    EXPECT_EQ(r.noteFinderMap(), -1);
    EXPECT_EQ(r.gameMinutes(), 0);
    EXPECT_EQ(r.gameSeconds(), 15);
}

TEST_F(SettingsTest, NegativeStartOffsetIsIgnored) {
    Settings& s = restart();
    s.setFretboardGameStartNoteOffset(5);
    s.setFretboardGameStartNoteOffset(-1);
    // The ignored -1 leaves both the value in memory and the stored 5 unchanged.
    EXPECT_EQ(s.fretboardGameStartNoteOffset(), 5);
    EXPECT_EQ(restart().fretboardGameStartNoteOffset(), 5);
}

TEST_F(SettingsTest, GarbageInTheFileRestoresDefaultsForThoseKeys) {
    QFile f(ini());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(
        "[General]\nmidiChannel=40\nreferenceFrequency=9000\nscaleIntervalPlayback=-3\nbestScore="
        "lots\n"
        "gameSeconds=75\nmaxFretForGame=banana\nkey=@ByteArray(plist:garbage)\nhandedNess=perhaps\n"
        "instrument=Ukulele\n");
    f.close();
    // Each bad value falls back on its own: channel 40, 9000 Hz, -3, "lots", 75 seconds, "banana",
    // the damaged key and "perhaps" all give their defaults, while the valid instrument entry in
    // the same file is kept.
    Settings& s = restart();
    EXPECT_EQ(s.midiChannel(), 1);
    EXPECT_FLOAT_EQ(s.referenceFrequency(), 440.0f);
    EXPECT_EQ(s.scaleIntervalPlayback(), 4);
    EXPECT_EQ(s.bestScore(), 0);
    EXPECT_EQ(s.gameSeconds(), 0);
    EXPECT_EQ(s.maxFretForGame(), 12);
    EXPECT_EQ(s.currentKey(), "C");
    EXPECT_FALSE(s.leftHandedNess());
    EXPECT_EQ(s.currentInstrument(), "Ukulele");
}

TEST_F(SettingsTest, SwitchingInstrumentSilencesTheOneLeftOnlyOnChange) {
    Settings& s = restart();
    std::vector<std::string> silenced;
    s.setInstrumentLeftHandler([&](const std::string& old) { silenced.push_back(old); });
    // Electric Guitar is already the default, so this call reports nothing. The switch to Ukulele
    // reports Electric Guitar, and moving the second instrument off its default Ukulele reports
    // Ukulele, so the handler serves both instruments.
    s.setCurrentInstrument("Electric Guitar");
    s.setCurrentInstrument("Ukulele");
    s.setCurrentInstrument2("Banjo");
    EXPECT_EQ(silenced, (std::vector<std::string>{"Electric Guitar", "Ukulele"}));
    EXPECT_EQ(restart().currentInstrument(), "Ukulele");
    EXPECT_EQ(settings->currentInstrument2(), "Banjo");
}

TEST_F(SettingsTest, InstrumentRecordsAndRetuningsRoundTrip) {
    Settings& s = restart();
    EXPECT_FALSE(s.instrumentSettings("Ukulele"));
    Dict rec;
    rec.set("Strings", 4);
    rec.set("Material", "Koa");
    rec.set("Visible", false);
    s.setInstrumentSettings("Ukulele", rec);
    s.setAlternateTuning(
        Value::Array{Value(0), Value(2), Value(0), Value(0)}); // older single entry
    s.setAlternateTuning("Ukulele", Value::Array{Value(-2), Value(0), Value(0), Value(0)});

    Settings& r = restart();
    auto back = r.instrumentSettings("Ukulele");
    ASSERT_TRUE(back);
    EXPECT_EQ(Value(*back), Value(rec));
    back->set("Strings", 5); // a copy: the store is unchanged
    // Reading the record again shows the changed count of 5 never reached the store.
    EXPECT_EQ((*r.instrumentSettings("Ukulele")->find("Strings")).toInt(), 4);
    // alternateTuning takes the instrument and its string count; a retuning stored for the
    // instrument wins over the older single entry.
    EXPECT_EQ(Value(*r.alternateTuning("Ukulele", 4)),
              Value(Value::Array{Value(-2), Value(0), Value(0), Value(0)}));
    // An instrument never retuned on its own falls back to the older single entry, but only when
    // that entry has one value per string of the instrument.
    EXPECT_EQ(Value(*r.alternateTuning("Mandolin", 4)),
              Value(Value::Array{Value(0), Value(2), Value(0), Value(0)}));
    // Banjo asks for five strings and the guitar for six, neither matching the four values of the
    // older entry, so both get nothing.
    EXPECT_FALSE(r.alternateTuning("Banjo", 5));
    EXPECT_FALSE(r.alternateTuning("Electric Guitar", 6));
}
