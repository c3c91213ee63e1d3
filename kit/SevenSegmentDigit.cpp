/*
 * Draws one seven-segment character as vector shapes. litSegments turns the character into bar
 * letters through a table listing, for each bar, the characters that light it. paintEvent scales a
 * grid 39 units wide to the widget's width and paints all seven bars, the point and, only when it
 * is on, the colon, each lit or unlit. The state setters repaint only on a change, while the
 * colour setters always repaint; all three colours start as the theme's fingering colour.
 */
#include "kit/SevenSegmentDigit.h"

#include "kit/Theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <array>

namespace veltano {

namespace {

// The bars in grid units (the digit is 39 units wide), in drawing order a to g.
constexpr std::array<std::array<QPointF, 6>, 7> kBars = {{
    {{{6, 5.7}, {8, 7.7}, {26, 7.7}, {28, 5.7}, {26, 3.7}, {8, 3.7}}},                      // a
    {{{28.3, 6.3}, {30.3, 8.3}, {30.3, 26.3}, {28.3, 28.3}, {26.3, 26.3}, {26.3, 8.3}}},    // b
    {{{28.3, 28.9}, {30.3, 30.9}, {30.3, 48.9}, {28.3, 50.9}, {26.3, 48.9}, {26.3, 30.9}}}, // c
    {{{6, 51.2}, {8, 53.2}, {26, 53.2}, {28, 51.2}, {26, 49.2}, {8, 49.2}}},                // d
    {{{5.7, 28.9}, {7.7, 30.9}, {7.7, 48.9}, {5.7, 50.9}, {3.7, 48.9}, {3.7, 30.9}}},       // e
    {{{5.7, 6.3}, {7.7, 8.3}, {7.7, 26.3}, {5.7, 28.3}, {3.7, 26.3}, {3.7, 8.3}}},          // f
    {{{6, 28.6}, {8, 30.6}, {26, 30.6}, {28, 28.6}, {26, 26.6}, {8, 26.6}}},                // g
}};
constexpr QPointF kDot{37, 51};
constexpr std::array<QPointF, 2> kColon{{{37, 18}, {37, 40}}};
constexpr qreal kPointRadius = 2;
constexpr QPointF kShadowOffset{1.5, 1.5};
constexpr qreal kShadowBlur = 10;

// Which characters light each bar, a to g.
const std::array<QString, 7>& barCharacters() {
    // The lookup is case-sensitive, so a lowercase letter appears in no entry and lights nothing.
    // Example: '7' appears only in the a, b and c entries, giving "abc"; '-' gives "g".
    static const std::array<QString, 7> table = {
        QStringLiteral("23567890ACEF"),  // a
        QStringLiteral("12347890AD"),    // b
        QStringLiteral("134567890ABD"),  // c
        QStringLiteral("2356890BCDE"),   // d
        QStringLiteral("2680ABCDEF"),    // e
        QStringLiteral("456890ABCEF"),   // f
        QStringLiteral("2345689-ABDEF"), // g
    };
    return table;
}

QColor withAlpha(QColor c, qreal alpha) {
    c.setAlphaF(static_cast<float>(c.alphaF() * alpha));
    return c;
}

} // namespace

SevenSegmentDigit::SevenSegmentDigit(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    const QColor fingering = Theme::named("fingeringColourLight", Theme::selectedNote());
    fill_ = stroke_ = shadow_ = fingering;
}

QString SevenSegmentDigit::litSegments(QChar c) {
    QString lit;
    if (c == QLatin1Char(' ') || c.isNull()) {
        return lit;
    }
    // Letters are appended in bar order, so the result is always sorted from a to g.
    for (int bar = 0; bar < 7; ++bar) {
        if (barCharacters()[static_cast<std::size_t>(bar)].contains(c)) {
            lit += QLatin1Char(static_cast<char>('a' + bar));
        }
    }
    return lit;
}

void SevenSegmentDigit::setCharacter(QChar c) {
    if (c != character_) {
        character_ = c;
        update();
    }
}

void SevenSegmentDigit::setDotIsOn(bool on) {
    if (on != dotIsOn_) {
        dotIsOn_ = on;
        update();
    }
}

void SevenSegmentDigit::setColonIsOn(bool on) {
    if (on != colonIsOn_) {
        colonIsOn_ = on;
        update();
    }
}

void SevenSegmentDigit::setAlpha(qreal alpha) {
    if (alpha != alpha_) {
        alpha_ = alpha;
        update();
    }
}

void SevenSegmentDigit::setFillColour(const QColor& c) {
    fill_ = c;
    update();
}

void SevenSegmentDigit::setStrokeColour(const QColor& c) {
    stroke_ = c;
    update();
}

void SevenSegmentDigit::setShadowColour(const QColor& c) {
    shadow_ = c;
    update();
}

void SevenSegmentDigit::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The widget is created translucent, so this half-transparent black is its only background.
    p.fillRect(rect(), QColor(0, 0, 0, 128));
    // Only the width sets the scale, applied equally in both directions, so the bars keep their
    // shape whatever the height.
    const qreal u = width() / 39.0;
    p.scale(u, u);

    const QString lit = litSegments(character_);
    const QColor offFill = Theme::named("sevenSegmentOffFill", QColor(255, 255, 255, 13));
    const QColor offStroke = Theme::named("sevenSegmentOffStroke", QColor(255, 255, 255, 23));
    const QColor offShadow = Theme::named("sevenSegmentOffShadow", QColor(0, 0, 0, 0));
    const QColor onFill = withAlpha(fill_, alpha_);
    // Dimmed, the outline and the glow take the fill's colour at the same alpha.
    const bool dimmed = alpha_ < 1.0;
    const QColor onStroke = withAlpha(dimmed ? fill_ : stroke_, alpha_);
    const QColor onShadow = withAlpha(dimmed ? fill_ : shadow_, alpha_);

    // The glow: the shape drawn under itself, offset, in widening soft strokes.
    auto paintShape = [&](const QPainterPath& shape, bool on) {
        const QColor shadow = on ? onShadow : offShadow;
        // The default unlit shadow has alpha 0, so unlit shapes get no glow unless the theme
        // supplies a visible colour.
        if (shadow.alpha() > 0) {
            p.save();
            p.translate(kShadowOffset);
            // Three passes use pen widths of 10, about 6.7 and about 3.3 grid units, each at 22%
            // of the shadow's alpha. Where they overlap near the outline, the glow is densest.
            for (int pass = 3; pass >= 1; --pass) {
                QColor c = shadow;
                c.setAlphaF(static_cast<float>(shadow.alphaF() * 0.22));
                p.setPen(
                    QPen(c, kShadowBlur * pass / 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                p.setBrush(Qt::NoBrush);
                p.drawPath(shape);
            }
            p.restore();
        }
        p.setPen(QPen(on ? onStroke : offStroke, 0.6));
        p.setBrush(on ? onFill : offFill);
        p.drawPath(shape);
    };

    for (int bar = 0; bar < 7; ++bar) {
        QPainterPath shape;
        const auto& points = kBars[static_cast<std::size_t>(bar)];
        // The first point is repeated to close the hexagon before closeSubpath.
        shape.addPolygon(QPolygonF(
            {points[0], points[1], points[2], points[3], points[4], points[5], points[0]}));
        shape.closeSubpath();
        // The bar lights when its letter appears in the litSegments result; bar index 0 is 'a'.
        paintShape(shape, lit.contains(QLatin1Char(static_cast<char>('a' + bar))));
    }
    QPainterPath dot;
    dot.addEllipse(kDot, kPointRadius, kPointRadius);
    // The point is always drawn, unlit when off, so every digit shows a faint point.
    paintShape(dot, dotIsOn_);
    // An unlit colon is not drawn at all: most digits have none.
    if (colonIsOn_) {
        QPainterPath colon;
        for (const QPointF& c : kColon) {
            colon.addEllipse(c, kPointRadius, kPointRadius);
        }
        paintShape(colon, true);
    }
}

} // namespace veltano
