/*
 * Draws a fretboard neck whose LEDs show what a SimulatedFretlight currently has lit. A 30 ms
 * timer calls refreshNow, which copies the guitar's grid and connection flag into shown_ and
 * connected_ and repaints only when one of them changes. paintEvent then draws the neck from
 * shown_ alone, placing frets by the equal-temperament rule. The "Player's view" check box flips
 * the drawing horizontally.
 */
#include "fretlight/ui/SimulatedFretlightWindow.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace veltano {

namespace {
// The guitar is polled, not notified, so a change shows within about 30 ms.
constexpr int kRefreshMs = 30;       // ms between looks at the guitar
constexpr double kScaleLength = 640; // px of a whole string at the neck's drawn size
// Single dots; fret 12's double dot is drawn separately.
constexpr int kInlays[] = {3, 5, 7, 9, 15, 17, 19, 21};

/// Distance of fret n from the nut on a string of `scale` (the twelfth root of two rule).
double fretDistance(double scale, int n) {
    // Example with scale 640: fret 12 gives 640 − 640/2 = 320, and fret 22 gives 640 −
    // 640/2^(22/12) ≈ 640 − 179.6 ≈ 460.4.
    return scale - scale / std::pow(2.0, n / 12.0);
}
} // namespace

// The guitar is shared with its owner. The timer is parented to the window, so it ends with it,
// and refreshNow runs at once so the status shows before the first tick.
SimulatedFretlightWindow::SimulatedFretlightWindow(std::shared_ptr<SimulatedFretlight> guitar,
                                                   QWidget* parent)
    : QWidget(parent), guitar_(std::move(guitar)) {
    setObjectName(QStringLiteral("SimulatedFretlight"));
    setWindowTitle(tr("Fretlight Guitar (simulated)"));
    setMinimumSize(760, 230);
    resize(900, 250);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(24, 24, 28));
    p.setColor(QPalette::WindowText, QColor(220, 220, 226));
    setPalette(p);

    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("simulatedStatus"));
    mirror_ = new QCheckBox(tr("Player's view"), this);
    mirror_->setObjectName(QStringLiteral("playersView"));
    mirror_->setStyleSheet(QStringLiteral(
        "QCheckBox { color: rgb(210, 210, 216); }"
        "QCheckBox::indicator { width: 13px; height: 13px; border: 1px solid rgb(140, 140, 150);"
        " border-radius: 3px; background: rgb(44, 44, 50); }"
        "QCheckBox::indicator:checked { background: rgb(60, 132, 249);"
        " border-color: rgb(120, 170, 255); }"));
    mirror_->setToolTip(tr("Show the neck as the player looks down on it (the nut on the left)"));
    auto* top = new QHBoxLayout;
    top->addWidget(status_, 1);
    top->addWidget(mirror_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addStretch(1);
    // Toggling the check box routes through setPlayersView, which sets the flag and repaints.
    connect(mirror_, &QCheckBox::toggled, this, [this](bool on) { setPlayersView(on); });

    timer_ = new QTimer(this);
    connect(timer_, &QTimer::timeout, this, [this] { refreshNow(); });
    timer_->start(kRefreshMs);
    refreshNow();
}

void SimulatedFretlightWindow::setPlayersView(bool on) {
    playersView_ = on;
    mirror_->setChecked(on);
    update();
}

void SimulatedFretlightWindow::refreshNow() {
    const auto grid = guitar_->grid();
    const bool connected = guitar_->connected();
    // An empty status forces the first call through, even when the grid and flag still match their
    // initial values.
    if (grid != shown_ || connected != connected_ || status_->text().isEmpty()) {
        shown_ = grid;
        connected_ = connected;
        status_->setText(connected ? tr("● Connected: lighting what Veltano sends")
                                   : tr("○ Waiting: switch the Fretlight link on in Veltano"));
        update();
    }
}

QRectF SimulatedFretlightWindow::neckRect() const {
    const double margin = 34;
    // 34 px side margins, 46 px on top for the status row and 30 px below for fret numbers; a
    // 900×250 window gives a 832×174 neck at (34, 46).
    return QRectF(margin, 46, width() - 2 * margin, height() - 46 - 30);
}

void SimulatedFretlightWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF neck = neckRect();
    // Fret positions along the neck: the nut at 0, fret 22's end at the body.
    // From a little before the nut (the open strings' LEDs sit there) to just past fret 22.
    constexpr double kBeforeNut = 22;
    // About 460.4 + 12 ≈ 472.4, so the neck ends a little past fret 22.
    const double lastFret = fretDistance(kScaleLength, 22) + 12;
    auto xOf = [&](double distance) {
        // Maps −22 (before the nut) to t = 0 and lastFret to 1; the nut itself sits at t ≈
        // 22/494.4 ≈ 0.045. Player's view runs from the left edge with the nut on the left;
        // otherwise the drawing is mirrored with the nut on the right.
        const double t = (distance + kBeforeNut) / (lastFret + kBeforeNut);
        return playersView_ ? neck.left() + t * neck.width() : neck.right() - t * neck.width();
    };

    // Wood: rosewood with a little grain.
    QLinearGradient wood(neck.topLeft(), neck.bottomLeft());
    wood.setColorAt(0, QColor(74, 44, 30));
    wood.setColorAt(0.5, QColor(94, 56, 36));
    wood.setColorAt(1, QColor(66, 38, 26));
    painter.setPen(Qt::NoPen);
    painter.setBrush(wood);
    painter.drawRoundedRect(neck, 4, 4);
    painter.setPen(QPen(QColor(60, 34, 22, 120), 1));
    for (int i = 1; i < 9; ++i) {
        const double y = neck.top() + neck.height() * i / 9.0;
        // The offsets depend only on i, so the grain lines stay in the same place on every
        // repaint.
        painter.drawLine(QPointF(neck.left() + 4, y + std::sin(i) * 1.5),
                         QPointF(neck.right() - 4, y - std::cos(i) * 1.5));
    }

    // The headstock's veneer beyond the nut, darker than the fingerboard.
    const double nutX = xOf(0);
    // The strip between the neck's headstock edge and the nut, on whichever side the nut is drawn.
    const QRectF veneer = playersView_
                              ? QRectF(neck.left(), neck.top(), nutX - neck.left(), neck.height())
                              : QRectF(nutX, neck.top(), neck.right() - nutX, neck.height());
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(38, 24, 18));
    painter.drawRect(veneer);

    // Inlays between frets.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(236, 230, 214));
    const double midY = neck.center().y();
    auto inlay = [&](int fret, double y) {
        // Each inlay sits halfway between frets fret − 1 and fret.
        const double x =
            (xOf(fretDistance(kScaleLength, fret - 1)) + xOf(fretDistance(kScaleLength, fret))) / 2;
        painter.drawEllipse(QPointF(x, y), 6, 6);
    };
    for (const int f : kInlays) {
        inlay(f, midY);
    }
    inlay(12, neck.top() + neck.height() * 0.3);
    inlay(12, neck.top() + neck.height() * 0.7);

    // Nut and frets.
    painter.setPen(QPen(QColor(238, 232, 212), 6));
    painter.drawLine(QPointF(xOf(0), neck.top()), QPointF(xOf(0), neck.bottom()));
    QPen fretPen(QColor(196, 198, 204), 2.2);
    painter.setPen(fretPen);
    for (int f = 1; f <= 22; ++f) {
        const double x = xOf(fretDistance(kScaleLength, f));
        painter.drawLine(QPointF(x, neck.top() + 1), QPointF(x, neck.bottom() - 1));
    }

    // Strings, the lowest at the top, thicker; the LEDs under them.
    const double gap = neck.height() / 6.0;
    for (int s = 0; s < fretlight::kStrings; ++s) {
        // Each string sits in the middle of its sixth of the neck's height; the pen thins from 2.6
        // for string 0 to 1.0 for string 5.
        const double y = neck.top() + gap * (s + 0.5);
        painter.setPen(QPen(QColor(214, 214, 220, 220), 2.6 - s * 0.32));
        painter.drawLine(QPointF(neck.left(), y), QPointF(neck.right(), y));
        for (int f = 0; f < fretlight::kFrets; ++f) {
            // Fret 0 lights beside the nut; fret n between frets n − 1 and n.
            const double x = f == 0 ? xOf(-kBeforeNut / 2)
                                    : (xOf(fretDistance(kScaleLength, f - 1)) +
                                       xOf(fretDistance(kScaleLength, f))) /
                                          2;
            const QPointF c(x, y);
            // A lit LED draws a red glow of radius 0.75 × gap with a pale core; an unlit one draws
            // a small dark dot.
            if (shown_[s][f]) {
                QRadialGradient glow(c, gap * 0.75);
                glow.setColorAt(0, QColor(255, 90, 80, 230));
                glow.setColorAt(0.35, QColor(255, 40, 40, 140));
                glow.setColorAt(1, QColor(255, 0, 0, 0));
                painter.setPen(Qt::NoPen);
                painter.setBrush(glow);
                painter.drawEllipse(c, gap * 0.75, gap * 0.75);
                painter.setBrush(QColor(255, 214, 200));
                painter.drawEllipse(c, 3.2, 3.2);
            } else {
                painter.setPen(Qt::NoPen);
                painter.setBrush(QColor(30, 18, 14, 150));
                painter.drawEllipse(c, 2.6, 2.6);
            }
        }
    }

    // Fret numbers under the neck.
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * 0.8);
    small.setBold(true);
    painter.setFont(small);
    painter.setPen(QColor(150, 150, 160));
    // Labels 0, 1, 2 and 3, then every second fret (5, 7, 9, …) below fretlight::kFrets, each
    // centred where that fret's LEDs sit.
    for (int f = 0; f < fretlight::kFrets; f += (f < 3 ? 1 : 2)) {
        const double x =
            f == 0
                ? xOf(-kBeforeNut / 2)
                : (xOf(fretDistance(kScaleLength, f - 1)) + xOf(fretDistance(kScaleLength, f))) / 2;
        painter.drawText(QRectF(x - 12, neck.bottom() + 4, 24, 18), Qt::AlignCenter,
                         QString::number(f));
    }
}

} // namespace veltano
