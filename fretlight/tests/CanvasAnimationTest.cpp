// The canvas's two generated animations on the LED grid: the game of life on its 21 × 6 torus and
// the moving zigzag wave.

#include "fretlight/GameOfLife.h"
#include "fretlight/TriangleWave.h"

#include <gtest/gtest.h>

using namespace veltano;

namespace {
GameOfLife with(std::initializer_list<std::pair<int, int>> cells) {
    GameOfLife g;
    for (const auto& [f, s] : cells) {
        g.setCell(f, s, true);
    }
    return g;
}
} // namespace

TEST(GameOfLife, KnownPatternsFollowTheRules) {
    struct Case {
        const char* name;
        GameOfLife start;
        int generations;
        GameOfLife expected;
    };
    const Case cases[] = {
        {"block stays", with({{3, 2}, {4, 2}, {3, 3}, {4, 3}}), 5,
         with({{3, 2}, {4, 2}, {3, 3}, {4, 3}})},
        {"blinker turns", with({{5, 1}, {5, 2}, {5, 3}}), 1, with({{4, 2}, {5, 2}, {6, 2}})},
        {"lone cell dies", with({{10, 4}}), 1, GameOfLife{}},
        // Across the nut-side edge to fret 20, and across string 5 to string 0.
        {"blinker wraps", with({{0, 5}, {0, 0}, {0, 1}}), 1, with({{20, 0}, {0, 0}, {1, 0}})},
    };
    for (const auto& c : cases) {
        GameOfLife g = c.start;
        for (int i = 0; i < c.generations; ++i) {
            g.setGrid(GameOfLife::next(g.grid()));
        }
        EXPECT_EQ(g.grid(), c.expected.grid()) << c.name;
    }
}

TEST(GameOfLife, AGliderLeavingOneEdgeComesBackAtTheOther) {
    // A glider moving towards higher frets and strings; on a 21 × 6 torus it returns to its
    // shape, shifted, and never dies.
    GameOfLife g = with({{19, 1}, {20, 2}, {18, 3}, {19, 3}, {20, 3}});
    for (int i = 0; i < 24; ++i) {
        g.setGrid(GameOfLife::next(g.grid()));
        EXPECT_EQ(g.population(), 5) << i;
    }
    // Six periods: six frets on (past fret 20 to the nut) and six strings (all the way round).
    EXPECT_EQ(g.grid(), with({{4, 1}, {5, 2}, {3, 3}, {4, 3}, {5, 3}}).grid());
}

TEST(GameOfLife, ARandomStartIsAboutAQuarterAlive) {
    std::uint32_t state = 12345;
    GameOfLife g;
    g.randomise([&] { return state = state * 1664525u + 1013904223u; });
    EXPECT_GT(g.population(), 126 / 8);
    EXPECT_LT(g.population(), 126 / 2);
}

TEST(TriangleWave, ZigzagsAcrossTheNeckAndMovesOnEachFrame) {
    TriangleWave wave;
    const auto first = wave.frame();
    ASSERT_EQ(first.size(), 22u);
    const int strings[] = {1, 2, 3, 4, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 4, 3, 2, 1, 0, 1, 2};
    for (int i = 0; i < 22; ++i) {
        EXPECT_EQ(first[i], (std::pair<int, int>{strings[i], i})) << i;
    }
    EXPECT_EQ(wave.waveString(), 2);
    const auto second = wave.frame();
    EXPECT_EQ(second.front(), (std::pair<int, int>{3, 1})); // from string 2, one fret on
    EXPECT_EQ(second.back().second, 0);                     // fret 22 wraps to 0
    // Even from the top string the wave stays on the neck.
    wave.setWaveString(5);
    for (const auto& [s, f] : wave.frame()) {
        EXPECT_TRUE(s >= 0 && s <= 5) << s << " at " << f;
    }
}
