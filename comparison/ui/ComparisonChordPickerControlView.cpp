#include "comparison/ui/ComparisonChordPickerControlView.h"

#include "core/BundleTables.h"
#include "core/Selection.h"
#include "core/Settings.h"
#include "platform/NotificationCenter.h"
#include "theory/TheoryContext.h"

#include <QPainter>

#include <algorithm>

namespace veltano {

ComparisonChordPickerControlView::ComparisonChordPickerControlView(Context context, QWidget* parent)
    : PickerViewContainer(parent), ctx_(std::move(context)) {
    setObjectName(QStringLiteral("comparisonChordPicker"));
    buildWheels();
    wheel(Key)->setAccessibleName(tr("Key"));
    wheel(Type)->setAccessibleName(tr("Chord type"));
    refresh();
}

const std::vector<std::string>& ComparisonChordPickerControlView::pickerNotes() const {
    if (!notes_) {
        notes_ = ctx_.tables.noteNames();
    }
    return *notes_;
}

const std::vector<std::string>& ComparisonChordPickerControlView::pickerChordType() const {
    if (!types_) {
        const auto list = ctx_.settings.advanced() ? ctx_.theory.allChordTypes()
                                                   : ctx_.theory.allChordTypesBasic();
        types_ = list ? *list : std::vector<std::string>{};
        std::sort(types_->begin(), types_->end());
    }
    return *types_;
}

int ComparisonChordPickerControlView::numberOfRows(int component) const {
    return cycleLength(component) > 0 ? kRepeatedRows : 0;
}

int ComparisonChordPickerControlView::cycleLength(int component) const {
    return component == Key ? pickerNoteCount() : pickerChordTypeCount();
}

QString ComparisonChordPickerControlView::rowText(int row, int component) const {
    const int count = cycleLength(component);
    if (count == 0 || row < 0) {
        return {};
    }
    const auto& list = component == Key ? pickerNotes() : pickerChordType();
    return QString::fromStdString(list[static_cast<std::size_t>(row % count)]);
}

void ComparisonChordPickerControlView::paintRow(QPainter& p, const QRectF& r, int row,
                                                int component, bool selected) const {
    p.setPen(selected ? QColor(255, 255, 255) : QColor(210, 210, 216));
    QFont f = font();
    f.setPointSizeF(13);
    f.setBold(selected);
    p.setFont(f);
    p.drawText(r, Qt::AlignCenter, rowText(row, component));
}

void ComparisonChordPickerControlView::refresh() {
    types_.reset();
    reloadAllComponents();
    if (const int types = pickerChordTypeCount(); types > 0) {
        // A type the list lacks (an advanced one with the setting off) shows the first.
        const int type = std::max(0, indexOf(pickerChordType(), ctx_.selection.chordType()));
        PickerViewContainer::selectRow(types + type, Type, false);
    }
    if (pickerNoteCount() > 0) {
        selectRow(std::max(0, indexOf(pickerNotes(), ctx_.selection.currentKey())), Key, false);
    }
}

void ComparisonChordPickerControlView::selectRow(int row, int component, bool animated) {
    if (component == Key) {
        row += 2 * pickerNoteCount();
    }
    PickerViewContainer::selectRow(row, component, animated);
}

void ComparisonChordPickerControlView::processSelectRow(int row, int component) {
    const int count = cycleLength(component);
    if (count == 0 || row < 0 || component < Key || component > Type) {
        return;
    }
    const auto item = static_cast<std::size_t>(row % count);
    if (component == Key) {
        ctx_.selection.setCurrentKey(pickerNotes()[item]);
    } else {
        ctx_.selection.setChordType(pickerChordType()[item]);
    }
    if (row < count || row >= 2 * count) {
        PickerViewContainer::selectRow(count + row % count, component, false);
    }
    ctx_.center.post(kSelectedNewKey);
}

void ComparisonChordPickerControlView::reselectRow() {
    ctx_.center.post(kSelectedNewChord);
}

} // namespace veltano
