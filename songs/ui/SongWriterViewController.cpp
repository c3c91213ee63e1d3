/*
 * Drives the Song Writer screen: a panel of key, mode, chord, pattern and song controls around the
 * shared fretboard, and a scrollable SongView strip that can take the fretboard's place. Song
 * logic lives in a SongWriterModel built in the constructor over a SongStore this screen owns; the
 * screen turns button presses into model calls and reflects the model's state back into button
 * lights. Chord buttons are labelled from the fretboard engine's chords of the current key and
 * scale type, shifted by the current mode. A clicked chord is recorded at once, and its fingering
 * is searched through chordSearch_ before it sounds. The songPlay and songPosition methods sound
 * and follow what a song plays, and the song list and key panels call back through delegate
 * methods. Queued work checks alive_ and a QPointer, because it can run after the screen has gone.
 */
#include "songs/ui/SongWriterViewController.h"
#include "core/NotificationNames.h"

#include "core/MenuController.h"
#include "core/VeltanoSharedData.h"
#include "fretboard/FretboardView.h"
#include "fretboard/PianoKey.h"
#include "kit/PanelControls.h"
#include "kit/PickerWheel.h"
#include "kit/Popover.h"
#include "platform/QtText.h"
#include "shell/AppDelegate.h"
#include "songs/SongMidiExport.h"
#include "songs/ui/ChordPatternPickerControlView.h"
#include "songs/ui/TableListViewController.h"
#include "theory/InstrumentToolsModel.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace veltano {

namespace {

// Every song button goes through makeButton with the same 30; the object name is what button() and
// the #recordButton and #pauseButton style rules find it by.
QPushButton* songButton(const QString& text, const QString& tip, QWidget* parent,
                        const QString& name, bool checkable = false) {
    auto* b = makeButton(text, tip, parent, checkable, 30);
    b->setObjectName(name);
    return b;
}

constexpr int kSaveFlashMs = 200;       // ms the save button glows red for an unchanged song
constexpr int kClearHighlightMs = 2000; // ms after playback stops
constexpr int kKeyRepeatMs = 300;       // ms between key steps while a key button is held

} // namespace

// chordSearch_ gets the chordCalc and main queues; playChordButton runs its fingering searches
// through it.
SongWriterViewController::SongWriterViewController(VeltanoSharedData& shared, QWidget* parent)
    : MainViewController(shared, QStringLiteral("SongWriterVC"), QStringLiteral("Song Writer"),
                         parent),
      chordSearch_(shared.queues().chordCalc(), shared.queues().main()) {
    setObjectName(QStringLiteral("SongWriterScreen"));
    // env.store borrows a pointer from store_, which this screen owns.
    store_ = std::make_unique<SongStore>(shared_.objectStore());
    SongWriterModel::Environment env;
    env.store = store_.get();
    env.clock = &shared_.queues().main().clock();
    env.main = &shared_.queues().main();
    VeltanoSharedData* s = &shared_;
    // An instrument that is not known gives nullptr instead of a call into engines().
    env.engine = [s](const std::string& name) -> std::shared_ptr<InstrumentToolsModel> {
        return s->hasInstrument(name) ? s->engines().engine(name) : nullptr;
    };
    env.knownInstrument = [s](const std::string& name) { return s->hasInstrument(name); };
    model_ = std::make_unique<SongWriterModel>(std::move(env), this);
    // Export and the unsaved-song question go through these functions; exportSong and
    // settleUnsavedSong treat a missing one as a cancelled dialog.
    chooseExportFile_ = [this](const QString& suggested) {
        return QFileDialog::getSaveFileName(this, tr("Export Song as MIDI File"), suggested,
                                            tr("MIDI files (*.mid *.midi)"));
    };
    askUnsaved_ = [this](const QString& question) {
        QMessageBox box(QMessageBox::Question, tr("Song Writer"), question,
                        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
        box.setObjectName(QStringLiteral("unsavedSongQuestion"));
        box.setDefaultButton(QMessageBox::Save);
        // Any way of closing the box other than Save or Discard, such as Escape, counts as Cancel.
        switch (box.exec()) {
        case QMessageBox::Save:
            return UnsavedSongChoice::Save;
        case QMessageBox::Discard:
            return UnsavedSongChoice::Discard;
        default:
            return UnsavedSongChoice::Cancel;
        }
    };
    noteNames_ = shared_.tables().noteNamesAll();
    // A key "C" and a chord type "Major" give "C Major", which the now-playing label shows.
    lastButtonPushed_ = shared_.currentKey() + " " + shared_.chordType();
    // The panel must exist before any alert; showAlert keeps the text for later when the screen is
    // not yet shown.
    buildSongPanel();
    // A store that could not be opened is reported with its error; a warning is reported only when
    // the store did open.
    if (!shared_.objectStore().isOpen()) {
        showAlert(tr("Songs cannot be saved: the song store could not be opened (%1).")
                      .arg(qs(shared_.objectStore().openError())));
    } else if (!shared_.objectStore().openWarning().empty()) {
        showAlert(qs(shared_.objectStore().openWarning()));
    }
}

SongWriterViewController::~SongWriterViewController() {
    *alive_ = false;
    tokens_.clear();
    // The song list calls back into the screen, and its popover's closing does: both go while the
    // screen is still whole, not among the widgets Qt deletes after this body.
    if (songListPopover_) {
        // Disconnecting first means no signal from the popover reaches this screen while the
        // popover is deleted.
        songListPopover_->disconnect(this);
        delete songListPopover_.data();
    }
}

void SongWriterViewController::setMetronomeRunning(std::function<bool()> running) {
    // Passed through to the model, which starts, stops and asks about the metronome through these.
    model_->setMetronomeRunning(std::move(running));
}

void SongWriterViewController::setMetronomeStartStop(std::function<void(bool)> startStop) {
    model_->setMetronomeStartStop(std::move(startStop));
}

// ---- The panel ----

void SongWriterViewController::buildSongPanel() {
    // Not widget-resizable, so the SongView keeps the width setSong gives it and scrolls sideways;
    // it stays hidden until the detail view is shown.
    detailScroll_ = new QScrollArea(this);
    detailScroll_->setObjectName(QStringLiteral("songDetailScroll"));
    detailScroll_->setWidgetResizable(false);
    detailScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The 800 x 200 frame only lasts until setSongDetailForSong sets the strip height from the
    // scroll area.
    songView_ = new SongView(shared_, QRect(0, 0, 800, 200), this);
    detailScroll_->setWidget(songView_);
    detailScroll_->hide();

    // Key selection.
    auto* keyGroup = makeGroup(tr("KEY SELECTION"), this);
    rewindButton_ = songButton(QStringLiteral("◀"), tr("The previous key (hold to run)"), keyGroup,
                               QStringLiteral("rewindNote"));
    advanceButton_ = songButton(QStringLiteral("▶"), tr("The next key (hold to run)"), keyGroup,
                                QStringLiteral("advanceNote"));
    // A held arrow clicks again every 300 ms after a 300 ms delay, and each click steps one key
    // through changeNote.
    for (QPushButton* b : {rewindButton_, advanceButton_}) {
        b->setAutoRepeat(true);
        b->setAutoRepeatDelay(kKeyRepeatMs);
        b->setAutoRepeatInterval(kKeyRepeatMs);
        b->setFixedWidth(32);
    }
    keyLabel_ = new QLabel(keyGroup);
    keyLabel_->setObjectName(QStringLiteral("keyLabel"));
    keyLabel_->setAlignment(Qt::AlignCenter);
    QFont keyFont = keyLabel_->font();
    keyFont.setPointSize(22);
    keyFont.setBold(true);
    keyLabel_->setFont(keyFont);
    keyLabel_->setMinimumWidth(56);
    minorButton_ = songButton(tr("Minor"), tr("Minor key (on) or major key (off)"), keyGroup,
                              QStringLiteral("minorButton"), true);
    scaleNotesLabel_ = new QLabel(keyGroup);
    scaleNotesLabel_->setObjectName(QStringLiteral("scaleNotes"));
    scaleNotesLabel_->setWordWrap(true);
    scaleNotesLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* keyLayout = new QGridLayout(keyGroup);
    // Minor under the key rather than beside it keeps the column narrow.
    keyLayout->addWidget(rewindButton_, 0, 0);
    keyLayout->addWidget(keyLabel_, 0, 1);
    keyLayout->addWidget(advanceButton_, 0, 2);
    keyLayout->addWidget(minorButton_, 1, 0, 1, 3);
    keyLayout->addWidget(scaleNotesLabel_, 2, 0, 1, 3);

    // Mode selection.
    auto* modeGroup = makeGroup(tr("MODE SELECTION"), this);
    modesButton_ = songButton(tr("Modes"), tr("Play in a mode of the scale"), modeGroup,
                              QStringLiteral("modesButton"), true);
    modeMinus_ = songButton(QStringLiteral("−"), tr("The previous mode"), modeGroup,
                            QStringLiteral("modeMinus"));
    modePlus_ =
        songButton(QStringLiteral("+"), tr("The next mode"), modeGroup, QStringLiteral("modePlus"));
    modeMinus_->setFixedWidth(36);
    modePlus_->setFixedWidth(36);
    modeLabel_ = new QLabel(modeGroup);
    modeLabel_->setObjectName(QStringLiteral("modeLabel"));
    modeLabel_->setAlignment(Qt::AlignCenter);
    localModeLabel_ = new QLabel(modeGroup);
    localModeLabel_->setObjectName(QStringLiteral("localModeLabel"));
    localModeLabel_->setAlignment(Qt::AlignCenter);
    auto* modeLayout = new QGridLayout(modeGroup);
    modeLayout->addWidget(modesButton_, 0, 0, 1, 3);
    modeLayout->addWidget(modeMinus_, 1, 0);
    modeLayout->addWidget(modeLabel_, 1, 1);
    modeLayout->addWidget(modePlus_, 1, 2);
    modeLayout->addWidget(localModeLabel_, 2, 0, 1, 3);

    // The chord buttons, numbered by the scale degree they stand on.
    auto* chordsGroup = makeGroup(tr("PRIMARY CHORDS FOR SCALE"), this);
    auto* altGroup = makeGroup(tr("ALTERNATE CHORDS FOR SCALE"), this);
    auto* primaryRow = new QHBoxLayout(chordsGroup);
    auto* altRow = new QHBoxLayout(altGroup);
    primaryRow->setSpacing(3);
    altRow->setSpacing(3);
    // Buttons below kPrimaryButtons go in the primary row and the rest in the alternate row; the
    // tag counts on from kFirstChordTag.
    for (int k = 0; k < kChordButtons; ++k) {
        const bool primary = k < kPrimaryButtons;
        QWidget* group = primary ? chordsGroup : altGroup;
        auto* b = songButton(QString(), tr("Play this chord (recorded while recording)"), group,
                             QStringLiteral("chord%1").arg(kFirstChordTag + k));
        b->setMinimumSize(64, 40);
        b->setProperty("tag", kFirstChordTag + k);
        QFont f = b->font();
        f.setPointSize(11);
        f.setBold(true);
        b->setFont(f);
        // Primary buttons show k + 1; alternates start again at 2, because the first alternate has
        // k = kPrimaryButtons, which gives k - kPrimaryButtons + 2 = 2.
        auto* degree = new QLabel(QString::number(primary ? k + 1 : k - kPrimaryButtons + 2), b);
        degree->setObjectName(QStringLiteral("degree"));
        QFont small = degree->font();
        small.setPointSize(7);
        degree->setFont(small);
        // A click on the small number passes through to the button under it.
        degree->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Held in the top right corner however wide the row makes the button.
        auto* corner = new QHBoxLayout(b);
        corner->setContentsMargins(0, 2, 4, 0);
        corner->addWidget(degree, 0, Qt::AlignTop | Qt::AlignRight);
        (primary ? primaryRow : altRow)->addWidget(b);
        // k is captured by value, so each button plays its own slot of chordButtons_.
        connect(b, &QPushButton::clicked, this, [this, k] { playChordButton(k); });
        chordButtons_[static_cast<std::size_t>(k)] = b;
    }
    add7thButton_ = songButton(tr("7th"), tr("Show the seventh chords of the key"), altGroup,
                               QStringLiteral("add7thButton"), true);
    add7thButton_->setMinimumSize(60, 40);
    altRow->addWidget(add7thButton_);
    nowPlayingLabel_ = new QLabel(this);
    nowPlayingLabel_->setObjectName(QStringLiteral("nowPlaying"));
    QFont nowFont = nowPlayingLabel_->font();
    nowFont.setPointSize(16);
    nowFont.setBold(true);
    nowPlayingLabel_->setFont(nowFont);
    nowPlayingLabel_->setAlignment(Qt::AlignCenter);
    nowPlayingLabel_->setMinimumWidth(170);

    // Example patterns.
    auto* patternGroup = makeGroup(tr("EXAMPLE CHORD PATTERNS"), this);
    // The first function lists the patterns of the current key and scale type, or none when the
    // fretboard has no engine; the second plays the pattern chosen.
    patternPicker_ = new ChordPatternPickerControlView(
        ChordPatternPickerControlView::Context{
            [this] {
                const auto engine = boardEngine();
                return engine ? engine->chordPattern(shared_.currentKey(), scaleType())
                              : std::vector<std::string>{};
            },
            [this](const std::string& pattern) { playChordSequence(pattern); }},
        patternGroup);
    // The patterns are a few short chord names: the wheel need not be as wide as the chord
    // screen's, and the chord rows want the room.
    if (PickerWheel* wheel = patternPicker_->wheel(0)) {
        wheel->setMinimumWidth(150);
    }
    auto* patternLayout = new QVBoxLayout(patternGroup);
    patternLayout->addWidget(patternPicker_);

    // Song controls.
    auto* songGroup = makeGroup(tr("SONG CONTROLS"), this);
    recordButton_ = songButton(tr("● Record"), tr("Record chords and notes as a new song"),
                               songGroup, QStringLiteral("recordButton"), true);
    playButton_ = songButton(tr("▶ Play"), tr("Play the song with its timing"), songGroup,
                             QStringLiteral("playButton"), true);
    pauseButton_ = songButton(tr("❚❚ Pause"), tr("Pause the recording or the playback"), songGroup,
                              QStringLiteral("pauseButton"), true);
    stopButton_ = songButton(tr("■ Stop"), tr("Stop recording or playing"), songGroup,
                             QStringLiteral("stopButton"));
    repeatButton_ = songButton(tr("↻ Repeat"), tr("Play the song again when it ends"), songGroup,
                               QStringLiteral("repeatButton"), true);
    showScaleButton_ = songButton(tr("Scale"), tr("Show the key's scale while the song plays"),
                                  songGroup, QStringLiteral("showScaleButton"), true);
    metronomeButton_ = songButton(tr("Metronome"), tr("Start or stop the metronome"), songGroup,
                                  QStringLiteral("metronomeButton"), true);
    saveButton_ = songButton(tr("Save"), tr("Save the song (Ctrl+S)"), songGroup,
                             QStringLiteral("saveButton"));
    detailButton_ =
        songButton(tr("Detail"), tr("Song detail: show the song instead of the fretboard"),
                   songGroup, QStringLiteral("detailButton"), true);
    songListButton_ = songButton(tr("List"), tr("Song list: open, rename or delete stored songs"),
                                 songGroup, QStringLiteral("songListButton"), true);
    exportButton_ = songButton(tr("Export…"), tr("Export the song as a Standard MIDI File"),
                               songGroup, QStringLiteral("exportButton"));
    songNameField_ = new QLineEdit(songGroup);
    songNameField_->setObjectName(QStringLiteral("songName"));
    songNameField_->setAlignment(Qt::AlignCenter);
    songNameField_->setToolTip(tr("The song's name: type one and press Return or Save"));
    QFont nameFont = songNameField_->font();
    nameFont.setPointSize(12);
    songNameField_->setFont(nameFont);
    auto* instrument = instrumentButton();
    auto* songLayout = new QGridLayout(songGroup);
    // Three columns, so that every text stays whole at the default window size; the name field
    // sits beside the button that saves it.
    songLayout->addWidget(recordButton_, 0, 0);
    songLayout->addWidget(playButton_, 0, 1);
    songLayout->addWidget(pauseButton_, 0, 2);
    songLayout->addWidget(stopButton_, 1, 0);
    songLayout->addWidget(repeatButton_, 1, 1);
    songLayout->addWidget(showScaleButton_, 1, 2);
    songLayout->addWidget(metronomeButton_, 2, 0);
    songLayout->addWidget(detailButton_, 2, 1);
    songLayout->addWidget(songListButton_, 2, 2);
    songLayout->addWidget(exportButton_, 3, 0);
    songLayout->addWidget(instrument, 3, 1, 1, 2);
    songLayout->addWidget(songNameField_, 4, 0, 1, 2);
    songLayout->addWidget(saveButton_, 4, 2);

    auto* chordColumn = new QVBoxLayout;
    chordColumn->addWidget(chordsGroup);
    chordColumn->addWidget(altGroup);
    auto* nowRow = new QHBoxLayout;
    nowRow->addWidget(nowPlayingLabel_, 1);
    chordColumn->addLayout(nowRow);

    auto* left = new QVBoxLayout;
    left->addWidget(keyGroup);
    left->addWidget(modeGroup);
    left->addStretch();

    auto* panel = new QHBoxLayout;
    panel->addLayout(left, 2);
    panel->addLayout(chordColumn, 5);
    panel->addWidget(patternGroup, 2);
    panel->addWidget(songGroup, 3);

    // The base screen's layout: the strip goes above the panel, and the panel's stretch of 1 gives
    // it the spare height.
    auto* screen = static_cast<QVBoxLayout*>(layout());
    screen->addWidget(detailScroll_);
    screen->addLayout(panel, 1);

    // Glows: green for a chord that may follow, amber for one that may not, blue for the chord
    // playing; lit buttons fill with the selection colour.
    setStyleSheet(QStringLiteral(
        "QPushButton:checked { background-color: rgb(60, 132, 249); color: white; "
        "border: 1px solid rgb(120, 170, 255); border-radius: 3px; }"
        "QPushButton[glow=\"green\"] { border: 2px solid rgb(24, 193, 36); border-radius: 5px; }"
        "QPushButton[glow=\"amber\"] { border: 2px solid rgb(240, 160, 20); border-radius: 5px; }"
        "QPushButton[glow=\"blue\"] { border: 2px solid rgb(60, 132, 249); border-radius: 5px; "
        "background-color: rgba(60, 132, 249, 90); }"
        "QPushButton[glow=\"red\"] { border: 2px solid rgb(255, 60, 61); border-radius: 5px; }"
        "QPushButton#recordButton:checked { background-color: rgb(255, 60, 61); "
        "border: 1px solid rgb(255, 140, 140); }"
        "QPushButton#pauseButton:checked { background-color: rgb(240, 160, 20); "
        "border: 1px solid rgb(255, 200, 120); }"));

    connect(rewindButton_, &QPushButton::clicked, this, [this] { rewindNoteButtonPushed(); });
    connect(advanceButton_, &QPushButton::clicked, this, [this] { advanceNoteButtonPushed(); });
    connect(minorButton_, &QPushButton::clicked, this, [this] { toggleMajorMinor(); });
    connect(modesButton_, &QPushButton::clicked, this, [this] { showScaleModesButtonPushed(); });
    connect(modeMinus_, &QPushButton::clicked, this, [this] { decrementMode(); });
    connect(modePlus_, &QPushButton::clicked, this, [this] { incrementMode(); });
    connect(add7thButton_, &QPushButton::clicked, this, [this] { add7thButtonPushed(); });
    connect(recordButton_, &QPushButton::clicked, this, [this] { recordButtonPushed(); });
    connect(playButton_, &QPushButton::clicked, this, [this] { playBackButtonPushed(); });
    connect(pauseButton_, &QPushButton::clicked, this, [this] { pauseButtonPushed(); });
    connect(stopButton_, &QPushButton::clicked, this, [this] { stopButtonPushed(); });
    connect(repeatButton_, &QPushButton::clicked, this, [this] { repeatButtonPushed(); });
    connect(showScaleButton_, &QPushButton::clicked, this,
            [this] { showScaleWhilePlayingButtonPushed(); });
    // The light is set from the model after the toggle, not from the click, so it shows whether
    // the metronome is actually running.
    connect(metronomeButton_, &QPushButton::clicked, this, [this] {
        model_->startStopMetronome(!model_->metronomeRunning());
        setLit(metronomeButton_, model_->metronomeRunning());
    });
    connect(saveButton_, &QPushButton::clicked, this, [this] { saveSong(); });
    connect(detailButton_, &QPushButton::clicked, this, [this] { toggleSongDetailView(); });
    connect(songListButton_, &QPushButton::clicked, this, [this] { showSongList(); });
    connect(exportButton_, &QPushButton::clicked, this, [this] { exportSong(); });
    // Return renames; renameSong does nothing until the song has been saved once, and the typed
    // name waits for that first save.
    connect(songNameField_, &QLineEdit::returnPressed, this,
            [this] { renameSong(songNameField_->text()); });
}

QPushButton* SongWriterViewController::button(const QString& name) const {
    // Finds a child button by object name; null when there is none, which setLit accepts.
    return findChild<QPushButton*>(name);
}

void SongWriterViewController::setLit(QPushButton* button, bool on) {
    if (button) {
        button->setChecked(on);
    }
}

std::shared_ptr<InstrumentToolsModel> SongWriterViewController::boardEngine() const {
    // The engine of the fretboard's instrument, which may differ from the song's own instrument.
    return shared_.engines().engine(view_->model().instrument());
}

std::string SongWriterViewController::scaleType() const {
    // Any chord type that contains "Minor" maps to Minor, and every other one to Major.
    return shared_.chordType().find("Minor") != std::string::npos ? "Minor" : "Major";
}

int SongWriterViewController::keyNote() const {
    return boardEngine()->noteNumberForString(shared_.currentKey());
}

std::string SongWriterViewController::shortName(const std::string& name) const {
    // The short label a chord button shows for a full chord name, as the model names it for this
    // engine.
    return SongWriterModel::chordButtonName(name, *boardEngine());
}

// ---- Life cycle ----

void SongWriterViewController::screenWillAppear() {
    MainViewController::screenWillAppear();
    // Both guards are needed in the posted task: the QPointer for a deleted screen, and alive_ for
    // one whose destructor has begun.
    QPointer<SongWriterViewController> self(this);
    auto alive = alive_;
    TaskQueue& main = shared_.queues().main();
    // Cleared first, so that showing the screen again does not register a second observer.
    tokens_.clear();
    // Beats come from the metronome's thread; the patterns they pace are main-thread state.
    tokens_.push_back(shared_.notifications().addObserver(
        notify::kBeat, [self, alive, &main](const Notification& n) {
            const auto* tick = std::any_cast<int>(&n.object);
            // A beat without an int payload counts as type 0.
            const int type = tick ? *tick : 0;
            main.post([self, alive, type] {
                if (*alive && self) {
                    self->model_->metronomeTick(type);
                }
            });
        }));
    // These item names are the strings processMenuItem compares against.
    MenuController::shared().setMenuData(
        {{"File", {"Open Song List", "Save Song", "Export Song as MIDI File"}},
         {"Fretboard", {"Chord Fingering"}}});
    MenuController::shared().updateMenus();
    showFretboard(true);
    // An alert raised while the screen was hidden is shown now.
    if (alertPending_ && isVisible()) {
        showAlert(lastAlert_);
    }
}

void SongWriterViewController::screenWillDisappear() {
    // Everything running is stopped and unlit: repeat, playback, recording (through stopRecording,
    // so the strip gets the recorded song), then the model's own stop. After that the fretboard
    // comes back and the instrument's pending sounds are cleared.
    model_->setRepeat(false);
    setLit(repeatButton_, false);
    model_->stopPlayback();
    if (model_->recording()) {
        stopRecording();
    }
    model_->stopButtonPushed();
    setLit(pauseButton_, false);
    showSongDetail_ = false;
    showFretboard(true);
    if (auto sound = view_->model().sound()) {
        sound->clearTimers(view_->model().instrument());
    }
    // With the observer gone, beats stop reaching the model while the screen is hidden.
    tokens_.clear();
    MainViewController::screenWillDisappear();
}

void SongWriterViewController::refresh() {
    FretboardModel& board = view_->model();
    view_->setViewControllerAndScrolView(this, scroll_);
    // The strip is as high as the fretboard's scroll area, so swapping one for the other does not
    // move the panel.
    scroll_->setFixedHeight(view_->height() + scroll_->horizontalScrollBar()->sizeHint().height());
    detailScroll_->setFixedHeight(scroll_->height());
    // Play mode, not note selection: a selection touch reports its note twice (the note, then the
    // selection), which would record every fretboard note twice.
    board.setupNoteSelectionMode(false);
    // Whatever chord type was shared is reduced to Major or Minor and written back as both the
    // chord and the scale type.
    const std::string type = scaleType();
    shared_.setChordType(type);
    shared_.setScaleType(type);
    lastButtonPushed_ = shared_.currentKey() + " " + type;
    const auto at = std::find(noteNames_.begin(), noteNames_.end(), shared_.currentKey());
    // A key missing from noteNames_ puts the counter at 0.
    noteCounter_ = at == noteNames_.end() ? 0 : static_cast<int>(at - noteNames_.begin());
    keyLabel_->setText(qs(shared_.currentKey()));
    const std::string instrument = shared_.currentInstrument();
    if (board.instrument() != instrument) {
        board.setInstrument(instrument);
    }
    setLit(metronomeButton_, model_->metronomeRunning());
    setFretboardDisplayMode(board);
    board.moveCapo(shared_.capoPosition());
    setLit(minorButton_, type == "Minor");
    // The name alone: the panel is narrow, and the tooltip says what the button is.
    instrumentButton()->setText(qs(instrument));
    instrumentButton()->setToolTip(
        tr("Instrument: %1. Choose the instrument and its sound").arg(qs(instrument)));
    instrumentButton()->setEnabled(true);
    updateChordProgressions();
    updateScaleNoteText();
    updateScaleNotes();
    setMode();
    selectedNewKey();
    board.clearFretboardButtonStatus();
    showOrHideNotes(board);
    // A new empty song is made only when there is neither a song nor a name, so coming back to the
    // screen keeps the working song.
    if (model_->currentSong().notes.empty() && model_->currentSongName().empty()) {
        model_->createNewSong(instrument, shared_.currentKey(), type, currentMode_);
    }
}

bool SongWriterViewController::processMenuItem(const QString& item) {
    if (item == QLatin1String("Open Song List")) {
        showSongList();
        return true;
    }
    if (item == QLatin1String("Save Song")) {
        saveSong();
        return true;
    }
    if (item == QLatin1String("Export Song as MIDI File")) {
        exportSong();
        return true;
    }
    return processMenuItemDefault(item);
}

// ---- Key, scale and mode ----

void SongWriterViewController::selectKey(const std::string& name) {
    // The key is stored first, because every update below reads the current key.
    shared_.setCurrentKey(name);
    updateScaleNotes();
    updateChordProgressions();
    updateScaleNoteText();
    FretboardModel& board = view_->model();
    board.clearFretboardButtonStatus();
    showOrHideNotes(board);
    const auto engine = boardEngine();
    // The fretboard's own string count: a four-string instrument has no sixth string to search.
    const auto scales = engine->scalesForNoteName(name, shared_.chordType(), shared_.capoPosition(),
                                                  engine->numberOfStrings());
    scale_.reset();
    if (!scales.empty()) {
        scale_ = scales.back();
    }
    updateChordButtonLabels(true);
}

void SongWriterViewController::changeNote() {
    const int n = static_cast<int>(noteNames_.size());
    // With no note names there is no key to step to.
    if (n == 0) {
        return;
    }
    // This wraps both ways: with 12 names, counter 0 and increment -1 give ((-1 % 12) + 12) % 12 =
    // 11, and counter 11 with +1 gives 0.
    noteCounter_ = ((noteCounter_ + increment_) % n + n) % n;
    const std::string name = noteNames_[static_cast<std::size_t>(noteCounter_)];
    keyLabel_->setText(qs(name).toUpper());
    selectKey(name);
    selectedNewKey();
}

void SongWriterViewController::advanceNoteButtonPushed() {
    increment_ = 1;
    changeNote();
}

void SongWriterViewController::rewindNoteButtonPushed() {
    increment_ = -1;
    changeNote();
}

void SongWriterViewController::selectedNewKey() {
    // A new key starts with no chord chosen and a label such as "C MAJOR".
    shared_.selection().setCurrentlySelectedChord(0);
    lastButtonPushed_ = shared_.currentKey() + " " + shared_.chordType();
    nowPlayingLabel_->setText(qs(lastButtonPushed_).toUpper());
    updateChordButtonLabels(true);
}

void SongWriterViewController::toggleMajorMinor() {
    // Flips the type and then selects the same key again, so the chords, the scale and the buttons
    // follow the new type.
    const std::string type = scaleType() == "Minor" ? "Major" : "Minor";
    shared_.setChordType(type);
    shared_.setScaleType(type);
    setLit(minorButton_, type == "Minor");
    selectKey(shared_.currentKey());
    selectedNewKey();
    showOrHideNotes(view_->model());
}

void SongWriterViewController::updateScaleNotes() {
    // The seventh lists are cleared so labelSevenths computes them again for the new key.
    seventhsNoteArray_.clear();
    seventhTriads_.clear();
    lastButtonPushed_ = shared_.currentKey() + " " + scaleType();
    const auto engine = boardEngine();
    const int key = keyNote();
    std::vector<std::string> original = engine->nextLogicalChordsOfScale(scaleType(), key, key);
    alternateNote_.clear();
    alternateNoteOriginal_.clear();
    // A list of exactly 14 chords carries one more chord at its end, kept apart as the alternate;
    // the remaining 13 fill the buttons.
    if (original.size() == 14) {
        alternateNoteOriginal_ = original.back();
        alternateNote_ = shortName(alternateNoteOriginal_);
        original.pop_back();
    }
    pickerScaleNotes_.clear();
    originalNoteDictionary_.clear();
    shortNoteDictionary_.clear();
    for (const std::string& name : original) {
        const std::string s = shortName(name);
        // Empty names stay in pickerScaleNotes_ so indices keep matching scale degrees; only the
        // two dictionaries skip them.
        pickerScaleNotes_.push_back(s);
        if (!name.empty()) {
            originalNoteDictionary_[name] = s;
            shortNoteDictionary_[s] = name;
        }
    }
    // Every chord of the key is allowed to follow until a chord plays and playSongChord narrows
    // the list.
    enabledButtons_ = original;
    updateChordButtonLabels(true);
}

void SongWriterViewController::updateChordProgressions() {
    const auto engine = boardEngine();
    patternPicker_->setPickerChordPatterns(engine->chordPattern(shared_.currentKey(), scaleType()));
    // The screen's label for a song not yet named; the song's own name is never touched by it.
    songNameField_->setPlaceholderText(qs(shared_.currentKey() + " " + shared_.chordType() + " -"));
}

void SongWriterViewController::updateScaleNoteText() {
    const auto notes = boardEngine()->scaleNotesOfKey(shared_.currentKey(), scaleType());
    // Seven scale notes give a last index of 6, and an empty scale gives 0; the mode is pulled
    // back into that range.
    lastNoteOfScaleIndex_ = std::max(0, static_cast<int>(notes.size()) - 1);
    currentMode_ = std::min(currentMode_, lastNoteOfScaleIndex_);
    scaleNotesLabel_->setText(qs(notesOfScaleString(notes)));
}

// Lists the scale starting at the current mode: notes A B C D with mode 1 give "B  C  D  A". No
// notes give an empty string.
std::string
SongWriterViewController::notesOfScaleString(const std::vector<std::string>& notes) const {
    std::string out;
    const std::size_t n = notes.size();
    for (std::size_t i = 0; i < n; ++i) {
        out += notes[(static_cast<std::size_t>(currentMode_) + i) % n];
        if (i + 1 < n) {
            out += "  ";
        }
    }
    return out;
}

void SongWriterViewController::updateAfterCapoMove(FretboardModel* fretboard) {
    if (fretboard) {
        showOrHideNotes(*fretboard);
    }
    // The chord names depend on the fretboard, so a capo move renames them even when no fretboard
    // is given.
    updateChordValues();
}

void SongWriterViewController::updateChordValues() {
    // A capo move or a new key: the chords of the key are named again for the fretboard.
    updateScaleNotes();
}

void SongWriterViewController::incrementMode() {
    // Past the last mode it wraps to 0.
    currentMode_ = currentMode_ >= lastNoteOfScaleIndex_ ? 0 : currentMode_ + 1;
    setMode();
}

void SongWriterViewController::decrementMode() {
    // Below 0 it wraps to the last mode.
    currentMode_ = currentMode_ <= 0 ? lastNoteOfScaleIndex_ : currentMode_ - 1;
    setMode();
}

void SongWriterViewController::setMode() {
    // With modes hidden, the key plays in mode 0.
    if (!showScaleModes_) {
        currentMode_ = 0;
    }
    // The mode arrows work only when modes are shown and nothing is playing or recording.
    modeMinus_->setEnabled(showScaleModes_ && !model_->playing() && !model_->recording());
    modePlus_->setEnabled(modeMinus_->isEnabled());
    modeLabel_->setVisible(showScaleModes_);
    localModeLabel_->setVisible(showScaleModes_);
    modeLabel_->setText(qs(shared_.scaleModeNameForScale(scaleType(), currentMode_).value_or("")));
    localModeLabel_->setText(qs(shared_.scaleModeNameForScale("Other", currentMode_).value_or("")));
    setLit(modesButton_, showScaleModes_);
    // Labels are redrawn for the new mode before the scale text is rotated to match it.
    updateChordButtonLabels(true);
    updateScaleNoteText();
}

void SongWriterViewController::showScaleModesButtonPushed() {
    showScaleModes_ = !showScaleModes_;
    setMode();
}

// ---- Chord buttons ----

int SongWriterViewController::buttonIndexForIndex(int i) const {
    if (i <= 6) {
        return ((i - currentMode_ + 7) % 7 + 7) % 7;
    }
    return (((i - currentMode_ - 1) % 6) + 6) % 6 + 7;
}

void SongWriterViewController::setChordButtonGlow(int index, const QString& glow) {
    QPushButton* b = chordButtons_[static_cast<std::size_t>(index)];
    // An unchanged glow skips the repolish, which is the costly part.
    if (b->property("glow").toString() != glow) {
        b->setProperty("glow", glow);
        b->style()->unpolish(b);
        b->style()->polish(b);
    }
}

QString SongWriterViewController::chordButtonGlow(int index) const {
    return chordButtons_[static_cast<std::size_t>(index)]->property("glow").toString();
}

void SongWriterViewController::updateChordButtonLabels(bool newLabels) {
    setLit(add7thButton_, showSevenths_);
    // false only refreshes the glows of the current labels: green for a chord that may follow,
    // amber for one that may not.
    if (!newLabels) {
        for (int k = 0; k < kChordButtons; ++k) {
            const QString name = chordButtons_[static_cast<std::size_t>(k)]->text();
            if (!name.isEmpty()) {
                setChordButtonGlow(k, chordFollows(name.toStdString()) ? "green" : "amber");
            }
        }
        return;
    }
    nowPlayingLabel_->setText(qs(lastButtonPushed_).toUpper());
    const int count = static_cast<int>(pickerScaleNotes_.size());
    // An empty name, or one past the list, empties and disables the button and removes its glow.
    auto label = [&](int k, int index, bool blank) {
        QPushButton* b = chordButtons_[static_cast<std::size_t>(k)];
        const std::string name =
            !blank && index < count ? pickerScaleNotes_[static_cast<std::size_t>(index)] : "";
        b->setText(qs(name));
        b->setEnabled(!name.empty());
        setChordButtonGlow(k, name.empty() ? QString() : QStringLiteral("green"));
    };
    for (int k = 0; k < kPrimaryButtons; ++k) {
        // Primary button k shows chord (mode + k) % 7: with mode 2, button 0 shows chord 2 and
        // button 5 shows chord 0.
        label(k, (currentMode_ + k) % 7, false);
    }
    const bool advanced = shared_.settings().advanced();
    for (int k = 0; k < 6; ++k) {
        // In a basic setup and mode 0, the second and fifth alternate buttons are left empty.
        const bool blank = !advanced && currentMode_ == 0 && (k == 1 || k == 4);
        // Alternate button k shows chord ((mode + k) % 6) + 7, so the six alternates rotate among
        // themselves: with mode 2, button 0 shows chord 9.
        label(kPrimaryButtons + k, ((currentMode_ + k) % 6) + 7, blank);
    }
    if (showSevenths_) {
        labelSevenths();
    }
}

void SongWriterViewController::labelSevenths() {
    // The sevenths are computed once per key; updateScaleNotes empties the list when the key or
    // scale changes.
    if (seventhsNoteArray_.empty()) {
        const int key = keyNote();
        const auto triads = boardEngine()->nextLogicalChordsOfScale(scaleType(), key, key);
        const auto sevenths = boardEngine()->nextLogicalChordsOfScale(scaleType(), key, key, true);
        seventhTriads_.clear();
        for (std::size_t i = 0; i < sevenths.size(); ++i) {
            seventhsNoteArray_.push_back(shortName(sevenths[i]));
            // Both lists run through the same degrees: a seventh chord follows when its triad
            // does.
            if (i < triads.size() && !sevenths[i].empty()) {
                seventhTriads_[seventhsNoteArray_.back()] = triads[i];
            }
        }
    }
    // A button with no seventh chord keeps its triad.
    const int count = static_cast<int>(seventhsNoteArray_.size());
    // Only buttons that have a non-empty seventh at their index are relabelled; the others keep
    // the label they already have.
    for (int k = 0; k < kChordButtons; ++k) {
        const int index =
            k < kPrimaryButtons ? (currentMode_ + k) % 7 : ((currentMode_ + k) % 7) + 7;
        if (index < count && !seventhsNoteArray_[static_cast<std::size_t>(index)].empty()) {
            QPushButton* b = chordButtons_[static_cast<std::size_t>(k)];
            b->setText(qs(seventhsNoteArray_[static_cast<std::size_t>(index)]));
            b->setEnabled(true);
            setChordButtonGlow(k, QStringLiteral("green"));
        }
    }
}

// Finds the full chord name behind a short label, first among the key's triads and then among the
// sevenths' triads, and checks it against enabledButtons_. A label known to neither map does not
// follow.
bool SongWriterViewController::chordFollows(const std::string& shortName) const {
    auto full = shortNoteDictionary_.find(shortName);
    if (full == shortNoteDictionary_.end()) {
        full = seventhTriads_.find(shortName);
        if (full == seventhTriads_.end()) {
            return false;
        }
    }
    return std::find(enabledButtons_.begin(), enabledButtons_.end(), full->second) !=
           enabledButtons_.end();
}

void SongWriterViewController::add7thButtonPushed() {
    // The button's own state, changed only here; its light shows it.
    showSevenths_ = !showSevenths_;
    updateChordButtonLabels(true);
}

void SongWriterViewController::playChordButton(int index) {
    // Chord buttons do nothing while a song plays, and an empty button does nothing at all.
    if (model_->playing() || index < 0 || index >= kChordButtons) {
        return;
    }
    const std::string title = chordButtons_[static_cast<std::size_t>(index)]->text().toStdString();
    if (title.empty()) {
        return;
    }
    lastButtonPushed_ = title;
    // Recorded now, on the main thread, at the moment of the click.
    model_->recordNotes(title);
    const auto engine = boardEngine();
    // A negative capo position is searched as 0.
    const int capo = std::max(0, shared_.capoPosition());
    chordSearch_.run<std::optional<Chord>>(
        [=]() -> std::optional<Chord> {
            const auto parts = engine->determineNoteAndchordType(title);
            if (!parts) {
                return std::nullopt;
            }
            const auto list = engine->chordsForNoteName(parts->first, parts->second, capo,
                                                        engine->numberOfStrings());
            if (!list || list->empty()) {
                return std::nullopt;
            }
            Chord chord = list->front();
            chord.setRootName(parts->first);
            return chord;
        },
        [this, title](std::optional<Chord> chord) {
            if (chord) {
                playSongChord(title, *chord);
            }
        });
}

void SongWriterViewController::playSongChord(const std::string& name, const Chord& chord) {
    std::string shown = name;
    // A seventh label carries a "\n7th" line; only the text before it is shown and matched.
    const auto seventh = shown.find("\n7th");
    if (seventh != std::string::npos) {
        shown = shown.substr(0, seventh);
    }
    nowPlayingLabel_->setText(qs(shown));
    // A full chord name is turned into its short button label, so it can match a button's text
    // below.
    if (const auto it = originalNoteDictionary_.find(shown); it != originalNoteDictionary_.end()) {
        shown = it->second;
    }
    lastButtonPushed_ = shown;
    // The chords that may follow this one glow green, the others amber; this one blue.
    const auto engine = boardEngine();
    // The root is the chord's own note when the name parses, and otherwise the key note.
    int root = keyNote();
    if (const auto parts = engine->determineNoteAndchordType(shown)) {
        root = engine->noteNumberForString(parts->first);
    }
    // The chords that may follow are worked out from this chord's root, then shown as green or
    // amber glows, and the button with this exact label turns blue.
    enabledButtons_ = engine->nextLogicalChordsOfScale(shared_.chordType(), keyNote(), root);
    updateChordButtonLabels(false);
    for (int k = 0; k < kChordButtons; ++k) {
        if (chordButtons_[static_cast<std::size_t>(k)]->text().toStdString() == shown) {
            setChordButtonGlow(k, QStringLiteral("blue"));
        }
    }
    FretboardModel& board = view_->model();
    // While a song plays with the scale on, the chord's notes are strummed and the scale is drawn;
    // otherwise the chord plays as usual.
    if (showScales_ && model_->playing() && scale_) {
        playNotes(chord.notes(), false, &board, kStrumDelayMs);
        board.showScalePositions(*scale_);
    } else {
        playChord(chord, false);
    }
}

void SongWriterViewController::playChordSequence(const std::string& pattern) {
    // A pattern plays on the fretboard, so the detail strip gives way to it first.
    if (showSongDetail_) {
        showSongDetail_ = false;
        showFretboard(true);
    }
    // Pending sounds of the instrument are dropped, so an earlier pattern does not overlap this
    // one.
    if (auto sound = view_->model().sound()) {
        sound->clearTimers(view_->model().instrument());
    }
    model_->playChordSequence(pattern);
}

// ---- Sounding what the song plays ----

void SongWriterViewController::songPlayChord(const std::string& name) {
    const auto engine = boardEngine();
    // A name that does not give chord notes is not sounded.
    if (const auto chord = engine->determineChordNotes(name)) {
        playSongChord(name, *chord);
    }
}

void SongWriterViewController::songPlayNote(int string, int note) {
    FretboardModel& board = view_->model();
    const auto engine = boardEngine();
    // The label shows the note even when the string is outside the fretboard and nothing sounds.
    nowPlayingLabel_->setText(qs(engine->realNoteName(note)));
    if (string < 0 || string >= board.numberOfStrings()) {
        return;
    }
    // Twelve entries, all marked not played, except the one string set below.
    MutableIntArray frets = MutableIntArray::filled(12, FretboardModel::kNotPlayed);
    // The fret is the note minus the string's reference note: reference 40 and note 45 give fret
    // 5. A note below the open string does not sound.
    const int fret = note - engine->actualStringReferenceNote(string);
    if (fret < 0) {
        return;
    }
    frets.setIntAtIndexWithIndex(string, fret);
    playNotes(frets, false, &board, 0);
    if (StringButton* button = board.stringButton(string, fret)) {
        board.flashButton(FretboardModel::handleOf(button));
    }
    // A single note ends any chord hints, so every labelled button goes back to green.
    for (int k = 0; k < kChordButtons; ++k) {
        if (!chordButtons_[static_cast<std::size_t>(k)]->text().isEmpty()) {
            setChordButtonGlow(k, QStringLiteral("green"));
        }
    }
}

void SongWriterViewController::songPlayTick() {
    if (auto sound = view_->model().sound()) {
        sound->playSoundByNote(view_->model().instrument(), Song_Unmanaged::kTick);
    }
}

void SongWriterViewController::songPositionChanged(int position) {
    followDetail(position);
}

void SongWriterViewController::followDetail(int position) {
    // The strip follows only while a song plays.
    if (!model_->playing()) {
        return;
    }
    const int x = songView_->highlightPosition(position);
    // Once the item is past x = 500, it is kept 200 px from the left: x = 590 scrolls to 390,
    // while x = 370 stays at 0.
    detailScroll_->horizontalScrollBar()->setValue(x > 500 ? x - 200 : 0);
}

void SongWriterViewController::songPlaybackStopped() {
    disableButtonsDuringPlay(false);
    songView_->clearHighlight();
    setLit(playButton_, false);
    QPointer<SongWriterViewController> self(this);
    // The chord glows reset two seconds later, unless the screen has gone or a song plays again by
    // then.
    QTimer::singleShot(kClearHighlightMs, this, [self] {
        if (!self || self->model_->playing()) {
            return;
        }
        for (int k = 0; k < kChordButtons; ++k) {
            if (!self->chordButtons_[static_cast<std::size_t>(k)]->text().isEmpty()) {
                self->setChordButtonGlow(k, QStringLiteral("green"));
            }
        }
        if (self->showSongDetail_) {
            self->songView_->clearHighlight();
            self->detailScroll_->horizontalScrollBar()->setValue(0);
        }
    });
}

// ---- Recording and playback ----

void SongWriterViewController::disableButtonsDuringPlay(bool disable) {
    instrumentButton()->setEnabled(!disable);
    // The mode buttons are touched only when modes are shown; when they are hidden, setMode keeps
    // them off.
    if (showScaleModes_) {
        modeMinus_->setEnabled(!disable);
        modePlus_->setEnabled(!disable);
        modesButton_->setEnabled(!disable);
    }
}

void SongWriterViewController::recordButtonPushed() {
    // A second press on Record stops the recording.
    if (model_->recording()) {
        stopRecording();
        return;
    }
    if (!settleUnsavedSong(tr("The song has changes that are not saved. Save it before recording "
                              "a new one?"))) {
        // Qt has already checked the button on the click, so a cancelled start must unlight it.
        setLit(recordButton_, false);
        return;
    }
    if (model_->playing()) {
        model_->stopPlayback();
    }
    showSongDetail_ = false;
    // Recording takes notes from the fretboard, so the fretboard is shown in place of the strip.
    showFretboard(true);
    model_->startRecording(view_->model().instrument(), shared_.currentKey(), scaleType(),
                           currentMode_);
    disableButtonsDuringPlay(true);
    setLit(recordButton_, true);
    setLit(pauseButton_, false);
    // Clearing the field lets the new song get its own name when it is saved.
    songNameField_->clear();
}

void SongWriterViewController::stopRecording() {
    model_->stopRecording();
    disableButtonsDuringPlay(false);
    setLit(recordButton_, false);
    setLit(pauseButton_, false);
    // A recording with no events leaves the strip as it was.
    if (!model_->currentSong().notes.empty()) {
        setSongDetailForSong(model_->currentSong());
    }
}

void SongWriterViewController::playBackButtonPushed() {
    // Playing and paused means Play resumes; every other case starts the song from the beginning.
    if (model_->paused() && model_->playing()) {
        setLit(pauseButton_, false);
        model_->pauseButtonPushed(); // resumes at the next event
        setLit(playButton_, true);
        return;
    }
    if (model_->playing()) {
        model_->stopPlayback();
    }
    if (model_->recording()) {
        stopRecording();
    }
    Song_Unmanaged& song = model_->currentSong();
    setLit(pauseButton_, false);
    // A song with no instrument or no events cannot play, so the button is unlit again.
    if (song.instrument.empty() || song.notes.empty()) {
        setLit(playButton_, false);
        return;
    }
    if (song.instrument != shared_.currentInstrument() && shared_.hasInstrument(song.instrument)) {
        MainViewController::instrumentSelected(song.instrument);
    }
    setLit(playButton_, true);
    // The song plays in its own key, scale type and mode.
    if (song.key.empty()) {
        // A song without a key takes the first word of its name: "C Major -" gives "C", and a name
        // with no space gives the whole name.
        song.key = song.songName.substr(0, song.songName.find(' '));
    }
    // The screen's major or minor follows the song's.
    if (song.isMinor() != (scaleType() == "Minor")) {
        toggleMajorMinor();
    }
    if (!song.key.empty()) {
        const auto at = std::find(noteNames_.begin(), noteNames_.end(), song.key);
        // A key that is not among the note names leaves the screen's key as it was.
        if (at != noteNames_.end()) {
            noteCounter_ = static_cast<int>(at - noteNames_.begin());
            keyLabel_->setText(qs(song.key).toUpper());
            selectKey(song.key);
        }
    }
    // The song's mode applies only when modes are shown, and is held within the scale's last mode.
    if (showScaleModes_ && currentMode_ != std::clamp(song.mode, 0, 255)) {
        currentMode_ = std::min(song.mode, lastNoteOfScaleIndex_);
        setMode();
    }
    selectedNewKey();
    disableButtonsDuringPlay(true);
    if (showSongDetail_) {
        detailScroll_->horizontalScrollBar()->setValue(0);
    }
    model_->playback();
}

void SongWriterViewController::pauseButtonPushed() {
    const bool wasPlaying = model_->playing();
    model_->pauseButtonPushed();
    setLit(pauseButton_, model_->paused());
    // Play is lit when a song that was playing is not paused, or when the model is playing and not
    // paused.
    setLit(playButton_,
           wasPlaying && !model_->paused() ? true : model_->playing() && !model_->paused());
}

void SongWriterViewController::stopButtonPushed() {
    if (model_->recording()) {
        stopRecording();
    } else if (model_->playing()) {
        // Stopping a playback also puts out the repeat light.
        setLit(repeatButton_, false);
    }
    model_->stopButtonPushed();
    setLit(pauseButton_, false);
    setLit(playButton_, false);
}

void SongWriterViewController::repeatButtonPushed() {
    model_->setRepeat(!model_->repeat());
    setLit(repeatButton_, model_->repeat());
}

void SongWriterViewController::showScaleWhilePlayingButtonPushed() {
    showScales_ = !showScales_;
    setLit(showScaleButton_, showScales_);
}

// ---- Saving, naming, exporting ----

void SongWriterViewController::showAlert(const QString& text) {
    // Only the latest text is kept; a hidden screen shows it when it next appears.
    lastAlert_ = text;
    if (!isVisible()) {
        alertPending_ = true; // said when the screen comes in front
        return;
    }
    alertPending_ = false;
    // Opened without blocking and deleted when closed.
    auto* box =
        new QMessageBox(QMessageBox::Warning, tr("Song Writer"), text, QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("songAlert"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

bool SongWriterViewController::settleUnsavedSong(const QString& question) {
    // An unchanged song goes ahead without asking.
    if (!model_->isChangedSong()) {
        return true;
    }
    // Without a way to ask, the answer is Cancel, and the action does not go ahead.
    switch (askUnsaved_ ? askUnsaved_(question) : UnsavedSongChoice::Cancel) {
    case UnsavedSongChoice::Save:
        saveSong();
        return !model_->isChangedSong(); // a save that failed has said why; the song stays
    case UnsavedSongChoice::Discard:
        return true;
    case UnsavedSongChoice::Cancel:
        break;
    }
    // Cancel gives false, so the caller keeps the song and drops its own action.
    return false;
}

bool SongWriterViewController::mayClose() {
    return settleUnsavedSong(
        tr("The song has changes that are not saved. Save it before quitting?"));
}

void SongWriterViewController::flashSaveButton() {
    // Red for 200 ms tells that there was nothing new to save; the QPointer covers a button
    // deleted before the timer fires.
    saveButton_->setProperty("glow", QStringLiteral("red"));
    saveButton_->style()->unpolish(saveButton_);
    saveButton_->style()->polish(saveButton_);
    QPointer<QPushButton> b(saveButton_);
    QTimer::singleShot(kSaveFlashMs, this, [b] {
        if (b) {
            b->setProperty("glow", QString());
            b->style()->unpolish(b);
            b->style()->polish(b);
        }
    });
}

void SongWriterViewController::saveSong() {
    const bool wasRecording = model_->recording();
    // The field shows the stored name; anything else in it was typed there.
    const auto result = model_->saveSong(songNameField_->text().toStdString());
    if (wasRecording) {
        stopRecording();
    }
    switch (result.outcome) {
    case SongWriterModel::SaveOutcome::Unchanged:
        flashSaveButton();
        return;
    case SongWriterModel::SaveOutcome::Failed:
        showAlert(tr("The song could not be saved (%1). It is still here: try saving it again.")
                      .arg(qs(result.error)));
        return;
    case SongWriterModel::SaveOutcome::Saved:
        break;
    }
    // After a save the field, the open list's selection and the strip all show the stored song.
    songNameField_->setText(qs(model_->currentSongName()));
    if (songList_) {
        songList_->songListTableView()->reload();
        songList_->songListTableView()->selectSongByName(model_->currentSongName());
    }
    if (showSongDetail_) {
        songView_->setSong(model_->currentSong());
    }
}

void SongWriterViewController::renameSong(const QString& typed) {
    // A song that was never saved has no name to change.
    if (model_->currentSongName().empty()) {
        return; // the name stays in the field for the first save
    }
    const auto result = model_->rename(typed.toStdString());
    if (!result.ok) {
        showAlert(tr("The song could not be renamed (%1).").arg(qs(result.error)));
    }
    // The field always shows the model's name afterwards, which is the old name when renaming
    // failed.
    songNameField_->setText(qs(model_->currentSongName()));
    songNameField_->clearFocus();
    if (songList_) {
        songList_->songListTableView()->reload();
    }
}

void SongWriterViewController::exportSong() {
    const Song_Unmanaged& song = model_->currentSong();
    // An empty song gives an alert in place of a file dialog.
    if (song.notes.empty()) {
        showAlert(tr("There is no song to export yet: record one or open one from the song list."));
        return;
    }
    QString suggested = qs(song.songName.empty() ? model_->automaticName() : song.songName);
    // Characters that file names may not hold are replaced: "A/B: C" becomes "A-B- C", and ".mid"
    // is added.
    suggested.replace(QRegularExpression(QStringLiteral("[/\\\\:*?\"<>|]")), QStringLiteral("-"));
    const QString file = chooseExportFile_
                             ? chooseExportFile_(suggested.trimmed() + QStringLiteral(".mid"))
                             : QString();
    // An empty path means the dialog was cancelled.
    if (file.isEmpty()) {
        return;
    }
    // The song's own instrument names its chords when it is known; otherwise the fretboard's
    // instrument does.
    const auto engine = shared_.hasInstrument(song.instrument)
                            ? shared_.engines().engine(song.instrument)
                            : boardEngine();
    const auto bytes = SongMidiExport::songMidiBytes(
        song,
        [&engine](const std::string& name) {
            return SongMidiExport::chordMidiNotes(*engine, name);
        },
        SongMidiExport::programForSound(shared_.instrumentSoundIdentifier(song.instrument)));
    // QSaveFile writes to a temporary file and replaces the target only on commit; a failure to
    // open, a short write or a failed commit each give an alert.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) ||
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size())) !=
            static_cast<qint64>(bytes.size()) ||
        !out.commit()) {
        showAlert(tr("The MIDI file could not be written (%1).").arg(out.errorString()));
    }
}

// ---- Fretboard and song detail ----

void SongWriterViewController::showFretboard(bool show) {
    if (show) {
        detailScroll_->hide();
        scroll_->show();
        setLit(detailButton_, false);
        setFretboardDisplayMode(view_->model());
        showOrHideNotes(view_->model());
    } else {
        // The strip is filled only when it has no song yet; later it keeps the song last set on
        // it.
        if (!songView_->hasSong()) {
            setSongDetailForSong(model_->currentSong());
        }
        scroll_->hide();
        detailScroll_->show();
        setLit(detailButton_, true);
    }
}

void SongWriterViewController::toggleSongDetailView() {
    showSongDetail_ = !showSongDetail_;
    showFretboard(!showSongDetail_);
}

void SongWriterViewController::setSongDetailForSong(const Song_Unmanaged& song) {
    // The strip fits inside the scroll area's frame on both sides.
    songView_->setStripHeight(detailScroll_->height() - 2 * detailScroll_->frameWidth());
    songView_->setSong(song);
    // A song not saved yet keeps the name typed for it, if any, for its first save.
    if (!model_->currentSongName().empty()) {
        songNameField_->setText(qs(song.songName));
    }
}

void SongWriterViewController::setSongDetailForName(const std::string& name) {
    if (!settleUnsavedSong(tr("The song has changes that are not saved. Save it before opening "
                              "\"%1\"?")
                               .arg(qs(name)))) {
        return;
    }
    // The strip changes only when the model found a song of that name.
    if (model_->selectSongByName(name, shared_.currentInstrument())) {
        setSongDetailForSong(model_->currentSong());
    }
}

void SongWriterViewController::showSongList() {
    // A second press closes the list that is open.
    if (songListPopover_) {
        songListPopover_->cancel();
        return;
    }
    HelpPages help;
    VeltanoSharedData* shared = &shared_;
    help.pageFile = [shared](const QString& page) {
        return AppDelegate::helpPageFile(*shared, page);
    };
    auto* panel = new TableListViewController(this, help);
    panel->songListTableView()->selectSongByName(model_->currentSongName());
    QPointer<SongWriterViewController> self(this);
    // The list's choice has already gone through songRowSelected; this only shows the strip.
    panel->setSongDetailForName = [self](const std::string&) {
        if (self) {
            // The chosen song is already the working song; OK shows it.
            self->showSongDetail_ = true;
            self->showFretboard(false);
            self->setSongDetailForSong(self->model_->currentSong());
        }
    };
    songList_ = panel;
    setLit(songListButton_, true);
    songListPopover_ = Popover::present(panel, songListButton_);
    // However the popover closes, the List button goes dark.
    connect(songListPopover_, &Popover::closed, this, [self] {
        if (self) {
            self->setLit(self->songListButton_, false);
        }
    });
}

std::vector<SongStore::Row> SongWriterViewController::songRows() {
    return store_->songRows();
}

bool SongWriterViewController::songRowSelected(const SongStore::Row& row) {
    // Returns false to the list, which then puts its highlight back, when the user cancels or the
    // store has no such song.
    if (!settleUnsavedSong(tr("The song has changes that are not saved. Save it before opening "
                              "\"%1\"?")
                               .arg(qs(row.name)))) {
        return false;
    }
    if (!model_->selectSongById(row.id, shared_.currentInstrument())) {
        return false;
    }
    setLit(playButton_, false);
    setLit(pauseButton_, false);
    setLit(recordButton_, false);
    const Song_Unmanaged& song = model_->currentSong();
    if (song.instrument != shared_.currentInstrument()) {
        MainViewController::instrumentSelected(song.instrument);
    }
    // A song recorded in a mode turns modes on, so that it can play in that mode.
    if (song.mode > 0 && !showScaleModes_) {
        showScaleModes_ = true;
    }
    // The song's mode is held within the current scale's last mode.
    currentMode_ = std::min(song.mode, lastNoteOfScaleIndex_);
    setMode();
    setSongDetailForSong(model_->currentSong());
    return true;
}

bool SongWriterViewController::deleteSongRow(std::size_t row) {
    // A failed delete gives an alert and false, so the list keeps the row.
    const auto result = model_->deleteRow(row);
    if (!result.ok) {
        showAlert(tr("The song could not be deleted (%1).").arg(qs(result.error)));
        return false;
    }
    // An empty working name after the delete clears the field.
    if (model_->currentSongName().empty()) {
        songNameField_->clear();
    }
    return true;
}

void SongWriterViewController::changeSongKey() {
    // A second press on the key closes the key panel that is open.
    if (keyPopover_) {
        keyPopover_->cancel();
        return;
    }
    HelpPages help;
    VeltanoSharedData* shared = &shared_;
    help.pageFile = [shared](const QString& page) {
        return AppDelegate::helpPageFile(*shared, page);
    };
    auto* panel = new KeyChangeViewController(shared_.tables(), help);
    panel->setKey(model_->currentSong().key);
    panel->setChordType(model_->currentSong().chordType);
    // Delegate set to this screen, so keyChange and keyChangeCancelled get the result.
    panel->setDelegate(this);
    keyPopover_ = Popover::present(panel, songView_->keyLabel());
}

void SongWriterViewController::keyChange(const std::string& key) {
    // The model changes the song's key; the strip is rebuilt, and the key counter follows when the
    // key is among the note names.
    model_->keyChange(key);
    setSongDetailForSong(model_->currentSong());
    const auto at = std::find(noteNames_.begin(), noteNames_.end(), key);
    if (at != noteNames_.end()) {
        noteCounter_ = static_cast<int>(at - noteNames_.begin());
    }
    selectedNewKey();
}

// A cancelled key change leaves everything as it was.
void SongWriterViewController::keyChangeCancelled() {}

void SongWriterViewController::changeSongInstrument() {
    toggleInstrumentSelection();
}

void SongWriterViewController::instrumentSelected(const std::string& name, FretboardView*, bool) {
    // The model moves the song before the fretboard changes instrument; the strip then shows the
    // moved song.
    model_->instrumentSelected(name);
    MainViewController::instrumentSelected(name);
    showSongDetail_ = true;
    showFretboard(false);
    setSongDetailForSong(model_->currentSong());
}

void SongWriterViewController::handleNote(const Value& event, int position) {
    model_->handleNote(event, position);
}

// ---- Fretboard reports ----

void SongWriterViewController::selectedNoteOnFretboard(int string, int note) {
    // Negative notes are skipped, and nothing is recorded while a song plays.
    if (note >= 0 && !model_->playing()) {
        model_->recordNote(note, string);
    }
}

void SongWriterViewController::keyBoardKeyDown(PianoKey* key) {
    if (key && !model_->playing()) {
        // Piano keys have no string, so they are recorded on string 0.
        model_->recordNote(key->noteNumber(), 0);
    }
}

} // namespace veltano
