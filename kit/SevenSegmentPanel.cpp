/*
 * Lays a row of SevenSegmentDigit children across the panel and feeds them text. setUpDigits
 * replaces the digits and must run before setDisplayValue, which fills digits from the right and
 * attaches each point or colon to the digit of the character before it. layoutDigits spreads the
 * digits over the width on every resize. The colour and dim setters pass straight through to each
 * digit. The digits ignore the mouse, so a left press and release inside the panel emits
 * clicked().
 */
#include "kit/SevenSegmentPanel.h"

#include "kit/Theme.h"

#include <QMouseEvent>
#include <QPainter>

namespace veltano {

namespace {
constexpr qreal kDigitAspect = 2.0 / 3.0; // width over height
constexpr int kPreferredDigitHeight = 40; // px
} // namespace

SevenSegmentPanel::Colours SevenSegmentPanel::blue() {
    return {Theme::named("sevenSegmentFill", QColor(72, 178, 255)),
            Theme::named("sevenSegmentStroke", QColor(160, 214, 255)),
            Theme::named("sevenSegmentShadow", QColor(30, 132, 255, 140))};
}

SevenSegmentPanel::Colours SevenSegmentPanel::red() {
    return {Theme::named("sevenSegmentRedFill", QColor(255, 72, 62)),
            Theme::named("sevenSegmentRedStroke", QColor(255, 156, 146)),
            Theme::named("sevenSegmentRedShadow", QColor(255, 40, 30, 140))};
}

SevenSegmentPanel::SevenSegmentPanel(QWidget* parent) : QWidget(parent) {
    const Colours c = blue();
    fill_ = c.fill;
    stroke_ = c.stroke;
    shadow_ = c.shadow;
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SevenSegmentPanel::setUpDigits(int count, qreal inset) {
    // The old digit widgets are deleted at once, and the list is cleared so that it holds no
    // deleted pointers.
    qDeleteAll(digits_);
    digits_.clear();
    inset_ = inset;
    for (int i = 0; i < count; ++i) {
        auto* digit = new SevenSegmentDigit(this);
        digit->setFillColour(fill_);
        digit->setStrokeColour(stroke_);
        digit->setShadowColour(shadow_);
        // Presses pass through the digits to the panel, so clicked() works anywhere over them.
        digit->setAttribute(Qt::WA_TransparentForMouseEvents);
        digit->show();
        digits_.append(digit);
    }
    initialised_ = true;
    text_.clear();
    layoutDigits();
    updateGeometry();
}

void SevenSegmentPanel::layoutDigits() {
    const int n = static_cast<int>(digits_.size());
    if (n == 0) {
        return;
    }
    // Example: a 100×44 panel with inset 2 and three digits gives h = 40, d ≈ 26.7 and gap = (96 −
    // 80) / 2 = 8. The digits start at x = 2, 36.7 and 71.3, and the last ends at 98, which is
    // width − inset.
    const qreal h = height() - 2 * inset_;
    const qreal d = h * kDigitAspect;
    // A single digit has no gap to share out.
    const float gap = n > 1 ? static_cast<float>((width() - 2 * inset_ - n * d) / (n - 1)) : 0.0f;
    for (int i = 0; i < n; ++i) {
        const qreal x = inset_ + i * (d + gap);
        digits_[i]->setGeometry(QRectF(x, inset_, d, h).toRect());
    }
}

void SevenSegmentPanel::setDisplayValue(const QString& text) {
    if (!initialised_) {
        return;
    }
    text_ = text;
    // Filling starts at the last digit and moves left, so the text is right-aligned. When the text
    // is longer than the row, its leftmost characters are dropped.
    int digit = static_cast<int>(digits_.size()) - 1;
    for (int i = static_cast<int>(text.size()) - 1; i >= 0 && digit >= 0; --i) {
        const QChar c = text.at(i);
        // A point or colon belongs to the character before it and takes no digit of its own;
        // with no such character (the text starts with it, or follows another) it lights
        // nothing, rather than the point of a blank digit.
        const bool separator = c == QLatin1Char('.') || c == QLatin1Char(':');
        // Example with four digits and "12.5": '5' goes to digit 3, the '.' lights the point of
        // digit 2, '2' fills digit 2, '1' fills digit 1, and digit 0 is blanked.
        if (separator) {
            const bool follows =
                i > 0 && text.at(i - 1) != QLatin1Char('.') && text.at(i - 1) != QLatin1Char(':');
            if (!follows) {
                continue;
            }
            if (c == QLatin1Char('.')) {
                // The point goes on the digit still to be filled, which is the one the preceding
                // character will take.
                digits_[digit]->setDotIsOn(true);
            } else {
                digits_[digit]->setColonIsOn(true);
            }
        } else {
            digits_[digit]->setCharacter(c);
            --digit;
        }
    }
    for (; digit >= 0; --digit) {
        digits_[digit]->setCharacter(QLatin1Char(' '));
    }
}

QString SevenSegmentPanel::shownCharacters() const {
    QString s;
    for (const SevenSegmentDigit* d : digits_) {
        s += d->character();
    }
    return s;
}

void SevenSegmentPanel::setDotForDigit(int index) {
    // Indices count from the left, with digit 0 the leftmost.
    if (index >= 0 && index < digits_.size()) {
        digits_[index]->setDotIsOn(true);
    }
}

void SevenSegmentPanel::setColonForDigit(int index) {
    if (index >= 0 && index < digits_.size()) {
        digits_[index]->setColonIsOn(true);
    }
}

void SevenSegmentPanel::setDisplayColours(const Colours& colours) {
    // The three-colour overload takes the shadow before the stroke, unlike the struct's order.
    setDisplayColours(colours.fill, colours.shadow, colours.stroke);
}

void SevenSegmentPanel::setDisplayColours(const QColor& fill, const QColor& shadow,
                                          const QColor& stroke) {
    setFillColour(fill);
    setShadowColour(shadow);
    setStrokeColour(stroke);
}

void SevenSegmentPanel::setFillColour(const QColor& c) {
    fill_ = c;
    for (SevenSegmentDigit* d : digits_) {
        d->setFillColour(c);
    }
}

void SevenSegmentPanel::setStrokeColour(const QColor& c) {
    stroke_ = c;
    for (SevenSegmentDigit* d : digits_) {
        d->setStrokeColour(c);
    }
}

void SevenSegmentPanel::setShadowColour(const QColor& c) {
    shadow_ = c;
    for (SevenSegmentDigit* d : digits_) {
        d->setShadowColour(c);
    }
}

void SevenSegmentPanel::dimDisplay(bool dim) {
    for (SevenSegmentDigit* d : digits_) {
        d->setAlpha(dim ? 0.5 : 1.0);
    }
}

QSize SevenSegmentPanel::sizeHint() const {
    // With no digits yet, the hint is the size of one digit. Example: three digits with inset 2
    // give d ≈ 26.7 and gap 4, so 4 + 80 + 8 = 92 wide by 44 high.
    const int n = std::max(1, static_cast<int>(digits_.size()));
    const qreal d = kPreferredDigitHeight * kDigitAspect;
    const qreal gap = d * 0.15;
    return QSizeF(2 * inset_ + n * d + (n - 1) * gap, kPreferredDigitHeight + 2 * inset_).toSize();
}

QSize SevenSegmentPanel::minimumSizeHint() const {
    return sizeHint() / 2;
}

void SevenSegmentPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 128));
    p.drawRoundedRect(QRectF(rect()), 3, 3);
}

void SevenSegmentPanel::resizeEvent(QResizeEvent*) {
    layoutDigits();
}

void SevenSegmentPanel::mousePressEvent(QMouseEvent* event) {
    // Only a left press arms the click, and any other press disarms one in progress.
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void SevenSegmentPanel::mouseReleaseEvent(QMouseEvent* event) {
    // A release outside the panel drops the click, as on a button.
    const bool inside = rect().contains(event->position().toPoint());
    if (pressed_ && inside && event->button() == Qt::LeftButton) {
        pressed_ = false;
        Q_EMIT clicked();
        return;
    }
    pressed_ = false;
}

} // namespace veltano
