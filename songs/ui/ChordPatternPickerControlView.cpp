#include "songs/ui/ChordPatternPickerControlView.h"

#include <QPainter>

namespace veltano {

ChordPatternPickerControlView::ChordPatternPickerControlView(Context context, QWidget* parent)
    : PickerViewContainer(parent), ctx_(std::move(context)) {
    setObjectName(QStringLiteral("chordPatternPicker"));
    buildWheels();
    wheel(0)->setAccessibleName(tr("Chord pattern"));
    refresh();
}

const std::vector<std::string>& ChordPatternPickerControlView::pickerChordPatterns() const {
    if (!patterns_) {
        patterns_ = ctx_.patterns ? ctx_.patterns() : std::vector<std::string>{};
    }
    return *patterns_;
}

int ChordPatternPickerControlView::numberOfRows(int /*component*/) const {
    // Empty rows when there are no patterns, so the wheel keeps its look.
    return kRepeatedRows;
}

int ChordPatternPickerControlView::cycleLength(int /*component*/) const {
    return patternCount();
}

QString ChordPatternPickerControlView::rowText(int row, int /*component*/) const {
    const int count = patternCount();
    if (count == 0 || row < 0) {
        return {};
    }
    return QString::fromStdString(pickerChordPatterns()[static_cast<std::size_t>(row % count)]);
}

void ChordPatternPickerControlView::paintRow(QPainter& p, const QRectF& r, int row, int component,
                                             bool selected) const {
    const QString text = rowText(row, component);
    if (text.isEmpty()) {
        return;
    }
    p.setPen(selected ? QColor(255, 255, 255) : QColor(210, 210, 216));
    QFont f = font();
    f.setPointSizeF(13);
    f.setBold(selected);
    // Long patterns shrink to fit the wheel rather than lose their last chord.
    const QRectF box = r.adjusted(8, 0, -8, 0);
    for (int i = 0; i < 6 && QFontMetricsF(f).horizontalAdvance(text) > box.width(); ++i) {
        f.setPointSizeF(f.pointSizeF() - 1);
    }
    p.setFont(f);
    p.drawText(box, Qt::AlignCenter, text);
}

void ChordPatternPickerControlView::refresh() {
    reloadAllComponents();
    selectRow(3 * patternCount(), 0, false);
    update();
}

void ChordPatternPickerControlView::setPickerChordPatterns(std::vector<std::string> patterns) {
    patterns_ = std::move(patterns);
    lastSelection_.clear();
    refresh();
}

void ChordPatternPickerControlView::selectRow(int row, int component, bool animated) {
    PickerViewContainer::selectRow(row, component, animated);
    const int count = patternCount();
    if (count > 0 && row >= 0) {
        lastSelection_ = pickerChordPatterns()[static_cast<std::size_t>(row % count)];
    }
}

void ChordPatternPickerControlView::processSelectRow(int row, int component) {
    const int count = patternCount();
    if (count == 0 || row < 0) {
        return;
    }
    lastSelection_ = pickerChordPatterns()[static_cast<std::size_t>(row % count)];
    if (ctx_.playChordSequence) {
        ctx_.playChordSequence(lastSelection_);
    }
    // Back to the same pattern in the second repetition, out of sight.
    if (row < count || row >= 2 * count) {
        PickerViewContainer::selectRow(count + row % count, component, false);
    }
}

void ChordPatternPickerControlView::reselectRow() {
    if (!lastSelection_.empty() && ctx_.playChordSequence) {
        ctx_.playChordSequence(lastSelection_);
    }
}

} // namespace veltano
