/*
 * Counts, seeds and steps a game of life grid, reading neighbours through the wrapping index so
 * that edge cells count the cells on the opposite edge.
 */
#include "fretlight/GameOfLife.h"

#include <algorithm>

namespace veltano {

int GameOfLife::population() const {
    return static_cast<int>(std::count(grid_.begin(), grid_.end(), 1));
}

void GameOfLife::randomise(const std::function<std::uint32_t()>& random) {
    for (auto& c : grid_) {
        // Uses the two low bits of each draw: one value in four makes the cell alive.
        c = (random() & 3u) == 0 ? 1 : 0;
    }
}

GameOfLife::Grid GameOfLife::next(const Grid& grid) {
    Grid out{};
    for (int f = 0; f < kFrets; ++f) {
        for (int s = 0; s < kStrings; ++s) {
            int neighbours = 0;
            for (int df = -1; df <= 1; ++df) {
                for (int ds = -1; ds <= 1; ++ds) {
                    if (df != 0 || ds != 0) {
                        // index() wraps, so for fret 0 a df of -1 reads fret 20, and for string 5
                        // a ds of +1 reads string 0.
                        neighbours += grid[index(f + df, s + ds)];
                    }
                }
            }
            const bool alive = grid[index(f, s)] != 0;
            out[index(f, s)] =
                (alive && (neighbours == 2 || neighbours == 3)) || (!alive && neighbours == 3);
        }
    }
    return out;
}

} // namespace veltano
