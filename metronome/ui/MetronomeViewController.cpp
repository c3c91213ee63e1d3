/*
 * Builds the metronome panel and relays between its widgets and a shared MetronomeModel, which
 * holds tempo, bar pattern, note value, beat count and presets. Button, slider, key and tap events
 * become model calls, and the model's values are written back into the display. While the panel is
 * shown it observes beat, animation, tempo, running-state, background and preset-failure
 * notifications; a non-spontaneous hide drops those observers and writes the presets. Pause lives
 * here as paused_ over a stopped model, pausedByHold_ marks a tempo hold begun while playing, and
 * reverse_ flips the sweep direction on each animation notification.
 */
#include "metronome/ui/MetronomeViewController.h"
#include "core/NotificationNames.h"

#include "audio/SoundPlayer.h"
#include "core/VeltanoSharedData.h"
#include "kit/SevenSegmentPanel.h"
#include "kit/Theme.h"
#include "metronome/ui/BeatSweepView.h"
#include "metronome/ui/TickView.h"
#include "platform/Localisation.h"
#include "platform/QtText.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace veltano {

namespace {
// Both the starting size and the minimum size of the panel.
constexpr QSize kPanelSize{500, 600}; // px

// Page step 1, so a click on the track moves one position; the volume slider sets its own larger
// step afterwards.
QSlider* makeSlider(int lowest, int highest, const char* name, QWidget* parent) {
    auto* s = new QSlider(Qt::Horizontal, parent);
    s->setRange(lowest, highest);
    s->setPageStep(1);
    s->setObjectName(QString::fromLatin1(name));
    return s;
}

// Right-aligned read-out for a slider, tagged with a "role" property as the buttons are for their
// style-sheet rules.
QLabel* valueLabel(const char* name, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setProperty("role", "value");
    l->setMinimumWidth(64);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}
} // namespace

// Connects the screen's hooks to the app. Volume goes through SoundPlayer's static volume, and
// playSound posts the request onto the queue from queueHigh() instead of playing in the caller.
// The lambdas hold a raw pointer to shared, so shared must outlive the returned hooks. openWindow
// is left empty here, so no Window button is built unless a caller sets it.
MetronomeScreenServices metronomeScreenServices(VeltanoSharedData& shared, HelpPages help) {
    MetronomeScreenServices s;
    s.help = std::move(help);
    s.volume = [] { return SoundPlayer::volume(); };
    s.setVolume = [](float v) { SoundPlayer::setVolume(v); };
    VeltanoSharedData* data = &shared;
    s.playSound = [data](const std::string& name) {
        data->queueHigh().post([data, name] { data->players().playSound(name); });
    };
    // Loaded by the constructor when the model is not playing, and preferred by selectPresetInList
    // when no current preset matches.
    s.defaultName = shared.settings().lastMetronome();
    return s;
}

// Order matters: the panel is built before anything reads its widgets, then the volume slider's
// starting value is pushed to the sound output. The beat count and time are reset only for a
// metronome that has never started and is not playing. A playing model keeps its own pattern;
// otherwise a fresh pattern is shown, presets are read and the default preset is loaded, which may
// replace that pattern.
MetronomeViewController::MetronomeViewController(std::shared_ptr<MetronomeModel> model,
                                                 NotificationCenter& center,
                                                 MetronomeScreenServices services, QWidget* parent)
    : GenericPopoverViewController(tr("Metronome"), QStringLiteral("Metromome"),
                                   std::move(services.help), parent),
      model_(std::move(model)), center_(center), services_(std::move(services)) {
    setObjectName(QStringLiteral("MetronomeViewController"));
    model_->setHide(false);
    buildPanel();
    resize(kPanelSize);
    setMinimumSize(kPanelSize);
    if (services_.setVolume) {
        // Slider percent to a 0–1 level; e.g. 75 gives 0.75.
        services_.setVolume(static_cast<float>(volumeSlider_->value()) / 100.0f);
    }
    setAnimationDuration();
    // A start time of 0 with nothing playing is taken to mean the metronome has never run.
    if (model_->metronomeStartTime() == 0 && !model_->playing()) {
        model_->setBeatCount(0);
        model_->resetTime();
    }
    if (model_->playing()) {
        refreshBeats(model_->tickTypeArray());
    } else {
        refreshBeats(model_->newTickTypeArray());
        if (auto* presets = model_->presets()) {
            presets->readPresetData();
        }
        loadPresetName(services_.defaultName);
    }
    model_->setInitialsed(true);
}

MetronomeViewController::~MetronomeViewController() = default;

// Fills body() with three sections: the beat lights, sweep and tempo row; the time-signature
// sliders with the preset list and its buttons; and the transport with volume, followed by a
// message label that starts hidden. The style sheet added here selects widgets by object name and
// by the "role" property set on the buttons.
void MetronomeViewController::buildPanel() {
    setStyleSheet(styleSheet() + QStringLiteral(R"(
QPushButton[role="play"]:checked { background: rgba(24, 193, 36, 0.40); border-color: #18c124; }
QPushButton[role="stop"]:checked { background: rgba(255, 60, 61, 0.40); border-color: #ff3c3d; }
QPushButton[role="blue"] { border-color: #3c84f9; }
QPushButton[role="minimise"] { border-color: #18c124; }
QPushButton[role="close"] { border-color: #ff3c3d; }
QLabel#beatLabel { font-size: 20pt; font-weight: bold; color: #3c84f9; }
QLabel#bpmNameLabel { font-weight: bold; font-size: 10pt; letter-spacing: 1px; }
QLabel#message { color: #ff6b6b; }
)"));
    // ---- The beat: lights, sweep, tempo ----
    tickView_ = new TickView(this);
    tickView_->setObjectName("tickView");
    connect(tickView_, &TickView::tickTypeChosen, this, [this](int beat, int type) {
        // The engine plays the change from the next bar; the new sound is heard now.
        model_->setTickType(beat, type);
        // The sound is previewed only for a non-silent type that indexes into soundNames; e.g.
        // type 1 plays names[1], and a type past the end plays nothing.
        const auto names = model_->soundNames();
        if (type != MetronomePreset::kSilent && services_.playSound &&
            static_cast<std::size_t>(type) < names.size()) {
            services_.playSound(names[static_cast<std::size_t>(type)]);
        }
    });
    body()->addWidget(tickView_);
    sweep_ = new BeatSweepView(this);
    sweep_->setObjectName("sweep");
    // The end of each sweep is where a stopped metronome clears its last lit beat.
    connect(sweep_, &BeatSweepView::sweepFinished, this, [this] { sweepFinished(); });
    body()->addWidget(sweep_);

    auto* tempoRow = new QHBoxLayout;
    tempoRow->setSpacing(10);
    minusButton_ = makeStepButton(QStringLiteral("−"), tr("Slower (hold to run)"), this);
    minusButton_->setObjectName("minusButton");
    plusButton_ = makeStepButton(QStringLiteral("+"), tr("Faster (hold to run)"), this);
    plusButton_->setObjectName("plusButton");
    bpmDisplay_ = new SevenSegmentPanel(this);
    bpmDisplay_->setObjectName("bpmDisplay");
    bpmDisplay_->setFixedSize(120, 62);
    bpmDisplay_->setUpDigits(3);
    bpmDisplay_->setToolTip(
        tr("Tempo in beats per minute: tap it in time to set the tempo, hold it for 120"));
    bpmDisplay_->setCursor(Qt::PointingHandCursor);
    // Taps are timed at the press, the moment the finger lands.
    bpmDisplay_->installEventFilter(this);
    // pressed and released rather than clicked, so the model's tempo hold runs for as long as the
    // button is held down.
    connect(plusButton_, &QPushButton::pressed, this, [this] { beginHold(+1); });
    connect(minusButton_, &QPushButton::pressed, this, [this] { beginHold(-1); });
    connect(plusButton_, &QPushButton::released, this, [this] { endHold(); });
    connect(minusButton_, &QPushButton::released, this, [this] { endHold(); });
    auto* nameColumn = new QVBoxLayout;
    bpmNameLabel_ = new QLabel(this);
    bpmNameLabel_->setObjectName("bpmNameLabel");
    auto* unit = new QLabel(tr("bpm"), this);
    unit->setProperty("role", "caption");
    nameColumn->addStretch(1);
    nameColumn->addWidget(unit);
    nameColumn->addWidget(bpmNameLabel_);
    nameColumn->addStretch(1);
    beatLabel_ = new QLabel(this);
    beatLabel_->setObjectName("beatLabel");
    beatLabel_->setAlignment(Qt::AlignCenter);
    beatLabel_->setMinimumWidth(48);
    beatLabel_->setToolTip(tr("The beat of the bar"));
    tempoRow->addWidget(minusButton_);
    tempoRow->addWidget(bpmDisplay_);
    tempoRow->addWidget(plusButton_);
    tempoRow->addSpacing(6);
    tempoRow->addLayout(nameColumn, 1);
    tempoRow->addWidget(beatLabel_);
    body()->addLayout(tempoRow);

    // ---- Time signature and presets ----
    // A group title reads "&" as a shortcut mark; the caption shows it as it is.
    QGroupBox* timeGroup =
        makeGroup(tr("TIME SIGNATURE & PRESETS").replace('&', QStringLiteral("&&")), this);
    auto* timeLayout = new QGridLayout(timeGroup);
    timeLayout->setHorizontalSpacing(10);
    // One beat up to the preset limit; changing it replaces the pattern through setBeatsPerBar.
    beatsSlider_ = makeSlider(1, MetronomePreset::kMaxBeatsPerBar, "beatsSlider", timeGroup);
    beatsLabel_ = valueLabel("beatsLabel", timeGroup);
    // Positions 0–4 are the exponent of the note value: 1 << k gives 1, 2, 4, 8, 16; e.g. position
    // 3 is eighths, shown as 1/8.
    noteStyleSlider_ = makeSlider(0, 4, "noteStyleSlider", timeGroup);
    noteLabel_ = valueLabel("noteLabel", timeGroup);
    auto* beatsCaption = new QLabel(tr("Beats per bar"), timeGroup);
    auto* noteCaption = new QLabel(tr("Note value"), timeGroup);
    timeLayout->addWidget(beatsCaption, 0, 0);
    timeLayout->addWidget(beatsSlider_, 0, 1);
    timeLayout->addWidget(beatsLabel_, 0, 2);
    timeLayout->addWidget(noteCaption, 1, 0);
    timeLayout->addWidget(noteStyleSlider_, 1, 1);
    timeLayout->addWidget(noteLabel_, 1, 2);
    // valueChanged fires for programmatic changes as well as drags, so code that copies model
    // values into these sliders blocks their signals first.
    connect(beatsSlider_, &QSlider::valueChanged, this, [this](int n) { setBeatsPerBar(n); });
    connect(noteStyleSlider_, &QSlider::valueChanged, this,
            [this](int k) { setNoteValuePosition(k); });

    presetList_ = new QListWidget(timeGroup);
    presetList_->setObjectName("presetList");
    presetList_->setToolTip(
        tr("Presets: click one to load it; right-click or Delete to remove it"));
    presetList_->setContextMenuPolicy(Qt::CustomContextMenu);
    // The item under the cursor is made current before the menu opens; that change is not blocked,
    // so currentRowChanged loads the preset. A click on empty space does nothing.
    connect(presetList_, &QListWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QListWidgetItem* item = presetList_->itemAt(at);
        if (!item) {
            return;
        }
        presetList_->setCurrentItem(item);
        QMenu menu(this);
        QAction* remove = menu.addAction(tr("Delete \"%1\"").arg(item->text()));
        if (menu.exec(presetList_->viewport()->mapToGlobal(at)) == remove) {
            deletePresetButtonPushed();
        }
    });
    // Choosing a row loads its preset; the bounds check skips the -1 sent when the selection is
    // cleared.
    connect(presetList_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && row < presetList_->count()) {
            loadPresetName(presetList_->item(row)->text().toStdString());
        }
    });
    auto* presetButtons = new QVBoxLayout;
    saveButton_ = new QPushButton(tr("Save"), timeGroup);
    saveButton_->setObjectName("saveButton");
    saveButton_->setProperty("role", "blue");
    saveButton_->setToolTip(tr("Update the chosen preset with these settings"));
    addButton_ = new QPushButton(tr("Add"), timeGroup);
    addButton_->setObjectName("addButton");
    addButton_->setProperty("role", "blue");
    addButton_->setToolTip(tr("Keep these settings as a new preset"));
    deleteButton_ = new QPushButton(tr("Delete"), timeGroup);
    deleteButton_->setObjectName("deleteButton");
    deleteButton_->setToolTip(tr("Remove the chosen preset"));
    connect(saveButton_, &QPushButton::clicked, this, [this] { savePresetButtonPushed(); });
    connect(addButton_, &QPushButton::clicked, this, [this] { addPresetButtonPushed(); });
    connect(deleteButton_, &QPushButton::clicked, this, [this] { deletePresetButtonPushed(); });
    presetButtons->addWidget(saveButton_);
    presetButtons->addWidget(addButton_);
    presetButtons->addWidget(deleteButton_);
    presetButtons->addStretch(1);
    auto* presetRow = new QHBoxLayout;
    presetRow->addWidget(presetList_, 1);
    presetRow->addLayout(presetButtons);
    // The list and its buttons span all three grid columns on row 2.
    timeLayout->addLayout(presetRow, 2, 0, 1, 3);
    timeLayout->setColumnStretch(1, 1);
    // Stretch 1, so the preset section takes spare height.
    body()->addWidget(timeGroup, 1);

    // ---- Playback ----
    QGroupBox* playGroup =
        makeGroup(QString::fromStdString(Localisation::translate("PLAYBCK CONTROLS")), this);
    auto* playLayout = new QGridLayout(playGroup);
    playButton_ = new QPushButton(tr("Play"), playGroup);
    playButton_->setObjectName("playButton");
    playButton_->setProperty("role", "play");
    // Checkable so the style sheet can light Play while running. A click toggles the check, so
    // every handler sets it explicitly afterwards.
    playButton_->setCheckable(true);
    playButton_->setToolTip(tr("Start (Space)"));
    pauseButton_ = new QPushButton(tr("Pause"), playGroup);
    pauseButton_->setObjectName("pauseButton");
    pauseButton_->setToolTip(tr("Pause; again to go on from the first beat"));
    stopButton_ = new QPushButton(tr("Stop"), playGroup);
    stopButton_->setObjectName("stopButton");
    stopButton_->setProperty("role", "stop");
    // Checked while paused or while a tempo hold has stopped playback, not after a plain stop.
    stopButton_->setCheckable(true);
    stopButton_->setToolTip(tr("Stop (Space); lit while paused"));
    connect(playButton_, &QPushButton::clicked, this, [this] { playButtonPushed(); });
    connect(pauseButton_, &QPushButton::clicked, this, [this] { pauseButtonPushed(); });
    // Stop ends a pause as well and clears the display.
    connect(stopButton_, &QPushButton::clicked, this, [this] { stop(); });
    volumeSlider_ = makeSlider(0, 100, "volumeSlider", playGroup);
    volumeSlider_->setPageStep(10);
    // Starts from the services' volume, or full when none is given; e.g. 0.8 gives 80.
    volumeSlider_->setValue(
        static_cast<int>(std::lround((services_.volume ? services_.volume() : 1.0f) * 100.0f)));
    volumeLabel_ = valueLabel("volumeLabel", playGroup);
    connect(volumeSlider_, &QSlider::valueChanged, this, [this](int v) { setVolume(v); });
    minimiseButton_ = new QPushButton(tr("Minimise"), playGroup);
    minimiseButton_->setObjectName("minimiseButton");
    minimiseButton_->setProperty("role", "minimise");
    minimiseButton_->setToolTip(tr("Close this and keep the metronome playing"));
    closeButton_ = new QPushButton(tr("Close"), playGroup);
    closeButton_->setObjectName("closeButton");
    closeButton_->setProperty("role", "close");
    closeButton_->setToolTip(tr("Stop the metronome and close this"));
    connect(minimiseButton_, &QPushButton::clicked, this, [this] { minimiseButtonPushed(); });
    connect(closeButton_, &QPushButton::clicked, this, [this] { closeButtonPushed(); });
    auto* transport = new QHBoxLayout;
    transport->addWidget(playButton_);
    transport->addWidget(pauseButton_);
    transport->addWidget(stopButton_);
    transport->addStretch(1);
    // The Window button exists only when the caller supplied openWindow.
    if (services_.openWindow) {
        auto* windowButton = new QPushButton(tr("Window"), playGroup);
        windowButton->setObjectName("windowButton");
        windowButton->setToolTip(tr("Show the metronome in a window of its own"));
        connect(windowButton, &QPushButton::clicked, this, [this] { services_.openWindow(); });
        transport->addWidget(windowButton);
    }
    transport->addWidget(minimiseButton_);
    transport->addWidget(closeButton_);
    playLayout->addLayout(transport, 0, 0, 1, 3);
    playLayout->addWidget(new QLabel(tr("Volume"), playGroup), 1, 0);
    playLayout->addWidget(volumeSlider_, 1, 1);
    playLayout->addWidget(volumeLabel_, 1, 2);
    playLayout->setColumnStretch(1, 1);
    body()->addWidget(playGroup);

    message_ = new QLabel(this);
    message_->setObjectName("message");
    message_->setWordWrap(true);
    message_->hide();
    body()->addWidget(message_);
    // setValue above ran before valueChanged was connected, so the label and sound output are set
    // once by hand.
    setVolume(volumeSlider_->value());
}

// ---- Appearing and disappearing ----

void MetronomeViewController::showEvent(QShowEvent* event) {
    GenericPopoverViewController::showEvent(event);
    // Spontaneous shows come from the window system; only a show made by the application resets
    // the panel and registers the observers.
    if (event->spontaneous()) {
        return;
    }
    minimised_ = false;
    setInitialState();
    // Every observer holds a QPointer, so a notification arriving after the controller is
    // destroyed is ignored instead of calling into a dead object.
    QPointer<MetronomeViewController> self(this);
    // Builds an observer that calls a no-argument member function on the controller while it still
    // exists.
    auto onMain = [self](void (MetronomeViewController::*call)()) {
        return [self, call](const Notification&) {
            if (self) {
                (self->*call)();
            }
        };
    };
    tokens_.clear();
    tokens_.push_back(
        center_.addObserver(notify::kBeat, onMain(&MetronomeViewController::updateBeat)));
    tokens_.push_back(center_.addObserver(notify::kMetronomeAnimation,
                                          onMain(&MetronomeViewController::updateAnimation)));
    tokens_.push_back(center_.addObserver(notify::kMetronomeTempoChanged,
                                          onMain(&MetronomeViewController::setAnimationDuration)));
    // Going to the background stops the metronome completely rather than pausing it.
    tokens_.push_back(
        center_.addObserver(notify::kEnterBackground, onMain(&MetronomeViewController::stop)));
    tokens_.push_back(
        center_.addObserver(notify::kMetronomeRunningChanged, [self](const Notification&) {
            if (self) {
                self->playButton_->setChecked(self->model_->playing());
            }
        }));
    tokens_.push_back(
        center_.addObserver(notify::kMetronomePresetSaveFailed, [self](const Notification& n) {
            // The failure text comes as a std::string in the notification's object; std::any_cast
            // on a pointer gives null for any other type, so such a notification is ignored.
            const auto* text = std::any_cast<std::string>(&n.object);
            if (self && text) {
                self->showMessage(qs(*text));
            }
        }));
}

void MetronomeViewController::hideEvent(QHideEvent* event) {
    GenericPopoverViewController::hideEvent(event);
    // Spontaneous hides keep the observers and presets as they are.
    if (event->spontaneous()) {
        return;
    }
    tokens_.clear();
    // A tempo hold still running when the panel disappears might never see its button's release,
    // so it is ended here.
    if (model_->holding()) {
        endHold();
    }
    if (delegate_) {
        delegate_->minimiseMetronomePopover();
    }
    // Presets are written each time the panel is hidden by the application.
    if (auto* presets = model_->presets()) {
        presets->writeManagedData();
    }
}

void MetronomeViewController::setInitialState() {
    {
        // Signals are blocked while the sliders take the model's values, so setVolume,
        // setNoteValuePosition and setBeatsPerBar are not called back; the three labels are set by
        // hand below.
        const QSignalBlocker b1(volumeSlider_), b2(noteStyleSlider_), b3(beatsSlider_);
        if (services_.volume) {
            volumeSlider_->setValue(static_cast<int>(std::lround(services_.volume() * 100.0f)));
        }
        noteStyleSlider_->setValue(
            static_cast<int>(std::lround(std::log2(model_->noteDuration()))));
        beatsSlider_->setValue(model_->beatsPerBar());
    }
    volumeLabel_->setText(tr("%1 %").arg(volumeSlider_->value()));
    noteLabel_->setText(QStringLiteral("1/%1").arg(model_->noteDuration()));
    beatsLabel_->setText(QString::number(model_->beatsPerBar()));
    sweep_->reset();
    if (auto* presets = model_->presets()) {
        presets->readPresetData();
        // A non-empty lastError after reading is shown as a save failure in the message label.
        if (!presets->lastError().empty()) {
            showMessage(
                tr("The metronome presets could not be saved: %1").arg(qs(presets->lastError())));
        }
    }
    reloadPresetList();
    playButton_->setChecked(model_->playing());
    stopButton_->setChecked(paused_);
    setAnimationDuration();
}

// ---- Tempo ----

void MetronomeViewController::setAnimationDuration() {
    // Refreshes the tempo read-out and its name; called after every change that can move the
    // tempo.
    bpmDisplay_->setDisplayValue(QString::number(model_->bpm()));
    bpmNameLabel_->setText(qs(model_->tempoName()));
}

void MetronomeViewController::changeBPM(int increment) {
    model_->stepTempo(increment);
    setAnimationDuration();
}

void MetronomeViewController::resetBPM() {
    model_->resetBPM();
    setAnimationDuration();
}

void MetronomeViewController::beginHold(int step) {
    // When the model refuses the hold nothing changes, not even the buttons.
    if (!model_->beginTempoHold(step)) {
        return; // at the end of the range: the bar plays on as it was
    }
    // Lights the stop button while the hold has playback stopped, and remembers why through
    // pausedByHold_.
    if (model_->playing()) {
        pausedByHold_ = true;
        stopButton_->setChecked(true);
    }
    setAnimationDuration();
}

void MetronomeViewController::endHold() {
    model_->endTempoHold();
    setAnimationDuration();
    // Only a hold begun while playing restores the buttons: the stop button goes back to the real
    // pause state and the lights are set to beat 0.
    if (pausedByHold_) {
        pausedByHold_ = false;
        stopButton_->setChecked(paused_);
        tickView_->setOn(0);
    }
}

// ---- Beats and note value ----

void MetronomeViewController::setBeatsPerBar(int beats) {
    // Without this guard, setting the same count would replace the current pattern with a fresh
    // one from newTickTypeArray and lose its accents.
    if (beats == model_->beatsPerBar()) {
        return;
    }
    model_->setBeatsPerBar(beats);
    refreshBeats(model_->newTickTypeArray());
}

void MetronomeViewController::refreshBeats(const std::vector<int>& pattern) {
    // The model stores the pattern first and the lights are drawn from the model's copy, so they
    // show what the model kept.
    model_->setTickTypeArray(pattern);
    beatsLabel_->setText(QString::number(model_->beatsPerBar()));
    tickView_->setupTickTypes(model_->tickTypeArray(), model_->soundNames());
}

void MetronomeViewController::setNoteValuePosition(int k) {
    // k is clamped to 0–4 so the shift stays within 1 to 16; e.g. k = 2 gives 4, quarters.
    const int d = 1 << std::clamp(k, 0, 4);
    if (d != model_->noteDuration()) {
        model_->setNoteDuration(d);
    }
    // The slider is set back from the model with signals blocked, so it shows the note value the
    // model actually holds, without calling this method again.
    const QSignalBlocker block(noteStyleSlider_);
    noteStyleSlider_->setValue(static_cast<int>(std::lround(std::log2(model_->noteDuration()))));
    noteLabel_->setText(QStringLiteral("1/%1").arg(model_->noteDuration()));
}

void MetronomeViewController::setVolume(int percent) {
    if (services_.setVolume) {
        // Percent to a 0–1 level; the label is updated even without a setVolume hook.
        services_.setVolume(static_cast<float>(percent) / 100.0f);
    }
    volumeLabel_->setText(tr("%1 %").arg(percent));
}

// ---- Playing ----

void MetronomeViewController::playButtonPushed() {
    // A click on the checkable Play button toggles it, so while playing the check is put back and
    // nothing else happens.
    if (model_->playing()) {
        playButton_->setChecked(true);
        return;
    }
    if (paused_) {
        resume();
        return;
    }
    // A fresh start sweeps forward first.
    reverse_ = false;
    model_->start(false);
    playButton_->setChecked(true);
}

void MetronomeViewController::pauseButtonPushed() {
    if (paused_) {
        resume();
        return;
    }
    if (!model_->playing()) {
        return; // nothing plays: nothing to pause
    }
    // A pause is silent: the engine rests, keeping its count.
    paused_ = true;
    // Keeping the count across stop lets resume continue numbering beats instead of beginning at
    // zero.
    const std::uint32_t count = model_->beatCount();
    model_->stop();
    model_->setBeatCount(count);
    playButton_->setChecked(false);
    changePausedState();
}

void MetronomeViewController::resume() {
    // Leaving the pause: the count goes on, the bar starts again with its first beat.
    paused_ = false;
    // After start the model is playing, so changePausedState below resets its time.
    model_->start(true);
    changePausedState();
    playButton_->setChecked(true);
}

void MetronomeViewController::changePausedState() {
    // After a resume the model is playing and not paused, so its time is reset; during a pause
    // only the stop button changes.
    stopButton_->setChecked(paused_);
    if (!paused_ && model_->playing()) {
        model_->resetTime();
    }
}

void MetronomeViewController::stop() {
    model_->stop();
    // Clearing paused_ here makes the next Play start afresh instead of resuming.
    paused_ = false;
    playButton_->setChecked(false);
    stopButton_->setChecked(false);
    tickView_->clear();
    sweep_->reset();
    reverse_ = false;
    beatLabel_->clear();
}

void MetronomeViewController::closeButtonPushed() {
    // Close stops the metronome; Minimise below closes without stopping, leaving it playing.
    stop();
    if (delegate_) {
        delegate_->closeMetronomePopover();
    }
    closeMetronome();
}

void MetronomeViewController::minimiseButtonPushed() {
    closeMetronome();
}

void MetronomeViewController::closeMetronome() {
    // In window mode, when the panel sits inside another window, a playing metronome minimises
    // that window and goes on sounding; a stopped one closes it. Otherwise notifyOfClose does the
    // closing.
    if (windowMode_ && window() != this) {
        if (model_->playing()) {
            window()->showMinimized();
        } else {
            window()->close();
        }
        return;
    }
    notifyOfClose();
}

// ---- Beat display ----

void MetronomeViewController::updateBeat() {
    // While minimised_ is set, beats do not touch the display; showEvent clears it.
    if (minimised_) {
        return;
    }
    const int beat = model_->currentBeat();
    tickView_->setOn(beat);
    // currentBeat counts from 0 and the label from 1; e.g. beat 0 shows "1".
    beatLabel_->setText(QString::number(beat + 1));
}

void MetronomeViewController::updateAnimation() {
    // Each animation notification sweeps toward the opposite end over the model's animation
    // duration, so the light swings back and forth. stop clears reverse_, so the next sweep goes
    // left to right from the left end.
    sweep_->animateProgress(model_->animationDuration(), reverse_);
    reverse_ = !reverse_;
}

void MetronomeViewController::sweepFinished() {
    // A sweep ending with the metronome neither playing nor paused clears the last lit beat and
    // zeroes the count.
    if (!model_->playing() && !paused_) {
        model_->setBeatCount(0);
        tickView_->clear();
        beatLabel_->clear();
    }
}

// ---- Presets ----

bool MetronomeViewController::loadPresetName(const std::string& name) {
    // When the model cannot load the name, nothing on screen changes and false is returned.
    if (!model_->loadPresetName(name)) {
        return false;
    }
    setAnimationDuration();
    {
        // Blocked so that copying the preset into the sliders does not apply its values a second
        // time through their handlers.
        const QSignalBlocker b1(beatsSlider_), b2(noteStyleSlider_);
        beatsSlider_->setValue(model_->beatsPerBar());
        noteStyleSlider_->setValue(
            static_cast<int>(std::lround(std::log2(model_->noteDuration()))));
    }
    noteLabel_->setText(QStringLiteral("1/%1").arg(model_->noteDuration()));
    refreshBeats(model_->tickTypeArray());
    // Highlights the loaded preset's row without scrolling the list.
    selectPresetInList(false);
    return true;
}

void MetronomeViewController::reloadPresetList() {
    // Blocked so clearing and refilling the list does not load each row through currentRowChanged.
    const QSignalBlocker block(presetList_);
    presetList_->clear();
    if (auto* presets = model_->presets()) {
        for (const auto& name : presets->presetNameArray()) {
            presetList_->addItem(qs(name));
        }
    }
    // Highlights the current preset, scrolled to the centre.
    selectPresetInList(true);
}

void MetronomeViewController::selectPresetInList(bool scroll) {
    auto* presets = model_->presets();
    if (!presets || presetList_->count() == 0) {
        return;
    }
    const auto& names = presets->presetNameArray();
    const auto it = std::find(names.begin(), names.end(), model_->currentPreset());
    // No row matches the current preset: a stopped metronome loads the default name when the store
    // has it, else the first preset. If that load fails, or the metronome is playing, the
    // selection is cleared.
    if (it == names.end()) {
        // Save writes the engine into the highlighted preset, so a row is highlighted only once
        // it is loaded; a playing metronome keeps its tempo and shows none.
        const std::string first =
            presets->contains(services_.defaultName) ? services_.defaultName : names.front();
        if (!model_->playing() && loadPresetName(first)) {
            return;
        }
        const QSignalBlocker block(presetList_);
        presetList_->setCurrentRow(-1);
        return;
    }
    // Row index equals name index, since the list is filled in presetNameArray order.
    const int row = static_cast<int>(it - names.begin());
    const QSignalBlocker block(presetList_);
    presetList_->setCurrentRow(row);
    if (scroll) {
        presetList_->scrollToItem(presetList_->item(row), QAbstractItemView::PositionAtCenter);
    }
}

void MetronomeViewController::askPresetName(const QString& title, bool adding) {
    // Only one name dialog at a time: a second request brings the open one forward.
    if (nameDialog_) {
        nameDialog_->raise();
        return;
    }
    auto* dialog = new QInputDialog(this);
    dialog->setObjectName("presetNameDialog");
    // open() returns at once; the dialog deletes itself when closed, and nameDialog_ is cleared
    // when it finishes so the next request builds a new one.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(title);
    dialog->setLabelText(tr("Enter new name below if required or hit Ok."));
    dialog->setTextValue(qs(model_->currentPreset()));
    dialog->setOkButtonText(tr("Ok"));
    dialog->setCancelButtonText(tr("Cancel"));
    connect(dialog, &QInputDialog::textValueSelected, this, [this, adding](const QString& text) {
        const std::string typed = text.toStdString();
        // The model returns the name it stored, empty on failure.
        const std::string name =
            adding ? model_->addPreset(typed) : model_->updateCurrentPreset(typed);
        if (name.empty()) {
            // An empty result counts as a missing name when the typed text is blank, and otherwise
            // as no preset chosen to update.
            showMessage(text.trimmed().isEmpty() ? tr("A preset needs a name.")
                                                 : tr("Choose a preset to update first."));
            return;
        }
        message_->hide();
        // The list is rebuilt so a new or renamed preset appears and is highlighted.
        reloadPresetList();
    });
    connect(dialog, &QDialog::finished, this, [this] { nameDialog_.clear(); });
    nameDialog_ = dialog;
    dialog->open();
}

void MetronomeViewController::savePresetButtonPushed() {
    askPresetName(tr("Update Current Preset"), false);
}

void MetronomeViewController::addPresetButtonPushed() {
    askPresetName(tr("Add New Preset"), true);
}

void MetronomeViewController::deletePresetButtonPushed() {
    QListWidgetItem* item = presetList_->currentItem();
    if (!item) {
        return;
    }
    // The row is read before deleting, for choosing the neighbour to load.
    const int row = presetList_->currentRow();
    if (!model_->deletePreset(item->text().toStdString())) {
        return;
    }
    {
        const QSignalBlocker block(presetList_);
        // Blocked so removing the row does not load a neighbour through currentRowChanged before
        // the step below chooses one.
        delete presetList_->takeItem(row);
    }
    if (presetList_->count() > 0) {
        // The row that takes its place is loaded, not only highlighted: Save must not write the
        // deleted preset's values into it.
        const int next = std::min(row, presetList_->count() - 1);
        loadPresetName(presetList_->item(next)->text().toStdString());
    }
}

void MetronomeViewController::showMessage(const QString& text) {
    // The message stays until a later name dialog succeeds and hides it.
    message_->setText(text);
    message_->show();
}

// ---- Tap tempo ----

bool MetronomeViewController::eventFilter(QObject* watched, QEvent* event) {
    const bool press = event->type() == QEvent::MouseButtonPress;
    // Left presses and releases on the tempo display go to the model's tap handling, and the tempo
    // read-out is refreshed after each.
    if (watched == bpmDisplay_ && (press || event->type() == QEvent::MouseButtonRelease) &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        press ? model_->tempoDisplayPressed() : model_->tempoDisplayReleased();
        setAnimationDuration();
    }
    // The event still passes to the base class's filter, so it is not consumed here.
    return GenericPopoverViewController::eventFilter(watched, event);
}

// ---- Keys ----

void MetronomeViewController::keyPressEvent(QKeyEvent* event) {
    // Space toggles between stop and play, Plus, Equal and Up raise the tempo, Minus and Down
    // lower it, and Delete removes a preset only while the list has focus. Any other key goes to
    // the base class.
    switch (event->key()) {
    case Qt::Key_Space:
        model_->playing() ? stop() : playButtonPushed();
        return;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
    case Qt::Key_Up:
        increaseBPM();
        return;
    case Qt::Key_Minus:
    case Qt::Key_Down:
        decreaseBPM();
        return;
    case Qt::Key_Delete:
        if (presetList_->hasFocus()) {
            deletePresetButtonPushed();
            return;
        }
        break;
    default:
        break;
    }
    GenericPopoverViewController::keyPressEvent(event);
}

QString MetronomeViewController::tempoNameText() const {
    return bpmNameLabel_->text();
}

QString MetronomeViewController::beatLabelText() const {
    return beatLabel_->text();
}

QString MetronomeViewController::messageText() const {
    // Empty while the label is hidden, even if it still holds an earlier text.
    return message_->isHidden() ? QString() : message_->text();
}

} // namespace veltano
