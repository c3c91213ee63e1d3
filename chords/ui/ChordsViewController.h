#pragma once
// The chord screen ("ChordsVC"): under the shared fretboard, the chord picker (key, chord type,
// voicing diagrams) with the buttons that play, step through and name chords, the chord tones or
// transposer option, and Chord Detective, which names the notes touched on the fretboard or held
// on the keyboard.
//
// Voicings are searched on the chord-calculation queue and come back through the main queue; a
// result for an earlier key, type, capo or instrument is dropped.

#include "core/NotificationNames.h"
#include "platform/BackgroundSearch.h"
#include "shell/MainViewController.h"
#include "theory/Chord.h"
#include "theory/MutableIntArray.h"

#include <optional>
#include <string>
#include <vector>

class QLabel;
class QPushButton;

namespace veltano {

class MainViewPickerControlView;

class ChordsViewController : public MainViewController {
    Q_OBJECT
public:
    explicit ChordsViewController(VeltanoSharedData& shared, QWidget* parent = nullptr);
    ~ChordsViewController() override;

    // ---- Life cycle ----
    void screenWillAppear() override;
    void screenWillDisappear() override;
    /// Attaches the fretboard, shows the current instrument and capo and searches the voicings.
    void refresh() override;

    // ---- Voicings ----
    /// Searches the voicings of the current key and chord type for the current instrument.
    void updateChordValues() override;
    /// A search whose voicings have not landed yet.
    bool searchPending() const { return search_.pending(); }
    void newChordSelected(const Chord& chord);

    // ---- Buttons ----
    void playChordButtonPushed();
    void upButtonPushed();
    void downButtonPushed();
    void homeButtonPushed();
    void majorButtonPushed();
    void minorButtonPushed();
    void updateChordFingering() override;
    void switchShowNotesMode() override;
    void togglechordTransposerAndToneButton();
    void toggleNoteDetectionMode();
    void changeOctave(int by);

    // ---- Fretboard reports ----
    void selectedNoteOnFretboard(int string, int note) override;
    void moveCapoPositionFromFretboard(int fret, FretboardModel* fretboard) override;
    void updateAfterCapoMove(FretboardModel* fretboard) override;
    void setChordDetectorText(const std::string& text) override;
    void keyBoardKeyDown(PianoKey* key) override;
    void keyBoardKeyUp(PianoKey* key) override;

    // ---- Chord Detective ----
    void setupChordDetection();
    std::string detectChord();
    void detectKeyboardChord();
    void updateChordDetectorText();
    void updateTransposerStatus();

    using MainViewController::instrumentSelected;
    /// A new instrument ends Chord Detective first.
    void instrumentSelected(const std::string& name) override;

    // ---- What a test or the window reads ----
    MainViewPickerControlView& picker() const { return *picker_; }
    bool chordDetectorOn() const { return chordDetectorOn_; }
    bool chordTransposeOptionEnabled() const { return chordTransposeOptionEnabled_; }
    const std::optional<Chord>& currentChord() const { return currentChord_; }
    const MutableIntArray& selectedFrets() const { return selectedFrets_; }
    const std::vector<Chord>& currentChordArray() const { return currentChordArray_; }
    const std::string& detectedChordKey() const { return detectedChordKey_; }
    const std::string& detectedChordType() const { return detectedChordType_; }
    int octave() const { return octave_; }
    QString detectiveText() const;
    QString noteDetailsText() const;
    QString optionsCaption() const;
    QString selectorCaption() const;

protected:
    void observeWhileInFront() override;
    void showOrHideNotes(FretboardModel& fretboard) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildPanel();
    void applyVoicings(std::vector<Chord> voicings);
    void playCurrentChordValues();
    void setUpTransposerButton();
    void setUpChordToneButton();
    /// The transposer or chord-tone option switched on or off on the fretboard and its button.
    void showOption(bool on);
    void chooseChordType(const std::string& name);
    void setChordNoteText(const std::string& text);

    // Screen state.
    std::optional<Chord> currentChord_;
    std::vector<Chord> currentChordArray_;
    int octave_ = 0;
    bool viewFullyRendered_ = false;
    bool chordTransposeOptionEnabled_ = false;
    bool chordDetectorOn_ = false;
    /// Fret per string of the chord played or detected; -99: string not played.
    MutableIntArray selectedFrets_ = MutableIntArray::filled(12, -99);
    std::vector<int> selectedKeys_; // piano keys held, in the order pressed
    std::string detectedChordKey_, detectedChordType_;
    BackgroundSearch search_;

    // Controls.
    MainViewPickerControlView* picker_ = nullptr;
    QLabel* detectiveLabel_ = nullptr;
    QLabel* noteDetailsLabel_ = nullptr;
    QLabel* selectorCaption_ = nullptr;
    QLabel* optionsCaption_ = nullptr;
    QPushButton* playButton_ = nullptr;
    QPushButton* upButton_ = nullptr;
    QPushButton* downButton_ = nullptr;
    QPushButton* homeButton_ = nullptr;
    QPushButton* majorButton_ = nullptr;
    QPushButton* minorButton_ = nullptr;
    QPushButton* transposerButton_ = nullptr;
    QPushButton* detectiveButton_ = nullptr;
    QPushButton* fingeringButton_ = nullptr;
    QPushButton* notesButton_ = nullptr;
    QPushButton* octaveDown_ = nullptr;
    QPushButton* octaveUp_ = nullptr;
};

} // namespace veltano
