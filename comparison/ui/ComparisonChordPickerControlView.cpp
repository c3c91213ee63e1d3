/*
 * Builds the key and chord-type wheels, one from the tables' note names and one from the offered
 * chord types, and keeps them on the selection's key and type. Each choice is written back into
 * the selection before the new-key notification is posted. A band click posts the new-chord
 * notification with no object, which the owner reads as "sound both instruments".
 */
#include "comparison/ui/ComparisonChordPickerControlView.h"
#include "core/NotificationNames.h"

#include "core/BundleTables.h"
#include "core/Selection.h"
#include "platform/NotificationCenter.h"

namespace veltano {

ComparisonChordPickerControlView::ComparisonChordPickerControlView(Context context, QWidget* parent)
    : PickerViewContainer(parent), ctx_(std::move(context)) {
    setObjectName(QStringLiteral("comparisonChordPicker"));
    // The key wheel starts two repetitions in, so it can turn either way at once.
    addNameColumn(keyColumn(PickerColumn::endless(kRepeatedRows, 2)),
                  [this] { return ctx_.tables.noteNames(); });
    addNameColumn(chordTypeColumn(230, PickerColumn::endless(kRepeatedRows, 1)),
                  sortedOfferedChordTypes(ctx_.theory, ctx_.settings));
    refresh();
}

void ComparisonChordPickerControlView::refresh() {
    // The type list is dropped before the reload, so it is made again from the current offered
    // types before the wheels are put back on the selection's values.
    forgetNames(Type);
    reloadAllComponents();
    selectName(ctx_.selection.chordType(), Type, false);
    selectName(ctx_.selection.currentKey(), Key, false);
}

void ComparisonChordPickerControlView::itemChosen(int item, int component) {
    const auto at = static_cast<std::size_t>(item);
    if (component == Key) {
        ctx_.selection.setCurrentKey(pickerNotes()[at]);
    } else {
        ctx_.selection.setChordType(pickerChordType()[at]);
    }
    // Both columns post the key notification, so a new chord type also makes the owner reset both
    // rows and search both instruments again.
    ctx_.center.post(notify::kSelectedNewKey);
}

void ComparisonChordPickerControlView::reselectRow() {
    ctx_.center.post(notify::kSelectedNewChord);
}

} // namespace veltano
