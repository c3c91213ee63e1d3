/*
 * Builds and runs the jam screen: a three-column panel for transport, scale options and track
 * settings, placed under the inherited fretboard view and wired to an ImproviserPlayer that plays
 * a MIDI sequence. Opening a piece reads it with midiManager_, settles its key and scale type,
 * hands the sequence to the player and rebuilds the key, scale-type and position wheels. During
 * playback, display ticks drive player_->tick(), and the player reports position, chord, scale,
 * tempo and stop back through the listener callbacks. Key, scale type and selected position live
 * in the shared selection, which the wheels and the playback callbacks both write, and
 * rebuildPositions is the common step after any of them changes. Chord fingerings are searched on
 * the chord-calculation queue and applied on the main queue only if the display mode is still the
 * one the search started in.
 */
#include "jam/ui/ImproviserViewController.h"
#include "core/NotificationNames.h"

#include "core/MenuController.h"
#include "core/VeltanoSharedData.h"
#include "fretboard/FretboardView.h"
#include "jam/ui/TrackListViewController.h"
#include "kit/PickerWheel.h"
#include "kit/Popover.h"
#include "kit/Theme.h"
#include "midi/BTempoEvent.h"
#include "platform/Paths.h"
#include "platform/QtText.h"
#include "shell/AppDelegate.h"
#include "theory/InstrumentToolsModel.h"

#include <QButtonGroup>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace veltano {

namespace {

// Resolution shared by the progress bar and both loop sliders: a fraction of the piece maps to
// value × 1000, so a loop end at a quarter of the piece is 250.
constexpr int kSliderSteps = 1000;

// Formats seconds as mm:ss after rounding to whole seconds and clamping negatives to zero. For
// example, 125.4 rounds to 125 and gives "02:05", and -3 gives "00:00". Minutes are not capped, so
// 6000 s shows as "100:00".
QString clockText(double seconds) {
    // Whole seconds, 60 carried into the minutes.
    long total = std::lround(std::max(0.0, seconds));
    return QString::asprintf("%02ld:%02ld", total / 60, total % 60);
}

// Makes every jam button with an object name, so later code can find it with button(). Tab-only
// focus means clicking a button does not move keyboard focus onto it. The 30 px minimum height
// keeps the rows even.
QPushButton* jamButton(const QString& text, const QString& tip, const char* name, QWidget* parent,
                       bool checkable = false) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(tip);
    b->setCheckable(checkable);
    b->setFocusPolicy(Qt::TabFocus);
    b->setMinimumHeight(30);
    return b;
}

QGroupBox* jamGroup(const QString& caption, QWidget* parent) {
    auto* g = new QGroupBox(caption, parent);
    return g;
}

constexpr int kWheelTextInset = 3; // px kept clear each side of a wheel row's text

// Wheel rows use an 11-point theme font, bold only for the selected row. The same font drives both
// painting and the width measured in setWheelTexts.
QFont wheelRowFont(bool selected) {
    QFont f = Theme::textFont(11);
    f.setBold(selected);
    return f;
}

/// Gives the wheel its rows' texts and at least the width that shows the widest of them whole
/// when it is the selected (bold) row, so a narrow window squeezes the other wheels instead.
void setWheelTexts(PickerWheel* wheel, const QStringList& texts) {
    // Measures with the bold font because the selected row is the widest way a text is drawn.
    const QFontMetrics metrics(wheelRowFont(true));
    int widest = 0;
    for (const QString& t : texts) {
        widest = std::max(widest, metrics.horizontalAdvance(t));
    }
    // The row painter installed in buildJamPanel reads this property on each paint, so the texts
    // must be set before rows are drawn.
    wheel->setProperty("rowTexts", texts);
    // Adds the inset on both sides plus 2 px to the widest text. For example, a widest advance of
    // 80 px asks for at least 88 px, unless the wheel's own size hint is larger.
    wheel->setMinimumWidth(
        std::max(wheel->minimumSizeHint().width(), widest + 2 * kWheelTextInset + 2));
}

} // namespace

// The player gets its own AudioManager built from the engine and the voice loader. midiManager_
// starts with no engine and receives the current one each time a file is opened. chordSearch_ runs
// work on the chord-calculation queue and delivers results on the main queue.
ImproviserViewController::ImproviserViewController(VeltanoSharedData& shared,
                                                   std::shared_ptr<AudioEngine> engine,
                                                   AudioManager::LoadVoice loadVoice,
                                                   QWidget* parent)
    : MainViewController(shared, QStringLiteral("JamVC"), QStringLiteral("Jam"), parent),
      midiManager_(nullptr, shared.tables().generalMidi()),
      chordSearch_(shared.queues().chordCalc(), shared.queues().main()) {
    setObjectName(QStringLiteral("JamScreen"));
    auto* base = static_cast<QVBoxLayout*>(layout());
    // Takes the item at index 1 out of the inherited layout and deletes that layout item, so the
    // jam panel added at the end of buildJamPanel takes its place below the fretboard.
    if (QLayoutItem* chordPanel = base->takeAt(1)) {
        delete chordPanel;
    }
    const MediaClock& clock = engine->clock();
    player_ =
        ImproviserPlayer::create(clock, shared.queues().high(), shared.queues().main(),
                                 std::make_unique<AudioManager>(engine, std::move(loadVoice)));
    listener_ = std::make_shared<ImproviserPlayer::Listener>();
    // Every listener callback holds a QPointer, so a callback that arrives after this widget is
    // destroyed does nothing.
    QPointer<ImproviserViewController> self(this);
    listener_->position = [self](int beat, int measure, double seconds, double progress) {
        if (self) {
            self->showPosition(beat, measure, seconds, progress);
        }
    };
    listener_->chord = [self](const std::string& root, const std::string& type) {
        if (self) {
            self->handleChord(root, type);
        }
    };
    listener_->scale = [self](const std::string& scale) {
        if (self) {
            self->handleScale(scale);
        }
    };
    // Auto-advance is honoured only in Scales Auto mode. A mode change between the player's report
    // and this callback simply drops the step.
    listener_->scaleAdvance = [self](int) {
        if (self && self->displayMode_ == ScalesAuto) {
            self->stepScale(1, false); // while playing, the wheel keeps still
        }
    };
    listener_->tempo = [self](double bpm) {
        if (self) {
            // Adding 0.01 before truncating keeps a tempo that computes to just under a whole
            // number, such as 119.995, from showing one less (120 rather than 119).
            self->tempoLabel_->setText(tr("%1 BPM").arg(static_cast<int>(bpm + 0.01)));
            self->showDuration();
        }
    };
    listener_->stopped = [self] {
        if (self) {
            self->showPlaying(false, false);
        }
    };
    // keyNames_ is filled before buildJamPanel because the key wheel's item count and row texts
    // are taken from it there.
    player_->setListener(listener_);
    for (const auto& name : shared.tables().noteNames()) {
        keyNames_.push_back(name);
    }
    buildJamPanel();
    rebuildScaleTypes();
}

ImproviserViewController::~ImproviserViewController() {
    *jamAlive_ = false;
    jamTokens_.clear();
    player_->stop();
    listener_.reset();
}

void ImproviserViewController::buildJamPanel() {
    // ---- PLAY FUNCTIONS ----
    auto* play = jamGroup(tr("PLAY FUNCTIONS"), this);
    titleLabel_ = new QLabel(tr("No piece open"), play);
    titleLabel_->setObjectName("titleLabel");
    QFont big = titleLabel_->font();
    // The title is drawn at 1.5 times the default point size and in bold.
    big.setPointSizeF(big.pointSizeF() * 1.5);
    big.setBold(true);
    titleLabel_->setFont(big);
    auto* rewind = jamButton(tr("◀◀ Bar"), tr("One measure back (Left)"), "rewindButton", play);
    auto* playButton = jamButton(tr("▶ Play"), tr("Play the piece (Space)"), "playButton", play);
    auto* pause = jamButton(tr("Pause"), tr("Pause and resume"), "pauseButton", play);
    auto* stop =
        jamButton(tr("■ Stop"), tr("Stop and return to the start (Esc)"), "stopButton", play);
    auto* forward =
        jamButton(tr("Bar ▶▶"), tr("One measure forward (Right)"), "forwardButton", play);
    auto* repeat =
        jamButton(tr("Repeat"), tr("Play the loop again and again"), "repeatButton", play, true);
    // Play and pause are checkable so showPlaying can mark the current state. Their checked
    // colours are the only cue for playing versus paused.
    playButton->setCheckable(true);
    pause->setCheckable(true);
    playButton->setStyleSheet(
        "QPushButton:checked { background-color: rgb(24, 160, 36); color: white; }");
    pause->setStyleSheet(
        "QPushButton:checked { background-color: rgb(220, 150, 20); color: black; }");
    stop->setStyleSheet("QPushButton { color: rgb(255, 110, 110); }");
    progress_ = new QProgressBar(play);
    progress_->setObjectName("progressBar");
    // Progress is shown in the same 0–1000 steps that showPosition writes.
    progress_->setRange(0, kSliderSteps);
    progress_->setTextVisible(false);
    progress_->setFixedHeight(12);
    timeLabel_ = new QLabel("00:00 / 00:00", play);
    timeLabel_->setObjectName("timeLabel");
    measureLabel_ = new QLabel(play);
    measureLabel_->setObjectName("measureLabel");
    beatLabel_ = new QLabel(play);
    beatLabel_->setObjectName("beatLabel");
    tempoLabel_ = new QLabel(tr("%1 BPM").arg(120), play);
    tempoLabel_->setObjectName("tempoLabel");
    timeSignatureLabel_ = new QLabel("4/4", play);
    timeSignatureLabel_->setObjectName("timeSignatureLabel");
    tempoSlider_ = new QSlider(Qt::Horizontal, play);
    tempoSlider_->setObjectName("tempoSlider");
    // The value is a percentage handed to the player as a factor in changeTempoSlider, so 25 means
    // quarter speed and 200 means double speed.
    tempoSlider_->setRange(25, 200); // % of the piece's tempo
    tempoSlider_->setValue(100);
    tempoSlider_->setToolTip(tr("Tempo as a share of the piece's own"));
    tempoFactorButton_ =
        jamButton("100%", tr("Half speed, or back to full speed"), "tempoFactorButton", play);
    tempoFactorButton_->setFlat(true);
    loopStart_ = new QSlider(Qt::Horizontal, play);
    loopStart_->setObjectName("loopStartSlider");
    loopEnd_ = new QSlider(Qt::Horizontal, play);
    loopEnd_->setObjectName("loopEndSlider");
    // Both loop sliders share the 0–1000 scale, and updatedLoopSliderValues divides them back into
    // fractions of the piece.
    for (QSlider* s : {loopStart_, loopEnd_}) {
        s->setRange(0, kSliderSteps);
    }
    loopStart_->setValue(0);
    loopEnd_->setValue(kSliderSteps);
    loopStart_->setToolTip(tr("Where the loop starts"));
    loopEnd_->setToolTip(tr("Where the loop ends"));
    auto* wholePiece =
        jamButton(tr("Whole Piece"), tr("Loop over the whole piece"), "loopResetButton", play);

    auto* transport = new QHBoxLayout;
    for (QPushButton* b : {rewind, playButton, pause, stop, forward, repeat}) {
        transport->addWidget(b);
    }
    auto* counters = new QHBoxLayout;
    for (QLabel* l : {measureLabel_, beatLabel_, timeSignatureLabel_, tempoLabel_}) {
        counters->addWidget(l);
        counters->addStretch();
    }
    auto* tempoRow = new QHBoxLayout;
    tempoRow->addWidget(new QLabel(tr("Tempo"), play));
    tempoRow->addWidget(tempoSlider_, 1);
    tempoRow->addWidget(tempoFactorButton_);
    auto* loopRow = new QGridLayout;
    loopRow->addWidget(new QLabel(tr("Loop from"), play), 0, 0);
    loopRow->addWidget(loopStart_, 0, 1);
    loopRow->addWidget(new QLabel(tr("to"), play), 1, 0);
    loopRow->addWidget(loopEnd_, 1, 1);
    loopRow->addWidget(wholePiece, 0, 2, 2, 1);
    auto* playLayout = new QVBoxLayout(play);
    playLayout->addWidget(titleLabel_);
    playLayout->addLayout(transport);
    playLayout->addWidget(progress_);
    auto* timeRow = new QHBoxLayout;
    timeRow->addWidget(timeLabel_);
    timeRow->addStretch();
    playLayout->addLayout(timeRow);
    playLayout->addLayout(counters);
    playLayout->addLayout(tempoRow);
    playLayout->addLayout(loopRow);
    playLayout->addStretch();

    // ---- SCALE OPTIONS ----
    auto* scale = jamGroup(tr("SCALE OPTIONS"), this);
    keyButton_ = jamButton(tr("Key: -"), tr("Back to the piece's own key"), "keyButton", scale);
    keyWheel_ = new PickerWheel(scale);
    keyWheel_->setObjectName("keyWheel");
    scaleWheel_ = new PickerWheel(scale);
    scaleWheel_->setObjectName("scaleWheel");
    positionWheel_ = new PickerWheel(scale);
    positionWheel_->setObjectName("positionWheel");
    // The three wheels share row height, a seven-row maximum height and one painter. The painter
    // reads each wheel's own rowTexts property, so a row index outside the list draws nothing.
    for (PickerWheel* w : {keyWheel_, scaleWheel_, positionWheel_}) {
        w->setRowHeight(32);
        w->setMaximumHeight(32 * 7);
        w->setRowPainter([w](QPainter& p, const QRectF& r, int row, bool selected) {
            p.setFont(wheelRowFont(selected));
            p.setPen(selected ? QColor(250, 250, 252) : QColor(200, 200, 208));
            const auto text = w->property("rowTexts").toStringList();
            if (row >= 0 && row < text.size()) {
                p.drawText(r.adjusted(kWheelTextInset, 0, -kWheelTextInset, 0), Qt::AlignCenter,
                           text.at(row));
            }
        });
    }
    keyWheel_->setItemCount(static_cast<int>(keyNames_.size()));
    QStringList keys;
    for (const auto& k : keyNames_) {
        keys << qs(k);
    }
    setWheelTexts(keyWheel_, keys);
    // The setRowText callbacks give the texts by index and return an empty string outside the
    // current list. Each reads its vector at call time, so it follows rebuilds of scaleTypes_ and
    // scales_.
    keyWheel_->setRowText([this](int row) {
        return row >= 0 && row < static_cast<int>(keyNames_.size())
                   ? qs(keyNames_[static_cast<std::size_t>(row)])
                   : QString();
    });
    scaleWheel_->setRowText([this](int row) {
        return row >= 0 && row < static_cast<int>(scaleTypes_.size())
                   ? qs(scaleTypes_[static_cast<std::size_t>(row)])
                   : QString();
    });
    positionWheel_->setRowText([this](int row) {
        const int n = static_cast<int>(scales_.size());
        if (row < 0 || row >= n) {
            return QString();
        }
        // The last position entry always stands for the whole neck; the entries before it are
        // numbered from 1.
        return row == n - 1 ? tr("Whole Neck") : tr("Position %1").arg(row + 1);
    });
    modes_ = new QButtonGroup(scale);
    modes_->setExclusive(true);
    auto* modeRow = new QHBoxLayout;
    modeRow->setSpacing(3); // the four modes set the column's narrowest width
    const std::array<QString, 4> modeTitles = {tr("Scales"), tr("Scales Auto"), tr("Chord Tones"),
                                               tr("Chords")};
    const std::array<const char*, 4> modeNames = {"modeScales", "modeScalesAuto", "modeChordTones",
                                                  "modeChords"};
    // Button ids are the list indices, and a click passes its id to modeSelected as displayMode_.
    // The mode constants used below (Scales, ScalesAuto, ChordTones, Chords) therefore pick
    // buttons in this same order.
    for (int i = 0; i < 4; ++i) {
        auto* b = jamButton(modeTitles[static_cast<std::size_t>(i)], QString(),
                            modeNames[static_cast<std::size_t>(i)], scale, true);
        modes_->addButton(b, i);
        modeRow->addWidget(b);
    }
    // The screen starts in Scales mode, which matches displayMode_ only if its initial value is
    // Scales.
    modes_->button(Scales)->setChecked(true);
    modes_->button(ScalesAuto)->setToolTip(tr("Move to the next position every few measures"));
    modes_->button(ChordTones)->setToolTip(tr("Show the tones of the chord now playing"));
    modes_->button(Chords)->setToolTip(tr("Show a fingering of the chord now playing"));
    auto* prevPosition =
        jamButton(tr("◀ Position"), tr("The previous position"), "rewindScaleButton", scale);
    auto* nextPosition =
        jamButton(tr("Position ▶"), tr("The next position"), "advanceScaleButton", scale);
    auto* wheels = new QHBoxLayout;
    wheels->setSpacing(2);
    // Stretch factors 2:4:3 share the wheel row's width among key, scale type and position.
    // setWheelTexts' minimum widths still protect the longest text in each wheel.
    wheels->addWidget(keyWheel_, 2);
    wheels->addWidget(scaleWheel_, 4);
    wheels->addWidget(positionWheel_, 3);
    auto* steps = new QHBoxLayout;
    steps->addWidget(keyButton_);
    steps->addStretch();
    steps->addWidget(prevPosition);
    steps->addWidget(nextPosition);
    scaleNotesLabel_ = new QLabel(scale);
    scaleNotesLabel_->setObjectName("scaleNotesLabel");
    scaleNotesLabel_->setWordWrap(true);
    scaleNotesLabel_->setFont(Theme::textFont(12));
    auto* scaleLayout = new QVBoxLayout(scale);
    scaleLayout->addLayout(steps);
    scaleLayout->addLayout(wheels, 3);
    scaleLayout->addWidget(scaleNotesLabel_);
    scaleLayout->addStretch(1);
    scaleLayout->addLayout(modeRow);

    // ---- TRACK SETTINGS ----
    auto* tracks = jamGroup(tr("TRACK SETTINGS"), this);
    auto* open = jamButton(tr("Open…"), tr("The improviser pieces and handed-over files"),
                           "openButton", tracks);
    auto* openFile =
        jamButton(tr("Other File…"), tr("Any MIDI file, with the system's file dialog"),
                  "openFileButton", tracks);
    auto* trackButton =
        jamButton(tr("Tracks…"), tr("Switch tracks on and off"), "tracksButton", tracks);
    chordLabel_ = new QLabel(tracks);
    chordLabel_->setObjectName("currentNoteLabel");
    QFont huge = chordLabel_->font();
    huge.setPointSizeF(huge.pointSizeF() * 2.2);
    huge.setBold(true);
    chordLabel_->setFont(huge);
    chordLabel_->setMinimumHeight(44);
    scaleLabel_ = new QLabel(tracks);
    scaleLabel_->setObjectName("scaleModeLabel");
    commentsView_ = new QPlainTextEdit(tracks);
    commentsView_->setObjectName("commentsView");
    commentsView_->setReadOnly(true);
    commentsView_->setMinimumHeight(60);
    auto* openRow = new QHBoxLayout;
    openRow->addWidget(open);
    openRow->addWidget(openFile);
    openRow->addWidget(trackButton);
    auto* trackLayout = new QVBoxLayout(tracks);
    trackLayout->addLayout(openRow);
    trackLayout->addWidget(chordLabel_);
    trackLayout->addWidget(scaleLabel_);
    trackLayout->addWidget(commentsView_, 1);

    auto* panel = new QHBoxLayout;
    // The three groups share the panel width 4:4:3.
    panel->addWidget(play, 4);
    panel->addWidget(scale, 4);
    panel->addWidget(tracks, 3);
    static_cast<QVBoxLayout*>(layout())->addLayout(panel, 1);

    connect(playButton, &QPushButton::clicked, this, [this] { playCurrentTrack(); });
    connect(pause, &QPushButton::clicked, this, [this] { pausePlayback(); });
    connect(stop, &QPushButton::clicked, this, [this] { stopPlayBack(); });
    connect(rewind, &QPushButton::clicked, this, [this] { rewindButtonPushed(); });
    connect(forward, &QPushButton::clicked, this, [this] { ffButtonPushed(); });
    connect(repeat, &QPushButton::clicked, this, [this] { repeatButtonPushed(); });
    connect(tempoSlider_, &QSlider::valueChanged, this, [this](int v) { changeTempoSlider(v); });
    connect(tempoFactorButton_, &QPushButton::clicked, this, [this] { autoChangeSpeed(); });
    // Keeps the loop start at least one step below the end. An out-of-range value is corrected
    // with setValue, which emits valueChanged again, and that second pass sends the loop to the
    // player. For example, with the end at 400, dragging the start to 450 sets it to 399, and the
    // loop becomes 0.399–0.400.
    connect(loopStart_, &QSlider::valueChanged, this, [this](int v) {
        if (v >= loopEnd_->value()) {
            loopStart_->setValue(std::max(0, loopEnd_->value() - 1));
            return;
        }
        updatedLoopSliderValues();
    });
    // The mirror rule for the end: it stays at least one step above the start, capped at 1000. The
    // corrected value reaches the player through the re-emitted signal.
    connect(loopEnd_, &QSlider::valueChanged, this, [this](int v) {
        if (v <= loopStart_->value()) {
            loopEnd_->setValue(std::min(kSliderSteps, loopStart_->value() + 1));
            return;
        }
        updatedLoopSliderValues();
    });
    // Playback stops before the reset. Signals are blocked so the two setValue calls do not each
    // run the clamping handlers and call setLoop; one explicit update then sends the full 0–1
    // range.
    connect(wholePiece, &QPushButton::clicked, this, [this] {
        player_->stop();
        const QSignalBlocker a(loopStart_), b(loopEnd_);
        loopStart_->setValue(0);
        loopEnd_->setValue(kSliderSteps);
        updatedLoopSliderValues();
    });
    connect(keyButton_, &QPushButton::clicked, this, [this] { selectedKeyLabel(); });
    connect(keyWheel_, &PickerWheel::rowSelected, this, [this](int row) {
        if (row >= 0 && row < static_cast<int>(keyNames_.size())) {
            selectedNewKey(keyNames_[static_cast<std::size_t>(row)]);
        }
    });
    // Choosing a scale type writes it to the shared selection and the label. rebuildPositions then
    // fetches new fingerings and resets the selected position.
    connect(scaleWheel_, &PickerWheel::rowSelected, this, [this](int row) {
        if (row >= 0 && row < static_cast<int>(scaleTypes_.size())) {
            shared_.selection().setScaleType(scaleTypes_[static_cast<std::size_t>(row)]);
            scaleLabel_->setText(qs(scaleTypes_[static_cast<std::size_t>(row)]));
            rebuildPositions();
        }
    });
    // The modulo keeps a row index inside scales_.size(). An empty list ignores the selection.
    connect(positionWheel_, &PickerWheel::rowSelected, this, [this](int row) {
        if (!scales_.empty()) {
            shared_.selection().setCurrentlySelectedScale(row % static_cast<int>(scales_.size()));
            displayCurrentScale();
        }
    });
    connect(modes_, &QButtonGroup::idClicked, this, [this](int id) { modeSelected(id); });
    connect(prevPosition, &QPushButton::clicked, this, [this] { rewindScaleButtonPushed(); });
    connect(nextPosition, &QPushButton::clicked, this, [this] { advanceScaleButtonPushed(); });
    connect(open, &QPushButton::clicked, this, [this] { showOpenFile(); });
    connect(openFile, &QPushButton::clicked, this, [this] { pressedOpenFileBrowserButton(); });
    connect(trackButton, &QPushButton::clicked, this, [this] { showMIDITracks(); });
    // Fills the counters with their start values, "Bar 1" and "Beat 1", with the time taken from
    // the player's duration.
    showPosition(1, 0, 0, 0);
}

QPushButton* ImproviserViewController::button(const QString& objectName) const {
    return findChild<QPushButton*>(objectName);
}

HelpPages ImproviserViewController::jamHelpPages() const {
    HelpPages help;
    VeltanoSharedData* shared = &shared_;
    // Help page lookups go through AppDelegate using a pointer to the shared data rather than to
    // this controller.
    help.pageFile = [shared](const QString& page) {
        return AppDelegate::helpPageFile(*shared, page);
    };
    return help;
}

std::shared_ptr<InstrumentToolsModel> ImproviserViewController::currentEngine() const {
    // The engine is chosen by the fretboard model's instrument, which refresh keeps in step with
    // the shared current instrument.
    return shared_.engines().engine(view_->model().instrument());
}

std::string ImproviserViewController::keyName(int pitchClass) const {
    // Wraps any integer, including a negative one, into 0–11 before naming it. For example, -1
    // gives 11 and 14 gives 2. handleScale relies on this when it adds a transposition to a pitch
    // class.
    return currentEngine()->realNoteName(((pitchClass % 12) + 12) % 12);
}

// ---- Life cycle ----

void ImproviserViewController::screenWillAppear() {
    ToolScreen::screenWillAppear();
    QPointer<ImproviserViewController> self(this);
    // Old tokens are dropped before new observers are added, so showing the screen again does not
    // register a second tick or instrument observer.
    jamTokens_.clear();
    jamTokens_.push_back(
        shared_.notifications().addObserver(notify::kDisplayTick, [self](const Notification&) {
            if (self) {
                self->syncFired();
            }
        }));
    jamTokens_.push_back(shared_.notifications().addObserver(
        notify::kInstrumentChanged,
        [self, alive = jamAlive_, &shared = shared_](const Notification&) {
            // The instrument change is handled on the main queue. The alive flag, a shared copy
            // that outlives this object, is checked along with the QPointer before refresh runs.
            shared.queues().main().post([self, alive] {
                if (*alive && self) {
                    self->refresh();
                }
            });
        }));
    // These item texts must match the strings tested in processMenuItem.
    MenuController::shared().setMenuData(
        {{"File", {"Internal MIDI Browser", "Open MIDI File", "Enable/Disable Tracks"}},
         {"Fretboard", {"Chord Fingering"}}});
    MenuController::shared().updateMenus();
    refresh();
}

void ImproviserViewController::screenWillDisappear() {
    // Stops playback and mutes the voices before the tick observers are dropped, so nothing keeps
    // sounding while the screen is hidden.
    player_->stop();
    player_->voices().setVolume(0.0f);
    jamTokens_.clear();
    ToolScreen::screenWillDisappear();
    MenuController::shared().reverseChanges();
}

void ImproviserViewController::updateAfterCapoMove(FretboardModel* fretboard) {
    if (fretboard) {
        // After a capo move, button status is cleared and notes are shown again for the new fret
        // offsets.
        fretboard->clearFretboardButtonStatus();
        showOrHideNotes(*fretboard);
    }
}

void ImproviserViewController::refresh() {
    FretboardModel& board = view_->model();
    view_->setViewControllerAndScrolView(this, scroll_);
    // Sizes the scroll area to the fretboard's height plus room for the horizontal scroll bar.
    scroll_->setFixedHeight(view_->height() + scroll_->horizontalScrollBar()->sizeHint().height());
    const std::string instrument = shared_.currentInstrument();
    // Sets the instrument only when it differs, so a refresh with no instrument change leaves the
    // model's instrument as it is.
    if (board.instrument() != instrument) {
        board.setInstrument(instrument);
    }
    board.moveCapo(shared_.capoPosition());
    // Capo and instrument both change which scale fingerings exist, so the positions are rebuilt
    // last.
    rebuildPositions();
}

bool ImproviserViewController::processMenuItem(const QString& item) {
    if (item == QLatin1String("Internal MIDI Browser")) {
        showOpenFile();
        return true;
    }
    if (item == QLatin1String("Open MIDI File")) {
        pressedOpenFileBrowserButton();
        return true;
    }
    if (item == QLatin1String("Enable/Disable Tracks")) {
        showMIDITracks();
        return true;
    }
    if (item == QLatin1String("Chord Fingering")) {
        // Toggles the shared chord-fingering flag and redraws with the current mode and chord.
        shared_.setShowChordFingering(!shared_.showChordFingering());
        refreshFretboard();
        return true;
    }
    // Items not handled here go to the inherited default handler.
    return processMenuItemDefault(item);
}

void ImproviserViewController::keyPressEvent(QKeyEvent* event) {
    // The keyboard shortcuts run the same actions as the transport buttons. Any other key goes to
    // QWidget's default handler.
    switch (event->key()) {
    case Qt::Key_Space:
        playCurrentTrack();
        return;
    case Qt::Key_Escape:
        stopPlayBack();
        return;
    case Qt::Key_Left:
        rewindButtonPushed();
        return;
    case Qt::Key_Right:
        ffButtonPushed();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

// ---- Files ----

std::optional<PieceDetails> ImproviserViewController::pieceDetails(const ImproviserEntry& entry,
                                                                   QString* error) {
    // A reader of its own: looking at a piece leaves the one in the player alone.
    BMidiManager reader(currentEngine().get(), shared_.tables().generalMidi());
    // The failure reason from the reader is passed to the caller's error text only when a pointer
    // is given.
    std::string why;
    auto s = reader.processMidiFile(entry.path, &why);
    if (!s) {
        if (error) {
            *error = qs(why);
        }
        return std::nullopt;
    }
    std::string key = s->rootNote;
    // When the file gives no scale names or no root note, the key is estimated from the notes.
    if (s->scaleNames.empty() || key.empty()) {
        key = reader.determineScaleAndKey(*s);
    }
    PieceDetails d;
    d.title = qs(entry.name);
    d.key = qs(key + " " + s->rootScaleType);
    // Uses the first tempo-map entry as the piece's tempo, or 120 when the map is empty. The value
    // is rounded for display, so 89.6 shows as "90 bpm".
    const double bpm = s->tempoMap.empty() ? 120.0 : s->tempoMap.front().second;
    d.tempo = tr("%1 bpm").arg(std::lround(bpm));
    d.timeSignature =
        QString("%1/%2").arg(s->timeSignatureNumerator).arg(s->timeSignatureDenominator);
    d.duration = clockText(s->getSequenceLengthInSeconds());
    // Comments come from the separate reader's metadata; a piece without them shows an empty text.
    const auto comments = reader.metadata().find("comments");
    d.comments = comments != reader.metadata().end() ? qs(comments->second) : QString();
    return d;
}

void ImproviserViewController::showOpenFile() {
    // A second press while the browser popover is open cancels it instead of opening another one.
    if (openFilePopover_) {
        openFilePopover_->cancel();
        return;
    }
    // Playback stops before browsing, and the buttons are reset to show it.
    player_->stop();
    showPlaying(false, false);
    OpenFileViewController::Services services;
    QPointer<ImproviserViewController> self(this);
    // The services capture a QPointer, so a popover that outlives this screen gets no details and
    // opens nothing.
    services.details = [self](const ImproviserEntry& e,
                              QString* error) -> std::optional<PieceDetails> {
        return self ? self->pieceDetails(e, error) : std::nullopt;
    };
    services.open = [self](const ImproviserEntry& e) {
        if (self) {
            self->openMidiFile(e);
        }
    };
    services.browse = [self] {
        if (self) {
            self->pressedOpenFileBrowserButton();
        }
    };
    services.notifications = &shared_.notifications();
    // Offers the bundled pieces under resources/Improviser together with the inbox directory.
    const std::string pieces = (Paths::resourcesDirectory() + "/Improviser").toStdString();
    auto* panel = new OpenFileViewController(pieces, Paths::inboxDirectory().toStdString(),
                                             std::move(services), jamHelpPages());
    // Pre-selects the currently loaded piece. Its path is empty before any piece has been opened.
    panel->selectPath(current_.path);
    openFilePopover_ = Popover::present(panel, button("openButton"), Popover::Style::Dialog);
}

void ImproviserViewController::pressedOpenFileBrowserButton() {
    // A non-empty fileDialogAnswer_ is used instead of showing the system dialog.
    QString path = fileDialogAnswer_;
    if (path.isEmpty()) {
        path = QFileDialog::getOpenFileName(this, tr("Open MIDI File"), Paths::inboxDirectory(),
                                            tr("MIDI files (*.mid *.midi)"));
    }
    if (path.isEmpty()) {
        return; // cancelled
    }
    const QFileInfo info(path);
    const QString extension = info.suffix();
    // The suffix is compared exactly, so only lower-case "mid" and "midi" are opened.
    if (extension != QLatin1String("mid") && extension != QLatin1String("midi")) {
        return; // only MIDI files are opened this way
    }
    // The entry name is the complete base name, so "song.v2.mid" is named "song.v2".
    openMidiFile(ImproviserEntry{info.completeBaseName().toStdString(), extension.toStdString(),
                                 info.absoluteFilePath().toStdString()});
}

bool ImproviserViewController::openMidiFile(const ImproviserEntry& entry) {
    // The reader is given the engine of the current instrument before each read.
    midiManager_.setEngine(currentEngine().get());
    // The shared scale type is reset to Major before reading. It stays Major if the read fails;
    // otherwise setNewTrack replaces it.
    shared_.selection().setScaleType("Major");
    std::string why;
    auto s = midiManager_.processMidiFile(entry.path, &why);
    if (!s) {
        // The previous piece stays; the reason goes to the log, the user gets one sentence.
        qWarning("MIDI file not read: %s", why.c_str());
        // Only one error alert is kept: a previous one is closed first. The new one deletes itself
        // on close, and open() shows it without blocking.
        if (errorAlert_) {
            errorAlert_->close();
        }
        errorAlert_ = new QMessageBox(QMessageBox::Warning, tr("Error"),
                                      tr("Unable to open MIDI file."), QMessageBox::Cancel, this);
        errorAlert_->setAttribute(Qt::WA_DeleteOnClose);
        errorAlert_->setInformativeText(qs(why));
        errorAlert_->open();
        return false;
    }
    setNewTrack(std::move(s), entry);
    return true;
}

void ImproviserViewController::setNewTrack(std::shared_ptr<BSequence> s,
                                           const ImproviserEntry& entry) {
    sequence_ = s;
    current_ = entry;
    // Marks the piece's key as unknown until setRootKey succeeds. While it stays -1,
    // updateNoteModifier does nothing.
    rootKeyIndex_ = -1;
    // Forgets the last chord, so handleChord's duplicate check cannot suppress the first chord of
    // the new piece.
    lastChordRoot_.clear();
    lastChordType_.clear();
    chordLabel_->clear();
    {
        // Resets the loop sliders with signals blocked, so their handlers do not call setLoop
        // here.
        const QSignalBlocker a(loopStart_), b(loopEnd_);
        loopStart_->setValue(0);
        loopEnd_->setValue(kSliderSteps);
    }
    titleLabel_->setText(qs(entry.name));
    const auto comments = midiManager_.metadata().find("comments");
    // The file's comments are shown when present. A piece without them gets an empty text for the
    // "fli" extension and a short local-file note otherwise.
    commentsView_->setPlainText(comments != midiManager_.metadata().end() ? qs(comments->second)
                                : entry.extension == "fli"                ? QString()
                                                                          : tr("Local Midi file."));
    // The key: the improviser's own; else an estimate from the notes; else the key signature.
    if (!s->scaleNames.empty()) {
        // When the file names its scales, the root note, if missing, is the value of the first
        // entry in scaleNames.
        shared_.selection().setScaleType(s->rootScaleType);
        if (s->rootNote.empty()) {
            s->rootNote = s->scaleNames.begin()->second;
        }
    } else {
        // Without named scales, determineScaleAndKey estimates a scale type and key that are then
        // used as the piece's.
        midiManager_.determineScaleAndKey(*s);
        shared_.selection().setScaleType(s->rootScaleType);
    }
    // The last fallback for the root is the key signature's tonic, named by the current engine.
    if (s->rootNote.empty() && s->keySignatureTonic() >= 0) {
        s->rootNote = keyName(s->keySignatureTonic());
    }
    timeSignatureLabel_->setText(
        QString("%1/%2").arg(s->timeSignatureNumerator).arg(s->timeSignatureDenominator));
    player_->setSequence(s);
    // Applies the tempo slider's current percentage to the new piece, so a slowed-down tempo
    // carries over between pieces.
    player_->setTempoFactor(tempoSlider_->value() / 100.0);
    const double bpm = player_->nativeBPM() * player_->tempoFactor();
    tempoLabel_->setText(tr("%1 BPM").arg(static_cast<int>(bpm + 0.01)));
    scaleLabel_->setText(qs(s->rootScaleType));
    // The scale-type list is rebuilt after the scale type is set, so the piece's own scale names
    // appear in the wheel and the right row is selected.
    rebuildScaleTypes();
    // Falls back to the shared current key when the piece has no root. setRootKey also rebuilds
    // the positions.
    setRootKey(s->rootNote.empty() ? shared_.currentKey() : s->rootNote);
    showDuration();
    showPosition(1, 0, 0, 0);
}

void ImproviserViewController::showMIDITracks() {
    // Pressing the tracks button again cancels the open track popover.
    if (trackPopover_) {
        trackPopover_->cancel();
        return;
    }
    // The track list works on the current sequence, which is null before any piece is opened.
    auto* panel = new TrackListViewController(sequence_, jamHelpPages());
    panel->resize(400, 520);
    trackPopover_ = Popover::present(panel, button("tracksButton"), Popover::Style::Panel);
}

// ---- Transport ----

void ImproviserViewController::playCurrentTrack() {
    // With no piece loaded, Play opens the piece browser instead.
    if (!sequence_) {
        showOpenFile();
        return;
    }
    // While a piece is playing, Play calls playPause, which pauses a running piece or resumes a
    // paused one.
    if (player_->playing()) {
        player_->playPause();
    } else {
        player_->play();
    }
    // Un-pauses the display link so ticks keep reaching syncFired.
    shared_.pauseDisplayLink(false);
    showPlaying(player_->playing(), player_->paused());
}

void ImproviserViewController::pausePlayback() {
    // Pause acts only while playing; otherwise it just refreshes the button states.
    if (player_->playing()) {
        player_->playPause();
        shared_.pauseDisplayLink(false);
    }
    showPlaying(player_->playing(), player_->paused());
}

void ImproviserViewController::coveredByPopover() {
    // Pauses only a piece that is running. Calling pausePlayback on an already paused piece would
    // resume it through playPause.
    if (player_->playing() && !player_->paused()) {
        pausePlayback();
    }
}

void ImproviserViewController::stopPlayBack() {
    player_->stop();
    showPlaying(false, false);
}

void ImproviserViewController::rewindButtonPushed() {
    player_->rewind();
}

void ImproviserViewController::ffButtonPushed() {
    player_->forward();
}

void ImproviserViewController::repeatButtonPushed() {
    // Sets the checked state from the player after the toggle, so the button shows the player's
    // actual setting.
    player_->setRepeat(!player_->repeat());
    button("repeatButton")->setChecked(player_->repeat());
}

void ImproviserViewController::changeTempoSlider(int percent) {
    // The player returns the factor it actually applied, which can differ from the request. The
    // slider and labels show that returned value.
    const double factor = player_->setTempoFactor(percent / 100.0);
    const int shown = static_cast<int>(std::lround(factor * 100));
    if (shown != percent) {
        // Signals are blocked so moving the slider to the applied value does not run this handler
        // again.
        const QSignalBlocker block(tempoSlider_);
        tempoSlider_->setValue(shown); // within 5 % of the piece's tempo: the piece's tempo
    }
    tempoFactorButton_->setText(QString("%1%").arg(shown));
    // For example, a native 90 BPM at 50 % shows "45 BPM".
    tempoLabel_->setText(tr("%1 BPM").arg(static_cast<int>(player_->nativeBPM() * factor + 0.01)));
    showDuration();
}

void ImproviserViewController::autoChangeSpeed() {
    // Switches between 100 % and half speed; any other setting goes back to 100 %. The slider's
    // valueChanged signal then runs changeTempoSlider, and no signal fires if the value does not
    // change.
    tempoSlider_->setValue(tempoSlider_->value() == 100 ? 50 : 100);
}

void ImproviserViewController::syncFired() {
    player_->tick();
}

void ImproviserViewController::showPlaying(bool playing, bool paused) {
    // Play is checked while a piece runs and pause is checked while it is paused. Both are cleared
    // when playback is stopped.
    button("playButton")->setChecked(playing && !paused);
    button("pauseButton")->setChecked(playing && paused);
}

void ImproviserViewController::showPosition(int beat, int measure, double seconds,
                                            double progress) {
    // The measure number arrives counted from zero and is shown from 1; the beat is shown as
    // given.
    measureLabel_->setText(tr("Bar %1").arg(measure + 1));
    beatLabel_->setText(tr("Beat %1").arg(beat));
    const double total = player_->durationSeconds();
    timeLabel_->setText(clockText(seconds) + " / " + clockText(total));
    // Scales the 0–1 progress into the bar's 0–1000 range, so 0.5 gives 500.
    progress_->setValue(static_cast<int>(progress * kSliderSteps));
}

void ImproviserViewController::showDuration() {
    // Keeps the elapsed part before " / " and replaces only the total, so a tempo change updates
    // the length without waiting for a position report.
    const QString now = timeLabel_->text().section(" / ", 0, 0);
    timeLabel_->setText(now + " / " + clockText(player_->durationSeconds()));
}

void ImproviserViewController::updatedLoopSliderValues() {
    // Sends the loop to the player as fractions of the piece; 250 and 750 give 0.25–0.75.
    player_->setLoop(loopStart_->value() / double(kSliderSteps),
                     loopEnd_->value() / double(kSliderSteps));
}

// ---- Key and transposition ----

void ImproviserViewController::setRootKey(const std::string& key) {
    const auto engine = currentEngine();
    // A key name the engine cannot map to a pitch class leaves every setting unchanged.
    const auto pc = engine->knownNoteNumberForString(key);
    if (!pc) {
        return;
    }
    // rootKeyIndex_ holds the piece's own key. The transposition in updateNoteModifier is measured
    // from it to rootKeyString_, which starts out the same.
    rootKeyIndex_ = *pc;
    rootKeyString_ = key;
    shared_.selection().setCurrentKey(key);
    // Minor pieces get an "m" after the key name on the button.
    keyButton_->setText(tr("Key: %1").arg(qs(key) + (sequence_ && sequence_->isMinor ? "m" : "")));
    const auto row = std::find(keyNames_.begin(), keyNames_.end(), key);
    if (row != keyNames_.end()) {
        keyWheel_->selectRow(static_cast<int>(row - keyNames_.begin()), true);
    } else {
        // When the name is spelled differently from every wheel entry, the wheel row is chosen by
        // matching pitch class.
        for (std::size_t i = 0; i < keyNames_.size(); ++i) {
            if (engine->knownNoteNumberForString(keyNames_[i]) == pc) {
                keyWheel_->selectRow(static_cast<int>(i), true);
                break;
            }
        }
    }
    updateNoteModifier();
    rebuildPositions();
}

void ImproviserViewController::selectedNewKey(const std::string& key) {
    // Changes only the chosen key and leaves rootKeyIndex_ alone, so the player is transposed from
    // the piece's key to this one. The wheel is not moved here because the choice came from it.
    const auto pc = currentEngine()->knownNoteNumberForString(key);
    if (!pc) {
        return;
    }
    rootKeyString_ = key;
    shared_.selection().setCurrentKey(key);
    keyButton_->setText(tr("Key: %1").arg(qs(key) + (sequence_ && sequence_->isMinor ? "m" : "")));
    updateNoteModifier();
    rebuildPositions();
}

void ImproviserViewController::selectedKeyLabel() {
    // Returns to the piece's own key through setRootKey. This does nothing when no piece is loaded
    // or the piece has no root note.
    if (sequence_ && !sequence_->rootNote.empty()) {
        setRootKey(sequence_->rootNote);
    }
}

void ImproviserViewController::updateNoteModifier() {
    // No modifier is set until a piece key is known.
    if (rootKeyIndex_ < 0) {
        return;
    }
    const auto chosen = currentEngine()->knownNoteNumberForString(rootKeyString_);
    if (chosen) {
        // The transposition is derived from the piece's key and the chosen key.
        player_->setNoteModifier(ImproviserPlayer::transposition(rootKeyIndex_, *chosen));
    }
}

// ---- Scales and guides ----

void ImproviserViewController::rebuildScaleTypes() {
    const auto& tables = shared_.tables();
    // Starts from the basic or advanced scale-type table, according to the settings.
    scaleTypes_ = shared_.settings().advanced() ? tables.scaleTypeNamesAdvanced()
                                                : tables.scaleTypeNamesBasic();
    bool added = false;
    if (sequence_) {
        // Adds any scale named by the piece that the table lacks. The list is sorted only when
        // something was added, so the table's own order is otherwise kept.
        for (const auto& [name, key] : sequence_->scaleNames) {
            if (std::find(scaleTypes_.begin(), scaleTypes_.end(), name) == scaleTypes_.end()) {
                scaleTypes_.push_back(name);
                added = true;
            }
        }
    }
    if (added) {
        std::sort(scaleTypes_.begin(), scaleTypes_.end());
    }
    QStringList types;
    for (const auto& t : scaleTypes_) {
        types << qs(t);
    }
    setWheelTexts(scaleWheel_, types);
    scaleWheel_->setItemCount(static_cast<int>(scaleTypes_.size()));
    const std::string type = shared_.selection().scaleType();
    auto it = std::find(scaleTypes_.begin(), scaleTypes_.end(), type);
    // Selects the current shared scale type, else Major. When neither is in the list, the wheel's
    // selection is left as it was.
    if (it == scaleTypes_.end()) {
        it = std::find(scaleTypes_.begin(), scaleTypes_.end(), "Major");
    }
    if (it != scaleTypes_.end()) {
        scaleWheel_->selectRow(static_cast<int>(it - scaleTypes_.begin()), false);
    }
}

void ImproviserViewController::rebuildPositions() {
    const auto engine = currentEngine();
    const int capo = shared_.capoPosition();
    const std::string key = shared_.selection().currentKey();
    // A capo of zero or less is passed as -1.
    scales_ = engine->scalesForNoteName(key, shared_.selection().scaleType(), capo > 0 ? capo : -1,
                                        shared_.numberOfStrings());
    QStringList positions;
    for (std::size_t i = 0; i < scales_.size(); ++i) {
        // With a single fingering, the wheel shows only "Whole Neck".
        positions << (i + 1 == scales_.size() ? tr("Whole Neck") : tr("Position %1").arg(i + 1));
    }
    setWheelTexts(positionWheel_, positions);
    positionWheel_->setItemCount(static_cast<int>(scales_.size()));
    QStringList notes;
    for (const auto& n : engine->scaleNotesOfKey(key, shared_.selection().scaleType())) {
        notes << qs(n);
    }
    // For example, with key G and type Major the label reads "G Major:" followed by the engine's
    // scale notes, separated by two spaces.
    scaleNotesLabel_->setText(qs(key + " " + shared_.selection().scaleType()) + ":  " +
                              notes.join("  "));
    // Fixed scales show the whole neck; the other modes start from the first position.
    const int target = displayMode_ == Scales ? static_cast<int>(scales_.size()) - 1 : 0;
    // With no fingerings in Scales mode, the target is -1 and the selection is left alone.
    if (target >= 0) {
        shared_.selection().setCurrentlySelectedScale(target);
        positionWheel_->selectRow(target, false);
    }
    positionWheel_->reloadRows();
    // Redraws through refreshFretboard, so in chord modes the fretboard keeps showing the last
    // chord.
    refreshFretboard();
}

int ImproviserViewController::currentlySelectedScale() const {
    return shared_.selection().currentlySelectedScale();
}

void ImproviserViewController::displayCurrentScale() {
    // Scale fingerings are drawn only in the two scale modes; chord modes leave the fretboard to
    // updateFretboard.
    if (displayMode_ != Scales && displayMode_ != ScalesAuto) {
        return;
    }
    const int selected = currentlySelectedScale();
    if (selected >= 0 && selected < static_cast<int>(scales_.size())) {
        view_->model().showScalePositions(scales_[static_cast<std::size_t>(selected)]);
    }
}

void ImproviserViewController::modeSelected(int mode) {
    // Clamps the mode to 0–3. Old button labels are cleared, and auto-advance is switched on only
    // for Scales Auto, using the measures-per-step setting.
    displayMode_ = std::clamp(mode, 0, 3);
    view_->model().clearFretboardButtonLabels();
    player_->setScaleAutoAdvance(displayMode_ == ScalesAuto,
                                 shared_.settings().measuresPerScaleIncrement());
    updateDisplayMode();
}

void ImproviserViewController::updateDisplayMode() {
    if (modes_->button(displayMode_)) {
        modes_->button(displayMode_)->setChecked(true);
    }
    // The scale modes rebuild positions, which also resets the selected one; the chord modes
    // redraw the last chord.
    if (displayMode_ == Scales || displayMode_ == ScalesAuto) {
        rebuildPositions();
    } else {
        refreshFretboard();
    }
}

void ImproviserViewController::advanceScaleButtonPushed() {
    stepScale(1, true);
}

void ImproviserViewController::rewindScaleButtonPushed() {
    stepScale(-1, true);
}

void ImproviserViewController::stepScale(int by, bool animated) {
    // The whole-neck entry is not a position to move through.
    const int n = static_cast<int>(scales_.size()) - (scales_.size() > 1 ? 1 : 0);
    if (n <= 0) {
        return;
    }
    // Wraps at both ends. For example, with 5 positions plus the whole neck (n = 5), stepping
    // forward from the whole-neck entry (index 5) gives 0, and stepping back from 0 gives 4. A
    // single entry keeps n = 1 and stays at 0.
    int next = currentlySelectedScale() + by;
    if (next < 0) {
        next = n - 1;
    } else if (next >= n) {
        next = 0;
    }
    shared_.selection().setCurrentlySelectedScale(next);
    positionWheel_->selectRow(next, animated);
    displayCurrentScale();
}

void ImproviserViewController::refreshFretboard() {
    if (displayMode_ == ChordTones || displayMode_ == Chords) {
        // A chord mode with no chord heard yet leaves the fretboard unchanged.
        if (!lastChordRoot_.empty()) {
            updateFretboard(lastChordRoot_, lastChordType_);
        }
    } else {
        displayCurrentScale();
    }
}

void ImproviserViewController::updateFretboard(const std::string& root, const std::string& type) {
    if (displayMode_ != ChordTones && displayMode_ != Chords) {
        return;
    }
    const auto engine = currentEngine();
    // Resolves the combined "root type" text into a root and chord type known to the engine's
    // tables.
    const auto resolved = engine->determineNoteAndchordType(root + " " + type);
    if (!resolved) {
        return; // a chord the tables do not know leaves the fretboard as it is
    }
    const int mode = displayMode_;
    const int capo = shared_.capoPosition();
    const int strings = shared_.numberOfStrings();
    // The chord-type definition is fetched here on the main side and copied into the work closure.
    auto definition = shared_.getChordTypeDefinition(resolved->second);
    struct Shown {
        std::optional<Chord> best;
        std::shared_ptr<const ChordTone> tone;
    };
    chordSearch_.run<Shown>(
        [=] {
            Shown shown;
            const auto voicings =
                engine->chordsForNoteName(resolved->first, resolved->second, capo, strings, 8);
            if (!voicings || voicings->empty()) {
                return shown;
            }
            shown.best = voicings->front();
            if (mode == ChordTones) {
                shown.tone =
                    engine->chordToneForNote(shown.best->keyNote(), resolved->second, definition);
            }
            return shown;
        },
        [this, mode](Shown shown) {
            if (!shown.best || displayMode_ != mode) {
                return;
            }
            if (mode == Chords) {
                showChordOnFretboard(view_->model(), *shown.best);
            } else if (shown.tone) {
                view_->model().showChordTone(*shown.tone);
            }
        });
}

void ImproviserViewController::handleChord(const std::string& root, const std::string& type) {
    std::string shown = root;
    const int modifier = player_->noteModifier();
    const auto engine = currentEngine();
    // Chords arrive in the piece's own key. With a transposition set, the root is moved by the
    // modifier and named for the chosen key; for example, pitch class 0 with modifier 2 gives
    // pitch class 2.
    if (modifier != 0) {
        if (const auto pc = engine->knownNoteNumberForString(root)) {
            shown =
                engine->realNoteNameForKeyName(((*pc + modifier) % 12 + 12) % 12, rootKeyString_);
        }
    }
    // The same chord reported again is ignored, so the label and the background search are not
    // redone on every report.
    if (shown == lastChordRoot_ && type == lastChordType_) {
        return;
    }
    lastChordRoot_ = shown;
    lastChordType_ = type;
    chordLabel_->setText(qs(shown + " " + type));
    updateFretboard(shown, type);
}

void ImproviserViewController::handleScale(const std::string& scale) {
    // A scale the selection already holds is ignored.
    if (scale == shared_.selection().scaleType()) {
        return;
    }
    scaleLabel_->setText(qs(scale));
    shared_.selection().setScaleType(scale);
    // Rebuilding the type list re-selects the wheel row for the new scale and adds it when the
    // piece names it.
    rebuildScaleTypes();
    if (sequence_) {
        const auto key = sequence_->scaleNames.find(scale);
        // When the piece ties this scale to a key other than the current one, that key is moved by
        // the active transposition before it becomes the current key.
        if (key != sequence_->scaleNames.end() && key->second != rootKeyString_) {
            const auto pieceKey = currentEngine()->knownNoteNumberForString(key->second);
            if (pieceKey) {
                // In the key the piece is played in now.
                const std::string shown = keyName(*pieceKey + player_->noteModifier());
                shared_.selection().setCurrentKey(shown);
            }
        }
    }
    // Positions are rebuilt with the new type and possibly new key.
    rebuildPositions();
}

QString ImproviserViewController::chordText() const {
    return chordLabel_->text();
}
QString ImproviserViewController::scaleText() const {
    return scaleLabel_->text();
}
QString ImproviserViewController::titleText() const {
    return titleLabel_->text();
}
QString ImproviserViewController::tempoText() const {
    // The tempo text joins the BPM label and the factor button, as in "120 BPM 100%".
    return tempoLabel_->text() + " " + tempoFactorButton_->text();
}
QString ImproviserViewController::positionText() const {
    // Joins bar, beat and time with middle dots.
    return measureLabel_->text() + " · " + beatLabel_->text() + " · " + timeLabel_->text();
}

} // namespace veltano
