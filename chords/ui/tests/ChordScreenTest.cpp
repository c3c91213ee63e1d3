// The chord screen driven as a player would: wheels turned with keys, the mouse and clicks,
// voicings stepped through and strummed, Chord Detective on the fretboard and the keyboard, the
// capo, the instrument changed, and a picture of the screen for review.

#include "chords/ui/ChordsViewController.h"
#include "chords/ui/MainViewPickerControlView.h"
#include "core/NotificationNames.h"
#include "fretboard/FretboardView.h"
#include "kit/Popover.h"
#include "kit/tests/ScreenTestKit.h"
#include "metronome/MetronomeServices.h"
#include "tuner/ui/StringTunerPopover.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QtTest>

#include <set>

using namespace veltano;
using namespace veltano::test;

namespace {

/// How many strums the scheduled notes make: each strum's delays grow string by string.
int strumsIn(const std::vector<std::string>& notes) {
    int strums = 0;
    int last = -1;
    for (const auto& n : notes) {
        const int delay = std::stoi(n.substr(n.find('@') + 1));
        if (delay <= last || last < 0) {
            ++strums;
        }
        last = delay;
    }
    return strums;
}

/// One chord screen over the shipped tables, shown in a window.
struct ChordScreen {
    explicit ChordScreen(const std::string& instrument, const std::string& key = "C",
                         const std::string& type = "Major") {
        world.shared->setCurrentInstrument(instrument);
        world.shared->setCurrentKey(key);
        world.shared->setChordType(type);
        screen = std::make_unique<ChordsViewController>(*world.shared);
        screen->resize(1400, 720);
        screen->fretboard().model().setSound(world.sound);
        screen->show();
        screen->screenWillAppear();
        settle();
    }
    ~ChordScreen() { screen->screenWillDisappear(); }
    /// Runs searches and what they hand back until nothing is left.
    void settle() {
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::processEvents();
            const int ran = world.playQueue->runPending() + world.mainQueue->runPending();
            if (ran == 0 && !screen->searchPending()) {
                break;
            }
        }
    }
    PickerWheel* wheel(int component) { return screen->picker().wheel(component); }
    FretboardModel& board() { return screen->fretboard().model(); }
    /// The notes strummed since the last call, as scheduled ("60@30").
    std::vector<std::string> strum() {
        std::vector<std::string> out;
        for (const ScheduleCall& n : scheduleCalls(world.sound->take())) {
            out.push_back(std::to_string(n.note) + "@" + std::to_string(n.delayMs));
        }
        return out;
    }
    void touch(int string, int fret) {
        StringButton* b = board().stringButton(string, fret);
        QVERIFY(b);
        board().stringButtonTouchBegan(*b);
        board().touchEnded(std::nullopt);
    }
    FretboardWorld world;
    std::unique_ptr<ChordsViewController> screen;
};

} // namespace

class ChordScreenTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { prepareScreenSuite(); }

    void aChordOnTheWheelsIsWrittenAsPlayersWriteIt() {
        // D♭ minor on the wheels reads C♯ E G♯: no F♭ in its voicings' labels, its notes or on
        // the neck.
        ChordScreen s("Baritone Ukulele", "D♭", "Minor");
        std::set<std::string> labels;
        for (const Chord& c : s.screen->currentChordArray()) {
            labels.insert(c.name());
        }
        QCOMPARE(labels, (std::set<std::string>{"", "/E", "/G♯"}));
        QCOMPARE(s.screen->noteDetailsText(), QString("  1(C♯)    ♭3(E)    5(G♯)  "));
        QVERIFY(s.screen->currentChord().has_value());
        std::set<QString> titles;
        FretboardModel& board = s.board();
        for (int string = 0; string < 4; ++string) {
            const int fret = s.screen->currentChord()->noteAtIndex(string);
            if (fret >= 0) {
                titles.insert(QString::fromStdString(board.stringButton(string, fret)->title()));
            }
        }
        for (const QString& title : titles) {
            QVERIFY2(!title.contains("♭"), qPrintable(title));
        }
    }

    void theFirstVoicingIsStrummedWhenTheScreenShows() {
        ChordScreen s("Ukulele");
        QVERIFY(!s.screen->currentChordArray().empty());
        QCOMPARE(frets(s.screen->currentChordArray().front()), std::string("0 0 0 3"));
        QVERIFY(s.screen->currentChord().has_value());
        QCOMPARE(frets(*s.screen->currentChord()), std::string("0 0 0 3"));
        // G4 C4 E4 C5, 30 ms apart in string order.
        QCOMPARE(s.strum(), (std::vector<std::string>{"67@0", "60@30", "64@60", "72@90"}));
        QCOMPARE(s.wheel(MainViewPickerControlView::Voicing)->selectedRow(), 0);
        // Coming back to the screen strums its voicing once, not the old list and then the new.
        s.screen->screenWillDisappear();
        s.screen->screenWillAppear();
        s.settle();
        QCOMPARE(strumsIn(s.strum()), 1);
    }

    void wheelsChooseKeyAndTypeWithKeysMouseAndTyping() {
        ChordScreen s("Ukulele");
        s.world.sound->take();
        auto* key = s.wheel(MainViewPickerControlView::Key);
        key->setFocus();
        QTest::keyClick(key, Qt::Key_Down); // C → C♯
        s.settle();
        QCOMPARE(s.world.shared->currentKey(), std::string("C♯"));
        QVERIFY(!s.strum().empty());
        QTest::keyClick(key, Qt::Key_G); // typing a letter finds the next G
        s.settle();
        QCOMPARE(s.world.shared->currentKey(), std::string("G"));
        // A click on the row below the band turns the wheel one row.
        auto* type = s.wheel(MainViewPickerControlView::Type);
        const int before = type->selectedRow();
        QTest::mouseClick(type, Qt::LeftButton, {},
                          QPoint(type->width() / 2, type->height() / 2 + PickerWheel::kRowHeight));
        s.settle();
        QCOMPARE(type->selectedRow() % s.screen->picker().pickerChordTypeCount(),
                 (before + 1) % s.screen->picker().pickerChordTypeCount());
        QVERIFY(s.world.shared->chordType() != "Major");
        // The mouse wheel turns the type wheel back.
        QWheelEvent wheel(QPointF(10, 10), type->mapToGlobal(QPointF(10, 10)), {}, {0, 120},
                          Qt::NoButton, {}, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(type, &wheel);
        s.settle();
        QCOMPARE(s.world.shared->chordType(), std::string("Major"));
        QCOMPARE(frets(*s.screen->currentChord()), std::string("0 2 3 2"));
        // The repeated lists stay in their second repetition.
        const int count = s.screen->picker().pickerChordTypeCount();
        QVERIFY(type->selectedRow() >= count && type->selectedRow() < 2 * count);
    }

    void stepsThroughVoicingsWrappingAtBothEnds() {
        ChordScreen s("Ukulele");
        const auto& list = s.screen->currentChordArray();
        QVERIFY(list.size() > 2);
        s.screen->upButtonPushed(); // from the first to the last
        s.settle();
        QCOMPARE(frets(*s.screen->currentChord()), frets(list.back()));
        s.screen->downButtonPushed(); // from the last to the first
        s.settle();
        QCOMPARE(frets(*s.screen->currentChord()), frets(list.front()));
        s.screen->downButtonPushed();
        s.settle();
        QCOMPARE(frets(*s.screen->currentChord()), frets(list[1]));
        QCOMPARE(s.wheel(MainViewPickerControlView::Voicing)->selectedRow(), 1);
        s.world.sound->take();
        s.screen->playChordButtonPushed(); // the same voicing again
        s.settle();
        int sounding = 0;
        for (int i = 0; i < list[1].count(); ++i) {
            sounding += list[1].noteAtIndex(i) >= 0 ? 1 : 0;
        }
        QCOMPARE(s.strum().size(), static_cast<std::size_t>(sounding));
        s.screen->homeButtonPushed();
        s.settle();
        QCOMPARE(frets(*s.screen->currentChord()), frets(list.front()));
    }

    void anUnknownChordShowsAnEmptyListAndTheButtonsDoNothing() {
        ChordScreen s("Ukulele");
        int selected = 0;
        auto token = s.world.center.addObserver(notify::kChordSelected,
                                                [&](const Notification&) { ++selected; });
        s.world.shared->setChordType("No Such Chord");
        s.screen->updateChordValues();
        s.settle();
        QVERIFY(s.screen->currentChordArray().empty());
        for (auto press :
             {&ChordsViewController::playChordButtonPushed, &ChordsViewController::upButtonPushed,
              &ChordsViewController::downButtonPushed, &ChordsViewController::homeButtonPushed}) {
            (s.screen.get()->*press)();
        }
        s.settle();
        QCOMPARE(selected, 0);
        QVERIFY(s.screen->detectiveText().contains("No voicing"));
    }

    void onlyTheLatestSearchIsApplied() {
        ChordScreen s("Electric Guitar");
        s.world.sound->take();
        s.world.shared->setCurrentKey("D");
        s.screen->updateChordValues();
        s.world.shared->setCurrentKey("E");
        s.screen->updateChordValues();
        s.settle();
        // One strum, of E major.
        const auto notes = s.strum();
        QVERIFY(!notes.empty() && notes.size() <= 6);
        QCOMPARE(s.screen->currentChord()->keyNote() % 12, 4);
    }

    void aStrumSkipsMutedStringsAndFoldsTheMidiEcho() {
        ChordScreen s("Electric Guitar");
        s.world.shared->settings().setMidiMode(true);
        s.world.sound->take();
        // E major: E2 B2 E3 G♯3 B3 E4 (40 47 52 56 59 64).
        MutableIntArray e = MutableIntArray::filled(6, 0);
        for (int i : {1, 2}) {
            e.setIntAtIndexWithIndex(i, 2);
        }
        e.setIntAtIndexWithIndex(3, 1);
        s.screen->playNotes(e, false, &s.board(), 30);
        std::vector<std::string> midi;
        std::vector<std::string> scheduled;
        for (const auto& c : s.world.sound->take()) {
            (c.rfind("midi", 0) == 0 ? midi : scheduled).push_back(c);
        }
        QCOMPARE(midi, (std::vector<std::string>{"midi 40", "midi 47", "midi 44"}));
        QCOMPARE(scheduled.size(), std::size_t{6});
        QCOMPARE(scheduled.back(), std::string("schedule Electric Guitar 64 5 150"));
        // A muted string takes its turn but sounds nothing and sends nothing.
        e.setIntAtIndexWithIndex(0, -99);
        s.screen->playNotes(e, false, &s.board(), 30);
        const auto calls = s.world.sound->take();
        QCOMPARE(
            std::count_if(calls.begin(), calls.end(),
                          [](const std::string& c) { return c.find(" 40") != std::string::npos; }),
            0L);
        QCOMPARE(s.board().selectedNotes().intAtIndexWithIndex(0), -99);
    }

    void detectiveNamesWhatIsTouched_data() {
        QTest::addColumn<QString>("instrument");
        QTest::addColumn<QList<int>>("touches"); // string, fret pairs
        QTest::addColumn<QString>("name");
        // On the guitar, E G C with E lowest is C over E; C E G is plain C.
        QTest::newRow("guitar C/E")
            << "Electric Guitar" << QList<int>{1, 7, 2, 5, 3, 5} << "C/E"; // E3 G3 C4
        QTest::newRow("guitar C") << "Electric Guitar" << QList<int>{1, 3, 2, 2, 3, 0}
                                  << "C"; // C3 E3 G3
        QTest::newRow("ukulele G") << "Ukulele" << QList<int>{0, 0, 1, 2, 2, 3, 3, 2} << "G";
    }
    void detectiveNamesWhatIsTouched() {
        QFETCH(QString, instrument);
        QFETCH(QList<int>, touches);
        QFETCH(QString, name);
        ChordScreen s(instrument.toStdString());
        s.screen->toggleNoteDetectionMode();
        QVERIFY(s.screen->chordDetectorOn());
        QCOMPARE(s.screen->detectiveText(), QString("Chord Detective On"));
        for (qsizetype i = 0; i + 1 < touches.size(); i += 2) {
            s.touch(touches[i], touches[i + 1]);
        }
        const QString text = s.screen->detectiveText();
        QVERIFY2(text.startsWith(name + " ") || text == name, qPrintable(text));
        QVERIFY(!text.startsWith(name + "/") || name.contains('/'));
        // Leaving the detective moves the picker to the chord found and strums it once.
        s.world.sound->take();
        s.screen->toggleNoteDetectionMode();
        s.settle();
        QVERIFY(!s.screen->chordDetectorOn());
        QCOMPARE(QString::fromStdString(s.world.shared->currentKey()), name.section('/', 0, 0));
        QCOMPARE(strumsIn(s.strum()), 1);
    }

    void keyboardDetectiveTakesTheLowestKeyAsTheBass() {
        ChordScreen s("Piano");
        s.screen->toggleNoteDetectionMode();
        // E4, C5, G4 pressed in that order: C major over E.
        for (int note : {64, 72, 67}) {
            PianoKey* key = s.board().pianoKey(note);
            QVERIFY(key);
            s.screen->keyBoardKeyDown(key);
        }
        QVERIFY2(s.screen->detectiveText().startsWith("C/E"),
                 qPrintable(s.screen->detectiveText()));
        s.screen->changeOctave(3);
        s.screen->changeOctave(3);
        QCOMPARE(s.screen->octave(), 4);
        QCOMPARE(s.screen->noteDetailsText(), QString("+4"));
    }

    void theCapoTurnsTheToneButtonIntoTheTransposerAndVoicingsFollow() {
        ChordScreen s("Ukulele");
        QCOMPARE(s.screen->optionsCaption(), QString("CHORD TONES"));
        s.screen->moveCapoPositionFromFretboard(2, &s.board());
        s.screen->updateAfterCapoMove(&s.board());
        s.settle();
        QVERIFY(s.screen->chordTransposeOptionEnabled());
        QCOMPARE(s.screen->optionsCaption(), QString("TRANSPOSER"));
        // No voicing of C uses a fret behind the capo.
        for (const Chord& c : s.screen->currentChordArray()) {
            for (int i = 0; i < c.count(); ++i) {
                QVERIFY2(c.noteAtIndex(i) < 0 || c.noteAtIndex(i) >= 2, frets(c).c_str());
            }
        }
        // The transposer names shapes relative to the capo: the C shape sounds D.
        s.screen->togglechordTransposerAndToneButton();
        s.settle();
        QCOMPARE(frets(s.screen->currentChordArray().front()), std::string("2 2 2 5"));
    }

    void anotherInstrumentShowsItsOwnVoicings() {
        ChordScreen s("Ukulele");
        s.screen->instrumentSelected("Electric Guitar");
        s.settle();
        QCOMPARE(s.board().instrument(), std::string("Electric Guitar"));
        QCOMPARE(s.screen->currentChordArray().front().count(), 6);
        QCOMPARE(s.world.shared->settings().currentInstrument(), std::string("Electric Guitar"));
    }

    void theInstrumentButtonAndTheSettingsItemOpenTheirPopovers() {
        ChordScreen s("Ukulele");
        QVERIFY(s.screen->instrumentButton()->text().contains("Ukulele"));
        QTest::mouseClick(s.screen->instrumentButton(), Qt::LeftButton);
        QVERIFY(s.screen->instrumentPopover());
        auto* panel = qobject_cast<InstrumentSelectionViewController*>(
            s.screen->instrumentPopover()->panel());
        QVERIFY(panel);
        panel->showInstrument("Electric Guitar");
        panel->okButtonPushed();
        s.settle();
        QTRY_VERIFY(!s.screen->instrumentPopover());
        QCOMPARE(s.board().instrument(), std::string("Electric Guitar"));
        QVERIFY(s.screen->instrumentButton()->text().contains("Electric Guitar"));
        QCOMPARE(s.screen->currentChordArray().front().count(), 6);

        s.screen->menuStringItemSelected("Settings");
        QVERIFY(s.screen->settingsPopover());
        s.screen->settingsPopover()->cancel();
        QTRY_VERIFY(!s.screen->settingsPopover());
        s.screen->menuStringItemSelected("Instrument List Selection");
        QVERIFY(s.screen->instrumentListPopover());
        s.screen->instrumentListPopover()->cancel();
        QTRY_VERIFY(!s.screen->instrumentListPopover());

        registerMetronomeService(*s.world.shared, nullptr);
        s.screen->menuStringItemSelected("Metromome");
        QVERIFY(s.screen->metronomePopover());
        s.screen->metronomePopover()->cancel(); // as minimise: a playing metronome goes on
        QTRY_VERIFY(!s.screen->metronomePopover());

        // Opening the tuner stops a playing metronome: a click track drowns the string.
        const auto metronome = sharedMetronome(*s.world.shared);
        metronome->start();
        QVERIFY(metronome->playing());
        s.screen->menuStringItemSelected("Instrument Tuner");
        QVERIFY(s.screen->tunerPopover());
        QVERIFY(!metronome->playing());
        s.screen->tunerPopover()->cancel();
        QTRY_VERIFY(!s.screen->tunerPopover());
    }

    void theStringTuningItemRetunesTheFretboardsInstrument() {
        ChordScreen s("Ukulele");
        s.screen->menuStringItemSelected("String Tuning");
        QVERIFY(s.screen->stringTuningPopover());
        auto* panel = qobject_cast<StringTunerPopover*>(s.screen->stringTuningPopover()->panel());
        QVERIFY(panel);
        QCOMPARE(panel->fretboard(), &s.screen->fretboard());
        QTest::mouseClick(panel->downButton(0), Qt::LeftButton); // the high G down to F♯
        QTest::mouseClick(panel->okButton(), Qt::LeftButton);
        s.settle();
        QTRY_VERIFY(!s.screen->stringTuningPopover());
        QVERIFY(s.world.shared->selection().alternateTuning());
        QCOMPARE(s.world.shared->engines().engine("Ukulele")->actualStringReferenceNote(0), 66);
        // The same item again opens the popover on the stored shift; Reset and OK undo it.
        s.screen->menuStringItemSelected("String Tuning");
        panel = qobject_cast<StringTunerPopover*>(s.screen->stringTuningPopover()->panel());
        QCOMPARE(panel->shift(0), -1);
        QTest::mouseClick(panel->resetButton(), Qt::LeftButton);
        QTest::mouseClick(panel->okButton(), Qt::LeftButton);
        s.settle();
        QVERIFY(!s.world.shared->selection().alternateTuning());
        QCOMPARE(s.world.shared->engines().engine("Ukulele")->actualStringReferenceNote(0), 67);
    }

    void picturesOfTheChordScreen() {
        const QString dir = QDir::current().absoluteFilePath("pictures");
        QDir().mkpath(dir);
        {
            ChordScreen s("Ukulele");
            const QImage shot = s.screen->grab().toImage();
            QVERIFY(shot.save(dir + "/chord-screen-ukulele.png"));
            QCOMPARE(s.screen->detectiveText(), QString("C"));
        }
        {
            ChordScreen s("Electric Guitar");
            s.screen->toggleNoteDetectionMode();
            for (auto [string, fret] : {std::pair{1, 3}, {2, 2}, {3, 0}, {4, 1}}) {
                s.touch(string, fret);
            }
            QVERIFY(s.screen->detectiveText().startsWith("C"));
            QVERIFY(s.screen->grab().toImage().save(dir + "/chord-screen-guitar-detective.png"));
        }
    }
};

QTEST_MAIN(ChordScreenTest)
#include "ChordScreenTest.moc"
