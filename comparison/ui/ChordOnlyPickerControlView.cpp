#include "comparison/ui/ChordOnlyPickerControlView.h"

#include "platform/NotificationCenter.h"

#include <QPainter>

namespace veltano {

ChordOnlyPickerControlView::ChordOnlyPickerControlView(Context context, QWidget* parent)
    : PickerViewContainer(parent), ctx_(std::move(context)) {
    setObjectName(QStringLiteral("chordOnlyPicker"));
    buildWheels();
    wheel(0)->setAccessibleName(tr("Voicing"));
}

QString ChordOnlyPickerControlView::rowText(int row, int) const {
    return QString::number(row + 1);
}

void ChordOnlyPickerControlView::paintRow(QPainter& p, const QRectF& r, int row, int,
                                          bool selected) const {
    if (row < 0 || row >= static_cast<int>(voicings_.size())) {
        return;
    }
    const qreal ratio = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const QSize size(static_cast<int>(r.width()) - 56, static_cast<int>(r.height()) - 6);
    if (ratio != diagramRatio_ || size != diagramSize_) {
        diagrams_.clear();
        diagramRatio_ = ratio;
        diagramSize_ = size;
    }
    auto it = diagrams_.find(row);
    if (it == diagrams_.end() && ctx_.diagram) {
        it = diagrams_
                 .emplace(row, ctx_.diagram(voicings_[static_cast<std::size_t>(row)], size, ratio))
                 .first;
    }
    const QRectF box(r.left() + 8, r.top() + 3, size.width(), size.height());
    if (it != diagrams_.end() && !it->second.isNull()) {
        p.drawPixmap(box.topLeft(), it->second);
    }
    QFont f = font();
    f.setPointSizeF(15);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(255, 255, 255, selected ? 200 : 90));
    p.drawText(QRectF(box.right() + 6, r.top(), 40, r.height() - 6),
               Qt::AlignLeft | Qt::AlignVCenter, QString::number(row + 1));
}

void ChordOnlyPickerControlView::processSelectRow(int row, int) {
    if (row >= 0 && row < static_cast<int>(voicings_.size())) {
        ctx_.center.post(kSelectedNewChord, this);
    }
}

void ChordOnlyPickerControlView::reselectRow() {
    if (ctx_.replay) {
        ctx_.replay(this);
    }
}

void ChordOnlyPickerControlView::setVoicings(std::vector<Chord> voicings) {
    voicings_ = std::move(voicings);
    diagrams_.clear();
    reloadComponent(0);
    PickerViewContainer::selectRow(0, 0, false);
}

std::optional<Chord> ChordOnlyPickerControlView::chordAt(int row) const {
    if (row < 0 || row >= static_cast<int>(voicings_.size())) {
        return std::nullopt;
    }
    return voicings_[static_cast<std::size_t>(row)];
}

} // namespace veltano
