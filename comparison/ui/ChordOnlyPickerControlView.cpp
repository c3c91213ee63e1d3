/*
 * Shows one instrument's voicings as a single-column wheel of diagrams. Turning the wheel posts
 * the selected-chord notification with this picker as its object, and a click on the band goes to
 * the owner's replay callback. setVoicings reloads the column and moves to row 0 without notifying
 * anyone.
 */
#include "comparison/ui/ChordOnlyPickerControlView.h"
#include "core/NotificationNames.h"

#include "platform/NotificationCenter.h"

namespace veltano {

ChordOnlyPickerControlView::ChordOnlyPickerControlView(Context context, QWidget* parent)
    : PickerViewContainer(parent), ctx_(std::move(context)) {
    setObjectName(QStringLiteral("chordOnlyPicker"));
    addDiagramColumn({.name = tr("Voicing"), .width = 260, .rowHeight = 62}, {}, voicings_,
                     ctx_.diagram);
}

void ChordOnlyPickerControlView::itemChosen(int, int) {
    ctx_.center.post(notify::kSelectedNewChord, this);
}

void ChordOnlyPickerControlView::reselectRow() {
    if (ctx_.replay) {
        ctx_.replay(this);
    }
}

void ChordOnlyPickerControlView::setVoicings(std::vector<Chord> voicings) {
    voicings_ = std::move(voicings);
    reloadComponent(0);
    // The false argument keeps this move from posting, so the owner must sound row 0 itself.
    selectRow(0, 0, false);
}

std::optional<Chord> ChordOnlyPickerControlView::chordAt(int row) const {
    // An empty list or an out-of-range row gives no chord, so selectedChord leaves the last chord
    // sounding.
    if (row < 0 || row >= static_cast<int>(voicings_.size())) {
        return std::nullopt;
    }
    return voicings_[static_cast<std::size_t>(row)];
}

} // namespace veltano
