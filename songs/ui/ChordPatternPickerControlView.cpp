/*
 * A chord-pattern wheel that takes its names from the owner's `patterns` callback, or from
 * `setPickerChordPatterns`, and reports the chosen one through `playChordSequence`. `refresh`
 * reloads the wheel and remembers its first row without playing it. A turn lands in `itemChosen`,
 * which both remembers and plays the pattern. `reselectRow` plays the remembered pattern again.
 */
#include "songs/ui/ChordPatternPickerControlView.h"

namespace veltano {

ChordPatternPickerControlView::ChordPatternPickerControlView(Context context, QWidget* parent)
    : PickerViewContainer(parent), ctx_(std::move(context)) {
    setObjectName(QStringLiteral("chordPatternPicker"));
    // Blank rows when there are no patterns, so the wheel keeps its look.
    addNameColumn(
        {.name = tr("Chord pattern"),
         .width = 230,
         .rows = PickerColumn::endless(kRepeatedRows, 3, true)},
        [this] { return ctx_.patterns ? ctx_.patterns() : std::vector<std::string>{}; }, true);
    // The wheel starts on a selection, so `lastSelection_` holds a pattern before the user turns
    // it.
    refresh();
}

void ChordPatternPickerControlView::refresh() {
    reloadAllComponents();
    selectItem(0, 0, false);
    // A negative item means nothing is selected (for example, no patterns), and the old selection
    // is kept.
    if (const int item = selectedItem(0); item >= 0) {
        lastSelection_ = pickerChordPatterns()[static_cast<std::size_t>(item)];
    }
    update();
}

void ChordPatternPickerControlView::setPickerChordPatterns(std::vector<std::string> patterns) {
    setNames(0, std::move(patterns));
    // Cleared before the refresh, so a pattern from the old list does not survive when the new
    // list is empty.
    lastSelection_.clear();
    refresh();
}

void ChordPatternPickerControlView::itemChosen(int item, int /*component*/) {
    lastSelection_ = pickerChordPatterns()[static_cast<std::size_t>(item)];
    if (ctx_.playChordSequence) {
        ctx_.playChordSequence(lastSelection_);
    }
}

void ChordPatternPickerControlView::reselectRow() {
    // Nothing is played until a pattern has been remembered.
    if (!lastSelection_.empty() && ctx_.playChordSequence) {
        ctx_.playChordSequence(lastSelection_);
    }
}

} // namespace veltano
