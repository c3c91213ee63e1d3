#pragma once
// The fretboard game's options popover: the key, the highest fret of the standard game, the note
// the twelve note buttons start on, and four switches (note race, limit to the key's scale,
// one-handed buttons, sharps and flats on the neck). OK stores the choices and hands the key to
// the game; Cancel drops them. The highest fret is stored at each press of its buttons.

#include "kit/GenericPopoverViewController.h"

#include <string>
#include <vector>

class QLabel;
class QPushButton;

namespace veltano {

class BundleTables;
class InstrumentToolsModel;
class Selection;
class Settings;

/// The game screen that opened the options.
class GameOptionsDelegate {
public:
    virtual ~GameOptionsDelegate() = default;
    virtual void updateGameOptions(const std::string& key) = 0;
    virtual void keyChangeCancelled() = 0;
};

class GameOptionsViewController : public GenericPopoverViewController {
    Q_OBJECT
public:
    static constexpr int kLowestMaxFret = 1;
    static constexpr int kHighestMaxFret = 20;

    GameOptionsViewController(const BundleTables& tables, Settings& settings,
                              const Selection& selection, const InstrumentToolsModel& model,
                              HelpPages help, QWidget* parent = nullptr);

    void setDelegate(GameOptionsDelegate* delegate) { delegate_ = delegate; }

    const std::string& key() const { return key_; }
    int noteCounter() const { return noteCounter_; }
    int startNoteOffset() const { return startNoteOffset_; }
    const std::string& startNote() const { return startNote_; }
    bool noteRaceMode() const { return noteRaceMode_; }
    bool limitToScale() const { return limitToScale_; }
    bool oneHandedMode() const { return oneHandedMode_; }
    bool showSharpFlatNotes() const { return showSharpFlatNotes_; }

    QLabel* keyLabel() const { return keyLabel_; }
    QLabel* startNoteLabel() const { return startNoteLabel_; }
    QLabel* maxFretLabel() const { return maxFretLabel_; }
    QPushButton* noteRaceButton() const { return noteRaceButton_; }
    QPushButton* limitToScaleButton() const { return limitButton_; }

public Q_SLOTS:
    void advanceNoteButtonPushed();
    void rewindNoteButtonPushed();
    void advanceStartNoteButtonPushed();
    void rewindStartNoteButtonPushed();
    void advanceMaxFretButtonPushed();
    void lowerMaxFretButtonPushed();
    void noteRaceModePushed();
    void limitToScaleButtonPushed();
    void oneHandedModeButtonPushed();
    void showSharpFlatButtonPushed();
    void okButtonPushed() override;
    void cancelButtonPushed() override;

private:
    void updateNote();
    void updateStartNote();
    void showMaxFret();
    void showSwitches();

    GameOptionsDelegate* delegate_ = nullptr;
    Settings& settings_;
    const InstrumentToolsModel& model_;
    std::vector<std::string> noteNames_;
    int noteCounter_ = 0;
    std::string key_;
    std::string chordType_;
    int startNoteOffset_ = 0;
    std::string startNote_;
    bool noteRaceMode_ = false;
    bool limitToScale_ = false;
    bool oneHandedMode_ = false;
    bool showSharpFlatNotes_ = false;

    QLabel* keyLabel_;
    QLabel* startNoteLabel_;
    QLabel* maxFretLabel_;
    QPushButton* noteRaceButton_;
    QPushButton* limitButton_;
    QPushButton* oneHandedButton_;
    QPushButton* sharpFlatButton_;
};

} // namespace veltano
