#pragma once
// The fretboard game: a timed quiz on the notes of the neck. In the standard game a position is
// marked with a question mark and sounded, and the player names it with one of twelve note
// buttons, scoring more the faster the answer comes. In the note race a note is named and the
// player touches it once on every string in play. Correct and wrong answers, the score, the best
// score and the time left show on seven-segment displays; the options popover sets the key, the
// highest fret, the buttons' first note and the mode.
//
// The countdown and the short delayed steps (the next question, the answer lights going off)
// run on the main queue; each carries the game's step token, so a pause, a stop or leaving the
// screen cancels whatever is still waiting.

#include "game/ui/GameOptionsViewController.h"
#include "shell/MainViewController.h"

#include <QPointer>

#include <array>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

class QLabel;
class QPushButton;

namespace veltano {

class SevenSegmentPanel;
class StringButton;

class FretboardMaster : public MainViewController, public GameOptionsDelegate {
    Q_OBJECT
public:
    static constexpr int kNoteButtons = 12;
    static constexpr int kButtonNoteTagBase = 23233;
    static constexpr int kMaxStrings = 7;
    static constexpr int kTimeStepMs = 15000;
    static constexpr int kShortestGameMs = 15000;
    /// The minutes display has two digits.
    static constexpr int kLongestGameMs = 99 * 60000 + 45000;
    static constexpr int kLowInstrumentNote = 42; // below it the note buttons sound an octave up

    enum class TimerColour { Blue, Amber, Red };

    explicit FretboardMaster(VeltanoSharedData& shared, QWidget* parent = nullptr);
    ~FretboardMaster() override;

    void screenWillAppear() override;
    void screenWillDisappear() override;
    void refresh() override;
    bool processMenuItem(const QString& item) override;

    // ---- Game controls ----
    /// Start, pause or resume.
    void startButtonPushed();
    /// The reset button: stops the game and starts afresh.
    void refreshButtonPushed();
    void addTimeButtonDown();
    void subtractTimeButtonDown();
    /// The note button `index` (0 to 11) pressed.
    void selectNote(int index);
    void notesButtonTouched();
    void notesButtonReleased();
    void gameOptionsButtonPushed();

    // ---- Options ----
    void updateGameOptions(const std::string& key) override;
    void keyChangeCancelled() override;

    // ---- Fretboard reports ----
    void stringSelected(int string, StringButton* button) override;
    void moveCapoPositionFromFretboard(int fret, FretboardModel* fretboard) override;
    /// After a retuning the note buttons name the new open note.
    void updateChordValues() override { labelButtons(); }
    using MainViewController::instrumentSelected;
    void instrumentSelected(const std::string& name, FretboardView* fretboard,
                            bool second) override;
    void updateSettings(SettingsViewController* controller) override;

    /// Where the game's random numbers come from (tests give a fixed sequence).
    void setRandom(std::function<std::uint32_t()> random) { random_ = std::move(random); }

    // ---- What a test or the window reads ----
    bool isStopped() const { return isStopped_; }
    bool isRunning() const { return isRunning_; }
    bool noteRaceMode() const { return noteRaceMode_; }
    int duration() const { return duration_; }
    int timeLeftInMs() const { return timeLeftInMs_; }
    int score() const { return score_; }
    int correct() const { return correct_; }
    int wrong() const { return wrong_; }
    int bestScore() const { return bestScore_; }
    int askedString() const { return string_; }
    int askedFret() const { return fret_; }
    const std::string& currentNote() const { return currentNote_; }
    const std::string& storedKey() const { return storedKey_; }
    bool stringInPlay(int s) const {
        return s >= 0 && s < kMaxStrings && inPlay_[static_cast<std::size_t>(s)];
    }
    TimerColour timerColour() const { return timerColour_; }
    QString timeText() const;
    QString totalTimeText() const;
    const std::vector<std::string>& buttonNames() const { return buttonNames_; }
    QPushButton* noteButton(int index) const {
        return noteButtons_.at(static_cast<std::size_t>(index));
    }
    QPushButton* startButton() const { return startButton_; }
    QPushButton* optionsButton() const { return optionsButton_; }
    QPushButton* rightIndicator() const { return rightAnswerButton_; }
    QPushButton* wrongIndicator() const { return wrongAnswerButton_; }
    Popover* optionsPopover() const { return optionsPopover_; }
    SevenSegmentPanel* scorePanel() const { return scorePanel_; }
    SevenSegmentPanel* timePanel() const { return timePanel_; }

private:
    void buildPanel();
    void configureNoteButtons();
    void labelButtons();
    bool checkEnabled(const std::string& title) const;
    void disableButton(QPushButton* button);
    void enableAllButtons();
    void noteRaceButtonRefresh();
    void glow(QPushButton* button, const char* colour);

    void pause();
    void stop();
    void resetCounters();
    void startTimer();
    void decrementTimer();
    void applyTimeChange();
    void updateTimerText();
    void updateTotalTimeText();
    void updateCounts();

    void selectRandomFretboardNote();
    void selectRandomNoteRaceNote();
    void stringButtonPushed(StringButton* button);
    void checkNoteRaceNote(StringButton& button, int string);
    void clearStrings();
    void clearRaceNoteStrings();
    void checkAvailableString();
    void showDisabledStrings();
    void momentary(QPushButton* indicator);
    /// Runs `step` after `seconds` on the main queue unless the game has moved on by then.
    void later(double seconds, std::function<void()> step);
    std::uint32_t random();
    int maxFret() const;
    int playNote(int note);

    // Game state.
    bool isStopped_ = true;
    bool isRunning_ = false;
    bool noteRaceMode_ = false;
    bool answered_ = false;
    bool hidden_ = false;
    int minutes_ = 1;
    int seconds_ = 0;
    int duration_ = 60000;     // ms
    int timeLeftInMs_ = 60000; // ms
    int timeAtSelection_ = 60000;
    int string_ = 0;
    int fret_ = 0;
    int score_ = 0;
    int correct_ = 0;
    int wrong_ = 0;
    int bestScore_ = 0;
    int referenceNote_ = 0;
    bool lowInstrument_ = false;
    std::string storedKey_;
    std::string currentNote_;
    std::array<bool, kMaxStrings> inPlay_{};
    std::array<bool, kMaxStrings> found_{};
    std::vector<std::string> buttonNames_;
    TimerColour timerColour_ = TimerColour::Blue;
    /// Bumped by pause, stop and leaving: delayed steps of an earlier token do nothing.
    std::uint64_t stepToken_ = 0;
    /// Bumped by each new question: a wrong button's delayed disabling belongs to its question.
    std::uint64_t question_ = 0;
    std::function<std::uint32_t()> random_;
    std::mt19937 engine_{std::random_device{}()};

    // Controls.
    std::array<QPushButton*, kNoteButtons> noteButtons_{};
    SevenSegmentPanel* timePanel_ = nullptr;
    SevenSegmentPanel* correctPanel_ = nullptr;
    SevenSegmentPanel* wrongPanel_ = nullptr;
    SevenSegmentPanel* minutesPanel_ = nullptr;
    SevenSegmentPanel* secondsPanel_ = nullptr;
    SevenSegmentPanel* scorePanel_ = nullptr;
    SevenSegmentPanel* bestPanel_ = nullptr;
    QLabel* timeRemainingLabel_ = nullptr;
    QPushButton* startButton_ = nullptr;
    QPushButton* resetButton_ = nullptr;
    QPushButton* addTimeButton_ = nullptr;
    QPushButton* subtractTimeButton_ = nullptr;
    QPushButton* showNotesButton_ = nullptr;
    QPushButton* optionsButton_ = nullptr;
    QPushButton* rightAnswerButton_ = nullptr;
    QPushButton* wrongAnswerButton_ = nullptr;
    QPointer<Popover> optionsPopover_;
};

} // namespace veltano
