#pragma once
// A stored song: its row id in the object store and what it holds. The row id, not the name,
// says which record a change goes to.

#include "songs/Song_Unmanaged.h"

#include <cstdint>

namespace veltano {

struct Song {
    std::int64_t id = 0;
    Song_Unmanaged song;
};

} // namespace veltano
