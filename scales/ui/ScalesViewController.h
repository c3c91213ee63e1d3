#pragma once
// The scales screen: a scale in a chosen key laid out on the fretboard in playing positions. The
// picker chooses the key, the scale type and the position; the mode buttons step through the
// scale's modes; the scale plays up or down, once or back and forth, one note per beat of the
// metronome or of the note pulse.

#include "shell/MainViewController.h"
#include "theory/Scale.h"

#include <optional>
#include <string>
#include <vector>

class QLabel;
class QPushButton;

namespace veltano {

class ScaleAndKeyPickerControlView;

class ScalesViewController : public MainViewController {
    Q_OBJECT
public:
    explicit ScalesViewController(VeltanoSharedData& shared, QWidget* parent = nullptr);

    void screenWillAppear() override;
    void screenWillDisappear() override;
    void refresh() override;
    bool processMenuItem(const QString& item) override;

    // ---- Scales ----
    /// Lays out the positions of the selection's key, type and mode on the current instrument.
    void updateScaleValues();
    void setCurrentScale(const Scale& scale);
    /// A key or scale type was chosen: back to the first mode and the first position.
    void selectedNewKey();
    /// The scale's notes from the current mode round, two spaces apart.
    std::string notesOfScaleString(const std::vector<std::string>& notes) const;

    // ---- Modes ----
    void showScaleModesButtonPushed();
    void incrementMode();
    void decrementMode();

    // ---- Playing ----
    void playButtonPushed();
    void reversePlayButtonPushed();
    void stopButtonPushed();
    void toggleRepeat();
    /// A run of the scale ended (upwards, or downwards when `reverse`).
    void endPlayingScale(bool reverse);

    void switchShowNotesMode();

    // ---- Fretboard reports ----
    void moveCapoPositionFromFretboard(int fret, FretboardModel* fretboard) override;
    void updateAfterCapoMove(FretboardModel* fretboard) override;
    /// What the fretboard asks after a capo move or a retuning: the layout again.
    void updateChordValues() override { updateScaleValues(); }
    void updateSettings(SettingsViewController* controller) override;

    // ---- What a test or the window reads ----
    ScaleAndKeyPickerControlView& scalePicker() const { return *scalePicker_; }
    const std::vector<Scale>& currentScaleArray() const { return currentScaleArray_; }
    const std::optional<Scale>& currentScale() const { return currentScale_; }
    int lastNoteOfScaleIndex() const { return lastNoteOfScaleIndex_; }
    bool showScaleModes() const { return showScaleModes_; }
    QString scaleName() const;
    QString scaleNotes() const;
    QString modeText() const;
    QString modeTextLocal() const;
    QPushButton* playButton() const { return playButton_; }
    QPushButton* reversePlayButton() const { return reversePlayButton_; }
    QPushButton* stopButton() const { return stopButton_; }
    QPushButton* repeatButton() const { return repeatButton_; }
    QPushButton* modesButton() const { return showScaleModesButton_; }
    QPushButton* modePlusButton() const { return modeButtonPlus_; }
    QPushButton* modeMinusButton() const { return modeButtonMinus_; }

protected:
    void showOrHideNotes(FretboardModel& fretboard) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildPanel();
    void showScaleModeDetail();
    void displayMode();
    void setMode(int mode);
    void updateScaleNoteText();
    void stopAllPlaying();
    static void highlight(QPushButton* button, bool on);

    std::vector<Scale> currentScaleArray_;
    std::optional<Scale> currentScale_;
    int lastNoteOfScaleIndex_ = -1;
    bool showScaleModes_ = false;

    ScaleAndKeyPickerControlView* scalePicker_ = nullptr;
    QLabel* scaleNameLabel_ = nullptr;
    QLabel* scaleNoteLabel_ = nullptr;
    QLabel* modeLabel_ = nullptr;
    QLabel* modeLabelLocal_ = nullptr;
    QWidget* modeSelection_ = nullptr;
    QPushButton* playButton_ = nullptr;
    QPushButton* reversePlayButton_ = nullptr;
    QPushButton* stopButton_ = nullptr;
    QPushButton* repeatButton_ = nullptr;
    QPushButton* showScaleModesButton_ = nullptr;
    QPushButton* modeButtonPlus_ = nullptr;
    QPushButton* modeButtonMinus_ = nullptr;
    QPushButton* showAllScaleNotesButton_ = nullptr;
    QPushButton* scaleReferenceButton_ = nullptr;
};

} // namespace veltano
