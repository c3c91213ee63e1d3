#pragma once
// The fretboard game: a timed quiz on the notes of the neck. In the standard game a position is
// marked with a question mark and sounded, and the player names it with one of twelve note
// buttons, scoring more the faster the answer comes. In the note race a note is named and the
// player touches it once on every string in play. Correct and wrong answers, the score, the best
// score and the time left show on seven-segment displays; the options popover sets the key, the
// highest fret, the buttons' first note and the mode.
//
// The rules (questions, scoring, the clock, the best score, the race, the step token) are the
// FretboardGame's; this screen shows them and takes the input. The countdown and the short
// delayed steps run on the main queue, each wrapped by the game so that a pause, a stop or
// leaving the screen cancels whatever is still waiting.

#include "game/FretboardGame.h"
#include "game/ui/GameOptionsViewController.h"
#include "shell/MainViewController.h"

#include <QPointer>

#include <array>
#include <cstdint>
#include <functional>
#include <string>

class QLabel;
class QPushButton;

namespace veltano {

class SevenSegmentPanel;
class StringButton;

class FretboardMaster : public MainViewController, public GameOptionsDelegate {
    Q_OBJECT
public:
    static constexpr int kNoteButtons = FretboardGame::kNoteButtons;
    static constexpr int kButtonNoteTagBase = 23233;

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
    void setRandom(std::function<std::uint32_t()> random) { game_.setRandom(std::move(random)); }

    // ---- What a test or the window reads ----
    /// The rules, for reading: the score, the clock, the asked note, the strings in play.
    const FretboardGame& game() const { return game_; }
    const std::string& storedKey() const { return storedKey_; }
    QString timeText() const;
    QString totalTimeText() const;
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
    void glow(QPushButton* button, const char* colour);
    void enableAllButtons();
    void noteRaceButtonRefresh();

    void pause();
    void stop();
    /// The counts and the clock as a new game has them.
    void showCounters();
    void startTimer();
    void decrementTimer();
    void showTimeChange();
    void showTimerColour();
    void updateTimerText();
    void updateTotalTimeText();
    void updateCounts();

    FretboardGame::Neck neck() const;
    void selectRandomFretboardNote();
    void selectRandomNoteRaceNote();
    void stringButtonPushed(StringButton* button);
    void checkNoteRaceNote(StringButton& button, int string);
    void clearStrings();
    void showDisabledStrings();
    void momentary(QPushButton* indicator);
    /// Runs `step` after `seconds` on the main queue unless the game has moved on by then.
    void later(double seconds, std::function<void()> step);
    int playNote(int note);

    FretboardGame game_;
    bool hidden_ = false;
    /// The player's key, given back on leaving: the note race spells by the asked note's key.
    std::string storedKey_;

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
