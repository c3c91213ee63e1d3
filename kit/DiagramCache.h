#pragma once
// Pictures of the small diagrams a picker shows in its rows (a chord's voicing, a scale's
// position), painted once and then drawn from memory, so that a turning wheel paints no diagram
// twice. The painting is the caller's: kit draws no fretboards.

#include <QPixmap>
#include <QSize>

#include <cstddef>
#include <functional>
#include <map>

namespace veltano {

class DiagramCache {
public:
    /// One picture: diagram `id` of the caller's list, `size` in logical pixels, drawn for a
    /// screen of device pixel `ratio`.
    struct Key {
        int id = 0;
        QSize size;
        qreal ratio = 1.0;

        bool operator<(const Key& other) const;
    };
    using Paint = std::function<QPixmap(const Key&)>;

    explicit DiagramCache(Paint paint);

    /// The picture for a key, painted on the first request. Only pictures of the latest size and
    /// ratio are kept: a wheel shows all its rows at one size, and a window dragged wider would
    /// otherwise keep every size it passed through.
    const QPixmap& pixmap(const Key& key);
    /// The diagrams changed (a new list, other settings): every picture is painted again.
    void clear() { pictures_.clear(); }
    std::size_t size() const { return pictures_.size(); }

private:
    Paint paint_;
    std::map<Key, QPixmap> pictures_;
};

} // namespace veltano
