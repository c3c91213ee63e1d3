// The jam screen driven as a player would: a shipped piece opened from the file browser, played
// with the space bar on display ticks, stepped by measures, transposed with the key wheel, its
// guide switched to chords, its tracks switched in the track list, a file that cannot be read
// refused while the piece stays; and pictures of the screen playing with the scale on the neck.

#include "core/NotificationNames.h"
#include "fretboard/FretboardView.h"
#include "fretboard/tests/FretboardTestKit.h"
#include "jam/ui/ImproviserViewController.h"
#include "jam/ui/OpenFileViewController.h"
#include "jam/ui/TrackListViewController.h"
#include "kit/PickerWheel.h"
#include "kit/Popover.h"
#include "kit/Theme.h"
#include "metronome/MetronomeServices.h"
#include "midi/BSequence.h"
#include "platform/AudioEngine.h"
#include "platform/SoundFontNode.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QtTest>

#include <functional>

using namespace veltano;
using namespace veltano::test;

namespace {

// The sound bank every voice loads from; initTestCase skips all tests when this path is not a
// bank.
constexpr const char* kBank = "/usr/share/sounds/sf2/TimGM6mb.sf2";
// With the divisor 60, frames(1) advances the sound by a sixtieth of a second, so 150 frames are
// 2.5 s and 144 are 2.4 s.
constexpr int kFrame = AudioEngine::kSampleRate / 60; // frames of one display frame

// Builds the jam screen on a test fretboard world and an offline audio engine, so time moves only
// when frames() renders sound.
struct JamScreen {
    JamScreen() {
        // Instrument and key are set in the shared state before the screen is built, so it starts
        // from them.
        world.shared->setCurrentInstrument("Ukulele");
        world.shared->setCurrentKey("C");
        // Each voice of the player gets its own sound-font node from the one bank; the error text
        // is not read.
        auto loadVoice = [](const VoiceDef& voice) -> std::shared_ptr<AudioNode> {
            std::string error;
            return SoundFontNode::load(kBank, voice.bank, voice.patch, &error,
                                       SoundFontNode::Options{1, 16, 1.0f});
        };
        screen = std::make_unique<ImproviserViewController>(*world.shared, engine, loadVoice);
        screen->resize(1500, 800);
        screen->fretboard().model().setSound(world.sound);
        screen->show();
        // The appearing step is called by hand, and settle() then runs the work it queued.
        screen->screenWillAppear();
        settle();
    }
    ~JamScreen() {
        // The matching disappearing step, with its queued work run, before the members are
        // destroyed.
        screen->screenWillDisappear();
        settle();
    }
    void settle() {
        // Up to 20 rounds of Qt events, deferred deletions and both work queues, stopping early at
        // the first round in which neither queue ran anything; the bound keeps work that keeps
        // queueing more from hanging the test.
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::processEvents();
            // Objects handed to deleteLater are destroyed here rather than at the end of the test.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            if (world.playQueue->runPending() + world.mainQueue->runPending() == 0) {
                break;
            }
        }
    }
    /// Display frames: the audio clock moves on by one frame of sound, the display ticks.
    void frames(int n) {
        // Room for kFrame frames at two values each.
        std::vector<float> out(static_cast<std::size_t>(kFrame) * 2);
        for (int i = 0; i < n; ++i) {
            engine->renderOffline(out.data(), kFrame);
            // Rendering first moves the audio clock; the display tick that follows lets the screen
            // read the new position.
            world.center.post(notify::kDisplayTick);
            settle();
        }
    }
    void click(const char* name) {
        QPushButton* b = screen->button(name);
        // Fails with the button's name when the screen has no such button.
        QVERIFY2(b, name);
        QTest::mouseClick(b, Qt::LeftButton);
        settle();
    }
    OpenFileViewController* browser() {
        // Null when no browser popover is open, or when its panel is not a file browser.
        return screen->openFilePopover()
                   ? qobject_cast<OpenFileViewController*>(screen->openFilePopover()->panel())
                   : nullptr;
    }
    void clickRow(QListWidget* list, int row) {
        // Clicks the centre of the row's rectangle on the viewport, the widget that receives a
        // list's mouse events.
        const QRect r = list->visualItemRect(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
        settle();
    }
    /// Opens a shipped piece through the browser as a user would.
    void openPiece(const QString& name) {
        click("openButton");
        OpenFileViewController* b = browser();
        QVERIFY(b);
        QListWidget* list = b->fretlightTableView();
        int row = -1;
        // Rows carry a prefix before the name (as "1 Handed Over" further down), so a row matches
        // by ending in a space and the name; with several matches the last one wins.
        for (int i = 0; i < list->count(); ++i) {
            if (list->item(i)->text().endsWith(" " + name)) {
                row = i;
            }
        }
        QVERIFY2(row >= 0, qPrintable(name));
        clickRow(list, row);
        // The browser's title must already show the picked piece before OK, which proves selecting
        // read its details.
        QCOMPARE(b->titleText(), name);
        QTest::mouseClick(b->okButton(), Qt::LeftButton);
        settle();
    }
    static void save(QWidget* w, const QString& file) {
        // VELTANO_SCREENSHOT_DIR is given at build time; the folder is made when missing.
        const QString dir = QStringLiteral(VELTANO_SCREENSHOT_DIR);
        QDir().mkpath(dir);
        QVERIFY(w->grab().toImage().save(dir + "/" + file));
    }

    // Members are destroyed in reverse order, so the screen goes before the engine and the world
    // it uses.
    FretboardWorld world;
    std::shared_ptr<AudioEngine> engine = AudioEngine::offline(1000.0);
    std::unique_ptr<ImproviserViewController> screen;
};

} // namespace

class JamScreenTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        // Standard paths point at test locations, so the user's own files stay out of the tests.
        QStandardPaths::setTestModeEnabled(true);
        // Points the application at the resource folder the shipped pieces are read from.
        qputenv("VELTANO_RESOURCES", VELTANO_RESOURCES_DIR);
        Theme::apply(*qobject_cast<QApplication*>(QCoreApplication::instance()));
        // Playing needs a bank, so without one every test is skipped rather than failed.
        if (!SoundFontNode::isSoundFont(kBank)) {
            QSKIP("no General MIDI bank");
        }
    }

    void playsAShippedPieceFromTheBrowserWithItsScaleOnTheNeck() {
        JamScreen s;
        QVERIFY(!s.screen->player().playing());
        s.openPiece("Blues in A");
        // OK has closed the browser.
        QVERIFY(!s.screen->openFilePopover());
        QCOMPARE(s.screen->titleText(), QString("Blues in A"));
        QCOMPARE(s.screen->rootKeyString(), std::string("A"));
        QCOMPARE(s.screen->scaleText(), QString("Blues"));
        QCOMPARE(s.world.shared->selection().scaleType(), std::string("Blues"));
        QVERIFY(s.screen->scalePositions().size() > 1);
        // Fixed scales show the whole neck.
        QCOMPARE(s.screen->currentlySelectedScale(), int(s.screen->scalePositions().size()) - 1);
        QVERIFY(s.screen->tempoText().startsWith("96 BPM"));

        // Space starts playing; three display frames give the player time to start.
        QTest::keyClick(s.screen.get(), Qt::Key_Space);
        s.frames(3);
        QVERIFY(s.screen->player().playing());
        QCOMPARE(s.screen->chordText(), QString("A 7"));
        s.frames(150); // 2.5 s at 96 bpm: one measure
        QVERIFY2(s.screen->positionText().startsWith("Bar 2"),
                 qPrintable(s.screen->positionText()));
        QVERIFY(s.screen->positionText().contains("00:03 / 01:00"));
        JamScreen::save(s.screen.get(), "jam-screen-blues-scale.png");

        // Three measures forward: the fifth measure's D7 is applied by the seek, nothing bursts.
        for (int i = 0; i < 3; ++i) {
            // Each Right moves one measure; from the second measure, three steps land on the
            // fifth.
            QTest::keyClick(s.screen.get(), Qt::Key_Right);
            s.settle();
        }
        s.frames(2);
        QVERIFY2(s.screen->positionText().startsWith("Bar 5"),
                 qPrintable(s.screen->positionText()));
        QCOMPARE(s.screen->chordText(), QString("D 7"));
        QVERIFY(s.screen->player().voices().playingCount() < 12);

        // Into C with the key wheel: up three semitones; the chord shows in the new key.
        s.screen->keyWheel()->setFocus();
        // Typing "C" turns the wheel to C; from A that is up three semitones (A♯, B, C), the note
        // modifier.
        QTest::keyClicks(s.screen->keyWheel(), "C");
        s.settle();
        QCOMPARE(s.screen->rootKeyString(), std::string("C"));
        QCOMPARE(s.screen->player().noteModifier(), 3);
        // One more measure forward, to the sixth; its chord shows shifted into the new key.
        QTest::keyClick(s.screen.get(), Qt::Key_Right);
        s.settle();
        s.frames(2);
        QCOMPARE(s.screen->chordText(), QString("F 7")); // D7 three semitones up

        // Chords on the neck instead of the scale.
        QTest::mouseClick(s.screen->findChild<QPushButton*>("modeChords"), Qt::LeftButton);
        s.settle();
        QCOMPARE(s.screen->displayMode(), int(ImproviserViewController::Chords));
        // Left goes back one measure with chords on the neck, for the picture.
        QTest::keyClick(s.screen.get(), Qt::Key_Left);
        s.settle();
        s.frames(2);
        s.settle();
        JamScreen::save(s.screen.get(), "jam-screen-blues-chords.png");

        // Back to the piece's key with a click on the key label; then stop.
        s.click("keyButton");
        // The key label click puts the modifier back to 0, the piece's own key.
        QCOMPARE(s.screen->player().noteModifier(), 0);
        s.click("stopButton");
        QVERIFY(!s.screen->player().playing());
        // Stop also releases the Play button.
        QVERIFY(!s.screen->button("playButton")->isChecked());
    }

    void theScaleOptionsShowTheirTextsWholeAtTheDefaultWindowSize() {
        // The tool area of a main window at its default size.
        JamScreen s;
        // The width check after this shows the panel accepts that size.
        s.screen->resize(1184, 640);
        s.settle();
        QCOMPARE(s.screen->width(), 1184); // the panel's minimum fits
        // The widest font a wheel row is painted in, so every text is measured at its largest.
        QFont bold = Theme::textFont(11);  // a selected row's font
        bold.setBold(true);
        const QFontMetrics metrics(bold);
        auto* position = s.screen->findChild<PickerWheel*>("positionWheel");
        QVERIFY(position);
        const QStringList positions = position->property("rowTexts").toStringList();
        QVERIFY(positions.contains("Whole Neck"));
        QVERIFY(positions.contains("Position 1"));
        // Every row text of each wheel must fit with 3 px to spare each side: a text 94 px wide
        // needs a wheel at least 100 px wide.
        for (const char* name : {"keyWheel", "scaleWheel", "positionWheel"}) {
            auto* wheel = s.screen->findChild<PickerWheel*>(name);
            QVERIFY2(wheel, name);
            const QStringList texts = wheel->property("rowTexts").toStringList();
            QVERIFY2(!texts.isEmpty(), name);
            for (const QString& t : texts) {
                // 3 px clear each side of the text, as the rows are painted.
                QVERIFY2(metrics.horizontalAdvance(t) + 6 <= wheel->width(),
                         qPrintable(QString(name) + " \"" + t + "\""));
            }
        }
        // The buttons beside the position wheel must fit their text with 8 px to spare.
        for (QPushButton* b : position->parentWidget()->findChildren<QPushButton*>()) {
            QVERIFY2(b->fontMetrics().horizontalAdvance(b->text()) + 8 <= b->width(),
                     qPrintable(b->text()));
        }
        JamScreen::save(s.screen.get(), "jam-1184.png");
    }

    void pausesTheTempoAndTheLoop() {
        JamScreen s;
        s.openPiece("Waltz in G");
        QCOMPARE(s.screen->rootKeyString(), std::string("G"));
        // The tempo factor snaps to the piece's tempo within 5 %, and a click halves it.
        s.screen->tempoSlider()->setValue(97);
        QCOMPARE(s.screen->tempoSlider()->value(), 100);
        s.click("tempoFactorButton");
        QCOMPARE(s.screen->tempoSlider()->value(), 50);
        // Half speed shows 72 BPM.
        QVERIFY(s.screen->tempoText().startsWith("72 BPM"));
        s.click("tempoFactorButton");
        // A second click goes back to the full factor.
        QCOMPARE(s.screen->player().tempoFactor(), 1.0);
        // A loop over the second half, repeated.
        s.screen->loopStartSlider()->setValue(500);
        s.click("repeatButton");
        QVERIFY(s.screen->player().repeat());
        QCOMPARE(s.screen->player().loopStart(), s.screen->player().totalLength() / 2);
        s.click("playButton");
        s.frames(2);
        // Playing starts at or after the loop start, not at the beginning.
        QVERIFY(s.screen->player().position() >= s.screen->player().loopStart());
        s.click("pauseButton");
        QVERIFY(s.screen->player().paused());
        // Pause silences the voices at once.
        QCOMPARE(s.screen->player().voices().volume(), 0.0f);
        const auto at = s.screen->player().position();
        // Half a second of frames with no movement shows the clock held.
        s.frames(30);
        QCOMPARE(s.screen->player().position(), at);
        s.click("pauseButton");
        s.frames(30);
        // Pause again resumes, with the volume back to full.
        QVERIFY(s.screen->player().position() > at);
        QCOMPARE(s.screen->player().voices().volume(), 1.0f);
    }

    void theSharedPopoversPauseThePieceAndTheTrackListKeepsIt() {
        JamScreen s;
        // Registers the metronome service so the metronome popover can open.
        registerMetronomeService(*s.world.shared, nullptr);
        s.openPiece("Waltz in G");
        struct Opener {
            const char* name;
            std::function<void(ImproviserViewController&)> open;
        };
        // Each opener is called twice in a round: once to open its popover, once to close it.
        const Opener openers[] = {
            {"tuner", [](ImproviserViewController& v) { v.showTunerPopover(); }},
            {"metronome", [](ImproviserViewController& v) { v.toggleMetronome(); }},
            {"settings", [](ImproviserViewController& v) { v.showSettingsPopover(); }},
            {"instrument", [](ImproviserViewController& v) { v.toggleInstrumentSelection(); }},
        };
        for (const auto& o : openers) {
            // Each round starts from stopped, since the previous round ends with Stop.
            s.click("playButton");
            s.frames(2);
            QVERIFY2(s.screen->player().playing() && !s.screen->player().paused(), o.name);
            o.open(*s.screen);
            s.settle();
            // Opening the popover pauses rather than stops: playing stays true, paused becomes
            // true and the Pause button shows it.
            QVERIFY2(s.screen->player().playing() && s.screen->player().paused(), o.name);
            QVERIFY2(s.screen->button("pauseButton")->isChecked(), o.name);
            const auto at = s.screen->player().position();
            s.frames(10);
            // Ten frames later the position has not moved.
            QVERIFY2(s.screen->player().position() == at, o.name);
            o.open(*s.screen); // the same command closes it again
            s.settle();
            s.click("pauseButton"); // and Pause goes on from where it was
            QVERIFY2(!s.screen->player().paused(), o.name);
            s.click("stopButton");
        }
        // The track list is part of the piece: it plays on.
        s.click("playButton");
        s.click("tracksButton");
        // The track list leaves the piece playing, unpaused.
        QVERIFY(s.screen->player().playing() && !s.screen->player().paused());
    }

    void scalesAutoMovesThroughThePositionsEveryFewMeasures() {
        JamScreen s;
        // One measure per step, so the position moves at every bar line.
        s.world.shared->settings().setMeasuresPerScaleIncrement(1);
        s.openPiece("Dorian Vamp in E"); // 100 bpm: a measure lasts 2.4 s
        QCOMPARE(s.world.shared->selection().scaleType(), std::string("Dorian"));
        QTest::mouseClick(s.screen->findChild<QPushButton*>("modeScalesAuto"), Qt::LeftButton);
        s.settle();
        // Scales Auto starts at the first position.
        QCOMPARE(s.screen->currentlySelectedScale(), 0);
        s.click("playButton");
        // 150 frames are 2.5 s, past the 2.4 s first measure.
        s.frames(150); // into the second measure
        QCOMPARE(s.screen->currentlySelectedScale(), 1);
        // 294 frames in all are 4.9 s, past the second bar line at 4.8 s.
        s.frames(144); // into the third
        QCOMPARE(s.screen->currentlySelectedScale(), 2);
        JamScreen::save(s.screen.get(), "jam-screen-dorian-scales-auto.png");
        // Rewind steps one position back.
        s.click("rewindScaleButton");
        QCOMPARE(s.screen->currentlySelectedScale(), 1);
    }

    void theTrackListSwitchesTracksAtOnceAndCancelPutsThemBack() {
        JamScreen s;
        s.openPiece("Folk Tune in F");
        // Kept so the checks read the sequence itself and not the list's marks.
        const auto sequence = s.screen->sequence();
        s.click("tracksButton");
        QVERIFY(s.screen->trackListPopover());
        auto* list = qobject_cast<TrackListViewController*>(s.screen->trackListPopover()->panel());
        QVERIFY(list);
        QCOMPARE(list->trackData(), sequence->trackNames);
        QCOMPARE(list->trackData().size(), std::size_t(4)); // ukulele, bass, drums, melody
        // All tracks start on, so the click turns track 2 off in the sequence at once.
        s.clickRow(list->tableView(), 2);
        QVERIFY(!sequence->checkRow(2));
        QTest::keyClick(list->tableView(), Qt::Key_Space); // row 2 is current: on again
        QVERIFY(sequence->checkRow(2));
        // Row 0 is switched off too; Cancel must bring it back.
        s.clickRow(list->tableView(), 0);
        QVERIFY(!sequence->checkRow(0));
        JamScreen::save(list, "jam-track-list.png");
        QTest::mouseClick(list->cancelButton(), Qt::LeftButton);
        s.settle();
        // Row 2 was already on again, so only row 0 changes back.
        QVERIFY(sequence->checkRow(0));
        // OK keeps the switch.
        s.click("tracksButton");
        // The pointer is taken again from the reopened popover rather than reused.
        list = qobject_cast<TrackListViewController*>(s.screen->trackListPopover()->panel());
        s.clickRow(list->tableView(), 3);
        QTest::mouseClick(list->okButton(), Qt::LeftButton);
        s.settle();
        // OK leaves track 3 off.
        QVERIFY(!sequence->checkRow(3));
    }

    void theBrowserShowsDetailsAndCancelKeepsThePiece() {
        JamScreen s;
        s.openPiece("Minor Ballad in D");
        const auto sequence = s.screen->sequence();
        // The Inbox under the test home is where the browser looks for handed-over files.
        QDir().mkpath(s.world.home.path() + "/Inbox");
        // A shipped piece copied in under a .mid name becomes the one handed-over file.
        QVERIFY(QFile::copy(QStringLiteral(VELTANO_RESOURCES_DIR) + "/Improviser/Reggae in D.fli",
                            s.world.home.path() + "/Inbox/Handed Over.mid"));
        // The browser's folders come from VELTANO_HOME, which must equal the test world's home.
        QCOMPARE(qEnvironmentVariable("VELTANO_HOME"), s.world.home.path());
        QFile note(s.world.home.path() + "/Inbox/readme.txt");
        // An empty text file in the Inbox, which the list leaves out, so it holds one row.
        QVERIFY(note.open(QIODevice::WriteOnly));
        s.click("openButton");
        OpenFileViewController* b = s.browser();
        QVERIFY(b);
        // The browser opens on the piece in the player.
        QCOMPARE(b->titleText(), QString("Minor Ballad in D"));
        // detailText joins the details with "|".
        QVERIFY(b->detailText().contains("D Minor|72 bpm|4/4|00:53|A slow ballad"));
        QCOMPARE(b->myMIDITableView()->count(), 1);
        QCOMPARE(b->myMIDITableView()->item(0)->text(), QString("1 Handed Over"));
        s.clickRow(b->myMIDITableView(), 0);
        // Selecting in the Inbox list clears the selection of the shipped list.
        QVERIFY(b->fretlightTableView()->selectedItems().isEmpty());
        QCOMPARE(b->titleText(), QString("Handed Over"));
        JamScreen::save(b, "jam-file-browser.png");
        QTest::mouseClick(b->cancelButton(), Qt::LeftButton);
        s.settle();
        // The same sequence object: Cancel did not load the selected file.
        QCOMPARE(s.screen->sequence(), sequence);
        QCOMPARE(s.screen->titleText(), QString("Minor Ballad in D"));
    }

    void aFileThatCannotBeReadIsRefusedAndThePieceStaysADrumPartTakesItsKeySignature() {
        JamScreen s;
        s.openPiece("Dorian Vamp in E");
        const auto sequence = s.screen->sequence();
        const QString junk = s.world.home.path() + "/broken.mid";
        QFile f(junk);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A header for two tracks and a first track that promises 256 bytes: cut short.
        f.write(QByteArray::fromHex("4d546864000000060001000201e04d54726b00000100"));
        f.close();
        // The path the screen's file dialog answers with next.
        s.screen->setFileDialogAnswer(junk);
        s.click("openFileButton");
        // An unreadable file raises an alert while the loaded piece stays.
        QVERIFY(s.screen->errorAlert());
        QCOMPARE(s.screen->errorAlert()->text(), QString("Unable to open MIDI file."));
        QCOMPARE(s.screen->errorAlert()->windowTitle(), QString("Error"));
        QCOMPARE(s.screen->sequence(), sequence);
        QCOMPARE(s.screen->titleText(), QString("Dorian Vamp in E"));
        s.screen->errorAlert()->close();
        // A file with nothing pitched (a drum part) in E flat major: the key signature gives the
        // key.
        const QString drums = s.world.home.path() + "/drums.mid";
        QFile d(drums);
        QVERIFY(d.open(QIODevice::WriteOnly));
        d.write(QByteArray::fromHex("4d546864000000060000000100604d54726b00000012"
                                    "00ff5902fd00"
                                    "00992428"
                                    "60892400"
                                    "00ff2f00"));
        d.close();
        s.screen->setFileDialogAnswer(drums);
        s.click("openFileButton");
        // The title is the file name without its extension.
        QCOMPARE(s.screen->titleText(), QString("drums"));
        // With no pitched notes, the key comes from the file's key signature.
        QCOMPARE(s.screen->rootKeyString(), std::string("E♭"));
        // A picked file of another kind is passed over.
        const auto drumPart = s.screen->sequence();
        // A path that was never created and is not a MIDI file; the sequence stays the drum
        // part's.
        s.screen->setFileDialogAnswer(s.world.home.path() + "/notes.txt");
        s.click("openFileButton");
        QCOMPARE(s.screen->sequence(), drumPart);
    }
};

// QTEST_MAIN makes the application object that initTestCase casts to QApplication for the theme.
QTEST_MAIN(JamScreenTest)
#include "JamScreenTest.moc"
