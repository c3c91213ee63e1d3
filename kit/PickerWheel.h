#pragma once
// One wheel of a picker: a column of rows that shows a few rows around the selected one behind a
// highlighted band. It turns with the mouse wheel, a drag, a click on a row, the arrow keys,
// Page Up/Down, Home/End and typing a letter. Its PickerColumn says how the rows stand for the
// items of a list: a row each, or the list repeated so the wheel turns endlessly. Rows are painted
// by the owner; the wheel only scrolls and selects.

#include "kit/PickerColumn.h"

#include <QWidget>

#include <functional>

class QVariantAnimation;

namespace veltano {

class PickerWheel : public QWidget {
    Q_OBJECT
public:
    using RowPainter = std::function<void(QPainter&, const QRectF&, int row, bool selected)>;
    using RowText = std::function<QString(int row)>;

    static constexpr int kRowHeight = 45;
    static constexpr int kVisibleRows = 5;

    explicit PickerWheel(QWidget* parent = nullptr);

    /// How the rows stand for the items (a row each unless set); keeps the item count.
    void setColumn(const PickerColumn& column);
    const PickerColumn& column() const { return column_; }
    /// The length of the list the wheel shows; the rows follow from the column.
    void setItemCount(int items);
    /// Height of a row in pixels (kRowHeight unless the rows need more room).
    void setRowHeight(int pixels);
    int rowHeight() const { return rowHeight_; }
    int rowCount() const { return column_.rowCount(); }
    void setRowPainter(RowPainter painter) { painter_ = std::move(painter); }
    void setRowText(RowText text) { text_ = std::move(text); }

    int selectedRow() const { return selected_; }
    /// The item of the selected row; -1 when there is none.
    int selectedItem() const { return column_.itemAt(selected_); }
    /// Moves the wheel without telling anyone.
    void selectRow(int row, bool animated);
    /// Moves the wheel to an item in the column's start repetition, without telling anyone.
    void selectItem(int item, bool animated) { selectRow(column_.startRow(item), animated); }
    /// Repaints every row (their pictures changed).
    void reloadRows() { update(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    /// The user turned the wheel to a row.
    void rowSelected(int row);
    /// The user clicked the row already selected (the band over the selection line).
    void selectionTapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    /// The user's choice: moves there and reports it.
    void choose(int row, bool animated);
    /// The rows changed: the selection stays on its row, or the nearest.
    void reloadRowCount();
    int clampRow(int row) const;
    int rowAtY(double y) const;
    void animateTo(double position);

    PickerColumn column_;
    int rowHeight_ = kRowHeight;
    int selected_ = 0;
    double position_ = 0; // rows; the selected row sits in the middle at an integer position
    RowPainter painter_;
    RowText text_;
    QVariantAnimation* animation_ = nullptr;
    bool pressed_ = false;
    bool dragged_ = false;
    double pressY_ = 0;
    double pressPosition_ = 0;
    double wheelRemainder_ = 0; // eighths of a degree not yet turned into a row
};

} // namespace veltano
