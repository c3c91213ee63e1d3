#include "notefinder/ui/ScaleAndKeyOnlyPickerView.h"
#include "core/NotificationNames.h"

#include "core/Selection.h"
#include "platform/NotificationCenter.h"
#include "platform/TaskQueue.h"

#include <QPointer>

namespace veltano {

ScaleAndKeyOnlyPickerView::ScaleAndKeyOnlyPickerView(Context context, QWidget* parent)
    : PickerViewContainer(parent), ctx_(std::move(context)) {
    setObjectName(QStringLiteral("scaleAndKeyPicker"));
    // The key wheel starts ten repetitions in, so it can turn a long way either way.
    addNameColumn(keyColumn(PickerColumn::endless(kRepeatedRows, 10), /*stopsAtOnce=*/true),
                  allKeyNames(ctx_.tables));
    addNameColumn(
        scaleTypeColumn(312, PickerColumn::endless(kRepeatedRows, 1), /*stopsAtOnce=*/true),
        offeredScaleTypes(ctx_.tables, ctx_.settings));
    refresh();
}

const std::vector<Scale>& ScaleAndKeyOnlyPickerView::currentScaleArray() const {
    if (!scales_) {
        scales_ = ctx_.scales ? ctx_.scales() : std::vector<Scale>{};
    }
    return *scales_;
}

std::optional<Scale> ScaleAndKeyOnlyPickerView::scaleValueArrayForRow(int row) const {
    return itemOrFirst(currentScaleArray(), row);
}

void ScaleAndKeyOnlyPickerView::refresh() {
    forgetNames(Type);
    scales_.reset();
    reloadAllComponents();
    // The wheels are put on the selection once the reload has settled.
    QPointer<ScaleAndKeyOnlyPickerView> self(this);
    ctx_.mainQueue.post([self] {
        if (!self) {
            return;
        }
        self->showName(self->ctx_.selection.currentKey(), Key);
        self->showName(self->ctx_.selection.scaleType(), Type);
        self->selectScale();
    });
}

void ScaleAndKeyOnlyPickerView::itemChosen(int item, int component) {
    const auto at = static_cast<std::size_t>(item);
    if (component == Key) {
        ctx_.selection.setCurrentKey(pickerNotes()[at]);
    } else {
        ctx_.selection.setScaleType(pickerScaleType()[at]);
    }
    scales_.reset(); // they were the old key's or type's
    ctx_.center.postOn(ctx_.mainQueue, Notification{notify::kSelectedNewKey, {}, {}});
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
