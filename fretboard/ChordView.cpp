/*
 * A widget that shows one chord, or one single note, as a fretboard or piano-keyboard diagram with
 * a fret-number label column on its left. Factory functions set the chord or note, the colour
 * scheme and the orientation, and then call `showDiagram`, which picks keyboard or fretboard. Both
 * diagrams are created lazily on first access from the current notes, fret span and colour scheme,
 * so those must be set before the first access. `initParameters` computes the lowest and highest
 * played fret, which the diagram uses for its span. `pixmap` renders labels and diagram offscreen;
 * `paintEvent` draws only the labels.
 */
#include "fretboard/ChordView.h"

#include <QPainter>

#include <algorithm>

namespace veltano {

ChordView::ChordView(VeltanoSharedData& shared, const QRect& frame, QWidget* parent)
    : QWidget(parent), shared_(shared), colourScheme_(shared.colourSchemeLightOnDark()) {
    setGeometry(frame);
    setAttribute(Qt::WA_TranslucentBackground);
}

void ChordView::showDiagram(const QTransform& transform) {
    // The song writer on the piano shows keys alone; everywhere else the fretboard picture.
    if (shared_.pianoMode() && shared_.context() == "Song Writer") {
        keyboardOnly_ = true;
        labels_ = false;
        keyboardDiagram()->show();
    } else {
        fretboardDiagram()->setViewOrientation(transform);
        fretboardDiagram()->show();
    }
}

ChordView* ChordView::initFretboardDiagWithChordAndTransform(VeltanoSharedData& shared,
                                                             const QRect& frame, const Chord& chord,
                                                             const QTransform& transform,
                                                             QWidget* parent) {
    // The colour scheme stays the one the constructor took from the shared object.
    auto* v = new ChordView(shared, frame, parent);
    v->initParameters(chord);
    v->fretboardDiagram()->setViewOrientation(transform);
    v->fretboardDiagram()->show();
    return v;
}

ChordView* ChordView::initWithSongWriterTransform(VeltanoSharedData& shared, const Chord& chord,
                                                  const QTransform& transform,
                                                  const ChordColourScheme& scheme,
                                                  const QRect& frame, QWidget* parent) {
    auto* v = new ChordView(shared, frame, parent);
    v->initParameters(chord);
    // The scheme is assigned before `showDiagram` creates the diagram, which captures it at
    // construction.
    v->colourScheme_ = scheme;
    v->viewOrientation_ = transform;
    v->showDiagram(transform);
    return v;
}

ChordView* ChordView::initWithSongWriterNoteTransform(VeltanoSharedData& shared, int noteCode,
                                                      int rootNote, const QTransform& transform,
                                                      const ChordColourScheme& scheme,
                                                      const QRect& frame, QWidget* parent) {
    auto* v = new ChordView(shared, frame, parent);
    v->colourScheme_ = scheme;
    // A note-only view has no chord, so the diagram is built from the note array and there is no
    // inversion text.
    v->noteArray_ = v->notesArrayFromNote(noteCode);
    v->rootNote_ = rootNote;
    // Recomputes the fret span from the new array, replacing the span `notesArrayFromNote` set.
    v->initParameters();
    v->showInversion_ = false;
    v->viewOrientation_ = transform;
    v->showDiagram(transform);
    return v;
}

void ChordView::initParameters() {
    labelWidth_ = 40;
    numberLabelWidth_ = 20;
    numberLabelHeight_ = 10;
    // 99 is a sentinel above any fret, so the first played fret replaces it. For example, frets
    // {unplayed, 3, 5, 2} give first 2 and last 5.
    firstFret_ = 99;
    lastFret_ = 0;
    for (int i = 0; i < noteArray_.count(); ++i) {
        const auto f = noteArray_.intAtIndexWithIndex(i);
        if (f == Chord::kNotPlayed) {
            continue;
        }
        firstFret_ = std::min(firstFret_, static_cast<int>(f));
        lastFret_ = std::max(lastFret_, static_cast<int>(f));
    }
    if (firstFret_ == 99) {
        firstFret_ = 0; // nothing played
    }
}

void ChordView::initParameters(const Chord& chord) {
    chord_ = chord;
    noteArray_ = chord.notes();
    rootNote_ = chord.keyNote();
    initParameters();
}

MutableIntArray ChordView::notesArrayFromNote(int code) {
    const auto model = shared_.instrumentModel();
    const int strings = shared_.instrumentNumberOfStrings(shared_.currentInstrument());
    // The count is clamped at zero, so a negative string count gives an empty array.
    MutableIntArray frets = MutableIntArray::filled(std::max(strings, 0), Chord::kNotPlayed);
    // The code packs a string and a note as string × 1000 + note; for example, 2064 gives string 2
    // and note 64.
    int s = code / 1000;
    const int n = code % 1000;
    // A song written for another instrument can name a string this one lacks.
    if (s < 0 || s >= strings) {
        firstFret_ = lastFret_ = 0;
        return frets;
    }
    int b = model->actualStringReferenceNote(s);
    // On string 0 with a note below 128, the search moves up to the next string while the note
    // lies more than 12 semitones above the current string's reference note, stopping at the last
    // string. For example, if string 0's reference were 40 and string 1's were 45, note 64 would
    // move past both.
    if (s == 0 && n < 128) {
        while (n - b > 12 && s + 1 < strings) {
            ++s;
            b = model->actualStringReferenceNote(s);
        }
    }
    const int fret = semitonesAbove(b, n);
    frets.setIntAtIndexWithIndex(s, fret);
    firstFret_ = lastFret_ = fret;
    return frets;
}

void ChordView::setPointSize(int p) {
    fretboardDiagram()->setPointsize(p);
}

FretboardDiagram* ChordView::fretboardDiagram() {
    if (!fretboardDiagram_) {
        // The diagram takes the area right of the label column.
        const QRect frame(labelWidth_, 0, width() - labelWidth_, height());
        if (chord_) {
            fretboardDiagram_ = new FretboardDiagram(*chord_, firstFret_, lastFret_, colourScheme_,
                                                     frame, shared_.instrumentModel(), this);
        } else {
            fretboardDiagram_ =
                new FretboardDiagram(noteArray_, firstFret_, lastFret_, colourScheme_, frame,
                                     shared_.instrumentModel(), this);
        }
    }
    return fretboardDiagram_;
}

KeyboardDiagram* ChordView::keyboardDiagram() {
    if (!keyboardDiagram_) {
        const QRect frame(labelWidth_, 0, width() - labelWidth_, height());
        keyboardDiagram_ = new KeyboardDiagram(noteArray_, rootNote_, colourScheme_, frame,
                                               shared_.instrumentModel(), this);
    }
    return keyboardDiagram_;
}

QString ChordView::inversionText() const {
    return chord_ ? QString::fromStdString(chord_->name()) + QLatin1Char(' ') : QString();
}

void ChordView::paintLabels(QPainter& p) const {
    if (!labels_) {
        return;
    }
    const QColor text = toQColor(colourScheme_.textColour);
    // The chord name, with a trailing space, is drawn at half opacity over the left edge, in a box
    // 60 wider than the label column.
    if (showInversion_ && chord_) {
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(20);
        f.setBold(true);
        p.setFont(f);
        QColor c = text;
        c.setAlphaF(0.5f);
        p.setPen(c);
        p.drawText(QRectF(0, 0, labelWidth_ + 60, height()), Qt::AlignLeft | Qt::AlignVCenter,
                   inversionText());
    }
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(14);
    p.setFont(f);
    p.setPen(text);
    // The label box is 10 high; its text overflows it upwards and downwards evenly. It ends a
    // dot's width short of the diagram, where the open-string rings and the Xs stand.
    const QRectF box(labelWidth_ - numberLabelWidth_, height() - 14, numberLabelWidth_,
                     numberLabelHeight_);
    p.drawText(box.adjusted(-32, -6, -12, 6), Qt::AlignRight | Qt::AlignVCenter, fretNumberText());
}

void ChordView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Only the labels are painted here; the diagram is created with this view as its parent and is
    // shown by `showDiagram`.
    paintLabels(p);
}

QPixmap ChordView::pixmap(double scale, qreal dpr) {
    // The buffer is sized in device pixels, and the device pixel ratio brings its logical size
    // back to the widget size times `scale`.
    QPixmap pm((QSizeF(size()) * scale * dpr).toSize());
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.scale(scale, scale);
    paintLabels(p);
    // The labels are drawn unshifted, then the origin moves past the label column so the diagram
    // lands in its own area.
    p.translate(labelWidth_, 0);
    if (keyboardOnly_) {
        keyboardDiagram()->drawKeyboard(p);
    } else {
        fretboardDiagram()->render(p);
    }
    return pm;
}

} // namespace veltano
