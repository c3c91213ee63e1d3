#include "fretlight/TriangleWave.h"

namespace veltano {

std::vector<std::pair<int, int>> TriangleWave::frame() {
    std::vector<std::pair<int, int>> points;
    int a = waveString_;
    // Upwards at every frame, unless already on the top string (it would leave the neck).
    int d = a >= 5 ? -1 : 1;
    for (int i = 0; i < 22; ++i) {
        a += d;
        points.emplace_back(a, (i + offset_) % 22);
        if (a == 5) {
            d = -1;
        } else if (a == 0) {
            d = 1;
        }
    }
    waveString_ = a;
    offset_ = (offset_ + 1) % 22;
    return points;
}

} // namespace veltano
