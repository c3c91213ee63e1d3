// The note finder's key and scale picker, the song writer's chord-pattern picker and its key
// popover, driven with keys and clicks as a player would, and a picture of the popover.

#include "kit/tests/PopoverTestKit.h"

#include "notefinder/ui/ScaleAndKeyOnlyPickerView.h"
#include "platform/ManualMainQueue.h"
#include "platform/NotificationCenter.h"
#include "songs/ui/ChordPatternPickerControlView.h"
#include "songs/ui/KeyChangeViewController.h"

#include <QLabel>
#include <QSignalSpy>

using namespace veltano;
using namespace veltano::test;

namespace {

/// Clicks the middle of a wheel, where the selected row sits behind the band.
void clickBand(PickerWheel* w) {
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2));
}

struct KeyDelegate : KeyChangeDelegate {
    void keyChange(const std::string& key) override { calls.push_back("key " + key); }
    void keyChangeCancelled() override { calls.push_back("cancelled"); }
    std::vector<std::string> calls;
};

} // namespace

class PickerTest : public QObject {
    Q_OBJECT
    ManualClock clock;

private Q_SLOTS:
    void initTestCase() { PopoverWorld::installTheme(clock); }

    void keyAndScaleWheelsChooseAndTellOnceOnTheNextTurn_data() {
        QTest::addColumn<int>("component");
        QTest::addColumn<int>("startRepetition"); // the wheel starts on its first item there
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("expectedItem"); // -1: the last
        // Row 0 turned to row 1 chooses the second item and lands on it one repetition in.
        QTest::newRow("key down from row 0") << 0 << 0 << int(Qt::Key_Down) << 1;
        QTest::newRow("key up in the third repetition") << 0 << 2 << int(Qt::Key_Up) << -1;
        QTest::newRow("type down from row 0") << 1 << 0 << int(Qt::Key_Down) << 1;
    }
    void keyAndScaleWheelsChooseAndTellOnceOnTheNextTurn() {
        QFETCH(int, component);
        QFETCH(int, startRepetition);
        QFETCH(int, key);
        QFETCH(int, expectedItem);
        PopoverWorld world;
        NotificationCenter center;
        ManualMainQueue queue(world.clock);
        auto& sel = world.shared->selection();
        sel.setCurrentKey("D");
        sel.setScaleType("no such scale");
        sel.setCurrentlySelectedScale(1);
        std::vector<int> handed;
        ScaleAndKeyOnlyPickerView picker({world.shared->tables(),
                                          world.shared->settings(),
                                          sel,
                                          center,
                                          queue,
                                          {},
                                          [&](const Scale& s) { handed.push_back(s.keyNote()); }});
        picker.setPickerScales({Scale(0, 0, {}, 0), Scale(7, 0, {}, 0)});
        picker.resize(420, 240);
        picker.show();
        const int keys = picker.pickerNoteCount();
        const int types = picker.pickerScaleTypeCount();
        QVERIFY(keys >= 12 && types > 2);
        QCOMPARE(picker.wheel(0)->rowCount(), ScaleAndKeyOnlyPickerView::kRepeatedRows);
        // The wheels go to the selection on the next turn of the main queue: D ten repetitions
        // in, and the first scale type for a name that is none.
        QVERIFY(handed.empty());
        queue.runPending();
        const auto d = std::find(picker.pickerNotes().begin(), picker.pickerNotes().end(), "D");
        QCOMPARE(picker.selectedRowInComponent(0),
                 10 * keys + int(d - picker.pickerNotes().begin()));
        QCOMPARE(picker.selectedRowInComponent(1) % types, 0);
        QCOMPARE(handed, std::vector<int>{7});

        const int count = component == 0 ? keys : types;
        const int item = expectedItem < 0 ? count - 1 : expectedItem;
        int posted = 0;
        auto token = center.addObserver(ScaleAndKeyOnlyPickerView::kSelectedNewKey,
                                        [&](const Notification&) { ++posted; });
        PickerWheel* w = picker.wheel(component);
        w->selectRow(startRepetition * count, false);
        w->setFocus();
        QTest::keyClick(w, Qt::Key(key));
        QCOMPARE(posted, 0); // not before the next turn of the main queue
        queue.runPending();
        QCOMPARE(posted, 1);
        QCOMPARE(w->selectedRow(), count + item);
        if (component == 0) {
            QCOMPARE(sel.currentKey(), picker.pickerNotes()[std::size_t(item)]);
        } else {
            QCOMPARE(sel.scaleType(), picker.pickerScaleType()[std::size_t(item)]);
        }
        QCOMPARE(handed, (std::vector<int>{7, 7}));
        // A click on the band hands the owner the scale again and tells nobody.
        clickBand(w);
        queue.runPending();
        QCOMPARE(posted, 1);
        QCOMPARE(handed, (std::vector<int>{7, 7, 7}));
    }

    void chordPatternWheelPlaysWhatItStopsOn_data() {
        QTest::addColumn<QStringList>("patterns");
        QTest::addColumn<int>("startRow");
        QTest::addColumn<QStringList>("played"); // after a click on the band, then Down
        QTest::addColumn<int>("rowAfter");
        const QStringList four{"C  F  G  C ", "C  Am  F  G ", "C  G  Am  F ", "Am  F  C  G "};
        QTest::newRow("four patterns") << four << 12 << QStringList{four[0], four[1]} << 5;
        QTest::newRow("no patterns") << QStringList{} << 0 << QStringList{} << 1;
    }
    void chordPatternWheelPlaysWhatItStopsOn() {
        QFETCH(QStringList, patterns);
        QFETCH(int, startRow);
        QFETCH(QStringList, played);
        QFETCH(int, rowAfter);
        std::vector<std::string> list;
        for (const auto& p : patterns) {
            list.push_back(p.toStdString());
        }
        QStringList heard;
        ChordPatternPickerControlView picker(
            {[list] { return list; },
             [&](const std::string& p) { heard << QString::fromStdString(p); }});
        picker.resize(260, 240);
        picker.show();
        PickerWheel* w = picker.wheel(0);
        QCOMPARE(w->rowCount(), ChordPatternPickerControlView::kRepeatedRows);
        QCOMPARE(w->selectedRow(), startRow);
        QCOMPARE(QString::fromStdString(picker.lastSelection()), patterns.value(0));
        QVERIFY(heard.isEmpty()); // choosing the start plays nothing
        for (int row : {0, 1, 9999}) {
            QCOMPARE(picker.rowText(row, 0).isEmpty(), patterns.isEmpty());
        }
        clickBand(w); // plays the pattern again without turning the wheel
        QCOMPARE(w->selectedRow(), startRow);
        w->setFocus();
        QTest::keyClick(w, Qt::Key_Down);
        QCOMPARE(w->selectedRow(), rowAfter);
        QCOMPARE(heard, played);
    }

    void keyPopoverStepsRoundAndAnswersItsDelegate_data() {
        QTest::addColumn<QString>("startKey");
        QTest::addColumn<QString>("steps"); // '+' advance, '-' rewind
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("expectedKey"); // empty: the last key
        QTest::addColumn<QString>("answer");
        QTest::newRow("rewind from the first") << "C"
                                               << "-" << true << ""
                                               << "key";
        QTest::newRow("advance from the last") << ""
                                               << "+" << true << "C"
                                               << "key";
        QTest::newRow("there and back, cancelled") << "E"
                                                   << "++-" << false << "F"
                                                   << "cancelled";
        QTest::newRow("unknown key shows the first") << "H"
                                                     << "" << true << "C"
                                                     << "key";
    }
    void keyPopoverStepsRoundAndAnswersItsDelegate() {
        QFETCH(QString, startKey);
        QFETCH(QString, steps);
        QFETCH(bool, ok);
        QFETCH(QString, expectedKey);
        QFETCH(QString, answer);
        PopoverWorld world;
        const auto& names = world.shared->tables().noteNamesAll();
        KeyChangeViewController popover(world.shared->tables(), PopoverWorld::help());
        KeyDelegate delegate;
        popover.setDelegate(&delegate);
        QSignalSpy closed(&popover, &GenericPopoverViewController::closeRequested);
        popover.setChordType("Minor");
        popover.setKey(startKey.isEmpty() ? names.back() : startKey.toStdString());
        popover.show();
        for (const QChar c : steps) {
            click(&popover, c == '+' ? "advanceNote" : "rewindNote");
        }
        const std::string expected =
            expectedKey.isEmpty() ? names.back() : expectedKey.toStdString();
        QCOMPARE(popover.key(), expected);
        QCOMPARE(popover.primaryChordLabel()->text(),
                 (QString::fromStdString(expected) + "\nMINOR").toUpper());
        QTest::mouseClick(ok ? popover.okButton() : popover.cancelButton(), Qt::LeftButton);
        QCOMPARE(closed.count(), 1);
        const std::string call = answer == "key" ? "key " + expected : "cancelled";
        QCOMPARE(delegate.calls, std::vector<std::string>{call});
    }

    void keyPopoverPicture() {
        PopoverWorld world;
        KeyChangeViewController popover(world.shared->tables(), PopoverWorld::help());
        popover.setKey("F♯");
        popover.setChordType("Dominant 7th");
        popover.adjustSize();
        popover.show();
        QCOMPARE(popover.primaryChordLabel()->text(), QString("F♯\nDOMINANT 7TH"));
        savePicture(&popover, "key-popover");
    }
};

QTEST_MAIN(PickerTest)
#include "PickerTest.moc"
