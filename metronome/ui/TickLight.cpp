/*
 * Draws one beat of a bar as a round light coloured by its tick type, dimmed when not lit, with
 * its number on top, and keeps a tooltip naming the beat's sound. setStatus and setSoundNames both
 * rebuild the tooltip, so names given after construction still show; setLit repaints only on a
 * real change. A left click released inside the light moves it to the next tick type, then emits
 * statusChosen with that type.
 */
#include "metronome/ui/TickLight.h"

#include "kit/Theme.h"

#include <QMouseEvent>
#include <QPainter>

namespace veltano {

TickLight::TickLight(int itemNumber, int status, QWidget* parent)
    : QWidget(parent), itemNumber_(itemNumber) {
    setFixedSize(kSize, kSize);
    setCursor(Qt::PointingHandCursor);
    setStatus(status);
}

// Types 0, 2 and 3 have their own colours; type 1 and any out-of-range type share the
// selected-note colour.
QColor TickLight::colour(int status, bool lit) {
    QColor c;
    switch (status) {
    case 0:
        c = Theme::rootNote();
        break;
    case 2:
        c = Theme::alternateNote();
        break;
    case 3:
        c = QColor(120, 120, 128);
        break;
    default:
        c = Theme::selectedNote();
        break;
    }
    if (!lit) {
        c = c.darker(260); // the off colour: the same hue, dimmed
    }
    return c;
}

void TickLight::setStatus(int status) {
    status_ = status;
    updateToolTip();
    update();
}

void TickLight::setLit(bool on) {
    if (lit_ != on) {
        lit_ = on;
        update();
    }
}

void TickLight::setSoundNames(const std::vector<std::string>& names) {
    soundNames_ = names;
    updateToolTip();
}

void TickLight::updateToolTip() {
    QString sound;
    if (status_ == 3) {
        sound = tr("silent");
    } else {
        // Out-of-range types read sound index 1; with too few names the sound is empty, e.g. type
        // 2 when only two names were set.
        const auto i = static_cast<std::size_t>(status_ >= 0 && status_ < 3 ? status_ : 1);
        sound = i < soundNames_.size() ? QString::fromStdString(soundNames_[i]) : QString();
        if (status_ == 0) {
            sound = tr("%1, accent").arg(sound);
        }
    }
    setToolTip(tr("Beat %1: %2 (click for the next sound)").arg(itemNumber_).arg(sound));
}

void TickLight::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The body is inset 2 px so its 2 px border fits, while the glow behind it fills the whole
    // widget.
    const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
    const QColor fill = colour(status_, lit_);
    if (lit_) {
        // A glow around a lit light.
        QRadialGradient glow(r.center(), r.width() * 0.75);
        QColor halo = fill;
        halo.setAlphaF(0.55);
        glow.setColorAt(0.6, halo);
        glow.setColorAt(1.0, Qt::transparent);
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawEllipse(QRectF(rect()));
    }
    p.setBrush(fill);
    p.setPen(QPen(QColor(255, 255, 255, 128), 2));
    p.drawEllipse(r);
    p.setPen(lit_ ? QColor(255, 255, 255) : QColor(220, 220, 228));
    QFont f = Theme::condensedBold(8);
    p.setFont(f);
    p.drawText(r, Qt::AlignCenter, QString::number(itemNumber_));
}

void TickLight::mouseReleaseEvent(QMouseEvent* event) {
    // Ignoring releases outside the light lets a press dragged off it cancel the change.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) {
        return;
    }
    // 0 goes to 1, 1 to 2, 2 to 3 and 3 back to 0; any other type, e.g. 7, restarts at 0.
    const int next = (status_ >= 0 && status_ < 3) ? status_ + 1 : 0;
    // Set before emitting, so a receiver already finds the light on its new type.
    setStatus(next);
    Q_EMIT statusChosen(itemNumber_, next);
}

} // namespace veltano
