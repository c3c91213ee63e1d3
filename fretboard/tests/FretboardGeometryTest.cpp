// Where the parts of a neck lie: fret widths and starts, the tiling of the fret pieces, strings,
// note buttons, inlays (including the repeat above the 12th fret and the 24th fret), and where a
// dropped capo lands.

#include "fretboard/FretboardGeometry.h"
#include "FretboardTestKit.h"
#include "fretboard/FretboardModel.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace veltano;
using namespace veltano::test;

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

TEST(FretboardGeometry, InlaysLieBetweenStringsWhereABarreLeavesThemBe) {
    struct Row {
        const char* name;
        int strings;
        double height;
        int singleGap;                  // the gap between strings g and g + 1
        std::pair<int, int> doubleGaps; //
    };
    const Row rows[] = {
        {"ukulele", 4, 220, 1, {0, 2}},
        {"guitar: 12th-fret dots between A and D, G and B", 6, 280, 2, {1, 3}},
        // A string on the middle line: the gap above it, away from the banjo's short string.
        {"five strings", 5, 240, 2, {0, 3}},
        {"seven strings", 7, 280, 3, {1, 4}},
    };
    for (const Row& row : rows) {
        FretboardGeometry::Instrument in = ukulele();
        in.numberOfStrings = row.strings;
        in.fretElementHeight = row.height;
        const FretboardGeometry g(in);
        auto gapOf = [&](const FretDot& d) {
            for (int s = 0; s + 1 < row.strings; ++s) {
                if (std::abs(d.rect.centreY() - (g.stringCentreY(s) + g.stringCentreY(s + 1)) / 2) <
                    1e-9) {
                    return s;
                }
            }
            return -1;
        };
        for (const FretDot& d : g.dots()) {
            const int gap = gapOf(d);
            if (d.fret == 12) {
                EXPECT_TRUE(gap == row.doubleGaps.first || gap == row.doubleGaps.second)
                    << row.name;
            } else {
                EXPECT_EQ(gap, row.singleGap) << row.name << " fret " << d.fret;
            }
            // Left of the fret's buttons, so a barre there does not cover it.
            EXPECT_LE(d.rect.right(), g.buttonRect(0, d.fret).centreX() - g.barreHalfWidth(d.fret))
                << row.name << " fret " << d.fret;
        }
    }
    // Where there is room, a full-sized dot keeps clear of the whole button column.
    const FretboardGeometry uke(ukulele());
    const FretDot& third = uke.dots().front();
    ASSERT_EQ(third.fret, 3);
    EXPECT_DOUBLE_EQ(third.rect.width, FretboardGeometry::kDotWidth);
    EXPECT_DOUBLE_EQ(uke.barreHalfWidth(3), FretboardGeometry::kButtonSize / 2);
    EXPECT_GT(third.rect.x,
              FretboardGeometry::kXOffset + uke.fretStartPositionForFret(2) + uke.fretSpacing());
}

TEST(FretboardGeometry, NoInlayTouchesAStringAButtonOrAWireOnAnyInstrument) {
    FretboardWorld world;
    const double r0 = FretboardGeometry::kButtonSize / 2;
    for (const std::string& name : world.shared->catalog().names()) {
        if (name == "Piano") {
            continue;
        }
        const FretboardModel board(*world.shared, name);
        const FretboardGeometry& g = board.fretGeometry();
        ASSERT_FALSE(g.dots().empty()) << name;
        for (const FretDot& d : g.dots()) {
            const std::string at = name + ", fret " + std::to_string(d.fret);
            const double cx = d.rect.centreX();
            const double cy = d.rect.centreY();
            const double r = d.radius();
            EXPECT_GE(r, 4.5) << at; // still a dot one can see
            for (int s = 0; s < g.numberOfStrings(); ++s) {
                // The string's line, where it runs (the banjo's short one from its fifth fret).
                const UnitRect line = g.stringRect(s, 2 * FretboardGeometry::kStringClearance);
                if (d.rect.right() > line.x) {
                    EXPECT_GE(std::abs(cy - g.stringCentreY(s)),
                              r + FretboardGeometry::kStringClearance)
                        << at << ", string " << s;
                }
                for (int f = g.firstFretOfString(s); f <= g.supportedFrets(); ++f) {
                    const UnitRect b = g.buttonRect(s, f);
                    EXPECT_GE(std::hypot(cx - b.centreX(), cy - b.centreY()), r0 + r)
                        << at << ", button " << s << " " << f;
                }
            }
            // Inside its fret's space, on the board.
            const UnitRect piece = g.fretPieceRect(d.fret - 1);
            if (d.fret > 1) {
                EXPECT_GE(d.rect.x, g.fretWireRect(d.fret - 1).right()) << at;
            }
            EXPECT_LE(d.rect.right(), g.fretWireRect(d.fret).x) << at;
            EXPECT_GE(d.rect.y, piece.y) << at;
            EXPECT_LE(d.rect.bottom(), piece.bottom()) << at;
            // A barre at the fret stops short of it.
            EXPECT_LE(d.rect.right(), g.buttonRect(0, d.fret).centreX() - g.barreHalfWidth(d.fret))
                << at;
            EXPECT_GE(g.barreHalfWidth(d.fret), FretboardGeometry::kMinBarreHalfWidth - 1e-9) << at;
        }
    }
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

TEST(FretboardGeometry, ACapoClampsInTheFretSpaceUnderTheFinger) {
    const FretboardGeometry g(ukulele());
    const double nut = FretboardGeometry::kXOffset;
    auto space = [&](int fret, double into) { // units into the space of the fret
        return nut + g.fretStartPositionForFret(fret - 1) + into;
    };
    struct Row {
        double x;
        int from;
        int fret;
    };
    const Row rows[] = {
        {-30, 0, 0},                                   // off the neck
        {nut - 1, 3, 0},                               // behind the nut
        {space(1, 1), 0, 1},                           //
        {space(3, 20), 0, 3},                          // the left of the fret-3 space
        {space(4, -1), 0, 3},                          // its right end, on its buttons
        {space(4, 0), 9, 4},                           // past the wire: searched down from 9
        {nut + g.fretStartPositionForFret(15), 0, 12}, // past fret 12 lands on 12
    };
    for (const Row& row : rows) {
        EXPECT_EQ(g.capoFretAt(row.x, row.from), row.fret) << row.x;
    }
    // A capo let go where it is drawn stays on its fret.
    for (int fret = 1; fret <= 12; ++fret) {
        EXPECT_EQ(g.capoFretAt(g.capoRect(fret).right(), fret), fret) << fret;
        EXPECT_EQ(g.capoFretAt(g.capoRect(fret).right(), 0), fret) << fret;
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
