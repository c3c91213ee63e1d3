// The fretboard's behaviour without a window, on the shipped instruments: button titles and
// limits, chord-detective toggling, strings that are played or silent, swipes, the capo, the
// banjo's short string, what a chord, chord tones, a scale and the note finder mark, scrolling,
// scale playback, the piano keyboard, and the Fretlight calls in the order they are made.

#include "fretboard/FretboardModel.h"
#include "FretboardTestKit.h"
#include "core/MenuController.h"
#include "core/NotificationNames.h"
#include "fretboard/FretboardMenuObserver.h"
#include "fretboard/ScalePlaybackPacer.h"
#include "fretlight/FretlightLinkStatus.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace veltano;
using namespace veltano::test;

namespace {

/// A window that shows 600 units of the fretboard.
struct TestViewport : FretboardViewport {
    // A fixed 600-unit visible width, which the scrolling tests build into their expected offsets.
    double visibleWidth() const override { return 600; }
    bool isShown() const override { return true; }
};

/// A fretboard in such a window.
class TestFretboard : public FretboardModel {
public:
    // The member viewport is constructed before the constructor body runs, so its address is valid
    // when it is handed to the board.
    TestFretboard(VeltanoSharedData& shared, const std::string& instrument)
        : FretboardModel(shared, instrument) {
        setViewport(&viewport);
    }

private:
    TestViewport viewport;
};

class FretboardModelTest : public ::testing::Test {
protected:
    // Replaces any board made earlier in the test and attaches the recording controller. It then
    // drains pending work and discards the sounds, so sounds made during setup are not counted.
    TestFretboard& make(const std::string& instrument) {
        board = std::make_unique<TestFretboard>(*world.shared, instrument);
        board->setViewController(&controller);
        world.drain();
        world.sound->take();
        return *board;
    }
    // Returns the Fretlight calls made since the last read and clears them, so each check sees
    // only the calls of the steps before it.
    std::vector<std::string> led() { return std::exchange(world.fretlight->calls, {}); }

    // Members are destroyed in reverse order, so the board, which uses the shared data and the
    // controller, is destroyed first.
    FretboardWorld world;
    RecordingController controller;
    std::unique_ptr<TestFretboard> board;
};

/// The buttons marked with a chord's or scale's colours, as string and fret.
std::vector<std::pair<int, int>> markedButtons(const FretboardModel& b) {
    // Collects visible buttons with a root, selected or alternate fill, strings in order and frets
    // ascending within each string, which is the order the tests compare against.
    std::vector<std::pair<int, int>> marked;
    for (int s = 0; s < b.numberOfStrings(); ++s) {
        // The bound is inclusive: the button at supportedFrets itself is checked.
        for (int f = 0; f <= b.supportedFrets(); ++f) {
            const StringButton& button = *b.stringButton(s, f);
            const auto kind = button.fill().kind;
            if (!button.isHidden() &&
                (kind == ButtonFill::Kind::Root || kind == ButtonFill::Kind::Selected ||
                 kind == ButtonFill::Kind::Alternate)) {
                marked.emplace_back(s, f);
            }
        }
    }
    return marked;
}

// Frets string by string, string 0 first, appended into an array sized to their count, with the
// key passed through.
Chord voicing(std::initializer_list<int> frets, int key) {
    MutableIntArray a(static_cast<int>(frets.size()));
    for (const int f : frets) {
        a.addIntWithValue(f);
    }
    return Chord(key, a);
}

} // namespace

// The board holds buttons for strings 0 to 6 and frets 0 to 24 whatever the instrument; indexes
// outside that range give null.
TEST_F(FretboardModelTest, ButtonsOutsideTheNeckDoNotExist) {
    TestFretboard& b = make("Ukulele");
    EXPECT_EQ(b.stringButton(-1, 0), nullptr);
    EXPECT_EQ(b.stringButton(0, -1), nullptr);
    EXPECT_EQ(b.stringButton(7, 0), nullptr);
    EXPECT_EQ(b.stringButton(0, 25), nullptr);
    ASSERT_NE(b.stringButton(6, 24), nullptr);
    // A ukulele has 4 strings and 18 frets: the rest are never shown.
    b.hideAllFretboardButtons();
    EXPECT_FALSE(b.stringButton(3, 18)->isHidden());
    EXPECT_TRUE(b.stringButton(3, 19)->isHidden());
    EXPECT_TRUE(b.stringButton(4, 0)->isHidden());
    // Showing a button on a string the ukulele lacks leaves it hidden.
    b.showStringButton(5, 3);
    EXPECT_TRUE(b.stringButton(5, 3)->isHidden());
}

TEST_F(FretboardModelTest, AButtonsIdentifierGivesItsStringAndFret) {
    TestFretboard& b = make("Ukulele");
    // The tag packs string and fret: for string 3, fret 12 it is 4 * baseStringButtonTag + 12.
    for (const auto& [s, f] : {std::pair{0, 0}, {3, 12}, {6, 24}}) {
        const StringButton* button = b.stringButton(s, f);
        EXPECT_EQ(button->tag(), (s + 1) * b.baseStringButtonTag() + f);
        EXPECT_EQ(button->string(), s);
        EXPECT_EQ(button->fret(), f);
    }
    // A second board on the same instrument gets a different tagbase.
    const TestFretboard other(*world.shared, "Ukulele");
    EXPECT_NE(other.tagbase(), b.tagbase());
}

TEST_F(FretboardModelTest, FirstTitlesNameEachFretsOwnNoteWhateverTheCapo) {
    // The capo is set before the board exists, to check that it does not shift the first titles.
    world.shared->setCapoPosition(2);
    TestFretboard& b = make("Ukulele");
    // G4 C4 E4 A4: the titles are those of the frets, as every later relabel gives them.
    EXPECT_EQ(b.fretboardButtonDefaultText(1, 0), "C");
    // String 0 is G4, so fret 2 is A; string 3 is A4, so fret 3 is C.
    EXPECT_EQ(b.fretboardButtonDefaultText(0, 2), "A");
    EXPECT_EQ(b.fretboardButtonDefaultText(3, 3), "C");
    // Relabelling gives the same title, and the capo position is still read as 2.
    b.updateFretboardButtonText();
    EXPECT_EQ(b.fretboardButtonDefaultText(1, 0), "C");
    EXPECT_EQ(b.capoPosition(), 2);
}

TEST_F(FretboardModelTest, ChordDetectiveTogglesASelectionPerString) {
    TestFretboard& b = make("Ukulele");
    // Entering the detective marks every string unplayed until a fret is picked.
    b.setupNoteSelectionMode(true);
    EXPECT_TRUE(b.stringButton(3, 0)->notUsedImage()); // every string starts unplayed
    StringButton& c5 = *b.stringButton(3, 3);          // A string, fret 3: C5
    b.fretboardButton(c5);
    // The A string is 69, so fret 3 gives 72; background type 1 marks the selected button.
    EXPECT_EQ(b.selectedNotes().intAtIndexWithIndex(3), 72);
    EXPECT_EQ(b.stringButtonBackgroundType(3, 3), 1);
    // The controller records the selection twice, and the note is both played and sent as MIDI.
    EXPECT_EQ(controller.take(), (std::vector<std::string>{"selected 3 72", "selected 3 72"}));
    EXPECT_EQ(world.sound->take(), (std::vector<std::string>{"play Ukulele 72", "midi 72"}));

    // Another fret of the same string moves the selection.
    b.fretboardButton(*b.stringButton(3, 5));
    // Fret 5 gives 74, and the fret-3 button goes back to background type 0.
    EXPECT_EQ(b.selectedNotes().intAtIndexWithIndex(3), 74);
    EXPECT_EQ(b.stringButtonBackgroundType(3, 3), 0);
    EXPECT_EQ(b.stringButtonBackgroundType(3, 5), 1);

    // A second touch on the selected button mutes the string.
    b.fretboardButton(*b.stringButton(3, 5));
    // The string becomes kNotPlayed, which the controller reports as -99, and its open button
    // shows the unplayed image again.
    EXPECT_EQ(b.selectedNotes().intAtIndexWithIndex(3), FretboardModel::kNotPlayed);
    EXPECT_TRUE(b.stringButton(3, 0)->notUsedImage());
    EXPECT_EQ(controller.take().back(), "selected 3 -99");

    b.setupNoteSelectionMode(false);
    EXPECT_EQ(controller.take(), (std::vector<std::string>{"detector Chord Detective Off"}));
    // Leaving the detective is reported, and every string returns to its open note, 69 on the A
    // string.
    EXPECT_EQ(b.selectedNotes().intAtIndexWithIndex(3), 69); // open strings again
}

TEST_F(FretboardModelTest, EnteringTheDetectiveAgainStartsAfresh) {
    // The notes picked per string, after picking frets (-1: the string left alone).
    auto pick = [](FretboardModel& b, const std::vector<int>& frets) {
        for (std::size_t s = 0; s < frets.size(); ++s) {
            if (frets[s] >= 0) {
                b.fretboardButton(*b.stringButton(static_cast<int>(s), frets[s]));
            }
        }
        std::vector<std::int64_t> notes;
        for (int s = 0; s < b.numberOfStrings(); ++s) {
            notes.push_back(b.selectedNotes().intAtIndexWithIndex(s));
        }
        return notes;
    };
    const std::vector<int> a = {-1, 0, 2, 2, 2, 0}; // x 0 2 2 2 0
    TestFretboard& fresh = make("Electric Guitar");
    fresh.setupNoteSelectionMode(true);
    const auto started = pick(fresh, a);
    // The guitar strings are 40 45 50 55 59 64, so the frets give 45 52 57 61 64, and the
    // untouched string reads -1.
    EXPECT_EQ(started, (std::vector<std::int64_t>{-1, 45, 52, 57, 61, 64}));

    // Whether or not the detective is left in between, entering it again clears the G shape picked
    // before. Picking x 0 2 2 2 0 must then give the same notes as on a fresh board.
    for (const bool leaveFirst : {false, true}) {
        TestFretboard& b = make("Electric Guitar");
        b.setupNoteSelectionMode(true);
        const std::vector<int> g = {3, 2, 0, 0, 0, 3};
        pick(b, g);
        if (leaveFirst) {
            b.setupNoteSelectionMode(false);
        }
        b.setupNoteSelectionMode(true);
        for (int s = 0; s < 6; ++s) {
            EXPECT_EQ(b.selectedNotes().intAtIndexWithIndex(s), -1) << s;
            EXPECT_TRUE(b.stringButton(s, 0)->notUsedImage()) << s;
            EXPECT_EQ(b.stringButtonBackgroundType(s, g[static_cast<std::size_t>(s)]), 0) << s;
        }
        EXPECT_EQ(pick(b, a), started) << "left first: " << leaveFirst;
    }
}

TEST_F(FretboardModelTest, ATouchThatBeganOnAButtonStaysWithTheButtons) {
    TestFretboard& b = make("Ukulele");
    b.setStringsOpen();
    world.sound->take();
    // -1 begins the touch off any string; the press on the button then makes it a button touch.
    b.touchBeganAtString(-1);
    b.stringButtonTouchBegan(*b.stringButton(1, 3)); // C string, fret 3: D♯4
    b.touchMovedOver(1, nullptr);                    // off the button, along its string
    b.touchMovedOver(2, nullptr);                    // across the next string
    b.touchMovedOver(-1, b.stringButton(1, 4));      // onto the next button
    b.touchEnded(true);                              // a flick upwards on the way
    world.drain();
    // 63 is the C string's 60 plus 3, and 64 is 60 plus 4. The moves over strings 1 and 2 strum
    // nothing, and the upward flick adds no strum after the notes played.
    EXPECT_EQ(world.sound->played(), (std::vector<int>{63, 64}));
    EXPECT_EQ(controller.take(), (std::vector<std::string>{"selected 1 63", "selected 1 64"}));
    // The next touch on a string is a string touch again.
    b.touchBeganAtString(0);
    b.touchMovedOver(1, nullptr);
    world.drain();
    // The new touch strums string 0, G 67, then string 1, C 60.
    EXPECT_EQ(world.sound->played(), (std::vector<int>{63, 64, 67, 60}));
}

TEST_F(FretboardModelTest, StringsPlayTheirSelectionOrStaySilent) {
    struct Row {
        const char* name;
        int selected; // the string's entry in selectedNotes
        bool detective;
        std::vector<int> sounds;
    };
    // A -1 entry means no selection: outside the detective the open A, 69, sounds, and inside it
    // nothing does.
    const Row rows[] = {
        {"a note", 64, false, {64}},
        {"no entry plays the open string", -1, false, {69}},
        {"no entry in the detective plays nothing", -1, true, {}},
        {"a muted string is silent", FretboardModel::kNotPlayed, false, {}},
    };
    for (const Row& row : rows) {
        TestFretboard& b = make("Ukulele");
        if (row.detective) {
            b.setupNoteSelectionMode(true);
        }
        // strums is 1 exactly when the touch sounded a note.
        b.setSelectedNote(3, row.selected);
        world.sound->take();
        b.touchBeganAtString(3);
        world.drain();
        EXPECT_EQ(world.sound->played(), row.sounds) << row.name;
        EXPECT_EQ(b.stringState(3).strums, row.sounds.empty() ? 0 : 1) << row.name;
    }
}

TEST_F(FretboardModelTest, DraggingAcrossStringsStrumsEachOnce) {
    TestFretboard& b = make("Ukulele");
    b.setStringsOpen();
    b.touchBeganAtString(0);
    // Moving over string 0 again, where the touch began, does not replay it, so 67 60 64 are
    // strings 0 to 2, once each.
    b.touchMovedOver(0, nullptr);
    b.touchMovedOver(1, nullptr);
    b.touchMovedOver(2, nullptr);
    b.touchMovedOver(4, nullptr); // no fifth string on a ukulele
    world.drain();
    EXPECT_EQ(world.sound->played(), (std::vector<int>{67, 60, 64}));
}

TEST_F(FretboardModelTest, ASwipeWithoutNotesStrumsTheChordItsWay) {
    struct Row {
        std::optional<bool> up;
        bool notePlayed;
        std::vector<std::string> calls;
    };
    // A swipe strums through the controller only when the touch played no string. Up plays forward
    // and down in reverse, each recorded with the value 30.
    const Row rows[] = {
        {true, false, {"playNotes forward 30"}},  // up: from string 0 upwards
        {false, false, {"playNotes reverse 30"}}, // down: from the last string
        {std::nullopt, false, {}},                // no swipe
        {true, true, {"selected 0 67"}},          // a string was played on the way
    };
    for (const Row& row : rows) {
        TestFretboard& b = make("Ukulele");
        // Beginning at string 0 plays G and reports that selection instead of a strum.
        b.touchBeganAtString(row.notePlayed ? 0 : -1);
        b.touchEnded(row.up);
        world.drain();
        EXPECT_EQ(controller.take(), row.calls);
    }
}

TEST_F(FretboardModelTest, TheCapoLandsOnTwelveAtMostAndLeavesLeftOfTheNut) {
    TestFretboard& b = make("Ukulele");
    // An x past fret 16 clamps the capo to fret 12; while the gesture lasts the capo shows at
    // opacity 0.3.
    b.toggleCapo(b.fretStartPositionForFret(16) + 10, true);
    EXPECT_EQ(b.capoPosition(), 12);
    EXPECT_TRUE(b.capoShown());
    EXPECT_DOUBLE_EQ(b.capoOpacity(), 0.3);
    // Ending the gesture makes the capo opaque, but it stays in flight until kCapoSettleSeconds
    // pass on the main queue. Only then does 12 reach the settings.
    b.capoGestureEnded();
    EXPECT_DOUBLE_EQ(b.capoOpacity(), 1.0);
    EXPECT_TRUE(b.capoInFlight());
    world.mainQueue->advance(FretboardModel::kCapoSettleSeconds + 0.01);
    EXPECT_FALSE(b.capoInFlight());
    EXPECT_EQ(world.shared->settings().capoPosition(), 12);
    // Open strings now sound from the capo.
    EXPECT_EQ(b.selectedNotes().intAtIndexWithIndex(1), 60 + 12);

    // Dragged to the left of the nut, the capo comes off.
    b.capoDragBegan(b.capoRect().centreX());
    b.capoDragMoved(-200);
    b.capoDragEnded();
    EXPECT_EQ(b.capoPosition(), 0);
    EXPECT_FALSE(b.capoShown());
    EXPECT_EQ(world.shared->capoPosition(), 0);
    EXPECT_EQ(controller.take().back(), "capo 0");
}

TEST_F(FretboardModelTest, TheMenuPlacesTheCapoOnTheFirstFretAndRemovesIt) {
    TestFretboard& b = make("Ukulele");
    // Without an x the capo goes straight onto fret 1 with no appearing gesture, and the
    // controller hears these three calls in this order; a second call removes it.
    b.toggleCapo(std::nullopt);
    EXPECT_EQ(b.capoPosition(), 1);
    EXPECT_FALSE(b.capoAppearing()); // no gesture to finish
    EXPECT_EQ(controller.take(),
              (std::vector<std::string>{"afterCapo", "capo 1", "updateChordValues"}));
    b.toggleCapo(std::nullopt);
    EXPECT_EQ(b.capoPosition(), 0);
    EXPECT_FALSE(b.capoShown());
}

TEST_F(FretboardModelTest, TheMenuFollowsTheCapoAndThePiano) {
    TestFretboard& b = make("Ukulele");
    MenuController menu;
    // The observer updates the menu's titles and enabled states as the board changes.
    FretboardMenuObserver observer(b, menu);
    auto title = [&](const char* category, const char* item) {
        return menu.item(category, item)->title();
    };
    EXPECT_EQ(title("Fretboard", "Capo"), "Show Capo");
    b.toggleCapo(std::nullopt);
    EXPECT_EQ(title("Fretboard", "Capo"), "Hide Capo");
    b.capoDragBegan(b.capoRect().centreX());
    b.capoDragMoved(-200);
    b.capoDragEnded();
    EXPECT_EQ(title("Fretboard", "Capo"), "Show Capo");
    // On the piano both the capo and string tuning items are disabled until a fretted instrument
    // returns.
    b.setInstrument("Piano");
    EXPECT_FALSE(menu.item("Fretboard", "Capo")->enabled());
    EXPECT_FALSE(menu.item("Fretboard", "String Tuning")->enabled());
    b.setInstrument("Ukulele");
    EXPECT_TRUE(menu.item("Fretboard", "Capo")->enabled());

    // The second fretboard has items of its own; the first fretboard's stay as they are.
    b.setSecondary(true);
    b.toggleCapo(std::nullopt);
    EXPECT_EQ(title("Comparison", "Instrument 2 Capo"), "Hide Instrument 2 Capo");
    EXPECT_EQ(title("Fretboard", "Capo"), "Show Capo");
    b.setInstrument("Piano");
    EXPECT_FALSE(menu.item("Comparison", "String Tuning Instrument 2")->enabled());
    EXPECT_TRUE(menu.item("Fretboard", "String Tuning")->enabled());
}

TEST_F(FretboardModelTest, VoicingsAndMarksFollowTheCapo) {
    TestFretboard& b = make("Ukulele");
    b.toggleCapo(FretboardGeometry::kXOffset + b.fretStartPositionForFret(1) + 20); // fret-2 space
    ASSERT_EQ(b.capoPosition(), 2);
    // Checks that some button is marked and that none lies behind the capo, below fret 2.
    auto noneBehindTheCapo = [&](const char* what) {
        const auto marked = markedButtons(b);
        EXPECT_FALSE(marked.empty()) << what;
        for (const auto& [s, f] : marked) {
            EXPECT_GE(f, 2) << what << ": string " << s << " fret " << f;
        }
    };
    auto model = b.instrumentModel();
    const auto chords = model->chordsForNoteName("C", "Major", b.capoPosition(), 4);
    ASSERT_TRUE(chords && !chords->empty());
    // At most eight C major voicings for a capo at 2. Each marked button's pitch class, the
    // string's reference note plus the fret modulo 12, must be 0, 4 or 7; string 1 at fret 4 gives
    // 64 % 12 = 4.
    for (std::size_t i = 0; i < std::min<std::size_t>(chords->size(), 8); ++i) {
        b.showNotePositions(&(*chords)[i]);
        noneBehindTheCapo("voicing");
        for (const auto& [s, f] : markedButtons(b)) {
            const int p = (model->actualStringReferenceNote(s) + f) % 12;
            EXPECT_TRUE(p == 0 || p == 4 || p == 7) << "a C major tone: " << s << " " << f;
        }
    }

    // A shape for the open neck: its open strings cannot sound behind the capo.
    const Chord open = voicing({0, 0, 0, 3}, 0);
    // Only string 3 at fret 3 is marked. Strings 0 to 2 cannot sound open behind the capo, so they
    // are muted at the capo's fret and dimmed to kUnplayedStringAlpha.
    b.showNotePositions(&open);
    EXPECT_EQ(markedButtons(b), (std::vector<std::pair<int, int>>{{3, 3}}));
    for (int s = 0; s < 3; ++s) {
        EXPECT_TRUE(b.stringButton(s, 2)->notUsedImage()) << s; // muted at the capo
        EXPECT_FALSE(b.stringButton(s, 0)->notUsedImage()) << s;
        EXPECT_DOUBLE_EQ(b.stringState(s).alpha, FretboardModel::kUnplayedStringAlpha) << s;
    }

    // Chord tones, a scale laid out for the open neck, and notes to find.
    const auto tone =
        model->chordToneForNote(0, "Major", world.shared->getChordTypeDefinition("Major"));
    b.showChordTone(*tone);
    noneBehindTheCapo("chord tones");
    b.showScalePositions(model->scalesForNoteName("C", "Major", -1, 4).front());
    noneBehindTheCapo("scale");
    b.showFindNotes(
        NoteFinderNotes(0, world.shared->getScaleDefinition("Major"), world.shared->theory()));
    // Frets 0 and 1 lie behind the capo, so no visible note to find may show there.
    for (int s = 0; s < 4; ++s) {
        for (int f = 0; f < 2; ++f) {
            EXPECT_EQ(b.stringButton(s, f)->fill().kind == ButtonFill::Kind::Named &&
                          !b.stringButton(s, f)->isHidden(),
                      false)
                << s << " " << f;
        }
    }
}

TEST_F(FretboardModelTest, ASecondFretboardKeepsItsOwnCapo) {
    world.shared->setCapoPosition(3);
    world.shared->setCapoPosition2(5);
    TestFretboard& b = make("Ukulele");
    // As the second board it reads capoPosition2, which is 5, not the first board's 3.
    b.setSecondary(true);
    EXPECT_EQ(b.capoPosition(), 5);
    const double x = b.capoRect().centreX();
    b.capoDragBegan(x);
    // Moving by the distance from fret 5 to fret 7 lands the capo on 7. This is stored as the
    // second capo in both the shared data and the settings, while the first capo stays at 3.
    b.capoDragMoved(x + (b.fretStartPositionForFret(7) - b.fretStartPositionForFret(5)));
    b.capoDragEnded();
    EXPECT_EQ(b.capoPosition(), 7);
    EXPECT_EQ(world.shared->capoPosition2(), 7);
    EXPECT_EQ(world.shared->settings().capoPosition2(), 7);
    EXPECT_EQ(world.shared->capoPosition(), 3);
}

TEST_F(FretboardModelTest, TheBanjoShortStringStartsAtTheFifthFret) {
    TestFretboard& b = make("Banjo");
    // The short string 0 starts at fret 5, so its buttons at frets 0 to 4 stay hidden.
    for (int f = 0; f <= 4; ++f) {
        EXPECT_TRUE(b.stringButton(0, f)->isHidden()) << f;
    }
    EXPECT_FALSE(b.stringButton(0, 5)->isHidden());
    EXPECT_EQ(b.openStringNote(0), 67); // G4
    b.setStringsOpen();
    // Played open it sounds G4, 67, and its open selection shows on the fret-5 button with
    // background type 1.
    EXPECT_EQ(b.selectedNotes().intAtIndexWithIndex(0), 67);
    EXPECT_EQ(b.stringButtonBackgroundType(0, 5), 1);
    b.setupNoteSelectionMode(true);
    // In the detective the unplayed mark sits on the fret-5 button as well.
    EXPECT_TRUE(b.stringButton(0, 5)->notUsedImage());
    b.setupNoteSelectionMode(false);
    // With the detective off and no selection, touching the string plays its open 67.
    b.setSelectedNote(0, -1);
    world.sound->take();
    b.touchBeganAtString(0);
    world.drain();
    EXPECT_EQ(world.sound->played(), (std::vector<int>{67}));
    // A voicing that frets the short string below its fifth fret hides that button.
    const Chord c = voicing({2, 2, 0, 1, 2}, 2);
    b.showNotePositions(&c);
    EXPECT_TRUE(b.stringButton(0, 2)->isHidden());
    // Its open-string button, at fret 5, selects the string.
    b.setStringSelectionMode(true);
    controller.take();
    b.fretboardButton(*b.stringButton(0, 5));
    EXPECT_EQ(controller.take().back(), "string 0");
}

TEST_F(FretboardModelTest, AChordMarksItsRootRedAndTheRestBlue) {
    TestFretboard& b = make("Ukulele");
    const Chord c = voicing({0, 0, 0, 3}, 0); // C: G C E C
    b.showNotePositions(&c);
    // Both C notes, string 1 open and string 3 at fret 3, take the root fill, and the G takes the
    // selected fill; string 3's note is 69 + 3 = 72.
    EXPECT_EQ(b.stringButton(1, 0)->fill().kind, ButtonFill::Kind::Root);
    EXPECT_EQ(b.stringButton(3, 3)->fill().kind, ButtonFill::Kind::Root);
    EXPECT_EQ(b.stringButton(0, 0)->fill().kind, ButtonFill::Kind::Selected);
    EXPECT_EQ(b.stringButton(2, 0)->title(), "E");
    EXPECT_EQ(b.selectedNotes().intAtIndexWithIndex(3), 72);
}

TEST_F(FretboardModelTest, AChordOfMutedStringsShowsOnlyUnplayedMarks) {
    TestFretboard& b = make("Ukulele");
    b.setStringsOpen();
    // With every string muted, each shows the unplayed mark and dims, and selectedNotes keeps its
    // open values, 60 on the C string.
    const Chord none = voicing({-99, -99, -99, -99}, 0);
    b.showNotePositions(&none);
    for (int s = 0; s < 4; ++s) {
        EXPECT_TRUE(b.stringButton(s, 0)->notUsedImage()) << s;
        EXPECT_DOUBLE_EQ(b.stringState(s).alpha, FretboardModel::kUnplayedStringAlpha) << s;
    }
    EXPECT_EQ(b.selectedNotes().intAtIndexWithIndex(1), 60); // kept
}

TEST_F(FretboardModelTest, ABarreIsOneLabelAcrossItsStrings) {
    TestFretboard& b = make("Ukulele");
    auto model = b.instrumentModel();
    // The first B♭ voicing must hold a barre, a finger whose start and end strings differ; when
    // several fingers do, the loop keeps the last one.
    const auto chords = model->chordsForNoteName("B♭", "Major", 0, 4);
    ASSERT_TRUE(chords && !chords->empty());
    const Chord& bflat = chords->front(); // 3 2 1 1: a barre at fret 1
    const FingeringPriority& f = bflat.fingering();
    int barreFinger = -1;
    for (int i = 0; i < FingeringPriority::kFingers; ++i) {
        if (f.fingerisUsed(i) && f.startForFinger(i) != f.endForFinger(i)) {
            barreFinger = i;
        }
    }
    ASSERT_GE(barreFinger, 0);
    b.showFingerPositions(bflat);
    // Labels are indexed by finger modulo 4 and show the finger's number. The label spans from the
    // top of the end string's button to the bottom of the start string's button at the barre fret,
    // and the end button's own title is cleared.
    const BarreLabel& label = b.chordBarLabels()[static_cast<std::size_t>(barreFinger % 4)];
    EXPECT_FALSE(label.hidden);
    EXPECT_EQ(label.text, std::to_string(barreFinger));
    const int e = f.fretForFinger(barreFinger);
    const UnitRect top = b.fretGeometry().buttonRect(f.endForFinger(barreFinger), e);
    const UnitRect bottom = b.fretGeometry().buttonRect(f.startForFinger(barreFinger), e);
    EXPECT_DOUBLE_EQ(label.frame.y, top.y);
    EXPECT_DOUBLE_EQ(label.frame.bottom(), bottom.bottom());
    EXPECT_EQ(b.stringButton(f.endForFinger(barreFinger), e)->title(), "");
}

TEST_F(FretboardModelTest, ChordTonesAndNotesToFindStayOnTheNeck) {
    TestFretboard& b = make("Ukulele"); // 18 frets
    auto model = b.instrumentModel();
    auto def = world.shared->getChordTypeDefinition("Major");
    const auto tone = model->chordToneForNote(0, "Major", def);
    // Chord tones stop at the ukulele's fret 18: buttons 19 to 24 stay hidden, and fret 12 on the
    // C string is a root.
    b.showChordTone(*tone);
    for (int s = 0; s < 4; ++s) {
        for (int f = 19; f < 25; ++f) {
            EXPECT_TRUE(b.stringButton(s, f)->isHidden()) << s << " " << f;
        }
    }
    EXPECT_EQ(b.stringButton(1, 12)->fill().kind, ButtonFill::Kind::Root); // C on the C string

    // Notes at fret 0 show at frets 0 and 12; a second position past fret 18 is left out.
    const NoteFinderNotes finder(0, world.shared->getScaleDefinition("Major"),
                                 world.shared->theory());
    b.showFindNotes(finder);
    EXPECT_FALSE(b.stringButton(1, 0)->isHidden());
    EXPECT_FALSE(b.stringButton(1, 12)->isHidden());
    // The fret-12 copy carries the same note name as fret 0.
    EXPECT_EQ(b.stringButton(1, 12)->title(), finder.noteName(0));
    for (int s = 0; s < 4; ++s) {
        for (int f = 19; f < 25; ++f) {
            EXPECT_TRUE(b.stringButton(s, f)->isHidden()) << s << " " << f;
        }
    }
}

TEST_F(FretboardModelTest, TheBanjoNoteFinderUsesTheShortStringsRealNote) {
    TestFretboard& b = make("Banjo");
    const NoteFinderNotes finder(7, world.shared->getScaleDefinition("Major"),
                                 world.shared->theory());
    b.showFindNotes(finder); // G major: G sounds at the short string's fifth fret (G4)
    EXPECT_FALSE(b.stringButton(0, 5)->isHidden());
    EXPECT_EQ(b.stringButton(0, 5)->title(), finder.noteName(0));
    // The short string's buttons below fret 5 stay hidden for the note finder too.
    for (int f = 0; f <= 4; ++f) {
        EXPECT_TRUE(b.stringButton(0, f)->isHidden()) << f;
    }
}

TEST_F(FretboardModelTest, ScalesScrollToWhereTheirNotesLie) {
    struct Row {
        std::vector<int> frets;
        int fret; // the fret scrolled to
    };
    const Row rows[] = {{{3, 5, 7, 10}, 10}, {{1, 8, 15}, 1}};
    for (const Row& row : rows) {
        TestFretboard& b = make("Electric Guitar");
        // Six strings for the guitar, with all the frets placed on string 2.
        std::vector<MutableIntSet> data(6);
        for (const int f : row.frets) {
            data[2].addIntWithValue(f);
        }
        b.showScalePositions(Scale(0, 0, data, 1));
        // e is the start of the fret after the target plus 50 + 40. Past the visible 600 the
        // offset is e - 40 - 600, at most 6600, and offsets under 50 become 0.
        const double e = b.fretStartPositionForFret(row.fret + 1) + 50 + 40;
        const double expected = e > 600 ? std::min(e - 40 - 600, 7200.0 - 600) : 0;
        EXPECT_DOUBLE_EQ(b.contentOffsetOriginX(), expected < 50 ? 0 : expected) << row.fret;
    }
}

TEST_F(FretboardModelTest, AScaleDefinitionShowsItsNotesOrEveryNote) {
    world.shared->setCapoPosition(2);
    // With capo 2 on the banjo, the buttons behind the capo stay hidden even where the note is in
    // the scale.
    TestFretboard& b = make("Banjo");
    auto def = world.shared->getScaleDefinition("Major");
    b.showButtonsScaleDef("C", *def);
    EXPECT_TRUE(b.stringButton(1, 1)->isHidden());  // D♯ is not in C major
    EXPECT_FALSE(b.stringButton(1, 2)->isHidden()); // E is
    EXPECT_TRUE(b.stringButton(1, 0)->isHidden());  // below the capo
    // Mode 3 shows every playable button, all but frets 0 and 1 behind the capo and the short
    // string up to fret 4.
    b.setClearFretboardMode(3);
    b.showButtonsScaleDef("C", *def);
    for (int s = 0; s < 5; ++s) {
        for (int f = 0; f <= b.supportedFrets(); ++f) {
            const bool hidden = f < 2 || (s == 0 && f <= 4);
            EXPECT_EQ(b.stringButton(s, f)->isHidden(), hidden) << s << " " << f;
        }
    }
}

TEST_F(FretboardModelTest, ScalesPlayNoteByNoteEachDirectionOnItsOwn) {
    TestFretboard& b = make("Ukulele");
    auto model = b.instrumentModel();
    const auto scales = model->scalesForNoteName("C", "Major", -1, 4);
    ASSERT_FALSE(scales.empty());
    const Scale& c = scales.front();
    std::vector<bool> completed;
    // Each completion notification carries a bool, one for each direction.
    auto token = world.center.addObserver(notify::kPlayScaleComplete, [&](const Notification& n) {
        completed.push_back(std::any_cast<bool>(n.object));
    });
    // false queues the forward run and true the reverse run; a second forward request while notes
    // remain queued changes nothing.
    b.playSelectedScale(c, false);
    const auto forward = b.queuedScaleNotes().size();
    b.playSelectedScale(c, false); // ignored while queued
    EXPECT_EQ(b.queuedScaleNotes().size(), forward);
    b.playSelectedScale(c, true);
    ASSERT_GT(forward, 2u);
    // The forward run starts at the lowest string's root.
    EXPECT_EQ(b.queuedScaleNotes().back().note() % 12, 0);

    // Shorten the reverse run so it ends first: the forward run goes on.
    world.sound->take();
    b.playNextNoteDirection();
    EXPECT_EQ(world.sound->take().size(), 2u); // one note of each direction
    // The reverse notes are played out first. If forward notes remain, the forward run must still
    // be playing.
    while (!b.queuedScaleNotesReverse().empty()) {
        b.playNextNoteDirection();
    }
    world.drain();
    if (!b.queuedScaleNotes().empty()) {
        EXPECT_TRUE(b.forwardScalesPlaying());
    }
    while (!b.queuedScaleNotes().empty()) {
        b.playNextNoteDirection();
    }
    world.drain();
    EXPECT_FALSE(b.forwardScalesPlaying());
    EXPECT_FALSE(b.reverseScalesPlaying());
    // Completion order is not checked: once sorted, one false and one true are expected.
    std::sort(completed.begin(), completed.end());
    EXPECT_EQ(completed, (std::vector<bool>{false, true}));
}

TEST_F(FretboardModelTest, ThePulseStepsTheScaleOnTheMainQueue) {
    TestFretboard& b = make("Ukulele");
    auto model = b.instrumentModel();
    const auto scales = model->scalesForNoteName("C", "Major", -1, 4);
    bool metronome = false;
    // The pacer steps the board on kPlayNote, and the lambda tells it whether the metronome is on.
    ScalePlaybackPacer pacer(*world.shared, b, [&] { return metronome; });
    b.playSelectedScale(scales.front(), false);
    const auto queued = b.queuedScaleNotes().size();
    world.center.post(notify::kPlayNote);
    EXPECT_EQ(b.queuedScaleNotes().size(), queued); // not yet: it waits for the main queue
    world.drain();
    EXPECT_EQ(b.queuedScaleNotes().size(), queued - 1);
    metronome = true;
    // With the metronome on, the three posts together advance just one note.
    world.center.post(notify::kPlayNote); // the metronome paces now
    world.center.post(notify::kBeat, 3);  // a rest
    world.center.post(notify::kBeat, 1);
    world.drain();
    EXPECT_EQ(b.queuedScaleNotes().size(), queued - 2);
}

TEST_F(FretboardModelTest, LabelModesSetTheirFlags) {
    TestFretboard& b = make("Ukulele");
    struct Row {
        int mode;
        bool chordOrScale, all, buttons, blank;
    };
    // Mode 0 blanks everything, 1 shows blank buttons, 2 shows the chord's or scale's notes and 3
    // every note; shouldBeBlank holds for modes 0 and 1.
    for (const Row& r : {Row{0, false, false, false, true}, Row{1, false, false, true, true},
                         Row{2, true, false, true, false}, Row{3, false, true, true, false}}) {
        b.setClearFretboardMode(r.mode);
        EXPECT_EQ(b.showAllNotesOfChordOrScale(), r.chordOrScale) << r.mode;
        EXPECT_EQ(b.showAllNotesOnFretboard(), r.all) << r.mode;
        EXPECT_EQ(b.showAllButtonsOnFretboard(), r.buttons) << r.mode;
        EXPECT_EQ(b.shouldBeBlank(), r.blank) << r.mode;
    }
}

TEST_F(FretboardModelTest, EachLabelModeShowsWhatItsNameSays) {
    TestFretboard& b = make("Ukulele");
    Chord c = voicing({0, 0, 0, 3}, 0); // C: G C E C
    c.setChordDefinition(world.shared->getChordTypeDefinition("Major"));
    struct Look {
        ButtonFill::Kind fill;
        const char* title; // "*": any name
    };
    using K = ButtonFill::Kind;
    struct Row {
        int mode;
        Look chordTone; // E at the C string's fourth fret, not in the voicing
        Look other;     // D♭ at its first fret
    };
    const Row rows[] = {
        {0, {K::None, ""}, {K::None, ""}},     // nothing but the voicing
        {1, {K::Plain, ""}, {K::Plain, ""}},   // blank buttons everywhere
        {2, {K::Plain, "E"}, {K::None, ""}},   // the chord's notes where they lie
        {3, {K::Plain, "E"}, {K::Plain, "*"}}, // every note
    };
    for (const Row& row : rows) {
        b.setClearFretboardMode(row.mode);
        b.showFingerPositions(c);
        // Checks string 1 at fret 4, E, and at fret 1, D♭; "*" accepts any non-empty title.
        for (const auto& [look, fret] : {std::pair{row.chordTone, 4}, {row.other, 1}}) {
            const StringButton& button = *b.stringButton(1, fret);
            EXPECT_EQ(button.fill().kind, look.fill) << row.mode << " fret " << fret;
            if (std::string(look.title) == "*") {
                EXPECT_FALSE(button.title().empty()) << row.mode;
            } else {
                EXPECT_EQ(button.title(), look.title) << row.mode << " fret " << fret;
            }
        }
        // The voicing itself looks the same in every mode.
        EXPECT_EQ(b.stringButton(3, 3)->fill().kind, K::Root) << row.mode;
        EXPECT_EQ(b.stringButton(3, 3)->title(), "C") << row.mode;
        EXPECT_EQ(b.stringButton(2, 0)->title(), "E") << row.mode;
    }
    // A scale names its own notes in mode 2.
    b.setClearFretboardMode(2);
    auto model = b.instrumentModel();
    b.showScalePositions(model->scalesForNoteName("C", "Major", -1, 4).front());
    EXPECT_EQ(b.stringButton(1, 1)->title(), "");   // D♭ is not in C major
    EXPECT_EQ(b.stringButton(1, 14)->title(), "D"); // far from the position, still named
}

TEST_F(FretboardModelTest, TheButtonsLookComesBackAfterStoring) {
    TestFretboard& b = make("Ukulele");
    const Chord c = voicing({0, 0, 0, 3}, 0);
    b.showNotePositions(&c);
    // The stored state brings back the title and the root fill after clearing with true has titled
    // the buttons "?".
    b.storeCurrentState();
    b.clearFretboardButtonLabels(true);
    EXPECT_EQ(b.stringButton(3, 3)->title(), "?");
    b.restoreCurrentState();
    EXPECT_EQ(b.stringButton(3, 3)->title(), "C");
    EXPECT_EQ(b.stringButton(3, 3)->fill().kind, ButtonFill::Kind::Root);
}

TEST_F(FretboardModelTest, FretlightMirrorsEveryMarkInOrder) {
    FretlightLinkStatus::of(*world.shared)->setEnabled(true);
    TestFretboard& b = make("Ukulele");
    b.setClearFretboardMode(0); // unmarked buttons blank and transparent
    // Discards the calls made during setup.
    led();
    const Chord c = voicing({0, 0, 0, 3}, 0);
    b.showNotePositions(&c);
    // Each LED call gives state, string and fret. A chord clears the data, sets one LED per played
    // note, sends once and then starts flashing; state 3 is the root, as set through kRoot below.
    EXPECT_EQ(led(),
              (std::vector<std::string>{"clearData", "setLED 1 0 0", "setLED 3 1 0", "setLED 1 2 0",
                                        "setLED 3 3 3", "send", "flash on"}));
    b.setupNoteSelectionMode(true);
    // Entering the detective clears the LEDs in a single call.
    EXPECT_EQ(led(), (std::vector<std::string>{"clearAndSend"}));
    b.fretboardButton(*b.stringButton(2, 4));
    b.fretboardButton(*b.stringButton(2, 4));
    // Picking fret 4 on string 2 lights it with state 1, and picking it again turns it off with
    // state 0, each change sent at once.
    EXPECT_EQ(led(), (std::vector<std::string>{"setLED 1 2 4", "send", "setLED 0 2 4", "send"}));
    b.toggleFretButtonStateWithState(1, 5, FretlightMirror::kRoot);
    b.toggleFretButtonStateWithState(1, 5, FretlightMirror::kRoot);
    // A blank button turns plain (its LED off, its flashing root removed), a plain one root.
    EXPECT_EQ(led(),
              (std::vector<std::string>{"removeFlashing 1 5", "setLED 0 1 5", "setLED 3 1 5"}));
    // With the link disabled, the board makes no Fretlight calls.
    FretlightLinkStatus::of(*world.shared)->setEnabled(false);
    b.showNotePositions(&c);
    EXPECT_TRUE(led().empty());
}

TEST_F(FretboardModelTest, ThePianoHasEightyFourKeys) {
    TestFretboard& b = make("Piano");
    ASSERT_TRUE(b.pianoMode());
    const auto& keys = b.pianoKeys();
    // 84 keys, notes 24 to 107, are 7 octaves of 12, so 35 of them are black.
    EXPECT_EQ(keys.size(), 84u);
    EXPECT_EQ(std::count_if(keys.begin(), keys.end(), [](const PianoKey& k) { return k.black(); }),
              35);
    // a is one hundredth of the element width. Key 24 starts at 0, the white key 26 at
    // trunc(90.5a) and the black key 25 at 40a before 90.5a.
    const double a = b.fretGeometry().fretElementWidth() * 0.01;
    EXPECT_DOUBLE_EQ(b.pianoKey(24)->frame().x, 0);
    EXPECT_DOUBLE_EQ(b.pianoKey(26)->frame().x, std::trunc(90.5 * a));
    EXPECT_DOUBLE_EQ(b.pianoKey(25)->frame().x, 90.5 * a - 40 * a);
    EXPECT_EQ(b.pianoKey(23), nullptr);
    EXPECT_EQ(b.pianoKey(108), nullptr);
    const PianoKey& c4 = *b.pianoKey(60);
    EXPECT_FALSE(c4.black());
    EXPECT_EQ(c4.noteLabel(), "C4 (60)");
}

TEST_F(FretboardModelTest, PianoKeysMarkEveryDisplay) {
    TestFretboard& b = make("Piano");
    // Every G on the keyboard, 31 to 103 in steps of 12, is marked.
    b.highlightAllPianoKeysForNote(7, false);
    std::vector<int> marked;
    for (const PianoKey& k : b.pianoKeys()) {
        if (!k.colourHighlight().empty()) {
            marked.push_back(k.noteNumber());
        }
    }
    EXPECT_EQ(marked, (std::vector<int>{31, 43, 55, 67, 79, 91, 103}));

    const Chord c = voicing({-99, 3, 2, 0, 1, 0}, 0); // C on the guitar-tuned piano
    // On the guitar-tuned piano the muted low E, 40, stays unmarked; 45 + 3 = 48 is the root and
    // 50 + 2 = 52 a chord note.
    b.showChordPositionsKeyboard(c);
    EXPECT_EQ(b.pianoKey(40)->colourHighlight(), ""); // the muted string
    EXPECT_EQ(b.pianoKey(48)->colourHighlight(), "rootNoteButtonBackground");
    EXPECT_EQ(b.pianoKey(52)->colourHighlight(), "selectedFretboardButtonColour");

    // An excluded chord note is not marked.
    const auto def = std::make_shared<ChordDefinition>(std::vector<std::string>{"1", "3", "-5"},
                                                       "Major without fifth");
    // "-5" leaves the fifth out of the definition: 60 is the root, 64 is marked and 67 stays
    // unmarked.
    b.showChordToneKeyboard(ChordTone(0, def, {40, 45, 50, 55, 59, 64}, false));
    EXPECT_EQ(b.pianoKey(60)->colourHighlight(), "rootNoteButtonBackground");
    EXPECT_EQ(b.pianoKey(64)->colourHighlight(), "selectedFretboardButtonColour");
    EXPECT_EQ(b.pianoKey(67)->colourHighlight(), "");

    // The scale's root is the mode's first note.
    std::vector<MutableIntSet> data(6);
    data[1].addIntWithValue(0);                         // A
    data[1].addIntWithValue(2);                         // B
    // Two notes on string 1, whose open note is 45: offsets 0 and 2 give keys 45 and 47, and the
    // mode starting on A makes 45 the root.
    b.showScalePositionsKeyboard(Scale(7, 2, data, 1)); // G major from its second note: A
    EXPECT_EQ(b.pianoKey(45)->colourHighlight(), "rootNoteButtonBackground");
    EXPECT_EQ(b.pianoKey(47)->colourHighlight(), "selectedFretboardButtonColour");

    // A position laid out on the guitar-tuned strings starts on the keyboard at its lowest root,
    // not on the low E string's note.
    const auto scales = b.instrumentModel()->scalesForNoteName("C", "Major", -1, 6);
    ASSERT_GE(scales.size(), 2u);
    b.showScalePositionsKeyboard(scales.front());
    std::vector<int> shown;
    for (const PianoKey& k : b.pianoKeys()) {
        if (!k.colourHighlight().empty()) {
            shown.push_back(k.noteNumber());
        }
    }
    ASSERT_FALSE(shown.empty());
    // The lowest marked key is a C and carries the root colour.
    EXPECT_EQ(pitchClass(shown.front()), 0);
    EXPECT_EQ(b.pianoKey(shown.front())->colourHighlight(), "rootNoteButtonBackground");
    EXPECT_GE(shown.size(), 8u); // an octave at least
}

TEST_F(FretboardModelTest, PressedKeysReportAndSoundFromTheNoteQueue) {
    TestFretboard& b = make("Piano");
    PianoKey& key = *b.pianoKey(60);
    b.keyPressed(key);
    EXPECT_TRUE(key.keyStateDown());
    EXPECT_TRUE(world.sound->take().empty()); // the sound waits for the note queue
    // Running the play queue sounds the key and sends MIDI; the press and the release are each
    // reported to the controller.
    world.playQueue->runPending();
    EXPECT_EQ(world.sound->take(), (std::vector<std::string>{"play Piano 60", "midi 60"}));
    b.keyReleased(key);
    EXPECT_FALSE(key.keyStateDown());
    EXPECT_EQ(controller.take(), (std::vector<std::string>{"keyDown", "keyUp"}));

    // A played keyboard note holds its key down for 0.4 seconds of main-queue time.
    b.playKeyboardNote(62, 0.4);
    EXPECT_TRUE(b.pianoKey(62)->keyStateDown());
    world.mainQueue->advance(0.41);
    EXPECT_FALSE(b.pianoKey(62)->keyStateDown());
}

TEST_F(FretboardModelTest, TheKeyboardScrollsOnlyWhenAKeyLeavesTheMiddle) {
    TestFretboard& b = make("Piano"); // 600 units visible
    b.resetKeyboardOriginForNotes(60, 64);
    const double x = b.contentOffsetOriginX();
    // Centring notes 60 and 64: x is half the sum of their key positions plus 600, less 40 and
    // less 600.
    const double middle = (b.keyStartPositionForKey(60) + b.keyStartPositionForKey(64) + 600) / 2;
    EXPECT_DOUBLE_EQ(x, middle - 40 - 600);
    // A key whose right edge lies between X + 200 and X + 400 keeps X.
    int inside = -1;
    int beyond = -1;
    for (int n = FretboardModel::kLowestKey; n <= FretboardModel::kHighestKey; ++n) {
        const double right = b.keyStartPositionForKey(n);
        if (inside < 0 && right >= x + 200 && right <= x + 400) {
            inside = n;
        }
        if (beyond < 0 && right > x + 900) {
            beyond = n;
        }
    }
    ASSERT_GE(inside, 0);
    b.resetKeyboardOriginForNote(inside);
    EXPECT_DOUBLE_EQ(b.contentOffsetOriginX(), x);
    // A key past x + 900 sets the offset to its position + 200 - 40 - 600; key 24, the lowest,
    // scrolls back to 0.
    b.resetKeyboardOriginForNote(beyond);
    EXPECT_DOUBLE_EQ(b.contentOffsetOriginX(), b.keyStartPositionForKey(beyond) + 200 - 40 - 600);
    b.resetKeyboardOriginForNote(24);
    EXPECT_DOUBLE_EQ(b.contentOffsetOriginX(), 0);
}
