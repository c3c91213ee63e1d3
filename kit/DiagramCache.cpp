/*
 * Paints each diagram picture once through the caller's function and keeps it in a map, which is
 * emptied whenever a request comes at another size or ratio.
 */
#include "kit/DiagramCache.h"

#include <tuple>

namespace veltano {

bool DiagramCache::Key::operator<(const Key& other) const {
    return std::tuple(id, size.width(), size.height(), ratio) <
           std::tuple(other.id, other.size.width(), other.size.height(), other.ratio);
}

DiagramCache::DiagramCache(Paint paint) : paint_(std::move(paint)) {}

const QPixmap& DiagramCache::pixmap(const Key& key) {
    if (!pictures_.empty()) {
        const Key& kept = pictures_.begin()->first;
        // Checking one kept key is enough, since every kept key shares the size and ratio of the
        // latest request.
        if (kept.size != key.size || kept.ratio != key.ratio) {
            pictures_.clear();
        }
    }
    auto it = pictures_.find(key);
    if (it == pictures_.end()) {
        it = pictures_.emplace(key, paint_ ? paint_(key) : QPixmap()).first;
    }
    return it->second;
}

} // namespace veltano
