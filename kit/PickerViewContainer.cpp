#include "kit/PickerViewContainer.h"

#include <QHBoxLayout>

#include <algorithm>

namespace veltano {

PickerViewContainer::PickerViewContainer(QWidget* parent) : QWidget(parent) {
    layout_ = new QHBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(6);
}

void PickerViewContainer::buildWheels() {
    for (int c = 0; c < numberOfComponents(); ++c) {
        auto* wheel = new PickerWheel(this);
        wheel->setObjectName(QStringLiteral("wheel%1").arg(c));
        wheel->setMinimumWidth(componentWidth(c));
        wheel->setRowHeight(rowHeight(c));
        wheel->setRowPainter([this, c](QPainter& p, const QRectF& r, int row, bool selected) {
            paintRow(p, r, row, c, selected);
        });
        wheel->setRowText([this, c](int row) { return rowText(row, c); });
        connect(wheel, &PickerWheel::rowSelected, this,
                [this, c](int row) { processSelectRow(row, c); });
        connect(wheel, &PickerWheel::selectionTapped, this, [this] { reselectRow(); });
        layout_->addWidget(wheel, componentWidth(c));
        wheels_.push_back(wheel);
    }
    reloadAllComponents();
}

void PickerViewContainer::reloadComponent(int component) {
    if (auto* w = wheel(component)) {
        const int row = w->selectedRow();
        w->setCycle(cycleLength(component));
        w->setRowCount(numberOfRows(component));
        w->selectRow(row, false);
        w->reloadRows();
    }
}

void PickerViewContainer::reloadAllComponents() {
    for (int c = 0; c < static_cast<int>(wheels_.size()); ++c) {
        reloadComponent(c);
    }
}

int PickerViewContainer::indexOf(const std::vector<std::string>& list, const std::string& item) {
    const auto it = std::find(list.begin(), list.end(), item);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void PickerViewContainer::selectRow(int row, int component, bool animated) {
    if (auto* w = wheel(component)) {
        w->selectRow(row, animated);
    }
}

int PickerViewContainer::selectedRowInComponent(int component) const {
    const auto* w = wheel(component);
    return w ? w->selectedRow() : -1;
}

PickerWheel* PickerViewContainer::wheel(int component) const {
    if (component < 0 || component >= static_cast<int>(wheels_.size())) {
        return nullptr;
    }
    return wheels_[static_cast<std::size_t>(component)];
}

} // namespace veltano
