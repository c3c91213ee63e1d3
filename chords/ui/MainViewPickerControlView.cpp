/*
 * Builds the chord picker's key, type and voicing wheels and turns what is chosen on them into the
 * shared selection and notifications. Choosing a key or type stores it and posts an update
 * request; the voicings found come back through setVoicings, which reloads the voicing wheel.
 * Choosing or stepping to a voicing stores its row and posts the chord at that row.
 */
#include "chords/ui/MainViewPickerControlView.h"
#include "core/NotificationNames.h"

#include "core/Selection.h"
#include "platform/NotificationCenter.h"

namespace veltano {

MainViewPickerControlView::MainViewPickerControlView(Context context, QWidget* parent)
    : PickerViewContainer(parent), ctx_(std::move(context)) {
    setObjectName(QStringLiteral("chordPicker"));
    // The key wheel starts two repetitions in; the type wheel ten.
    addNameColumn(keyColumn(PickerColumn::endless(kRepeatedRows, 2)), allKeyNames(ctx_.tables));
    addNameColumn(chordTypeColumn(240, PickerColumn::endless(kRepeatedRows, 10)),
                  sortedOfferedChordTypes(ctx_.theory, ctx_.settings));
    // Voicing rows are taller than the phone's, so their diagrams read at a glance.
    addDiagramColumn({.name = tr("Voicing"), .width = 260, .rowHeight = 62}, {}, voicings_,
                     ctx_.diagram);
    // Puts the key and type wheels on the stored selection; the voicing wheel stays empty until
    // setVoicings.
    refresh();
}

void MainViewPickerControlView::refresh() {
    forgetNames(Type);
    reloadAllComponents();
    selectName(ctx_.selection.chordType(), Type, false);
    selectName(ctx_.selection.currentKey(), Key, false);
}

void MainViewPickerControlView::itemChosen(int item, int component) {
    // The item is used as an index into the component's name list, not as a wheel row.
    const auto at = static_cast<std::size_t>(item);
    switch (component) {
    case Voicing:
        // A voicing only needs its chord posted; key and type changes go on to request a new
        // search instead.
        ctx_.selection.setCurrentlySelectedChord(item);
        notifyOfUpdate();
        return;
    case Key:
        ctx_.selection.setCurrentKey(pickerNotes()[at]);
        break;
    default:
        ctx_.selection.setChordType(pickerChordType()[at]);
        break;
    }
    initiateUpdate();
}

bool MainViewPickerControlView::showKey(const std::string& key) {
    const int index = indexOf(key, Key);
    if (index < 0) {
        return false;
    }
    if (selectedItem(Key) != index) {
        selectItem(index, Key, false);
    }
    return true;
}

bool MainViewPickerControlView::showType(const std::string& type, bool animated) {
    const int index = indexOf(type, Type);
    if (index < 0) {
        return false;
    }
    // homeRow turns the list index into a row of the repeated type wheel.
    selectRow(wheel(Type)->column().homeRow(index), Type, animated);
    return true;
}

void MainViewPickerControlView::initiateUpdate() {
    ctx_.center.post(notify::kUpdateChordValues);
}

void MainViewPickerControlView::playSelection(int row, int component) {
    (void)component;
    // A negative wrapped row means there is nothing to step to, so nothing is selected or posted.
    const int r = wheel(Voicing)->column().wrap(row);
    if (r < 0) {
        return;
    }
    selectRow(r, Voicing, true);
    ctx_.selection.setCurrentlySelectedChord(r);
    notifyOfUpdate();
}

void MainViewPickerControlView::reselectRow() {
    const int selected = ctx_.selection.currentlySelectedChord();
    // Nothing is reselected when the stored voicing row lies outside the current list, for example
    // after a search found no voicings.
    if (selected >= 0 && selected < static_cast<int>(voicings_.size())) {
        processSelectRow(selectedRowInComponent(Voicing), Voicing);
    }
}

void MainViewPickerControlView::notifyOfUpdate() {
    // With no voicings nothing is posted; a row past the end posts the first voicing.
    if (auto chord = chordValueArrayForRow(ctx_.selection.currentlySelectedChord())) {
        ctx_.center.post(notify::kChordSelected, *chord);
    }
}

void MainViewPickerControlView::setVoicings(std::vector<Chord> voicings) {
    voicings_ = std::move(voicings);
    reloadComponent(Voicing);
    // Each new list starts on its first voicing.
    selectRow(0, Voicing, false);
}

std::optional<Chord> MainViewPickerControlView::chordValueArrayForRow(int row) const {
    return itemOrFirst(voicings_, row);
}

} // namespace veltano
