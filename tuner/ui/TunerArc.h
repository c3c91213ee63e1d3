#pragma once
// The tuner dial's scale: a flat arc of 65° over the needle's travel with a tick at its centre.

#include <QColor>

class QPainter;

namespace veltano {

class TunerArc {
public:
    static constexpr double kArcAngle = 1.134464;   // rad, 65°
    static constexpr double kStartAngle = 4.145157; // rad, measured clockwise from +x
    static constexpr double kRadius = 350;
    static constexpr double kYInset = 10;

    /// Paints the arc across a view `width` wide, its top point `kYInset` from the top.
    static void paint(QPainter& painter, double width, const QColor& colour);
};

} // namespace veltano
