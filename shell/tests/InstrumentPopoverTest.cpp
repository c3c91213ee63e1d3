// The instrument popover and the visible-instruments list driven as a user would: stepping
// through the visible instruments and woods with wrap-around, the width kept in range, the
// piano's fixed sound and "KEY WIDTH", OK storing through the catalogue with the effects reaching
// the player, Cancel and Escape storing nothing, an empty list refused, and the list's marks.

#include "kit/tests/PopoverTestKit.h"

#include "kit/Popover.h"
#include "kit/SevenSegmentPanel.h"
#include "kit/ValueDial.h"
#include "shell/InstrumentListViewController.h"
#include "shell/InstrumentSelectionViewController.h"

#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QSignalSpy>

using namespace veltano;
using namespace veltano::test;

namespace {

// Records each delegate callback as one line of text, so a test can compare the whole sequence
// with one QStringList. A selection reads "selected <name> board|none first|second". For example,
// OK on the banjo with no fretboard set and not the second instrument gives "selected Banjo none
// first".
struct RecordingDelegate : InstrumentSelectionPopoverDelegate {
    void instrumentSelected(const std::string& name, FretboardView* fretboard,
                            bool second) override {
        calls << QString("selected %1 %2 %3")
                     .arg(QString::fromStdString(name))
                     .arg(fretboard ? "board" : "none")
                     .arg(second ? "second" : "first");
    }
    // A cancel is recorded as the single word "cancelled", so the cancel tests expect exactly
    // {"cancelled"} and nothing before it.
    void instrumentSelectionCancelled() override { calls << "cancelled"; }
    QStringList calls;
};

// Sorted visible instruments of the shipped table.
const std::vector<std::string> kVisible = {
    "Acoustic Guitar",  "Banjo",           "Baritone Ukulele", "Bass Guitar",
    "Classical Guitar", "Electric Guitar", "Mandolin",         "Piano",
    "Ukulele"};

} // namespace

// Each test runs on the stage built by init and torn down by cleanup. The delegate and clock
// belong to the test object and outlive every stage, which is why init clears the delegate's call
// list.
class InstrumentPopoverTest : public QObject {
    Q_OBJECT
private:
    // Handed to the theme once in initTestCase; as a member of the test object it lasts longer
    // than every stage.
    ManualClock clock;
    std::unique_ptr<PopoverStage> stage;
    RecordingDelegate delegate;

    // The shared data belongs to the current stage's world, so it can only be reached between init
    // and cleanup.
    VeltanoSharedData& shared() { return *stage->world.shared; }

    // Builds the controller over the stage's catalogue, tables, selection, settings and players,
    // and wires in the recording delegate. The test presents it itself. A test that wants no
    // delegate clears it after this call.
    InstrumentSelectionViewController* makeSelection() {
        auto* c = new InstrumentSelectionViewController(shared().catalog(), shared().tables(),
                                                        shared().selection(), shared().settings(),
                                                        &shared().players(), PopoverWorld::help());
        c->setDelegate(&delegate);
        return c;
    }
    // The "instrumentName" label shows the name in capitals: "Ukulele" reads "UKULELE".
    QString nameShown(const QWidget* c) { return child<QLabel>(c, "instrumentName")->text(); }

private Q_SLOTS:
    void initTestCase() { PopoverWorld::installTheme(clock); }
    void init() {
        // A fresh 500×300 stage titled "Instrument" for every test, so the instruments changed by
        // one test do not reach the next.
        stage = std::make_unique<PopoverStage>(QSize(500, 300), "Instrument");
        delegate.calls.clear();
    }
    void cleanup() { stage.reset(); }

    // Ukulele is the last of the nine sorted visible names, at index 8. One advance wraps to index
    // 0 (Acoustic Guitar) and one rewind wraps back to 8. Nine advances go full circle and land on
    // index 8 again.
    void stepsThroughTheVisibleInstrumentsWithWrapAround() {
        shared().setCurrentInstrument("Ukulele");
        auto* c = makeSelection();
        Popover::present(c, stage->anchor);
        // instrumentNumber counts only the visible instruments, here the nine in kVisible.
        QCOMPARE(c->instrumentNumber(), static_cast<int>(kVisible.size()));
        QCOMPARE(c->instrument(), std::string("Ukulele"));
        QCOMPARE(nameShown(c), QString("UKULELE"));
        QVERIFY(!child<QLabel>(c, "instrumentPicture")->pixmap().isNull());
        click(c, "advanceInstrument"); // the last wraps to the first
        QCOMPARE(c->instrument(), kVisible.front());
        QCOMPARE(nameShown(c), QString("ACOUSTIC GUITAR"));
        click(c, "rewindInstrument"); // and back
        QCOMPARE(c->instrument(), kVisible.back());
        click(c, "advanceInstrument", static_cast<int>(kVisible.size()));
        QCOMPARE(c->instrument(), kVisible.back());
        QCOMPARE(c->instrumentIndex(), static_cast<int>(kVisible.size()) - 1);

        // An instrument that is not offered shows the first visible one.
        c->showInstrument("Tenor Banjo");
        // "Tenor Banjo" exists but is not among the visible names, so the index falls back to 0.
        QCOMPARE(c->instrumentIndex(), 0);
        QCOMPARE(c->instrument(), kVisible.front());
    }

    // "Bamboo" is not one of the table's woods, so the counter starts at 0 (Maple). Rewinding from
    // 0 wraps to 4 (Koa). Advancing returns to 0, and pressing the wood button moves on to 1
    // (RoseWood).
    void woodsWrapAndAnUnknownWoodShowsTheFirst() {
        // The table's woods in order: Maple, RoseWood, Ebony, Walnut, Koa.
        shared().catalog().setMaterial("Ukulele", "Bamboo");
        shared().setCurrentInstrument("Ukulele");
        auto* c = makeSelection();
        Popover::present(c, stage->anchor);
        QCOMPARE(c->fretMaterialCounter(), 0);
        QCOMPARE(c->material(), std::string("Maple"));
        click(c, "rewindMaterial");
        QCOMPARE(c->material(), std::string("Koa"));
        QCOMPARE(child(c, "materialButton")->text(), QString("KOA"));
        click(c, "advanceMaterial");
        click(c, "materialButton"); // the wood itself steps on too
        QCOMPARE(c->material(), std::string("RoseWood"));
        // The wood button carries a picture of the wood as its icon as well as its name.
        QVERIFY(!child(c, "materialButton")->icon().isNull());
        // Nothing is stored before OK.
        QCOMPARE(shared().instrument("Ukulele").material, std::string("Bamboo"));
    }

    // A display value d pairs with 16 − d frets shown. One wider gives 5 and 11 frets, and one
    // narrower gives 3 and 13. Twenty clicks are more than the 8 steps up to 12 or the 4 steps
    // down to 0, so those rows check that the width is clamped at 12 (4 frets) and at 0 (16 frets)
    // and does not wrap.
    void widthStaysInRangeAndOkStoresFourToSixteenFrets_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("clicks");
        QTest::addColumn<int>("display");
        QTest::addColumn<int>("frets");
        // The ukulele shows 12 frets: 16 - 12 = 4 on the display.
        QTest::newRow("one wider") << "incrementWidth" << 1 << 5 << 11;
        QTest::newRow("widest") << "incrementWidth" << 20 << 12 << 4;
        QTest::newRow("one narrower") << "decrementWidth" << 1 << 3 << 13;
        QTest::newRow("narrowest") << "decrementWidth" << 20 << 0 << 16;
    }
    // Checks that the number, the seven-segment panel and the "FRETS SHOWN" caption agree, then
    // that OK writes the frets count into the catalogue.
    void widthStaysInRangeAndOkStoresFourToSixteenFrets() {
        QFETCH(QString, button);
        QFETCH(int, clicks);
        QFETCH(int, display);
        QFETCH(int, frets);
        shared().setCurrentInstrument("Ukulele");
        auto* c = makeSelection();
        Popover::present(c, stage->anchor);
        // The starting value 4 is the ukulele's 12 frets shown (16 − 12).
        QCOMPARE(c->fretWidthDisplay(), 4);
        // Looks the button up by its object name from the data row and clicks it the given number
        // of times.
        click(c, button.toLatin1().constData(), clicks);
        QCOMPARE(c->fretWidthDisplay(), display);
        auto* panel = child<SevenSegmentPanel>(c, "widthDisplay");
        QCOMPARE(panel->displayValue(), QString::number(display));
        QCOMPARE(child<QLabel>(c, "widthLabel")->text(), QString("%1 FRETS SHOWN").arg(frets));
        QTest::mouseClick(c->okButton(), Qt::LeftButton);
        QCOMPARE(shared().instrument("Ukulele").fretsToDisplay, frets);
    }

    // The piano always plays its own sound: the checkbox is checked and disabled, and the push
    // handler called directly leaves the flag on.
    void pianoKeepsItsSoundAndSaysKeyWidth() {
        shared().setCurrentInstrument("Piano");
        auto* c = makeSelection();
        Popover::present(c, stage->anchor);
        QCOMPARE(c->widthCaption(), QString("KEY WIDTH"));
        // Only asks that some group box exists inside the controller, whatever its name.
        QCOMPARE(child<QGroupBox>(c, nullptr) != nullptr, true);
        QVERIFY(c->pianoSound());
        QVERIFY(child(c, "pianoSound")->isChecked());
        QVERIFY(!child(c, "pianoSound")->isEnabled());
        c->pianoSoundButtonPushed();
        QVERIFY(c->pianoSound());
        // The wood steppers are disabled on the piano.
        QVERIFY(!child(c, "rewindMaterial")->isEnabled()); // a piano has no fretboard wood

        // Piano sits at index 7 of the sorted names, so one advance reaches Ukulele at index 8.
        click(c, "advanceInstrument"); // Ukulele
        QCOMPARE(c->widthCaption(), QString("FRET WIDTH"));
        QVERIFY(!c->pianoSound());
        // On an instrument other than the piano the checkbox switches the piano sound on and off
        // with each click.
        click(c, "pianoSound");
        QVERIFY(c->pianoSound());
        click(c, "pianoSound");
        QVERIFY(!c->pianoSound());
    }

    // Changes the wood, the piano sound, the reverb and the distortion, then OK. The expectation
    // is that all of them are stored, the piano's player takes the effects at once, and the
    // delegate is told once.
    void okStoresReportsAndTheSoundTakesTheEffectsAtOnce() {
        shared().setCurrentInstrument("Banjo");
        const double reverbBefore = shared().instrument("Banjo").reverb;
        auto* c = makeSelection();
        QPointer<Popover> popover = Popover::present(c, stage->anchor);
        click(c, "advanceMaterial"); // RoseWood → Ebony
        click(c, "pianoSound");
        auto* reverb = child<ValueDial>(c, "reverb");
        reverb->setFocus();
        // The test expects the two PageUp presses together to add 0.2 to the stored reverb. End
        // drives the distortion to its top value, 1.0.
        QTest::keyClick(reverb, Qt::Key_PageUp);
        QTest::keyClick(reverb, Qt::Key_PageUp);
        auto* distortion = child<ValueDial>(c, "distortion");
        QTest::keyClick(distortion, Qt::Key_End);
        QTest::mouseClick(c->okButton(), Qt::LeftButton);

        const Instrument banjo = shared().instrument("Banjo");
        QCOMPARE(banjo.material, std::string("Ebony"));
        QVERIFY(banjo.pianoSound);
        const double expectedReverb = reverbBefore + 0.2;
        QCOMPARE(banjo.reverb, expectedReverb);
        QCOMPARE(banjo.distortion, 1.0);
        // The width buttons are not touched, so OK writes 15 frets back for the banjo.
        QCOMPARE(banjo.fretsToDisplay, 15);
        // With the piano sound on, the banjo plays through the piano's player.
        QVERIFY(stage->world.players.count("Piano"));
        // The player holds the values as float while the instrument holds a double, so the
        // expected reverb is cast before comparing.
        QCOMPARE(stage->world.players.at("Piano")->reverb, static_cast<float>(expectedReverb));
        QCOMPARE(stage->world.players.at("Piano")->distortion, 1.0f);
        QCOMPARE(delegate.calls, QStringList({"selected Banjo none first"}));
        // The popover closes once the delegate has been told of the selection.
        QVERIFY(!popover->isVisible());
    }

    // With no delegate, OK still stores the width (the mandolin's 12 frets shown become 11 after
    // one widening), but nothing closes the popover.
    void okWithoutADelegateStoresAndStaysOpen() {
        shared().setCurrentInstrument("Mandolin");
        auto* c = makeSelection();
        c->setDelegate(nullptr);
        QPointer<Popover> popover = Popover::present(c, stage->anchor);
        click(c, "incrementWidth");
        QTest::mouseClick(c->okButton(), Qt::LeftButton);
        QCOMPARE(shared().instrument("Mandolin").fretsToDisplay, 11);
        QVERIFY(popover->isVisible());
    }

    void cancelAndEscapeStoreNothing_data() {
        QTest::addColumn<bool>("escape");
        QTest::newRow("cancel button") << false;
        QTest::newRow("escape") << true;
    }
    // Runs once with the Cancel button and once with Escape. Three changes are made first. The
    // stored ukulele must compare equal to the copy taken before, and the delegate must receive
    // only "cancelled".
    void cancelAndEscapeStoreNothing() {
        QFETCH(bool, escape);
        shared().setCurrentInstrument("Ukulele");
        const Instrument before = shared().instrument("Ukulele");
        auto* c = makeSelection();
        QPointer<Popover> popover = Popover::present(c, stage->anchor);
        click(c, "advanceMaterial");
        click(c, "incrementWidth");
        click(c, "pianoSound");
        if (escape) {
            QTest::keyClick(c, Qt::Key_Escape);
        } else {
            QTest::mouseClick(c->cancelButton(), Qt::LeftButton);
        }
        QCOMPARE(shared().instrument("Ukulele"), before);
        QCOMPARE(delegate.calls, QStringList({"cancelled"}));
        QVERIFY(!popover->isVisible());
    }

    // setFretboardAndSecondary(nullptr, true) makes the controller read the second current
    // instrument before it is presented, and OK reports it as "second" with no fretboard.
    void theSecondInstrumentIsChosenAndReportedAsSuch() {
        shared().setCurrentInstrument2("Mandolin");
        auto* c = makeSelection();
        c->setFretboardAndSecondary(nullptr, true);
        QCOMPARE(c->instrument(), std::string("Mandolin"));
        Popover::present(c, stage->anchor);
        QTest::mouseClick(c->okButton(), Qt::LeftButton);
        QCOMPARE(delegate.calls, QStringList({"selected Mandolin none second"}));
    }

    // With every instrument hidden, the count is 0 and stepping either way stays at index 0. The
    // width buttons are disabled. OK opens a warning instead of calling the delegate or closing
    // the popover.
    void anEmptyListCannotBeConfirmed() {
        for (const std::string& name : shared().catalog().names()) {
            shared().catalog().setVisible(name, false);
        }
        const Instrument before = shared().instrument("Ukulele");
        auto* c = makeSelection();
        QPointer<Popover> popover = Popover::present(c, stage->anchor);
        QCOMPARE(c->instrumentNumber(), 0);
        QCOMPARE(nameShown(c), QString("NO VISIBLE INSTRUMENT"));
        click(c, "rewindInstrument");
        click(c, "advanceInstrument");
        QCOMPARE(c->instrumentIndex(), 0);
        QVERIFY(!child(c, "incrementWidth")->isEnabled());
        QTest::mouseClick(c->okButton(), Qt::LeftButton);
        QVERIFY(c->alert());
        QVERIFY(c->alert()->isVisible());
        QVERIFY(c->alert()->text().contains("No instrument is visible"));
        QVERIFY(delegate.calls.isEmpty());
        QVERIFY(popover->isVisible());
        // Working in the message does not close the popover; its OK dismisses it.
        QTest::mouseClick(c->alert()->button(QMessageBox::Ok), Qt::LeftButton);
        // Dismissing the warning leaves the popover open and the ukulele as it was.
        QVERIFY(popover->isVisible());
        QCOMPARE(shared().instrument("Ukulele"), before);
    }

    // Checks that the list covers every catalogue name, sorted without regard to case. "5-String
    // Bass" comes first because a digit sorts before any letter.
    void listMarksTheVisibleInstrumentsAndOkStoresTheMarks() {
        auto* list = new InstrumentListViewController(shared().catalog(), PopoverWorld::help());
        QPointer<Popover> popover = Popover::present(list, stage->anchor);
        QSignalSpy changed(list, &InstrumentListViewController::visibleInstrumentsChanged);
        const auto& names = list->instrumentData();
        QCOMPARE(names.size(), shared().catalog().names().size());
        QCOMPARE(names.front(), std::string("5-String Bass"));
        QVERIFY(std::is_sorted(names.begin(), names.end(), [](const auto& a, const auto& b) {
            return QString::fromStdString(a).compare(QString::fromStdString(b),
                                                     Qt::CaseInsensitive) < 0;
        }));
        QListWidget* table = list->tableView();
        // Each row's check mark and its accessibility description ("offered" / "not offered")
        // follow the catalogue's visible flag.
        for (int row = 0; row < table->count(); ++row) {
            const bool visible = shared().instrument(names[static_cast<std::size_t>(row)]).visible;
            QCOMPARE(list->checked(row), visible);
            QCOMPARE(table->item(row)->data(Qt::AccessibleDescriptionRole).toString(),
                     QString(visible ? "offered" : "not offered"));
        }
        // The rows are found by name, so the test does not depend on where they fall in the sorted
        // list.
        const int tenor =
            static_cast<int>(std::find(names.begin(), names.end(), "Tenor Banjo") - names.begin());
        const int ukulele =
            static_cast<int>(std::find(names.begin(), names.end(), "Ukulele") - names.begin());
        // Scrolls first so that the row's rectangle lies inside the viewport and the mouse click
        // lands on it.
        table->scrollToItem(table->item(tenor));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                          table->visualItemRect(table->item(tenor)).center());
        // A click on the row checks Tenor Banjo, and Space on the current row unchecks Ukulele.
        // Both changes are only marks until OK.
        QVERIFY(list->checked(tenor));
        table->setCurrentRow(ukulele);
        QTest::keyClick(table, Qt::Key_Space);
        QVERIFY(!list->checked(ukulele));
        QVERIFY(!shared().instrument("Tenor Banjo").visible); // nothing stored before OK

        QTest::mouseClick(list->okButton(), Qt::LeftButton);
        QVERIFY(shared().instrument("Tenor Banjo").visible);
        QVERIFY(!shared().instrument("Ukulele").visible);
        // visibleInstrumentsChanged is emitted once, on OK, and not for each toggle.
        QCOMPARE(changed.count(), 1);
        QVERIFY(!popover->isVisible());
    }

    // Escape drops the toggled mark. A second list then unchecks every row, and OK stores an empty
    // visible list, which this list accepts. toggleSelection(-1) is ignored.
    void listCancelDropsAndUncheckingAllStoresAllHidden() {
        auto* list = new InstrumentListViewController(shared().catalog(), PopoverWorld::help());
        Popover::present(list, stage->anchor);
        list->toggleSelection(0); // 5-String Bass on
        QTest::keyClick(list, Qt::Key_Escape);
        QVERIFY(!shared().instrument("5-String Bass").visible);

        auto* again = new InstrumentListViewController(shared().catalog(), PopoverWorld::help());
        Popover::present(again, stage->anchor);
        for (int row = 0; row < again->tableView()->count(); ++row) {
            if (again->checked(row)) {
                again->toggleSelection(row);
            }
        }
        again->toggleSelection(-1); // no such row: nothing
        QTest::mouseClick(again->okButton(), Qt::LeftButton);
        QVERIFY(shared().catalog().visibleNames().empty());
    }

    // The reverb dial is set before presenting so that the picture shows a turned dial. Rewinding
    // from Ukulele (index 8) reaches Piano (index 7) for the second picture.
    void pictures() {
        shared().setCurrentInstrument("Ukulele");
        auto* c = makeSelection();
        c->findChild<ValueDial*>("reverb")->setAmount(0.3);
        Popover* popover = Popover::present(c, stage->anchor);
        savePicture(popover, "instrument_selection_ukulele");
        click(c, "rewindInstrument");
        QCOMPARE(c->instrument(), std::string("Piano"));
        savePicture(popover, "instrument_selection_piano");
        popover->dismiss();

        auto* list = new InstrumentListViewController(shared().catalog(), PopoverWorld::help());
        Popover* listPopover = Popover::present(list, stage->anchor);
        savePicture(listPopover, "instrument_list");
        listPopover->dismiss();
    }
};

// Creates the application and runs every private slot as a test, with init and cleanup around each
// one.
QTEST_MAIN(InstrumentPopoverTest)
#include "InstrumentPopoverTest.moc"
