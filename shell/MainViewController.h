#pragma once
// The tool-screen base, and itself the chord screen. It shows the shared fretboard in its scroll
// area and, below it, the chord picker with the buttons that play, step through and name chords.
// It answers the fretboard's reports (notes touched, the capo moved, strums), the shared menu
// items, the metronome's beats and the note pulse; the other tool screens derive from it and
// override what differs.
//
// Voicings are searched on the chord-calculation queue and come back through the main queue; a
// result for an earlier key, type, capo or instrument is dropped.

#include "fretboard/FretboardController.h"
#include "kit/GenericPopoverViewController.h"
#include "kit/Popover.h"
#include "metronome/ui/MetronomeViewController.h"
#include "shell/FretlightConfigViewController.h"
#include "shell/InstrumentSelectionViewController.h"
#include "shell/SettingsViewController.h"
#include "shell/ToolScreen.h"
#include "theory/Chord.h"
#include "theory/MutableIntArray.h"
#include "tuner/ui/StringTunerPopoverDelegate.h"

#include <QPointer>

#include <atomic>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace veltano {

struct TunerPieces;
class FretboardModel;
class FretboardView;
class InstrumentToolsModel;
class MainViewPickerControlView;

class MainViewController : public ToolScreen,
                           public FretboardController,
                           public InstrumentSelectionPopoverDelegate,
                           public SettingsDelegate,
                           public FretlightConfigDelegate,
                           public MetronomeViewControllerDelegate,
                           public StringTunerPopoverDelegate {
    Q_OBJECT
public:
    static constexpr const char* kCompletedUpdatedChordValues =
        "com.orvanta.CompletedUpdatedChordValues";
    static constexpr const char* kBeat = "com.orvanta.updateBeatNotification";
    static constexpr const char* kPlayNote = "com.orvanta.playNoteNotification";
    static constexpr int kStrumDelayMs = 30;

    explicit MainViewController(VeltanoSharedData& shared, QWidget* parent = nullptr);
    ~MainViewController() override;

    // ---- Life cycle ----
    void screenWillAppear() override;
    void screenWillDisappear() override;
    /// Attaches the fretboard, shows the current instrument and capo and searches the voicings.
    virtual void refresh();

    // ---- Menu ----
    void menuStringItemSelected(const QString& item) override;
    /// The items every tool shares; true when handled.
    bool processMenuItemDefault(const QString& item);
    virtual bool processMenuItem(const QString& item) { return processMenuItemDefault(item); }

    // ---- Playing ----
    /// Sounds the frets per string (-99: not played) as a strum `delayMs` apart (0: together),
    /// from the last string down when `reverse`; echoes the notes to MIDI output when it is on.
    void playNotes(const MutableIntArray& notes, bool reverse, FretboardModel* fretboard,
                   int delayMs) override;
    void playChord(const Chord& chord, bool reverse);
    void showChordOnFretboard(FretboardModel& fretboard, const Chord& chord);
    void newChordSelected(const Chord& chord);

    // ---- Voicings ----
    /// Searches the voicings of the current key and chord type for the current instrument.
    void updateChordValues() override;
    /// Runs queued work until the latest search is applied (tests and benchmarks).
    bool searchPending() const { return searchPending_; }

    // ---- Buttons ----
    void playChordButtonPushed();
    void upButtonPushed();
    void downButtonPushed();
    void homeButtonPushed();
    void majorButtonPushed();
    void minorButtonPushed();
    void updateChordFingering();
    void switchShowNotesMode();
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

    /// A new instrument for the primary fretboard (the instrument popover's answer).
    void instrumentSelected(const std::string& name);
    void instrumentSelected(const std::string& name, FretboardView* fretboard,
                            bool second) override;
    void instrumentSelectionCancelled() override {}
    /// The settings popover closed (OK, Cancel or a reset): show what may have changed.
    void updateSettings(SettingsViewController* controller) override;

    // ---- Popovers ----
    void toggleInstrumentSelection();
    void showSettingsPopover();
    void showInstrumentList();
    /// The Fretlight configuration ("Fretlight Guitar Config"), or closes it when it is up.
    void fretlightConfigButtonPushed();
    void closeFretlightConfigPopover(FretlightConfigViewController* popover) override;
    Popover* fretlightConfigPopover() const { return fretlightPopover_; }
    /// Opens the metronome popover, or closes it when it is up.
    void toggleMetronome();
    Popover* metronomePopover() const { return metronomePopover_; }
    void closeMetronomePopover() override;
    void minimiseMetronomePopover() override;
    bool metronomeRunning() const { return metronomeRunning_; }
    Popover* settingsPopover() const { return settingsPopover_; }
    Popover* instrumentPopover() const { return instrumentPopover_; }
    Popover* instrumentListPopover() const { return listPopover_; }
    /// The tuner in a popover over the window, and the string tuner of the primary fretboard.
    void showTunerPopover();
    void showStringTuningPopover();
    /// The string tuner for one instrument's engine and the fretboard that shows it; OK reports
    /// through `tuneComplete`.
    void presentStringTuner(std::shared_ptr<InstrumentToolsModel> engine, FretboardView* fretboard);
    Popover* tunerPopover() const { return tunerPopover_; }
    Popover* stringTuningPopover() const { return stringTuningPopover_; }
    /// The string tuner's OK: the fretboard and the voicings follow the new tuning.
    void tuneComplete(FretboardView* fretboard, StringTunerPopover* popover,
                      bool modified) override;
    /// What the tuner takes of the shared object (the popover's and the tuner window's).
    static TunerPieces tunerPieces(VeltanoSharedData& shared);
    QPushButton* instrumentButton() const { return instrumentButton_; }
    /// The scale reference grid of the current key and scale type, or closes it when it is up.
    void showScaleTable();
    Popover* scaleTablePopover() const { return scaleTablePopover_; }

    // ---- What a test or the window reads ----
    FretboardView& fretboard() const { return *view_; }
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
    /// A tool screen other than the chords: the fretboard in its scroll area at the top of a
    /// vertical layout (`layout()`), under which the subclass puts its own panel. The chord
    /// controls are made (the base's reports reach them) but stay out of sight; the instrument
    /// button is the subclass's to place.
    MainViewController(VeltanoSharedData& shared, const QString& identifier, const QString& context,
                       QWidget* parent);
    /// What the Fretlight popover and the settings reach of the link.
    FretlightLinkControls fretlightLinkControls();
    /// Beats and the note pulse step the fretboard's queued scale while the screen is in front.
    void observeBeatsAndPulses();
    /// The observers that end when the screen leaves.
    std::vector<NotificationCenter::Token>& observers() { return tokens_; }
    HelpPages helpPages() const;
    void updateNavBar();

    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    /// Label mode of the fretboard for a notes mode: 0 → 1, 1 → 2, 2 → 3.
    int getFretboardDisplayMode() const;
    void setFretboardDisplayMode(FretboardModel& fretboard);
    virtual void showOrHideNotes(FretboardModel& fretboard);
    /// Marks the notes of the selection's scale type in the current key (the natural minor for a
    /// minor type the tables lack); nothing for an unknown type.
    void showOrHideNotesForScale(FretboardModel& fretboard);
    void updateShowNotesMode();
    void configureMenuItemStatus();
    void setUpTransposerButton();
    void setUpChordToneButton();
    /// The transposer or chord-tone option switched on or off on the fretboard and its button.
    void showOption(bool on);
    void chooseChordType(const std::string& name);
    void setChordNoteText(const std::string& text);
    std::shared_ptr<InstrumentToolsModel> engine() const;

    std::shared_ptr<FretboardView> view_;
    QScrollArea* scroll_ = nullptr;
    MainViewPickerControlView* picker_ = nullptr;

private:
    void buildPanel(bool chordPanel);
    void applyVoicings(std::uint64_t generation, std::vector<Chord> voicings);
    void playCurrentChordValues();
    void highlight(QPushButton* button, bool on);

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
    std::uint64_t generation_ = 0;
    bool searchPending_ = false;
    std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);

    // Observers live while the screen is in front.
    std::vector<NotificationCenter::Token> tokens_;

    // Controls.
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
    QPushButton* instrumentButton_ = nullptr;
    QPointer<Popover> settingsPopover_, instrumentPopover_, listPopover_, fretlightPopover_;
    QPointer<Popover> metronomePopover_;
    QPointer<Popover> scaleTablePopover_;
    QPointer<Popover> tunerPopover_, stringTuningPopover_;
    bool metronomeRunning_ = false;
};

} // namespace veltano
