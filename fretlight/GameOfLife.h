#pragma once
// Conway's game of life on the Fretlight's LEDs: 21 frets by 6 strings, wrapping at both edges
// (a torus), so a glider that leaves at one edge comes back at the other.

#include <array>
#include <cstdint>
#include <functional>

namespace veltano {

class GameOfLife {
public:
    static constexpr int kFrets = 21;
    static constexpr int kStrings = 6;
    /// Cell (fret f, string s) at index f × 6 + s; 1 alive, 0 dead.
    using Grid = std::array<std::uint8_t, kFrets * kStrings>;

    bool cell(int fret, int string) const { return grid_[index(fret, string)] != 0; }
    void setCell(int fret, int string, bool alive) { grid_[index(fret, string)] = alive; }
    const Grid& grid() const { return grid_; }
    void setGrid(const Grid& grid) { grid_ = grid; }
    int population() const;
    /// Every cell alive with probability 1/4, drawn from `random`.
    void randomise(const std::function<std::uint32_t()>& random);
    /// The generation after `grid`: a live cell with 2 or 3 live neighbours stays, a dead one
    /// with exactly 3 is born. Pure, so a worker thread can compute it from a copy.
    static Grid next(const Grid& grid);

private:
    static int index(int fret, int string) {
        const int f = ((fret % kFrets) + kFrets) % kFrets;
        const int s = ((string % kStrings) + kStrings) % kStrings;
        return f * kStrings + s;
    }
    Grid grid_{};
};

} // namespace veltano
