// The settings popover driven as a user would: the steppers' ranges and wrap-around, the
// reference pitch stepping once a click and repeating while held, advanced switching inversions
// on, the MIDI destinations, OK writing every copy (a new concert A reaching every note player,
// and none when unchanged), Cancel and Escape writing nothing, the Fretlight flashing acting at
// once, "Reset all settings" asking first, and a picture.

#include "kit/tests/PopoverTestKit.h"

#include "kit/Popover.h"
#include "kit/SevenSegmentPanel.h"
#include "shell/SettingsViewController.h"

#include <QLabel>
#include <QMessageBox>

using namespace veltano;
using namespace veltano::test;

namespace {

// Counts the updateSettings calls, so a test can check that OK, Cancel, Escape and the reset each
// report exactly once.
struct RecordingDelegate : SettingsDelegate {
    void updateSettings(SettingsViewController*) override { ++updates; }
    int updates = 0;
};

} // namespace

// Each test runs on a fresh 900×700 stage. The services given to the controller are lambdas over
// the destinations and calls members, which init clears.
class SettingsPopoverTest : public QObject {
    Q_OBJECT
private:
    ManualClock clock;
    std::unique_ptr<PopoverStage> stage;
    RecordingDelegate delegate;
    // Read by the midiDestinations service each time it is called, so a test can change the list
    // after the controller exists.
    std::vector<std::string> destinations;
    // Records the enableMidi and flashRootNotes service calls, for example "enableMidi 1" and
    // "flash 1".
    QStringList calls;

    Settings& settings() { return stage->world.shared->settings(); }

    // enableMidi both records the call and writes the MIDI mode into the settings. "1.2.3" is the
    // version text that the controller shows as "VERSION 1.2.3".
    SettingsViewController* makeSettings() {
        SettingsServices services;
        services.midiDestinations = [this] { return destinations; };
        services.enableMidi = [this](bool on) {
            calls << QString("enableMidi %1").arg(on);
            settings().setMidiMode(on);
        };
        services.flashRootNotes = [this](bool on) { calls << QString("flash %1").arg(on); };
        auto* c = new SettingsViewController(settings(), &stage->world.shared->players(),
                                             std::move(services), PopoverWorld::help(), "1.2.3");
        c->setDelegate(&delegate);
        return c;
    }
    // Returns the text of the named seven-segment panel, such as "440.0" or "16".
    static QString shown(const QWidget* c, const char* display) {
        return child<SevenSegmentPanel>(c, display)->displayValue();
    }

private Q_SLOTS:
    void initTestCase() { PopoverWorld::installTheme(clock); }
    void init() {
        stage = std::make_unique<PopoverStage>(QSize(900, 700), "Settings");
        delegate.updates = 0;
        destinations.clear();
        calls.clear();
    }
    void cleanup() { stage.reset(); }

    // The ranges are channel 1–16, playback and measures 1–99, and reference pitch 410.0–470.0 Hz
    // in 0.5 Hz steps. Each end wraps to the other end. For example, 470 plus gives 410.0, while
    // 469.5 plus reaches 470.0 without wrapping. One click moves one step: 440 minus gives 439.5.
    void steppersKeepTheirRangesAndWrap_data() {
        QTest::addColumn<QString>("stepper");
        QTest::addColumn<QString>("button");
        QTest::addColumn<double>("start");
        QTest::addColumn<QString>("expected");
        QTest::newRow("channel 16, next") << "channel"
                                          << "Plus" << 16.0 << "1";
        QTest::newRow("channel 1, previous") << "channel"
                                             << "Minus" << 1.0 << "16";
        QTest::newRow("channel 5, next") << "channel"
                                         << "Plus" << 5.0 << "6";
        QTest::newRow("playback 99, plus") << "playback"
                                           << "Plus" << 99.0 << "1";
        QTest::newRow("playback 1, minus") << "playback"
                                           << "Minus" << 1.0 << "99";
        QTest::newRow("measures 99, plus") << "measures"
                                           << "Plus" << 99.0 << "1";
        QTest::newRow("measures 1, minus") << "measures"
                                           << "Minus" << 1.0 << "99";
        QTest::newRow("measures 8, plus") << "measures"
                                          << "Plus" << 8.0 << "9";
        QTest::newRow("470 Hz, plus wraps") << "frequency"
                                            << "Plus" << 470.0 << "410.0";
        QTest::newRow("410 Hz, minus wraps") << "frequency"
                                             << "Minus" << 410.0 << "470.0";
        QTest::newRow("469.5 Hz, plus") << "frequency"
                                        << "Plus" << 469.5 << "470.0";
        QTest::newRow("440 Hz, minus: one step a click") << "frequency"
                                                         << "Minus" << 440.0 << "439.5";
    }
    void steppersKeepTheirRangesAndWrap() {
        QFETCH(QString, stepper);
        QFETCH(QString, button);
        QFETCH(double, start);
        QFETCH(QString, expected);
        settings().setMidiMode(true);
        // The same start value goes to all three integer settings, as only the stepper under test
        // is checked. The frequency is written only for its own rows, because starts such as 16
        // lie outside 410–470.
        settings().setMidiChannel(static_cast<std::uint8_t>(start));
        settings().setScaleIntervalPlayback(static_cast<std::int8_t>(start));
        settings().setMeasuresPerScaleIncrement(static_cast<std::int8_t>(start));
        if (stepper == "frequency") {
            settings().setReferenceFrequency(static_cast<float>(start));
        }
        auto* c = makeSettings();
        Popover::present(c, stage->anchor, Popover::Style::Dialog);
        // The button and panel names are built from the row, for example "channel" + "Plus" and
        // "channelDisplay".
        click(c, (stepper + button).toLatin1().constData());
        QCOMPARE(shown(c, (stepper + "Display").toLatin1().constData()), expected);
        QTest::mouseClick(c->okButton(), Qt::LeftButton);
        if (stepper == "channel") {
            QCOMPARE(QString::number(settings().midiChannel()), expected);
        } else if (stepper == "playback") {
            QCOMPARE(QString::number(settings().scaleIntervalPlayback()), expected);
        } else if (stepper == "measures") {
            QCOMPARE(QString::number(settings().measuresPerScaleIncrement()), expected);
        } else {
            // The pitch is compared with one decimal place, to match the panel's "410.0" form.
            QCOMPARE(QString::number(settings().referenceFrequency(), 'f', 1), expected);
        }
    }

    // Both pitch buttons repeat while held, using the controller's interval and delay. Three
    // clicks from 440 give 440 + 3 × 0.5 = 441.5 in the working copy. A click on the display puts
    // the copy back to 440.0.
    void frequencyButtonsRepeatWhileHeldAndTheDisplayResets() {
        auto* c = makeSettings();
        Popover::present(c, stage->anchor, Popover::Style::Dialog);
        for (const char* name : {"frequencyPlus", "frequencyMinus"}) {
            QPushButton* b = child(c, name);
            QVERIFY(b->autoRepeat());
            QCOMPARE(b->autoRepeatInterval(), SettingsViewController::kRepeatIntervalMs);
            QCOMPARE(b->autoRepeatDelay(), SettingsViewController::kRepeatDelayMs);
        }
        click(c, "frequencyPlus", 3);
        QCOMPARE(c->copies().referenceFrequency, 441.5f);
        QTest::mouseClick(child<SevenSegmentPanel>(c, "frequencyDisplay"), Qt::LeftButton);
        QCOMPARE(c->copies().referenceFrequency, 440.0f);
        QCOMPARE(shown(c, "frequencyDisplay"), QString("440.0"));
    }

    // Switching advanced on also switches inversions on. Switching it off leaves inversions on.
    void advancedSwitchesInversionsOnButNotOff() {
        auto* c = makeSettings();
        Popover::present(c, stage->anchor, Popover::Style::Dialog);
        QVERIFY(!c->copies().showInversions);
        click(c, "advanced");
        QVERIFY(c->copies().advanced);
        QVERIFY(c->copies().showInversions);
        QVERIFY(child(c, "showInversions")->isChecked());
        click(c, "advanced");
        QVERIFY(!c->copies().advanced);
        QVERIFY(c->copies().showInversions);
        // Inversions switched off by hand stay off until advanced is switched on again.
        click(c, "showInversions");
        QVERIFY(!c->copies().showInversions);
    }

    // The destination label is empty while MIDI output is off, and the channel panel is red; with
    // output on it turns blue. With no destinations the label reads "NONE AVAILABLE". The names
    // are shown in capitals, each followed by a newline, and the list is fetched again on a later
    // click such as channelPlus.
    void midiDestinationsShowWhileOutputIsOn() {
        auto* c = makeSettings();
        Popover::present(c, stage->anchor, Popover::Style::Dialog);
        QCOMPARE(c->midiStatusLabel()->text(), QString());
        QCOMPARE(child<SevenSegmentPanel>(c, "channelDisplay")->fillColour(),
                 SevenSegmentPanel::red().fill);
        click(c, "midiOutput");
        QCOMPARE(c->midiStatusLabel()->text(), QString("NONE AVAILABLE"));
        QCOMPARE(child<SevenSegmentPanel>(c, "channelDisplay")->fillColour(),
                 SevenSegmentPanel::blue().fill);
        destinations = {"Synth A", "Midi Through Port-0"};
        click(c, "channelPlus"); // the list is read again
        QCOMPARE(c->midiStatusLabel()->text(), QString("SYNTH A\nMIDI THROUGH PORT-0\n"));
        click(c, "midiOutput");
        QCOMPARE(c->midiStatusLabel()->text(), QString());
        // A network session has no service here: shown, but it cannot be switched on.
        QVERIFY(!child(c, "midiNetwork")->isEnabled());
        QCOMPARE(child<QLabel>(c, "networkUnavailable")->text(), QString("UNAVAILABLE"));
        QCOMPARE(c->versionLabel()->text(), QString("VERSION 1.2.3"));
    }

    // Creates three players first so that the retune can be checked on each. Every switch goes
    // from off to on. Four pitch clicks give 440 + 4 × 0.5 = 442. OK must write all of it at once,
    // store the pitch under "referenceFrequency", retune every player, call enableMidi once with
    // true, and report once.
    void okWritesEveryCopyAndRetunesEveryPlayer() {
        auto& shared = *stage->world.shared;
        shared.getAudioPlayer("Ukulele");
        shared.getAudioPlayer("Electric Guitar");
        shared.getAudioPlayer("Piano");
        QCOMPARE(stage->world.players.size(), std::size_t(3));
        auto* c = makeSettings();
        QPointer<Popover> popover = Popover::present(c, stage->anchor, Popover::Style::Dialog);
        for (const char* name : {"leftHanded", "flipFretboard", "advanced", "rootlessVoicings",
                                 "mutedInnerStrings", "lowG", "midiOutput"}) {
            click(c, name);
        }
        click(c, "frequencyPlus", 4);
        click(c, "channelPlus");
        click(c, "measuresMinus");
        click(c, "playbackPlus");
        QVERIFY(!settings().leftHandedNess()); // nothing is written before OK
        QTest::mouseClick(c->okButton(), Qt::LeftButton);

        QVERIFY(settings().leftHandedNess());
        QVERIFY(settings().flipGuitar());
        QVERIFY(settings().advanced());
        QVERIFY(settings().showInversions());
        QVERIFY(settings().rootlessVoicings());
        QVERIFY(settings().mutedInnerStrings());
        QVERIFY(settings().lowGMode());
        QVERIFY(settings().midiMode());
        QCOMPARE(settings().midiChannel(), 2);
        QCOMPARE(settings().measuresPerScaleIncrement(), 7);
        QCOMPARE(settings().scaleIntervalPlayback(), 5);
        QCOMPARE(settings().referenceFrequency(), 442.0f);
        QCOMPARE(settings().store().realValue("referenceFrequency"), 442.0);
        for (const auto& [id, player] : stage->world.players) {
            QCOMPARE(player->referenceFrequency, 442.0f);
        }
        QCOMPARE(calls, QStringList({"enableMidi 1"}));
        QCOMPARE(delegate.updates, 1);
        QVERIFY(!popover->isVisible());

        // OK again with the pitch unchanged leaves the players alone.
        auto* again = makeSettings();
        Popover::present(again, stage->anchor, Popover::Style::Dialog);
        click(again, "frequencyPlus");
        click(again, "frequencyMinus");
        QTest::mouseClick(again->okButton(), Qt::LeftButton);
        for (const auto& [id, player] : stage->world.players) {
            QCOMPARE(player->retunings, 1);
        }
    }

    void cancelAndEscapeWriteNothingButTheFlashingStays_data() {
        QTest::addColumn<bool>("escape");
        QTest::newRow("cancel button") << false;
        QTest::newRow("escape") << true;
    }
    // Runs with Cancel and with Escape. The Fretlight flashing service is called at once on the
    // click and is not undone, yet the stored flag stays off. No other change is written, no
    // player is retuned, and the delegate is still told once.
    void cancelAndEscapeWriteNothingButTheFlashingStays() {
        QFETCH(bool, escape);
        stage->world.shared->getAudioPlayer("Ukulele");
        auto* c = makeSettings();
        QPointer<Popover> popover = Popover::present(c, stage->anchor, Popover::Style::Dialog);
        for (const char* name : {"leftHanded", "advanced", "rootlessVoicings", "midiOutput",
                                 "flashRootNotes", "frequencyMinus", "channelPlus"}) {
            click(c, name);
        }
        QCOMPARE(calls, QStringList({"flash 1"})); // the guitar shows it at once
        if (escape) {
            QTest::keyClick(c, Qt::Key_Escape);
        } else {
            QTest::mouseClick(c->cancelButton(), Qt::LeftButton);
        }
        QVERIFY(!settings().leftHandedNess());
        QVERIFY(!settings().advanced());
        QVERIFY(!settings().rootlessVoicings());
        QVERIFY(!settings().midiMode());
        QVERIFY(!settings().flashFretlightRootNotes());
        QCOMPARE(settings().midiChannel(), 1);
        QCOMPARE(settings().referenceFrequency(), 440.0f);
        QCOMPARE(stage->world.players.at("Ukulele")->retunings, 0);
        QCOMPARE(calls, QStringList({"flash 1"}));
        QCOMPARE(delegate.updates, 1);
        QVERIFY(!popover->isVisible());
    }

    // The first reset is answered with Cancel and changes nothing. The second is confirmed with
    // the button whose role is DestructiveRole, found by role rather than by label. processEvents
    // after each answer lets the controller handle it before the checks. After the confirmed reset
    // the settings are back at 440 Hz, channel 1 and advanced off, the player is retuned to 440,
    // and the popover is closed.
    void resetAllSettingsAsksFirst() {
        settings().setAdvanced(true);
        settings().setReferenceFrequency(450.0f);
        settings().setMidiChannel(9);
        stage->world.shared->getAudioPlayer("Ukulele");

        auto* c = makeSettings();
        QPointer<Popover> popover = Popover::present(c, stage->anchor, Popover::Style::Dialog);
        click(c, "resetAll");
        QVERIFY(c->resetConfirmation());
        QVERIFY(c->resetConfirmation()->isVisible());
        QTest::mouseClick(c->resetConfirmation()->button(QMessageBox::Cancel), Qt::LeftButton);
        QCoreApplication::processEvents();
        QVERIFY(settings().advanced());
        QVERIFY(popover->isVisible()); // working in the question does not close the popover

        click(c, "resetAll");
        QAbstractButton* reset = nullptr;
        for (QAbstractButton* b : c->resetConfirmation()->buttons()) {
            if (c->resetConfirmation()->buttonRole(b) == QMessageBox::DestructiveRole) {
                reset = b;
            }
        }
        QVERIFY(reset);
        QTest::mouseClick(reset, Qt::LeftButton);
        QCoreApplication::processEvents();
        QVERIFY(!settings().advanced());
        QCOMPARE(settings().midiChannel(), 1);
        QCOMPARE(settings().referenceFrequency(), 440.0f);
        QCOMPARE(stage->world.players.at("Ukulele")->referenceFrequency, 440.0f);
        QCOMPARE(delegate.updates, 1);
        QVERIFY(!popover->isVisible());
    }

    // Switches on MIDI, advanced, inversions and low G, and supplies two destinations so that the
    // picture shows the filled-in layout.
    void picture() {
        settings().setMidiMode(true);
        settings().setAdvanced(true);
        settings().setShowInversions(true);
        settings().setLowGMode(true);
        destinations = {"FluidSynth port 128:0", "Midi Through Port-0"};
        auto* c = makeSettings();
        Popover* popover = Popover::present(c, stage->anchor, Popover::Style::Dialog);
        savePicture(popover, "settings");
        popover->dismiss();
    }
};

// Creates the application and runs every private slot as a test, with init and cleanup around each
// one.
QTEST_MAIN(SettingsPopoverTest)
#include "SettingsPopoverTest.moc"
