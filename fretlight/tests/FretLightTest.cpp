// The LED protocol: where each LED's bit lies (right- and left-handed), what changes mark a bank
// for sending, the LED font and the text drawn with it, root notes flashing 0.4 s lit and 0.2 s
// dark on the guitar, a burst of changes arriving complete and paced, scrolling text, and a C
// major voicing from the fretboard lit on the right LEDs.

#include "FretlightTestKit.h"
#include "core/Settings.h"
#include "fretboard/FretboardModel.h"
#include "fretboard/FretboardViewport.h"
#include "fretlight/FretlightProtocol.h"
#include "theory/Chord.h"

#include <gtest/gtest.h>

using namespace veltano;
using namespace veltano::test;
using fretlight::Frame;

namespace {

/// The state of one LED (string position, fret) after each write that carried its bank:
/// (time, lit).
std::vector<std::pair<double, bool>> history(const std::vector<SimulatedFretlight::Write>& writes,
                                             int position, int fret) {
    const int bank = fretlight::bankOfFret(fret);
    const int i = fretlight::bitIndex(fret, position);
    std::vector<std::pair<double, bool>> out;
    for (const auto& w : writes) {
        if (w.frame[6] == bank + 1) {
            const bool lit = (w.frame[i / 8] >> (i % 8)) & 1;
            if (out.empty() || out.back().second != lit) {
                out.emplace_back(w.time, lit);
            }
        }
    }
    return out;
}

} // namespace

TEST(FretLightBits, EachLedHasItsBitInItsBank) {
    struct Case {
        bool leftHanded;
        int string, fret;
        int bank, byte;
        std::uint8_t value;
    };
    const Case cases[] = {
        {false, 0, 0, 0, 5, 0x04},  {true, 0, 0, 0, 5, 0x80},  {false, 5, 7, 0, 0, 0x20},
        {false, 3, 21, 2, 1, 0x80}, {false, 0, 8, 1, 5, 0x04}, {true, 5, 15, 1, 0, 0x01},
    };
    for (const auto& c : cases) {
        LinkWorld w;
        w.shared->settings().setLeftHandedNess(c.leftHanded);
        w.fretlight().setLED(1, c.string, c.fret);
        Frame expected{0, 0, 0, 0, 0, 0, static_cast<std::uint8_t>(c.bank + 1), 0};
        expected[c.byte] = c.value;
        EXPECT_EQ(w.fretlight().bank(c.bank), expected) << c.string << " " << c.fret;
        EXPECT_TRUE(w.fretlight().isLit(c.string, c.fret));
    }
}

TEST(FretLightBits, OnlyRealChangesMarkABankForSending) {
    LinkWorld w;
    w.connect();
    FretLight& l = w.fretlight();
    l.clearAndSend();
    EXPECT_EQ(l.pendingBanks(), (std::vector<int>{0, 1, 2}));
    w.run(0.1);
    EXPECT_TRUE(l.pendingBanks().empty());
    const Frame before = l.bank(2);
    l.setLED(1, 2, 22); // beyond the neck
    l.setLED(1, -1, 3);
    l.setLED(1, 6, 3);
    l.setLED(0, 2, 3); // already dark
    l.sendCurrentSetting();
    EXPECT_TRUE(l.pendingBanks().empty());
    EXPECT_EQ(l.bank(2), before);
    l.setLED(1, 2, 3);
    l.setLED(1, 2, 3);
    l.sendCurrentSetting();
    EXPECT_EQ(l.pendingBanks(), (std::vector<int>{0}));
    l.setLED(2, 2, 3); // toggles back off
    EXPECT_FALSE(l.isLit(2, 3));
    // Flash positions beyond the table are refused, not written past it.
    w.shared->settings().setFlashFretlightRootNotes(true);
    l.setLED(3, 7, 30);
    l.addFlashingLED(-1, 2);
    l.removeFlashingLED(9, 40);
    EXPECT_FALSE(l.isFlashing(7, 30));
}

TEST(FretLightText, TheLedFontDrawsFromFret21Down) {
    struct Case {
        const char* text;
        std::vector<int> litFrets; // frets with any LED lit, from 21 down
    };
    const Case cases[] = {
        {"OK", {21, 20, 19, 17, 16, 15}},
        {"ok", {21, 20, 19, 17, 16, 15}},
        // "I": its empty first column takes no fret, so 2 and the gap; a blank takes one fret.
        {"I I", {21, 17}},
        {"A{B", {21, 20, 19, 16, 15, 14}}, // no glyph: shown as a blank
        {"", {}},
    };
    for (const auto& c : cases) {
        LinkWorld w;
        const auto lit = w.fretlight().showText(c.text);
        std::vector<int> frets;
        for (int f = 21; f >= 0; --f) {
            for (int s = 0; s < 6; ++s) {
                if (w.fretlight().isLit(s, f)) {
                    frets.push_back(f);
                    break;
                }
            }
        }
        EXPECT_EQ(frets, c.litFrets) << c.text;
        EXPECT_EQ(static_cast<int>(lit.size()) > 0, !c.litFrets.empty()) << c.text;
    }
}

TEST(FretLightText, ScrollingTextMovesOneStepPerDelayUntilStopped) {
    LinkWorld w;
    w.connect();
    FretLight& l = w.fretlight();
    int steps = 0;
    l.setTextListener([&](const std::vector<FretLight::Position>&) { ++steps; });
    l.clearData();
    l.animateText("HI", 1000 / 5); // scroll speed 5: a step every 200 ms
    l.sendCurrentSetting();
    w.run(1.005);
    EXPECT_EQ(steps, 5);
    w.run(0.1); // the last step's frames reach the guitar before the next step is due
    // The guitar shows what the last step drew.
    for (int s = 0; s < 6; ++s) {
        for (int f = 0; f < 22; ++f) {
            EXPECT_EQ(w.guitar->lit(s, f), l.isLit(s, f)) << s << " " << f;
        }
    }
    // Each step drew something different from the one before: the text moved.
    const auto afterFive = w.guitar->grid();
    w.run(0.2);
    EXPECT_NE(w.guitar->grid(), afterFive);
    l.stopScrolling();
    const int stoppedAt = steps;
    w.run(1.0);
    EXPECT_EQ(steps, stoppedAt);
    // An empty text only clears.
    l.animateText("", 100);
    w.run(0.5);
    EXPECT_FALSE(l.scrolling());
    EXPECT_EQ(w.guitar->litCount(), 0);
}

TEST(FretLightFlashing, RootsFlashFourTenthsLitAndTwoTenthsDark) {
    LinkWorld w;
    w.shared->settings().setFlashFretlightRootNotes(true);
    w.connect();
    FretLight& l = w.fretlight();
    w.guitar->clearWrites();
    l.setLED(3, 1, 3);
    l.setLED(3, 1, 3); // marked twice, flashes once
    l.setLED(1, 4, 1);
    l.sendCurrentSetting();
    l.setFlashState(true);
    w.run(2.5);
    const auto h = history(w.guitar->writes(), 1, 3);
    ASSERT_GE(h.size(), 7u);
    EXPECT_TRUE(h[0].second); // lit at once
    for (std::size_t i = 1; i < h.size(); ++i) {
        const double phase = h[i].first - h[i - 1].first;
        EXPECT_NEAR(phase, h[i - 1].second ? 0.4 : 0.2, 0.02) << i;
    }
    EXPECT_TRUE(w.guitar->lit(4, 1)); // the steady LED stays lit throughout
    EXPECT_EQ(history(w.guitar->writes(), 4, 1).size(), 1u);
    // Removing the root switches it off, even in its lit phase, and it stays off.
    while (!l.isLit(1, 3)) {
        w.run(0.01);
    }
    l.removeFlashingLED(1, 3);
    w.run(1.0);
    EXPECT_FALSE(w.guitar->lit(1, 3));
    EXPECT_FALSE(l.isFlashing(1, 3));
}

TEST(FretLightSending, ABurstOfFiftyChangesArrivesCompleteAndPaced) {
    LinkWorld w;
    w.shared->pauseDisplayLink(true); // the link keeps its own time
    w.connect();
    FretLight& l = w.fretlight();
    l.clearAndSend();
    w.run(0.1);
    w.guitar->clearWrites();
    // Fifty changes, a millisecond apart, each sent at once, across all three banks.
    for (int i = 0; i < 50; ++i) {
        l.setLED(i % 3 == 0 ? 2 : 1, i % 6, (i * 7) % 22);
        l.sendCurrentSetting();
        w.run(0.001);
    }
    w.run(0.5);
    EXPECT_TRUE(w.shared->displayLink().timer().isPaused());
    for (int s = 0; s < 6; ++s) {
        for (int f = 0; f < 22; ++f) {
            EXPECT_EQ(w.guitar->lit(s, f), l.isLit(s, f)) << s << " " << f;
        }
    }
    const auto writes = w.guitar->writes();
    EXPECT_GE(smallestGap(writes), fretlight::kMinimumWriteSpacing - 1e-9);
    // Changes that come faster than the guitar takes them share frames.
    EXPECT_LT(writes.size(), 50u);
    RecordProperty("framesForFiftyChanges", static_cast<int>(writes.size()));
    // One change alone is one frame.
    w.guitar->clearWrites();
    l.setLED(2, 0, 20);
    l.sendCurrentSetting();
    w.run(0.1);
    EXPECT_EQ(w.guitar->writes().size(), 1u);
    EXPECT_EQ(w.guitar->lit(0, 20), l.isLit(0, 20));
}

namespace {
struct WideViewport : FretboardViewport {
    double visibleWidth() const override { return 2000; }
    bool isShown() const override { return true; }
};
} // namespace

TEST(FretLightFretboard, ACMajorVoicingLightsItsLedsForEitherHand) {
    for (const bool left : {false, true}) {
        LinkWorld w;
        w.shared->settings().setLeftHandedNess(left);
        w.connect();
        FretboardModel board(*w.shared, "Electric Guitar");
        WideViewport viewport;
        board.setViewport(&viewport);
        board.setFretlight(w.link->fretlight);
        w.drain();
        MutableIntArray frets(6);
        for (const int f : {-99, 3, 2, 0, 1, 0}) { // x32010: C E G C E
            frets.addIntWithValue(f);
        }
        const Chord c(0, frets);
        board.showNotePositions(&c);
        w.run(0.2);
        const std::vector<std::pair<int, int>> expected = {{1, 3}, {2, 2}, {3, 0}, {4, 1}, {5, 0}};
        int lit = 0;
        for (const auto& [string, fret] : expected) {
            const int position = left ? 5 - string : string;
            EXPECT_TRUE(w.guitar->lit(position, fret)) << left << " " << string << " " << fret;
            ++lit;
        }
        EXPECT_EQ(w.guitar->litCount(), lit) << left;
    }
}
