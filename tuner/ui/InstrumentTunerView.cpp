/*
 * Draws the tuner dial, meaning the face, the arc, a tick every ten cents, two arrow lights, the
 * needle and its pivot cover, and places child labels for the note, string, frequency, octave,
 * reference and ±50 over it. setValue turns cents into needleAngle_, needleVisible_ and the two
 * light states. paintEvent reads those fields and draws nothing else from outside.
 * showNoMicrophone, clearReading and clear write the same fields, and clear also emits cleared.
 */
#include "tuner/ui/InstrumentTunerView.h"

#include "kit/IconCache.h"
#include "kit/Theme.h"
#include "tuner/ui/TunerArc.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace veltano {

namespace {
// Serves both as the side of each light's square and as the offset of the ±50 labels below the
// lights.
constexpr int kLed = 35; // px, each light
constexpr int kNotePoints = 60;
constexpr int kSmallPoints = 11;
constexpr int kBottomRow = 43;      // px from the bottom to the small labels
constexpr int kLabelWidth = 95;     // px
constexpr int kProtectorWidth = 64; // px
constexpr int kProtectorHeight = 30;
constexpr double kMaxAngle = 45; // degrees either way
// At 0.9 degrees per cent, ±50 cents reach the ±45-degree stops exactly.
constexpr double kDegreesPerCent = 0.9;
constexpr float kInTune = 3;   // cents either way that light both greens
constexpr float kHidden = -99; // below this the needle and the lights go
} // namespace

// colour_ is set in the initialiser list because makeLabel reads it for every label made in the
// body.
InstrumentTunerView::InstrumentTunerView(double referenceFrequency, QWidget* parent)
    : QWidget(parent), colour_(Theme::named("tunerElementColour", QColor(235, 235, 240))) {
    setObjectName("instrumentTunerView");
    noteLabel_ = makeLabel(kNotePoints, "noteLabel");
    noteLabel_->setText(tr("TUNE"));
    stringLabel_ = makeLabel(kSmallPoints, "stringLabel");
    freqLabel_ = makeLabel(kSmallPoints, "freqLabel");
    refLabel_ = makeLabel(kSmallPoints, "refLabel");
    octaveLabel_ = makeLabel(kSmallPoints, "octaveLabel");
    minusLabel_ = makeLabel(kSmallPoints, "minusLabel");
    minusLabel_->setText("-50");
    plusLabel_ = makeLabel(kSmallPoints, "plusLabel");
    plusLabel_->setText("+50");
    setReferenceFrequency(referenceFrequency);
    layoutLabels();
}

QLabel* InstrumentTunerView::makeLabel(int pointSize, const QString& name) {
    auto* label = new QLabel(this);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    QFont font = Theme::textFont(pointSize);
    // Only the note label, at kNotePoints, gets the light weight. All labels pass mouse events
    // through to the dial.
    if (pointSize > 40) {
        font.setWeight(QFont::Light);
    }
    label->setFont(font);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, colour_);
    label->setPalette(pal);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// With a width of 400, the 2% margin is 8 px: string at x 8, frequency at 103, octave at 202 and
// reference at 297.
void InstrumentTunerView::layoutLabels() {
    const int w = width();
    const int h = height();
    noteLabel_->setGeometry(0, 30, w, 110);
    const int y = h - kBottomRow;
    stringLabel_->setGeometry(static_cast<int>(0.02 * w), y, kLabelWidth, 20);
    freqLabel_->setGeometry(static_cast<int>(0.02 * w) + kLabelWidth, y, kLabelWidth, 20);
    octaveLabel_->setGeometry(w - static_cast<int>(0.02 * w) - 2 * kLabelWidth, y, kLabelWidth, 20);
    refLabel_->setGeometry(w - static_cast<int>(0.02 * w) - kLabelWidth, y, kLabelWidth, 20);
    minusLabel_->setGeometry(0, kLed + 2, kLed, 20);
    plusLabel_->setGeometry(w - kLed, kLed + 2, kLed, 20);
}

void InstrumentTunerView::resizeEvent(QResizeEvent*) {
    layoutLabels();
}

void InstrumentTunerView::setValue(float cents) {
    // NaN never compares equal, so two NaNs need their own test to count as no change.
    if (cents == value_ || (std::isnan(cents) && std::isnan(value_))) {
        return;
    }
    value_ = cents;
    // Anything below -99 cents hides the needle and both lights.
    if (std::isnan(cents) || cents < kHidden) {
        needleVisible_ = false;
        upLed_.clear();
        downLed_.clear();
    } else {
        needleVisible_ = true;
        // For example, -60 cents gives -54 degrees, clamped to -45.
        needleAngle_ =
            std::clamp(static_cast<double>(cents) * kDegreesPerCent, -kMaxAngle, kMaxAngle);
        // Above +3 cents the down arrow is red; for example, 10 cents gives 9 degrees with the
        // down arrow red and the up arrow off. From -3 to +3 both arrows are green.
        if (cents > kInTune) {
            downLed_ = "downLedRed";
            upLed_ = "upLedOff";
        } else if (cents >= -kInTune) {
            downLed_ = "downLedGreen";
            upLed_ = "upLedGreen";
        } else {
            upLed_ = "upLedRed";
            downLed_ = "downLedOff";
        }
    }
    update();
}

void InstrumentTunerView::setNote(const QString& name) {
    if (noteLabel_->text() != name) {
        noteLabel_->setText(name);
    }
}

QString InstrumentTunerView::note() const {
    return noteLabel_->text();
}

void InstrumentTunerView::setOctave(std::optional<int> octave) {
    octave_ = octave;
    octaveLabel_->setText(octave ? tr("Octave %1").arg(*octave) : QString());
}

QString InstrumentTunerView::octaveText() const {
    return octaveLabel_->text();
}

void InstrumentTunerView::setFrequency(float hz) {
    frequency_ = hz;
    // Zero or less leaves the label blank.
    freqLabel_->setText(hz > 0 ? QString::asprintf("%3.1f Hz", static_cast<double>(hz))
                               : QString());
}

void InstrumentTunerView::setString(std::optional<int> number) {
    stringLabel_->setText(number ? tr("String %1").arg(*number) : QString());
}

QString InstrumentTunerView::stringText() const {
    return stringLabel_->text();
}

QString InstrumentTunerView::frequencyText() const {
    return freqLabel_->text();
}

QString InstrumentTunerView::referenceText() const {
    return refLabel_->text();
}

void InstrumentTunerView::setReferenceFrequency(double hz) {
    refLabel_->setText(QString::asprintf("%3.1f Hz", hz));
}

void InstrumentTunerView::setInstrument(const QString& iconName) {
    // A 30 px icon at the screen's pixel ratio.
    instrumentPicture_ = IconCache::pixmap(iconName, 30, devicePixelRatioF());
    update();
}

void InstrumentTunerView::showNoMicrophone(bool missing) {
    noMicrophone_ = missing;
    if (missing) {
        QFont font = Theme::textFont(24);
        noteLabel_->setFont(font);
        noteLabel_->setText(tr("No microphone"));
        needleVisible_ = false;
        upLed_.clear();
        downLed_.clear();
    } else {
        QFont font = Theme::textFont(kNotePoints);
        font.setWeight(QFont::Light);
        noteLabel_->setFont(font);
        // "TUNE" comes back only in place of the message; a note already shown is kept.
        if (noteLabel_->text() == tr("No microphone")) {
            noteLabel_->setText(tr("TUNE"));
        }
        needleVisible_ = true;
    }
    update();
}

void InstrumentTunerView::clearReading() {
    setOctave(std::nullopt);
    // No value and no lights (green lights with no note would say "in tune"); the needle rests
    // straight up. The next reading shows even when it is 0 cents.
    value_ = std::numeric_limits<float>::quiet_NaN();
    needleVisible_ = true;
    needleAngle_ = 0;
    upLed_.clear();
    downLed_.clear();
    freqLabel_->clear();
    stringLabel_->clear();
    update();
}

void InstrumentTunerView::clear() {
    // "No microphone" stays until a microphone is heard again.
    if (!noMicrophone_) {
        // When the microphone message is up, the note label still holds that message, so it is
        // left alone.
        setNote(QString());
    }
    clearReading();
    Q_EMIT cleared();
}

void InstrumentTunerView::paintLed(QPainter& p, const QRectF& box, const QString& state,
                                   bool up) const {
    // An empty state draws nothing; a state ending in neither "Green" nor "Red" draws a grey arrow
    // with no glow.
    if (state.isEmpty()) {
        return;
    }
    QColor lit(70, 70, 76);
    bool on = false;
    if (state.endsWith("Green")) {
        lit = QColor(40, 220, 80);
        on = true;
    } else if (state.endsWith("Red")) {
        lit = QColor(255, 56, 48);
        on = true;
    }
    const QPointF c = box.center();
    const double r = box.width() / 2 - 4;
    if (on) {
        QRadialGradient glow(c, box.width() / 2);
        QColor g = lit;
        g.setAlpha(110);
        glow.setColorAt(0.4, g);
        g.setAlpha(0);
        glow.setColorAt(1.0, g);
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawEllipse(c, box.width() / 2, box.width() / 2);
    }
    // A triangle pointing the way to turn the peg.
    QPainterPath arrow;
    const double s = r * 0.9;
    if (up) {
        arrow.moveTo(c + QPointF(0, -s));
        arrow.lineTo(c + QPointF(s * 0.95, s * 0.7));
        arrow.lineTo(c + QPointF(-s * 0.95, s * 0.7));
    } else {
        arrow.moveTo(c + QPointF(0, s));
        arrow.lineTo(c + QPointF(s * 0.95, -s * 0.7));
        arrow.lineTo(c + QPointF(-s * 0.95, -s * 0.7));
    }
    arrow.closeSubpath();
    QLinearGradient body(box.topLeft(), box.bottomLeft());
    body.setColorAt(0, lit.lighter(on ? 140 : 110));
    body.setColorAt(1, lit.darker(on ? 120 : 110));
    p.setPen(QPen(on ? lit.lighter(160) : QColor(96, 96, 104), 1));
    p.setBrush(body);
    p.drawPath(arrow);
}

void InstrumentTunerView::paintNeedle(QPainter& p) const {
    const double w = width();
    // For a height of 300 the pivot sits at 300 - 13 - 15 = 272, and the needle is 258 px long,
    // reaching 14 px below the top.
    const double pivotY = height() - 13 - kProtectorHeight / 2.0;
    const double length = pivotY - 14;
    p.save();
    p.translate(w / 2, pivotY);
    p.rotate(needleAngle_);
    QPainterPath needle;
    needle.moveTo(0, -length);
    needle.lineTo(3.2, -length * 0.15);
    needle.lineTo(4.5, 0);
    needle.lineTo(-4.5, 0);
    needle.lineTo(-3.2, -length * 0.15);
    needle.closeSubpath();
    // The shadow first, a little below, then the needle itself.
    p.save();
    p.translate(0, 6);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 90));
    p.drawPath(needle);
    p.restore();
    QColor c = colour_;
    // upLed_ is green only within ±3 cents, so the needle turns green only when in tune.
    if (upLed_.endsWith("Green")) {
        c = QColor(90, 230, 120);
    }
    c.setAlphaF(0.85f);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPath(needle);
    p.restore();
}

// Drawn back to front: face, arc, ticks, lights, needle, then the pivot cover over the needle's
// base, then the instrument picture.
void InstrumentTunerView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient face(r.topLeft(), r.bottomLeft());
    face.setColorAt(0, QColor(44, 44, 50));
    face.setColorAt(1, QColor(24, 24, 28));
    p.setPen(QPen(Theme::named("groupBorder", QColor(62, 62, 70)), 1));
    p.setBrush(face);
    p.drawRoundedRect(r, 8, 8);

    QColor arc = colour_;
    arc.setAlphaF(0.5f);
    TunerArc::paint(p, width(), arc);
    // Scale marks every ten cents along the needle's travel.
    p.save();
    const double pivotY = height() - 13 - kProtectorHeight / 2.0;
    p.translate(width() / 2.0, pivotY);
    // Each step turns 9 degrees. The mark at 0 is fully transparent, and ±50 get the longer 12 px
    // mark because they are multiples of 50.
    for (int cents = -50; cents <= 50; cents += 10) {
        p.save();
        p.rotate(cents * kDegreesPerCent);
        QColor tick = colour_;
        tick.setAlphaF(cents == 0 ? 0.0f : 0.35f);
        p.setPen(QPen(tick, 2, Qt::SolidLine, Qt::RoundCap));
        const double top = pivotY - 24;
        p.drawLine(QPointF(0, -top), QPointF(0, -top + (cents % 50 == 0 ? 12 : 7)));
        p.restore();
    }
    p.restore();

    paintLed(p, QRectF(0, 0, kLed, kLed), upLed_, true);
    paintLed(p, QRectF(width() - kLed, 0, kLed, kLed), downLed_, false);
    if (needleVisible_) {
        paintNeedle(p);
    }
    // The protector over the needle's pivot.
    const QRectF protector(width() / 2.0 - kProtectorWidth / 2.0, height() - 13 - kProtectorHeight,
                           kProtectorWidth, kProtectorHeight);
    // A half ellipse: the arc runs over the top half of a rectangle twice the cover's height, from
    // 180 to 0 degrees, and is closed along the bottom.
    QPainterPath cap;
    cap.moveTo(protector.bottomLeft());
    cap.arcTo(QRectF(protector.left(), protector.top(), protector.width(), 2 * protector.height()),
              180, -180);
    cap.closeSubpath();
    QLinearGradient metal(protector.topLeft(), protector.bottomLeft());
    metal.setColorAt(0, QColor(96, 96, 104));
    metal.setColorAt(1, QColor(40, 40, 46));
    p.setPen(QPen(QColor(120, 120, 128), 1));
    p.setBrush(metal);
    p.drawPath(cap);
    if (!instrumentPicture_.isNull()) {
        p.setOpacity(0.8);
        // The picture sits at the bottom right, 75 px from the right edge and 83 px from the
        // bottom.
        const QRectF pic(width() - 60 - 15, height() - 68 - 15, 30, 30);
        p.drawPixmap(pic, instrumentPicture_, QRectF(instrumentPicture_.rect()));
        p.setOpacity(1.0);
    }
}

} // namespace veltano
