/*
 * Draws the dial's scale: a 65° arc of a circle of radius 350, horizontally centred, whose top
 * point lies kYInset below the view's top, with a 10 px tick through that point.
 */
#include "tuner/ui/TunerArc.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace veltano {

void TunerArc::paint(QPainter& p, double width, const QColor& colour) {
    const double halfX = width / 2;
    const QPointF centre(halfX, kRadius + kYInset);
    QPainterPath arc;
    // Qt counts angles anticlockwise in degrees; the arc is centred on the circle's top.
    const double startDegrees = 90.0 + qRadiansToDegrees(kArcAngle) / 2;
    const QRectF circle(centre.x() - kRadius, centre.y() - kRadius, 2 * kRadius, 2 * kRadius);
    arc.arcMoveTo(circle, startDegrees);
    arc.arcTo(circle, startDegrees, -qRadiansToDegrees(kArcAngle));
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, 3, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(arc);
    p.drawLine(QPointF(halfX, kYInset - 5), QPointF(halfX, kYInset + 5));
    p.restore();
}

} // namespace veltano
