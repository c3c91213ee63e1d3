// The comparison screen driven as a player would: the key and type wheels strum both instruments,
// each voicing wheel its own; each capo moves its own instrument's voicings; the second
// instrument is chosen in its own popover and retuned through the string tuner hook; stale
// searches are dropped; and pictures of the screen for review.

#include "comparison/ui/ChordOnlyPickerControlView.h"
#include "comparison/ui/ComparisonChordPickerControlView.h"
#include "comparison/ui/ComparisonViewController.h"
#include "kit/Popover.h"
#include "kit/tests/ScreenTestKit.h"
#include "shell/InstrumentSelectionViewController.h"
#include "tuner/ui/StringTunerPopover.h"

#include <QPushButton>
#include <QScrollArea>
#include <QtTest>

using namespace veltano;
using namespace veltano::test;

namespace {

struct Comparison : ScreenUnderTest<ComparisonViewController> {
    Comparison(const std::string& one, const std::string& two)
        : ScreenUnderTest<ComparisonViewController>(
              one, {1400, 1060},
              [two](VeltanoSharedData& shared) { shared.setCurrentInstrument2(two); }) {
        // Gives the second fretboard the same recording sound object as the first, so that
        // `strums()` sees both instruments in one stream.
        screen->fretboard2().model().setSound(world.sound);
        settle();
        // Drains whatever the screen played while it was being built. Each test then counts only
        // the strums its own steps cause.
        world.sound->take();
    }
    /// How many strums each instrument made since the last call: within a strum the delays
    /// grow string by string.
    std::map<std::string, int> strums() {
        // Counts strums for each instrument from one drained batch of scheduled notes. Every call
        // to `take()` empties the record, so each call reports only what happened since the
        // previous one.
        std::map<std::string, int> out;
        std::map<std::string, int> lastDelay;
        for (const ScheduleCall& n : scheduleCalls(world.sound->take())) {
            const auto last = lastDelay.find(n.instrument);
            // A strum starts when the instrument has no earlier note in the batch, or when the
            // delay stops growing. For example, Ukulele delays 0, 20, 40, 0, 20 count as 2: the
            // first 0 opens one strum and the later 0 opens another.
            if (last == lastDelay.end() || n.delayMs <= last->second) {
                ++out[n.instrument];
            }
            lastDelay[n.instrument] = n.delayMs;
        }
        return out;
    }
};

} // namespace

class ComparisonScreenTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { prepareScreenSuite(); }

    void theKeyWheelStrumsBothInstrumentsOnTheirOwnFretboards() {
        Comparison s("Ukulele", "Electric Guitar");
        QCOMPARE(frets(*s.screen->currentChord1()), std::string("0 0 0 3"));
        QCOMPARE(s.screen->currentChord2()->count(), 6);
        QCOMPARE(s.screen->fretboard2().model().instrument(), std::string("Electric Guitar"));
        auto* key = s.screen->keyPicker().wheel(ComparisonChordPickerControlView::Key);
        key->setFocus();
        // One step down on the key wheel moves to the next key row. The wheel then has to play
        // both instruments in that key.
        QTest::keyClick(key, Qt::Key_Down);
        s.settle();
        const std::string next = s.world.shared->currentKey();
        QVERIFY(next != "C");
        QCOMPARE(s.screen->chordLabel(), QString::fromStdString(next + " Major"));
        QCOMPARE(s.strums(), (std::map<std::string, int>{{"Electric Guitar", 1}, {"Ukulele", 1}}));
        QCOMPARE(s.screen->currentChord1()->keyNote() % 12,
                 s.screen->currentChord2()->keyNote() % 12);
        // A row outside the second repetition comes back to the same key inside it.
        QTest::keyClick(key, Qt::Key_Home);
        s.settle();
        const int count = s.screen->keyPicker().pickerNoteCount();
        // Home moves to row 0, which lies in the first repetition of the notes. The wheel moves it
        // to row `count`, where the same first note sits in the second repetition. The shared key
        // then becomes the front picker note.
        QCOMPARE(key->selectedRow(), count);
        QCOMPARE(s.world.shared->currentKey(), s.screen->keyPicker().pickerNotes().front());
    }

    void eachBandReplaysWhatItStandsFor() {
        Comparison s("Ukulele", "Electric Guitar");
        // Reselecting the current row plays it again without changing anything, which shows which
        // instruments each picker is bound to.
        s.screen->keyPicker().reselectRow(); // the key picker's band: both
        s.settle();
        QCOMPARE(s.strums(), (std::map<std::string, int>{{"Electric Guitar", 1}, {"Ukulele", 1}}));
        s.screen->voicingPicker2().reselectRow(); // a voicing band: that one only
        // No `settle()` is needed before this count, so the voicing picker's strum is recorded at
        // once.
        QCOMPARE(s.strums(), (std::map<std::string, int>{{"Electric Guitar", 1}}));
        auto* wheel1 = s.screen->voicingPicker1().wheel(0);
        wheel1->setFocus();
        QTest::keyClick(wheel1, Qt::Key_Down);
        s.settle();
        QCOMPARE(s.strums(), (std::map<std::string, int>{{"Ukulele", 1}}));
        // Stepping the first voicing wheel down plays only the ukulele. The current chord also
        // moves away from the first voicing in its list.
        QVERIFY(!s.screen->currentChord1()->isEqual(s.screen->chordArray1().front()));
    }

    void eachCapoMovesOnlyItsOwnInstrument() {
        Comparison s("Ukulele", "Electric Guitar");
        const auto before1 = s.screen->chordArray1();
        // A capo at fret 3 on the second fretboard's model is stored as `capoPosition2`. The first
        // instrument's capo stays below 1.
        s.screen->moveCapoPositionFromFretboard(3, &s.screen->fretboard2().model());
        s.settle();
        QCOMPARE(s.world.shared->selection().capoPosition2(), 3);
        QVERIFY(s.world.shared->capoPosition() < 1);
        QCOMPARE(s.strums(), (std::map<std::string, int>{{"Electric Guitar", 1}}));
        // Every voicing of the second instrument has each string either muted (negative) or at
        // fret 3 or higher, so nothing sits below the new capo.
        for (const Chord& c : s.screen->chordArray2()) {
            for (int i = 0; i < c.count(); ++i) {
                QVERIFY2(c.noteAtIndex(i) < 0 || c.noteAtIndex(i) >= 3, frets(c).c_str());
            }
        }
        // The first instrument's voicing list keeps its size and its first chord, so its search
        // was not rerun against the second capo.
        QCOMPARE(s.screen->chordArray1().size(), before1.size());
        QVERIFY(s.screen->chordArray1().front().isEqual(before1.front()));
        // The menu's capo of instrument 2, on and off again: instrument 1 stays silent.
        for (bool on : {true, false}) {
            s.screen->menuStringItemSelected("Instrument 2 Capo");
            s.settle();
            QCOMPARE(s.screen->fretboard2().model().capoVisible(), on);
            QCOMPARE(s.world.shared->selection().capoPosition2() > 0, on);
            QCOMPARE(s.strums(), (std::map<std::string, int>{{"Electric Guitar", 1}}));
        }
        // The capo of instrument 1 moves instrument 1 only.
        s.screen->moveCapoPositionFromFretboard(2, &s.screen->fretboard().model());
        // Moving the capo alone does not start a search here; the test calls `updateChordValues`
        // itself so the ukulele can be replaced and strummed.
        s.screen->updateChordValues(); // as the fretboard asks after a capo move
        s.settle();
        QCOMPARE(s.world.shared->capoPosition(), 2);
        QCOMPARE(s.strums(), (std::map<std::string, int>{{"Ukulele", 1}}));
    }

    void withNoVoicingNothingSoundsAndTheLastChordStays() {
        Comparison s("Ukulele", "Electric Guitar");
        const Chord last = *s.screen->currentChord2();
        // A chord type that no table knows gives the second instrument no voicings at all.
        s.world.shared->setChordType("No Such Chord");
        s.screen->selectedNewKey();
        s.settle();
        // With an empty result, the wheel shows no rows and nothing is played. `currentChord2`
        // keeps the chord it held before the failed search.
        QVERIFY(s.screen->chordArray2().empty());
        QCOMPARE(s.screen->voicingPicker2().wheel(0)->rowCount(), 0);
        QVERIFY(s.strums().empty());
        QVERIFY(s.screen->currentChord2()->isEqual(last));
    }

    void onlyTheLatestSearchOfEachInstrumentLands() {
        Comparison s("Ukulele", "Electric Guitar");
        s.world.shared->setCurrentKey("D");
        // Two searches for the second instrument start before either can finish, the first for D
        // and the second for E.
        s.screen->updateChordValues2();
        s.world.shared->setCurrentKey("E");
        s.screen->updateChordValues2();
        s.settle();
        // Only one strum lands, and its root is pitch class 4, which is E when C is 0. The search
        // for D was dropped, and no search is still pending once the queues settle.
        QCOMPARE(s.strums(), (std::map<std::string, int>{{"Electric Guitar", 1}}));
        QCOMPARE(s.screen->currentChord2()->keyNote() % 12, 4);
        QVERIFY(!s.screen->searchPending());
    }

    void theTuneButtonsOpenTheStringTunerOnTheirOwnInstrument() {
        Comparison s("Ukulele", "Electric Guitar");
        QTest::mouseClick(s.screen->tune2Button(), Qt::LeftButton);
        QVERIFY(s.screen->stringTuningPopover());
        // The tuner popover's panel is bound to the fretboard of the button that opened it: here
        // the second fretboard.
        auto* panel = qobject_cast<StringTunerPopover*>(s.screen->stringTuningPopover()->panel());
        QVERIFY(panel);
        QCOMPARE(panel->fretboard(), &s.screen->fretboard2());
        QTest::mouseClick(panel->downButton(0), Qt::LeftButton); // the guitar's low E down to E♭
        QTest::mouseClick(panel->okButton(), Qt::LeftButton);
        s.settle();
        QTRY_VERIFY(!s.screen->stringTuningPopover());
        QVERIFY(s.world.shared->selection().alternateTuning2());
        QVERIFY(!s.world.shared->selection().alternateTuning());
        // After one step down and OK, the guitar's first string reads 39. Only the second
        // instrument is flagged as alternate-tuned, and the ukulele's first string keeps 67.
        QCOMPARE(s.world.shared->engines().engine("Electric Guitar")->actualStringReferenceNote(0),
                 39);
        QCOMPARE(s.world.shared->engines().engine("Ukulele")->actualStringReferenceNote(0), 67);

        QTest::mouseClick(s.screen->tune1Button(), Qt::LeftButton);
        // The first tune button opens a tuner on the first fretboard. Cancel closes it without a
        // check on tuning.
        panel = qobject_cast<StringTunerPopover*>(s.screen->stringTuningPopover()->panel());
        QVERIFY(panel);
        QCOMPARE(panel->fretboard(), &s.screen->fretboard());
        s.screen->stringTuningPopover()->cancel();
        QTRY_VERIFY(!s.screen->stringTuningPopover());
    }

    void theSecondInstrumentHasItsOwnPopoverTuningAndFlag() {
        Comparison s("Ukulele", "Electric Guitar");
        QList<bool> tuner;
        // Replaces the tuner opener with a recorder. Both the menu item and the second tune button
        // must ask for the second instrument's tuner (`true`).
        s.screen->openStringTuner = [&tuner](bool second) { tuner << second; };
        s.screen->menuStringItemSelected("String Tuning Instrument 2");
        QTest::mouseClick(s.screen->tune2Button(), Qt::LeftButton);
        QCOMPARE(tuner, (QList<bool>{true, true}));
        // The tuner's answer for instrument 2 touches only instrument 2.
        s.screen->stringsRetuned(&s.screen->fretboard2(), true);
        s.settle();
        QVERIFY(s.world.shared->selection().alternateTuning2());
        QVERIFY(!s.world.shared->selection().alternateTuning());
        QCOMPARE(s.strums(), (std::map<std::string, int>{{"Electric Guitar", 1}}));

        QTest::mouseClick(s.screen->instrument2Button(), Qt::LeftButton);
        QVERIFY(s.screen->instrumentPopover2());
        auto* panel = qobject_cast<InstrumentSelectionViewController*>(
            s.screen->instrumentPopover2()->panel());
        QVERIFY(panel);
        // Choosing "Mandolin" and pressing OK in the second instrument's popover writes it to both
        // the shared data and the settings. It also reaches the second fretboard and the button
        // text, while the first instrument stays "Ukulele".
        panel->showInstrument("Mandolin");
        panel->okButtonPushed();
        s.settle();
        QTRY_VERIFY(!s.screen->instrumentPopover2());
        QCOMPARE(s.world.shared->currentInstrument2(), std::string("Mandolin"));
        QCOMPARE(s.world.shared->settings().currentInstrument2(), std::string("Mandolin"));
        QCOMPARE(s.screen->fretboard2().model().instrument(), std::string("Mandolin"));
        QCOMPARE(s.world.shared->currentInstrument(), std::string("Ukulele"));
        QVERIFY(s.screen->instrument2Button()->text().contains("Mandolin"));
        QCOMPARE(s.strums(), (std::map<std::string, int>{{"Mandolin", 1}}));
        QVERIFY(!s.world.shared->selection().alternateTuning2());
    }

    void bothNecksKeepTheirHeightInTheDefaultWindow() {
        // The tool area of the default 1200 × 760 window: the page scrolls, nothing overlaps.
        Comparison s("Electric Guitar", "Ukulele");
        // 1184 × 640 stands for the tool area given in the comment above. The screen is resized
        // directly rather than through a window.
        s.screen->resize(1184, 640);
        s.settle();
        auto* first = s.screen->findChild<QScrollArea*>("fretboardScroll");
        auto* second = s.screen->findChild<QScrollArea*>("fretboardScroll2");
        auto* page = s.screen->findChild<QWidget*>("comparisonPage");
        QVERIFY(first && second && page);
        // Each fretboard scroll area is shown at its full maximum height. It is not squeezed to
        // fit the window.
        QCOMPARE(first->height(), first->maximumHeight());
        QCOMPARE(second->height(), second->maximumHeight());
        QPushButton* middle = s.screen->instrument2Button();
        const QRect button(middle->mapTo(page, QPoint(0, 0)), middle->size());
        // The second instrument's button sits strictly between the two fretboards in page
        // coordinates, so nothing overlaps.
        QVERIFY(first->geometry().bottom() < button.top());
        QVERIFY(button.bottom() < second->geometry().top());
        QVERIFY(page->height() > s.screen->height()); // reached by scrolling
        QVERIFY(!s.picture("comparison-default-window").isEmpty());
    }

    void picturesOfTheComparisonScreen() {
        {
            // Each screen lives in its own block, so the first is destroyed before the second is
            // built.
            Comparison s("Ukulele", "Electric Guitar");
            QVERIFY(!s.picture("comparison-ukulele-guitar").isEmpty());
        }
        {
            Comparison s("Electric Guitar", "Ukulele");
            s.world.shared->setCurrentKey("A");
            s.world.shared->setChordType("Minor");
            // The key picker is refreshed after the key is set directly, so the wheel shows A.
            // Then `selectedNewKey` searches A Minor before the picture is taken.
            s.screen->keyPicker().refresh();
            s.screen->selectedNewKey();
            s.settle();
            QVERIFY(!s.picture("comparison-guitar-ukulele").isEmpty());
        }
    }
};

QTEST_MAIN(ComparisonScreenTest)
#include "ComparisonScreenTest.moc"
