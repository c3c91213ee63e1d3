/*
 * Supplies the application's colours and fonts. named reads a colour from the NamedColours table
 * in the shared data. apply installs the custom style, a dark palette built from a few of those
 * colours, and the default font.
 */
#include "kit/Theme.h"

#include "core/VeltanoSharedData.h"
#include "kit/VeltanoStyle.h"

#include <QApplication>
#include <QPalette>

namespace veltano {

QColor Theme::named(const QString& name, const QColor& fallback) {
    const Value& c =
        VeltanoSharedData::sharedInstance().bundleTable("NamedColours")[name.toStdString()];
    // An entry needs red, green and blue, and a shorter one gives the fallback. A fourth item is
    // alpha as a fraction, so [255, 60, 61, 0.5] is that red at half opacity.
    if (c.size() < 3) {
        return fallback;
    }
    QColor colour(static_cast<int>(c.at(0).toInt()), static_cast<int>(c.at(1).toInt()),
                  static_cast<int>(c.at(2).toInt()));
    colour.setAlphaF(static_cast<float>(c.size() > 3 ? c.at(3).toDouble(1.0) : 1.0));
    return colour;
}

QFont Theme::textFont(int pointSize) {
    // The style hint lets Qt choose another sans-serif font when DejaVu Sans is not installed.
    QFont f("DejaVu Sans", pointSize);
    f.setStyleHint(QFont::SansSerif);
    return f;
}

QFont Theme::condensedBold(int pointSize) {
    QFont f("DejaVu Sans Condensed", pointSize, QFont::Bold);
    f.setStretch(QFont::Condensed);
    return f;
}

void Theme::apply(QApplication& app) {
    // QApplication takes ownership of the style object.
    app.setStyle(new VeltanoStyle);
    QPalette p;
    const QColor window = named("windowBackground", QColor(28, 28, 32));
    const QColor text = named("labelColor", QColor(235, 235, 240));
    const QColor accent = named("tabBarSelectedColour", selectedNote());
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    // darker(115) divides the window's brightness by 1.15 and lighter(125) multiplies it by 1.25,
    // so every surface keeps the window's hue.
    p.setColor(QPalette::Base, window.darker(115));
    p.setColor(QPalette::AlternateBase, window.lighter(115));
    p.setColor(QPalette::ToolTipBase, window.lighter(130));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, text.darker(160));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, window.lighter(125));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, rootNote());
    p.setColor(QPalette::Link, accent);
    p.setColor(QPalette::Highlight, accent);
    p.setColor(QPalette::HighlightedText, Qt::white);
    // The bevel shades follow the dark window, not the light default palette underneath.
    p.setColor(QPalette::Light, window.lighter(160));
    p.setColor(QPalette::Midlight, window.lighter(135));
    p.setColor(QPalette::Mid, window.darker(130));
    p.setColor(QPalette::Dark, window.darker(160));
    p.setColor(QPalette::Shadow, Qt::black);
    // Greyed out: the same text, dimmed, and nothing lighter beside it.
    const QColor dimmed = text.darker(200);
    for (auto role :
         {QPalette::Text, QPalette::ButtonText, QPalette::WindowText, QPalette::HighlightedText}) {
        p.setColor(QPalette::Disabled, role, dimmed);
    }
    p.setColor(QPalette::Disabled, QPalette::Light, window);
    p.setColor(QPalette::Disabled, QPalette::Highlight, window.lighter(140));
    app.setPalette(p);
    app.setFont(textFont(10));
}

} // namespace veltano
