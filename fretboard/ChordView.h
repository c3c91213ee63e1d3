#pragma once
// A voicing's picture with its labels: the grid (or, for the piano in the song writer, a small
// keyboard), the fret number of its lowest fret and its inversion. Rows of the voicing lists and
// the song writer's chord pictures; also rendered into a pixmap for list rows.

#include "fretboard/FretboardDiagram.h"
#include "fretboard/KeyboardDiagram.h"

#include <QPixmap>
#include <QTransform>
#include <QWidget>

namespace veltano {

class ChordView : public QWidget {
    Q_OBJECT
public:
    /// A voicing row of the pickers, drawn in the shared colours.
    static ChordView* initFretboardDiagWithChordAndTransform(VeltanoSharedData& shared,
                                                             const QRect& frame, const Chord& chord,
                                                             const QTransform& transform,
                                                             QWidget* parent = nullptr);
    /// A chord of a song.
    static ChordView* initWithSongWriterTransform(VeltanoSharedData& shared, const Chord& chord,
                                                  const QTransform& transform,
                                                  const ChordColourScheme& scheme,
                                                  const QRect& frame, QWidget* parent = nullptr);
    /// A single note of a song: `noteCode` is 1000 × string + note.
    static ChordView* initWithSongWriterNoteTransform(VeltanoSharedData& shared, int noteCode,
                                                      int rootNote, const QTransform& transform,
                                                      const ChordColourScheme& scheme,
                                                      const QRect& frame,
                                                      QWidget* parent = nullptr);

    /// Frets per string of the current instrument for a note code; every string -99 but one.
    /// A code naming a string the instrument lacks gives no played string.
    MutableIntArray notesArrayFromNote(int noteCode);
    void initParameters();
    void initParameters(const Chord& chord);
    void setPointSize(int p);

    FretboardDiagram* fretboardDiagram();
    KeyboardDiagram* keyboardDiagram();
    const std::optional<Chord>& chord() const { return chord_; }
    int firstFret() const { return firstFret_; }
    int lastFret() const { return lastFret_; }
    int rootNote() const { return rootNote_; }
    const MutableIntArray& noteArray() const { return noteArray_; }
    QString fretNumberText() const { return QString::number(firstFret_); }
    QString inversionText() const;
    bool showsInversion() const { return showInversion_; }
    bool showsKeyboardOnly() const { return keyboardOnly_; }

    /// The picture at `scale` times its size, for a list row; kept until the view changes.
    QPixmap pixmap(double scale = 1.0, qreal devicePixelRatio = 1.0);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showDiagram(const QTransform& transform);
    ChordView(VeltanoSharedData& shared, const QRect& frame, QWidget* parent);
    void paintLabels(QPainter& p) const;

    VeltanoSharedData& shared_;
    ChordColourScheme colourScheme_;
    int labelWidth_ = 40, numberLabelWidth_ = 20, numberLabelHeight_ = 10;
    int firstFret_ = 99, lastFret_ = 0;
    int rootNote_ = -1;
    std::optional<Chord> chord_;
    MutableIntArray noteArray_;
    QTransform viewOrientation_;
    FretboardDiagram* fretboardDiagram_ = nullptr;
    KeyboardDiagram* keyboardDiagram_ = nullptr;
    bool showInversion_ = true;
    bool keyboardOnly_ = false;
    bool labels_ = true;
};

} // namespace veltano
