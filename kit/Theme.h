#pragma once
// The look: a dark theme for a stage or a dim room, the palette's named colours, the fonts.

#include <QColor>
#include <QFont>
#include <QString>

class QApplication;

namespace veltano {

class Theme {
public:
    /// Fusion style (greyed-out text not etched), the dark palette and DejaVu Sans for the whole
    /// application.
    static void apply(QApplication& app);
    /// A colour of the palette file by name; the fallback when the palette lacks it.
    static QColor named(const QString& name, const QColor& fallback = QColor(230, 230, 234));
    static QColor rootNote() { return QColor(255, 60, 61); }
    static QColor selectedNote() { return QColor(60, 132, 249); }
    static QColor alternateNote() { return QColor(24, 193, 36); }
    static QFont textFont(int pointSize = 10);
    /// Condensed bold, for fret numbers and small labels.
    static QFont condensedBold(int pointSize = 9);
};

} // namespace veltano
