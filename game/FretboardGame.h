#pragma once
// The fretboard game's rules, apart from any screen. In the standard game a position on the neck
// is asked and the player names it with one of twelve note buttons; a fast right answer scores
// up to 100, a wrong one costs 10. In the note race a note is named and the player finds it once
// on every string in play. The caller drives the clock (it reports each second that passes), so
// the rules hold no timer of their own; the best score goes to the settings when a game beats it.
//
// Delayed steps (the next question, a wrong button going out) are wrapped by onlyIfCurrent():
// a pause, a stop or leaving the screen moves the step token on, and a step wrapped under an
// earlier token does nothing when it finally runs.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace veltano {

class InstrumentToolsModel;
class Settings;

class FretboardGame {
public:
    static constexpr int kNoteButtons = 12;
    static constexpr int kMaxStrings = 7;
    static constexpr int kTimeStepMs = 15000;
    static constexpr int kShortestGameMs = 15000;
    /// The minutes display has two digits.
    static constexpr int kLongestGameMs = 99 * 60000 + 45000;
    static constexpr int kLowInstrumentNote = 42; // below it the note buttons sound an octave up
    /// A capo further up leaves too little neck to ask about.
    static constexpr int kHighestCapo = 10; // fret

    enum class TimerColour { Blue, Amber, Red };
    enum class Answer { Ignored, Right, Wrong };
    enum class RaceTouch { Ignored, Wrong, Found, AllFound };

    /// What the questions may land on.
    struct Neck {
        int strings = 0;
        int supportedFrets = 0; // the last fret the neck shows
        bool banjo5String = false;
        int capo = 0; // fret; below 0 means none
    };

    /// Reads the mode, the game length and the best score from `settings`, which outlives this.
    explicit FretboardGame(Settings& settings);
    ~FretboardGame();
    FretboardGame(const FretboardGame&) = delete;
    FretboardGame& operator=(const FretboardGame&) = delete;

    /// Where the random numbers come from (tests give a fixed sequence).
    void setRandom(std::function<std::uint32_t()> random) { random_ = std::move(random); }

    // ---- Life cycle ----
    /// Start or resume: the game runs, and a new step sequence begins.
    void start();
    void pause();
    /// Ends the game; true when its score beat the best, which is then stored.
    bool stop();
    /// Score and counts to zero, the clock back to the full length.
    void resetCounters();
    /// resetCounters(), the next answer timed from the full length, and the game no longer runs.
    void refresh();
    /// Leaving the screen: every waiting step is dropped.
    void cancelSteps() { ++*stepToken_; }

    // ---- Delayed steps ----
    /// `step` as it should be posted: run later, it does nothing once the game has paused,
    /// stopped, been left or been destroyed.
    std::function<void()> onlyIfCurrent(std::function<void()> step) const;
    /// Counts the questions asked: a step that belongs to one question checks it has not moved.
    std::uint64_t question() const { return question_; }

    // ---- Clock ----
    /// `ms` of play went by; true when that ran the clock out (the caller then stops the game).
    bool advanceClock(int ms);
    /// 15 s more, up to the longest game; stored at once, and shown when no game is under way.
    void lengthen();
    /// 15 s less, down to the shortest game.
    void shorten();
    int duration() const { return duration_; }         // ms
    int timeLeftInMs() const { return timeLeftInMs_; } // ms
    int lengthMinutes() const { return duration_ / 60000; }
    int lengthSeconds() const { return (duration_ / 1000) % 60; }
    TimerColour timerColour() const { return timerColour_; }

    // ---- Note buttons ----
    /// Names the buttons from the first string's note and the chosen first note.
    void labelButtons(const InstrumentToolsModel& model);
    const std::vector<std::string>& buttonNames() const { return buttonNames_; }
    /// Which buttons may be pressed: all of them, or with the scale limit the key's notes only.
    std::array<bool, kNoteButtons> enabledButtons(const InstrumentToolsModel& model,
                                                  const std::string& key) const;
    /// The MIDI note the button `index` sounds.
    int buttonNote(int index) const;

    // ---- Standard game ----
    /// Picks the next position among the strings in play, between the capo (the short string's
    /// fifth fret on a banjo) and the highest fret; with the scale limit only the key's notes,
    /// unless that leaves nothing. False when nothing at all can be asked.
    bool drawQuestion(const Neck& neck, const InstrumentToolsModel& model, const std::string& key);
    /// The note button `index` pressed. Right scores by the time the answer took and waits for
    /// the next question; wrong costs 10 and lets the player try again.
    Answer answer(int index);
    int askedString() const { return string_; }
    int askedFret() const { return fret_; }
    int highestFret(int supportedFrets) const;

    // ---- Note race ----
    /// A new note to find, never the one just found; every string is to be found again.
    const std::string& drawRaceNote(const std::vector<std::string>& names);
    /// The MIDI note that sounds the race note.
    int raceNoteToSound(const InstrumentToolsModel& model) const;
    /// `title` touched on `string` of a neck with `strings` strings. Found scores 10; the last
    /// string in play adds a bonus for speed, and the caller draws the next note.
    RaceTouch raceTouch(int string, const std::string& title, int strings);
    bool stringFound(int s) const { return valid(s) && found_[index(s)]; }

    // ---- Strings in play ----
    bool stringInPlay(int s) const { return valid(s) && inPlay_[index(s)]; }
    /// Switches a string in or out of play; true when that would have left none, and the first
    /// string came back.
    bool toggleString(int s, int strings);
    void allStringsInPlay() { inPlay_.fill(true); }

    // ---- What the screen asks ----
    const std::string& currentNote() const { return currentNote_; }
    bool isStopped() const { return isStopped_; }
    bool isRunning() const { return isRunning_; }
    bool noteRaceMode() const { return noteRaceMode_; }
    /// The mode chosen in the options takes effect.
    void takeOptions();
    /// Peeking at the key's notes is for a game under way, even paused.
    bool canPeek() const { return !isStopped_; }
    /// After a peek the asked position is marked again.
    bool asksAfterPeek() const { return !noteRaceMode_ && isRunning_; }
    /// A game under way, even paused, keeps its options until it ends.
    bool canChangeOptions() const { return isStopped_; }
    int score() const { return score_; }
    int correct() const { return correct_; }
    int wrong() const { return wrong_; }
    int bestScore() const { return bestScore_; }

private:
    static bool valid(int s) { return s >= 0 && s < kMaxStrings; }
    static std::size_t index(int s) { return static_cast<std::size_t>(s); }
    std::uint32_t random();
    int startNoteOffset() const;

    Settings& settings_;
    bool isStopped_ = true;
    bool isRunning_ = false;
    bool noteRaceMode_ = false;
    bool answered_ = false;
    int duration_ = 60000;        // ms
    int timeLeftInMs_ = 60000;    // ms
    int timeAtSelection_ = 60000; // ms
    int string_ = 0;
    int fret_ = 0;
    int score_ = 0;
    int correct_ = 0;
    int wrong_ = 0;
    int bestScore_ = 0;
    int referenceNote_ = 0;
    bool lowInstrument_ = false;
    std::string currentNote_;
    std::array<bool, kMaxStrings> inPlay_{};
    std::array<bool, kMaxStrings> found_{};
    std::vector<std::string> buttonNames_;
    TimerColour timerColour_ = TimerColour::Blue;
    /// Moved on by start, pause, stop and leaving. Shared so that a step outliving the game
    /// finds it gone.
    std::shared_ptr<std::uint64_t> stepToken_ = std::make_shared<std::uint64_t>(0);
    /// Moved on by each new question: a wrong button's delayed disabling belongs to its question.
    std::uint64_t question_ = 0;
    std::function<std::uint32_t()> random_;
    std::mt19937 engine_{std::random_device{}()};
};

} // namespace veltano
