/*
 * Shows a scale position as a label column holding its lowest fret number, beside a ScaleDiagram
 * child. The constructor derives the fret range from the scale and measures the label. diagram()
 * builds the child on first use with that range. pixmap draws the label and the diagram into one
 * image for list rows.
 */
#include "fretboard/ScaleView.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace veltano {

namespace {

QFont labelFont() {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(14);
    return f;
}

} // namespace

ScaleView::ScaleView(VeltanoSharedData& shared, const QRect& frame, const Scale& scale,
                     const QTransform& transform, QWidget* parent)
    : QWidget(parent), shared_(shared), scale_(scale), viewOrientation_(transform) {
    setGeometry(frame);
    setAttribute(Qt::WA_TranslucentBackground);
    for (const MutableIntSet& string : scale.data()) {
        for (const std::int64_t v : string.values()) {
            if (v == Chord::kNotPlayed) {
                continue;
            }
            // Unplayed values are skipped, so the range covers only frets that are marked.
            firstFret_ = std::min(firstFret_, Scale::fretOf(v));
            lastFret_ = std::max(lastFret_, Scale::fretOf(v));
        }
    }
    // 99 survives only when no string has a played value; such a scale is labelled 0.
    if (firstFret_ == 99) {
        firstFret_ = 0;
    }
    // Measured on the first fret's digits, so paintLabel can right-align the number against the
    // diagram.
    numberLabelWidth_ = static_cast<int>(
        std::ceil(QFontMetricsF(labelFont()).horizontalAdvance(QString::number(firstFret_))));
    diagram()->show();
}

ScaleDiagram* ScaleView::diagram() {
    if (!diagram_) {
        // The diagram fills the widget to the right of the labelWidth_ column (30 px unless
        // changed), at full height.
        diagram_ =
            new ScaleDiagram(scale_, firstFret_, lastFret_, shared_.colourSchemeLightOnDark(),
                             QRect(labelWidth_, 0, width() - labelWidth_, height()),
                             shared_.instrumentModel(), this);
        diagram_->setViewOrientation(viewOrientation_);
    }
    return diagram_;
}

void ScaleView::applyTransform(const QTransform& transform) {
    viewOrientation_ = transform;
    diagram()->setViewOrientation(transform);
}

void ScaleView::paintLabel(QPainter& p) const {
    p.setFont(labelFont());
    p.setPen(toQColor(shared_.colourSchemeLightOnDark().textColour));
    const double h = QFontMetricsF(labelFont()).height();
    // The number sits at the bottom of the label column, flush against its right edge.
    p.drawText(QRectF(labelWidth_ - numberLabelWidth_, height() - h, numberLabelWidth_, h),
               Qt::AlignRight | Qt::AlignVCenter, QString::number(firstFret_));
}

void ScaleView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    paintLabel(p);
}

QPixmap ScaleView::pixmap(double scale, qreal dpr) {
    QPixmap pm((QSizeF(size()) * scale * dpr).toSize());
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Scaling first gives the label and the diagram the same enlargement. The translate then puts
    // the diagram's render right of the label, as in the widget.
    p.scale(scale, scale);
    paintLabel(p);
    p.translate(labelWidth_, 0);
    diagram()->render(p);
    return pm;
}

} // namespace veltano
