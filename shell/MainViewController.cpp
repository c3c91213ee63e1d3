/*
 * Gives every tool screen a fretboard view in a scroll area. That view is the shared one when it
 * exists, or one the screen builds for itself. The screen strums chords and per-string fret arrays
 * on a fretboard model, and keeps the notes-display mode and the menu check marks in step with the
 * shared settings. It also opens the popovers that all tools share, and a second request for any
 * of them while it is up cancels it instead of opening another. screenWillAppear clears and
 * re-registers the notification observers, whose tokens live in tokens_, and screenWillDisappear
 * clears them again. The destructor lowers the shared alive_ flag, so main-queue tasks posted by
 * the beat observers do nothing once the screen is gone.
 */
#include "shell/MainViewController.h"
#include "core/NotificationNames.h"

#include "audio/AudioController.h"
#include "core/FretlightMirror.h"
#include "core/MenuController.h"
#include "core/VeltanoSharedData.h"
#include "fretboard/FretboardServices.h"
#include "fretboard/FretboardView.h"
#include "fretlight/FretlightLinkStatus.h"
#include "kit/PanelControls.h"
#include "kit/Popover.h"
#include "metronome/MetronomeServices.h"
#include "platform/QtText.h"
#include "shell/AppDelegate.h"
#include "shell/InstrumentListViewController.h"
#include "shell/ScaleTable.h"
#include "tuner/ui/FreqViewController.h"
#include "tuner/ui/StringTunerPopover.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace veltano {

MainViewController::MainViewController(VeltanoSharedData& shared, const QString& identifier,
                                       const QString& context, QWidget* parent)
    : ToolScreen(shared, identifier, context, parent) {
    // Every other method dereferences view_ without a check, so the constructor must leave it
    // non-null, and the fallback below makes sure of that.
    view_ = fretboardView(shared);
    if (!view_) {
        // Without the shared views (a screen shown on its own) the screen keeps a fretboard of
        // its own.
        view_ = std::make_shared<FretboardView>(shared, shared.currentInstrument());
    }
    // The scroll area is a Qt child of the screen. Its minimum height leaves the full fretboard
    // height visible plus a 20-pixel margin.
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("fretboardScroll"));
    scroll_->setMinimumHeight(static_cast<int>(VeltanoSharedData::fretboardHeight()) + 20);
    // Constructing the layout with this installs it as the screen's layout, so the scroll area is
    // its first item and a subclass's panel goes beneath it.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(scroll_);

    // A switched-on option reads at a glance: the selected colour fills its button.
    setStyleSheet(
        QStringLiteral("QPushButton:checked { background-color: rgb(60, 132, 249); color: white; "
                       "border: 1px solid rgb(120, 170, 255); border-radius: 3px; }"));
}

MainViewController::~MainViewController() {
    *alive_ = false;
    tokens_.clear();
    // The panel's delegate is cleared before the dismiss, so the metronome panel cannot call back
    // into a screen that is being destroyed.
    if (metronomePopover_) {
        // The metronome plays on; its popover no longer reports to this screen.
        if (auto* panel = qobject_cast<MetronomeViewController*>(metronomePopover_->panel())) {
            panel->setDelegate(nullptr);
        }
        metronomePopover_->dismiss();
    }
    // The fretboard view may be shared with other screens, so the model is detached only if this
    // screen is the one registered as its view controller.
    if (view_ && view_->model().viewController() == this) {
        view_->model().setViewController(nullptr);
    }
    // takeWidget removes the view from the scroll area without deleting it. This keeps the scroll
    // area's destruction from deleting a view that the shared_ptr still owns.
    if (scroll_ && scroll_->widget() == view_.get()) {
        scroll_->takeWidget();
    }
}

QPushButton* MainViewController::instrumentButton() {
    // The button is made on first request, so instrumentButton_ stays null on screens that never
    // ask for it. updateNavBar and the Fretlight anchor check for that.
    if (!instrumentButton_) {
        instrumentButton_ = makeButton(QString(), tr("Choose the instrument and its sound"), this);
        instrumentButton_->setObjectName(QStringLiteral("instrumentButton"));
        connect(instrumentButton_, &QPushButton::clicked, this,
                [this] { toggleInstrumentSelection(); });
    }
    return instrumentButton_;
}

std::shared_ptr<InstrumentToolsModel> MainViewController::engine() const {
    // Returns the engine for the instrument the primary fretboard shows, which is not necessarily
    // shared_.currentInstrument().
    return shared_.engines().engine(view_->model().instrument());
}

// ---- Life cycle ----

void MainViewController::screenWillAppear() {
    ToolScreen::screenWillAppear();
    shared_.selection().setChordTransposerOptionSelected(false);
    view_->model().setupNoteSelectionMode(false);
    // Tokens are cleared before observing again, so a screen that reappears never holds duplicate
    // observers.
    tokens_.clear();
    observeWhileInFront();
    refresh();
    // The menu data is set before the check states are configured and updateMenus is called, so
    // the rebuilt menus show the current check marks.
    MenuController::shared().setMenuData({{"Fretboard", {"Chord Fingering"}}});
    configureMenuItemStatus();
    MenuController::shared().updateMenus();
}

void MainViewController::observeBeatsAndPulses() {
    // The posted task runs only if the QPointer still points at the screen and alive_ is still
    // true. The QPointer alone would not cover the part of destruction that runs before QObject's
    // own destructor.
    QPointer<MainViewController> self(this);
    auto& center = shared_.notifications();
    // Beats and pulses arrive on other threads; the next scale note is a main-thread matter.
    auto nextNote = [self, alive = alive_, &shared = shared_] {
        shared.queues().main().post([self, alive] {
            if (*alive && self) {
                self->view_->model().playNextNoteDirection();
            }
        });
    };
    // A beat whose object is an int equal to 3 is ignored. Any other tick value, or an object that
    // is not an int, steps the scale.
    tokens_.push_back(center.addObserver(notify::kBeat, [nextNote](const Notification& n) {
        const auto* tick = std::any_cast<int>(&n.object);
        if (!tick || *tick != 3) {
            nextNote();
        }
    }));
    // While the metronome plays, its beats pace the scale instead of the pulse.
    std::weak_ptr<MetronomeModel> metronome = sharedMetronome(shared_);
    tokens_.push_back(
        center.addObserver(notify::kPlayNote, [nextNote, metronome](const Notification&) {
            const auto m = metronome.lock();
            if (!m || !m->playing()) {
                nextNote();
            }
        }));
}

void MainViewController::screenWillDisappear() {
    ToolScreen::screenWillDisappear();
    // Clearing the tokens removes every observer registered while the screen was in front,
    // including the beat and pulse ones.
    tokens_.clear();
    // Undoes the menu data that screenWillAppear installed.
    MenuController::shared().reverseChanges();
    shared_.selection().setChordToneOptionSelected(false);
}

// ---- Playing ----

void MainViewController::playChord(const Chord& chord, bool reverse) {
    FretboardModel& board = view_->model();
    // With kStrumDelayMs at 30, six strings start at 0, 30, 60, 90, 120 and 150 ms. A muted string
    // still uses its slot.
    playNotes(chord.notes(), reverse, &board, kStrumDelayMs);
    if (shared_.selection().chordToneOptionSelected()) {
        // The chord-tone view is shown only when the chord has a definition and the engine finds a
        // tone for it. Otherwise the board shows no new marking.
        if (const auto definition = chord.chordDefinition()) {
            if (const auto tone = engine()->chordToneForNote(
                    chord.keyNote(), definition->name(),
                    shared_.getChordTypeDefinition(definition->name()))) {
                board.showChordTone(*tone);
            }
        }
    } else {
        showChordOnFretboard(board, chord);
    }
    board.resetOrigin();
}

void MainViewController::showChordOnFretboard(FretboardModel& fretboard, const Chord& chord) {
    if (shared_.showChordFingering()) {
        fretboard.showFingerPositions(chord);
    } else {
        fretboard.showNotePositions(&chord);
    }
}

void MainViewController::playNotes(const MutableIntArray& notes, bool reverse,
                                   FretboardModel* fretboard, int delayMs) {
    if (!fretboard) {
        return;
    }
    const auto sound = fretboard->sound();
    const std::string instrument = fretboard->instrument();
    const auto model = shared_.engines().engine(instrument);
    const bool piano = instrument == "Piano";
    const bool midi = shared_.settings().midiMode();
    const int count = notes.count();
    int first = -1; // the first note that sounds, which the MIDI echo folds the others towards
    std::vector<int> echo;
    for (int i = 0; i < count; ++i) {
        // In reverse the strings are walked from the last one down. The delay is still based on i,
        // so the last string sounds first.
        const int s = reverse ? count - 1 - i : i;
        // Entries beyond the fretboard's string count are skipped, but i still advances, so later
        // strings keep their strum slots.
        if (s >= fretboard->numberOfStrings()) {
            continue;
        }
        // The fret is read as a signed byte. Any value at or below kNotPlayed counts as a muted
        // string, and the button for that string shows its not-used image.
        const auto f = static_cast<std::int8_t>(notes.intAtIndexWithIndex(s));
        int note = FretboardModel::kNotPlayed;
        if (f <= FretboardModel::kNotPlayed) {
            fretboard->assignStringButtonNotUsedImage(s);
        } else {
            // The sounding pitch is the string's reference note plus the fret, so reference 40 at
            // fret 3 gives 43.
            note = model->actualStringReferenceNote(s) + f;
        }
        // A muted string takes its turn in the strum but sounds nothing, nor does a note outside
        // MIDI's range.
        if (note >= 0 && note <= 127) {
            if (first < 0) {
                first = note;
            }
            if (sound) {
                // With a positive delay, each note is scheduled i × delayMs after the start. With
                // zero or less, it plays at once.
                if (delayMs > 0) {
                    sound->scheduleNotetoBePlayed(
                        instrument, NoteToBePlayed(note, s, fretboard->handle(), nullptr),
                        i * delayMs);
                } else {
                    sound->playSoundByNote(instrument, note);
                }
            }
            // A piano lights its key. Other instruments animate the string here only when all
            // strings play together.
            if (piano) {
                fretboard->playKeyboardNote(note);
            } else if (delayMs <= 0) {
                fretboard->strumString(s);
            }
            if (midi) {
                // Each MIDI note is folded to within 11 semitones above the first sounding note,
                // and in reverse it is also raised from more than 11 below. For example, with
                // first = 40, a note of 64 becomes 52 and then 40, a duplicate that is dropped,
                // while 59 becomes 47 and is kept.
                int n = note;
                if (reverse) {
                    while (n < first - 11) {
                        n += 12;
                    }
                }
                while (n > first + 11) {
                    n -= 12;
                }
                if (std::find(echo.begin(), echo.end(), n) == echo.end()) {
                    echo.push_back(n);
                }
            }
        }
        // Every string in range gets an entry: kNotPlayed when muted, otherwise the computed note,
        // even one outside 0–127.
        fretboard->selectedNotes().setIntAtIndexWithIndex(s, note);
    }
    // The MIDI echo goes out after the loop, all at once and without the strum delay, and only
    // when the fretboard has a sound object.
    if (sound) {
        for (int n : echo) {
            sound->playNoteToMidi(n);
        }
    }
}

// ---- Shared choices ----

void MainViewController::updateChordFingering() {
    // Only the shared flag and the menu check change here. The chord already on the board is
    // redrawn only when it is shown again.
    shared_.setShowChordFingering(!shared_.showChordFingering());
    configureMenuItemStatus();
}

void MainViewController::switchShowNotesMode() {
    Settings& settings = shared_.settings();
    // Cycles the notes mode 0 → 1 → 2 → 0. The menu title, the fretboard label mode and the check
    // marks then follow the new value.
    settings.setShowNotesMode((settings.showNotesMode() + 1) % 3);
    updateShowNotesMode();
    setFretboardDisplayMode(view_->model());
    configureMenuItemStatus();
}

void MainViewController::highlight(QPushButton* button, bool on) {
    if (button) {
        button->setChecked(on);
    }
}

// ---- Notes on the fretboard ----

int MainViewController::getFretboardDisplayMode() const {
    const int mode = shared_.settings().showNotesMode();
    // Modes 0–2 map to 1–3. Any stored value outside that range gives 0.
    return mode >= 0 && mode <= 2 ? mode + 1 : 0;
}

void MainViewController::setFretboardDisplayMode(FretboardModel& fretboard) {
    const int mode = getFretboardDisplayMode();
    // The board is cleared and marked again only when the mode actually changes, so a repeated
    // call does nothing.
    if (fretboard.clearFretboardMode() != mode) {
        fretboard.setClearFretboardMode(mode);
        fretboard.clearFretboardButtonStatus();
        showOrHideNotes(fretboard);
    }
}

void MainViewController::showOrHideNotes(FretboardModel& fretboard) {
    // Nothing is marked when the current chord type has no raw definition in the tables.
    if (const auto definition =
            shared_.tables().chordTypeDefinitionsRaw().find(shared_.chordType())) {
        fretboard.showButtonsScaleDef(shared_.currentKey(), **definition, false);
    }
}

void MainViewController::showOrHideNotesForScale(FretboardModel& fretboard) {
    const std::string type = shared_.selection().scaleType();
    std::shared_ptr<const ChordDefinition> definition = shared_.getScaleDefinition(type);
    // The natural-minor fallback is used only when the type has no definition and contains the
    // translated word "Minor". Any other unknown type marks nothing.
    if (!definition && type.find(shared_.tr("Minor")) != std::string::npos) {
        fretboard.showButtonsScaleDef(shared_.currentKey(), shared_.tables().minorIntervalsRaw(),
                                      true);
        return;
    }
    if (definition) {
        fretboard.showButtonsScaleDef(shared_.currentKey(), *definition, true);
    }
}

void MainViewController::updateShowNotesMode() {
    static const char* const kTitles[] = {"Show Key Fretboard Notes", "Show All Fretboard Notes",
                                          "Hide General Fretboard Notes"};
    // The clamp keeps the index within the three titles, so a stored value of 5 shows the third
    // title and −1 shows the first.
    const int mode = std::clamp(shared_.settings().showNotesMode(), 0, 2);
    MenuController::shared().setTitleForCategory("Fretboard", "Fretboard Notes",
                                                 shared_.tr(kTitles[mode]));
}

void MainViewController::configureMenuItemStatus() {
    MenuController& menu = MenuController::shared();
    menu.setCheckedForCategory("Fretboard", "Chord Fingering", shared_.showChordFingering());
    menu.setCheckedForCategory("Fretboard", "Capo", view_->model().capoVisible());
    // The item is checked for any mode above 0, and its status carries the raw mode value.
    menu.setCheckedForCategory("Fretboard", "Fretboard Notes",
                               shared_.settings().showNotesMode() > 0);
    menu.setStatusForCategory("Fretboard", "Fretboard Notes", shared_.settings().showNotesMode());
    menu.setCheckedForCategory("Fretboard", "Metromome", metronomeRunning_);
}

// ---- Fretboard reports ----

void MainViewController::moveCapoPositionFromFretboard(int fret, FretboardModel*) {
    shared_.setCapoPosition(fret);
    // A negative fret leaves the chord-tone option as it was.
    if (fret >= 0) {
        shared_.selection().setChordToneOptionSelected(false);
    }
    configureMenuItemStatus();
}

// ---- Menu ----

void MainViewController::menuStringItemSelected(const QString& item) {
    // The subclass's processMenuItem gets the first chance. Only items it leaves unhandled reach
    // ToolScreen.
    if (!processMenuItem(item)) {
        ToolScreen::menuStringItemSelected(item);
    }
}

bool MainViewController::processMenuItemDefault(const QString& item) {
    if (item == QLatin1String("Capo")) {
        view_->model().toggleCapo(std::nullopt);
        configureMenuItemStatus();
        return true;
    }
    if (item == QLatin1String("Chord Fingering")) {
        updateChordFingering();
        return true;
    }
    if (item == QLatin1String("Fretboard Notes")) {
        switchShowNotesMode();
        return true;
    }
    if (item == QLatin1String("Settings")) {
        showSettingsPopover();
        return true;
    }
    if (item == QLatin1String("Instrument List Selection")) {
        showInstrumentList();
        return true;
    }
    if (item == QLatin1String("Fretlight Guitar Config")) {
        fretlightConfigButtonPushed();
        return true;
    }
    // Without a shared metronome the item falls through to false, so ToolScreen receives it
    // instead.
    if (item == QLatin1String("Metromome") && sharedMetronome(shared_)) {
        toggleMetronome();
        return true;
    }
    if (item == QLatin1String("Scale Table")) {
        showScaleTable();
        return true;
    }
    if (item == QLatin1String("Instrument Tuner")) {
        showTunerPopover();
        return true;
    }
    if (item == QLatin1String("String Tuning")) {
        showStringTuningPopover();
        return true;
    }
    // Silence Notes counts as handled even when the fretboard has no sound object to clear.
    if (item == QLatin1String("Silence Notes")) {
        if (auto sound = view_->model().sound()) {
            sound->clearTimers(view_->model().instrument());
        }
        return true;
    }
    return false;
}

// ---- Popovers ----

HelpPages MainViewController::helpPages() const {
    HelpPages help;
    VeltanoSharedData* shared = &shared_;
    // The lambda captures the shared data by pointer, not the screen.
    help.pageFile = [shared](const QString& page) {
        return AppDelegate::helpPageFile(*shared, page);
    };
    return help;
}

void MainViewController::toggleMetronome() {
    if (metronomePopover_) {
        metronomePopover_->cancel();
        return;
    }
    auto model = sharedMetronome(shared_);
    if (!model) {
        return;
    }
    // Subclasses pause whatever they play before the metronome popover opens.
    coveredByPopover();
    MetronomeScreenServices services = metronomeScreenServices(shared_, helpPages());
    // Opening the window dismisses the popover first. The metronome model keeps playing in the
    // auxiliary window.
    services.openWindow = [this] {
        if (metronomePopover_) {
            metronomePopover_->dismiss(); // the window takes over; the metronome plays on
        }
        if (AppDelegate* app = AppDelegate::current()) {
            app->auxiliaryWindows().show(AuxiliaryWindows::Kind::Metronome);
        }
    };
    auto* panel = new MetronomeViewController(model, shared_.notifications(), std::move(services));
    panel->setDelegate(this);
    metronomePopover_ = Popover::present(panel, nullptr);
}

void MainViewController::closeMetronomePopover() {
    // Closing the popover always marks the metronome as not running, whatever the model's state.
    // Minimising copies the model's playing state instead.
    metronomeRunning_ = false;
    configureMenuItemStatus();
}

void MainViewController::minimiseMetronomePopover() {
    if (auto model = sharedMetronome(shared_)) {
        metronomeRunning_ = model->playing();
    }
    configureMenuItemStatus();
}

TunerPieces MainViewController::tunerPieces(VeltanoSharedData& shared) {
    HelpPages help;
    VeltanoSharedData* s = &shared;
    // This is static so the tuner window can build the same pieces from any shared object without
    // a screen.
    help.pageFile = [s](const QString& page) { return AppDelegate::helpPageFile(*s, page); };
    return TunerPieces{shared.settings(),
                       shared.selection(),
                       shared.catalog(),
                       shared.engines(),
                       shared.queues(),
                       shared.notifications(),
                       AudioController::sharedAudioController(),
                       help};
}

void MainViewController::showTunerPopover() {
    if (tunerPopover_) {
        tunerPopover_->cancel();
        return;
    }
    coveredByPopover();
    // A click track would drown the string being tuned.
    if (const auto metronome = sharedMetronome(shared_); metronome && metronome->playing()) {
        metronome->stop();
    }
    auto* panel = new FreqViewController(tunerPieces(shared_));
    // "Open in a Window" moves the tuner to a window of its own.
    panel->setDetachable(true);
    // The popover closes before itemRequested is emitted with the tuner's menu name.
    connect(panel, &FreqViewController::detachRequested, this, [this] {
        if (tunerPopover_) {
            tunerPopover_->dismiss();
        }
        Q_EMIT itemRequested(QStringLiteral("Instrument Tuner"));
    });
    tunerPopover_ = Popover::present(panel, this);
}

void MainViewController::showStringTuningPopover() {
    presentStringTuner(engine(), view_.get());
}

void MainViewController::presentStringTuner(std::shared_ptr<InstrumentToolsModel> engine,
                                            FretboardView* fretboard) {
    if (stringTuningPopover_) {
        stringTuningPopover_->cancel();
        return;
    }
    // A null engine opens nothing, so showStringTuningPopover is a no-op when the primary
    // instrument has no engine.
    if (!engine) {
        return;
    }
    auto* panel = new StringTunerPopover(std::move(engine), helpPages(), fretboard);
    panel->setDelegate(this);
    stringTuningPopover_ = Popover::present(panel, this);
}

void MainViewController::tuneComplete(FretboardView*, StringTunerPopover*, bool modified) {
    // The tuner's modified flag becomes the selection's alternate-tuning mark. The string labels
    // and fret text are then rebuilt before the screen refreshes.
    shared_.selection().setAlternateTuning(modified);
    FretboardModel& board = view_->model();
    board.updateStringButtonLabels();
    board.updateFretboardButtonText();
    refresh();
}

void MainViewController::toggleInstrumentSelection() {
    if (instrumentPopover_) {
        instrumentPopover_->cancel();
        return;
    }
    coveredByPopover();
    auto* panel = new InstrumentSelectionViewController(shared_.catalog(), shared_.tables(),
                                                        shared_.selection(), shared_.settings(),
                                                        &shared_.players(), helpPages());
    panel->setDelegate(this);
    // The chooser works on the primary fretboard, not a secondary one.
    panel->setFretboardAndSecondary(view_.get(), false);
    instrumentPopover_ = Popover::present(panel, instrumentButton_);
}

void MainViewController::showSettingsPopover() {
    if (settingsPopover_) {
        settingsPopover_->cancel();
        return;
    }
    coveredByPopover();
    SettingsServices services;
    VeltanoSharedData* shared = &shared_;
    services.enableMidi = [shared](bool on) { shared->enableMidi(on); };
    services.resetAllSettings = [shared] { shared->resetAllSettings(); };
    services.flashRootNotes = [shared](bool on) {
        // Root flashing reaches the guitar only when a fretlightMirror service is registered.
        if (auto light = shared->services().service<FretlightMirror>("fretlightMirror")) {
            light->setFlashState(on);
        }
    };
    services.fretlightLink = fretlightLinkControls();
    auto* panel = new SettingsViewController(shared_.settings(), &shared_.players(), services,
                                             helpPages(), QCoreApplication::applicationVersion());
    panel->setDelegate(this);
    settingsPopover_ = Popover::present(panel, this, Popover::Style::Dialog);
}

FretlightLinkControls MainViewController::fretlightLinkControls() {
    VeltanoSharedData* shared = &shared_;
    // The link callbacks are copied from FretlightLinkStatus. Only unpauseDisplay is added here.
    const FretlightLinkState state = FretlightLinkStatus::of(shared_)->callbacks();
    FretlightLinkControls link;
    link.enabled = state.enabled;
    link.setEnabled = state.setEnabled;
    link.status = state.status;
    link.setStatus = state.setStatus;
    link.unpauseDisplay = [shared] { shared->pauseDisplayLink(false); };
    return link;
}

void MainViewController::fretlightConfigButtonPushed() {
    if (fretlightPopover_) {
        fretlightPopover_->cancel();
        return;
    }
    auto* panel = new FretlightConfigViewController(shared_.settings(), shared_.notifications(),
                                                    fretlightLinkControls(), helpPages());
    panel->setDelegate(this);
    // A screen that never made its instrument button anchors the popover on itself.
    QWidget* anchor = instrumentButton_ ? static_cast<QWidget*>(instrumentButton_) : this;
    fretlightPopover_ = Popover::present(panel, anchor);
}

void MainViewController::closeFretlightConfigPopover(FretlightConfigViewController*) {
    // A changed choice of flashing reaches the roots already on the guitar.
    if (auto light = shared_.services().service<FretlightMirror>("fretlightMirror")) {
        light->setFlashState(shared_.settings().flashFretlightRootNotes());
    }
}

void MainViewController::showInstrumentList() {
    if (listPopover_) {
        listPopover_->cancel();
        return;
    }
    auto* panel = new InstrumentListViewController(shared_.catalog(), helpPages());
    listPopover_ = Popover::present(panel, instrumentButton_, Popover::Style::Dialog);
}

void MainViewController::showScaleTable() {
    if (scaleTablePopover_) {
        scaleTablePopover_->cancel();
        return;
    }
    auto* panel = new ScaleTable(*engine(), shared_.tables(), shared_.selection(), helpPages());
    scaleTablePopover_ = Popover::present(panel, this, Popover::Style::Dialog);
}

void MainViewController::updateSettings(SettingsViewController*) {
    // Advanced chords, inversions, low G or the orientation may have changed.
    shared_.engines().clearCaches();
    view_->model().setup();
    refresh();
}

void MainViewController::instrumentSelected(const std::string& name, FretboardView*, bool) {
    // Forwards to the one-argument overload and ignores the view and the secondary flag, so a
    // subclass needs to override only that overload.
    instrumentSelected(name);
}

void MainViewController::updateNavBar() {
    if (!instrumentButton_) {
        return;
    }
    instrumentButton_->setText(tr("Instrument: %1").arg(qs(shared_.currentInstrument())));
}

void MainViewController::instrumentSelected(const std::string& name) {
    // The choice is stored in both the settings and the shared current instrument. The fretboard
    // then takes the value back from the shared data before the refresh.
    shared_.settings().setCurrentInstrument(name);
    shared_.setCurrentInstrument(name);
    view_->model().updateInContext(this, shared_.currentInstrument());
    refresh();
}

} // namespace veltano
