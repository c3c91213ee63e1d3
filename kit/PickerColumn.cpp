/*
 * Maps the rows of a picker wheel to list items: a fixed column has one row per item, an endless
 * one repeats the list in blocks of items_ rows. startRow, homeRow and settledRow pick a row in
 * one block, clamped to the last whole block.
 */
#include "kit/PickerColumn.h"

#include <algorithm>

namespace veltano {

PickerColumn PickerColumn::endless(int rows, int startRepetition, bool rowsWhenEmpty) {
    PickerColumn c;
    c.endless_ = true;
    c.rows_ = std::max(0, rows);
    c.startRepetition_ = std::max(0, startRepetition);
    c.rowsWhenEmpty_ = rowsWhenEmpty;
    return c;
}

void PickerColumn::setItemCount(int items) {
    items_ = std::max(0, items);
}

int PickerColumn::rowCount() const {
    if (!endless_) {
        return items_;
    }
    if (items_ == 0) {
        return rowsWhenEmpty_ ? rows_ : 0;
    }
    // The list is shown whole at least once, however few the rows.
    return std::max(rows_, items_);
}

int PickerColumn::itemAt(int row) const {
    if (items_ == 0 || row < 0 || row >= rowCount()) {
        return -1;
    }
    return endless_ ? row % items_ : row;
}

int PickerColumn::startRow(int item) const {
    if (!repeats()) {
        return endless_ ? 0 : item;
    }
    // A repetition past the last whole one would leave the item off the wheel.
    const int lastWhole = rowCount() / items_ - 1;
    return std::min(startRepetition_, lastWhole) * items_ + item;
}

int PickerColumn::homeRow(int item) const {
    if (!repeats()) {
        return endless_ ? 0 : item;
    }
    const int lastWhole = rowCount() / items_ - 1;
    return std::min(1, lastWhole) * items_ + item;
}

int PickerColumn::settledRow(int row) const {
    const int item = itemAt(row);
    if (!repeats() || item < 0) {
        return row;
    }
    const int home = homeRow(item);
    // With 7 items and home in block 1, row 40 (item 5, block 5) settles on row 12.
    return row / items_ == home / items_ ? row : home;
}

bool PickerColumn::showsItem(int row, int item) const {
    return itemAt(row) == item && (!repeats() || row >= homeRow(0));
}

int PickerColumn::stretchStart(int row) const {
    return repeats() ? row - row % items_ : 0;
}

int PickerColumn::stretchLength() const {
    return repeats() ? items_ : rowCount();
}

int PickerColumn::wrap(int index) const {
    if (items_ == 0) {
        return -1;
    }
    // Adding items_ before the second modulo turns negatives round: -1 with 7 items gives 6.
    return ((index % items_) + items_) % items_;
}

} // namespace veltano
