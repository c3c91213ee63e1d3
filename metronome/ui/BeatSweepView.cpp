/*
 * Draws a glowing dot on a thin rounded track and moves it with a QVariantAnimation from wherever
 * it is to one end. Each animation value is stored in position_ and triggers a repaint. The
 * animation's end is passed on as sweepFinished.
 */
#include "metronome/ui/BeatSweepView.h"

#include "kit/Theme.h"

#include <QPainter>

namespace veltano {

BeatSweepView::BeatSweepView(QWidget* parent) : QWidget(parent) {
    setMinimumHeight(18);
    connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        position_ = v.toDouble();
        update();
    });
    connect(&animation_, &QVariantAnimation::finished, this, &BeatSweepView::sweepFinished);
}

void BeatSweepView::animateProgress(double seconds, bool reverse) {
    animation_.stop();
    // Starting from the current position, not an end, lets an interrupted sweep go on from where
    // the dot stands.
    animation_.setStartValue(position_);
    animation_.setEndValue(reverse ? 0.0 : 1.0);
    // Milliseconds, at least 1; e.g. 0.5 s gives 500.
    animation_.setDuration(std::max(1, static_cast<int>(seconds * 1000)));
    animation_.start();
}

void BeatSweepView::reset() {
    animation_.stop();
    position_ = 0;
    update();
}

void BeatSweepView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double h = height();
    // Inset by half the height at each end so the dot, of radius h/2, stays inside the widget at 0
    // and at 1; e.g. 450×18 gives a track from x = 9 to x = 441.
    const QRectF track(h / 2, h / 2 - 2, width() - h, 4);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 40));
    p.drawRoundedRect(track, 2, 2);
    const QPointF centre(track.left() + position_ * track.width(), h / 2);
    QColor blue = Theme::selectedNote();
    QRadialGradient glow(centre, h / 2);
    glow.setColorAt(0.0, blue.lighter(150));
    glow.setColorAt(0.45, blue);
    QColor edge = blue;
    edge.setAlpha(0);
    glow.setColorAt(1.0, edge);
    p.setBrush(glow);
    p.drawEllipse(centre, h / 2, h / 2);
}

} // namespace veltano
