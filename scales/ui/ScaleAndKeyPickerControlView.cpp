/*
 * Builds the three-wheel picker: key and scale-type name columns over repeated rows, plus a
 * position column drawn from pickerScales_ through the context's diagram function. Choosing a row
 * writes the key, the type or the position index into the shared selection, and selectScale then
 * passes the matching scale to the screen's setCurrentScale callback. refresh reloads the wheels
 * and leaves restoring them to a task on the main queue, while setPickerScales swaps in new
 * positions and puts the third wheel back on row 0.
 */
#include "scales/ui/ScaleAndKeyPickerControlView.h"

#include "core/Selection.h"
#include "platform/TaskQueue.h"

#include <QPointer>

namespace veltano {

ScaleAndKeyPickerControlView::ScaleAndKeyPickerControlView(Context context, QWidget* parent)
    : PickerViewContainer(parent), ctx_(std::move(context)) {
    setObjectName(QStringLiteral("scalePicker"));
    // The key wheel starts ten repetitions in, so it can turn a long way either way.
    addNameColumn(keyColumn(PickerColumn::endless(kRepeatedRows, 10), /*stopsAtOnce=*/true),
                  allKeyNames(ctx_.tables));
    addNameColumn(
        scaleTypeColumn(280, PickerColumn::endless(kRepeatedRows, 1), /*stopsAtOnce=*/true),
        offeredScaleTypes(ctx_.tables, ctx_.settings));
    addDiagramColumn({.name = tr("Position"), .width = 230, .rowHeight = 62},
                     {.inset = 6, .numberRoom = 50}, pickerScales_, ctx_.diagram);
    refresh();
}

void ScaleAndKeyPickerControlView::refresh() {
    forgetNames(Type);
    reloadAllComponents();
    // The QPointer becomes null if the view is destroyed before the posted task runs, so the task
    // returns instead of touching a deleted widget.
    QPointer<ScaleAndKeyPickerControlView> self(this);
    ctx_.mainQueue.post([self] {
        if (!self) {
            return;
        }
        self->showName(self->ctx_.selection.currentKey(), Key);
        self->showName(self->ctx_.selection.scaleType(), Type);
        self->selectRow(0, Position, false);
        self->selectScale();
    });
}

void ScaleAndKeyPickerControlView::itemChosen(int item, int component) {
    if (component == Position) {
        ctx_.selection.setCurrentlySelectedScale(item);
        selectScale();
        return;
    }
    const auto at = static_cast<std::size_t>(item);
    if (component == Key) {
        ctx_.selection.setCurrentKey(pickerNotes()[at]);
    } else {
        ctx_.selection.setScaleType(pickerScaleType()[at]);
    }
    // The callback may be empty. The screen's version recomputes the positions and calls
    // setPickerScales, so the position wheel is refilled before selectScale reads it.
    if (ctx_.selectedNewKey) {
        ctx_.selectedNewKey();
    }
    selectScale();
}

void ScaleAndKeyPickerControlView::selectScale() {
    const int position = ctx_.selection.currentlySelectedScale();
    // The index is bounds-checked because the selection can still hold an index from an older,
    // longer list. For example, index 3 after the list shrinks to two positions hands nothing
    // over, and an empty list never does.
    if (position >= 0 && position < static_cast<int>(pickerScales_.size()) &&
        ctx_.setCurrentScale) {
        ctx_.setCurrentScale(pickerScales_[static_cast<std::size_t>(position)]);
    }
}

void ScaleAndKeyPickerControlView::reselectRow() {
    // Also with no positions: the selection goes back to the wheel's row.
    ctx_.selection.setCurrentlySelectedScale(selectedRowInComponent(Position));
    selectScale();
}

void ScaleAndKeyPickerControlView::setPickerScales(std::vector<Scale> scales) {
    pickerScales_ = std::move(scales);
    reloadComponent(Position);
    selectRow(0, Position, false);
}

std::optional<Scale> ScaleAndKeyPickerControlView::scaleValueArrayForRow(int row) const {
    return itemOrFirst(pickerScales_, row);
}

} // namespace veltano
