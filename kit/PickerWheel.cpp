/*
 * Scrolls a column of owner-painted rows. selected_ holds the chosen row, and position_ holds the
 * fractional row shown at the middle. A selection changes at once, while position_ follows in a
 * 140 ms glide or tracks a drag. Mouse, wheel and key input go through choose, which moves the
 * wheel and emits rowSelected; selectRow moves it silently. paintEvent asks the row painter for
 * the rows around position_ and fades them towards the edges.
 */
#include "kit/PickerWheel.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace veltano {

namespace {
constexpr double kDragThreshold = 4; // px before a press becomes a drag
// Page Up and Page Down move by as many rows as the wheel shows.
constexpr int kPageRows = PickerWheel::kVisibleRows;
} // namespace

PickerWheel::PickerWheel(QWidget* parent) : QWidget(parent) {
    // Strong focus lets the keys work after a click or a Tab.
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent fills the whole widget with its gradient, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    animation_ = new QVariantAnimation(this);
    animation_->setDuration(140); // ms
    animation_->setEasingCurve(QEasingCurve::OutCubic);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        // Each animation step moves only the shown position; selected_ is already at the target.
        position_ = v.toDouble();
        update();
    });
}

QSize PickerWheel::sizeHint() const {
    return {120, rowHeight_ * kVisibleRows};
}

// Three rows: the selected one and one on each side.
QSize PickerWheel::minimumSizeHint() const {
    return {40, rowHeight_ * 3};
}

void PickerWheel::setRowHeight(int pixels) {
    // At least 10 px. This also keeps rowAtY and the drag from dividing by zero.
    rowHeight_ = std::max(10, pixels);
    updateGeometry();
    update();
}

void PickerWheel::setColumn(const PickerColumn& column) {
    // A new column comes with its own item count, zero by default, so the current count is carried
    // over to it.
    const int items = column_.itemCount();
    column_ = column;
    column_.setItemCount(items);
    reloadRowCount();
}

void PickerWheel::setItemCount(int items) {
    column_.setItemCount(items);
    reloadRowCount();
}

void PickerWheel::reloadRowCount() {
    // Clamped to the new rows, and the wheel jumps there without a glide.
    selected_ = clampRow(selected_);
    animation_->stop();
    position_ = selected_;
    update();
}

int PickerWheel::clampRow(int row) const {
    // An empty wheel keeps row 0.
    return rowCount() == 0 ? 0 : std::clamp(row, 0, rowCount() - 1);
}

void PickerWheel::animateTo(double position) {
    animation_->stop();
    // The glide starts from the current position, so a redirected glide carries on from mid-turn
    // without a jump.
    animation_->setStartValue(position_);
    animation_->setEndValue(position);
    animation_->start();
}

void PickerWheel::selectRow(int row, bool animated) {
    selected_ = clampRow(row);
    // A hidden wheel jumps, since nobody would see a glide.
    if (animated && isVisible()) {
        animateTo(selected_);
    } else {
        animation_->stop();
        position_ = selected_;
        update();
    }
}

void PickerWheel::choose(int row, bool animated) {
    // An empty wheel reports nothing.
    if (rowCount() == 0) {
        return;
    }
    selectRow(row, animated);
    // The clamped row is emitted even when it is unchanged: Down on the last of 10 rows emits row
    // 9 again.
    Q_EMIT rowSelected(selected_);
}

int PickerWheel::rowAtY(double y) const {
    const double middle = height() / 2.0;
    // With a height of 225, rows of 45 and a position of 10, a click at y 200 gives floor(10 +
    // 1.94 + 0.5) = row 12.
    return static_cast<int>(std::floor(position_ + (y - middle) / rowHeight_ + 0.5));
}

void PickerWheel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF all = rect();
    QLinearGradient background(all.topLeft(), all.bottomLeft());
    background.setColorAt(0, QColor(18, 18, 22));
    background.setColorAt(0.5, QColor(38, 38, 44));
    background.setColorAt(1, QColor(18, 18, 22));
    p.fillRect(all, background);

    const double middle = height() / 2.0;
    const QRectF band(0, middle - rowHeight_ / 2.0, width(), rowHeight_);
    p.fillRect(band, QColor(60, 132, 249, hasFocus() ? 70 : 45));

    const int rows = rowCount();
    if (rows > 0 && painter_) {
        // One extra row on each side paints the rows cut off at the edges. At a height of 225 and
        // a position of 10, rows 6 to 14 are painted.
        const int first = static_cast<int>(std::floor(position_ - middle / rowHeight_)) - 1;
        const int last = static_cast<int>(std::ceil(position_ + middle / rowHeight_)) + 1;
        for (int row = std::max(0, first); row <= std::min(rows - 1, last); ++row) {
            const double y = middle + (row - position_) * rowHeight_ - rowHeight_ / 2.0;
            const QRectF r(0, y, width(), rowHeight_);
            // Rows fade towards the edges, as on a drum seen from the front.
            const double distance = std::abs(row - position_) / (kVisibleRows / 2.0 + 0.5);
            p.setOpacity(std::clamp(1.0 - 0.75 * distance, 0.15, 1.0));
            p.save();
            // The clip keeps a row's painting inside its own strip; save and restore drop the clip
            // for the next row.
            p.setClipRect(r);
            painter_(p, r, row, row == selected_);
            p.restore();
        }
        p.setOpacity(1.0);
    }
    p.setPen(QPen(QColor(60, 132, 249, 160), 1));
    p.drawLine(band.topLeft(), band.topRight());
    p.drawLine(band.bottomLeft(), band.bottomRight());
    if (hasFocus()) {
        p.setPen(QPen(QColor(60, 132, 249), 2));
        p.drawRect(all.adjusted(1, 1, -1, -1));
    }
}

void PickerWheel::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    animation_->stop();
    pressed_ = true;
    dragged_ = false;
    pressY_ = event->position().y();
    // A press stops a glide and notes where the wheel is, so a drag carries on from the shown
    // position.
    pressPosition_ = position_;
}

void PickerWheel::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_ || rowCount() == 0) {
        return;
    }
    const double dy = event->position().y() - pressY_;
    // A press that moves less than kDragThreshold stays a click.
    if (!dragged_ && std::abs(dy) < kDragThreshold) {
        return;
    }
    dragged_ = true;
    // Moving the pointer down shows earlier rows, one row per rowHeight_ pixels, and the drag
    // cannot go past the first or last row.
    position_ = std::clamp(pressPosition_ - dy / rowHeight_, 0.0, rowCount() - 1.0);
    update();
}

void PickerWheel::mouseReleaseEvent(QMouseEvent* event) {
    if (!pressed_ || event->button() != Qt::LeftButton) {
        return;
    }
    pressed_ = false;
    if (dragged_) {
        // On release, the wheel glides to the nearest row and reports it.
        choose(static_cast<int>(std::lround(position_)), true);
        return;
    }
    const int row = rowAtY(event->position().y());
    // A click on the selected row changes nothing and reports a tap. A click beyond the ends does
    // nothing.
    if (row == selected_) {
        Q_EMIT selectionTapped();
    } else if (row >= 0 && row < rowCount()) {
        choose(row, true);
    }
}

void PickerWheel::wheelEvent(QWheelEvent* event) {
    // angleDelta is in eighths of a degree, and 120 is one notch. Small touchpad deltas add up:
    // 40, 40 and 50 make one row with 10 left over. A positive delta moves to earlier rows.
    wheelRemainder_ += event->angleDelta().y();
    const int steps = static_cast<int>(wheelRemainder_ / 120); // one notch, one row
    if (steps != 0) {
        wheelRemainder_ -= steps * 120;
        choose(selected_ - steps, true);
    }
    // The event is accepted even at an end, so a parent does not scroll instead.
    event->accept();
}

void PickerWheel::keyPressEvent(QKeyEvent* event) {
    if (rowCount() == 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Home and End go to the first and last item of the list the wheel shows.
    const int items = column_.stretchLength();
    // Home, End and typing all stay within the selected row's stretch.
    const int start = column_.stretchStart(selected_);
    switch (event->key()) {
    case Qt::Key_Up:
        choose(selected_ - 1, true);
        return;
    case Qt::Key_Down:
        choose(selected_ + 1, true);
        return;
    case Qt::Key_PageUp:
        choose(selected_ - kPageRows, true);
        return;
    case Qt::Key_PageDown:
        choose(selected_ + kPageRows, true);
        return;
    case Qt::Key_Home:
        choose(start, true);
        return;
    case Qt::Key_End:
        choose(start + items - 1, true);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        Q_EMIT selectionTapped();
        return;
    default:
        break;
    }
    const QString typed = event->text();
    if (text_ && !typed.isEmpty() && typed.at(0).isLetterOrNumber()) {
        // The item named just so ("g" is G, not G♭), else the next one whose name starts so.
        for (const bool exact : {true, false}) {
            // The search starts on the row after the selection and wraps round the stretch, trying
            // the selected row last, so typing the same letter again steps through the names that
            // start with it. For example, with a stretch starting at 12 of 12 items and row 22
            // selected, i = 3 gives row 13.
            for (int i = 1; i <= items; ++i) {
                const int row = selected_ + i;
                const int shown = start + (row - start) % items;
                const QString name = text_(shown);
                if (exact ? name.compare(typed, Qt::CaseInsensitive) == 0
                          : name.startsWith(typed, Qt::CaseInsensitive)) {
                    choose(shown, true);
                    return;
                }
            }
        }
        // A letter or number that matches no row is used up here and goes no further.
        return;
    }
    // Other keys go to QWidget, so Tab still moves focus.
    QWidget::keyPressEvent(event);
}

void PickerWheel::focusInEvent(QFocusEvent* event) {
    // A repaint shows the band and the focus frame in their new state.
    QWidget::focusInEvent(event);
    update();
}

void PickerWheel::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

} // namespace veltano
