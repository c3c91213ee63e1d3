#pragma once
// The note finder: where the notes of a scale in a key lie on the neck, one colour per scale
// degree. Seven degree buttons (the root and degrees 2 to 7) choose which degrees are shown; quick
// choices show the core triad, every degree, the major or the minor scale; a toggle shows degree
// numbers instead of note names. Which degrees are shown is kept in the settings.

#include "shell/MainViewController.h"
#include "theory/NoteFinderNotes.h"

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QLabel;
class QPushButton;

namespace veltano {

class ScaleAndKeyOnlyPickerView;

class NoteFinderViewController : public MainViewController {
    Q_OBJECT
public:
    static constexpr int kButtons = NoteFinderNotes::kButtons;
    static constexpr int kFirstButtonTag = 1070;

    explicit NoteFinderViewController(VeltanoSharedData& shared, QWidget* parent = nullptr);

    void screenWillAppear() override;
    void screenWillDisappear() override;
    void refresh() override;
    bool processMenuItem(const QString& item) override;

    /// Lays the scale's notes out on the seven buttons and draws the shown ones on the neck.
    void updateNotes();
    /// A key or scale type was chosen on the picker.
    void selectedNewKey();

    // ---- Buttons ----
    /// Shows or hides the degree of button `k` (0: the root).
    void viewButtonSelected(int k);
    void coreButtonSelected();
    void allViewButtonSelected();
    void majorButtonPushed();
    void minorButtonPushed();
    /// Note names or degree numbers on the neck.
    void changeNoteDisplayMode();

    /// Degree text and note name per button for the scale's notes (degree, name) in order: each
    /// note on the button of its degree number, the second of a flat and a natural of one degree
    /// on the next button; a note without a degree number, or with no button left, has none.
    struct ButtonLayout {
        std::array<std::string, kButtons> degrees;
        std::array<std::string, kButtons> names;
    };
    static ButtonLayout
    assignButtons(const std::vector<std::pair<std::string, std::string>>& notes);

    // ---- The show flags, as kept in the settings ----
    int calculateMapInt() const;
    void restoreMapFromSettings();

    /// What the fretboard asks after a capo move or a retuning: the layout again.
    void updateChordValues() override { updateNotes(); }
    void moveCapoPositionFromFretboard(int fret, FretboardModel* fretboard) override;
    void updateAfterCapoMove(FretboardModel* fretboard) override;

    // ---- What a test or the window reads ----
    bool shown(int k) const { return k >= 0 && k < kButtons && show_[static_cast<std::size_t>(k)]; }
    /// The scale position button `k` stands for; -1 when it is empty.
    int reference(int k) const {
        return k >= 0 && k < kButtons ? reference_[static_cast<std::size_t>(k)] : -1;
    }
    const std::string& buttonName(int k) const {
        return buttonNames_.at(static_cast<std::size_t>(k));
    }
    const std::string& buttonDegree(int k) const {
        return buttonDegrees_.at(static_cast<std::size_t>(k));
    }
    QPushButton* degreeButton(int k) const {
        return degreeButtons_.at(static_cast<std::size_t>(k));
    }
    QPushButton* allButton() const { return allButton_; }
    QPushButton* coreButton() const { return coreButton_; }
    QPushButton* displayModeButton() const { return displayModeButton_; }
    ScaleAndKeyOnlyPickerView& keyPicker() const { return *picker_; }
    const NoteFinderNotes& notes() const { return notes_; }
    QString keyText() const;
    QString scaleNotesText() const;

protected:
    void showOrHideNotes(FretboardModel& fretboard) override;

private:
    void buildPanel();
    void updateButtonHighlights();
    void setNoteViewFlags();
    void chooseScaleType(const std::string& type);

    std::array<bool, kButtons> show_{true, false, false, false, false, false, false};
    std::array<int, kButtons> reference_{-1, -1, -1, -1, -1, -1, -1};
    std::array<std::string, kButtons> buttonNames_;
    std::array<std::string, kButtons> buttonDegrees_;
    NoteFinderNotes notes_;
    std::shared_ptr<const ScaleDefinition> scaleDefinition_;
    bool allOn_ = false;

    ScaleAndKeyOnlyPickerView* picker_ = nullptr;
    std::array<QPushButton*, kButtons> degreeButtons_{};
    std::array<QLabel*, kButtons> degreeLabels_{};
    QPushButton* coreButton_ = nullptr;
    QPushButton* allButton_ = nullptr;
    QPushButton* majorButton_ = nullptr;
    QPushButton* minorButton_ = nullptr;
    QPushButton* displayModeButton_ = nullptr;
    QLabel* keyLabel_ = nullptr;
    QLabel* scaleNotesLabel_ = nullptr;
};

} // namespace veltano
