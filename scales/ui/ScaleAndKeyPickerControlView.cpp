#include "scales/ui/ScaleAndKeyPickerControlView.h"

#include "core/BundleTables.h"
#include "core/Selection.h"
#include "core/Settings.h"
#include "platform/TaskQueue.h"

#include <QPainter>
#include <QPointer>

#include <algorithm>

namespace veltano {

ScaleAndKeyPickerControlView::ScaleAndKeyPickerControlView(Context context, QWidget* parent)
    : PickerViewContainer(parent), ctx_(std::move(context)) {
    setObjectName(QStringLiteral("scalePicker"));
    buildWheels();
    wheel(Key)->setAccessibleName(tr("Key"));
    wheel(Type)->setAccessibleName(tr("Scale type"));
    wheel(Position)->setAccessibleName(tr("Position"));
    refresh();
}

int ScaleAndKeyPickerControlView::componentWidth(int component) const {
    switch (component) {
    case Key:
        return 70;
    case Type:
        return 280;
    default:
        return 230;
    }
}

const std::vector<std::string>& ScaleAndKeyPickerControlView::pickerNotes() const {
    if (!notes_) {
        notes_ = ctx_.tables.noteNamesAll();
    }
    return *notes_;
}

const std::vector<std::string>& ScaleAndKeyPickerControlView::pickerScaleType() const {
    if (!types_) {
        types_ = ctx_.settings.advanced() ? ctx_.tables.scaleTypeNamesAdvanced()
                                          : ctx_.tables.scaleTypeNamesBasic();
    }
    return *types_;
}

int ScaleAndKeyPickerControlView::numberOfRows(int component) const {
    if (component == Position) {
        return static_cast<int>(pickerScales_.size());
    }
    return cycleLength(component) > 0 ? kRepeatedRows : 0;
}

int ScaleAndKeyPickerControlView::cycleLength(int component) const {
    switch (component) {
    case Key:
        return pickerNoteCount();
    case Type:
        return pickerScaleTypeCount();
    default:
        return 0;
    }
}

QString ScaleAndKeyPickerControlView::rowText(int row, int component) const {
    if (component == Position) {
        return QString::number(row + 1);
    }
    const int count = cycleLength(component);
    if (count == 0 || row < 0) {
        return {};
    }
    const auto& list = component == Key ? pickerNotes() : pickerScaleType();
    return QString::fromStdString(list[static_cast<std::size_t>(row % count)]);
}

void ScaleAndKeyPickerControlView::paintRow(QPainter& p, const QRectF& r, int row, int component,
                                            bool selected) const {
    p.setPen(selected ? QColor(255, 255, 255) : QColor(210, 210, 216));
    if (component != Position) {
        QFont f = font();
        f.setPointSizeF(13);
        f.setBold(selected);
        p.setFont(f);
        p.drawText(r, Qt::AlignCenter, rowText(row, component));
        return;
    }
    if (row < 0 || row >= static_cast<int>(pickerScales_.size())) {
        return;
    }
    const qreal ratio = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const QSize size(static_cast<int>(r.width()) - 50, static_cast<int>(r.height()) - 6);
    if (ratio != diagramRatio_ || size != diagramSize_) {
        diagrams_.clear();
        diagramRatio_ = ratio;
        diagramSize_ = size;
    }
    auto it = diagrams_.find(row);
    if (it == diagrams_.end() && ctx_.diagram) {
        it = diagrams_
                 .emplace(row,
                          ctx_.diagram(pickerScales_[static_cast<std::size_t>(row)], size, ratio))
                 .first;
    }
    const QRectF box(r.left() + 6, r.top() + 3, size.width(), size.height());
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

void ScaleAndKeyPickerControlView::refresh() {
    types_.reset();
    reloadAllComponents();
    QPointer<ScaleAndKeyPickerControlView> self(this);
    ctx_.mainQueue.post([self] {
        if (!self) {
            return;
        }
        const int notes = self->pickerNoteCount();
        if (notes > 0) {
            const int key =
                std::max(0, indexOf(self->pickerNotes(), self->ctx_.selection.currentKey()));
            // A wheel still in its first repetition could not turn upwards.
            const int row = self->selectedRowInComponent(Key);
            if (row % notes != key || row < notes) {
                self->selectRow(key, Key, false);
            }
        }
        const int types = self->pickerScaleTypeCount();
        if (types > 0) {
            const int type =
                std::max(0, indexOf(self->pickerScaleType(), self->ctx_.selection.scaleType()));
            const int row = self->selectedRowInComponent(Type);
            if (row % types != type || row < types) {
                self->PickerViewContainer::selectRow(types + type, Type, false);
            }
        }
        self->PickerViewContainer::selectRow(0, Position, false);
        self->selectScale();
    });
}

void ScaleAndKeyPickerControlView::selectRow(int row, int component, bool animated) {
    if (row < 0) {
        return;
    }
    if (component == Key) {
        row += 10 * pickerNoteCount();
    }
    PickerViewContainer::selectRow(row, component, animated);
}

void ScaleAndKeyPickerControlView::processSelectRow(int row, int component) {
    if (row < 0) {
        return;
    }
    if (component == Position) {
        ctx_.selection.setCurrentlySelectedScale(row);
        selectScale();
        return;
    }
    const int count = cycleLength(component);
    if (count == 0 || component < Key || component > Type) {
        return;
    }
    const std::size_t item = static_cast<std::size_t>(row % count);
    if (component == Key) {
        ctx_.selection.setCurrentKey(pickerNotes()[item]);
    } else {
        ctx_.selection.setScaleType(pickerScaleType()[item]);
    }
    // Back to the same item in the second repetition, out of sight.
    PickerViewContainer::selectRow(row % count + count, component, false);
    if (ctx_.selectedNewKey) {
        ctx_.selectedNewKey();
    }
    selectScale();
}

void ScaleAndKeyPickerControlView::selectScale() {
    const int position = ctx_.selection.currentlySelectedScale();
    if (position >= 0 && position < static_cast<int>(pickerScales_.size()) &&
        ctx_.setCurrentScale) {
        ctx_.setCurrentScale(pickerScales_[static_cast<std::size_t>(position)]);
    }
}

void ScaleAndKeyPickerControlView::reselectRow() {
    processSelectRow(selectedRowInComponent(Position), Position);
}

void ScaleAndKeyPickerControlView::setPickerScales(std::vector<Scale> scales) {
    pickerScales_ = std::move(scales);
    diagrams_.clear();
    reloadComponent(Position);
    PickerViewContainer::selectRow(0, Position, false);
}

std::optional<Scale> ScaleAndKeyPickerControlView::scaleValueArrayForRow(int row) const {
    if (pickerScales_.empty()) {
        return std::nullopt;
    }
    if (row < 0 || row >= static_cast<int>(pickerScales_.size())) {
        return pickerScales_.front();
    }
    return pickerScales_[static_cast<std::size_t>(row)];
}

} // namespace veltano
