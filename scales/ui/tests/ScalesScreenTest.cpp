// The scales screen driven as a player would: the key, type and position wheels, the modes
// stepped both ways, the scale played up, down and back and forth on the note pulse and the
// metronome's beats, the capo, the scale table, and pictures of the screen for review.

#include "core/NotificationNames.h"
#include "kit/Popover.h"
#include "kit/tests/ScreenTestKit.h"
#include "scales/ui/ScaleAndKeyPickerControlView.h"
#include "scales/ui/ScalesViewController.h"
#include "shell/ScaleTable.h"

#include <QPushButton>
#include <QtTest>

using namespace veltano;
using namespace veltano::test;

namespace {

using Screen = ScreenUnderTest<ScalesViewController>;

// Counts the sound calls that begin with "schedule " and drains the recorded log as it reads it,
// so each call only sees what happened since the previous take. rfind with position 0 matches only
// at the start of a call, never further in.
int scheduled(Screen& s) {
    int n = 0;
    for (const auto& c : s.world.sound->take()) {
        n += c.rfind("schedule ", 0) == 0 ? 1 : 0;
    }
    return n;
}

/// One pulse of the note timer, as the display link sends it.
void pulse(Screen& s) {
    // Settling after the post lets the screen handle the notification before the test reads the
    // sound log.
    s.world.center.post(notify::kPlayNote);
    s.settle();
}

} // namespace

class ScalesScreenTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QtTest runs this once, before the first test slot.
    void initTestCase() { prepareScreenSuite(); }

    void showsTheFirstPositionOfTheScaleAndItsNotes() {
        // A fresh ukulele screen opens on C Major at position 0 with the modes hidden, so the
        // current scale must equal the first entry of the position array.
        Screen s("Ukulele");
        QCOMPARE(s.screen->scaleName(), QString("C Major"));
        QVERIFY(!s.screen->currentScaleArray().empty());
        QVERIFY(s.screen->currentScale().has_value());
        QVERIFY(s.screen->currentScale()->isEqual(s.screen->currentScaleArray().front()));
        // Each note is written as degree(name), with two spaces between notes. Seven notes give a
        // last index of 6.
        QCOMPARE(s.screen->scaleNotes(), QString("1(C)  2(D)  3(E)  4(F)  5(G)  6(A)  7(B)"));
        QCOMPARE(s.screen->lastNoteOfScaleIndex(), 6);
        auto& picker = s.screen->scalePicker();
        // The position wheel has exactly one row per laid-out position of the scale.
        QCOMPARE(picker.wheel(ScaleAndKeyPickerControlView::Position)->rowCount(),
                 static_cast<int>(s.screen->currentScaleArray().size()));
        // With the modes hidden the mode is 0 and its buttons are off.
        QVERIFY(!s.screen->modePlusButton()->isEnabled());
        // The mode text is empty while the modes are hidden.
        QVERIFY(s.screen->modeText().isEmpty());
    }

    void wheelsChooseKeyTypeAndPosition() {
        Screen s("Ukulele");
        auto& picker = s.screen->scalePicker();
        auto* position = picker.wheel(ScaleAndKeyPickerControlView::Position);
        // The wheel needs focus for the key click to reach it. One Down moves the position from
        // row 0 to row 1.
        position->setFocus();
        QTest::keyClick(position, Qt::Key_Down);
        s.settle();
        QCOMPARE(s.world.shared->selection().currentlySelectedScale(), 1);
        QVERIFY(s.screen->currentScale()->isEqual(s.screen->currentScaleArray()[1]));

        // The modes are shown and moved to 1 here so the key change below can be seen to reset
        // them.
        s.screen->showScaleModesButtonPushed();
        s.screen->incrementMode();
        QCOMPARE(s.world.shared->selection().currentMode(), 1);
        // A new key goes back to the first mode and the first position.
        auto* key = picker.wheel(ScaleAndKeyPickerControlView::Key);
        key->setFocus();
        QTest::keyClick(key, Qt::Key_Down);
        s.settle();
        // One row down from C gives C♯.
        QCOMPARE(s.world.shared->currentKey(), std::string("C♯"));
        QCOMPARE(s.world.shared->selection().currentMode(), 0);
        QCOMPARE(s.world.shared->selection().currentlySelectedScale(), 0);
        QCOMPARE(position->selectedRow(), 0);
        QVERIFY(s.screen->scaleName().startsWith("C♯ Major"));
        const int keys = picker.pickerNoteCount();
        // The selected key row must fall in the second block of note rows, the range [keys,
        // 2*keys). For example, if pickerNoteCount were 12, the row would lie between 12 and 23.
        QVERIFY(key->selectedRow() >= keys && key->selectedRow() < 2 * keys);

        auto* type = picker.wheel(ScaleAndKeyPickerControlView::Type);
        const int types = picker.pickerScaleTypeCount();
        // The expected type is the row after the selected one, wrapping with % types, so the last
        // type is followed by the first.
        const std::string next =
            picker.pickerScaleType()[static_cast<std::size_t>((type->selectedRow() + 1) % types)];
        // Clicking one row height below the wheel's centre picks the row after the selected one.
        QTest::mouseClick(type, Qt::LeftButton, {},
                          QPoint(type->width() / 2, type->height() / 2 + type->rowHeight()));
        s.settle();
        // QVERIFY2 prints the type actually chosen when the check fails.
        QVERIFY2(s.world.shared->selection().scaleType() == next,
                 s.world.shared->selection().scaleType().c_str());
        QCOMPARE(s.screen->scaleName(), QString::fromStdString("C♯ " + next));
        QVERIFY(!s.screen->currentScaleArray().empty());
    }

    void modesStepThroughEveryNoteAndWrapBothWays() {
        Screen s("Ukulele");
        s.screen->showScaleModesButtonPushed();
        QVERIFY(s.screen->modePlusButton()->isEnabled());
        QCOMPARE(s.screen->modeText(), QString("Mode: Ionian"));
        // Going below mode 0 wraps to mode 6, the last of seven. Its local text counts from 1
        // ("Mode 7"), and its notes start at degree 7.
        s.screen->decrementMode(); // below the first: the last of seven
        QCOMPARE(s.world.shared->selection().currentMode(), 6);
        QCOMPARE(s.screen->modeText(), QString("Mode: Locrian"));
        QCOMPARE(s.screen->modeTextLocal(), QString("Mode 7"));
        QVERIFY(s.screen->scaleNotes().startsWith("7(B)"));
        QVERIFY(!s.screen->currentScaleArray().empty());
        s.screen->incrementMode(); // past the last: the first
        QCOMPARE(s.world.shared->selection().currentMode(), 0);
        QList<int> seen;
        // Fourteen minus clicks make two full cycles, so the expected list shows the wrap from 0
        // back to 6 twice.
        for (int i = 0; i < 14; ++i) {
            QTest::mouseClick(s.screen->modeMinusButton(), Qt::LeftButton);
            seen << s.world.shared->selection().currentMode();
        }
        QCOMPARE(seen, (QList<int>{6, 5, 4, 3, 2, 1, 0, 6, 5, 4, 3, 2, 1, 0}));
        // After the fourteen clicks the mode is 0. One plus click gives mode 1, whose notes start
        // at degree 2 and end with degree 1.
        QTest::mouseClick(s.screen->modePlusButton(), Qt::LeftButton);
        QCOMPARE(s.screen->scaleNotes(), QString("2(D)  3(E)  4(F)  5(G)  6(A)  7(B)  1(C)"));
        // Hiding the modes goes back to the key's own mode.
        s.screen->showScaleModesButtonPushed();
        QCOMPARE(s.world.shared->selection().currentMode(), 0);
        QVERIFY(s.screen->scaleNotes().startsWith("1(C)"));
    }

    void playsUpAndDownOnePulseOrBeatAtATime() {
        Screen s("Ukulele");
        // Draining the log first means the counts below see only calls made by this test.
        s.world.sound->take();
        QTest::mouseClick(s.screen->playButton(), Qt::LeftButton);
        QVERIFY(s.screen->playButton()->isChecked());
        // A seven-note scale queues at least 7 notes.
        const int notes = static_cast<int>(s.board().queuedScaleNotes().size());
        QVERIFY(notes >= 7);
        // A beat that is a rest plays nothing; any other beat or pulse plays one note.
        s.world.center.post(notify::kBeat, 3);
        s.settle();
        QCOMPARE(scheduled(s), 0);
        s.world.center.post(notify::kBeat, 1);
        s.settle();
        QCOMPARE(scheduled(s), 1);
        // The beat above already played the first queued note, so notes - 1 pulses finish the up
        // run, after which play unchecks itself. For example, with 8 queued notes that is 1 beat
        // plus 7 pulses.
        for (int i = 1; i < notes; ++i) {
            pulse(s);
        }
        QCOMPARE(scheduled(s), notes - 1);
        QVERIFY(!s.screen->playButton()->isChecked());
        // Once the run is over, a further pulse schedules nothing.
        pulse(s);
        QCOMPARE(scheduled(s), 0); // once only

        // Back and forth: the up run turns into a down run, and so on until stopped.
        QTest::mouseClick(s.screen->repeatButton(), Qt::LeftButton);
        QTest::mouseClick(s.screen->playButton(), Qt::LeftButton);
        for (int i = 0; i < notes; ++i) {
            pulse(s);
        }
        QVERIFY(!s.screen->playButton()->isChecked());
        QVERIFY(s.screen->reversePlayButton()->isChecked());
        for (int i = 0; i < notes; ++i) {
            pulse(s);
        }
        QVERIFY(s.screen->playButton()->isChecked());
        QVERIFY(!s.screen->reversePlayButton()->isChecked());
        // Draining the log before the stop lets the final count see only what follows it.
        s.world.sound->take();
        // Stop also clears the repeat mode and its button and empties the queue, so a later pulse
        // plays nothing.
        QTest::mouseClick(s.screen->stopButton(), Qt::LeftButton);
        QVERIFY(!s.world.shared->selection().repeatMode());
        QVERIFY(!s.screen->repeatButton()->isChecked());
        QVERIFY(!s.screen->playButton()->isChecked());
        QVERIFY(s.board().queuedScaleNotes().empty());
        pulse(s);
        QCOMPARE(scheduled(s), 0);
    }

    void theCapoAndTheInstrumentLayThePositionsOutAgain() {
        Screen s("Electric Guitar");
        // With the capo at fret 3 the positions are laid out again, so every value in the current
        // position must decode through fretOf to fret 3 or higher.
        s.screen->moveCapoPositionFromFretboard(3, &s.board());
        s.settle();
        QVERIFY(!s.screen->currentScaleArray().empty());
        for (const auto& set : s.screen->currentScale()->data()) {
            for (const auto v : set.values()) {
                QVERIFY2(Scale::fretOf(v) >= 3, qPrintable(QString::number(v)));
            }
        }
        // A capo position of -1 is passed in and stored exactly as given.
        s.screen->moveCapoPositionFromFretboard(-1, &s.board());
        s.settle();
        QCOMPARE(s.world.shared->capoPosition(), -1);
        // Another instrument lays the scale out on its own strings.
        s.screen->instrumentSelected("Ukulele");
        s.settle();
        QCOMPARE(s.board().instrument(), std::string("Ukulele"));
        QCOMPARE(s.screen->currentScale()->count(), 4);
        QVERIFY(s.screen->instrumentButton()->text().contains("Ukulele"));
    }

    // Each data row gives a key, a type and the 12 expected cells of the key row, from semitone 0
    // upward. An empty string marks a dimmed cell.
    void theScaleTableDimsWhatIsOutsideTheScale_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("notes"); // semitones 0 to 11, empty when dimmed
        QTest::addColumn<QString>("interval1");
        // C major names semitones 0, 2, 4, 5, 7, 9 and 11.
        QTest::newRow("C major") << "C"
                                 << "Major" << QStringList{"C", "",  "D", "",  "E", "F",
                                                           "",  "G", "",  "A", "",  "B"}
                                 << "";
        // The A minor pentatonic names semitones 0, 3, 5, 7 and 10 from A, giving A C D E G.
        QTest::newRow("A minor pentatonic")
            << "A"
            << "Minor Pentatonic"
            << QStringList{"A", "", "", "C", "", "D", "", "E", "", "", "G", ""} << "";
    }
    void theScaleTableDimsWhatIsOutsideTheScale() {
        QFETCH(QString, key);
        QFETCH(QString, type);
        QFETCH(QStringList, notes);
        Screen s("Ukulele");
        // The key and type are set on the shared data before the table is opened, so the table is
        // built from them.
        s.world.shared->setCurrentKey(key.toStdString());
        s.world.shared->selection().setScaleType(type.toStdString());
        // The menu item opens the scale table popover. Its panel is cast to ScaleTable so the test
        // can read the grid.
        s.screen->menuStringItemSelected("Scale Table");
        QVERIFY(s.screen->scaleTablePopover());
        auto* table = qobject_cast<ScaleTable*>(s.screen->scaleTablePopover()->panel());
        QVERIFY(table);
        const auto grid = table->grid();
        QCOMPARE(QString::fromStdString(grid[0].title),
                 QString("Scale Reference for %1 %2").arg(key, type));
        for (int c = 0; c < 12; ++c) {
            // Row 1 of the first grid holds the key's notes. Column 0 is skipped through c + 1, so
            // cells 1 to 12 map to semitones 0 to 11.
            const auto& cell = grid[0].rows[1][static_cast<std::size_t>(c + 1)];
            QCOMPARE(QString::fromStdString(cell.text), notes[c]);
            QCOMPARE(cell.dimmed, notes[c].isEmpty());
        }
        // The generic grid: degrees under the major scale's semitones, the rest dimmed.
        QStringList degrees;
        for (int c = 1; c <= 12; ++c) {
            // Row 2 of the second grid holds the scale degrees. Both data rows expect the same
            // degrees, so this grid does not follow the chosen key or type.
            degrees << QString::fromStdString(grid[1].rows[2][static_cast<std::size_t>(c)].text);
        }
        QCOMPARE(degrees,
                 (QStringList{"1", "", "2/9", "", "3", "4/11", "", "5", "", "6/13", "", "7"}));
        // The second grid has exactly 15 rows.
        QCOMPARE(grid[1].rows.size(), std::size_t{15});
        QVERIFY(grid[1].rows[4][2].dimmed);  // A♯/B♭ row, a semitone up: outside major
        QVERIFY(!grid[1].rows[4][3].dimmed); // a whole tone up
        QCOMPARE(QString::fromStdString(grid[1].rows[3][4].text), QString("C"));
        // QTRY_VERIFY keeps polling until the popover is gone, so the close does not have to
        // happen at once.
        s.screen->menuStringItemSelected("Scale Table"); // the same item closes it
        QTRY_VERIFY(!s.screen->scaleTablePopover());
    }

    void aFlatKeySpellsTheIntervalsFlat() {
        Screen s("Ukulele");
        s.world.shared->setCurrentKey("E♭");
        // The table is built directly on the ukulele engine. grid() is read after each key change
        // from this same object, so it reflects the key at the time of the call.
        ScaleTable table(*s.world.shared->engines().engine("Ukulele"), s.world.shared->tables(),
                         s.world.shared->selection(), {});
        const auto flat = table.grid()[0].rows[0];
        s.world.shared->setCurrentKey("E");
        const auto sharp = table.grid()[0].rows[0];
        // Cell 2 of row 0 differs between E♭ and E, and in the E♭ grid that cell carries a flat
        // sign.
        QVERIFY(flat[2].text != sharp[2].text);
        QVERIFY(QString::fromStdString(flat[2].text).contains("♭"));
    }

    void picturesOfTheScalesScreen() {
        {
            Screen s("Ukulele");
            // A non-empty result from picture is taken as a picture that was made.
            QVERIFY(!s.picture("scales-screen-ukulele").isEmpty());
        }
        {
            Screen s("Electric Guitar");
            s.world.shared->setCurrentKey("A");
            s.world.shared->selection().setScaleType("Minor Pentatonic");
            s.screen->showScaleModesButtonPushed();
            // The refresh and settle make the screen show the key and type that were set directly
            // on the shared data before the picture is taken.
            s.screen->refresh();
            s.settle();
            QVERIFY(!s.picture("scales-screen-guitar").isEmpty());
            s.screen->menuStringItemSelected("Scale Table");
            QVERIFY(s.screen->scaleTablePopover());
            auto* panel = s.screen->scaleTablePopover()->panel();
            // adjustSize fits the panel to its contents before grab, so the saved image holds the
            // whole table.
            panel->adjustSize();
            const QString dir = QDir::current().absoluteFilePath("pictures");
            QVERIFY(panel->grab().toImage().save(dir + "/scale-table.png"));
        }
    }
};

// QTEST_MAIN creates the application and runs every private slot as a test. The .moc include is
// needed because this Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(ScalesScreenTest)
#include "ScalesScreenTest.moc"
