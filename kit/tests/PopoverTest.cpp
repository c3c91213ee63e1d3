// The popover presenter and the popover base: a panel anchored to the button that opened it,
// closed as Cancel by Escape, a click outside (a click on its own button only closes it) or the
// window's close button; help opened beside the panel without closing it; where a panel goes
// on the screen; and the knob of the instrument popover driven by keys, wheel and mouse.

#include "kit/tests/PopoverTestKit.h"

#include "kit/InfoView.h"
#include "kit/Popover.h"
#include "kit/ValueDial.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalSpy>
#include <QTextBrowser>
#include <QToolButton>

using namespace veltano;
using namespace veltano::test;

namespace {

// A panel with OK and Cancel that counts how often each was pushed, so a test can tell whether a
// close went through Cancel, through OK, or through neither.
class CountingPanel : public GenericPopoverViewController {
public:
    // PopoverWorld::help() gives the panel help pages, and that is why its help button shows in
    // the help test; "Settings" is the page that button opens.
    CountingPanel() : GenericPopoverViewController("Test", "Settings", PopoverWorld::help()) {
        body()->addWidget(new QLabel("Body", this));
        addOkCancel();
    }
    // OK counts and then closes through notifyOfClose without calling the base, so a close by OK
    // never raises the cancel count.
    void okButtonPushed() override {
        ++oks;
        notifyOfClose();
    }
    // Cancel counts first and then leaves the closing to the base class; the count is what every
    // outside-close row checks afterwards.
    void cancelButtonPushed() override {
        ++cancels;
        GenericPopoverViewController::cancelButtonPushed();
    }
    int oks = 0, cancels = 0;
};

} // namespace

class PopoverTest : public QObject {
    Q_OBJECT
private:
    // Handed to installTheme for the whole program, so it has to live as long as the test object
    // does.
    ManualClock clock;
    std::unique_ptr<QWidget> window;
    QPushButton* anchor = nullptr;
    QPushButton* other = nullptr;

private Q_SLOTS:
    // Runs once before all tests, which keeps to installTheme's rule of one call per program.
    void initTestCase() { PopoverWorld::installTheme(clock); }

    // Each test gets a fresh 600 × 400 window with two buttons side by side: anchor, to open
    // popovers from, and other, an outside control to click.
    void init() {
        window = std::make_unique<QWidget>();
        window->resize(600, 400);
        auto* row = new QHBoxLayout(window.get());
        anchor = new QPushButton("Open", window.get());
        other = new QPushButton("Other", window.get());
        row->addWidget(anchor);
        row->addWidget(other);
        window->show();
        // Clicks and keys sent before the window is exposed could miss their target, so the test
        // waits for it here.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    // The window goes first, then deferred deletions run, so popovers released through deleteLater
    // are gone before the next test builds its window.
    void cleanup() {
        window.reset();
        flushDeletes();
    }

    // Each row is one way of closing from outside; otherClicked says whether the click should also
    // reach the control it landed on.
    void closingFromOutsideIsCancel_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("otherClicked");
        QTest::newRow("escape") << "escape" << false;
        QTest::newRow("click on another control") << "other" << true;
        QTest::newRow("click on its own button") << "anchor" << false;
        QTest::newRow("window close button") << "close" << false;
    }
    void closingFromOutsideIsCancel() {
        QFETCH(QString, how);
        QFETCH(bool, otherClicked);
        auto* panel = new CountingPanel;
        // A QPointer lets the test see after flushDeletes that the popover was deleted, not only
        // hidden.
        QPointer<Popover> popover = Popover::present(panel, anchor);
        QVERIFY(popover->isVisible());
        QCOMPARE(popover->panel(), panel);
        // The spies are set before the close so that each signal can be counted as exactly one.
        QSignalSpy cancelled(popover.data(), &Popover::cancelled);
        QSignalSpy closed(popover.data(), &Popover::closed);
        QSignalSpy anchorClicks(anchor, &QPushButton::clicked);
        QSignalSpy otherClicks(other, &QPushButton::clicked);

        if (how == "escape") {
            // Escape goes to the OK button, yet the checks below expect a Cancel and no OK.
            QTest::keyClick(panel->okButton(), Qt::Key_Escape);
        } else if (how == "other") {
            QTest::mouseClick(other, Qt::LeftButton);
        } else if (how == "anchor") {
            QTest::mouseClick(anchor, Qt::LeftButton);
        } else {
            // close() sends the same close event that the window's close button sends.
            popover->close();
        }
        QCOMPARE(panel->cancels, 1);
        QCOMPARE(panel->oks, 0);
        QCOMPARE(cancelled.count(), 1);
        QCOMPARE(closed.count(), 1);
        QVERIFY(!popover->isVisible());
        // A click on another control closes the popover and still reaches that control, while a
        // click on the anchor only closes it, as the next check shows.
        QCOMPARE(otherClicks.count(), otherClicked ? 1 : 0);
        QCOMPARE(anchorClicks.count(), 0); // its button does not open it again at once
        flushDeletes();
        QVERIFY(popover.isNull()); // released with its panel
    }

    void okClosesWithoutCancelAndInsideClicksKeepItOpen() {
        auto* panel = new CountingPanel;
        QPointer<Popover> popover = Popover::present(panel, anchor);
        QSignalSpy cancelled(popover.data(), &Popover::cancelled);
        // (5, 5) lies inside the panel, so this click must not count as outside.
        QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(popover->isVisible());
        QTest::mouseClick(panel->okButton(), Qt::LeftButton);
        QCOMPARE(panel->oks, 1);
        QCOMPARE(panel->cancels, 0);
        QCOMPARE(cancelled.count(), 0);
        QVERIFY(!popover->isVisible());
        // A second close of a closing popover does nothing.
        popover->cancel();
        // cancel() on a popover already closed by OK does not run Cancel again, so the count stays
        // 0.
        QCOMPARE(panel->cancels, 0);
    }

    void helpOpensBesideThePanelAndWorkingInItKeepsThePanelOpen() {
        auto* panel = new CountingPanel;
        QPointer<Popover> popover = Popover::present(panel, anchor);
        QVERIFY(panel->helpButton()->isVisible());
        // The help view is made only on the first press of the help button, so there is none yet.
        QVERIFY(!panel->infoView());
        QTest::mouseClick(panel->helpButton(), Qt::LeftButton);
        InfoView* help = panel->infoView();
        QVERIFY(help);
        QVERIFY(panel->infoShowing());
        QCOMPARE(help->currentPage(), QString("Settings"));
        QVERIFY(help->helpWebView()->toPlainText().contains("Settings"));
        // A click in the help text falls outside the panel itself, yet the popover must stay open.
        QTest::mouseClick(help->helpWebView()->viewport(), Qt::LeftButton);
        QVERIFY(popover->isVisible());
        // The help button again closes the help, and the panel stays.
        QTest::mouseClick(panel->helpButton(), Qt::LeftButton);
        QVERIFY(!panel->infoShowing());
        QVERIFY(popover->isVisible());
        QCOMPARE(panel->cancels, 0);

        // Without help pages there is no help button.
        GenericPopoverViewController bare("Bare", "Settings", HelpPages{});
        // With empty HelpPages the button stays hidden, and showInfo makes no view at all.
        QVERIFY(bare.helpButton()->isHidden());
        bare.showInfo(nullptr, "Settings");
        QVERIFY(!bare.infoView());
    }

    void dialogsCloseOnEscapeAndBlockTheWindow() {
        auto* panel = new CountingPanel;
        // Style::Dialog gives a modal window with the dialog flag, so the window behind it takes
        // no input while it is open.
        QPointer<Popover> popover = Popover::present(panel, anchor, Popover::Style::Dialog);
        QVERIFY(popover->isModal());
        QVERIFY(popover->windowFlags().testFlag(Qt::Dialog));
        QTest::keyClick(panel, Qt::Key_Escape);
        QCOMPARE(panel->cancels, 1);
        QVERIFY(!popover->isVisible());
    }

    void anAnchorThatGoesTakesItsPopover() {
        auto* panel = new CountingPanel;
        QPointer<Popover> popover = Popover::present(panel, other);
        // Deleting the anchor cancels the open popover once; other is set to null so that nothing
        // later touches the deleted button.
        delete other;
        other = nullptr;
        QCOMPARE(panel->cancels, 1);
        flushDeletes();
        QVERIFY(popover.isNull());
    }

    void placementBesideTheAnchor_data() {
        QTest::addColumn<QRect>("anchorRect");
        QTest::addColumn<QPoint>("expected");
        // On a 1000 × 800 screen, a 200 × 300 panel.
        QTest::newRow("centred below") << QRect(400, 100, 40, 20) << QPoint(319, 124);
        // 700 + 20 + 4 + 300 passes 800, so the panel goes above: 700 − 300 − 4 = 396.
        QTest::newRow("above when no room below") << QRect(400, 700, 40, 20) << QPoint(319, 396);
        // Centring would give 979 − 100 = 879, which is pulled back to 1000 − 200 = 800.
        QTest::newRow("kept inside on the right") << QRect(960, 100, 40, 20) << QPoint(800, 124);
        QTest::newRow("kept inside on the left") << QRect(0, 100, 40, 20) << QPoint(0, 124);
        // Below would end at 904 and above would start at −4, so the panel sits at the screen's
        // bottom: 800 − 300 = 500.
        QTest::newRow("no room either way: inside at the bottom")
            << QRect(400, 300, 40, 300) << QPoint(319, 500);
    }
    void placementBesideTheAnchor() {
        QFETCH(QRect, anchorRect);
        QFETCH(QPoint, expected);
        // Placement depends only on the anchor rectangle, the panel size and the screen, so no
        // window is involved.
        QCOMPARE(Popover::placement(anchorRect, QSize(200, 300), QRect(0, 0, 1000, 800)), expected);
    }

    // Every row starts from 35: one arrow step gives 36, a page 45, and one wheel notch 38; a
    // click at the top gives 50 and at three o'clock 83, so a quarter turn covers a third of the
    // range.
    void dialTurnsByKeysWheelAndMouse_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("expected");
        QTest::newRow("right arrow") << "right" << 36;
        QTest::newRow("page up") << "pageup" << 45;
        QTest::newRow("end") << "end" << 100;
        QTest::newRow("home") << "home" << 0;
        QTest::newRow("wheel up") << "wheel" << 38;
        QTest::newRow("click at twelve o'clock") << "top" << 50;
        QTest::newRow("click at three o'clock") << "right-edge" << 83;
        QTest::newRow("click in the gap near the start") << "gap-left" << 0;
    }
    void dialTurnsByKeysWheelAndMouse() {
        QFETCH(QString, action);
        QFETCH(int, expected);
        ValueDial dial("Reverb");
        dial.resize(dial.sizeHint());
        dial.show();
        dial.setAmount(0.35);
        QCOMPARE(dial.valueText(), QString("35 %"));
        QSignalSpy changed(&dial, &ValueDial::amountChanged);
        const QRectF knob = dial.knobRect();
        const QPoint c = knob.center().toPoint();
        // r is two pixels inside the knob's radius, so a click at distance r from the centre lands
        // on the knob.
        const int r = static_cast<int>(knob.width() / 2) - 2;
        if (action == "right") {
            QTest::keyClick(&dial, Qt::Key_Right);
        } else if (action == "pageup") {
            QTest::keyClick(&dial, Qt::Key_PageUp);
        } else if (action == "end") {
            QTest::keyClick(&dial, Qt::Key_End);
        } else if (action == "home") {
            QTest::keyClick(&dial, Qt::Key_Home);
        } else if (action == "wheel") {
            // One notch upward is 120 eighths of a degree.
            QWheelEvent wheel(QPointF(c), dial.mapToGlobal(QPointF(c)), QPoint(), QPoint(0, 120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(&dial, &wheel);
        } else if (action == "top") {
            QTest::mouseClick(&dial, Qt::LeftButton, {}, c - QPoint(0, r));
        } else if (action == "right-edge") {
            QTest::mouseClick(&dial, Qt::LeftButton, {}, c + QPoint(r, 0));
        } else {
            // Just left of the bottom centre, in the gap between the dial's ends; the row expects
            // 0.
            QTest::mouseClick(&dial, Qt::LeftButton, {}, c + QPoint(-r / 4, r));
        }
        QCOMPARE(dial.value(), expected);
        QVERIFY(changed.count() >= 1);
        // amountChanged carries the amount as a fraction: value 36 goes with 0.36.
        QCOMPARE(changed.last().at(0).toDouble(), expected / 100.0);
    }

    void dialKeepsItsAmountInRangeWithoutReporting() {
        ValueDial dial("Distortion");
        QSignalSpy changed(&dial, &ValueDial::amountChanged);
        // Out of range amounts are clamped: 1.7 becomes 1.0 and −0.2 becomes 0.0.
        dial.setAmount(1.7);
        QCOMPARE(dial.amount(), 1.0);
        dial.setAmount(-0.2);
        QCOMPARE(dial.amount(), 0.0);
        // NaN lands on 0 as well.
        dial.setAmount(std::nan(""));
        QCOMPARE(dial.amount(), 0.0);
        // None of these clamped sets raises amountChanged.
        QCOMPARE(changed.count(), 0);
    }

    void picture() {
        auto* panel = new CountingPanel;
        auto* dials = new QHBoxLayout;
        auto* reverb = new ValueDial("Reverb", panel);
        reverb->setAmount(0.35);
        auto* distortion = new ValueDial("Distortion", panel);
        distortion->setAmount(0.8);
        dials->addWidget(reverb);
        dials->addWidget(distortion);
        // The cast takes the panel's layout to be a QVBoxLayout; index 2 inserts the dials before
        // its third item.
        static_cast<QVBoxLayout*>(panel->layout())->insertLayout(2, dials);
        Popover* popover = Popover::present(panel, anchor);
        savePicture(popover, "popover_panel");
        // Closes the popover once the picture is written; nothing is counted here.
        popover->dismiss();
    }
};

QTEST_MAIN(PopoverTest)
#include "PopoverTest.moc"
