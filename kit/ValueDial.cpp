/*
 * Turns a QAbstractSlider into a rotary knob with a caption and a value readout. The integer value
 * runs from 0 to kSteps. setAmount sets it from a fraction without signalling, while user changes
 * come out as a fraction through amountChanged. Presses and drags turn the pointer's angle around
 * the knob's centre into a value via valueAt. paintEvent draws the scale arc, the shaded cap and
 * its pointer, a focus ring, and the caption and value.
 */
#include "kit/ValueDial.h"

#include "kit/Theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include <cmath>
#include <numbers>

namespace veltano {

namespace {
// The knob turns through 270°, from lower left (0) clockwise to lower right (full).
constexpr double kStartAngle = 225; // degrees, counter-clockwise from three o'clock
constexpr double kSweep = 270;      // degrees
constexpr int kKnobSize = 56;       // px
constexpr int kTextWidth = 74;      // px
} // namespace

ValueDial::ValueDial(QString caption, QWidget* parent)
    : QAbstractSlider(parent), caption_(std::move(caption)) {
    // QAbstractSlider handles the keys: the arrow keys move by the single step of 1, and Page Up
    // and Page Down by 10.
    setRange(0, kSteps);
    setSingleStep(1);
    setPageStep(10);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(caption_);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // setAmount blocks signals, so every change reported here comes from the user.
    connect(this, &QAbstractSlider::valueChanged, this,
            [this](int v) { Q_EMIT amountChanged(v / static_cast<double>(kSteps)); });
}

void ValueDial::setAmount(double amount) {
    // A non-finite amount shows as 0. Other amounts are clamped, so 1.7 shows full and −0.2 shows
    // empty.
    if (!std::isfinite(amount)) {
        amount = 0;
    }
    const QSignalBlocker block(this);
    setValue(static_cast<int>(std::lround(std::clamp(amount, 0.0, 1.0) * kSteps)));
    update();
}

QString ValueDial::valueText() const {
    return QStringLiteral("%1 %").arg(value());
}

QRectF ValueDial::knobRect() const {
    const double side = std::min<double>(height() - 4, kKnobSize);
    // The knob is square, at most kKnobSize, shrinking with the height, centred vertically and
    // placed 2 px from the left edge.
    return {2, (height() - side) / 2.0, side, side};
}

QSize ValueDial::sizeHint() const {
    return {kKnobSize + 10 + kTextWidth, kKnobSize + 4};
}

QSize ValueDial::minimumSizeHint() const {
    return sizeHint();
}

int ValueDial::valueAt(const QPointF& point) const {
    const QPointF d = point - knobRect().center();
    // Negating y turns screen coordinates, where y grows downward, into the usual
    // counter-clockwise angle.
    double angle = std::atan2(-d.y(), d.x()) * 180.0 / std::numbers::pi; // up is +90°
    if (angle < 0) {
        angle += 360;
    }
    // Measures how far clockwise from the start the point lies. Example: straight above the centre
    // the angle is 90, giving (225 − 90 + 360) mod 360 = 135, which is half the sweep and so half
    // of kSteps.
    double turned = std::fmod(kStartAngle - angle + 360.0, 360.0);
    if (turned > kSweep) {
        // In the gap at the bottom: the nearer end.
        turned = turned < kSweep + (360 - kSweep) / 2 ? kSweep : 0;
    }
    return static_cast<int>(std::lround(turned / kSweep * kSteps));
}

void ValueDial::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    dragging_ = true;
    // While the slider is down, each setSliderPosition changes the value at once because tracking
    // is on by default, so amountChanged fires throughout the drag.
    setSliderDown(true);
    setSliderPosition(valueAt(event->position()));
    event->accept();
}

void ValueDial::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) {
        event->ignore();
        return;
    }
    setSliderPosition(valueAt(event->position()));
    event->accept();
}

void ValueDial::mouseReleaseEvent(QMouseEvent* event) {
    if (dragging_ && event->button() == Qt::LeftButton) {
        dragging_ = false;
        setSliderPosition(valueAt(event->position()));
        setSliderDown(false);
    }
    event->accept();
}

void ValueDial::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool enabled = isEnabled();
    const QColor accent =
        enabled ? Theme::selectedNote() : palette().color(QPalette::Disabled, QPalette::WindowText);
    const QColor track = Theme::named("knobTrack", QColor(58, 58, 66));
    const QColor body = Theme::named("knobBody", QColor(70, 70, 78));
    const QColor text =
        palette().color(enabled ? QPalette::Active : QPalette::Disabled, QPalette::WindowText);

    const QRectF knob = knobRect();
    const QRectF ring = knob.adjusted(4, 4, -4, -4);
    const double fraction = amount();

    // The scale: the whole sweep faint, the amount in the accent colour.
    QPen pen(track, 5, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    // QPainter angles are in sixteenths of a degree, and a negative span runs clockwise, so the
    // arc goes from lower left over the top to lower right.
    p.drawArc(ring, static_cast<int>(kStartAngle * 16), static_cast<int>(-kSweep * 16));
    if (fraction > 0) {
        pen.setColor(accent);
        p.setPen(pen);
        p.drawArc(ring, static_cast<int>(kStartAngle * 16),
                  static_cast<int>(-kSweep * fraction * 16));
    }

    // The knob: a lit-from-above cap with a pointer.
    const QRectF cap = ring.adjusted(7, 7, -7, -7);
    QRadialGradient shade(cap.center() - QPointF(0, cap.height() * 0.3), cap.width() * 0.75);
    shade.setColorAt(0, body.lighter(150));
    shade.setColorAt(1, body.darker(130));
    p.setPen(QPen(body.darker(170), 1));
    p.setBrush(shade);
    p.drawEllipse(cap);
    // Fraction 0 points at 225°, lower left, and 1 at −45°, lower right. The sine is negated
    // because screen y grows downward.
    const double angle = (kStartAngle - kSweep * fraction) * std::numbers::pi / 180.0;
    const QPointF dir(std::cos(angle), -std::sin(angle));
    const double r = cap.width() / 2;
    p.setPen(QPen(enabled ? text : accent, 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(cap.center() + dir * (r * 0.25), cap.center() + dir * (r * 0.8));

    if (hasFocus()) {
        p.setPen(QPen(accent, 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(knob.adjusted(0.5, 0.5, -0.5, -0.5));
    }

    // Caption and value beside the knob.
    const QRectF textArea(knob.right() + 10, knob.top(), width() - knob.right() - 10,
                          knob.height());
    QFont captionFont = Theme::condensedBold(8);
    p.setFont(captionFont);
    QColor captionColour = text;
    captionColour.setAlphaF(0.65f);
    p.setPen(captionColour);
    // The caption sits at the bottom of the upper half and the value at the top of the lower half,
    // so the two lines meet at the knob's middle.
    p.drawText(textArea.adjusted(0, 0, 0, -textArea.height() / 2), Qt::AlignLeft | Qt::AlignBottom,
               caption_.toUpper());
    QFont valueFont = Theme::textFont(13);
    valueFont.setBold(true);
    p.setFont(valueFont);
    p.setPen(enabled ? text : captionColour);
    p.drawText(textArea.adjusted(0, textArea.height() / 2, 0, 0), Qt::AlignLeft | Qt::AlignTop,
               valueText());
}

} // namespace veltano
