#pragma once
// The tool-screen base: what every tool screen shares. It shows the shared fretboard in a scroll
// area at the top of its layout, makes the instrument button (each screen places it), strums what
// the fretboard asks for, keeps the fretboard's notes mode, handles the menu items every tool has
// and opens the popovers every tool opens (instrument, settings, metronome, tuner, string tuner,
// Fretlight, scale table), and passes the metronome's beats and the note pulse on to a scale being
// played. Each tool screen derives from it and adds its own panel under the fretboard.

#include "core/NotificationNames.h"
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
#include <string>
#include <vector>

class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace veltano {

struct TunerPieces;
class FretboardModel;
class FretboardView;
class InstrumentToolsModel;

class MainViewController : public ToolScreen,
                           public FretboardController,
                           public InstrumentSelectionPopoverDelegate,
                           public SettingsDelegate,
                           public FretlightConfigDelegate,
                           public MetronomeViewControllerDelegate,
                           public StringTunerPopoverDelegate {
    Q_OBJECT
public:
    static constexpr int kStrumDelayMs = 30;

    ~MainViewController() override;

    // ---- Life cycle ----
    /// Takes the shared context, listens (`observeWhileInFront`), refreshes and sets the menus.
    void screenWillAppear() override;
    /// Stops listening and gives the menus back.
    void screenWillDisappear() override;
    /// Attaches the fretboard and shows what the screen shows for the current selection.
    virtual void refresh() = 0;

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
    /// Strums a voicing on the primary fretboard and shows it (or its chord tones when that
    /// option is on).
    void playChord(const Chord& chord, bool reverse);
    /// The voicing's fingers or notes on a fretboard, as the fingering setting says.
    void showChordOnFretboard(FretboardModel& fretboard, const Chord& chord);

    // ---- Shared choices ----
    /// Fingers or note names for the voicings shown.
    virtual void updateChordFingering();
    /// Key notes, all notes or none on the neck, in turn.
    virtual void switchShowNotesMode();

    // ---- Fretboard reports ----
    /// The capo moved on the fretboard: the selection follows; a chord-tone view ends.
    void moveCapoPositionFromFretboard(int fret, FretboardModel* fretboard) override;

    /// A new instrument for the primary fretboard (the instrument popover's answer).
    virtual void instrumentSelected(const std::string& name);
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
    /// The string tuner's OK: the fretboard and what the screen shows follow the new tuning.
    void tuneComplete(FretboardView* fretboard, StringTunerPopover* popover,
                      bool modified) override;
    /// What the tuner takes of the shared object (the popover's and the tuner window's).
    static TunerPieces tunerPieces(VeltanoSharedData& shared);
    /// The button that opens the instrument popover, made when a screen first asks for it: a
    /// screen that places none has none.
    QPushButton* instrumentButton();
    /// The scale reference grid of the current key and scale type, or closes it when it is up.
    void showScaleTable();
    Popover* scaleTablePopover() const { return scaleTablePopover_; }

    // ---- What a test or the window reads ----
    FretboardView& fretboard() const { return *view_; }

protected:
    /// The fretboard in its scroll area at the top of a vertical layout (`layout()`), under which
    /// the screen puts its own panel and places the instrument button if it has one.
    MainViewController(VeltanoSharedData& shared, const QString& identifier, const QString& context,
                       QWidget* parent);
    /// What the screen listens to while it is in front; called as it appears, before `refresh`.
    /// Tokens go to `observers()`.
    virtual void observeWhileInFront() {}
    /// A popover that listens or sounds (the tuner, the metronome, the settings, the instrument
    /// chooser) is opening over the screen: a screen that is playing something pauses it.
    virtual void coveredByPopover() {}
    /// What the Fretlight popover and the settings reach of the link.
    FretlightLinkControls fretlightLinkControls();
    /// Beats and the note pulse step the fretboard's queued scale while the screen is in front.
    void observeBeatsAndPulses();
    /// The observers that end when the screen leaves.
    std::vector<NotificationCenter::Token>& observers() { return tokens_; }
    HelpPages helpPages() const;
    void updateNavBar();

    /// Label mode of the fretboard for a notes mode: 0 → 1, 1 → 2, 2 → 3.
    int getFretboardDisplayMode() const;
    void setFretboardDisplayMode(FretboardModel& fretboard);
    /// Marks the notes of the current key and chord type on the fretboard.
    virtual void showOrHideNotes(FretboardModel& fretboard);
    /// Marks the notes of the selection's scale type in the current key (the natural minor for a
    /// minor type the tables lack); nothing for an unknown type.
    void showOrHideNotesForScale(FretboardModel& fretboard);
    /// The notes mode's menu title.
    void updateShowNotesMode();
    void configureMenuItemStatus();
    std::shared_ptr<InstrumentToolsModel> engine() const;
    /// Checks or clears a toggle button of the screen's panel.
    static void highlight(QPushButton* button, bool on);

    std::shared_ptr<FretboardView> view_;
    QScrollArea* scroll_ = nullptr;

private:
    std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
    // Observers live while the screen is in front.
    std::vector<NotificationCenter::Token> tokens_;

    QPushButton* instrumentButton_ = nullptr;
    QPointer<Popover> settingsPopover_, instrumentPopover_, listPopover_, fretlightPopover_;
    QPointer<Popover> metronomePopover_;
    QPointer<Popover> scaleTablePopover_;
    QPointer<Popover> tunerPopover_, stringTuningPopover_;
    bool metronomeRunning_ = false;
};

} // namespace veltano
