// Pictures of the four instruments with a chord, a scale and a chord-detective selection, upright,
// left-handed and flipped, written to the screenshot folder for a reviewer to look at, and read
// back: marked buttons and keys show their colours, their names are drawn, the label modes draw
// four different pictures, and a barre shows in its colour.

#include "FretboardTestKit.h"
#include "fretboard/FretboardDemoWindow.h"
#include "fretboard/FretboardView.h"

#include <QDir>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <map>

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

/// A picture of a region of the view, read in the view's widget pixels.
struct Picture {
    QImage image;
    QRect region; // widget pixels
    qreal dpr = 1.0;

    Picture(FretboardView& view, const QRect& r, qreal density = 1.0)
        : image(view.renderUnits(r, density)), region(r), dpr(density) {}

    /// The mean colour of a few pixels around a point.
    QColor colourAt(const QPointF& widget) const {
        const QPointF p = (widget - region.topLeft()) * dpr;
        int r = 0, g = 0, b = 0, n = 0;
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const QPoint q(static_cast<int>(p.x()) + dx, static_cast<int>(p.y()) + dy);
                if (image.rect().contains(q)) {
                    const QColor c = image.pixelColor(q);
                    r += c.red();
                    g += c.green();
                    b += c.blue();
                    ++n;
                }
            }
        }
        return n ? QColor(r / n, g / n, b / n) : QColor();
    }

    /// Where the white lettering of a title lies in the middle of a button.
    std::vector<bool> lettering(const QRectF& button) const {
        constexpr int k = 11; // px either side of the centre
        std::vector<bool> ink;
        const QPointF c = (button.center() - region.topLeft()) * dpr;
        for (int dy = -k; dy <= k; ++dy) {
            for (int dx = -k; dx <= k; ++dx) {
                const QPoint q(qRound(c.x()) + dx, qRound(c.y()) + dy);
                const QColor col = image.rect().contains(q) ? image.pixelColor(q) : QColor();
                ink.push_back(col.red() > 225 && col.green() > 225 && col.blue() > 225);
            }
        }
        return ink;
    }
};

bool reddish(const QColor& c) {
    return c.red() > c.green() + 40 && c.red() > c.blue() + 40;
}

bool bluish(const QColor& c) {
    return c.blue() > c.red() + 30 && c.blue() > c.green() + 10;
}

int count(const std::vector<bool>& ink) {
    return static_cast<int>(std::count(ink.begin(), ink.end(), true));
}

/// How much two letterings overlap, allowing for a pixel's shift.
double likeness(const std::vector<bool>& a, const std::vector<bool>& b) {
    const int side = static_cast<int>(std::lround(std::sqrt(static_cast<double>(a.size()))));
    double best = 0;
    for (int sy = -1; sy <= 1; ++sy) {
        for (int sx = -1; sx <= 1; ++sx) {
            int both = 0, either = 0;
            for (int y = 0; y < side; ++y) {
                for (int x = 0; x < side; ++x) {
                    const bool pa = a[static_cast<std::size_t>(y * side + x)];
                    const int bx = x + sx, by = y + sy;
                    const bool pb = bx >= 0 && by >= 0 && bx < side && by < side &&
                                    b[static_cast<std::size_t>(by * side + bx)];
                    both += pa && pb;
                    either += pa || pb;
                }
            }
            best = std::max(best, either ? static_cast<double>(both) / either : 0.0);
        }
    }
    return best;
}

/// Each button the chord marks shows its colour (red on the root, blue elsewhere) and its name
/// in white; buttons with the same name show the same lettering, another name another one.
void checkMarkedButtons(FretboardView& view, const Picture& picture) {
    const FretboardModel& board = view.model();
    std::map<std::string, std::vector<std::vector<bool>>> letters;
    for (int s = 0; s < board.numberOfStrings(); ++s) {
        for (int f = 0; f <= board.supportedFrets(); ++f) {
            const StringButton& b = *board.stringButton(s, f);
            const auto kind = b.fill().kind;
            if (b.isHidden() ||
                (kind != ButtonFill::Kind::Root && kind != ButtonFill::Kind::Selected)) {
                continue;
            }
            const QRectF r = view.uprightRect(board.fretGeometry().buttonRect(s, f));
            // Below the lettering, inside the rim.
            const QColor c = picture.colourAt(r.center() + QPointF(0, r.height() * 0.3));
            const std::string at = board.instrument() + " " + std::to_string(s) + " " +
                                   std::to_string(f) + " " + c.name().toStdString();
            if (kind == ButtonFill::Kind::Root) {
                QVERIFY2(reddish(c), at.c_str());
            } else {
                QVERIFY2(bluish(c), at.c_str());
            }
            const auto ink = picture.lettering(r);
            QVERIFY2(count(ink) > 12, (at + " has no lettering").c_str());
            letters[b.title()].push_back(ink);
        }
    }
    QVERIFY(letters.size() >= 2);
    for (const auto& [title, inks] : letters) {
        if (inks.size() >= 2) {
            QVERIFY2(likeness(inks[0], inks[1]) > 0.8, title.c_str());
        }
    }
    // "C" and "E" are told apart (neither is the other with a stroke more).
    if (letters.contains("C") && letters.contains("E")) {
        QVERIFY(likeness(letters["C"].front(), letters["E"].front()) < 0.7);
    }
}

/// The keys a chord marks show their colours and carry their names.
void checkMarkedKeys(FretboardView& view, const Picture& picture) {
    int marked = 0;
    for (const PianoKey& key : view.model().pianoKeys()) {
        if (key.colourHighlight().empty() || key.black()) {
            continue;
        }
        ++marked;
        const QRectF r = view.unitsToWidget().mapRect(
            QRectF(key.frame().x, key.frame().y, key.frame().width, key.frame().height));
        const QColor c = picture.colourAt(QPointF(r.center().x(), r.top() + r.height() * 0.68));
        const std::string at = key.noteLabel() + " " + c.name().toStdString();
        if (key.colourHighlight() == "rootNoteButtonBackground") {
            QVERIFY2(reddish(c), at.c_str());
        } else {
            QVERIFY2(bluish(c), at.c_str());
        }
        // The name under it, in dark letters.
        int dark = 0;
        for (double y = r.bottom() - 30; y < r.bottom() - 10; y += 1) {
            for (double x = r.left() + 2; x < r.right() - 2; x += 1) {
                const QColor p = picture.colourAt(QPointF(x, y));
                dark += p.red() < 140 && p.green() < 140 && p.blue() < 140;
            }
        }
        QVERIFY2(dark > 10, (at + " has no name").c_str());
    }
    QVERIFY(marked >= 3);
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
    const QImage shot = demo.grab().toImage();
    QVERIFY(shot.save(shotDir() + "/demo-window.png"));
    // The picked notes are marked in the window.
    FretboardView& view = demo.fretboard();
    for (const auto& [s, f] : {std::pair{0, 0}, {1, 0}, {2, 0}, {3, 3}}) {
        const QRectF r = view.uprightRect(view.model().fretGeometry().buttonRect(s, f));
        const QPoint at = view.mapTo(&demo, (r.center() + QPointF(0, r.height() * 0.3)).toPoint());
        const QColor c = shot.pixelColor(at * shot.devicePixelRatio());
        QVERIFY2(bluish(c), qPrintable(c.name()));
    }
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
    const Picture chord(view, neckRegion(view));
    QVERIFY(chord.image.save(shotDir() + "/" + base + "-chord.png"));
    if (view.model().pianoMode()) {
        checkMarkedKeys(view, chord);
    } else {
        checkMarkedButtons(view, chord);
        // The four label modes draw four different pictures of the same chord.
        std::vector<QImage> modes;
        for (int mode = 0; mode < 4; ++mode) {
            view.model().setClearFretboardMode(mode);
            view.model().showNotePositions(&chords->front());
            modes.push_back(view.renderUnits(neckRegion(view), 1.0));
            if (!leftHanded && !flipped) {
                QVERIFY(modes.back().save(shotDir() + "/" + base + "-mode" + QString::number(mode) +
                                          ".png"));
            }
        }
        for (std::size_t i = 0; i < modes.size(); ++i) {
            for (std::size_t j = i + 1; j < modes.size(); ++j) {
                QVERIFY2(modes[i] != modes[j],
                         qPrintable(QString("modes %1 and %2").arg(i).arg(j)));
            }
        }
        view.model().setClearFretboardMode(1);
    }
    if (QTest::currentTestFailed()) {
        return;
    }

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
    const Picture fingers(view, detail, 2.0);
    QVERIFY(fingers.image.save(shotDir() + "/" + base + "-fingers@2x.png"));
    for (const BarreLabel& barre : view.model().chordBarLabels()) {
        if (barre.hidden) {
            continue;
        }
        // The band between two barred strings, clear of any button, is the finger's colour.
        const FretboardGeometry& g = view.model().fretGeometry();
        const double x = g.buttonRect(barre.firstString, barre.fret).centreX();
        const double y =
            (g.stringCentreY(barre.firstString) + g.stringCentreY(barre.firstString + 1)) / 2;
        const QColor c = fingers.colourAt(view.unitsToWidget().map(QPointF(x, y)));
        QVERIFY2(bluish(c), qPrintable(c.name()));
    }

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
    const Picture detective(view, neckRegion(view));
    QVERIFY(detective.image.save(shotDir() + "/" + base + "-detective.png"));
    for (const Pick& p : picks) {
        const QRectF r = view.uprightRect(view.model().fretGeometry().buttonRect(p.string, p.fret));
        const QColor c = detective.colourAt(r.center() + QPointF(0, r.height() * 0.3));
        QVERIFY2(bluish(c), qPrintable(c.name()));
    }
}

QTEST_MAIN(FretboardPicturesTest)
#include "FretboardPicturesTest.moc"
