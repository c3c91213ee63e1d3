/*
 * Draws one scale position as dots on the inherited fretboard picture. setParameters keeps the
 * scale and fret range and sizes the inherited per-string notes to the scale's string count.
 * drawMain then walks every value of every string, classifies it with markFor, and places it
 * relative to the first fret.
 */
#include "fretboard/ScaleDiagram.h"

#include <QPainter>

namespace veltano {

ScaleDiagram::ScaleDiagram(const Scale& scale, int firstFret, int lastFret,
                           const ChordColourScheme& scheme, const QRect& frame,
                           std::shared_ptr<InstrumentToolsModel> model, QWidget* parent)
    : FretboardDiagram(scheme, frame, std::move(model), parent) {
    shiftsToNut_ = false;
    setParameters(scale, firstFret, lastFret);
    setup();
}

void ScaleDiagram::setParameters(const Scale& scale, int firstFret, int lastFret) {
    scale_ = scale;
    firstFret_ = firstFret;
    lastFret_ = lastFret;
    strings_ = scale.count();
    notes_ = MutableIntArray::filled(strings_, 0);
}

// Root is tested first, so a root at fret 0 stays a dot rather than a ring. An open ring needs
// both the value's fret and the first fret to be 0.
ScaleDiagram::Mark ScaleDiagram::markFor(std::int64_t v, int firstFret) {
    if (v >= Scale::kRootMark) {
        return Mark::Root;
    }
    if (v < 0) {
        return Mark::Alternate;
    }
    return Scale::fretOf(v) == firstFret && firstFret == 0 ? Mark::Open : Mark::Note;
}

void ScaleDiagram::drawMain(QPainter& p) const {
    if (scale_.data().empty()) {
        return;
    }
    // The nut only when the picture starts at fret 0; scale pictures never shift to the nut.
    const int h = pointsize_ / 2;
    drawFretboard(p);
    for (int i = 0; i < strings_; ++i) {
        for (const std::int64_t v : scale_.data()[static_cast<std::size_t>(i)].values()) {
            // Unplayed values are skipped before fretOf decodes them.
            if (v == Chord::kNotPlayed) {
                continue;
            }
            const int f = Scale::fretOf(v);
            // x moves one fret spacing per fret above firstFret_, starting a point size left of
            // the frame. y counts strings upward from the bottom edge, string 0 lowest, raised by
            // half a point size.
            const QPointF at(topLeftX_ - pointsize_ + (f - firstFret_) * fretSpacing_,
                             bottomRightY_ - 0.4 - (i * stringSpacing_ + h));
            switch (markFor(v, firstFret_)) {
            case Mark::Root:
                drawNoteAtPoint(p, at, toQColor(colourScheme_.rootNoteColour));
                break;
            case Mark::Alternate:
                drawNoteAtPoint(p, at, toQColor(colourScheme_.alternateNoteColour));
                break;
            case Mark::Open:
                drawOpenStringAtPoint(p, at, toQColor(colourScheme_.fingeringColour));
                break;
            case Mark::Note:
                drawNoteAtPoint(p, at, toQColor(colourScheme_.fingeringColour));
                break;
            }
        }
    }
}

} // namespace veltano
