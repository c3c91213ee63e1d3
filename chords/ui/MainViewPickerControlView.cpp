#include "chords/ui/MainViewPickerControlView.h"
#include "core/NotificationNames.h"

#include "core/BundleTables.h"
#include "core/Selection.h"
#include "core/Settings.h"
#include "platform/NotificationCenter.h"
#include "theory/TheoryContext.h"

#include <algorithm>

namespace veltano {

MainViewPickerControlView::MainViewPickerControlView(Context context, QWidget* parent)
    : PickerViewContainer(parent), ctx_(std::move(context)) {
    setObjectName(QStringLiteral("chordPicker"));
    // The key wheel starts two repetitions in; the type wheel ten.
    addNameColumn({.name = tr("Key"), .width = 70, .rows = PickerColumn::endless(kRepeatedRows, 2)},
                  [this] { return ctx_.tables.noteNamesAll(); });
    addNameColumn(
        {.name = tr("Chord type"), .width = 240, .rows = PickerColumn::endless(kRepeatedRows, 10)},
        [this] {
            const auto list = ctx_.settings.advanced() ? ctx_.theory.allChordTypes()
                                                       : ctx_.theory.allChordTypesBasic();
            auto types = list ? *list : std::vector<std::string>{};
            std::sort(types.begin(), types.end());
            return types;
        });
    // Voicing rows are taller than the phone's, so their diagrams read at a glance.
    addDiagramColumn(
        {.name = tr("Voicing"), .width = 260, .rowHeight = 62}, {},
        [this] { return static_cast<int>(voicings_.size()); },
        [this](const DiagramCache::Key& k) {
            return ctx_.diagram ? ctx_.diagram(voicings_[std::size_t(k.id)], k.size, k.ratio)
                                : QPixmap();
        });
    refresh();
}

void MainViewPickerControlView::refresh() {
    forgetNames(Type);
    reloadAllComponents();
    selectName(ctx_.selection.chordType(), Type, false);
    selectName(ctx_.selection.currentKey(), Key, false);
}

void MainViewPickerControlView::itemChosen(int item, int component) {
    const auto at = static_cast<std::size_t>(item);
    switch (component) {
    case Voicing:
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
    selectRow(wheel(Type)->column().homeRow(index), Type, animated);
    return true;
}

void MainViewPickerControlView::initiateUpdate() {
    ctx_.center.post(notify::kUpdateChordValues);
}

void MainViewPickerControlView::playSelection(int row, int component) {
    (void)component;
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
    if (selected >= 0 && selected < static_cast<int>(voicings_.size())) {
        processSelectRow(selectedRowInComponent(Voicing), Voicing);
    }
}

void MainViewPickerControlView::notifyOfUpdate() {
    if (auto chord = chordValueArrayForRow(ctx_.selection.currentlySelectedChord())) {
        ctx_.center.post(notify::kChordSelected, *chord);
    }
}

void MainViewPickerControlView::setVoicings(std::vector<Chord> voicings) {
    voicings_ = std::move(voicings);
    reloadComponent(Voicing);
    selectRow(0, Voicing, false);
}

std::optional<Chord> MainViewPickerControlView::chordValueArrayForRow(int row) const {
    if (voicings_.empty()) {
        return std::nullopt;
    }
    if (row < 0 || row >= static_cast<int>(voicings_.size())) {
        return voicings_.front();
    }
    return voicings_[static_cast<std::size_t>(row)];
}

} // namespace veltano
