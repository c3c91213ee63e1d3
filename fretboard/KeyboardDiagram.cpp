/*
 * Draws a voicing's notes on two octaves of piano keys. The constructor and setParameters store
 * the frets, settle the root and work out every key size from scale_. colourSlots then turns each
 * played string into a pitch class and tints one of 24 slots. drawKeyboard reads those slots,
 * starting from the white key that startWhiteKey picks for the root. Because the sizes all come
 * from setParameters, it must run before any drawing.
 */
#include "fretboard/KeyboardDiagram.h"

#include "fretboard/FretboardDiagram.h"
#include "theory/Chord.h"

#include <QPainter>

#include <cmath>

namespace veltano {

namespace {

// Pitch classes of the seven white keys from C; drawKeyboard adds 12 for the upper octave when it
// indexes slots_.
constexpr int kWhitePitch[7] = {0, 2, 4, 5, 7, 9, 11};
// Black keys follow white keys 0, 1, 3, 4 and 5, shifted right by these many key units.
constexpr int kBlackAfter[5] = {0, 1, 3, 4, 5};
constexpr double kBlackShift[5] = {5, 6, 5, 6, 6};

} // namespace

KeyboardDiagram::KeyboardDiagram(const MutableIntArray& frets, int rootNote,
                                 const ChordColourScheme& scheme, const QRect& frame,
                                 std::shared_ptr<InstrumentToolsModel> model, QWidget* parent)
    : QWidget(parent), model_(std::move(model)) {
    // Geometry comes first because setParameters reads height() for yInset_.
    setGeometry(frame);
    setAttribute(Qt::WA_TranslucentBackground);
    setParameters(frets, rootNote, scheme);
}

void KeyboardDiagram::setParameters(const MutableIntArray& frets, int root,
                                    const ChordColourScheme& scheme) {
    colourScheme_ = scheme;
    notes_ = frets;
    // Only an unset root is guessed: a C chord's root 0 stays C.
    if (root > 128) {
        root = guessRoot();
    }
    // Note numbers fold to a pitch class, so 67 becomes 7; a negative root stays negative and
    // means no root to colourSlots.
    rootNote_ = root < 12 ? root : root % 12;
    // At scale_ 1.5 this gives white keys of 10.5 by 45 and black keys of 6 by 22.5. Keys step by
    // 12.5 with a 2 px seam, the cutoff is 112.5 (nine white keys), and the backdrop is 118.5 by
    // 49.5.
    keyWidth_ = 7 * scale_;
    keyHeight_ = 30 * scale_;
    blackKeyHeight_ = 15 * scale_;
    blackKeyWidth_ = 4 * scale_;
    totalKeyWidth_ = 2 + keyWidth_;
    yInset_ = (keyHeight_ - height()) / 2;
    baseCutoff_ = 9 * totalKeyWidth_;
    gap_ = 2 * scale_;
    bgWidth_ = 9 * totalKeyWidth_ + 2 * gap_;
    bgHeight_ = 1.1 * keyHeight_;
    // The slots depend on rootNote_, so they are coloured only after the root is settled.
    colourSlots();
    update();
}

// Walks the strings in order and the first one with a real fret wins; with no model or no played
// string it returns C.
int KeyboardDiagram::guessRoot() const {
    for (int i = 0; i < notes_.count(); ++i) {
        const auto fret = notes_.intAtIndexWithIndex(i);
        if (fret != Chord::kNotPlayed && fret >= 0 && model_) {
            return InstrumentToolsModel::pitchClass(static_cast<int>(fret) +
                                                    model_->actualStringReferenceNote(i));
        }
    }
    return 0;
}

void KeyboardDiagram::colourSlots() {
    // Clears the earlier marks so a reused diagram shows only the new voicing.
    slots_.fill(Qt::transparent);
    rootAmongNotes_ = false;
    auto faded = [](const Rgba& c) {
        QColor q = toQColor(c);
        q.setAlphaF(0.4f);
        return q;
    };
    // Each played fret is added to its string's reference note. Strings sharing a pitch class
    // repaint the same slot.
    for (int i = 0; i < notes_.count() && model_; ++i) {
        const auto fret = notes_.intAtIndexWithIndex(i);
        if (fret == Chord::kNotPlayed || fret < 0) {
            continue;
        }
        const int c = InstrumentToolsModel::pitchClass(static_cast<int>(fret) +
                                                       model_->actualStringReferenceNote(i));
        // With no root every note takes the alternate colour in the lower octave. With root G (7),
        // a D (2) lands in slot 14, the upper D.
        if (rootNote_ < 0) {
            slots_[static_cast<std::size_t>(c)] = faded(colourScheme_.alternateNoteColour);
        } else if (c == rootNote_) {
            slots_[static_cast<std::size_t>(c)] = faded(colourScheme_.rootNoteColour);
            rootAmongNotes_ = true;
        } else {
            // Notes below the root go up an octave, so the chord reads upwards from it.
            slots_[static_cast<std::size_t>(c < rootNote_ ? c + 12 : c)] =
                faded(colourScheme_.fingeringColour);
        }
    }
}

// Falls back to C whenever the root is unset or not among the played notes.
int KeyboardDiagram::startWhiteKey() const {
    if (!rootAmongNotes_) {
        return 0;
    }
    if (rootNote_ <= 5) {
        return 0; // C to F: from C
    }
    if (rootNote_ <= 9) {
        return 2; // F♯ to A: from E
    }
    return 4; // A♯ and B: from G
}

// Paints the grey backdrop, then for each octave the white keys with their tints and the black
// keys over them, and last a 3 px strip of the root colour along the top.
void KeyboardDiagram::drawKeyboard(QPainter& p) const {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(128, 128, 132));
    p.drawRect(QRectF(0, -yInset_, bgWidth_, bgHeight_));
    const int start = startWhiteKey();
    for (int o = 0; o < 2; ++o) {
        // The octave's start moves left by `start` key steps. With start 2 this is 3 - 25 = -22,
        // so E lands at x 3 and C and D fall left of the widget.
        const double base = gap_ + std::trunc(totalKeyWidth_ * (7 * o - start));
        for (int i = 0; i < 7; ++i) {
            const double x = base + i * totalKeyWidth_;
            // From C the white keys at 3 to 103 are drawn and the one at 115.5 stops at the 112.5
            // cutoff. Black keys past it are skipped the same way.
            if (x >= baseCutoff_) {
                continue;
            }
            const QRectF r(x, -yInset_, keyWidth_, keyHeight_);
            p.setBrush(Qt::white);
            p.drawRect(r);
            const QColor& slot = slots_[static_cast<std::size_t>(kWhitePitch[i] + 12 * o)];
            if (slot.alpha() > 0) {
                p.setBrush(slot);
                p.drawRect(r);
            }
        }
        for (int k = 0; k < 5; ++k) {
            const int i = kBlackAfter[k];
            const double x = base + i * totalKeyWidth_ + scale_ * kBlackShift[k];
            if (x >= baseCutoff_) {
                continue;
            }
            const QRectF r(x, -yInset_, blackKeyWidth_, blackKeyHeight_);
            const QColor& slot = slots_[static_cast<std::size_t>(kWhitePitch[i] + 1 + 12 * o)];
            // A marked black key is dark grey under its 0.4-opacity tint; an unmarked one is solid
            // black.
            if (slot.alpha() > 0) {
                p.setBrush(QColor(70, 70, 74));
                p.drawRect(r);
                p.setBrush(slot);
                p.drawRect(r);
            } else {
                p.setBrush(Qt::black);
                p.drawRect(r);
            }
        }
    }
    p.setBrush(toQColor(colourScheme_.rootNoteColour));
    p.drawRect(QRectF(0, -yInset_, bgWidth_, 3));
}

void KeyboardDiagram::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    drawKeyboard(p);
}

} // namespace veltano
