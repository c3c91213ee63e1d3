// The rule by which a wheel's rows stand for its list (a row each, or the list repeated so the
// wheel turns endlessly) as a table of columns, the wheel's keys on it, and the cache of diagram
// pictures; then the note finder's key and scale picker, the song writer's chord-pattern picker
// and its key popover, driven with keys and clicks as a player would, and a picture of the
// popover.

#include "core/NotificationNames.h"
#include "kit/tests/PopoverTestKit.h"

#include "kit/DiagramCache.h"
#include "kit/PickerColumn.h"
#include "kit/PickerViewContainer.h"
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

using RowPairs = std::vector<std::pair<int, int>>;

/// A column with a list of `items`, what its rows show, where the picker puts an item and where
/// the wheel rests after the user chose a row. The numbers of the endless columns are those the
/// pickers use: the chord screen's keys (2 of 10000), the scale screens' keys (10 of 500), the
/// comparison screen's chord types (1 of 1000), the song writer's patterns (3 of 10000, blank rows
/// while empty).
struct ColumnCase {
    const char* name;
    PickerColumn column;
    int items;
    int rowCount;
    RowPairs rowToItem;   // row, the item it shows (-1: none)
    RowPairs itemToStart; // item, the row the picker shows it on
    RowPairs settles;     // row chosen, the row the wheel rests on
};

const std::vector<ColumnCase>& columnCases() {
    static const std::vector<ColumnCase> cases{
        {"plain, five items",
         PickerColumn(),
         5,
         5,
         {{0, 0}, {4, 4}, {5, -1}, {-1, -1}},
         {{0, 0}, {3, 3}},
         {{0, 0}, {3, 3}}},
        {"plain, empty", PickerColumn(), 0, 0, {{0, -1}}, {}, {{0, 0}}},
        {"twelve keys, start 2 of 10000",
         PickerColumn::endless(10000, 2),
         12,
         10000,
         {{0, 0}, {29, 5}, {9999, 3}, {10000, -1}, {-1, -1}},
         {{0, 24}, {5, 29}},
         {{29, 17}, {17, 17}, {12, 12}, {23, 23}, {5, 17}, {11, 23}, {24, 12}, {9999, 15}}},
        {"seventeen keys, start 10 of 500",
         PickerColumn::endless(500, 10),
         17,
         500,
         {{170, 0}, {186, 16}, {499, 6}},
         {{0, 170}, {16, 186}},
         {{186, 33}, {16, 33}, {17, 17}}},
        {"forty types, start 1 of 1000",
         PickerColumn::endless(1000, 1),
         40,
         1000,
         {{999, 39}, {40, 0}},
         {{0, 40}, {39, 79}},
         {{79, 79}, {0, 40}, {80, 40}}},
        {"four patterns, start 3 of 10000",
         PickerColumn::endless(10000, 3, true),
         4,
         10000,
         {{13, 1}, {12, 0}},
         {{0, 12}},
         {{13, 5}, {12, 4}, {7, 7}}},
        {"no patterns: blank rows",
         PickerColumn::endless(10000, 3, true),
         0,
         10000,
         {{0, -1}, {5, -1}},
         {{0, 0}},
         {{5, 5}}},
        {"empty endless list: no rows",
         PickerColumn::endless(500, 10),
         0,
         0,
         {{0, -1}},
         {{0, 0}},
         {{0, 0}}},
        {"a list of one",
         PickerColumn::endless(500, 10),
         1,
         500,
         {{0, 0}, {499, 0}, {500, -1}},
         {{0, 10}},
         {{10, 1}, {1, 1}, {0, 1}}},
        // Fewer rows than the start repetition needs: the last whole repetition.
        {"start past the rows",
         PickerColumn::endless(50, 10),
         12,
         50,
         {{41, 5}, {49, 1}},
         {{5, 41}},
         {{41, 17}, {49, 13}}},
        // A list longer than the rows: shown once, home is the only repetition.
        {"list longer than the rows",
         PickerColumn::endless(10, 2),
         12,
         12,
         {{11, 11}, {12, -1}},
         {{3, 3}},
         {{11, 11}, {0, 0}}},
    };
    return cases;
}

/// A picker of one endless wheel of names and one wheel of diagrams that counts what it is told
/// and what it paints.
class TwoWheelPicker : public PickerViewContainer {
public:
    explicit TwoWheelPicker(std::vector<std::string> names) {
        addNameColumn({.name = "Names", .width = 100, .rows = PickerColumn::endless(100, 2)},
                      [names] { return names; });
        addDiagramColumn(
            {.name = "Diagrams", .width = 200, .rowHeight = 62}, {}, [this] { return diagrams; },
            [this](const DiagramCache::Key& k) {
                painted.push_back(k.id);
                QPixmap p(k.size * k.ratio);
                p.setDevicePixelRatio(k.ratio);
                p.fill(Qt::white);
                return p;
            });
    }
    void setDiagrams(int count) {
        diagrams = count;
        reloadComponent(1);
    }

    int diagrams = 0;
    std::vector<int> painted;
    std::vector<std::pair<int, int>> chosen; // item, component

protected:
    void itemChosen(int item, int component) override { chosen.emplace_back(item, component); }
};

} // namespace

class PickerTest : public QObject {
    Q_OBJECT
    ManualClock clock;

private Q_SLOTS:
    void initTestCase() { PopoverWorld::installTheme(clock); }

    void columnMapsRowsToItemsAndBack_data() {
        QTest::addColumn<int>("index");
        for (std::size_t i = 0; i < columnCases().size(); ++i) {
            QTest::newRow(columnCases()[i].name) << int(i);
        }
    }
    void columnMapsRowsToItemsAndBack() {
        QFETCH(int, index);
        const ColumnCase& c = columnCases()[std::size_t(index)];
        PickerColumn column = c.column;
        column.setItemCount(c.items);
        QCOMPARE(column.rowCount(), c.rowCount);
        for (const auto& [row, item] : c.rowToItem) {
            QVERIFY2(column.itemAt(row) == item, qPrintable(QString("row %1").arg(row)));
        }
        for (const auto& [item, row] : c.itemToStart) {
            QVERIFY2(column.startRow(item) == row, qPrintable(QString("item %1").arg(item)));
            if (c.items > 0) {
                QCOMPARE(column.itemAt(row), item);
                // Where the picker puts an item, it has room to turn either way.
                QVERIFY(column.showsItem(row, item));
            }
        }
        for (const auto& [row, settled] : c.settles) {
            QVERIFY2(column.settledRow(row) == settled, qPrintable(QString("row %1").arg(row)));
            QCOMPARE(column.itemAt(settled), column.itemAt(row));
            if (c.items > 0) {
                QCOMPARE(column.homeRow(column.itemAt(row)), settled);
            }
        }
        // An endless wheel in its first repetition could not turn upwards.
        if (column.isEndless() && c.items > 0 && column.rowCount() >= 2 * c.items) {
            QVERIFY(!column.showsItem(0, 0));
            QVERIFY(column.showsItem(c.items, 0));
        }
    }

    void steppingPastEitherEndWrapsRound_data() {
        QTest::addColumn<int>("items");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("expected");
        QTest::newRow("one before the first") << 12 << -1 << 11;
        QTest::newRow("one past the last") << 12 << 12 << 0;
        QTest::newRow("twice round and one") << 12 << 25 << 1;
        QTest::newRow("back past the first twice") << 12 << -13 << 11;
        QTest::newRow("inside the list") << 12 << 7 << 7;
        QTest::newRow("a list of one, back") << 1 << -1 << 0;
        QTest::newRow("a list of one, on") << 1 << 5 << 0;
        QTest::newRow("empty list") << 0 << 1 << -1;
        QTest::newRow("empty list, back") << 0 << -1 << -1;
    }
    void steppingPastEitherEndWrapsRound() {
        QFETCH(int, items);
        QFETCH(int, index);
        QFETCH(int, expected);
        for (PickerColumn column : {PickerColumn(), PickerColumn::endless(500, 10)}) {
            column.setItemCount(items);
            QCOMPARE(column.wrap(index), expected);
        }
    }

    void wheelKeysFollowItsColumn_data() {
        QTest::addColumn<QString>("rule"); // plain, endless (2 of 100), blank (rows while empty)
        QTest::addColumn<int>("items");    // named A, B, C…
        QTest::addColumn<int>("startRow");
        QTest::addColumn<int>("key"); // 0: type `typed`
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("expectedRow");
        // Home and End span the repetition the wheel stands in.
        QTest::newRow("endless Home") << "endless" << 5 << 12 << int(Qt::Key_Home) << "" << 10;
        QTest::newRow("endless End") << "endless" << 5 << 12 << int(Qt::Key_End) << "" << 14;
        QTest::newRow("endless Up") << "endless" << 5 << 10 << int(Qt::Key_Up) << "" << 9;
        QTest::newRow("endless Page Down")
            << "endless" << 5 << 12 << int(Qt::Key_PageDown) << "" << 17;
        // Typing looks on through the repetition and round to its start.
        QTest::newRow("endless typing on") << "endless" << 5 << 12 << 0 << "d" << 13;
        QTest::newRow("endless typing round") << "endless" << 5 << 12 << 0 << "a" << 10;
        // A plain wheel stops at either end; Home and End span it all.
        QTest::newRow("plain Up at the top") << "plain" << 5 << 0 << int(Qt::Key_Up) << "" << 0;
        QTest::newRow("plain Down at the bottom")
            << "plain" << 5 << 4 << int(Qt::Key_Down) << "" << 4;
        QTest::newRow("plain End") << "plain" << 5 << 1 << int(Qt::Key_End) << "" << 4;
        QTest::newRow("plain typing round") << "plain" << 5 << 3 << 0 << "b" << 1;
        QTest::newRow("a list of one, Down") << "endless" << 1 << 2 << int(Qt::Key_Down) << "" << 3;
        QTest::newRow("blank rows turn") << "blank" << 0 << 0 << int(Qt::Key_Down) << "" << 1;
        QTest::newRow("blank rows, End") << "blank" << 0 << 0 << int(Qt::Key_End) << "" << 99;
    }
    void wheelKeysFollowItsColumn() {
        QFETCH(QString, rule);
        QFETCH(int, items);
        QFETCH(int, startRow);
        QFETCH(int, key);
        QFETCH(QString, typed);
        QFETCH(int, expectedRow);
        PickerWheel wheel;
        wheel.setColumn(rule == "plain"     ? PickerColumn()
                        : rule == "endless" ? PickerColumn::endless(100, 2)
                                            : PickerColumn::endless(100, 2, true));
        wheel.setItemCount(items);
        wheel.setRowText([&wheel](int row) {
            const int item = wheel.column().itemAt(row);
            return item < 0 ? QString() : QString(QChar('A' + item));
        });
        wheel.selectRow(startRow, false);
        QSignalSpy chosen(&wheel, &PickerWheel::rowSelected);
        if (key != 0) {
            QTest::keyClick(&wheel, Qt::Key(key));
        } else {
            QTest::keyClicks(&wheel, typed);
        }
        QCOMPARE(wheel.selectedRow(), expectedRow);
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.at(0).at(0).toInt(), expectedRow);
        QCOMPARE(wheel.selectedItem(), wheel.column().itemAt(expectedRow));
    }

    void aChoiceSettlesInTheHomeRepetitionAndTellsTheItem() {
        TwoWheelPicker picker({"A", "B", "C", "D", "E"});
        PickerWheel* names = picker.wheel(0);
        QCOMPARE(names->rowCount(), 100);
        picker.selectItem(3, 0, false);
        QCOMPARE(names->selectedRow(), 13); // two repetitions in
        QCOMPARE(picker.rowText(13, 0), QString("D"));
        // Down into the third repetition: the wheel rests on E in the second.
        QTest::keyClick(names, Qt::Key_Down);
        QCOMPARE(names->selectedRow(), 9);
        // Up stays inside it.
        QTest::keyClick(names, Qt::Key_Up);
        QCOMPARE(names->selectedRow(), 8);
        QCOMPARE(picker.chosen, (std::vector<std::pair<int, int>>{{4, 0}, {3, 0}}));
        // Showing an item the wheel already shows leaves it be; another goes to the start.
        picker.showItem(3, 0);
        QCOMPARE(names->selectedRow(), 8);
        picker.showItem(0, 0);
        QCOMPARE(names->selectedRow(), 10);
        // A diagram wheel has a row per diagram, numbered from 1.
        picker.setDiagrams(3);
        QCOMPARE(picker.wheel(1)->rowCount(), 3);
        QCOMPARE(picker.rowText(2, 1), QString("3"));
        picker.processSelectRow(2, 1);
        picker.processSelectRow(7, 1); // no such row: nothing is told
        QCOMPARE(picker.chosen.back(), std::make_pair(2, 1));
        QCOMPARE(picker.chosen.size(), std::size_t(3));
    }

    void diagramsArePaintedOncePerSizeAndRatio() {
        // Each step asks for a picture; `painted` says whether it had to be painted.
        struct Step {
            int id;
            QSize size;
            qreal ratio;
            bool painted;
            std::size_t kept;
        };
        const std::vector<Step> steps{
            {0, {100, 50}, 1.0, true, 1},
            {0, {100, 50}, 1.0, false, 1}, // the second request
            {1, {100, 50}, 1.0, true, 2},
            {1, {100, 50}, 1.0, false, 2},
            {0, {100, 50}, 2.0, true, 1}, // another ratio: the old pictures go
            {0, {120, 50}, 2.0, true, 1}, // another size
            {0, {120, 50}, 2.0, false, 1},
            {1, {100, 50}, 1.0, true, 1}, // back to the first size: painted again
        };
        std::vector<int> painted;
        DiagramCache cache([&](const DiagramCache::Key& k) {
            painted.push_back(k.id);
            QPixmap p(k.size * k.ratio);
            p.setDevicePixelRatio(k.ratio);
            return p;
        });
        std::size_t paints = 0;
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const Step& s = steps[i];
            const QPixmap& picture = cache.pixmap({s.id, s.size, s.ratio});
            paints += s.painted ? 1 : 0;
            QVERIFY2(painted.size() == paints, qPrintable(QString("step %1").arg(i)));
            QVERIFY2(cache.size() == s.kept, qPrintable(QString("step %1").arg(i)));
            QCOMPARE(picture.size(), s.size * s.ratio);
            QCOMPARE(picture.devicePixelRatio(), s.ratio);
        }
        cache.clear();
        cache.pixmap({1, {100, 50}, 1.0});
        QCOMPARE(painted.size(), paints + 1);
    }

    void aPickerPaintsEachDiagramOnceUntilItsListChanges() {
        TwoWheelPicker picker({"A"});
        picker.resize(320, 5 * 62);
        picker.show();
        picker.setDiagrams(3);
        picker.grab();
        std::vector<int> first = picker.painted;
        std::sort(first.begin(), first.end());
        QCOMPARE(first, (std::vector<int>{0, 1, 2}));
        picker.grab();
        QCOMPARE(picker.painted.size(), std::size_t(3)); // all from the cache
        picker.resize(360, 5 * 62);                      // wider rows: wider pictures
        picker.grab();
        QCOMPARE(picker.painted.size(), std::size_t(6));
        picker.setDiagrams(2); // a new list: painted afresh
        picker.grab();
        QCOMPARE(picker.painted.size(), std::size_t(8));
    }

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
        ScaleAndKeyOnlyPickerView picker({{world.shared->tables(), world.shared->settings(), sel},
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
        auto token =
            center.addObserver(notify::kSelectedNewKey, [&](const Notification&) { ++posted; });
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
