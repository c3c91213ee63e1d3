// The small pictures of voicings and scales: their fret range, nut, dots and muted-string marks
// (read back from the painted pixels), the keyboard picture's colours and first key, the note
// codes of songs, and PNGs of each for a reviewer.

#include "FretboardTestKit.h"
#include "fretboard/ChordView.h"
#include "fretboard/KeyboardDiagram.h"
#include "fretboard/NotesCircle.h"
#include "fretboard/ScaleView.h"

#include <QDir>
#include <QPainter>
#include <QtTest>

using namespace veltano;
using namespace veltano::test;

namespace {

// Both paint and the pixel readers multiply diagram coordinates by this factor, so they must share
// it; a point in diagram units lands on the pixel nearest to four times its coordinates.
constexpr double kZoom = 4; // pictures are read back at four times their size

// Builds a chord from frets given string by string, string 0 first, by appending each fret to an
// array sized to the count; the key is passed through unchanged.
Chord voicing(std::initializer_list<int> frets, int key) {
    MutableIntArray a(static_cast<int>(frets.size()));
    for (const int f : frets) {
        a.addIntWithValue(f);
    }
    return Chord(key, a);
}

// Renders a diagram at kZoom times its size. The painter is scaled so that render() keeps drawing
// in diagram units. The transparent fill leaves unpainted pixels at alpha 0, which near() never
// matches.
QImage paint(const FretboardDiagram& d) {
    QImage img((QSizeF(d.size()) * kZoom).toSize(), QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.scale(kZoom, kZoom);
    d.render(p);
    return img;
}

// Reads the pixel under a point given in diagram units; toPoint() rounds to the nearest pixel, so
// (10.2, 5.1) at zoom 4 reads pixel (41, 20).
QColor at(const QImage& img, const QPointF& p) {
    return img.pixelColor((p * kZoom).toPoint());
}

// Colours match when every channel differs by less than 30 and the first colour is nearly opaque,
// so (200, 40, 40) matches (220, 30, 55) at alpha 255 but not at alpha 128. Only the first
// argument's alpha is checked, so the sampled pixel must be passed first.
bool near(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) < 30 && std::abs(a.green() - b.green()) < 30 &&
           std::abs(a.blue() - b.blue()) < 30 && a.alpha() > 200;
}

// Whether any pixel within `radius` of the centre has the colour (a ring has no colour at its
// centre).
bool colourAround(const QImage& img, const QPointF& centre, double radius, const QColor& colour) {
    // The search is a square of side 2r + 1 pixels around the centre's pixel. The radius gains one
    // pixel so that a ring drawn right at the given radius still falls inside it; radius 2.5 at
    // zoom 4 gives r = 11.
    const QPoint c = (centre * kZoom).toPoint();
    const int r = static_cast<int>(radius * kZoom) + 1;
    for (int y = c.y() - r; y <= c.y() + r; ++y) {
        for (int x = c.x() - r; x <= c.x() + r; ++x) {
            // Pixels past the image's edge are skipped, so a centre near the border is searched
            // only where the image exists.
            if (img.valid(x, y) && near(img.pixelColor(x, y), colour)) {
                return true;
            }
        }
    }
    return false;
}

// Makes the fretboard subfolder under the build's screenshot directory on each call; mkpath also
// succeeds when the folder already exists.
QString shotDir() {
    const QString dir = QStringLiteral(VELTANO_SCREENSHOT_DIR) + "/fretboard";
    QDir().mkpath(dir);
    return dir;
}

} // namespace

// Qt runs init before each private slot and cleanup after it, so every test gets its own world
// with the ukulele as its current instrument.
class DiagramsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        world = std::make_unique<FretboardWorld>();
        world->shared->setCurrentInstrument("Ukulele");
    }
    void cleanup() { world.reset(); }
    void aLowVoicingStartsAtTheNut();
    void aHighVoicingShowsItsFirstFret();
    void lowVoicingsAreDrawnInPlaceFromTheNut_data();
    void lowVoicingsAreDrawnInPlaceFromTheNut();
    void mutedStringsAreCrossedOnlyInChordPictures();
    void scaleDotsShowRootAlternateAndOpenNotes();
    void keyboardPicturesStartAtTheRootsOctaveAndKeepCsRoot();
    void songNoteCodesNameOneString();
    void writesPicturesOfTheDiagrams();

private:
    // Created in init and released in cleanup, so no state carries from one test function to the
    // next.
    std::unique_ptr<FretboardWorld> world;
};

void DiagramsTest::aLowVoicingStartsAtTheNut() {
    const Chord c = voicing({0, 0, 0, 3}, 0); // C on the ukulele
    std::unique_ptr<ChordView> view(ChordView::initFretboardDiagWithChordAndTransform(
        *world->shared, QRect(20, 0, 140, 40), c, QTransform()));
    // The view spans from the nut to the highest fret of the voicing, here 0 to 3.
    QCOMPARE(view->firstFret(), 0);
    QCOMPARE(view->lastFret(), 3);
    FretboardDiagram& d = *view->fretboardDiagram();
    // The diagram still shows five fret spaces, though the voicing reaches only fret 3.
    QCOMPARE(d.numberOfFrets(), 5);
    QVERIFY(d.drawsNut());
    const QImage img = paint(d);
    const QColor root = toQColor(world->shared->colourSchemeLightOnDark().rootNoteColour);
    // One dot, on string 3 (the top line), just before fret line 3.
    const QPointF dot = d.notePoint(3, 3);
    QVERIFY(dot.x() < d.topLeftX() + 3 * d.fretSpacing());
    QVERIFY(dot.x() > d.topLeftX() + 2 * d.fretSpacing());
    QVERIFY(near(at(img, dot), root)); // C is the root
    // Strings 0 to 2 are open, so their fret-0 points must show neither the root colour nor the
    // fingering colour.
    for (int s = 0; s < 3; ++s) {
        const QColor open = at(img, d.notePoint(s, 0) + QPointF(0, 0));
        QVERIFY2(
            !near(open, root) &&
                !near(open, toQColor(world->shared->colourSchemeLightOnDark().fingeringColour)),
            "open strings carry no mark");
    }
}

void DiagramsTest::aHighVoicingShowsItsFirstFret() {
    // Lowest fret 2, highest fret 5: the picture labels its first fret "2" and leaves out the nut,
    // while fretOffset stays 0.
    const Chord c = voicing({2, 2, 2, 5}, 11);
    std::unique_ptr<ChordView> view(ChordView::initFretboardDiagWithChordAndTransform(
        *world->shared, QRect(20, 0, 140, 40), c, QTransform()));
    FretboardDiagram& d = *view->fretboardDiagram();
    QCOMPARE(d.fretOffset(), 0);
    QVERIFY(!d.drawsNut());
    QCOMPARE(view->fretNumberText(), QString("2"));
    // The dots of fret 2 sit just before line 0.
    QVERIFY(d.notePoint(0, 2).x() < d.topLeftX());
}

// Each row gives a voicing and the fretOffset expected for it; both rows still draw the nut, with
// the frets of "2 2 2 4" kept in place rather than shifted.
void DiagramsTest::lowVoicingsAreDrawnInPlaceFromTheNut_data() {
    QTest::addColumn<QList<int>>("frets");
    QTest::addColumn<int>("offset");
    QTest::newRow("1 0 1 3") << QList<int>{1, 0, 1, 3} << 0;
    QTest::newRow("2 2 2 4") << QList<int>{2, 2, 2, 4} << 2;
}

void DiagramsTest::lowVoicingsAreDrawnInPlaceFromTheNut() {
    QFETCH(QList<int>, frets);
    QFETCH(int, offset);
    // Sized for the four ukulele strings; addIntWithValue appends, so the frets keep their string
    // order.
    MutableIntArray a(4);
    for (const int f : frets) {
        a.addIntWithValue(f);
    }
    const Chord c(0, a);
    std::unique_ptr<ChordView> view(ChordView::initFretboardDiagWithChordAndTransform(
        *world->shared, QRect(20, 0, 140, 40), c, QTransform()));
    FretboardDiagram& d = *view->fretboardDiagram();
    QCOMPARE(d.fretOffset(), offset);
    // For row "1 0 1 3", string 0 at fret 1 must sit one fretSpacing right of topLeftX -
    // pointsize, the spot a nut-based picture gives fret 1.
    QVERIFY(d.drawsNut());
    // Fret 2 of "2 2 2 4" is drawn where fret 2 is, counted from the nut.
    QCOMPARE(d.notePoint(0, frets[0]).x(),
             d.topLeftX() - d.pointsize() + frets[0] * d.fretSpacing());
}

// A picture with two played strings crosses its muted strings; a picture with one played string is
// in single-note mode and draws no crosses.
void DiagramsTest::mutedStringsAreCrossedOnlyInChordPictures() {
    const ChordColourScheme& scheme = world->shared->colourSchemeLightOnDark();
    const QColor cross = toQColor(scheme.unusedStringColour);
    // All four strings start unplayed; strings 1 and 2 are then fretted at 2 and 3.
    MutableIntArray two = MutableIntArray::filled(4, Chord::kNotPlayed);
    two.setIntAtIndexWithIndex(1, 2);
    two.setIntAtIndexWithIndex(2, 3);
    MutableIntArray one = MutableIntArray::filled(4, Chord::kNotPlayed);
    one.setIntAtIndexWithIndex(1, 2);
    const FretboardDiagram chordPicture(two, 0, 3, scheme, QRect(0, 0, 100, 40),
                                        world->shared->instrumentModel());
    const FretboardDiagram notePicture(one, 0, 2, scheme, QRect(0, 0, 100, 40),
                                       world->shared->instrumentModel());
    QVERIFY(!chordPicture.singleNoteMode());
    QVERIFY(notePicture.singleNoteMode());
    // String 0's cross is expected one pointsize left of the top-left, at string 0's height. This
    // is the same spot in both pictures, since they share a rect.
    const QPointF xCentre(chordPicture.topLeftX() - chordPicture.pointsize(),
                          chordPicture.notePoint(0, 0).y());
    QVERIFY(near(at(paint(chordPicture), xCentre), cross));
    QVERIFY(!near(at(paint(notePicture), xCentre), cross));

    // A single note on an open string is shown by its ring, or the picture would be empty.
    MutableIntArray open = MutableIntArray::filled(4, Chord::kNotPlayed);
    // Only string 2 is played, open, so the picture's one mark is a ring at the nut position.
    open.setIntAtIndexWithIndex(2, 0);
    const FretboardDiagram openNote(open, 0, 0, scheme, QRect(0, 0, 100, 40),
                                    world->shared->instrumentModel());
    QVERIFY(openNote.singleNoteMode());
    const QColor ring = toQColor(scheme.openStringColour);
    const QPointF ringCentre(openNote.topLeftX() - openNote.pointsize(),
                             openNote.notePoint(2, 0).y());
    // A ring is empty in the middle, so the search spans a full pointsize around the centre rather
    // than sampling one pixel.
    QVERIFY(colourAround(paint(openNote), ringCentre, openNote.pointsize(), ring));
    const QPointF otherString(ringCentre.x(), openNote.notePoint(1, 0).y());
    // On string 1 the search radius is halved, so it stays clear of string 2's ring and must find
    // nothing.
    QVERIFY(!colourAround(paint(openNote), otherString, openNote.pointsize() / 2.0, ring));
}

void DiagramsTest::scaleDotsShowRootAlternateAndOpenNotes() {
    // Pins the mark chosen for each argument pair, including that 3 stays a plain note whether the
    // second argument is 0 or 3.
    QCOMPARE(ScaleDiagram::markFor(10003, 0), ScaleDiagram::Mark::Root);
    QCOMPARE(ScaleDiagram::markFor(-5, 0), ScaleDiagram::Mark::Alternate);
    QCOMPARE(ScaleDiagram::markFor(0, 0), ScaleDiagram::Mark::Open);
    QCOMPARE(ScaleDiagram::markFor(3, 0), ScaleDiagram::Mark::Note);
    QCOMPARE(ScaleDiagram::markFor(3, 3), ScaleDiagram::Mark::Note);
    // The first C major position on the ukulele starts at fret 0 and so draws the nut.
    auto model = world->shared->getInstrumentModel("Ukulele");
    const auto scales = model->scalesForNoteName("C", "Major", -1, 4);
    ScaleView view(*world->shared, QRect(0, 0, 150, 40), scales.front(), QTransform());
    QCOMPARE(view.firstFret(), 0);
    QVERIFY(view.diagram()->drawsNut());
    // A scale picture never shifts to the nut: fret 1 to 4 starts at fret 1, without a nut.
    std::vector<MutableIntSet> data(4);
    // Notes lie only on strings 0 and 1, the lowest at fret 1, so the view starts at fret 1 and
    // has no nut.
    data[0].addIntWithValue(1);
    data[1].addIntWithValue(10004);
    ScaleView high(*world->shared, QRect(0, 0, 150, 40), Scale(0, 0, data, 1), QTransform());
    QCOMPARE(high.firstFret(), 1);
    QVERIFY(!high.diagram()->drawsNut());
}

void DiagramsTest::keyboardPicturesStartAtTheRootsOctaveAndKeepCsRoot() {
    const ChordColourScheme& scheme = world->shared->colourSchemeLightOnDark();
    auto model = world->shared->getInstrumentModel("Ukulele");
    // G on the ukulele: 0 2 3 2 sounds G D G B.
    MutableIntArray g(4);
    for (const int f : {0, 2, 3, 2}) {
        g.addIntWithValue(f);
    }
    // Given the voicing and root 7, slots()[7] holds the G and slots()[14] the D an octave up.
    KeyboardDiagram withRoot(g, 7, scheme, QRect(0, 0, 120, 40), model);
    QCOMPARE(withRoot.startWhiteKey(), 2); // from E
    QCOMPARE(withRoot.slots()[7].rgb(), toQColor(scheme.rootNoteColour).rgb());
    // The root slot is drawn translucent, at alpha 0.4.
    QCOMPARE(withRoot.slots()[7].alphaF(), 0.4f);
    QCOMPARE(withRoot.slots()[2 + 12].rgb(), toQColor(scheme.fingeringColour).rgb()); // D above G
    // With root -1 the keyboard starts at white key 0, and the G is coloured as an alternate note
    // instead of a root.
    KeyboardDiagram noRoot(g, -1, scheme, QRect(0, 0, 120, 40), model);
    QCOMPARE(noRoot.startWhiteKey(), 0);
    QCOMPARE(noRoot.slots()[7].rgb(), toQColor(scheme.alternateNoteColour).rgb());

    // C's root is 0 and stays 0; an unset root is found from the first played string.
    MutableIntArray c(4);
    for (const int f : {0, 0, 0, 3}) {
        c.addIntWithValue(f);
    }
    QCOMPARE(KeyboardDiagram(c, 0, scheme, QRect(0, 0, 120, 40), model).rootNote(), 0);
    // 999 is no pitch class, so the root is taken from the first played string: string 0 played
    // open gives 7.
    QCOMPARE(KeyboardDiagram(c, 999, scheme, QRect(0, 0, 120, 40), model).rootNote(), 7);
    // For the 120-unit rect the background is 118.5 wide and the cutoff lies at 112.5.
    QCOMPARE(withRoot.bgWidth(), 118.5);
    QCOMPARE(withRoot.baseCutoff(), 112.5);
}

void DiagramsTest::songNoteCodesNameOneString() {
    const ChordColourScheme& scheme = world->shared->colourSchemeLightOnDark();
    // String 1 (C4), note 64 (E4): fret 4.
    std::unique_ptr<ChordView> e(ChordView::initWithSongWriterNoteTransform(
        *world->shared, 1064, 4, QTransform(), scheme, QRect(0, 0, 140, 40)));
    // Only string 1 is played: every other string reads kNotPlayed, and the view starts at the
    // note's fret.
    QCOMPARE(e->noteArray().intAtIndexWithIndex(1), 4);
    QCOMPARE(e->noteArray().intAtIndexWithIndex(0), Chord::kNotPlayed);
    QCOMPARE(e->firstFret(), 4);
    // A song for a six-string guitar names string 5, which a ukulele lacks.
    std::unique_ptr<ChordView> none(ChordView::initWithSongWriterNoteTransform(
        *world->shared, 5064, 4, QTransform(), scheme, QRect(0, 0, 140, 40)));
    // No string matches, so all four strings stay unplayed.
    for (int s = 0; s < 4; ++s) {
        QCOMPARE(none->noteArray().intAtIndexWithIndex(s), Chord::kNotPlayed);
    }
}

void DiagramsTest::writesPicturesOfTheDiagrams() {
    auto model = world->shared->getInstrumentModel("Ukulele");
    // A 560 by 330 sheet in logical units, stored as 1120 by 660 pixels at device pixel ratio 2.
    QImage sheet(QSize(560, 330) * 2, QImage::Format_ARGB32_Premultiplied);
    sheet.setDevicePixelRatio(2);
    sheet.fill(QColor(28, 28, 32));
    QPainter p(&sheet);
    int y = 8;
    // Three chord types sit in rows 80 units apart from y = 8. The first two voicings of each type
    // go side by side, 280 units apart, and a type with one voicing draws just one.
    for (const char* type : {"Major", "Minor", "7th"}) {
        const auto chords = model->chordsForNoteName("C", type, 0, 4);
        QVERIFY(chords && !chords->empty());
        for (int i = 0; i < 2 && i < static_cast<int>(chords->size()); ++i) {
            std::unique_ptr<ChordView> v(ChordView::initFretboardDiagWithChordAndTransform(
                *world->shared, QRect(20, 0, 140, 40), (*chords)[static_cast<std::size_t>(i)],
                QTransform()));
            p.drawPixmap(QPointF(8 + i * 280, y), v->pixmap(1.8, 2));
        }
        y += 80;
    }
    // After the three rows y is 248, where the scale and the keyboard share the last row.
    const auto scales = model->scalesForNoteName("C", "Major", -1, 4);
    ScaleView scale(*world->shared, QRect(0, 0, 150, 40), scales.front(), QTransform());
    p.drawPixmap(QPointF(8, y), scale.pixmap(1.8, 2));
    MutableIntArray g(4);
    for (const int f : {0, 2, 3, 2}) {
        g.addIntWithValue(f);
    }
    KeyboardDiagram keys(g, 7, world->shared->colourSchemeLightOnDark(), QRect(0, 0, 120, 40),
                         model);
    // save and restore keep the keyboard's translate and its 1.8 scale from reaching later
    // drawing.
    p.save();
    p.translate(300, y + 10);
    p.scale(1.8, 1.8);
    keys.drawKeyboard(p);
    p.restore();
    // The painter must end before the sheet is saved, so that nothing is still being painted into
    // it.
    p.end();
    QVERIFY(sheet.save(shotDir() + "/diagrams@2x.png"));

    // The notes circle is sized and written on its own, at scale 2, into the same folder.
    NotesCircle circle;
    circle.resize(320, 320);
    QVERIFY(circle.imageView(2).save(shotDir() + "/notes-circle@2x.png"));
}

QTEST_MAIN(DiagramsTest)
#include "DiagramsTest.moc"
