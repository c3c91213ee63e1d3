#pragma once
// The canvas's moving wave: a zigzag between strings 0 and 5 (10 frets a period) across frets 0
// to 21, moved one fret along at every frame and carrying on from the string it ended on.

#include <utility>
#include <vector>

namespace veltano {

class TriangleWave {
public:
    /// (string, fret) of the 22 points of the next frame; then the wave moves one fret on.
    std::vector<std::pair<int, int>> frame();
    int offset() const { return offset_; }
    int waveString() const { return waveString_; }
    void setWaveString(int s) { waveString_ = s; }

private:
    int offset_ = 0;     // frets, 0 to 21
    int waveString_ = 0; // where the last frame ended
};

} // namespace veltano
