/*
 * Runs the chords screen: a panel with the chord picker, playing and option buttons, and labels
 * naming the chord. Voicing searches go through search_, which takes a work lambda and a
 * completion lambda; applyVoicings stores the list, resets the selection to the first voicing and
 * strums it, though only after the first show (viewFullyRendered_). Chord Detective mode
 * (chordDetectorOn_) names notes touched on the fretboard or held on a keyboard; the chord it
 * finds is kept in detectedChordKey_ and detectedChordType_ and moves the picker when the mode is
 * switched off. With a capo on, the option button serves the transposer; without one, it serves
 * chord tones.
 */
#include "chords/ui/ChordsViewController.h"
#include "core/NotificationNames.h"

#include "chords/ui/MainViewPickerControlView.h"
#include "core/MenuController.h"
#include "core/VeltanoSharedData.h"
#include "fretboard/ChordView.h"
#include "fretboard/FretboardView.h"
#include "fretboard/PianoKey.h"
#include "kit/PanelControls.h"
#include "platform/QtText.h"
#include "theory/RecognitionRecord.h"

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

// Strips leading and trailing spaces only, not tabs or other whitespace: "  Major" becomes
// "Major". An empty or all-space string gives an empty string.
std::string trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(' ');
    if (first == std::string::npos) {
        return {};
    }
    // find_last_not_of cannot return npos here, because a non-space character was already found.
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

} // namespace

// search_ gets the chord-calculation and main queues; every voicing search on this screen goes
// through it.
ChordsViewController::ChordsViewController(VeltanoSharedData& shared, QWidget* parent)
    : MainViewController(shared, QStringLiteral("ChordsVC"), QStringLiteral("Chords"), parent),
      search_(shared.queues().chordCalc(), shared.queues().main()) {
    setObjectName(QStringLiteral("ChordScreen"));
    buildPanel();
}

ChordsViewController::~ChordsViewController() = default;

void ChordsViewController::buildPanel() {
    // Renders one chord diagram into a pixmap at the picker's size and device pixel ratio. The
    // ChordView is temporary and is freed as soon as the pixmap is made.
    auto diagram = [this](const Chord& chord, QSize size, qreal ratio) {
        std::unique_ptr<ChordView> v(ChordView::initFretboardDiagWithChordAndTransform(
            shared_, QRect(QPoint(0, 0), size), chord, QTransform()));
        return v->pixmap(1.0, ratio);
    };
    picker_ = new MainViewPickerControlView(
        MainViewPickerControlView::Context{
            {shared_.tables(), shared_.settings(), shared_.selection()},
            shared_.theory(),
            shared_.notifications(),
            diagram},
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
    names->addWidget(instrumentButton());
    names->addWidget(detectiveLabel_);
    names->addWidget(noteDetailsLabel_);
    names->addStretch();

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(playing);
    buttons->addWidget(options);
    buttons->addStretch();

    auto* panel = new QHBoxLayout;
    // Stretch factors 6:3:3 give the selector half the width and give the buttons and the chord
    // name a quarter each.
    panel->addWidget(selection, 6);
    panel->addLayout(buttons, 3);
    panel->addWidget(chordName, 3);

    // Relies on the base controller having installed a QVBoxLayout; any other layout would make
    // this cast undefined.
    static_cast<QVBoxLayout*>(layout())->addLayout(panel, 1);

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

// ---- Life cycle ----

void ChordsViewController::screenWillAppear() {
    // The Detective and transposer flags and any chord the Detective carried over are reset, so
    // the screen always comes back with the Detective off.
    octave_ = 0;
    chordTransposeOptionEnabled_ = false;
    chordDetectorOn_ = false;
    detectedChordKey_.clear();
    detectedChordType_.clear();
    // The search refresh starts strums its first voicing when it lands; choosing the voicing row
    // here as well would strum the previous list first.
    MainViewController::screenWillAppear();
}

void ChordsViewController::observeWhileInFront() {
    // onMain wraps each handler so that it does nothing once the controller is gone, because the
    // QPointer turns null when the widget is destroyed.
    QPointer<ChordsViewController> self(this);
    auto& center = shared_.notifications();
    auto onMain = [self](auto call) {
        return [self, call](const Notification& n) {
            if (self) {
                call(*self, n);
            }
        };
    };
    observers().push_back(center.addObserver(
        notify::kUpdateChordValues,
        onMain([](ChordsViewController& s, const Notification&) { s.updateChordValues(); })));
    observers().push_back(center.addObserver(
        notify::kChordSelected, onMain([](ChordsViewController& s, const Notification& n) {
            // The pointer form of any_cast gives null when the payload is not a Chord, so such
            // notifications are ignored.
            if (const auto* chord = std::any_cast<Chord>(&n.object)) {
                s.newChordSelected(*chord);
            }
        })));
    observeBeatsAndPulses();
}

void ChordsViewController::screenWillDisappear() {
    MainViewController::screenWillDisappear();
    // Switching the Detective off here restores the fretboard before the screen goes away.
    if (chordDetectorOn_) {
        chordDetectorOn_ = false;
        setupChordDetection();
    }
    highlight(transposerButton_, false);
    search_.cancel(); // a search still running belongs to a screen no longer in front
}

void ChordsViewController::showEvent(QShowEvent* event) {
    ToolScreen::showEvent(event);
    // Set only on the first show; later shows never replay the voicing.
    if (!viewFullyRendered_) {
        viewFullyRendered_ = true;
        // The first voicing sounds once the screen is there to be seen: now, when its search
        // landed before the window showed; else when the search lands.
        if (!search_.pending() && !currentChordArray_.empty()) {
            playCurrentChordValues();
        }
    }
}

void ChordsViewController::refresh() {
    FretboardModel& board = view_->model();
    view_->setViewControllerAndScrolView(this, scroll_);
    if (chordTransposeOptionEnabled_) {
        highlight(transposerButton_, shared_.selection().chordTransposerOptionSelected());
    }
    // The scroll area is made tall enough for the fretboard plus its horizontal scroll bar, so the
    // bar does not cover the lowest string.
    scroll_->setFixedHeight(view_->height() + scroll_->horizontalScrollBar()->sizeHint().height());
    const std::string instrument = shared_.currentInstrument();
    // The instrument is set only when it changed, so a refresh on the same instrument keeps the
    // fretboard as it is.
    if (board.instrument() != instrument) {
        board.setInstrument(instrument);
    }
    board.moveCapo(shared_.capoPosition());
    // Only starts the search; the label below shows the key and type at once, and the voicings
    // arrive later through applyVoicings.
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

void ChordsViewController::updateChordValues() {
    const auto model = engine();
    const std::string key = shared_.currentKey();
    const std::string type = shared_.chordType();
    // A negative capo position is searched as no capo.
    const int capo = std::max(0, shared_.capoPosition());
    const int strings = model->numberOfStrings();
    const bool transposed = shared_.selection().chordTransposerOptionSelected();
    // The work lambda copies the key, type, capo, string count, option flag and model, so it reads
    // no shared state while it runs. A null list from the engine becomes an empty vector.
    search_.run<std::vector<Chord>>(
        [=] {
            if (transposed) {
                const auto list = model->chordsForNoteNameWithOffset(key, type, capo, strings);
                return list ? *list : std::vector<Chord>{};
            }
            // The wheel picks a pitch: the voicings are labelled from the root's name that writes
            // the chord plainest (D♭ minor's inversions lie over E and G♯, not F♭ and A♭).
            const auto root = model->knownNoteNumberForString(key);
            // A key name the engine cannot resolve gives an empty list.
            const auto list = root ? model->chordsForNote(*root, type, capo, strings) : nullptr;
            return list ? *list : std::vector<Chord>{};
        },
        [this](std::vector<Chord> voicings) { applyVoicings(std::move(voicings)); });
}

void ChordsViewController::applyVoicings(std::vector<Chord> voicings) {
    currentChordArray_ = std::move(voicings);
    // Every new list selects voicing 0, which is the row strummed at the end.
    shared_.selection().setCurrentlySelectedChord(0);
    picker_->setVoicings(currentChordArray_);
    picker_->showKey(shared_.currentKey());
    updateShowNotesMode();
    highlight(notesButton_, shared_.settings().showNotesMode() > 0);
    FretboardModel& board = view_->model();
    // With the Detective on, the user's touched notes stay on the fretboard and nothing is
    // strummed.
    if (!chordDetectorOn_) {
        board.clearFretboardButtonStatus();
        showOrHideNotes(board);
    }
    // An empty list clears the current chord, so the fingering and notes handlers have nothing to
    // redraw.
    if (currentChordArray_.empty()) {
        currentChord_.reset();
        detectiveLabel_->setText(tr("No voicing of %1 %2 fits this instrument")
                                     .arg(qs(shared_.currentKey()), qs(shared_.chordType())));
        noteDetailsLabel_->clear();
    }
    // Posted on every landing, whether the list is empty or not.
    shared_.notifications().post(notify::kCompletedUpdatedChordValues);
    if (!chordDetectorOn_) {
        playCurrentChordValues();
    }
}

void ChordsViewController::playCurrentChordValues() {
    // Before the first show nothing sounds; showEvent strums instead.
    if (viewFullyRendered_) {
        picker_->playSelection(0, MainViewPickerControlView::Voicing);
    }
}

// ---- Playing ----

void ChordsViewController::newChordSelected(const Chord& chord) {
    // The trailing-space label is only shown briefly: detectChord, called at the end, sets the
    // label again from the fretboard's selected notes.
    detectiveLabel_->setText(qs(shared_.currentKey() + " " + shared_.chordType() + " "));
    // Kept so that Play in Detective mode sounds these frets.
    selectedFrets_ = chord.notes();
    playChord(chord, false);
    currentChord_ = chord;
    detectChord();
}

// ---- Buttons ----

void ChordsViewController::playChordButtonPushed() {
    if (chordDetectorOn_) {
        // With the Detective on, Play sounds the frets the user touched; otherwise the picker
        // replays its selected voicing.
        playNotes(selectedFrets_, false, &view_->model(), 0);
        return;
    }
    picker_->reselectRow();
}

void ChordsViewController::upButtonPushed() {
    // Moves one row from the index held in Selection and plays that voicing.
    picker_->playSelection(shared_.selection().currentlySelectedChord() - 1,
                           MainViewPickerControlView::Voicing);
}

void ChordsViewController::downButtonPushed() {
    picker_->playSelection(shared_.selection().currentlySelectedChord() + 1,
                           MainViewPickerControlView::Voicing);
}

void ChordsViewController::homeButtonPushed() {
    picker_->playSelection(0, MainViewPickerControlView::Voicing);
}

void ChordsViewController::majorButtonPushed() {
    chooseChordType(shared_.tr("Major"));
}

void ChordsViewController::minorButtonPushed() {
    chooseChordType(shared_.tr("Minor"));
}

void ChordsViewController::chooseChordType(const std::string& name) {
    // The translated name is used; only when the picker could show that type is the row processed
    // as if chosen, which starts a new search.
    if (picker_->showType(name, true)) {
        picker_->processSelectRow(picker_->selectedRowInComponent(MainViewPickerControlView::Type),
                                  MainViewPickerControlView::Type);
    }
}

void ChordsViewController::updateChordFingering() {
    MainViewController::updateChordFingering();
    if (currentChord_) {
        // Redraws the chord the fingering is shown for.
        showChordOnFretboard(view_->model(), *currentChord_);
    }
    highlight(fingeringButton_, shared_.showChordFingering());
}

void ChordsViewController::switchShowNotesMode() {
    MainViewController::switchShowNotesMode();
    if (currentChord_ && !chordDetectorOn_) {
        showChordOnFretboard(view_->model(), *currentChord_);
    }
    highlight(notesButton_, shared_.settings().showNotesMode() > 0);
}

void ChordsViewController::showOrHideNotes(FretboardModel& fretboard) {
    MainViewController::showOrHideNotes(fretboard);
    highlight(notesButton_, shared_.settings().showNotesMode() != 0);
}

void ChordsViewController::togglechordTransposerAndToneButton() {
    Selection& s = shared_.selection();
    if (chordTransposeOptionEnabled_) {
        // With a capo on, the button toggles the transposer; without one, it toggles chord tones.
        // Either way the search runs again.
        s.setChordTransposerOptionSelected(!s.chordTransposerOptionSelected());
        updateChordValues();
        setUpTransposerButton();
    } else {
        s.setChordToneOptionSelected(!s.chordToneOptionSelected());
        updateChordValues();
        setUpChordToneButton();
    }
}

void ChordsViewController::toggleNoteDetectionMode() {
    chordDetectorOn_ = !chordDetectorOn_;
    // Twelve slots, all not played; selectedNoteOnFretboard writes only within this count.
    selectedFrets_ = MutableIntArray::filled(12, FretboardModel::kNotPlayed);
    setupChordDetection();
}

void ChordsViewController::changeOctave(int by) {
    // Kept within −4..4; the label shows "+2", "−3", or nothing at 0.
    octave_ = std::clamp(octave_ + by, -4, 4);
    noteDetailsLabel_->setText(octave_ > 0   ? QStringLiteral("+%1").arg(octave_)
                               : octave_ < 0 ? QString::number(octave_)
                                             : QString());
}

// ---- Transposer and chord tones ----

void ChordsViewController::updateTransposerStatus() {
    if (!optionsCaption_) {
        return;
    }
    // A capo below fret 1 makes the button Chord Tones; from fret 1 up it becomes the Transposer,
    // and chordTransposeOptionEnabled_ records which one togglechordTransposerAndToneButton
    // toggles.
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

void ChordsViewController::setUpTransposerButton() {
    showOption(shared_.selection().chordTransposerOptionSelected());
}

void ChordsViewController::setUpChordToneButton() {
    showOption(shared_.selection().chordToneOptionSelected());
    selectorCaption_->setText(tr("CHORD SELECTOR"));
}

void ChordsViewController::showOption(bool on) {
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

void ChordsViewController::moveCapoPositionFromFretboard(int fret, FretboardModel* fretboard) {
    // Read before the base call moves the capo. Removing the capo (a negative fret) never restores
    // the chord tones.
    const bool toneWasOn = fret >= 0 && shared_.selection().chordToneOptionSelected();
    MainViewController::moveCapoPositionFromFretboard(fret, fretboard);
    if (chordDetectorOn_ && fretboard) {
        fretboard->setupNoteSelectionMode(true);
    }
    if (toneWasOn) {
        setUpChordToneButton();
    }
    if (chordDetectorOn_) {
        setupChordDetection();
    }
    // A capo move can cross between no capo and a capo, which switches the button between its two
    // roles.
    updateTransposerStatus();
    configureMenuItemStatus();
}

void ChordsViewController::updateAfterCapoMove(FretboardModel* fretboard) {
    if (fretboard) {
        showOrHideNotes(*fretboard);
    }
    // With the Detective on, no search runs, so the user's selected notes stay.
    if (!chordDetectorOn_) {
        updateChordValues();
    }
}

void ChordsViewController::selectedNoteOnFretboard(int string, int note) {
    if (!chordDetectorOn_ || string < 0 || string >= selectedFrets_.count()) {
        return;
    }
    // Stored as a fret relative to the string's reference note: note 64 on a string whose
    // reference is 60 stores 4.
    selectedFrets_.setIntAtIndexWithIndex(string,
                                          note == FretboardModel::kNotPlayed
                                              ? FretboardModel::kNotPlayed
                                              : note - engine()->actualStringReferenceNote(string));
    updateChordDetectorText();
}

// ---- Chord Detective ----

void ChordsViewController::setupChordDetection() {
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
        // The picker moves to the detected chord, and the single search that initiateUpdate starts
        // will strum it, so the early return skips drawing the old chord. If the picker shows
        // neither key nor type, the found chord is dropped and the old chord is drawn.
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

void ChordsViewController::updateChordDetectorText() {
    detectChord();
    if (!chordDetectorOn_) {
        // With the Detective off, the label goes back to the selected key and type.
        detectiveLabel_->setText(qs(shared_.currentKey() + " " + shared_.chordType()));
    }
}

std::string ChordsViewController::detectChord() {
    FretboardModel& board = view_->model();
    const auto model = engine();
    const auto results = model->chordRecogniser(board.selectedNotes());
    detectedChordKey_.clear();
    detectedChordType_.clear();
    for (const auto& r : results) {
        // The first result with a key wins. The key is cut at '/', so "C/E" gives "C"; the
        // modifier and type are joined and trimmed, so an empty modifier leaves just the type.
        if (r.key && detectedChordKey_.empty()) {
            detectedChordKey_ = r.key->substr(0, r.key->find('/'));
            detectedChordType_ = trimmed(" " + r.modifier + " " + r.type);
        }
    }
    // The label lists every result, not only the first.
    const std::string text = chordNameForArrayOfChords(results, shared_.theory());
    setChordDetectorText(text);
    std::string notes;
    if (!chordDetectorOn_ && !detectedChordKey_.empty() && !detectedChordType_.empty()) {
        notes = model->chordDetailString(detectedChordKey_, detectedChordType_);
    }
    // setChordDetectorText already filled the details with the current key's chord; they are
    // replaced here by the detected chord's notes, or by the selected notes when there are none.
    if (notes.empty()) {
        notes = model->selectedNoteText(board.selectedNotes());
    }
    setChordNoteText(notes);
    return text;
}

void ChordsViewController::setChordDetectorText(const std::string& text) {
    if (!detectiveLabel_) {
        return;
    }
    detectiveLabel_->setText(qs(text));
    const auto model = engine();
    std::string key = shared_.currentKey();
    // With the transposer on, the key is raised by the capo to the pitch that sounds: C with a
    // capo at fret 2 names D.
    if (shared_.selection().chordTransposerOptionSelected() && shared_.capoPosition() > 0) {
        key = model->realNoteName(model->noteNumberForString(key) + shared_.capoPosition());
    }
    setChordNoteText(model->chordDetailString(key, shared_.chordType()));
}

void ChordsViewController::setChordNoteText(const std::string& text) {
    if (!noteDetailsLabel_) {
        return;
    }
    noteDetailsLabel_->setText(qs(text));
}

void ChordsViewController::keyBoardKeyDown(PianoKey* key) {
    if (!key) {
        return;
    }
    // Every key-down is appended, so one note pressed twice without a key-up is held twice. Naming
    // starts only in Detective mode, once two keys are held; releasing a key does not name the
    // chord again.
    selectedKeys_.push_back(key->noteNumber());
    if (chordDetectorOn_ && selectedKeys_.size() >= 2) {
        detectKeyboardChord();
    }
}

void ChordsViewController::keyBoardKeyUp(PianoKey* key) {
    if (!key) {
        return;
    }
    // Removes only the first entry of that note.
    const auto it = std::find(selectedKeys_.begin(), selectedKeys_.end(), key->noteNumber());
    if (it != selectedKeys_.end()) {
        selectedKeys_.erase(it);
    }
}

void ChordsViewController::detectKeyboardChord() {
    if (selectedKeys_.empty()) {
        return;
    }
    // The lowest key held is the bass, whatever order the keys went down in.
    const auto lowest = std::min_element(selectedKeys_.begin(), selectedKeys_.end());
    std::vector<int> values;
    for (auto it = selectedKeys_.begin(); it != selectedKeys_.end(); ++it) {
        // Pitch class, also correct for negative numbers: −1 gives 11.
        const int pc = ((*it % 12) + 12) % 12;
        // The bass is marked by adding 10000: keys 64, 60, 67 give 4, 10000, 7. If the lowest note
        // is held twice, only its first entry is marked.
        values.push_back(it == lowest ? pc + 10000 : pc);
    }
    const auto results = engine()->chordRecogniserRaw(values);
    detectiveLabel_->setText(qs(chordNameForArrayOfChords(results, shared_.theory())));
}

// ---- Keys ----

void ChordsViewController::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Space:
        playChordButtonPushed();
        return;
    default:
        MainViewController::keyPressEvent(event);
    }
}

void ChordsViewController::instrumentSelected(const std::string& name) {
    // The Detective is switched off before the instrument changes, so the fretboard leaves
    // note-selection mode first.
    if (chordDetectorOn_) {
        chordDetectorOn_ = false;
        setupChordDetection();
    }
    MainViewController::instrumentSelected(name);
}

QString ChordsViewController::detectiveText() const {
    // These accessors read the labels that buildPanel creates, so they need the panel built.
    return detectiveLabel_->text();
}
QString ChordsViewController::noteDetailsText() const {
    return noteDetailsLabel_->text();
}
QString ChordsViewController::optionsCaption() const {
    return optionsCaption_->text();
}
QString ChordsViewController::selectorCaption() const {
    return selectorCaption_->text();
}

} // namespace veltano
