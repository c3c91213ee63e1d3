// The canvas, the Fretlight configuration popover, the settings' link switch and the simulated
// guitar's window, driven as a user would (clicks, typing) against the simulated guitar, with
// pictures of each for review.

#include "FretlightTestKit.h"
#include "core/Settings.h"
#include "fretboard/FretboardModel.h"
#include "fretboard/FretboardView.h"
#include "fretboard/StringButton.h"
#include "fretlight/ui/FretboardCanvasViewController.h"
#include "fretlight/ui/SimulatedFretlightWindow.h"
#include "kit/Theme.h"
#include "shell/FretlightConfigViewController.h"
#include "shell/SettingsViewController.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QtTest>

using namespace veltano;
using namespace veltano::test;

namespace {

// The directory is created if needed. A failed save is recorded by QVERIFY, which returns only
// from this helper, so the calling test goes on.
void savePicture(QWidget* w, const QString& name) {
    QDir().mkpath(VELTANO_SCREENSHOT_DIR);
    QVERIFY(w->grab().save(QString(VELTANO_SCREENSHOT_DIR) + "/" + name + ".png"));
}

template <typename T = QPushButton> T* child(const QObject* parent, const char* name) {
    // A missing child gives null and a warning rather than a failure, so callers QVERIFY what they
    // need.
    T* w = parent->findChild<T*>(QString::fromLatin1(name));
    if (!w) {
        qWarning("no child named %s", name);
    }
    return w;
}

/// The canvas over the simulated guitar, connected, in a window.
struct Canvas {
    explicit Canvas(const std::string& instrument = "Electric Guitar") {
        // The instrument is set on the shared data before the screen is built from it.
        // screenWillAppear follows show, as on a real appearance.
        w.shared->setCurrentInstrument(instrument);
        w.connect();
        screen = std::make_unique<FretboardCanvasViewController>(*w.shared);
        screen->resize(1400, 640);
        screen->show();
        screen->screenWillAppear();
        settle(0.1);
    }
    ~Canvas() { screen->screenWillDisappear(); }
    void settle(double seconds) {
        // Events are processed both before and after running the link world for the given seconds,
        // so work posted during the run is delivered before the test looks.
        QCoreApplication::processEvents();
        w.run(seconds);
        QCoreApplication::processEvents();
    }
    FretboardView& view() { return screen->fretboard(); }
    FretboardModel& board() { return view().model(); }
    /// A click on the drawn neck at a string and fret.
    void touch(int string, int fret) {
        // The button's rectangle is mapped through uprightRect and its centre used, so the click
        // lands on that string and fret as drawn.
        const QPoint at =
            view().uprightRect(board().fretGeometry().buttonRect(string, fret)).center().toPoint();
        QTest::mousePress(&view(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(&view(), Qt::LeftButton, {}, at);
        settle(0.1);
    }
    void click(const char* name) {
        QPushButton* b = child(screen.get(), name);
        QVERIFY(b);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    /// The guitar shows what the link holds.
    bool guitarMatchesLink() {
        // Each of the 6 × 22 LEDs on the simulated guitar must agree with the screen's link model.
        for (int s = 0; s < 6; ++s) {
            for (int f = 0; f < 22; ++f) {
                if (w.guitar->lit(s, f) != screen->fretlight().isLit(s, f)) {
                    return false;
                }
            }
        }
        return true;
    }
    LinkWorld w;
    std::unique_ptr<FretboardCanvasViewController> screen;
};

} // namespace

class CanvasScreenTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        qputenv("VELTANO_RESOURCES", VELTANO_RESOURCES_DIR);
        VeltanoSharedData::installEnvironment(
            SharedDataEnvironment::offline(VELTANO_TABLES_DIR, themeClock));
        Theme::apply(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    }

    void touchingTheNeckPaintsSteadyOrFlashingLeds() {
        Canvas c;
        // With root-note flashing on, a touch lights a steady LED (background 1). After
        // flashButton, onLEDState is 3 and the next touch flashes.
        c.w.shared->settings().setFlashFretlightRootNotes(true);
        c.touch(2, 5);
        QVERIFY(c.w.guitar->lit(2, 5));
        QCOMPARE(c.board().stringButtonBackgroundType(2, 5), 1);
        c.click("flashButton");
        QCOMPARE(c.screen->onLEDState(), 3);
        c.touch(4, 7);
        QVERIFY(c.screen->fretlight().isFlashing(4, 7));
        bool on = false, off = false;
        // Sampling 60 times 0.02 s, 1.2 s in all, must catch the flashing LED both lit and dark.
        for (int i = 0; i < 60; ++i) {
            c.settle(0.02);
            (c.w.guitar->lit(4, 7) ? on : off) = true;
        }
        QVERIFY(on && off);
        c.touch(4, 7); // again: no longer flashing, dark
        c.touch(2, 5);
        c.settle(0.5);
        QVERIFY(!c.screen->fretlight().isFlashing(4, 7));
        QCOMPARE(c.w.guitar->litCount(), 0);
    }

    void textIsSentAndScrolled() {
        Canvas c;
        auto* text = child<QLineEdit>(c.screen.get(), "textView");
        QVERIFY(text);
        text->clear();
        // "Hi 5" is typed and sent. Its "H" shows at string 0, fret 21 on both the guitar and the
        // drawn neck.
        QTest::keyClicks(text, "Hi 5");
        c.click("sendButton");
        c.settle(0.2);
        QVERIFY(c.w.guitar->litCount() > 0);
        QVERIFY(c.guitarMatchesLink());
        QVERIFY(c.board().stringButtonBackgroundType(0, 21) == 1); // "H" on the drawn neck too
        auto* speed = child<QSlider>(c.screen.get(), "textScrollSpeedSlider");
        // A speed of 10 shows "10 FPS". While scrolling, the grid differs between two 0.1 s steps,
        // and after stopping it holds still for 0.5 s.
        speed->setValue(10);
        QCOMPARE(child<QLabel>(c.screen.get(), "textRefreshRateText")->text(),
                 QStringLiteral("10 FPS"));
        c.click("scrollButton");
        QVERIFY(c.screen->textScrolling());
        c.settle(0.1);
        const auto first = c.w.guitar->grid();
        c.settle(0.1);
        QVERIFY(c.w.guitar->grid() != first);
        c.click("scrollButton"); // stops
        QVERIFY(!c.screen->textScrolling());
        const auto stopped = c.w.guitar->grid();
        c.settle(0.5);
        QVERIFY(c.w.guitar->grid() == stopped);
    }

    void lifeRunsUntilStoppedAndNeverAfter() {
        Canvas c;
        c.click("lifeButton");
        QVERIFY(c.screen->lifeIsRunning());
        // The loop ends early if life stops by itself.
        for (int i = 0; i < 5 && c.screen->lifeIsRunning(); ++i) {
            c.settle(0.2);
            // What is painted on the neck and lit on the guitar is the current generation.
            const GameOfLife& g = FretboardCanvasViewController::life();
            for (int s = 0; s < 6; ++s) {
                // Frets stop at 21 because the life grid is 21 wide. cell takes the fret first,
                // then the string.
                for (int f = 0; f < 21; ++f) {
                    QCOMPARE(c.board().stringButtonBackgroundType(s, f), g.cell(f, s) ? 1 : 0);
                }
            }
            QVERIFY(c.guitarMatchesLink());
        }
        c.click("stopButton");
        QVERIFY(!c.screen->lifeIsRunning());
        const auto grid = FretboardCanvasViewController::life().grid();
        // Nothing computed before the stop may land afterwards, so the grid must match a second
        // later.
        c.settle(1.0); // a generation computed before the stop is dropped
        QVERIFY(FretboardCanvasViewController::life().grid() == grid);
    }

    void wavesRunAndStopAsTheirButtonsSay() {
        Canvas c;
        // Setting 0 must come back as 1.
        c.screen->setSineSpeed(0); // a speed is a divisor: never 0
        QCOMPARE(FretboardCanvasViewController::sineSpeed(), 1);
        child<QSlider>(c.screen.get(), "sineWaveSpeedSlider")->setValue(5);
        c.click("sineButton");
        c.settle(0.3);
        QCOMPARE(c.w.guitar->litCount(), 22); // one LED per fret
        c.click("sineButton");                // again: stops and clears
        c.settle(0.2);
        QCOMPARE(c.w.guitar->litCount(), 0);
        c.click("sineInverseButton");
        c.settle(0.3);
        // The inverse wave darkens one LED per fret on a lit neck: 6 × 22 = 132 LEDs, minus 22,
        // leaves 110 lit.
        QCOMPARE(c.w.guitar->litCount(), 132 - 22); // dark on a lit neck
        c.click("sineInverseButton");               // stops without clearing
        QVERIFY(!c.screen->sineInverseRunning());
        // Only refresh clears what the stopped inverse wave left lit.
        c.click("refreshButton");
        c.settle(0.2);
        QCOMPARE(c.w.guitar->litCount(), 0);
    }

    void paintingStaysOnTheInstrumentsStrings() {
        // A ukulele has four strings, so strings 4 and 5 must never be painted.
        Canvas c("Ukulele");
        c.click("sineButton");
        c.settle(0.25);
        for (int f = 0; f < 22; ++f) {
            QCOMPARE(c.board().stringButtonBackgroundType(4, f), 0);
            QCOMPARE(c.board().stringButtonBackgroundType(5, f), 0);
        }
        c.click("stopButton");
    }

    void canvasPicture() {
        Canvas c;
        auto* text = child<QLineEdit>(c.screen.get(), "textView");
        text->setText("VELTANO");
        c.click("sendButton");
        c.settle(0.3);
        savePicture(c.screen.get(), "fretlight-canvas");
        // Nothing of the screen's own lies over the neck.
        auto* neck = child<QWidget>(c.screen.get(), "fretboardScroll");
        QVERIFY(neck);
        // The neck's area is taken in screen coordinates. Each other visible widget, apart from
        // its ancestors and descendants, must not overlap it.
        const QRect neckArea(neck->mapTo(c.screen.get(), QPoint(0, 0)), neck->size());
        for (auto* control : c.screen->findChildren<QWidget*>()) {
            if (control == neck || neck->isAncestorOf(control) || control->isAncestorOf(neck) ||
                !control->isVisibleTo(c.screen.get())) {
                continue;
            }
            const QRect area(control->mapTo(c.screen.get(), QPoint(0, 0)), control->size());
            QVERIFY2(!area.intersects(neckArea),
                     qPrintable(QString("%1 lies over the neck")
                                    .arg(QString::fromLatin1(control->metaObject()->className()))));
        }
        SimulatedFretlightWindow window(c.w.guitar);
        window.show();
        // After refreshNow, the window shows exactly the guitar's grid.
        window.refreshNow();
        QVERIFY(window.shown() == c.w.guitar->grid());
        savePicture(&window, "simulated-fretlight");
        window.setPlayersView(true);
        savePicture(&window, "simulated-fretlight-players-view");
    }

    void configPopoverSwitchesTheLinkAndKeepsFlashingOnOkOnly() {
        LinkWorld w;
        bool unpaused = false;
        FretlightLinkControls link;
        // The popover gets the link state's callbacks. unpauseDisplay only records that it was
        // called.
        const FretlightLinkState state = w.linkStatus->callbacks();
        link.enabled = state.enabled;
        link.setEnabled = state.setEnabled;
        link.status = state.status;
        link.setStatus = state.setStatus;
        link.unpauseDisplay = [&] { unpaused = true; };
        auto make = [&] {
            auto* p = new FretlightConfigViewController(w.shared->settings(), w.center, link, {});
            p->show();
            return p;
        };
        // Switched on from the popover: the status follows the link to "Connected to Fretlight!".
        std::unique_ptr<FretlightConfigViewController> p(make());
        QCOMPARE(p->bluetoothStatusLabel()->text(), QStringLiteral("Not Connected."));
        QTest::mouseClick(p->bluetoothOnButton(), Qt::LeftButton);
        QCOMPARE(p->linkGlow(), QStringLiteral("starting"));
        // The link's queued work is drained, the world runs 0.1 s, and Qt events are processed
        // before the status is read.
        w.drain();
        w.run(0.1);
        QCoreApplication::processEvents();
        QCOMPARE(p->bluetoothStatusLabel()->text(), QStringLiteral("Connected to Fretlight!"));
        QCOMPARE(p->linkGlow(), QStringLiteral("connected"));
        QVERIFY(unpaused);
        QVERIFY(p->bluetoothOnButton()->isChecked());
        // Cancel after flipping the flashing leaves the setting; OK stores it.
        const bool before = w.shared->settings().flashFretlightRootNotes();
        QTest::mouseClick(p->flashRootNotesButton(), Qt::LeftButton);
        QTest::mouseClick(p->cancelButton(), Qt::LeftButton);
        QCOMPARE(w.shared->settings().flashFretlightRootNotes(), before);
        p.reset(make());
        savePicture(p.get(), "fretlight-config");
        QTest::mouseClick(p->flashRootNotesButton(), Qt::LeftButton);
        QTest::mouseClick(p->okButton(), Qt::LeftButton);
        QCOMPARE(w.shared->settings().flashFretlightRootNotes(), !before);
        // Switched off: the guitar is let go.
        p.reset(make());
        QTest::mouseClick(p->bluetoothOnButton(), Qt::LeftButton);
        w.drain();
        QVERIFY(!w.guitar->connected());
        QCOMPARE(p->linkGlow(), QStringLiteral("off"));
        // A press while searching stops the search.
        w.guitar->setGuitarOn(false);
        QTest::mouseClick(p->bluetoothOnButton(), Qt::LeftButton);
        QCOMPARE(w.linkStatus->status(), std::string("Starting..."));
        QTest::mouseClick(p->bluetoothOnButton(), Qt::LeftButton);
        QCoreApplication::processEvents();
        QCOMPARE(w.linkStatus->status(), std::string("Not Connected."));
        QVERIFY(!w.linkStatus->enabled());
        QVERIFY(!p->bluetoothOnButton()->isChecked());
        w.drain();
        QCOMPARE(w.linkStatus->status(), std::string("Not Connected."));
    }

    void settingsHaveTheLinkSwitch() {
        LinkWorld w;
        SettingsServices services;
        const FretlightLinkState state = w.linkStatus->callbacks();
        services.fretlightLink.enabled = state.enabled;
        services.fretlightLink.setEnabled = state.setEnabled;
        services.fretlightLink.status = state.status;
        services.fretlightLink.setStatus = state.setStatus;
        SettingsViewController settings(w.shared->settings(), nullptr, services, {}, "1.0");
        settings.show();
        auto* linkSwitch = child(&settings, "fretlightLink");
        QVERIFY(linkSwitch && linkSwitch->isEnabled());
        QTest::mouseClick(linkSwitch, Qt::LeftButton);
        w.drain();
        w.run(0.1);
        QCOMPARE(w.linkStatus->status(), std::string("Connected to Fretlight!"));
        // Switching off needs no OK: the guitar is let go at once.
        QTest::mouseClick(linkSwitch, Qt::LeftButton); // acts at once, even before OK
        QVERIFY(!w.guitar->connected());
        QVERIFY(!linkSwitch->isChecked());
    }

private:
    // The clock given to the offline environment in initTestCase; as a member it lives for the
    // whole test run.
    ManualClock themeClock;
};

QTEST_MAIN(CanvasScreenTest)
#include "CanvasScreenTest.moc"
