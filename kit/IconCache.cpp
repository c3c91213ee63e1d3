/*
 * Two function-static hashes keep, for the program's life, the icon of each name and the pixmap of
 * each name, size and ratio, so each SVG is read once per key.
 */
#include "kit/IconCache.h"

#include "platform/Paths.h"

#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace veltano {

QString IconCache::pathFor(const QString& name) {
    return Paths::resourcesDirectory() + "/icons/" + name + ".svg";
}

QIcon IconCache::icon(const QString& name) {
    static QHash<QString, QIcon> cache;
    auto it = cache.find(name);
    if (it == cache.end()) {
        // A missing file is cached as an empty icon, so the lookup is not repeated.
        const QString path = pathFor(name);
        // QIcon renders SVG afresh at every size it is asked for, so it stays sharp on any screen.
        it = cache.insert(name, QFileInfo::exists(path) ? QIcon(path) : QIcon());
    }
    return *it;
}

QPixmap IconCache::pixmap(const QString& name, int size, qreal devicePixelRatio) {
    static QHash<QString, QPixmap> cache;
    // E.g. help at 24 px and ratio 2 gives help@24x2.
    const QString key = name + QLatin1Char('@') + QString::number(size) + QLatin1Char('x') +
                        QString::number(devicePixelRatio);
    auto it = cache.find(key);
    if (it != cache.end()) {
        return *it;
    }
    QSvgRenderer renderer(pathFor(name));
    QPixmap pm(QSize(size, size) * devicePixelRatio);
    pm.fill(Qt::transparent);
    if (renderer.isValid()) {
        QPainter painter(&pm);
        renderer.render(&painter);
    }
    // Set after rendering so the pixmap reports its size in logical pixels; an unreadable SVG
    // leaves a transparent pixmap, cached like any other.
    pm.setDevicePixelRatio(devicePixelRatio);
    cache.insert(key, pm);
    return pm;
}

} // namespace veltano
