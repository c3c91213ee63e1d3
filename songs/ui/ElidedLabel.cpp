/*
 * A QLabel that keeps its whole text in `full_` and shows only the part that fits its width,
 * ending in "…". Every path that can change the room or the glyph widths (construction, new text,
 * resize, font or style change) goes through `elide`. The size hints let layouts grow it to the
 * whole text but shrink it down to the ellipsis alone.
 */
#include "songs/ui/ElidedLabel.h"

#include <QEvent>
#include <QResizeEvent>

namespace veltano {

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QLabel(parent), full_(text) {
    // Expanding horizontally lets the label take spare row width, and elision handles the case
    // where there is too little.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setWordWrap(false);
    elide();
}

void ElidedLabel::setFullText(const QString& text) {
    full_ = text;
    elide();
    // The size hint depends on `full_`, so the layout must be told it changed.
    updateGeometry();
}

QSize ElidedLabel::sizeHint() const {
    const QMargins m = contentsMargins();
    return {fontMetrics().horizontalAdvance(full_) + m.left() + m.right() + 2 * margin(),
            QLabel::sizeHint().height()};
}

QSize ElidedLabel::minimumSizeHint() const {
    const QMargins m = contentsMargins();
    // The minimum is only the ellipsis plus margins, so a layout may squeeze the label almost to
    // nothing.
    return {fontMetrics().horizontalAdvance(QStringLiteral("…")) + m.left() + m.right() +
                2 * margin(),
            QLabel::minimumSizeHint().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        elide();
    }
}

void ElidedLabel::elide() {
    // The width left for text inside the contents rect and the label's margin on both sides; it is
    // clamped to 0 below for a label narrower than its margins.
    const int width = contentsRect().width() - 2 * margin();
    const QString shown = fontMetrics().elidedText(full_, Qt::ElideRight, std::max(0, width));
    // Set only when the shown text differs, which avoids needless relayout and repaint on every
    // resize.
    if (shown != text()) {
        QLabel::setText(shown);
    }
}

} // namespace veltano
