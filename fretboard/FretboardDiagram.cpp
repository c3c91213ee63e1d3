/*
 * Draws a small chord box: a nut, fret lines and string lines, with a dot for each fretted note, a
 * ring for an open string and an X for a muted one. The constructors store the frets and the fret
 * range, then setup() reads the widget's size and setPointsize() derives the margins and spacings
 * that every draw call uses, so those values hold the size the widget had when setup ran. Drawing
 * goes through render(), which can turn or mirror the whole picture about its centre with
 * viewOrientation_. A chord's key note is coloured apart from the other fingered notes.
 */
#include "fretboard/FretboardDiagram.h"

#include <QPainter>

#include <cmath>

namespace veltano {

QColor toQColor(const Rgba& c) {
    QColor q(c.r, c.g, c.b);
    // The alpha is given as a fraction from 0 to 1.
    q.setAlphaF(static_cast<float>(c.a));
    return q;
}

FretboardDiagram::FretboardDiagram(const ChordColourScheme& scheme, const QRect& frame,
                                   std::shared_ptr<InstrumentToolsModel> model, QWidget* parent)
    : QWidget(parent), colourScheme_(scheme), model_(std::move(model)) {
    setGeometry(frame);
    // Only what is painted shows; the rest of the widget stays see-through.
    setAttribute(Qt::WA_TranslucentBackground);
}

FretboardDiagram::FretboardDiagram(const Chord& chord, int firstFret, int lastFret,
                                   const ChordColourScheme& scheme, const QRect& frame,
                                   std::shared_ptr<InstrumentToolsModel> model, QWidget* parent)
    : FretboardDiagram(scheme, frame, std::move(model), parent) {
    setParameters(chord, firstFret, lastFret, scheme);
    setup();
}

FretboardDiagram::FretboardDiagram(const MutableIntArray& frets, int firstFret, int lastFret,
                                   const ChordColourScheme& scheme, const QRect& frame,
                                   std::shared_ptr<InstrumentToolsModel> model, QWidget* parent)
    : FretboardDiagram(scheme, frame, std::move(model), parent) {
    // The fret-array form of setParameters takes no range, so the range is stored here.
    firstFret_ = firstFret;
    lastFret_ = lastFret;
    setParameters(frets, scheme);
    setup();
}

void FretboardDiagram::setParameters(const Chord& chord, int firstFret, int lastFret,
                                     const ChordColourScheme& scheme) {
    chord_ = chord;
    singleNoteMode_ = false;
    firstFret_ = firstFret;
    lastFret_ = lastFret;
    notes_ = chord.notes();
    strings_ = chord.count();
    colourScheme_ = scheme;
}

void FretboardDiagram::setParameters(const MutableIntArray& frets,
                                     const ChordColourScheme& scheme) {
    notes_ = frets;
    strings_ = frets.count();
    int played = 0;
    for (int i = 0; i < frets.count(); ++i) {
        if (frets.intAtIndexWithIndex(i) != Chord::kNotPlayed) {
            ++played;
        }
    }
    // Fewer than two played strings count as a single note, and then muted strings get no X; frets
    // {-, -, 3, -, -, -} play one string.
    singleNoteMode_ = played < 2;
    colourScheme_ = scheme;
}

void FretboardDiagram::setup() {
    width_ = width();
    height_ = height();
    numberOfFrets_ = determineFrets();
    setPointsize(4);
}

int FretboardDiagram::determineFrets() const {
    // At least five fret spaces: a range 1 to 4 gives 5, a range 3 to 12 gives 9.
    return lastFret_ - firstFret_ < 6 ? 5 : lastFret_ - firstFret_;
}

// With p = 4 and a width of 100, topLeftX is 9, bottomRightX is 92 and fretSpacing is trunc(83 /
// 5) = 16.
void FretboardDiagram::setPointsize(int p) {
    pointsize_ = p;
    topLeftX_ = 2 * p + 1;
    topLeftY_ = p;
    bottomRightX_ = width_ - 2 * p;
    bottomRightY_ = height_ - p;
    fretSpacing_ = numberOfFrets_ > 0
                       ? static_cast<int>(std::trunc((bottomRightX_ - topLeftX_) / numberOfFrets_))
                       : 0;
    // One string has no spacing to share.
    stringSpacing_ =
        strings_ > 1
            ? static_cast<int>(std::trunc((bottomRightY_ - (topLeftY_ + p)) / (strings_ - 1)))
            : 0;
    update();
}

int FretboardDiagram::fretOffset() const {
    // Only when shiftsToNut_ is set, and the range starts on fret 1 or 2 and ends by fret 4, is
    // the range drawn from the nut: with first 2, fret 2 lands in column 2 instead of 0.
    return shiftsToNut_ && firstFret_ > 0 && firstFret_ <= 2 && lastFret_ <= 4 ? firstFret_ : 0;
}

QPointF FretboardDiagram::notePoint(int string, int fret) const {
    const int h = pointsize_ / 2;
    // String 0 sits at the bottom and higher strings go up; the x is one pointsize to the left of
    // the fret line after the note's column.
    return {topLeftX_ - pointsize_ + (fret + fretOffset() - firstFret_) * fretSpacing_,
            bottomRightY_ - 1 - (string * stringSpacing_ + h)};
}

QColor FretboardDiagram::noteColour(int string, int fret) const {
    // The note counts as root when the pitch class of the fret plus the string's reference note
    // equals the chord's key note; without a chord or model every dot uses the fingering colour.
    if (chord_ && model_ &&
        InstrumentToolsModel::pitchClass(fret + model_->actualStringReferenceNote(string)) ==
            chord_->keyNote()) {
        return toQColor(colourScheme_.rootNoteColour);
    }
    return toQColor(colourScheme_.fingeringColour);
}

void FretboardDiagram::drawFretboard(QPainter& p) const {
    const int h = pointsize_ / 2;
    // The nut and fret lines reach half a point beyond the outer strings.
    const double y0 = topLeftY_ - 1 - h;
    const double y1 = bottomRightY_ - 1 + h;
    const QColor fret = toQColor(colourScheme_.fretColour);
    if (drawsNut()) {
        p.setPen(QPen(fret, pointsize_ - 1, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(QPointF(topLeftX_ - 2, y0), QPointF(topLeftX_ - 2, y1));
    }
    p.setPen(QPen(fret, 2, Qt::SolidLine, Qt::FlatCap));
    for (int i = 0; i < numberOfFrets_; ++i) {
        const double x = topLeftX_ + i * fretSpacing_;
        p.drawLine(QPointF(x, y0), QPointF(x, y1));
    }
    p.setPen(QPen(toQColor(colourScheme_.stringColour), 1));
    for (int i = 0; i < strings_; ++i) {
        const double y = topLeftY_ + h + i * stringSpacing_;
        p.drawLine(QPointF(topLeftX_ - 2, y), QPointF(bottomRightX_ - 2, y));
    }
}

void FretboardDiagram::drawMain(QPainter& p) const {
    drawFretboard(p);
    for (int i = 0; i < strings_; ++i) {
        const int a = static_cast<int>(notes_.intAtIndexWithIndex(i));
        if (a == 0) {
            // An open string gets a ring before the nut, where a muted one gets its X, as chord
            // books draw them; a single note on an open string is shown by its ring alone.
            const int h = pointsize_ / 2;
            drawOpenStringAtPoint(
                p, QPointF(topLeftX_ - pointsize_, bottomRightY_ - 1 - (i * stringSpacing_ + h)),
                toQColor(colourScheme_.openStringColour));
            continue;
        }
        if (a == Chord::kNotPlayed || a < 0) {
            if (!singleNoteMode_) {
                drawXForString(p, i);
            }
            continue;
        }
        drawNoteAtPoint(p, notePoint(i, a), noteColour(i, a));
    }
}

void FretboardDiagram::drawNoteAtPoint(QPainter& p, const QPointF& at, const QColor& colour) const {
    p.setPen(Qt::NoPen);
    p.setBrush(toQColor(colourScheme_.textColour));
    p.drawEllipse(at, pointsize_ + 0.5, pointsize_ + 0.5);
    p.setBrush(colour);
    p.drawEllipse(at, pointsize_, pointsize_);
}

void FretboardDiagram::drawOpenStringAtPoint(QPainter& p, const QPointF& at,
                                             const QColor& colour) const {
    p.setPen(Qt::NoPen);
    p.setBrush(toQColor(colourScheme_.textColour));
    p.drawEllipse(at, pointsize_ + 0.5, pointsize_ + 0.5);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(colour, (pointsize_ + 1) * 0.25));
    // With p = 4 the ring has radius 2 and a pen of 1.25, inside a backing disc of radius 4.5.
    p.drawEllipse(at, pointsize_ - 2, pointsize_ - 2);
}

void FretboardDiagram::drawXForString(QPainter& p, int string) const {
    const int h = pointsize_ / 2;
    const double x0 = topLeftX_ - pointsize_;
    const double y = bottomRightY_ - 1 - (string * stringSpacing_ + h);
    const double d = pointsize_;
    p.setPen(QPen(toQColor(colourScheme_.unusedStringColour), (pointsize_ + 1) * 0.5, Qt::SolidLine,
                  Qt::RoundCap));
    // Two strokes of half-length pointsize cross at the string's point before the nut; with p = 4
    // the cross is 8 wide, with a pen of 2.5.
    p.drawLine(QPointF(x0 - d, y + d), QPointF(x0 + d, y - d));
    p.drawLine(QPointF(x0 - d, y - d), QPointF(x0 + d, y + d));
}

void FretboardDiagram::render(QPainter& p) const {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (!viewOrientation_.isIdentity()) {
        const QPointF c(width_ / 2, height_ / 2);
        // Qt applies the leftmost factor first: move the centre to the origin, turn or mirror,
        // move it back, then apply the painter's own transform.
        p.setTransform(QTransform::fromTranslate(-c.x(), -c.y()) * viewOrientation_ *
                       QTransform::fromTranslate(c.x(), c.y()) * p.transform());
    }
    drawMain(p);
    p.restore();
}

void FretboardDiagram::paintEvent(QPaintEvent*) {
    QPainter p(this);
    render(p);
}

} // namespace veltano
