// The neck driven as a user would: mouse presses and drags, a touch screen's taps, drags and
// pinches, a long press and the right-click menu for the capo, in every orientation; the piano
// keyboard's keys; and the shared views made through the shared object's services.

#include "fretboard/FretboardView.h"
#include "FretboardTestKit.h"
#include "fretboard/FretboardArt.h"
#include "fretboard/FretboardDemoWindow.h"
#include "fretboard/FretboardServices.h"

#include <QContextMenuEvent>
#include <QPointingDevice>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

using namespace veltano;
using namespace veltano::test;

namespace {

/// Widget pixels of a button's centre.
QPoint buttonAt(const FretboardView& view, int string, int fret) {
    // The rect goes through uprightRect, so the point follows the button in left-handed and
    // flipped layouts; the centre is rounded to whole pixels.
    return view.uprightRect(view.model().fretGeometry().buttonRect(string, fret))
        .center()
        .toPoint();
}

/// Widget pixels of a point given in drawing units.
QPoint unitsAt(const FretboardView& view, double x, double y) {
    // Every orientation and scale goes through unitsToWidget, so a test can aim at drawing units
    // whatever the layout.
    return view.unitsToWidget().map(QPointF(x, y)).toPoint();
}

/// A place on string s clear of every button: the middle of fret piece 1, left of fret 2's button.
QPoint stringAt(const FretboardView& view, int string) {
    const FretboardGeometry& g = view.model().fretGeometry();
    // 10 units past the start of fret piece 1, on the string's centre line.
    const double x = FretboardGeometry::kXOffset + g.fretStartPositionForFret(1) + 10;
    return unitsAt(view, x, g.stringCentreY(string));
}

} // namespace

// Each test gets a fresh FretboardWorld from init() and loses it in cleanup(). The controller and
// the touch device are members that live across all tests.
class FretboardViewTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void pressingAButtonPlaysItsNoteInEveryOrientation_data();
    void pressingAButtonPlaysItsNoteInEveryOrientation();
    void slidingAcrossButtonsPlaysEachNewNote();
    void slidingOffAButtonPlaysNothingMore();
    void draggingAcrossStringsStrumsThemOneByOne();
    void aSwipeStrumsTheChordUpOrDown_data();
    void aSwipeStrumsTheChordUpOrDown();
    void theDetectiveTogglesWithClicks();
    void aLongPressPlacesTheCapo();
    void draggingTheCapoMovesItAndOffTheNut();
    void theRightClickMenuPlacesAndRemovesTheCapo();
    void aTouchScreenTapsSlidesAndPinches();
    void pianoKeysGoDownAndSlide();
    void theViewScrollsToWhatItShows();
    void theSharedObjectMakesBothViews();
    void theViewRepaintsWhenItsModelChanges();
    void theDemoFollowsTheCapo();
    void inlaysStayClearInEveryOrientation_data();
    void inlaysStayClearInEveryOrientation();

private:
    std::unique_ptr<FretboardWorld> world;
    RecordingController controller;
    QPointingDevice* touchScreen = nullptr;
};

void FretboardViewTest::init() {
    // A new world per test, so its logs, queues, clock and temporary directory start out empty.
    world = std::make_unique<FretboardWorld>();
    // The controller outlives each test, so any calls left over from the previous test are dropped
    // here.
    controller.take();
    // The touch device is made on the first init() only and reused by every later test.
    if (!touchScreen) {
        touchScreen = QTest::createTouchDevice(QInputDevice::DeviceType::TouchScreen);
    }
}

void FretboardViewTest::cleanup() {
    // The world, and with it the shared object, goes away before the next init() builds a new one.
    world.reset();
}

// Four rows cover each combination of left-handedness and flipping.
void FretboardViewTest::pressingAButtonPlaysItsNoteInEveryOrientation_data() {
    QTest::addColumn<bool>("left");
    QTest::addColumn<bool>("flipped");
    QTest::newRow("right-handed") << false << false;
    QTest::newRow("left-handed") << true << false;
    QTest::newRow("flipped") << false << true;
    QTest::newRow("left-handed and flipped") << true << true;
}

void FretboardViewTest::pressingAButtonPlaysItsNoteInEveryOrientation() {
    QFETCH(bool, left);
    QFETCH(bool, flipped);
    // Both settings are made before the view exists, so the view is built in that orientation.
    world->shared->setLeftHandedNess(left);
    world->shared->setFlipGuitar(flipped);
    FretboardView view(*world->shared, "Ukulele");
    view.model().setViewController(&controller);
    QTest::mousePress(&view, Qt::LeftButton, {}, buttonAt(view, 1, 3));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, buttonAt(view, 1, 3));
    // String 1 opens on 60, and fret 3 adds 3: 63.
    QCOMPARE(world->sound->played(), std::vector<int>{63}); // C4 + 3
    QCOMPARE(view.model().currentlySelectedButton(), view.model().stringButton(1, 3));
    QCOMPARE(controller.take(), std::vector<std::string>{"selected 1 63"});
    // The string the button sits on vibrates.
    QCOMPARE(view.model().stringState(1).strums, 1);
    // Mirrored or turned, string 0 is still where its buttons are drawn.
    const QPoint s0 = buttonAt(view, 0, 0);
    // String 0's buttons lie lower on screen, with a larger y, than string 3's unless the neck is
    // flipped; left-handed mirroring leaves this unchanged.
    const QPoint s3 = buttonAt(view, 3, 0);
    QCOMPARE(s0.y() > s3.y(), !flipped);
}

void FretboardViewTest::slidingAcrossButtonsPlaysEachNewNote() {
    FretboardView view(*world->shared, "Ukulele");
    QTest::mousePress(&view, Qt::LeftButton, {}, buttonAt(view, 2, 1));
    QTest::mouseMove(&view, buttonAt(view, 2, 2));
    // A 3-pixel move that stays on the same button sounds nothing, so three notes are heard for
    // three buttons.
    QTest::mouseMove(&view, buttonAt(view, 2, 2) + QPoint(3, 0)); // still the same button
    QTest::mouseMove(&view, buttonAt(view, 2, 3));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, buttonAt(view, 2, 3));
    // String 2 opens on 64, so frets 1, 2 and 3 give 65, 66 and 67.
    QCOMPARE(world->sound->played(), (std::vector<int>{65, 66, 67}));
}

void FretboardViewTest::slidingOffAButtonPlaysNothingMore() {
    FretboardView view(*world->shared, "Ukulele");
    view.model().setStringsOpen();
    // Anything logged so far is dropped, so played() sees only the drag.
    world->sound->take();
    QTest::mousePress(&view, Qt::LeftButton, {}, buttonAt(view, 1, 3));
    QTest::mouseMove(&view, stringAt(view, 1)); // along the string, clear of every button
    QTest::mouseMove(&view, stringAt(view, 2)); // and across the next one
    QTest::mouseRelease(&view, Qt::LeftButton, {}, stringAt(view, 2));
    // Main-queue work runs before the check, so a delayed play would show up; still only the first
    // press sounds.
    world->drain();
    QCOMPARE(world->sound->played(), std::vector<int>{63});
}

void FretboardViewTest::draggingAcrossStringsStrumsThemOneByOne() {
    FretboardView view(*world->shared, "Ukulele");
    view.model().setStringsOpen();
    world->sound->take();
    QTest::mousePress(&view, Qt::LeftButton, {}, stringAt(view, 0));
    QTest::mouseMove(&view, stringAt(view, 1));
    QTest::mouseMove(&view, stringAt(view, 2));
    QTest::mouseMove(&view, stringAt(view, 3));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, stringAt(view, 3));
    world->drain();
    // The four open strings in order, 0 to 3: 67, 60, 64 and 69.
    QCOMPARE(world->sound->played(), (std::vector<int>{67, 60, 64, 69}));
    for (int s = 0; s < 4; ++s) {
        QCOMPARE(view.model().stringState(s).strums, 1);
    }
}

void FretboardViewTest::aSwipeStrumsTheChordUpOrDown_data() {
    QTest::addColumn<bool>("up");
    QTest::addColumn<QString>("call");
    // Starting below string 0 strums forward and starting above the last string strums in reverse,
    // each with a 30 ms step.
    QTest::newRow("up: from string 0") << true << "playNotes forward 30";
    QTest::newRow("down: from the last string") << false << "playNotes reverse 30";
}

void FretboardViewTest::aSwipeStrumsTheChordUpOrDown() {
    QFETCH(bool, up);
    QFETCH(QString, call);
    FretboardView view(*world->shared, "Ukulele");
    view.model().setViewController(&controller);
    const FretboardGeometry& g = view.model().fretGeometry();
    const double x = FretboardGeometry::kXOffset + g.fretStartPositionForFret(1) + 10;
    // A quick flick from the wood below the strings to above them, too fast to touch any.
    const QPoint low = unitsAt(view, x, g.stringCentreY(0) + 30);
    // Thirty units below string 0 and thirty above string 3, joined by a single move.
    const QPoint high = unitsAt(view, x, g.stringCentreY(3) - 30);
    QTest::mousePress(&view, Qt::LeftButton, {}, up ? low : high);
    QTest::mouseMove(&view, up ? high : low);
    QTest::mouseRelease(&view, Qt::LeftButton, {}, up ? high : low);
    world->drain();
    QCOMPARE(controller.take(), std::vector<std::string>{call.toStdString()});
    // The swipe reaches only the controller's playNotes; nothing goes straight to the sound.
    QVERIFY(world->sound->played().empty());
}

void FretboardViewTest::theDetectiveTogglesWithClicks() {
    FretboardView view(*world->shared, "Ukulele");
    view.model().setupNoteSelectionMode(true);
    QTest::mouseClick(&view, Qt::LeftButton, {}, buttonAt(view, 3, 3));
    // String 3 opens on 69, and fret 3 gives 72.
    QCOMPARE(view.model().selectedNotes().intAtIndexWithIndex(3), 72);
    QCOMPARE(view.model().stringButtonBackgroundType(3, 3), 1);
    QTest::mouseClick(&view, Qt::LeftButton, {}, buttonAt(view, 3, 3));
    // A second click on the same button clears the string back to kNotPlayed, and its open button
    // then shows the not-used image.
    QCOMPARE(view.model().selectedNotes().intAtIndexWithIndex(3), FretboardModel::kNotPlayed);
    QVERIFY(view.model().stringButton(3, 0)->notUsedImage());
}

void FretboardViewTest::aLongPressPlacesTheCapo() {
    FretboardView view(*world->shared, "Ukulele");
    // The long press depends on time passing, so the view is shown and QTRY below spins the event
    // loop for up to 4 s while the button is held.
    view.show();
    const FretboardGeometry& g = view.model().fretGeometry();
    // Between the strings over fret piece 4: the capo goes to the fret whose space it is.
    const double x = FretboardGeometry::kXOffset + g.fretStartPositionForFret(4) + 10;
    const QPoint at = unitsAt(view, x, (g.stringCentreY(1) + g.stringCentreY(2)) / 2);
    QTest::mousePress(&view, Qt::LeftButton, {}, at);
    QTRY_VERIFY_WITH_TIMEOUT(view.model().capoShown(), 4000);
    QCOMPARE(view.model().capoPosition(), g.capoFretAt(x, 0));
    // Over fret piece 4 the capo lands on fret 5, the same value capoFretAt gives for that x.
    QCOMPARE(view.model().capoPosition(), 5);
    // While the press is held the capo is drawn at 0.3 opacity; after release it is fully opaque
    // and still in flight.
    QCOMPARE(view.model().capoOpacity(), 0.3);
    QTest::mouseRelease(&view, Qt::LeftButton, {}, at);
    QCOMPARE(view.model().capoOpacity(), 1.0);
    QVERIFY(view.model().capoInFlight());
}

void FretboardViewTest::draggingTheCapoMovesItAndOffTheNut() {
    FretboardView view(*world->shared, "Ukulele");
    view.model().setViewController(&controller);
    // With no fret given, toggling the capo places it on fret 1.
    view.model().toggleCapo(std::nullopt);
    QCOMPARE(view.model().capoPosition(), 1);
    const FretboardGeometry& g = view.model().fretGeometry();
    const UnitRect capo = view.model().capoRect();
    const QPoint grab = unitsAt(view, capo.centreX(), capo.centreY());
    const QPoint far =
        unitsAt(view, FretboardGeometry::kXOffset + g.fretStartPositionForFret(16), capo.centreY());
    QTest::mousePress(&view, Qt::LeftButton, {}, grab);
    QTest::mouseMove(&view, far);
    QVERIFY(view.model().capoDragging());
    QTest::mouseRelease(&view, Qt::LeftButton, {}, far);
    QCOMPARE(view.model().capoPosition(), 12); // past fret 12 lands on 12
    // The shared object holds 12 as well, so the move is stored there and not only in the model.
    QCOMPARE(world->shared->capoPosition(), 12);

    const UnitRect moved = view.model().capoRect();
    const QPoint grab2 = unitsAt(view, moved.centreX(), moved.centreY());
    QTest::mousePress(&view, Qt::LeftButton, {}, grab2);
    // An x of 2 units is left of the nut, so the capo is taken off: position 0, hidden, and "capo
    // 0" is the last call the controller gets.
    QTest::mouseMove(&view, unitsAt(view, 2, moved.centreY()));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, unitsAt(view, 2, moved.centreY()));
    QCOMPARE(view.model().capoPosition(), 0);
    QVERIFY(!view.model().capoShown());
    QCOMPARE(controller.take().back(), std::string("capo 0"));
}

void FretboardViewTest::theRightClickMenuPlacesAndRemovesTheCapo() {
    FretboardView view(*world->shared, "Ukulele");
    view.show();
    const FretboardGeometry& g = view.model().fretGeometry();
    // In the fret-3 space, between the wires of frets 2 and 3.
    const QPoint at = unitsAt(
        view, FretboardGeometry::kXOffset + g.fretStartPositionForFret(2) + 20, g.yoffset() + 10);
    QContextMenuEvent place(QContextMenuEvent::Mouse, at, view.mapToGlobal(at));
    QApplication::sendEvent(&view, &place);
    // contextMenu() returns the menu the view opened. With no capo the first action is "Show
    // Capo"; it is triggered and the menu is closed by hand.
    QVERIFY(view.contextMenu());
    QCOMPARE(view.contextMenu()->actions().first()->text(), QString("Show Capo"));
    view.contextMenu()->actions().first()->trigger();
    view.contextMenu()->close();
    QCOMPARE(view.model().capoPosition(), 3);

    // The same spot again, now with the capo on, so the first action reads "Hide Capo" and removes
    // it.
    QContextMenuEvent remove(QContextMenuEvent::Mouse, at, view.mapToGlobal(at));
    QApplication::sendEvent(&view, &remove);
    QCOMPARE(view.contextMenu()->actions().first()->text(), QString("Hide Capo"));
    view.contextMenu()->actions().first()->trigger();
    view.contextMenu()->close();
    QCOMPARE(view.model().capoPosition(), 0);
}

void FretboardViewTest::aTouchScreenTapsSlidesAndPinches() {
    FretboardView view(*world->shared, "Ukulele");
    view.show();
    // The window must be exposed before touch events reach it.
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Each touchEvent sequence is sent when its statement ends, so press, move and release arrive
    // as three separate events.
    QTest::touchEvent(&view, touchScreen).press(0, buttonAt(view, 1, 2));
    QTest::touchEvent(&view, touchScreen).move(0, buttonAt(view, 1, 3));
    QTest::touchEvent(&view, touchScreen).release(0, buttonAt(view, 1, 3));
    // String 1 frets 2 and 3: the press sounds 62 and the move sounds 63.
    QCOMPARE(world->sound->played(), (std::vector<int>{62, 63}));

    // Two fingers spreading over the neck place the capo; lifting them ends the gesture.
    const FretboardGeometry& g = view.model().fretGeometry();
    const double x = FretboardGeometry::kXOffset + g.fretStartPositionForFret(5) + 15;
    const double y = (g.stringCentreY(1) + g.stringCentreY(2)) / 2;
    // The fingers start 20 units apart and spread to 80 apart, centred on x.
    QTest::touchEvent(&view, touchScreen)
        .press(0, unitsAt(view, x - 10, y))
        .press(1, unitsAt(view, x + 10, y));
    QTest::touchEvent(&view, touchScreen)
        .move(0, unitsAt(view, x - 40, y))
        .move(1, unitsAt(view, x + 40, y));
    // The capo shows during the gesture, before any finger lifts.
    QVERIFY(view.model().capoShown());
    QCOMPARE(view.model().capoPosition(), g.capoFretAt(x, 0));
    QTest::touchEvent(&view, touchScreen)
        .release(0, unitsAt(view, x - 40, y))
        .release(1, unitsAt(view, x + 40, y));
    QCOMPARE(view.model().capoOpacity(), 1.0);
}

void FretboardViewTest::pianoKeysGoDownAndSlide() {
    FretboardView view(*world->shared, "Piano");
    view.model().setViewController(&controller);
    // The "Piano" instrument puts the model into piano mode.
    QVERIFY(view.model().pianoMode());
    auto keyCentre = [&](int note) {
        const UnitRect r = view.model().pianoKey(note)->frame();
        return unitsAt(view, r.centreX(), r.bottom() - 20); // low on the key: white keys only
    };
    QTest::mousePress(&view, Qt::LeftButton, {}, keyCentre(60));
    QVERIFY(view.model().pianoKey(60)->keyStateDown());
    QTest::mouseMove(&view, keyCentre(62));
    QVERIFY(!view.model().pianoKey(60)->keyStateDown());
    QVERIFY(view.model().pianoKey(62)->keyStateDown());
    QTest::mouseRelease(&view, Qt::LeftButton, {}, keyCentre(62));
    QVERIFY(!view.model().pianoKey(62)->keyStateDown());
    // The play queue's pending work runs before the sound log is read.
    world->playQueue->runPending();
    QCOMPARE(world->sound->played(), (std::vector<int>{60, 62}));
    // Sliding from 60 to 62 releases 60 before 62 goes down, so down and up alternate.
    QCOMPARE(controller.take(), (std::vector<std::string>{"keyDown", "keyUp", "keyDown", "keyUp"}));
    // A black key lies on top of its white neighbours.
    const UnitRect sharp = view.model().pianoKey(61)->frame();
    // keyAt takes drawing units; 20 units from the top, where a black key overlaps, the black key
    // is found.
    QCOMPARE(view.keyAt(QPointF(sharp.centreX(), 20))->noteNumber(), 61);
}

void FretboardViewTest::theViewScrollsToWhatItShows() {
    QScrollArea area;
    area.resize(700, 320);
    FretboardView view(*world->shared, "Electric Guitar");
    // The view is handed the scroll area and becomes its widget, as the check below shows.
    view.setViewControllerAndScrolView(&controller, &area);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    QCOMPARE(area.widget(), &view);
    view.model().resetOriginForFret(12);
    // QTRY waits until the scroll bar follows the new origin; its value then equals the origin's
    // x, rounded.
    QTRY_VERIFY(area.horizontalScrollBar()->value() > 0);
    QCOMPARE(area.horizontalScrollBar()->value(), qRound(view.model().contentOffsetOriginX()));
    // The view is taken back out of the area before either is destroyed, so the area no longer
    // holds it.
    area.takeWidget();
}

void FretboardViewTest::theSharedObjectMakesBothViews() {
    world->shared->setCurrentInstrument("Ukulele");
    world->shared->setCurrentInstrument2("Banjo");
    // The services are installed after both instruments are set; each view takes its own
    // instrument.
    installFretboardServices(*world->shared, world->sound);
    const auto first = fretboardView(*world->shared);
    const auto second = fretboardView2(*world->shared);
    QVERIFY(first && second);
    QCOMPARE(first->model().instrument(), std::string("Ukulele"));
    QCOMPARE(second->model().instrument(), std::string("Banjo"));
    QVERIFY(!first->model().secondary());
    QVERIFY(second->model().secondary());
    // A second call returns the same pointer, not a new view.
    QCOMPARE(fretboardView(*world->shared), first); // made once
}

void FretboardViewTest::theViewRepaintsWhenItsModelChanges() {
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            // Paint events are counted and never consumed, since the filter returns false.
            paints += e->type() == QEvent::Paint ? 1 : 0;
            return false;
        }
    } counter;
    FretboardView view(*world->shared, "Ukulele");
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // The first paints are flushed before the filter goes in, so any paint it counts comes from
    // the text change.
    QCoreApplication::processEvents();
    view.installEventFilter(&counter);
    view.model().setStringButtonText(1, 2, "D");
    QTRY_VERIFY(counter.paints > 0);
    // The view sizes itself to what the model shows: the keyboard, not the neck.
    const int neckWidth = view.width();
    view.model().setInstrument("Piano");
    // After the switch to piano, the width is the model's content width rounded up.
    QCOMPARE(view.width(), static_cast<int>(std::ceil(view.model().contentWidth())));
    QVERIFY(view.width() != neckWidth);
}

void FretboardViewTest::theDemoFollowsTheCapo() {
    FretboardDemoWindow demo(*world->shared, "Ukulele");
    demo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&demo));
    FretboardView& view = demo.fretboard();
    FretboardModel& board = view.model();
    // The lowest fret holding a Root or Selected button or a visible barre; 99 when there is none.
    auto lowestMarkedFret = [&] { // a marked button, or a barre's fret
        int lowest = 99;
        for (int s = 0; s < board.numberOfStrings(); ++s) {
            for (int f = 0; f <= board.supportedFrets(); ++f) {
                const auto kind = board.stringButton(s, f)->fill().kind;
                if (kind == ButtonFill::Kind::Root || kind == ButtonFill::Kind::Selected) {
                    lowest = std::min(lowest, f);
                }
            }
        }
        for (const BarreLabel& barre : board.chordBarLabels()) {
            lowest = barre.hidden ? lowest : std::min(lowest, barre.fret);
        }
        return lowest;
    };
    QCOMPARE(lowestMarkedFret(), 0); // C's open shape, 0 0 0 3
    // Right-click in the fret-3 space and put the capo on.
    const FretboardGeometry& g = board.fretGeometry();
    const QPoint at = unitsAt(
        view, FretboardGeometry::kXOffset + g.fretStartPositionForFret(2) + 10, g.yoffset() + 10);
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, view.mapToGlobal(at));
    QApplication::sendEvent(&view, &click);
    QVERIFY(view.contextMenu());
    view.contextMenu()->actions().first()->trigger();
    view.contextMenu()->close();
    QCOMPARE(board.capoPosition(), 3);
    QCOMPARE(demo.statusText(), QString("Capo on fret 3"));
    // The chord shown follows at once: C's voicings from the capo.
    QCOMPARE(lowestMarkedFret(), 3);
    const auto chords = board.instrumentModel()->chordsForNoteName("C", "Major", 3, 4);
    for (int s = 0; s < 4; ++s) {
        // Each string's selected note is that string's reference note plus the first voicing's
        // fret for the string.
        QCOMPARE(board.selectedNotes().intAtIndexWithIndex(s),
                 board.instrumentModel()->actualStringReferenceNote(s) +
                     chords->front().noteAtIndex(s));
    }
    demo.showScale(); // the first position from the capo up
    // The scale's first position from the capo up starts on fret 3, 4 or 5.
    QVERIFY(lowestMarkedFret() >= 3 && lowestMarkedFret() <= 5);
    demo.showChord();
    QCOMPARE(lowestMarkedFret(), 3);
}

void FretboardViewTest::inlaysStayClearInEveryOrientation_data() {
    QTest::addColumn<QString>("instrument");
    QTest::addColumn<bool>("left");
    QTest::addColumn<bool>("flipped");
    // Two instruments times four orientations: eight rows.
    for (const char* name : {"Electric Guitar", "Banjo"}) {
        QTest::addRow("%s", name) << name << false << false;
        QTest::addRow("%s left-handed", name) << name << true << false;
        QTest::addRow("%s flipped", name) << name << false << true;
        QTest::addRow("%s left-handed and flipped", name) << name << true << true;
    }
}

void FretboardViewTest::inlaysStayClearInEveryOrientation() {
    QFETCH(QString, instrument);
    QFETCH(bool, left);
    QFETCH(bool, flipped);
    world->shared->setLeftHandedNess(left);
    world->shared->setFlipGuitar(flipped);
    FretboardView view(*world->shared, instrument.toStdString());
    const FretboardGeometry& g = view.model().fretGeometry();
    // The view scale turns the string clearance from drawing units into pixels.
    const double s = view.model().viewScale();
    // Where they are drawn, in widget pixels: dots and buttons upright, strings turned.
    for (const FretDot& d : g.dots()) {
        const QRectF dot = view.uprightRect(d.rect);
        for (int string = 0; string < g.numberOfStrings(); ++string) {
            // Only the y of each string's line is used; x = 0 is arbitrary.
            const QPointF a = view.unitsToWidget().map(QPointF(0, g.stringCentreY(string)));
            // The dot's centre stays at least half its height plus the scaled clearance away from
            // each string, with 1e-6 allowed for rounding.
            QVERIFY(std::abs(dot.center().y() - a.y()) >=
                    dot.height() / 2 + FretboardGeometry::kStringClearance * s - 1e-6);
            // The loop starts at firstFretOfString, so only frets that the string has are checked.
            for (int f = g.firstFretOfString(string); f <= g.supportedFrets(); ++f) {
                const QRectF b = view.uprightRect(g.buttonRect(string, f));
                const QPointF d2 = dot.center() - b.center();
                // Dot and button are taken as circles of their widths: the centres must be at
                // least the sum of the two radii apart.
                QVERIFY(std::hypot(d2.x(), d2.y()) >= (dot.width() + b.width()) / 2 - 1e-6);
            }
        }
    }
}

QTEST_MAIN(FretboardViewTest)
#include "FretboardViewTest.moc"
