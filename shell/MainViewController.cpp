#include "shell/MainViewController.h"

#include "audio/AudioController.h"
#include "chords/ui/MainViewPickerControlView.h"
#include "core/FretlightMirror.h"
#include "core/MenuController.h"
#include "core/VeltanoSharedData.h"
#include "fretboard/ChordView.h"
#include "fretboard/FretboardServices.h"
#include "fretboard/FretboardView.h"
#include "kit/PanelControls.h"
#include "kit/Popover.h"
#include "metronome/MetronomeServices.h"
#include "shell/AppDelegate.h"
#include "shell/InstrumentListViewController.h"
#include "shell/ScaleTable.h"
#include "theory/RecognitionRecord.h"
#include "tuner/ui/FreqViewController.h"
#include "tuner/ui/StringTunerPopover.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace veltano {

namespace {

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

std::string trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(' ');
    if (first == std::string::npos) {
        return {};
    }
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

} // namespace

MainViewController::MainViewController(VeltanoSharedData& shared, QWidget* parent)
    : MainViewController(shared, QStringLiteral("ChordsVC"), QStringLiteral("Chords"), parent) {
    setObjectName(QStringLiteral("ChordScreen"));
}

MainViewController::MainViewController(VeltanoSharedData& shared, const QString& identifier,
                                       const QString& context, QWidget* parent)
    : ToolScreen(shared, identifier, context, parent) {
    view_ = fretboardView(shared);
    if (!view_) {
        // Without the shared views (a screen shown on its own) the screen keeps a fretboard of
        // its own.
        view_ = std::make_shared<FretboardView>(shared, shared.currentInstrument());
    }
    // Other tools keep the chord controls (the shared menu items and reports reach them) out of
    // sight, and lay out their own panel under the fretboard.
    buildPanel(identifier == QLatin1String("ChordsVC"));
}

MainViewController::~MainViewController() {
    *alive_ = false;
    tokens_.clear();
    if (metronomePopover_) {
        // The metronome plays on; its popover no longer reports to this screen.
        if (auto* panel = qobject_cast<MetronomeViewController*>(metronomePopover_->panel())) {
            panel->setDelegate(nullptr);
        }
        metronomePopover_->dismiss();
    }
    if (view_ && view_->model().viewController() == this) {
        view_->model().setViewController(nullptr);
    }
    if (scroll_ && scroll_->widget() == view_.get()) {
        scroll_->takeWidget();
    }
}

void MainViewController::buildPanel(bool chordPanel) {
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("fretboardScroll"));
    scroll_->setMinimumHeight(static_cast<int>(VeltanoSharedData::fretboardHeight()) + 20);

    auto diagram = [this](const Chord& chord, QSize size, qreal ratio) {
        std::unique_ptr<ChordView> v(ChordView::initFretboardDiagWithChordAndTransform(
            shared_, QRect(QPoint(0, 0), size), chord, QTransform()));
        return v->pixmap(1.0, ratio);
    };
    picker_ = new MainViewPickerControlView(
        MainViewPickerControlView::Context{shared_.tables(), shared_.theory(), shared_.settings(),
                                           shared_.selection(), shared_.notifications(), diagram},
        this);

    auto* selection = makeGroup(tr("CHORD SELECTION"), this);
    selectorCaption_ = new QLabel(tr("CHORD SELECTOR"), selection);
    selectorCaption_->setObjectName(QStringLiteral("selectorCaption"));
    auto* selectionLayout = new QVBoxLayout(selection);
    selectionLayout->addWidget(selectorCaption_);
    selectionLayout->addWidget(picker_, 1);

    auto* playing = makeGroup(tr("CHORD PLAYING"), this);
    playButton_ = makeButton(tr("▶ Play"), tr("Strum the chord again (Space)"), playing);
    upButton_ = makeButton(tr("▲ Previous"), tr("The previous voicing (Up)"), playing);
    downButton_ = makeButton(tr("▼ Next"), tr("The next voicing (Down)"), playing);
    homeButton_ = makeButton(tr("⌂ Easiest"), tr("The easiest voicing (Home)"), playing);
    majorButton_ = makeButton(tr("Major"), tr("Choose the major chord"), playing);
    minorButton_ = makeButton(tr("Minor"), tr("Choose the minor chord"), playing);
    auto* playingLayout = new QGridLayout(playing);
    playingLayout->addWidget(playButton_, 0, 0, 1, 2);
    playingLayout->addWidget(upButton_, 1, 0);
    playingLayout->addWidget(downButton_, 1, 1);
    playingLayout->addWidget(homeButton_, 2, 0, 1, 2);
    playingLayout->addWidget(majorButton_, 3, 0);
    playingLayout->addWidget(minorButton_, 3, 1);

    instrumentButton_ = makeButton(QString(), tr("Choose the instrument and its sound"), this);
    instrumentButton_->setObjectName(QStringLiteral("instrumentButton"));
    connect(instrumentButton_, &QPushButton::clicked, this,
            [this] { toggleInstrumentSelection(); });

    auto* options = makeGroup(tr("CHORD OPTIONS"), this);
    optionsCaption_ = new QLabel(tr("CHORD TONES"), options);
    optionsCaption_->setObjectName(QStringLiteral("optionsCaption"));
    transposerButton_ = makeButton(tr("Chord Tones"),
                                   tr("Show every tone of the chord on the neck"), options, true);
    detectiveButton_ =
        makeButton(tr("Chord Detective"),
                   tr("Touch notes on the fretboard and get the chord named"), options, true);
    fingeringButton_ =
        makeButton(tr("Fingering"), tr("Show finger numbers instead of note names"), options, true);
    notesButton_ =
        makeButton(tr("Notes"), tr("Show the notes of the key, all notes, or none"), options, true);
    octaveDown_ = makeButton(tr("Octave −"), tr("Keyboard detective: one octave down"), options);
    octaveUp_ = makeButton(tr("Octave +"), tr("Keyboard detective: one octave up"), options);
    auto* optionsLayout = new QGridLayout(options);
    optionsLayout->addWidget(optionsCaption_, 0, 0, 1, 2);
    optionsLayout->addWidget(transposerButton_, 1, 0);
    optionsLayout->addWidget(detectiveButton_, 1, 1);
    optionsLayout->addWidget(fingeringButton_, 2, 0);
    optionsLayout->addWidget(notesButton_, 2, 1);
    optionsLayout->addWidget(octaveDown_, 3, 0);
    optionsLayout->addWidget(octaveUp_, 3, 1);

    detectiveLabel_ = new QLabel(this);
    detectiveLabel_->setObjectName(QStringLiteral("chordDetectiveResult"));
    detectiveLabel_->setWordWrap(true);
    QFont big = detectiveLabel_->font();
    big.setPointSizeF(big.pointSizeF() * 1.8);
    big.setBold(true);
    detectiveLabel_->setFont(big);
    detectiveLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    noteDetailsLabel_ = new QLabel(this);
    noteDetailsLabel_->setObjectName(QStringLiteral("chordNoteDetails"));
    noteDetailsLabel_->setWordWrap(true);
    noteDetailsLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont detail = noteDetailsLabel_->font();
    detail.setPointSizeF(detail.pointSizeF() * 1.2);
    noteDetailsLabel_->setFont(detail);

    auto* chordName = makeGroup(tr("CHORD"), this);
    auto* names = new QVBoxLayout(chordName);
    names->addWidget(instrumentButton_);
    names->addWidget(detectiveLabel_);
    names->addWidget(noteDetailsLabel_);
    names->addStretch();

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(playing);
    buttons->addWidget(options);
    buttons->addStretch();

    auto* panel = new QHBoxLayout;
    panel->addWidget(selection, 6);
    panel->addLayout(buttons, 3);
    panel->addWidget(chordName, 3);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(scroll_);
    if (chordPanel) {
        layout->addLayout(panel, 1);
    } else {
        auto* holder = new QWidget(this);
        holder->setObjectName(QStringLiteral("hiddenChordPanel"));
        holder->setLayout(panel);
        holder->hide();
    }

    // A switched-on option reads at a glance: the selected colour fills its button.
    setStyleSheet(
        QStringLiteral("QPushButton:checked { background-color: rgb(60, 132, 249); color: white; "
                       "border: 1px solid rgb(120, 170, 255); border-radius: 3px; }"));

    connect(playButton_, &QPushButton::clicked, this, [this] { playChordButtonPushed(); });
    connect(upButton_, &QPushButton::clicked, this, [this] { upButtonPushed(); });
    connect(downButton_, &QPushButton::clicked, this, [this] { downButtonPushed(); });
    connect(homeButton_, &QPushButton::clicked, this, [this] { homeButtonPushed(); });
    connect(majorButton_, &QPushButton::clicked, this, [this] { majorButtonPushed(); });
    connect(minorButton_, &QPushButton::clicked, this, [this] { minorButtonPushed(); });
    connect(transposerButton_, &QPushButton::clicked, this,
            [this] { togglechordTransposerAndToneButton(); });
    connect(detectiveButton_, &QPushButton::clicked, this, [this] { toggleNoteDetectionMode(); });
    connect(fingeringButton_, &QPushButton::clicked, this, [this] { updateChordFingering(); });
    connect(notesButton_, &QPushButton::clicked, this, [this] { switchShowNotesMode(); });
    connect(octaveDown_, &QPushButton::clicked, this, [this] { changeOctave(-1); });
    connect(octaveUp_, &QPushButton::clicked, this, [this] { changeOctave(1); });
}

std::shared_ptr<InstrumentToolsModel> MainViewController::engine() const {
    return shared_.engines().engine(view_->model().instrument());
}

// ---- Life cycle ----

void MainViewController::screenWillAppear() {
    ToolScreen::screenWillAppear();
    octave_ = 0;
    shared_.selection().setChordTransposerOptionSelected(false);
    chordTransposeOptionEnabled_ = false;
    chordDetectorOn_ = false;
    detectedChordKey_.clear();
    detectedChordType_.clear();
    view_->model().setupNoteSelectionMode(false);

    QPointer<MainViewController> self(this);
    auto& center = shared_.notifications();
    auto onMain = [self](auto call) {
        return [self, call](const Notification& n) {
            if (self) {
                call(*self, n);
            }
        };
    };
    tokens_.clear();
    tokens_.push_back(center.addObserver(
        MainViewPickerControlView::kUpdateChordValues,
        onMain([](MainViewController& s, const Notification&) { s.updateChordValues(); })));
    tokens_.push_back(center.addObserver(MainViewPickerControlView::kChordSelected,
                                         onMain([](MainViewController& s, const Notification& n) {
                                             if (const auto* chord =
                                                     std::any_cast<Chord>(&n.object)) {
                                                 s.newChordSelected(*chord);
                                             }
                                         })));
    observeBeatsAndPulses();

    // The search refresh starts strums its first voicing when it lands; choosing the voicing row
    // here as well would strum the previous list first.
    refresh();
    MenuController::shared().setMenuData({{"Fretboard", {"Chord Fingering"}}});
    configureMenuItemStatus();
    MenuController::shared().updateMenus();
}

void MainViewController::observeBeatsAndPulses() {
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
    tokens_.push_back(center.addObserver(kBeat, [nextNote](const Notification& n) {
        const auto* tick = std::any_cast<int>(&n.object);
        if (!tick || *tick != 3) {
            nextNote();
        }
    }));
    // While the metronome plays, its beats pace the scale instead of the pulse.
    std::weak_ptr<MetronomeModel> metronome = sharedMetronome(shared_);
    tokens_.push_back(center.addObserver(kPlayNote, [nextNote, metronome](const Notification&) {
        const auto m = metronome.lock();
        if (!m || !m->playing()) {
            nextNote();
        }
    }));
}

void MainViewController::screenWillDisappear() {
    ToolScreen::screenWillDisappear();
    tokens_.clear();
    MenuController::shared().reverseChanges();
    if (chordDetectorOn_) {
        chordDetectorOn_ = false;
        setupChordDetection();
    }
    shared_.selection().setChordToneOptionSelected(false);
    highlight(transposerButton_, false);
    ++generation_; // a search still running belongs to a screen no longer in front
    searchPending_ = false;
}

void MainViewController::showEvent(QShowEvent* event) {
    ToolScreen::showEvent(event);
    if (!viewFullyRendered_) {
        viewFullyRendered_ = true;
        // The first voicing sounds once the screen is there to be seen: now, when its search
        // landed before the window showed; else when the search lands.
        if (!searchPending_ && !currentChordArray_.empty()) {
            playCurrentChordValues();
        }
    }
}

void MainViewController::refresh() {
    FretboardModel& board = view_->model();
    view_->setViewControllerAndScrolView(this, scroll_);
    if (chordTransposeOptionEnabled_) {
        highlight(transposerButton_, shared_.selection().chordTransposerOptionSelected());
    }
    scroll_->setFixedHeight(view_->height() + scroll_->horizontalScrollBar()->sizeHint().height());
    const std::string instrument = shared_.currentInstrument();
    if (board.instrument() != instrument) {
        board.setInstrument(instrument);
    }
    board.moveCapo(shared_.capoPosition());
    updateChordValues();
    picker_->refresh();
    shared_.selection().setAlternateTuning(engine()->loadStringNoteModifiers());
    updateTransposerStatus();
    updateNavBar();
    detectiveLabel_->setText(qs(shared_.currentKey() + " " + shared_.chordType()));
    noteDetailsLabel_->clear();
    highlight(fingeringButton_, shared_.showChordFingering());
    showOrHideNotes(board);
}

// ---- Voicings ----

void MainViewController::updateChordValues() {
    if (!picker_) {
        return; // a screen without the chord picker searches its own way
    }
    const std::uint64_t generation = ++generation_;
    searchPending_ = true;
    const auto model = engine();
    const std::string key = shared_.currentKey();
    const std::string type = shared_.chordType();
    const int capo = std::max(0, shared_.capoPosition());
    const int strings = model->numberOfStrings();
    const bool transposed = shared_.selection().chordTransposerOptionSelected();
    QPointer<MainViewController> self(this);
    auto alive = alive_;
    TaskQueue& main = shared_.queues().main();
    shared_.queues().chordCalc().post([=, &main] {
        auto list = transposed ? model->chordsForNoteNameWithOffset(key, type, capo, strings)
                               : model->chordsForNoteName(key, type, capo, strings);
        std::vector<Chord> voicings = list ? *list : std::vector<Chord>{};
        main.post([self, alive, generation, voicings = std::move(voicings)]() mutable {
            if (*alive && self) {
                self->applyVoicings(generation, std::move(voicings));
            }
        });
    });
}

void MainViewController::applyVoicings(std::uint64_t generation, std::vector<Chord> voicings) {
    if (generation != generation_) {
        return; // the user has moved on since this search began
    }
    searchPending_ = false;
    currentChordArray_ = std::move(voicings);
    shared_.selection().setCurrentlySelectedChord(0);
    picker_->setVoicings(currentChordArray_);
    picker_->showKey(shared_.currentKey());
    updateShowNotesMode();
    FretboardModel& board = view_->model();
    if (!chordDetectorOn_) {
        board.clearFretboardButtonStatus();
        showOrHideNotes(board);
    }
    if (currentChordArray_.empty()) {
        currentChord_.reset();
        detectiveLabel_->setText(tr("No voicing of %1 %2 fits this instrument")
                                     .arg(qs(shared_.currentKey()), qs(shared_.chordType())));
        noteDetailsLabel_->clear();
    }
    shared_.notifications().post(kCompletedUpdatedChordValues);
    if (!chordDetectorOn_) {
        playCurrentChordValues();
    }
}

void MainViewController::playCurrentChordValues() {
    if (viewFullyRendered_) {
        picker_->playSelection(0, MainViewPickerControlView::Voicing);
    }
}

// ---- Playing ----

void MainViewController::newChordSelected(const Chord& chord) {
    detectiveLabel_->setText(qs(shared_.currentKey() + " " + shared_.chordType() + " "));
    playChord(chord, false);
    currentChord_ = chord;
    detectChord();
}

void MainViewController::playChord(const Chord& chord, bool reverse) {
    FretboardModel& board = view_->model();
    selectedFrets_ = chord.notes();
    playNotes(chord.notes(), reverse, &board, kStrumDelayMs);
    if (shared_.selection().chordToneOptionSelected()) {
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
        const int s = reverse ? count - 1 - i : i;
        if (s >= fretboard->numberOfStrings()) {
            continue;
        }
        const auto f = static_cast<std::int8_t>(notes.intAtIndexWithIndex(s));
        int note = FretboardModel::kNotPlayed;
        if (f <= FretboardModel::kNotPlayed) {
            fretboard->assignStringButtonNotUsedImage(s);
        } else {
            note = model->actualStringReferenceNote(s) + f;
        }
        // A muted string takes its turn in the strum but sounds nothing, nor does a note outside
        // MIDI's range.
        if (note >= 0 && note <= 127) {
            if (first < 0) {
                first = note;
            }
            if (sound) {
                if (delayMs > 0) {
                    sound->scheduleNotetoBePlayed(
                        instrument, NoteToBePlayed(note, s, fretboard->handle(), nullptr),
                        i * delayMs);
                } else {
                    sound->playSoundByNote(instrument, note);
                }
            }
            if (piano) {
                fretboard->playKeyboardNote(note);
            } else if (delayMs <= 0) {
                fretboard->strumString(s);
            }
            if (midi) {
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
        fretboard->selectedNotes().setIntAtIndexWithIndex(s, note);
    }
    if (sound) {
        for (int n : echo) {
            sound->playNoteToMidi(n);
        }
    }
}

// ---- Buttons ----

void MainViewController::playChordButtonPushed() {
    if (chordDetectorOn_) {
        playNotes(selectedFrets_, false, &view_->model(), 0);
        return;
    }
    picker_->reselectRow();
}

void MainViewController::upButtonPushed() {
    picker_->playSelection(shared_.selection().currentlySelectedChord() - 1,
                           MainViewPickerControlView::Voicing);
}

void MainViewController::downButtonPushed() {
    picker_->playSelection(shared_.selection().currentlySelectedChord() + 1,
                           MainViewPickerControlView::Voicing);
}

void MainViewController::homeButtonPushed() {
    picker_->playSelection(0, MainViewPickerControlView::Voicing);
}

void MainViewController::majorButtonPushed() {
    chooseChordType(shared_.tr("Major"));
}

void MainViewController::minorButtonPushed() {
    chooseChordType(shared_.tr("Minor"));
}

void MainViewController::chooseChordType(const std::string& name) {
    if (picker_->showType(name, true)) {
        picker_->processSelectRow(picker_->selectedRowInComponent(MainViewPickerControlView::Type),
                                  MainViewPickerControlView::Type);
    }
}

void MainViewController::updateChordFingering() {
    shared_.setShowChordFingering(!shared_.showChordFingering());
    if (shared_.context() != "Scales" && currentChord_) {
        showChordOnFretboard(view_->model(), *currentChord_);
    }
    highlight(fingeringButton_, shared_.showChordFingering());
    configureMenuItemStatus();
}

void MainViewController::switchShowNotesMode() {
    Settings& settings = shared_.settings();
    settings.setShowNotesMode((settings.showNotesMode() + 1) % 3);
    updateShowNotesMode();
    setFretboardDisplayMode(view_->model());
    if (currentChord_ && !chordDetectorOn_) {
        showChordOnFretboard(view_->model(), *currentChord_);
    }
    configureMenuItemStatus();
}

void MainViewController::togglechordTransposerAndToneButton() {
    Selection& s = shared_.selection();
    if (chordTransposeOptionEnabled_) {
        s.setChordTransposerOptionSelected(!s.chordTransposerOptionSelected());
        updateChordValues();
        setUpTransposerButton();
    } else {
        s.setChordToneOptionSelected(!s.chordToneOptionSelected());
        updateChordValues();
        setUpChordToneButton();
    }
}

void MainViewController::toggleNoteDetectionMode() {
    chordDetectorOn_ = !chordDetectorOn_;
    selectedFrets_ = MutableIntArray::filled(12, FretboardModel::kNotPlayed);
    setupChordDetection();
}

void MainViewController::changeOctave(int by) {
    octave_ = std::clamp(octave_ + by, -4, 4);
    noteDetailsLabel_->setText(octave_ > 0   ? QStringLiteral("+%1").arg(octave_)
                               : octave_ < 0 ? QString::number(octave_)
                                             : QString());
}

void MainViewController::highlight(QPushButton* button, bool on) {
    if (button) {
        button->setChecked(on);
    }
}

// ---- Notes on the fretboard ----

int MainViewController::getFretboardDisplayMode() const {
    const int mode = shared_.settings().showNotesMode();
    return mode >= 0 && mode <= 2 ? mode + 1 : 0;
}

void MainViewController::setFretboardDisplayMode(FretboardModel& fretboard) {
    const int mode = getFretboardDisplayMode();
    if (fretboard.clearFretboardMode() != mode) {
        fretboard.setClearFretboardMode(mode);
        fretboard.clearFretboardButtonStatus();
        showOrHideNotes(fretboard);
    }
}

void MainViewController::showOrHideNotes(FretboardModel& fretboard) {
    if (const auto definition =
            shared_.tables().chordTypeDefinitionsRaw().find(shared_.chordType())) {
        fretboard.showButtonsScaleDef(shared_.currentKey(), **definition, false);
    }
    highlight(notesButton_, shared_.settings().showNotesMode() != 0);
}

void MainViewController::showOrHideNotesForScale(FretboardModel& fretboard) {
    const std::string type = shared_.selection().scaleType();
    std::shared_ptr<const ChordDefinition> definition = shared_.getScaleDefinition(type);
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
    const int mode = std::clamp(shared_.settings().showNotesMode(), 0, 2);
    MenuController::shared().setTitleForCategory("Fretboard", "Fretboard Notes",
                                                 shared_.tr(kTitles[mode]));
    highlight(notesButton_, mode > 0);
}

void MainViewController::configureMenuItemStatus() {
    MenuController& menu = MenuController::shared();
    menu.setCheckedForCategory("Fretboard", "Chord Fingering", shared_.showChordFingering());
    menu.setCheckedForCategory("Fretboard", "Capo", view_->model().capoVisible());
    menu.setCheckedForCategory("Fretboard", "Fretboard Notes",
                               shared_.settings().showNotesMode() > 0);
    menu.setStatusForCategory("Fretboard", "Fretboard Notes", shared_.settings().showNotesMode());
    menu.setCheckedForCategory("Fretboard", "Metromome", metronomeRunning_);
}

// ---- Transposer and chord tones ----

void MainViewController::updateTransposerStatus() {
    if (!optionsCaption_) {
        return;
    }
    if (shared_.capoPosition() < 1) {
        chordTransposeOptionEnabled_ = false;
        optionsCaption_->setText(tr("CHORD TONES"));
        selectorCaption_->setText(tr("CHORD SELECTOR"));
        transposerButton_->setText(tr("Chord Tones"));
        transposerButton_->setToolTip(tr("Show every tone of the chord on the neck"));
        highlight(transposerButton_, shared_.selection().chordToneOptionSelected());
    } else {
        chordTransposeOptionEnabled_ = true;
        selectorCaption_->setText(tr("CHORD SELECTOR"));
        optionsCaption_->setText(tr("TRANSPOSER"));
        transposerButton_->setText(tr("Transposer"));
        transposerButton_->setToolTip(tr("Chord shapes relative to the capo, named as they sound"));
        setUpTransposerButton();
    }
}

void MainViewController::setUpTransposerButton() {
    showOption(shared_.selection().chordTransposerOptionSelected());
}

void MainViewController::setUpChordToneButton() {
    showOption(shared_.selection().chordToneOptionSelected());
    selectorCaption_->setText(tr("CHORD SELECTOR"));
}

void MainViewController::showOption(bool on) {
    // An option on names every note on the neck; off, the notes mode decides again.
    FretboardModel& board = view_->model();
    if (on) {
        board.setClearFretboardMode(3);
    } else {
        setFretboardDisplayMode(board);
    }
    showOrHideNotes(board);
    highlight(transposerButton_, on);
}

// ---- Fretboard reports ----

void MainViewController::moveCapoPositionFromFretboard(int fret, FretboardModel* fretboard) {
    shared_.setCapoPosition(fret);
    if (chordDetectorOn_ && fretboard) {
        fretboard->setupNoteSelectionMode(true);
    }
    if (fret >= 0 && shared_.selection().chordToneOptionSelected()) {
        shared_.selection().setChordToneOptionSelected(false);
        setUpChordToneButton();
    }
    if (chordDetectorOn_) {
        setupChordDetection();
    }
    updateTransposerStatus();
    configureMenuItemStatus();
}

void MainViewController::updateAfterCapoMove(FretboardModel* fretboard) {
    if (fretboard) {
        showOrHideNotes(*fretboard);
    }
    if (!chordDetectorOn_) {
        updateChordValues();
    }
}

void MainViewController::selectedNoteOnFretboard(int string, int note) {
    if (!chordDetectorOn_ || string < 0 || string >= selectedFrets_.count()) {
        return;
    }
    selectedFrets_.setIntAtIndexWithIndex(string,
                                          note == FretboardModel::kNotPlayed
                                              ? FretboardModel::kNotPlayed
                                              : note - engine()->actualStringReferenceNote(string));
    updateChordDetectorText();
}

// ---- Chord Detective ----

void MainViewController::setupChordDetection() {
    FretboardModel& board = view_->model();
    if (chordDetectorOn_) {
        board.setupNoteSelectionMode(true);
        board.setClearFretboardMode(3);
        showOrHideNotes(board);
        detectiveLabel_->setText(tr("Chord Detective On"));
        noteDetailsLabel_->clear();
        notesButton_->setEnabled(false);
        highlight(detectiveButton_, true);
    } else {
        board.setupNoteSelectionMode(false);
        setFretboardDisplayMode(board);
        notesButton_->setEnabled(true);
        highlight(detectiveButton_, false);
        if (!detectedChordKey_.empty() && !detectedChordType_.empty()) {
            // The picker moves to the chord found; one search follows, so one list and one strum.
            const bool key = picker_->showKey(detectedChordKey_);
            const bool type = picker_->showType(detectedChordType_, false);
            if (key) {
                shared_.setCurrentKey(detectedChordKey_);
            }
            if (type) {
                shared_.setChordType(detectedChordType_);
            }
            detectedChordKey_.clear();
            detectedChordType_.clear();
            if (key || type) {
                detectiveLabel_->setText(tr("Chord Detective Off"));
                picker_->initiateUpdate();
                return;
            }
        }
        showOrHideNotes(board);
        detectiveLabel_->setText(tr("Chord Detective Off"));
        if (currentChord_) {
            board.showNotePositions(&*currentChord_);
        }
    }
    highlight(notesButton_, shared_.settings().showNotesMode() != 0);
}

void MainViewController::updateChordDetectorText() {
    detectChord();
    if (!chordDetectorOn_) {
        detectiveLabel_->setText(qs(shared_.currentKey() + " " + shared_.chordType()));
    }
}

std::string MainViewController::detectChord() {
    FretboardModel& board = view_->model();
    const auto model = engine();
    const auto results = model->chordRecogniser(board.selectedNotes());
    detectedChordKey_.clear();
    detectedChordType_.clear();
    for (const auto& r : results) {
        if (r.key && detectedChordKey_.empty()) {
            detectedChordKey_ = r.key->substr(0, r.key->find('/'));
            detectedChordType_ = trimmed(" " + r.modifier + " " + r.type);
        }
    }
    const std::string text = chordNameForArrayOfChords(results, shared_.theory());
    setChordDetectorText(text);
    std::string notes;
    if (!chordDetectorOn_ && !detectedChordKey_.empty() && !detectedChordType_.empty()) {
        notes = model->chordDetailString(detectedChordKey_, detectedChordType_);
    }
    if (notes.empty()) {
        notes = model->selectedNoteText(board.selectedNotes());
    }
    setChordNoteText(notes);
    return text;
}

void MainViewController::setChordDetectorText(const std::string& text) {
    if (!detectiveLabel_) {
        return;
    }
    detectiveLabel_->setText(qs(text));
    const auto model = engine();
    std::string key = shared_.currentKey();
    if (shared_.selection().chordTransposerOptionSelected() && shared_.capoPosition() > 0) {
        key = model->realNoteName(model->noteNumberForString(key) + shared_.capoPosition());
    }
    setChordNoteText(model->chordDetailString(key, shared_.chordType()));
}

void MainViewController::setChordNoteText(const std::string& text) {
    if (!noteDetailsLabel_) {
        return;
    }
    noteDetailsLabel_->setText(qs(text));
}

void MainViewController::keyBoardKeyDown(PianoKey* key) {
    if (!key) {
        return;
    }
    selectedKeys_.push_back(key->noteNumber());
    if (chordDetectorOn_ && selectedKeys_.size() >= 2) {
        detectKeyboardChord();
    }
}

void MainViewController::keyBoardKeyUp(PianoKey* key) {
    if (!key) {
        return;
    }
    const auto it = std::find(selectedKeys_.begin(), selectedKeys_.end(), key->noteNumber());
    if (it != selectedKeys_.end()) {
        selectedKeys_.erase(it);
    }
}

void MainViewController::detectKeyboardChord() {
    if (selectedKeys_.empty()) {
        return;
    }
    // The lowest key held is the bass, whatever order the keys went down in.
    const auto lowest = std::min_element(selectedKeys_.begin(), selectedKeys_.end());
    std::vector<int> values;
    for (auto it = selectedKeys_.begin(); it != selectedKeys_.end(); ++it) {
        const int pc = ((*it % 12) + 12) % 12;
        values.push_back(it == lowest ? pc + 10000 : pc);
    }
    const auto results = engine()->chordRecogniserRaw(values);
    detectiveLabel_->setText(qs(chordNameForArrayOfChords(results, shared_.theory())));
}

// ---- Menu ----

void MainViewController::menuStringItemSelected(const QString& item) {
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
    MetronomeScreenServices services = metronomeScreenServices(shared_, helpPages());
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
    // A click track would drown the string being tuned.
    if (const auto metronome = sharedMetronome(shared_); metronome && metronome->playing()) {
        metronome->stop();
    }
    auto* panel = new FreqViewController(tunerPieces(shared_));
    // "Open in a Window" moves the tuner to a window of its own.
    panel->setDetachable(true);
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
    if (!engine) {
        return;
    }
    auto* panel = new StringTunerPopover(std::move(engine), helpPages(), fretboard);
    panel->setDelegate(this);
    stringTuningPopover_ = Popover::present(panel, this);
}

void MainViewController::tuneComplete(FretboardView*, StringTunerPopover*, bool modified) {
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
    auto* panel = new InstrumentSelectionViewController(shared_.catalog(), shared_.tables(),
                                                        shared_.selection(), shared_.settings(),
                                                        &shared_.players(), helpPages());
    panel->setDelegate(this);
    panel->setFretboardAndSecondary(view_.get(), false);
    instrumentPopover_ = Popover::present(panel, instrumentButton_);
}

void MainViewController::showSettingsPopover() {
    if (settingsPopover_) {
        settingsPopover_->cancel();
        return;
    }
    SettingsServices services;
    VeltanoSharedData* shared = &shared_;
    services.enableMidi = [shared](bool on) { shared->enableMidi(on); };
    services.resetAllSettings = [shared] { shared->resetAllSettings(); };
    services.flashRootNotes = [shared](bool on) {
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
    FretlightLinkControls link;
    link.enabled = [shared] { return shared->fretlightEnabled(); };
    link.setEnabled = [shared](bool on) { shared->setFretlightEnabled(on); };
    link.status = [shared] { return shared->bluetoothStatus(); };
    link.setStatus = [shared](const std::string& text) { shared->setBluetoothStatus(text); };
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
    instrumentSelected(name);
}

void MainViewController::updateNavBar() {
    if (!instrumentButton_) {
        return;
    }
    instrumentButton_->setText(tr("Instrument: %1").arg(qs(shared_.currentInstrument())));
}

void MainViewController::instrumentSelected(const std::string& name) {
    shared_.settings().setCurrentInstrument(name);
    shared_.setCurrentInstrument(name);
    if (chordDetectorOn_) {
        chordDetectorOn_ = false;
        setupChordDetection();
    }
    view_->model().updateInContext(this, shared_.currentInstrument());
    refresh();
}

// ---- Keys ----

void MainViewController::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Space:
        playChordButtonPushed();
        return;
    default:
        ToolScreen::keyPressEvent(event);
    }
}

QString MainViewController::detectiveText() const {
    return detectiveLabel_->text();
}
QString MainViewController::noteDetailsText() const {
    return noteDetailsLabel_->text();
}
QString MainViewController::optionsCaption() const {
    return optionsCaption_->text();
}
QString MainViewController::selectorCaption() const {
    return selectorCaption_->text();
}

} // namespace veltano
