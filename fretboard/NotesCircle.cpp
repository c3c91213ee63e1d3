/*
 * Paints a dial of twelve note names around an ellipse that fills the widget, with 300 tick marks.
 * All drawing goes through paint, so paintEvent and imageView give the same picture. The label
 * positions come from labelAngle and labelCentre, which scale with the widget's width and height
 * separately.
 */
#include "fretboard/NotesCircle.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace veltano {

namespace {

constexpr double kPi = 3.14159265358979323846;

} // namespace

NotesCircle::NotesCircle(QWidget* parent)
    : QWidget(parent), noteNames_{"C",     "C♯/D♭", "D",     "D♯/E♭", "E",     "F",
                                  "F♯/G♭", "G",     "G♯/A♭", "A",     "A♯/B♭", "B"} {
    setAttribute(Qt::WA_TranslucentBackground);
}

// C sits at -90°, the top in Qt's downward y. Each step adds 30° clockwise, so k 3 (D♯/E♭) is at
// 0°, on the right.
double NotesCircle::labelAngle(int k) const {
    return k * 30.0 - 90.0;
}

QPointF NotesCircle::labelCentre(int k) const {
    const double h = width() / 2.0;
    const double v = height() / 2.0;
    const double t = labelAngle(k) * kPi / 180;
    // The radii shrink by half the 50 by 30 label box, so the names stay inside the rim; on a 200
    // px square the centres sit 72 px from the middle.
    return {h + (0.97 * h - 25) * std::cos(t), v + (0.97 * v - 15) * std::sin(t)};
}

void NotesCircle::paint(QPainter& p) const {
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const double h = width() / 2.0;
    const double v = height() / 2.0;
    QPainterPath disc;
    disc.addEllipse(QRectF(0, 0, width(), height()));
    p.fillPath(disc, QColor(18, 92, 40));
    const QRectF circle = QRectF(rect()).adjusted(5, 5, -5, -5);
    p.setPen(QPen(QColor(235, 235, 240), 3));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(circle);
    // 300 ticks, 1.2° apart; every 25th (every 30°) longer.
    p.setPen(QPen(QColor(235, 235, 240), 1));
    for (int i = 0; i < 300; ++i) {
        const double t = (-90 + i * 1.2) * kPi / 180;
        // Every tick starts just inside the rim; the long ones reach 4% of the radius inward and
        // the short ones 2.5%.
        const double inner = i % 25 == 0 ? 1 - 0.04 : 1 - 0.025;
        const QPointF from(h + ((1 - 0.01) * h - 2.5) * std::cos(t),
                           v + ((1 - 0.01) * v - 2.5) * std::sin(t));
        const QPointF to(h + (inner * h - 0.5) * std::cos(t), v + (inner * v - 0.5) * std::sin(t));
        p.drawLine(from, to);
    }
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(13);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    for (int k = 0; k < 12; ++k) {
        p.save();
        p.translate(labelCentre(k));
        // Turning by the angle plus 90° sets each name along the tangent, upright at the top and
        // upside down at the bottom.
        p.rotate(labelAngle(k) + 90);
        p.drawText(QRectF(-25, -15, 50, 30), Qt::AlignCenter, noteNames_[k]);
        p.restore();
    }
}

void NotesCircle::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paint(p);
}

QPixmap NotesCircle::imageView(qreal dpr) {
    // The pixmap holds size × dpr device pixels with that ratio set, so paint's logical
    // coordinates fill it at full density.
    QPixmap pm(size() * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    paint(p);
    return pm;
}

} // namespace veltano
