#include "comparison/ui/ComparisonChordPickerControlView.h"
#include "core/NotificationNames.h"

#include "core/BundleTables.h"
#include "core/Selection.h"
#include "core/Settings.h"
#include "platform/NotificationCenter.h"
#include "theory/TheoryContext.h"

#include <algorithm>

namespace veltano {

ComparisonChordPickerControlView::ComparisonChordPickerControlView(Context context, QWidget* parent)
    : PickerViewContainer(parent), ctx_(std::move(context)) {
    setObjectName(QStringLiteral("comparisonChordPicker"));
    // The key wheel starts two repetitions in, so it can turn either way at once.
    addNameColumn({.name = tr("Key"), .width = 70, .rows = PickerColumn::endless(kRepeatedRows, 2)},
                  [this] { return ctx_.tables.noteNames(); });
    addNameColumn(
        {.name = tr("Chord type"), .width = 230, .rows = PickerColumn::endless(kRepeatedRows, 1)},
        [this] {
            const auto list = ctx_.settings.advanced() ? ctx_.theory.allChordTypes()
                                                       : ctx_.theory.allChordTypesBasic();
            auto types = list ? *list : std::vector<std::string>{};
            std::sort(types.begin(), types.end());
            return types;
        });
    refresh();
}

void ComparisonChordPickerControlView::refresh() {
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
    ctx_.center.post(notify::kSelectedNewKey);
}

void ComparisonChordPickerControlView::reselectRow() {
    ctx_.center.post(notify::kSelectedNewChord);
}

} // namespace veltano
