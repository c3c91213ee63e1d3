#pragma once
// A small still picture of one voicing: strings and frets as lines, a dot per fretted string, an X
// per muted string, a nut when the picture starts at the nut. The rows of the voicing lists.

#include "core/VeltanoSharedData.h"
#include "theory/Chord.h"
#include "theory/InstrumentToolsModel.h"
#include "theory/MutableIntArray.h"

#include <QColor>
#include <QTransform>
#include <QWidget>

#include <memory>
#include <optional>

namespace veltano {

QColor toQColor(const Rgba& c);

class FretboardDiagram : public QWidget {
    Q_OBJECT
public:
    /// `model` is the engine of the instrument the voicing is for (its strings colour the root).
    FretboardDiagram(const Chord& chord, int firstFret, int lastFret,
                     const ChordColourScheme& scheme, const QRect& frame,
                     std::shared_ptr<InstrumentToolsModel> model, QWidget* parent = nullptr);
    /// A bare list of frets, one per string (-99 not played).
    FretboardDiagram(const MutableIntArray& frets, int firstFret, int lastFret,
                     const ChordColourScheme& scheme, const QRect& frame,
                     std::shared_ptr<InstrumentToolsModel> model, QWidget* parent = nullptr);

    void setParameters(const Chord& chord, int firstFret, int lastFret,
                       const ChordColourScheme& scheme);
    void setParameters(const MutableIntArray& frets, const ChordColourScheme& scheme);
    void setup();
    /// Dot radius p: the grid's corners and spacings follow from it.
    void setPointsize(int p);
    int determineFrets() const;

    bool singleNoteMode() const { return singleNoteMode_; }
    int stringSpacing() const { return stringSpacing_; }
    int fretSpacing() const { return fretSpacing_; }
    int firstFret() const { return firstFret_; }
    int lastFret() const { return lastFret_; }
    int strings() const { return strings_; }
    int pointsize() const { return pointsize_; }
    int numberOfFrets() const { return numberOfFrets_; }
    /// 0, or the first fret when a low voicing is drawn in place from the nut.
    int fretOffset() const;
    double topLeftX() const { return topLeftX_; }
    double topLeftY() const { return topLeftY_; }
    double bottomRightX() const { return bottomRightX_; }
    double bottomRightY() const { return bottomRightY_; }
    const MutableIntArray& notes() const { return notes_; }
    const std::optional<Chord>& chord() const { return chord_; }
    /// Whether the nut is drawn: the picture starts at the nut.
    bool drawsNut() const { return firstFret_ == fretOffset(); }

    /// Where the dot of string i at fret a sits; its colour.
    QPointF notePoint(int string, int fret) const;
    QColor noteColour(int string, int fret) const;

    /// The orientation the grid is drawn in (left-handed, flipped); labels stay upright.
    void setViewOrientation(const QTransform& t) {
        viewOrientation_ = t;
        update();
    }

    void drawFretboard(QPainter& p) const;
    virtual void drawMain(QPainter& p) const;
    void drawNoteAtPoint(QPainter& p, const QPointF& at, const QColor& colour) const;
    void drawOpenStringAtPoint(QPainter& p, const QPointF& at, const QColor& colour) const;
    void drawXForString(QPainter& p, int string) const;
    /// Paints the whole picture into `p`, whose origin is the diagram's top left.
    void render(QPainter& p) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    FretboardDiagram(const ChordColourScheme& scheme, const QRect& frame,
                     std::shared_ptr<InstrumentToolsModel> model, QWidget* parent);

    ChordColourScheme colourScheme_;
    std::shared_ptr<InstrumentToolsModel> model_;
    bool singleNoteMode_ = false;
    int stringSpacing_ = 0, fretSpacing_ = 0;
    int firstFret_ = 0, lastFret_ = 0;
    int strings_ = 0;
    int pointsize_ = 4;
    int numberOfFrets_ = 5;
    double width_ = 0, height_ = 0;
    double topLeftX_ = 0, topLeftY_ = 0, bottomRightX_ = 0, bottomRightY_ = 0;
    std::optional<Chord> chord_;
    MutableIntArray notes_;
    QTransform viewOrientation_;
    bool shiftsToNut_ = true; // a low voicing is drawn in place from the nut
};

} // namespace veltano
