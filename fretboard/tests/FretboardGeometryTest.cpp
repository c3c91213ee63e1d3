// Where the parts of a neck lie: fret widths and starts, the tiling of the fret pieces, strings,
// note buttons, inlays (including the repeat above the 12th fret and the 24th fret), and where a
// dropped capo lands.

#include "fretboard/FretboardGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace veltano;

namespace {

FretboardGeometry::Instrument ukulele() {
    FretboardGeometry::Instrument in;
    in.fretElementWidth = 90;
    in.fretElementHeight = 220;
    in.fretSpacing = 6;
    in.supportedFrets = 18;
    in.numberOfStrings = 4;
    in.singleDots = {3, 5, 7, 10};
    in.doubleDots = {12};
    return in;
}

} // namespace

TEST(FretboardGeometry, FretStartsAreSumsOfShrinkingWidths) {
    const FretboardGeometry g(ukulele());
    EXPECT_EQ(g.fretStartPositionForFret(0), 0.0f);
    EXPECT_FLOAT_EQ(g.fretStartPositionForFret(1), 90.0f);
    EXPECT_NEAR(g.fretStartPositionForFret(2), 1.985 * 90, 1e-3);
    EXPECT_NEAR(g.fretWidthForFret(12), 90 * std::pow(0.985, 12), 1e-3);
    EXPECT_FLOAT_EQ(g.fullFretboardWidth(), g.fretStartPositionForFret(18));
}

TEST(FretboardGeometry, FretPiecesTileTheBoardWithoutGapsOrOverlaps) {
    const FretboardGeometry g(ukulele());
    for (int k = 0; k < g.supportedFrets(); ++k) {
        EXPECT_NEAR(g.fretPieceRect(k).right(), g.fretPieceRect(k + 1).x, 1e-3) << k;
    }
    EXPECT_NEAR(g.boardEnd(), FretboardGeometry::kXOffset + g.fretStartPositionForFret(19), 1e-3);
}

TEST(FretboardGeometry, TheDisplayedFretsSpanAThousandUnits) {
    // The first fret's width is chosen so that FretsToDisplay frets fill 1000 units.
    for (const int shown : {11, 12, 14, 15}) {
        float sum = 0;
        for (int i = 0; i < shown; ++i) {
            sum += std::pow(0.985f, static_cast<float>(i));
        }
        EXPECT_EQ(FretboardGeometry::firstFretWidth(shown), static_cast<int>(1000.0f / sum))
            << shown;
        FretboardGeometry::Instrument in = ukulele();
        in.fretElementWidth = FretboardGeometry::firstFretWidth(shown);
        const FretboardGeometry g(in);
        EXPECT_NEAR(g.fretStartPositionForFret(shown), 1000, shown) << shown;
    }
    EXPECT_EQ(FretboardGeometry::firstFretWidth(11), 97);
    EXPECT_EQ(FretboardGeometry::firstFretWidth(1), 1000); // one fret takes all
    // Nothing to share: the narrowest sensible fret.
    EXPECT_EQ(FretboardGeometry::firstFretWidth(0), 65);
    EXPECT_EQ(FretboardGeometry::firstFretWidth(-3), 65);
}

TEST(FretboardGeometry, StringsLieTwentyUnitsInsideTheBoard) {
    const FretboardGeometry g(ukulele());
    EXPECT_DOUBLE_EQ(g.yoffset(), 40);
    EXPECT_DOUBLE_EQ(g.stringSpacing(), 60);
    EXPECT_DOUBLE_EQ(g.stringCentreY(0), 300 - 40 - 20);
    EXPECT_DOUBLE_EQ(g.stringCentreY(3), 40 + 20);
}

TEST(FretboardGeometry, OneStringHasNoSpacingToDivide) {
    FretboardGeometry::Instrument in = ukulele();
    in.numberOfStrings = 1;
    const FretboardGeometry g(in);
    EXPECT_DOUBLE_EQ(g.stringSpacing(), 0);
    EXPECT_TRUE(std::isfinite(g.stringCentreY(0)));
}

TEST(FretboardGeometry, ButtonsSitJustOnTheNutSideOfTheirWire) {
    const FretboardGeometry g(ukulele());
    EXPECT_DOUBLE_EQ(g.buttonRect(0, 0).x, 1);
    for (const int f : {1, 5, 18}) {
        EXPECT_NEAR(g.buttonRect(2, f).right(),
                    FretboardGeometry::kXOffset + g.fretStartPositionForFret(f), 1e-3);
    }
    EXPECT_DOUBLE_EQ(g.buttonRect(1, 3).centreY(), g.stringCentreY(1));
}

TEST(FretboardGeometry, InlaysRepeatAboveTheTwelfthFret) {
    struct Row {
        const char* name;
        std::set<int> single, dbl;
        int frets;
        std::vector<int> expected; // dotted frets in drawing order, double dots twice
    };
    const Row rows[] = {
        {"guitar", {3, 5, 7, 9}, {12}, 22, {3, 5, 7, 9, 12, 12, 15, 17, 19, 21}},
        {"ukulele", {3, 5, 7, 10}, {12}, 18, {3, 5, 7, 10, 12, 12, 15, 17}},
        {"banjo to 22", {3, 5, 7, 10}, {12}, 22, {3, 5, 7, 10, 12, 12, 15, 17, 19, 22}},
        {"a first-fret dot marks 13", {1, 3}, {12}, 15, {1, 3, 12, 12, 13, 15}},
        // 24 frets: the double dot of the 24th fret is the twelfth and last inlay.
        {"24 frets", {3, 5, 7, 9}, {12}, 24, {3, 5, 7, 9, 12, 12, 15, 17, 19, 21, 24, 24}},
        {"at most twelve",
         {1, 2, 3, 4, 5, 6, 7},
         {},
         24,
         {1, 2, 3, 4, 5, 6, 7, 13, 14, 15, 16, 17}},
    };
    for (const Row& row : rows) {
        FretboardGeometry::Instrument in = ukulele();
        in.singleDots = row.single;
        in.doubleDots = row.dbl;
        in.supportedFrets = row.frets;
        const FretboardGeometry g(in);
        std::vector<int> frets;
        for (const FretDot& d : g.dots()) {
            frets.push_back(d.fret);
        }
        EXPECT_EQ(frets, row.expected) << row.name;
    }
}

TEST(FretboardGeometry, ADotSitsInTheMiddleOfItsFretPiece) {
    const FretboardGeometry g(ukulele());
    const FretDot& third = g.dots().front();
    ASSERT_EQ(third.fret, 3);
    const UnitRect piece = g.fretPieceRect(2);
    EXPECT_NEAR(third.rect.centreX() + g.fretSpacing() / 2, piece.centreX(), 1e-3);
    EXPECT_NEAR(third.rect.centreY(), g.yoffset() + g.fretElementHeight() / 2, 1e-9);
}

TEST(FretboardGeometry, ACapoLandsOnTheHighestFretStartLeftOfIt) {
    const FretboardGeometry g(ukulele());
    struct Row {
        double x;
        int from;
        int fret;
    };
    const Row rows[] = {
        {-30, 0, 0},                               // left of the nut: no capo
        {g.fretStartPositionForFret(1) - 1, 0, 0}, // just short of fret 1
        {g.fretStartPositionForFret(1), 0, 1},     //
        {g.fretStartPositionForFret(5) + 3, 9, 5}, // searched down from fret 9
        {g.fretStartPositionForFret(15), 0, 12},   // past fret 12 lands on 12
        {5000, 12, 12},                            //
    };
    for (const Row& row : rows) {
        EXPECT_EQ(FretboardGeometry::capoFretForX(g, row.x, row.from), row.fret) << row.x;
    }
}

TEST(FretboardGeometry, TheBanjoShortStringStartsAtItsOwnNut) {
    FretboardGeometry::Instrument in = ukulele();
    in.numberOfStrings = 5;
    in.banjo5String = true;
    const FretboardGeometry g(in);
    EXPECT_EQ(g.firstFretOfString(0), 5);
    EXPECT_EQ(g.firstFretOfString(1), 0);
    const double fifth = std::trunc(g.fretStartPositionForFret(5));
    EXPECT_DOUBLE_EQ(g.stringRect(0, 16).x, FretboardGeometry::kXOffset + fifth + 8);
    EXPECT_DOUBLE_EQ(g.banjoNutRect().x, FretboardGeometry::kXOffset + fifth - 8);
    EXPECT_DOUBLE_EQ(g.heightModifier(), 0.8);
    EXPECT_DOUBLE_EQ(g.fretPieceRect(4).height, 0.8 * 220);
    EXPECT_DOUBLE_EQ(g.fretPieceRect(5).height, 220);
}
