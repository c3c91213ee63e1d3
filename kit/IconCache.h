#pragma once
// Icons by name, drawn from the SVG pictures in resources/icons, each loaded once and kept.

#include <QIcon>
#include <QString>

namespace veltano {

class IconCache {
public:
    /// The icon of the name; an empty icon when there is no such picture.
    static QIcon icon(const QString& name);
    /// The picture drawn at the given size in device-independent pixels.
    static QPixmap pixmap(const QString& name, int size = 24, qreal devicePixelRatio = 1.0);
    static QString pathFor(const QString& name);
};

} // namespace veltano
