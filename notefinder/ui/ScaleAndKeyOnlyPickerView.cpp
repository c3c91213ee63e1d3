#include "notefinder/ui/ScaleAndKeyOnlyPickerView.h"

#include "core/BundleTables.h"
#include "core/Selection.h"
#include "core/Settings.h"
#include "platform/NotificationCenter.h"
#include "platform/TaskQueue.h"

#include <QPainter>
#include <QPointer>

#include <algorithm>

namespace veltano {

namespace {} // namespace

ScaleAndKeyOnlyPickerView::ScaleAndKeyOnlyPickerView(Context context, QWidget* parent)
    : PickerViewContainer(parent), ctx_(std::move(context)) {
    setObjectName(QStringLiteral("scaleAndKeyPicker"));
    buildWheels();
    wheel(Key)->setAccessibleName(tr("Key"));
    wheel(Type)->setAccessibleName(tr("Scale type"));
    refresh();
}

const std::vector<std::string>& ScaleAndKeyOnlyPickerView::pickerNotes() const {
    if (!notes_) {
        notes_ = ctx_.tables.noteNamesAll();
    }
    return *notes_;
}

const std::vector<std::string>& ScaleAndKeyOnlyPickerView::pickerScaleType() const {
    if (!types_) {
        types_ = ctx_.settings.advanced() ? ctx_.tables.scaleTypeNamesAdvanced()
                                          : ctx_.tables.scaleTypeNamesBasic();
    }
    return *types_;
}

const std::vector<Scale>& ScaleAndKeyOnlyPickerView::currentScaleArray() const {
    if (!scales_) {
        scales_ = ctx_.scales ? ctx_.scales() : std::vector<Scale>{};
    }
    return *scales_;
}

std::optional<Scale> ScaleAndKeyOnlyPickerView::scaleValueArrayForRow(int row) const {
    const auto& scales = currentScaleArray();
    if (scales.empty()) {
        return std::nullopt;
    }
    if (row < 0 || row >= static_cast<int>(scales.size())) {
        return scales.front();
    }
    return scales[static_cast<std::size_t>(row)];
}

int ScaleAndKeyOnlyPickerView::numberOfRows(int component) const {
    return cycleLength(component) > 0 ? kRepeatedRows : 0;
}

int ScaleAndKeyOnlyPickerView::cycleLength(int component) const {
    return component == Key ? pickerNoteCount() : pickerScaleTypeCount();
}

QString ScaleAndKeyOnlyPickerView::rowText(int row, int component) const {
    const int count = cycleLength(component);
    if (count == 0 || row < 0) {
        return {};
    }
    const auto& list = component == Key ? pickerNotes() : pickerScaleType();
    return QString::fromStdString(list[static_cast<std::size_t>(row % count)]);
}

void ScaleAndKeyOnlyPickerView::paintRow(QPainter& p, const QRectF& r, int row, int component,
                                         bool selected) const {
    p.setPen(selected ? QColor(255, 255, 255) : QColor(210, 210, 216));
    QFont f = font();
    f.setPointSizeF(13);
    f.setBold(selected);
    p.setFont(f);
    p.drawText(r, Qt::AlignCenter, rowText(row, component));
}

void ScaleAndKeyOnlyPickerView::refresh() {
    types_.reset();
    scales_.reset();
    reloadAllComponents();
    // The wheels are put on the selection once the reload has settled.
    QPointer<ScaleAndKeyOnlyPickerView> self(this);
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
                self->selectRow(types + type, Type, false);
            }
        }
        self->selectScale();
    });
}

void ScaleAndKeyOnlyPickerView::selectRow(int row, int component, bool animated) {
    if (row < 0) {
        return;
    }
    if (component == Key) {
        row += 10 * pickerNoteCount();
    }
    PickerViewContainer::selectRow(row, component, animated);
}

void ScaleAndKeyOnlyPickerView::processSelectRow(int row, int component) {
    const int count = cycleLength(component);
    if (count == 0 || row < 0 || component < Key || component > Type) {
        return;
    }
    const std::size_t item = static_cast<std::size_t>(row % count);
    if (component == Key) {
        ctx_.selection.setCurrentKey(pickerNotes()[item]);
    } else {
        ctx_.selection.setScaleType(pickerScaleType()[item]);
    }
    scales_.reset(); // they were the old key's or type's
    ctx_.center.postOn(ctx_.mainQueue, Notification{kSelectedNewKey, {}, {}});
    // Back to the same item in the second repetition, out of sight.
    PickerViewContainer::selectRow(row % count + count, component, false);
    selectScale();
}

void ScaleAndKeyOnlyPickerView::selectScale() {
    const int position = ctx_.selection.currentlySelectedScale();
    if (position >= 0 && position < static_cast<int>(pickerScales_.size()) &&
        ctx_.setCurrentScale) {
        ctx_.setCurrentScale(pickerScales_[static_cast<std::size_t>(position)]);
    }
}

void ScaleAndKeyOnlyPickerView::reselectRow() {
    // This picker has no position wheel: the position chosen elsewhere is handed over again.
    selectScale();
}

} // namespace veltano
