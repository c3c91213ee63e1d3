#include "chords/ui/MainViewPickerControlView.h"

#include "core/BundleTables.h"
#include "core/Selection.h"
#include "core/Settings.h"
#include "platform/NotificationCenter.h"
#include "theory/TheoryContext.h"

#include <QPainter>

#include <algorithm>

namespace veltano {

namespace {

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

} // namespace

MainViewPickerControlView::MainViewPickerControlView(Context context, QWidget* parent)
    : PickerViewContainer(parent), ctx_(std::move(context)) {
    setObjectName(QStringLiteral("chordPicker"));
    buildWheels();
    wheel(Key)->setAccessibleName(tr("Key"));
    wheel(Type)->setAccessibleName(tr("Chord type"));
    wheel(Voicing)->setAccessibleName(tr("Voicing"));
    refresh();
}

int MainViewPickerControlView::componentWidth(int component) const {
    switch (component) {
    case Key:
        return 70;
    case Type:
        return 240;
    default:
        return 260;
    }
}

const std::vector<std::string>& MainViewPickerControlView::pickerNotes() const {
    if (!notes_) {
        notes_ = ctx_.tables.noteNamesAll();
    }
    return *notes_;
}

const std::vector<std::string>& MainViewPickerControlView::pickerChordType() const {
    if (!types_) {
        const auto list = ctx_.settings.advanced() ? ctx_.theory.allChordTypes()
                                                   : ctx_.theory.allChordTypesBasic();
        types_ = list ? *list : std::vector<std::string>{};
        std::sort(types_->begin(), types_->end());
    }
    return *types_;
}

int MainViewPickerControlView::numberOfRows(int component) const {
    switch (component) {
    case Key:
        return pickerNoteCount() > 0 ? kRepeatedRows : 0;
    case Type:
        return pickerChordTypeCount() > 0 ? kRepeatedRows : 0;
    default:
        return static_cast<int>(voicings_.size());
    }
}

int MainViewPickerControlView::cycleLength(int component) const {
    switch (component) {
    case Key:
        return pickerNoteCount();
    case Type:
        return pickerChordTypeCount();
    default:
        return 0;
    }
}

QString MainViewPickerControlView::rowText(int row, int component) const {
    if (component == Key && pickerNoteCount() > 0) {
        return qs(pickerNotes()[static_cast<std::size_t>(row % pickerNoteCount())]);
    }
    if (component == Type && pickerChordTypeCount() > 0) {
        return qs(pickerChordType()[static_cast<std::size_t>(row % pickerChordTypeCount())]);
    }
    if (component == Voicing) {
        return QString::number(row + 1);
    }
    return {};
}

void MainViewPickerControlView::paintRow(QPainter& p, const QRectF& r, int row, int component,
                                         bool selected) const {
    p.setPen(selected ? QColor(255, 255, 255) : QColor(210, 210, 216));
    if (component != Voicing) {
        QFont f = font();
        f.setPointSizeF(13);
        f.setBold(selected);
        p.setFont(f);
        p.drawText(r, Qt::AlignCenter, rowText(row, component));
        return;
    }
    if (row < 0 || row >= static_cast<int>(voicings_.size())) {
        return;
    }
    const qreal ratio = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    // The diagram sits left of the voicing's number.
    const QSize size(static_cast<int>(r.width()) - 56, static_cast<int>(r.height()) - 6);
    if (ratio != diagramRatio_ || size != diagramSize_) {
        diagrams_.clear();
        diagramRatio_ = ratio;
        diagramSize_ = size;
    }
    auto it = diagrams_.find(row);
    if (it == diagrams_.end() && ctx_.diagram) {
        it = diagrams_
                 .emplace(row, ctx_.diagram(voicings_[static_cast<std::size_t>(row)], size, ratio))
                 .first;
    }
    const QRectF box(r.left() + 8, r.top() + 3, size.width(), size.height());
    if (it != diagrams_.end() && !it->second.isNull()) {
        p.drawPixmap(box.topLeft(), it->second);
    }
    QFont f = font();
    f.setPointSizeF(15);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(255, 255, 255, selected ? 200 : 90));
    p.drawText(QRectF(box.right() + 6, r.top(), 40, r.height() - 6),
               Qt::AlignLeft | Qt::AlignVCenter, QString::number(row + 1));
}

void MainViewPickerControlView::refresh() {
    types_.reset();
    diagrams_.clear();
    reloadAllComponents();
    if (pickerChordTypeCount() > 0) {
        const int type = std::max(0, indexOf(pickerChordType(), ctx_.selection.chordType()));
        PickerViewContainer::selectRow(pickerChordTypeCount() * 10 + type, Type, false);
    }
    if (pickerNoteCount() > 0) {
        const int key = std::max(0, indexOf(pickerNotes(), ctx_.selection.currentKey()));
        selectRow(key, Key, false);
    }
}

void MainViewPickerControlView::selectRow(int row, int component, bool animated) {
    // The key wheel shows its second repetition, so it can turn either way at once.
    if (component == Key) {
        row += 2 * pickerNoteCount();
    }
    PickerViewContainer::selectRow(row, component, animated);
}

void MainViewPickerControlView::processSelectRow(int row, int component) {
    if (component == Voicing) {
        ctx_.selection.setCurrentlySelectedChord(row);
        if (row >= 0 && row < static_cast<int>(voicings_.size())) {
            notifyOfUpdate();
        }
        return;
    }
    const int count = component == Key ? pickerNoteCount() : pickerChordTypeCount();
    if (count == 0 || row < 0) {
        return;
    }
    if (component == Key) {
        ctx_.selection.setCurrentKey(pickerNotes()[static_cast<std::size_t>(row % count)]);
    } else {
        ctx_.selection.setChordType(pickerChordType()[static_cast<std::size_t>(row % count)]);
    }
    // Back to the same item in the second repetition, out of sight.
    if (row < count || row >= 2 * count) {
        PickerViewContainer::selectRow(count + row % count, component, false);
    }
    initiateUpdate();
}

bool MainViewPickerControlView::showKey(const std::string& key) {
    const int index = indexOf(pickerNotes(), key);
    if (index < 0) {
        return false;
    }
    if (selectedRowInComponent(Key) % pickerNoteCount() != index) {
        selectRow(index, Key, false);
    }
    return true;
}

bool MainViewPickerControlView::showType(const std::string& type, bool animated) {
    const int index = indexOf(pickerChordType(), type);
    if (index < 0) {
        return false;
    }
    PickerViewContainer::selectRow(pickerChordTypeCount() + index, Type, animated);
    return true;
}

void MainViewPickerControlView::initiateUpdate() {
    ctx_.center.post(kUpdateChordValues);
}

void MainViewPickerControlView::playSelection(int row, int component) {
    (void)component;
    const int count = static_cast<int>(voicings_.size());
    if (count == 0) {
        return;
    }
    const int r = ((row % count) + count) % count;
    PickerViewContainer::selectRow(r, Voicing, true);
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
        ctx_.center.post(kChordSelected, *chord);
    }
}

void MainViewPickerControlView::setVoicings(std::vector<Chord> voicings) {
    voicings_ = std::move(voicings);
    diagrams_.clear();
    reloadComponent(Voicing);
    PickerViewContainer::selectRow(0, Voicing, false);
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
