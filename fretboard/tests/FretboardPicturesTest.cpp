// Pictures of the four instruments with a chord, a scale and a chord-detective selection, upright,
// left-handed and flipped, written to the screenshot folder for a reviewer to look at.

#include "FretboardTestKit.h"
#include "fretboard/FretboardDemoWindow.h"
#include "fretboard/FretboardView.h"

#include <QDir>
#include <QtTest>

using namespace veltano;
using namespace veltano::test;

namespace {

QString shotDir() {
    const QString dir = QStringLiteral(VELTANO_SCREENSHOT_DIR) + "/fretboard";
    QDir().mkpath(dir);
    return dir;
}

/// The neck from the headstock to the start of the body (or the whole keyboard's first part).
QRect neckRegion(const FretboardView& view) {
    const double s = view.model().viewScale();
    if (view.model().pianoMode()) {
        return QRect(0, 0, static_cast<int>(std::min(view.model().keyboardWidth(), 1900.0) * s),
                     view.height());
    }
    const double w = (view.model().fretGeometry().boardEnd() + 420) * s;
    const int x = view.model().rightToLeft() ? static_cast<int>(view.width() - w) : 0;
    return QRect(x, 0, static_cast<int>(w), view.height());
}

} // namespace

class FretboardPicturesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void writesPicturesOfEveryInstrument_data();
    void writesPicturesOfEveryInstrument();
    void writesAPictureOfTheDemoWindow();
};

void FretboardPicturesTest::writesAPictureOfTheDemoWindow() {
    FretboardWorld world;
    FretboardDemoWindow demo(*world.shared, "Ukulele");
    demo.resize(1280, 420);
    demo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&demo));
    demo.startDetective();
    for (const auto& [s, f] : {std::pair{0, 0}, {1, 0}, {2, 0}, {3, 3}}) {
        QTest::mouseClick(&demo.fretboard(), Qt::LeftButton, {},
                          demo.fretboard()
                              .uprightRect(demo.fretboard().model().fretGeometry().buttonRect(s, f))
                              .center()
                              .toPoint());
    }
    QVERIFY(demo.grab().save(shotDir() + "/demo-window.png"));
}

void FretboardPicturesTest::writesPicturesOfEveryInstrument_data() {
    QTest::addColumn<QString>("instrument");
    QTest::addColumn<bool>("leftHanded");
    QTest::addColumn<bool>("flipped");
    for (const char* name : {"Ukulele", "Electric Guitar", "Banjo", "Piano"}) {
        QTest::addRow("%s", name) << name << false << false;
        if (std::string(name) != "Piano") {
            QTest::addRow("%s left-handed", name) << name << true << false;
            QTest::addRow("%s flipped", name) << name << false << true;
        }
    }
}

void FretboardPicturesTest::writesPicturesOfEveryInstrument() {
    QFETCH(QString, instrument);
    QFETCH(bool, leftHanded);
    QFETCH(bool, flipped);
    FretboardWorld world;
    world.shared->setLeftHandedNess(leftHanded);
    world.shared->setFlipGuitar(flipped);
    const std::string name = instrument.toStdString();
    FretboardView view(*world.shared, name);
    if (view.model().pianoMode()) {
        view.model().setClearFretboardMode(2); // the marked keys carry their names
    }
    auto model = view.model().instrumentModel();
    const int strings = model->numberOfStrings();
    QString base = instrument;
    base.replace(' ', '-');
    if (leftHanded) {
        base += "-left";
    }
    if (flipped) {
        base += "-flipped";
    }

    const auto chords = model->chordsForNoteName("C", "Major", 0, strings);
    QVERIFY(chords && !chords->empty());
    view.model().showNotePositions(&chords->front());
    QImage chord = view.renderUnits(neckRegion(view), 1.0);
    QVERIFY(chord.save(shotDir() + "/" + base + "-chord.png"));

    const auto scales = model->scalesForNoteName("C", "Major", -1, strings);
    QVERIFY(!scales.empty());
    view.model().showScalePositions(scales.front());
    QVERIFY(view.renderUnits(neckRegion(view), 1.0).save(shotDir() + "/" + base + "-scale.png"));

    // A closer look at the nut end at twice the density, as on a HiDPI screen.
    view.model().showFingerPositions(chords->front());
    QRect detail = neckRegion(view);
    if (view.model().rightToLeft()) {
        detail.setLeft(detail.right() - 700);
    } else {
        detail.setWidth(700);
    }
    QVERIFY(view.renderUnits(detail, 2.0).save(shotDir() + "/" + base + "-fingers@2x.png"));

    // Chord Detective: the notes picked by clicking, as a user would.
    view.model().setupNoteSelectionMode(true);
    struct Pick {
        int string, fret;
    };
    std::vector<Pick> picks;
    if (name == "Ukulele") {
        picks = {{0, 0}, {1, 2}, {2, 1}, {3, 2}}; // G7
    } else if (name == "Electric Guitar") {
        picks = {{1, 0}, {2, 2}, {3, 2}, {4, 1}, {5, 0}}; // Am, low E left unplayed
    } else if (name == "Banjo") {
        picks = {{0, 5}, {1, 4}, {2, 5}, {3, 5}, {4, 4}}; // a D7 shape
    }
    for (const Pick& p : picks) {
        const QPoint at = view.uprightRect(view.model().fretGeometry().buttonRect(p.string, p.fret))
                              .center()
                              .toPoint();
        QTest::mouseClick(&view, Qt::LeftButton, {}, at);
    }
    if (view.model().pianoMode()) {
        // The keyboard's detective marks the keys the screen hears about.
        for (const int note : {55, 59, 62, 65}) { // G7
            const UnitRect r = view.model().pianoKey(note)->frame();
            QTest::mouseClick(
                &view, Qt::LeftButton, {},
                view.unitsToWidget().map(QPointF(r.centreX(), r.bottom() - 20)).toPoint());
            view.model().highlightPianoKeyForNote(note, 55);
        }
    }
    QVERIFY(
        view.renderUnits(neckRegion(view), 1.0).save(shotDir() + "/" + base + "-detective.png"));
}

QTEST_MAIN(FretboardPicturesTest)
#include "FretboardPicturesTest.moc"
