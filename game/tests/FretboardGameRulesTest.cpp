// The fretboard game's rules without a screen: where questions land for each instrument, capo and
// highest fret (the banjo's short string, a capo above the highest fret, a scale limit that leaves
// nothing, a neck with nothing to ask); the note buttons' names and sounds; the scoring of right,
// wrong and repeated answers in the standard game and the note race; the clock's colour bands and
// the game length's bounds; the best score; strings in play; and delayed steps made stale by a
// pause, a stop or leaving. Random numbers come from a counter, so every run draws the same.

#include "core/Settings.h"
#include "game/FretboardGame.h"
#include "platform/KeyValueStore.h"
#include "theory/InstrumentToolsModel.h"
#include "theory/tests/FakeTheoryContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

using namespace veltano;
using veltano::fake::FakeTheoryContext;

namespace {

using Colour = FretboardGame::TimerColour;

/// A fixed seed: the same draws every run, and (unlike a counter's low bits) every string and
/// fret within a few hundred of them.
struct Seeded {
    std::mt19937 engine{7};
    std::uint32_t operator()() { return static_cast<std::uint32_t>(engine()); }
};

class FretboardGameRules : public ::testing::Test {
protected:
    void SetUp() override {
        // A neck with more strings than the game counts.
        ctx.instruments["Nine String"] = {9, {40, 45, 50, 55, 59, 64, 69, 74, 79}, 15};
        game = makeGame();
    }
    std::unique_ptr<FretboardGame> makeGame() {
        auto g = std::make_unique<FretboardGame>(settings);
        g->setRandom(Seeded{});
        return g;
    }
    std::unique_ptr<InstrumentToolsModel> model(const std::string& instrument) {
        return std::make_unique<InstrumentToolsModel>(instrument, ctx);
    }
    FretboardGame::Neck neckOf(const InstrumentToolsModel& m, int capo) {
        const auto it = ctx.instruments.find(m.currentInstrument());
        return {m.numberOfStrings(), it == ctx.instruments.end() ? 0 : it->second.supportedFrets,
                m.isABanjo5String(), capo};
    }
    int buttonFor(const std::string& note) const {
        const auto& names = game->buttonNames();
        const auto it = std::find(names.begin(), names.end(), note);
        return it == names.end() ? -1 : static_cast<int>(it - names.begin());
    }
    int wrongButton() const {
        const int right = buttonFor(game->currentNote());
        return right < 0 ? -1 : (right + 1) % FretboardGame::kNoteButtons;
    }
    /// A standard game on the ukulele, started, with its first question asked.
    void startUkulele() {
        uke = model("Ukulele");
        game->labelButtons(*uke);
        game->start();
        ASSERT_TRUE(game->drawQuestion(neckOf(*uke, -1), *uke, "C"));
    }
    /// Plays a standard game to `rights` answers within the first second each, and stops it.
    bool play(int rights) {
        game->resetCounters();
        startUkulele();
        for (int i = 0; i < rights; ++i) {
            EXPECT_EQ(game->answer(buttonFor(game->currentNote())), FretboardGame::Answer::Right);
            game->drawQuestion(neckOf(*uke, -1), *uke, "C");
        }
        return game->stop();
    }

    MemoryKeyValueStore store;
    Settings settings{store};
    FakeTheoryContext ctx;
    std::unique_ptr<FretboardGame> game;
    std::unique_ptr<InstrumentToolsModel> uke;
};

// ---- Questions ----

TEST_F(FretboardGameRules, QuestionsLandBetweenTheCapoAndTheHighestFretOnStringsInPlay) {
    struct Range {
        int low, high; // frets
    };
    struct Case {
        const char* name;
        const char* instrument;
        int capo;
        int maxFret;
        bool limit;
        const char* key;
        std::vector<int> outOfPlay;
        std::set<int> asked;  // the strings questions land on
        Range first;          // on the first string
        Range others;         // on every other string
        bool inScale = false; // every asked note belongs to the key's major scale
        int neckFrets = -1;   // -1: the instrument's own
    };
    const Case cases[] = {
        {"open neck to the 12th",
         "Ukulele",
         -1,
         12,
         false,
         "C",
         {},
         {0, 1, 2, 3},
         {0, 12},
         {0, 12}},
        {"capo on the 3rd", "Ukulele", 3, 12, false, "C", {}, {0, 1, 2, 3}, {3, 12}, {3, 12}},
        {"capo above the highest fret",
         "Ukulele",
         10,
         5,
         false,
         "C",
         {},
         {0, 1, 2, 3},
         {10, 10},
         {10, 10}},
        {"highest fret past the neck",
         "Ukulele",
         0,
         30,
         false,
         "C",
         {},
         {0, 1, 2, 3},
         {0, 18},
         {0, 18}},
        {"highest fret of nought", "Ukulele", 0, 0, false, "C", {}, {0, 1, 2, 3}, {0, 1}, {0, 1}},
        {"a neck without frets",
         "Ukulele",
         0,
         12,
         false,
         "C",
         {},
         {0, 1, 2, 3},
         {0, 0},
         {0, 0},
         false,
         0},
        {"guitar, capo on the 2nd, to the 7th",
         "Electric Guitar",
         2,
         7,
         false,
         "C",
         {},
         {0, 1, 2, 3, 4, 5},
         {2, 7},
         {2, 7}},
        {"strings out of play",
         "Electric Guitar",
         -1,
         12,
         false,
         "C",
         {0, 2, 5},
         {1, 3, 4},
         {0, 12},
         {0, 12}},
        {"more strings than the game counts",
         "Nine String",
         -1,
         12,
         false,
         "C",
         {},
         {0, 1, 2, 3, 4, 5, 6},
         {0, 12},
         {0, 12}},
        {"banjo: the short string from its 5th fret",
         "Banjo",
         -1,
         12,
         false,
         "C",
         {},
         {0, 1, 2, 3, 4},
         {5, 12},
         {0, 12}},
        {"banjo: highest fret below the short string's first",
         "Banjo",
         -1,
         3,
         false,
         "C",
         {},
         {0, 1, 2, 3, 4},
         {5, 5},
         {0, 3}},
        {"banjo: a capo past the 5th",
         "Banjo",
         7,
         12,
         false,
         "C",
         {},
         {0, 1, 2, 3, 4},
         {7, 12},
         {7, 12}},
        {"banjo: the short string alone",
         "Banjo",
         -1,
         12,
         false,
         "C",
         {1, 2, 3, 4},
         {0},
         {5, 12},
         {0, 0}},
        {"limited to C major",
         "Ukulele",
         -1,
         12,
         true,
         "C",
         {},
         {0, 1, 2, 3},
         {0, 12},
         {0, 12},
         true},
        {"limited to C major to the 1st",
         "Ukulele",
         -1,
         1,
         true,
         "C",
         {},
         {0, 1, 2, 3},
         {0, 0},
         {0, 1},
         true},
        // The short string's only fret (5, G) is not in D♭ major: the limit gives way rather than
        // asking for ever.
        {"nothing of the scale within reach",
         "Banjo",
         -1,
         1,
         true,
         "D♭",
         {1, 2, 3, 4},
         {0},
         {5, 5},
         {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game = makeGame();
        settings.setMaxFretForGame(static_cast<std::int8_t>(c.maxFret));
        settings.setLimitToScaleForFretboardGame(c.limit);
        const auto m = model(c.instrument);
        for (int s : c.outOfPlay) {
            game->toggleString(s, m->numberOfStrings());
        }
        auto neck = neckOf(*m, c.capo);
        if (c.neckFrets >= 0) {
            neck.supportedFrets = c.neckFrets;
        }
        const auto scale = m->notesOfMajorKey(c.key);
        std::set<int> asked;
        Range first{99, -1}, others{99, -1};
        for (int i = 0; i < 400; ++i) {
            ASSERT_TRUE(game->drawQuestion(neck, *m, c.key));
            const int s = game->askedString();
            const int f = game->askedFret();
            ASSERT_TRUE(c.asked.count(s)) << "string " << s;
            Range& seen = s == 0 ? first : others;
            const Range& bounds = s == 0 ? c.first : c.others;
            ASSERT_GE(f, bounds.low) << "string " << s;
            ASSERT_LE(f, bounds.high) << "string " << s;
            seen = {std::min(seen.low, f), std::max(seen.high, f)};
            asked.insert(s);
            ASSERT_EQ(game->currentNote(),
                      m->realNoteNameForKeyName(m->actualStringReferenceNote(s) + f, c.key));
            const bool inScale =
                std::find(scale.begin(), scale.end(), game->currentNote()) != scale.end();
            if (c.inScale) {
                ASSERT_TRUE(inScale) << game->currentNote();
            }
        }
        // Every string and both ends of each range come up.
        EXPECT_EQ(asked, c.asked);
        if (c.asked.count(0)) {
            EXPECT_EQ(first.low, c.first.low);
            EXPECT_EQ(first.high, c.first.high);
        }
        if (c.asked.size() > (c.asked.count(0) ? 1u : 0u)) {
            EXPECT_EQ(others.low, c.others.low);
            EXPECT_EQ(others.high, c.others.high);
        }
    }
}

TEST_F(FretboardGameRules, ANeckWithNothingToAskKeepsTheLastQuestion) {
    startUkulele();
    const int string = game->askedString();
    const int fret = game->askedFret();
    const std::string note = game->currentNote();
    const auto question = game->question();
    const auto nowhere = model("Nowhere"); // no strings at all
    EXPECT_FALSE(game->drawQuestion(neckOf(*nowhere, -1), *nowhere, "C"));
    EXPECT_FALSE(game->drawQuestion({0, 0, false, 0}, *uke, "C"));
    EXPECT_EQ(game->askedString(), string);
    EXPECT_EQ(game->askedFret(), fret);
    EXPECT_EQ(game->currentNote(), note);
    // Any step that belonged to the last question is over all the same.
    EXPECT_EQ(game->question(), question + 2);
}

// ---- Note buttons ----

TEST_F(FretboardGameRules, NoteButtonsStartOnTheFirstStringsNoteAndLowNecksSoundAnOctaveUp) {
    struct Case {
        const char* instrument;
        int offset; // semitones above the first string
        const char* firstName;
        int firstNote; // MIDI
    };
    const Case cases[] = {
        {"Ukulele", 0, "G", 67},         // G4
        {"Ukulele", 2, "A", 69},         // A4
        {"Electric Guitar", 0, "E", 52}, // E2 sounds as E3
        {"Electric Guitar", 3, "G", 55}, // G2 sounds as G3
        {"Banjo", 0, "D", 62},           // the short string's stored D4
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.instrument) + " +" + std::to_string(c.offset));
        settings.setFretboardGameStartNoteOffset(c.offset);
        const auto m = model(c.instrument);
        game->labelButtons(*m);
        ASSERT_EQ(game->buttonNames().size(), 12u);
        EXPECT_EQ(game->buttonNames().front(), c.firstName);
        EXPECT_EQ(game->buttonNote(0), c.firstNote);
        EXPECT_EQ(game->buttonNote(11), c.firstNote + 11);
    }
}

TEST_F(FretboardGameRules, TheScaleLimitLeavesOnlyTheKeysNotesToPress) {
    const auto m = model("Ukulele");
    game->labelButtons(*m);
    const auto all = game->enabledButtons(*m, "C");
    EXPECT_EQ(std::count(all.begin(), all.end(), true), 12);
    settings.setLimitToScaleForFretboardGame(true);
    const auto limited = game->enabledButtons(*m, "C");
    const auto scale = m->notesOfMajorKey("C");
    for (std::size_t i = 0; i < limited.size(); ++i) {
        const auto& name = game->buttonNames()[i];
        EXPECT_EQ(limited[i], std::find(scale.begin(), scale.end(), name) != scale.end()) << name;
    }
    EXPECT_EQ(std::count(limited.begin(), limited.end(), false), 5);
}

// ---- Scoring ----

TEST_F(FretboardGameRules, ARightAnswerScoresLessTheLongerItTakes) {
    struct Case {
        int tookMs;
        int points;
    };
    const Case cases[] = {{0, 100}, {900, 91}, {4000, 60}, {10000, 0}, {12000, -20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tookMs);
        game = makeGame();
        startUkulele();
        game->advanceClock(c.tookMs);
        EXPECT_EQ(game->answer(buttonFor(game->currentNote())), FretboardGame::Answer::Right);
        EXPECT_EQ(game->score(), c.points);
        EXPECT_EQ(game->correct(), 1);
    }
}

TEST_F(FretboardGameRules, WrongAnswersCostTenAndARightOneIsCountedOnce) {
    startUkulele();
    const int wrong = wrongButton();
    ASSERT_GE(wrong, 0);
    EXPECT_EQ(game->answer(wrong), FretboardGame::Answer::Wrong);
    EXPECT_EQ(game->answer(wrong), FretboardGame::Answer::Wrong); // a wrong one may be repeated
    EXPECT_EQ(game->score(), -20);
    EXPECT_EQ(game->wrong(), 2);
    const int right = buttonFor(game->currentNote());
    EXPECT_EQ(game->answer(right), FretboardGame::Answer::Right);
    // Until the next question, nothing more counts.
    EXPECT_EQ(game->answer(right), FretboardGame::Answer::Ignored);
    EXPECT_EQ(game->answer(wrong), FretboardGame::Answer::Ignored);
    EXPECT_EQ(game->score(), 80);
    EXPECT_EQ(game->correct(), 1);
    EXPECT_EQ(game->wrong(), 2);
    game->drawQuestion(neckOf(*uke, -1), *uke, "C");
    EXPECT_EQ(game->answer(-1), FretboardGame::Answer::Ignored);
    EXPECT_EQ(game->answer(12), FretboardGame::Answer::Ignored);
    game->pause();
    EXPECT_EQ(game->answer(buttonFor(game->currentNote())), FretboardGame::Answer::Ignored);
    EXPECT_EQ(game->score(), 80);
}

TEST_F(FretboardGameRules, TheRaceScoresEachStringOnceAndTheWholeNoteBySpeed) {
    settings.setNoteRaceMode(true);
    game->takeOptions();
    const auto m = model("Ukulele");
    game->labelButtons(*m);
    game->toggleString(1, 4);
    game->toggleString(2, 4);
    game->start();
    const std::string note = game->drawRaceNote(ctx.noteNamesAll());
    // The standard game's buttons do not answer in the race.
    EXPECT_EQ(game->answer(buttonFor(note)), FretboardGame::Answer::Ignored);
    game->advanceClock(3000);
    using Touch = FretboardGame::RaceTouch;
    const std::string other = note == "C" ? "D" : "C";
    EXPECT_EQ(game->raceTouch(0, other, 4), Touch::Wrong);
    EXPECT_EQ(game->score(), -10);
    EXPECT_EQ(game->raceTouch(0, note, 4), Touch::Found);
    EXPECT_TRUE(game->stringFound(0));
    EXPECT_EQ(game->score(), 0);
    // Once per string, and neither a found string nor one out of play costs anything.
    EXPECT_EQ(game->raceTouch(0, note, 4), Touch::Ignored);
    EXPECT_EQ(game->raceTouch(0, other, 4), Touch::Ignored);
    EXPECT_EQ(game->raceTouch(1, note, 4), Touch::Ignored);
    EXPECT_EQ(game->raceTouch(7, note, 4), Touch::Ignored);
    EXPECT_EQ(game->score(), 0);
    // 10 for the string, and 120 less 10 per second for the whole note.
    EXPECT_EQ(game->raceTouch(3, note, 4), Touch::AllFound);
    EXPECT_EQ(game->score(), 10 + 90);
    EXPECT_EQ(game->correct(), 2);
    EXPECT_EQ(game->wrong(), 1);
    EXPECT_NE(game->drawRaceNote(ctx.noteNamesAll()), note);
    EXPECT_FALSE(game->stringFound(0));
    EXPECT_FALSE(game->stringFound(3));
    game->pause();
    EXPECT_EQ(game->raceTouch(0, game->currentNote(), 4), Touch::Ignored);
}

TEST_F(FretboardGameRules, TheRaceNeverAsksTheSameNoteTwiceRunning) {
    const auto& names = ctx.noteNamesAll();
    std::string last = game->drawRaceNote(names);
    for (int i = 0; i < 200; ++i) {
        const std::string next = game->drawRaceNote(names);
        ASSERT_NE(next, last);
        ASSERT_TRUE(std::find(names.begin(), names.end(), next) != names.end());
        last = next;
    }
    // With a single name there is nothing else to ask, and no endless search for it.
    game->setRandom([] { return 0u; });
    EXPECT_EQ(game->drawRaceNote({"E"}), "E");
    EXPECT_EQ(game->drawRaceNote({"E"}), "E");
    EXPECT_EQ(game->drawRaceNote({}), "E");
    // A random source stuck on one number still moves on, to the next name.
    const std::vector<std::string> two{"C", "D"};
    EXPECT_EQ(game->drawRaceNote(two), "C");
    EXPECT_EQ(game->drawRaceNote(two), "D");
    EXPECT_EQ(game->drawRaceNote(two), "C");
}

// ---- Strings in play ----

TEST_F(FretboardGameRules, TheLastStringInPlayCannotBeSwitchedOff) {
    EXPECT_FALSE(game->toggleString(1, 4));
    EXPECT_FALSE(game->toggleString(2, 4));
    EXPECT_FALSE(game->toggleString(3, 4));
    EXPECT_TRUE(game->toggleString(0, 4)); // the first string comes back
    EXPECT_TRUE(game->stringInPlay(0));
    EXPECT_FALSE(game->toggleString(2, 4));
    EXPECT_TRUE(game->stringInPlay(2));
    EXPECT_FALSE(game->toggleString(-1, 4));
    EXPECT_FALSE(game->toggleString(FretboardGame::kMaxStrings, 4));
    EXPECT_FALSE(game->stringInPlay(FretboardGame::kMaxStrings));
    game->allStringsInPlay();
    for (int s = 0; s < FretboardGame::kMaxStrings; ++s) {
        EXPECT_TRUE(game->stringInPlay(s)) << s;
    }
}

// ---- Clock ----

TEST_F(FretboardGameRules, TheClockTurnsAmberAtAQuarterAndRedAtATenth) {
    struct Case {
        int minutes, seconds; // the game's length
        int elapsed;          // s
        Colour colour;
        bool over;
    };
    const Case cases[] = {
        {1, 0, 44, Colour::Blue, false},      {1, 0, 45, Colour::Amber, false},
        {1, 0, 53, Colour::Amber, false},     {1, 0, 54, Colour::Red, false},
        {1, 0, 59, Colour::Red, false},       {1, 0, 60, Colour::Red, true},
        {0, 15, 11, Colour::Blue, false},     {0, 15, 12, Colour::Amber, false},
        {0, 15, 13, Colour::Amber, false},    {0, 15, 14, Colour::Red, false},
        {0, 15, 15, Colour::Red, true},       {99, 45, 4488, Colour::Blue, false},
        {99, 45, 4489, Colour::Amber, false}, {99, 45, 5386, Colour::Amber, false},
        {99, 45, 5387, Colour::Red, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.minutes) + ":" + std::to_string(c.seconds) + " after " +
                     std::to_string(c.elapsed) + " s");
        settings.setGameMinutes(static_cast<std::int8_t>(c.minutes));
        settings.setGameSeconds(static_cast<std::int8_t>(c.seconds));
        game = makeGame();
        game->start();
        bool over = false;
        for (int i = 0; i < c.elapsed; ++i) {
            ASSERT_FALSE(over) << "ran out early";
            over = game->advanceClock(1000);
        }
        EXPECT_EQ(game->timerColour(), c.colour);
        EXPECT_EQ(over, c.over);
        EXPECT_EQ(game->timeLeftInMs(), game->duration() - c.elapsed * 1000);
    }
    // The clock stops at nought however much time is reported.
    EXPECT_TRUE(game->advanceClock(3600000));
    EXPECT_EQ(game->timeLeftInMs(), 0);
    // Stopping puts the colour back.
    game->stop();
    EXPECT_EQ(game->timerColour(), Colour::Blue);
}

TEST_F(FretboardGameRules, TheGameLengthStepsByFifteenSecondsWithinBoundsAndIsStored) {
    std::vector<int> lengths;
    for (int i = 0; i < 3; ++i) {
        game->shorten();
        lengths.push_back(game->duration() / 1000);
    }
    EXPECT_EQ(lengths, (std::vector<int>{45, 15, 15}));
    EXPECT_EQ(game->timeLeftInMs(), 15000);
    EXPECT_EQ(settings.gameMinutes(), 0);
    EXPECT_EQ(settings.gameSeconds(), 15);
    game->lengthen();
    EXPECT_EQ(game->duration(), 30000);
    for (int i = 0; i < 500; ++i) {
        game->lengthen();
    }
    EXPECT_EQ(game->duration(), FretboardGame::kLongestGameMs);
    EXPECT_EQ(game->lengthMinutes(), 99);
    EXPECT_EQ(game->lengthSeconds(), 45);
    EXPECT_EQ(settings.gameMinutes(), 99);
    EXPECT_EQ(settings.gameSeconds(), 45);
    // The stored length comes back within the bounds.
    struct Stored {
        int minutes, seconds;
        int duration; // ms
    };
    for (const Stored s : {Stored{0, 5, FretboardGame::kShortestGameMs}, Stored{0, 0, 15000},
                           Stored{2, 30, 150000}, Stored{120, 0, FretboardGame::kLongestGameMs}}) {
        settings.setGameMinutes(static_cast<std::int8_t>(s.minutes));
        settings.setGameSeconds(static_cast<std::int8_t>(s.seconds));
        const FretboardGame restored(settings);
        EXPECT_EQ(restored.duration(), s.duration) << s.minutes << ":" << s.seconds;
        EXPECT_EQ(restored.timeLeftInMs(), s.duration);
    }
}

TEST_F(FretboardGameRules, AGameUnderWayKeepsItsClockWhenTheLengthChanges) {
    game->start();
    for (int i = 0; i < 46; ++i) {
        game->advanceClock(1000);
    }
    ASSERT_EQ(game->timerColour(), Colour::Amber);
    game->pause();
    game->lengthen();
    EXPECT_EQ(game->duration(), 75000);
    EXPECT_EQ(game->timeLeftInMs(), 14000);
    EXPECT_EQ(game->timerColour(), Colour::Amber);
    game->stop();
    game->shorten();
    EXPECT_EQ(game->timeLeftInMs(), 60000);
    EXPECT_EQ(game->timerColour(), Colour::Blue);
    game->refresh();
    EXPECT_EQ(game->timeLeftInMs(), 60000);
    EXPECT_FALSE(game->isRunning());
}

// ---- Best score ----

TEST_F(FretboardGameRules, TheBestScoreIsKeptOnlyWhenBeaten) {
    std::vector<int> best;
    std::vector<bool> beaten;
    for (int rights : {2, 1, 3, 3, 0}) {
        beaten.push_back(play(rights));
        best.push_back(game->bestScore());
    }
    EXPECT_EQ(best, (std::vector<int>{200, 200, 300, 300, 300}));
    // Equalling the best does not beat it.
    EXPECT_EQ(beaten, (std::vector<bool>{true, false, true, false, false}));
    EXPECT_EQ(settings.bestScore(), 300);
    EXPECT_EQ(makeGame()->bestScore(), 300);
    // A score below nought never beats a best of nought.
    settings.setBestScore(0);
    game = makeGame();
    startUkulele();
    game->answer(wrongButton());
    EXPECT_FALSE(game->stop());
    EXPECT_EQ(settings.bestScore(), 0);
}

// ---- Game state and delayed steps ----

TEST_F(FretboardGameRules, StartPauseAndStopSetWhatTheScreenMayDo) {
    EXPECT_TRUE(game->isStopped());
    EXPECT_FALSE(game->canPeek());
    EXPECT_TRUE(game->canChangeOptions());
    startUkulele();
    EXPECT_TRUE(game->isRunning());
    EXPECT_TRUE(game->canPeek());
    EXPECT_TRUE(game->asksAfterPeek());
    EXPECT_FALSE(game->canChangeOptions());
    game->pause();
    EXPECT_FALSE(game->isRunning());
    EXPECT_FALSE(game->isStopped());
    EXPECT_TRUE(game->canPeek());
    EXPECT_FALSE(game->asksAfterPeek());
    EXPECT_FALSE(game->canChangeOptions()); // a paused game keeps its options
    game->stop();
    EXPECT_TRUE(game->isStopped());
    EXPECT_TRUE(game->canChangeOptions());
    // The race mode chosen in the options waits until they are taken.
    settings.setNoteRaceMode(true);
    EXPECT_FALSE(game->noteRaceMode());
    game->takeOptions();
    EXPECT_TRUE(game->noteRaceMode());
}

TEST_F(FretboardGameRules, AStepFromBeforeAPauseAStopOrLeavingDoesNothing) {
    struct Case {
        const char* name;
        void (*move)(FretboardGame&);
    };
    const Case cases[] = {
        {"pause", [](FretboardGame& g) { g.pause(); }},
        {"stop", [](FretboardGame& g) { g.stop(); }},
        {"leaving", [](FretboardGame& g) { g.cancelSteps(); }},
        {"resume", [](FretboardGame& g) { g.start(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game = makeGame();
        game->start();
        int ran = 0;
        auto current = game->onlyIfCurrent([&ran] { ++ran; });
        current();
        EXPECT_EQ(ran, 1);
        auto stale = game->onlyIfCurrent([&ran] { ++ran; });
        c.move(*game);
        stale();
        current();
        EXPECT_EQ(ran, 1);
        auto fresh = game->onlyIfCurrent([&ran] { ++ran; });
        fresh();
        EXPECT_EQ(ran, 2);
    }
    // A step that outlives its game finds it gone.
    int ran = 0;
    auto orphan = game->onlyIfCurrent([&ran] { ++ran; });
    game.reset();
    orphan();
    EXPECT_EQ(ran, 0);
}

} // namespace
