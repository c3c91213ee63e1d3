#pragma once
// The notes of a voicing on a small two-octave piano keyboard, for the song writer's piano rows.

#include "core/VeltanoSharedData.h"
#include "theory/InstrumentToolsModel.h"
#include "theory/MutableIntArray.h"

#include <QColor>
#include <QWidget>

#include <array>
#include <memory>

namespace veltano {

class KeyboardDiagram : public QWidget {
    Q_OBJECT
public:
    /// `frets` per string of the instrument `model` describes; `rootNote` a note or pitch class,
    /// negative for none, above 128 for "find it from the notes".
    KeyboardDiagram(const MutableIntArray& frets, int rootNote, const ChordColourScheme& scheme,
                    const QRect& frame, std::shared_ptr<InstrumentToolsModel> model,
                    QWidget* parent = nullptr);

    void setParameters(const MutableIntArray& frets, int rootNote, const ChordColourScheme& scheme);
    /// The pitch class of the first played string; 0 when none is played.
    int guessRoot() const;
    int rootNote() const { return rootNote_; }
    /// The first white key drawn, counted from the lower C.
    int startWhiteKey() const;
    /// Colour of each of the 24 keys from the lower C; transparent when unmarked.
    const std::array<QColor, 24>& slots() const { return slots_; }
    double keyWidth() const { return keyWidth_; }
    double keyHeight() const { return keyHeight_; }
    double totalKeyWidth() const { return totalKeyWidth_; }
    double baseCutoff() const { return baseCutoff_; }
    double bgWidth() const { return bgWidth_; }
    double bgHeight() const { return bgHeight_; }
    double gap() const { return gap_; }
    double yInset() const { return yInset_; }

    void drawKeyboard(QPainter& p) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void colourSlots();

    ChordColourScheme colourScheme_;
    std::shared_ptr<InstrumentToolsModel> model_;
    MutableIntArray notes_;
    int rootNote_ = -1;
    bool rootAmongNotes_ = false;
    double scale_ = 1.5;
    double keyWidth_ = 0, keyHeight_ = 0, blackKeyHeight_ = 0, blackKeyWidth_ = 0;
    double totalKeyWidth_ = 0, yInset_ = 0, baseCutoff_ = 0, gap_ = 0, bgWidth_ = 0, bgHeight_ = 0;
    std::array<QColor, 24> slots_{};
};

} // namespace veltano
