/*
 * Builds the canvas screen's panel and runs its painting, text, life and wave functions on both
 * the drawn fretboard and the FretLight object. Every function button first calls `stop`, which
 * clears the four running flags, raises `generation_` and stops scrolling. Each delayed step
 * captures the generation and a weak pointer to `alive_`, and returns without drawing if either no
 * longer matches. The three speeds live in file-scope globals shared by every instance and are
 * clamped to kLowestSpeed..kHighestSpeed. `screenWillAppear` subscribes to string-button touches
 * and FretLight's text listener; `screenWillDisappear` drops both and restores the clear mode
 * saved at construction.
 */
#include "fretlight/ui/FretboardCanvasViewController.h"
#include "core/NotificationNames.h"

#include "core/VeltanoSharedData.h"
#include "fretboard/FretboardModel.h"
#include "fretboard/FretboardView.h"
#include "fretboard/StringButton.h"
#include "fretlight/FretLight.h"
#include "fretlight/FretlightLinkStatus.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <random>

namespace veltano {

namespace {
// Kept for the life of the process, as the user left them.
int gSineSpeed = 5;   // frames per second
int gScrollSpeed = 5; // steps per second
int gLifeSpeed = 5;   // generations per second

// Speeds are used as divisors (`1000 / gScrollSpeed`, `1.0 / gLifeSpeed`), so the lower bound
// keeps them non-zero; for example 0 becomes 1 and 45 becomes 30.
int clampSpeed(int v) {
    return std::clamp(v, FretboardCanvasViewController::kLowestSpeed,
                      FretboardCanvasViewController::kHighestSpeed);
}

// Rate label text: 5 gives "5 FPS". All three rate labels use it.
QString fps(int v) {
    return QStringLiteral("%1 FPS").arg(v);
}

// Buttons start checkable so the checked look can follow a running function; one-shot actions turn
// this off afterwards. The "glow" dynamic property picks the matching border rule in the style
// sheet that buildPanel sets.
QPushButton* functionButton(const QString& text, const QString& tip, const char* name,
                            const char* colour, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(tip);
    b->setCheckable(true);
    b->setMinimumHeight(30);
    b->setProperty("glow", QString::fromLatin1(colour));
    return b;
}

// The slider's range equals clampSpeed's bounds, so valueChanged never carries a value that
// clampSpeed would alter.
QSlider* speedSlider(const char* name, const QString& tip, QWidget* parent) {
    auto* s = new QSlider(Qt::Horizontal, parent);
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(FretboardCanvasViewController::kLowestSpeed,
                FretboardCanvasViewController::kHighestSpeed);
    s->setToolTip(tip);
    s->setMinimumWidth(120);
    return s;
}

// A right-aligned label with a minimum width, which holds the "N FPS" text beside its slider.
QLabel* rateLabel(const char* name, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setMinimumWidth(52);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}
} // namespace

// A function-local static, built on first use and shared by every controller, so the grid left by
// one run is the starting point of the next unless startLife randomises it.
GameOfLife& FretboardCanvasViewController::life() {
    static GameOfLife grid;
    return grid;
}
// Static getters read the file-scope globals, so the speeds can be read without an instance.
int FretboardCanvasViewController::lifeSpeed() {
    return gLifeSpeed;
}
int FretboardCanvasViewController::scrollSpeed() {
    return gScrollSpeed;
}
int FretboardCanvasViewController::sineSpeed() {
    return gSineSpeed;
}

namespace {
// A single TriangleWave shared by every controller; sinGenerator takes one frame from it per
// animation step.
TriangleWave& wave() {
    static TriangleWave w;
    return w;
}
} // namespace

// Uses the shared "fretlight" service when it exists; otherwise builds a private FretLight whose
// linkOn always answers false.
FretboardCanvasViewController::FretboardCanvasViewController(VeltanoSharedData& shared,
                                                             QWidget* parent)
    : MainViewController(shared, QStringLiteral("FretboardCanvasVC"), QStringLiteral("Canvas"),
                         parent) {
    setObjectName(QStringLiteral("CanvasScreen"));
    light_ = shared.services().service<FretLight>("fretlight");
    if (!light_) {
        // No link in this build: the canvas still paints the drawn fretboard.
        FretLight::Environment env;
        env.settings = &shared.settings();
        env.mainQueue = &shared.queueMain();
        env.linkOn = [] { return false; };
        light_ = std::make_shared<FretLight>(std::move(env));
    }
    // The base class must already have installed a QVBoxLayout; the panel goes on top and the
    // stretch pushes it upward.
    auto* column = static_cast<QVBoxLayout*>(layout());
    // buildPanel creates the sliders and labels, so it must run before the setValue and setText
    // calls below.
    column->addWidget(buildPanel());
    column->addStretch(1);
    // Saved so that screenWillDisappear can restore the mode that refresh overwrites with 3.
    currentFretboardClearMode_ = view_->model().clearFretboardMode();
    // After setRange(1, 30) a slider already holds 1, so setValue(1) emits no valueChanged; the
    // explicit setText calls make sure the labels are filled even then.
    textScrollSpeedSlider_->setValue(gScrollSpeed);
    textRefreshRateText_->setText(fps(gScrollSpeed));
    lifeSpeedSlider_->setValue(gLifeSpeed);
    lifeRefreshRateText_->setText(fps(gLifeSpeed));
    sineWaveSpeedSlider_->setValue(gSineSpeed);
    sineRefreshRateText_->setText(fps(gSineSpeed));
}

// The flag goes false first, so any queued step that still locks `alive_` sees false and returns.
FretboardCanvasViewController::~FretboardCanvasViewController() {
    *alive_ = false;
    // Dropping the tokens and the text listener removes the callbacks that capture `this`.
    tokens_.clear();
    light_->setTextListener(nullptr);
}

// Five group boxes share one row with stretch factors 3, 2, 2, 2 and 1. Every button and slider is
// wired to its handler at the end.
QWidget* FretboardCanvasViewController::buildPanel() {
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("canvasPanel"));
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 4, 0, 0);
    row->setSpacing(10);
    row->setAlignment(Qt::AlignTop);
    panel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    // Each group's object name is its translated caption, so the name follows the current
    // translation.
    auto group = [panel](const QString& caption) {
        auto* g = new QGroupBox(caption, panel);
        g->setObjectName(caption);
        return g;
    };

    auto* text = group(tr("TEXT FUNCTIONS"));
    textView_ = new QLineEdit(text);
    textView_->setObjectName(QStringLiteral("textView"));
    textView_->setPlaceholderText(tr("Text for the guitar"));
    // The text typed for the guitar is limited to 64 characters.
    textView_->setMaxLength(64);
    textView_->setText(tr("HELLO"));
    sendButton_ =
        functionButton(tr("Send"), tr("Show the text on the guitar"), "sendButton", "blue", text);
    // Send is a one-shot action, so it never stays checked.
    sendButton_->setCheckable(false);
    scrollButton_ = functionButton(tr("Scroll"), tr("Scroll the text along the neck"),
                                   "scrollButton", "blue", text);
    textScrollSpeedSlider_ =
        speedSlider("textScrollSpeedSlider", tr("Scroll steps per second"), text);
    textRefreshRateText_ = rateLabel("textRefreshRateText", text);
    auto* textGrid = new QGridLayout(text);
    textGrid->addWidget(textView_, 0, 0, 1, 3);
    textGrid->addWidget(sendButton_, 1, 0);
    textGrid->addWidget(scrollButton_, 1, 1, 1, 2);
    textGrid->addWidget(textScrollSpeedSlider_, 2, 0, 1, 2);
    textGrid->addWidget(textRefreshRateText_, 2, 2);
    row->addWidget(text, 3);

    auto* lifeGroup = group(tr("GAME OF LIFE"));
    lifeButton_ = functionButton(tr("Life"), tr("Conway's game of life on the LEDs"), "lifeButton",
                                 "blue", lifeGroup);
    lifeSpeedSlider_ = speedSlider("lifeSpeedSlider", tr("Generations per second"), lifeGroup);
    lifeRefreshRateText_ = rateLabel("lifeRefreshRateText", lifeGroup);
    auto* lifeGrid = new QGridLayout(lifeGroup);
    lifeGrid->addWidget(lifeButton_, 0, 0, 1, 2);
    lifeGrid->addWidget(lifeSpeedSlider_, 1, 0);
    lifeGrid->addWidget(lifeRefreshRateText_, 1, 1);
    lifeGrid->setRowStretch(2, 1);
    row->addWidget(lifeGroup, 2);

    auto* sine = group(tr("SINE WAVES"));
    sineButton_ =
        functionButton(tr("Wave"), tr("A wave running along the neck"), "sineButton", "blue", sine);
    sineInverseButton_ = functionButton(tr("Inverse"), tr("The wave dark on a lit neck"),
                                        "sineInverseButton", "blue", sine);
    sineWaveSpeedSlider_ = speedSlider("sineWaveSpeedSlider", tr("Wave frames per second"), sine);
    sineRefreshRateText_ = rateLabel("sineRefreshRateText", sine);
    auto* sineGrid = new QGridLayout(sine);
    sineGrid->addWidget(sineButton_, 0, 0);
    sineGrid->addWidget(sineInverseButton_, 0, 1, 1, 2);
    sineGrid->addWidget(sineWaveSpeedSlider_, 1, 0, 1, 2);
    sineGrid->addWidget(sineRefreshRateText_, 1, 2);
    sineGrid->setRowStretch(2, 1);
    row->addWidget(sine, 2);

    auto* flash = group(tr("FLASH"));
    flashButton_ = functionButton(tr("Flash"), tr("Touched positions flash on the guitar"),
                                  "flashButton", "blue", flash);
    auto* flashNote = new QLabel(tr("Touch the neck to paint;\ntouch again to clear."), flash);
    flashNote->setObjectName(QStringLiteral("paintHint"));
    auto* flashLayout = new QVBoxLayout(flash);
    flashLayout->addWidget(flashButton_);
    flashLayout->addWidget(flashNote);
    flashLayout->addStretch();
    row->addWidget(flash, 2);

    auto* control = group(tr("CONTROL"));
    stopButton_ =
        functionButton(tr("Stop"), tr("Stop the running function"), "stopButton", "red", control);
    stopButton_->setCheckable(false);
    refreshButton_ = functionButton(tr("Clear"), tr("Clear the neck and the guitar"),
                                    "refreshButton", "amber", control);
    refreshButton_->setCheckable(false);
    auto* controlLayout = new QVBoxLayout(control);
    controlLayout->addWidget(stopButton_);
    controlLayout->addWidget(refreshButton_);
    controlLayout->addStretch();
    row->addWidget(control, 1);

    // The `[glow="..."]` selectors match the property that functionButton sets, giving blue, red
    // and amber borders; only blue buttons get a filled checked state.
    panel->setStyleSheet(QStringLiteral(
        "QGroupBox { border: 1px solid rgba(255,255,255,40); border-radius: 7px; margin-top: 9px;"
        " padding: 10px 8px 8px 8px; font-size: 8pt; font-weight: bold; }"
        "QGroupBox::title { subcontrol-origin: margin; left: 10px; padding: 0 5px;"
        " color: rgb(150,150,160); }"
        "QPushButton[glow=\"blue\"] { border: 1px solid rgba(60,132,249,160); border-radius: 5px; }"
        "QPushButton[glow=\"blue\"]:checked { background: rgb(60,132,249); color: white; }"
        "QPushButton[glow=\"red\"] { border: 1px solid rgba(255,60,61,200); border-radius: 5px; }"
        "QPushButton[glow=\"amber\"] { border: 1px solid rgba(240,170,40,200);"
        " border-radius: 5px; }"
        "QLabel#paintHint { color: rgb(150,150,160); font-size: 8pt; }"));

    connect(sendButton_, &QPushButton::clicked, this, [this] { sendTextButtonPushed(); });
    connect(scrollButton_, &QPushButton::clicked, this, [this] { scrollTextButtonPushed(); });
    // Pressing Return in the text field does the same as Send.
    connect(textView_, &QLineEdit::returnPressed, this, [this] { sendTextButtonPushed(); });
    connect(lifeButton_, &QPushButton::clicked, this, [this] { lifeButtonPushed(); });
    connect(sineButton_, &QPushButton::clicked, this, [this] { sineButtonPushed(); });
    connect(sineInverseButton_, &QPushButton::clicked, this, [this] { sineInverseButtonPushed(); });
    connect(flashButton_, &QPushButton::clicked, this, [this] { flashButtonPushed(); });
    connect(stopButton_, &QPushButton::clicked, this, [this] { stop(); });
    connect(refreshButton_, &QPushButton::clicked, this, [this] { refreshButonBushed(); });
    // Each slider move updates the global right away. Life and waves read their global again at
    // every step, so a running animation picks up the new speed on its next step; text scroll
    // reads it only when scrolling starts.
    connect(lifeSpeedSlider_, &QSlider::valueChanged, this, [this](int v) { setLifeSpeed(v); });
    connect(textScrollSpeedSlider_, &QSlider::valueChanged, this,
            [this](int v) { setScrollSpeed(v); });
    connect(sineWaveSpeedSlider_, &QSlider::valueChanged, this, [this](int v) { setSineSpeed(v); });
    return panel;
}

// ---- Life cycle ----

void FretboardCanvasViewController::screenWillAppear() {
    // The tool-screen base's chord observers are not wanted here; only the menu's.
    ToolScreen::screenWillAppear();
    // The QPointer turns null if this widget is destroyed, so a touch notification that arrives
    // later is ignored.
    QPointer<FretboardCanvasViewController> self(this);
    // Clearing first leaves tokens_ holding only this appearance's observer, even if
    // screenWillAppear runs twice in a row.
    tokens_.clear();
    tokens_.push_back(shared_.notifications().addObserver(
        notify::kStringButtonTouched, [self](const Notification& n) {
            if (!self) {
                return;
            }
            // The pointer form of any_cast yields null when the payload is not a StringButton*, so
            // other payloads are skipped.
            if (const auto* button = std::any_cast<StringButton*>(&n.object)) {
                self->stringButtonPushed(*button);
            }
        }));
    std::weak_ptr<bool> alive = alive_;
    // FretLight reports the positions it lights for text, and they are mirrored onto the drawn
    // board. The alive check stops a late call from reaching a destroyed controller.
    light_->setTextListener([this, alive](const std::vector<std::pair<int, int>>& lit) {
        if (const auto a = alive.lock(); a && *a) {
            showTextOnFretboard(lit);
        }
    });
    // The guitar starts blank each time the canvas appears.
    light_->clearAndSend();
    FretboardModel& board = view_->model();
    board.moveCapo(-1);
    board.setCanvasMode(true);
    board.setupNoteSelectionMode(false);
    refresh();
}

// stop comes first, so no queued animation step repaints after the board has been reset below.
void FretboardCanvasViewController::screenWillDisappear() {
    stop();
    ToolScreen::screenWillDisappear();
    tokens_.clear();
    light_->setTextListener(nullptr);
    FretboardModel& board = view_->model();
    // Puts back the clear mode captured in the constructor, undoing refresh's mode 3.
    board.setClearFretboardMode(currentFretboardClearMode_);
    board.updateFretboardButtonText();
    board.setupNoteSelectionMode(false);
    board.setCanvasMode(false);
    // The guitar is left blank when the screen goes away.
    light_->clearAndSend();
    board.clearFretboardButtonStatus();
}

void FretboardCanvasViewController::updateAfterCapoMove(FretboardModel* fretboard) {
    // A null fretboard is ignored.
    if (fretboard) {
        showOrHideNotes(*fretboard);
    }
}

void FretboardCanvasViewController::refresh() {
    FretboardModel& board = view_->model();
    view_->setViewControllerAndScrolView(this, scroll_);
    // The scroll area's height is fixed to the fretboard view plus the horizontal scroll bar, so
    // the whole neck shows without vertical scrolling.
    scroll_->setFixedHeight(view_->height() + scroll_->horizontalScrollBar()->sizeHint().height());
    shared_.setShowChordFingering(false);
    board.setupNoteSelectionMode(false);
    board.moveCapo(-1);
    const std::string instrument = shared_.currentInstrument();
    // The instrument is set only when it differs, so an unchanged board is not set again.
    if (board.instrument() != instrument) {
        board.setInstrument(instrument);
    }
    board.setClearFretboardMode(3);
    clearAll();
    // The whole neck is the canvas: every position the instrument has can be touched.
    for (int s = 0; s < board.numberOfStrings(); ++s) {
        // At most 22 positions per string (frets 0 to 21) are shown, the same limit onInstrument
        // applies to frets.
        for (int f = 0; f <= std::min(board.supportedFrets(), 21); ++f) {
            board.showStringButton(s, f);
        }
    }
}

// ---- Painting ----

bool FretboardCanvasViewController::onInstrument(int string, int fret) const {
    const FretboardModel& board = view_->model();
    // Valid strings run from 0 to min(strings, 6) − 1 and valid frets from 0 to min(frets, 21);
    // for example a 7-string, 24-fret board accepts strings 0 to 5 and frets 0 to 21.
    return string >= 0 && string < std::min(board.numberOfStrings(), 6) && fret >= 0 &&
           fret <= std::min(board.supportedFrets(), 21);
}

void FretboardCanvasViewController::stringButtonPushed(StringButton* button) {
    // Null buttons and positions outside the LED grid are ignored.
    if (!button || !onInstrument(button->string(), button->fret())) {
        return;
    }
    const int string = button->string();
    const int fret = button->fret();
    FretboardModel& board = view_->model();
    // onLEDState_ is 1 normally and 3 while Flash is checked; the board toggles the position with
    // that state.
    board.toggleFretButtonStateWithState(string, fret, onLEDState_);
    // Without the link the fretboard mirrors nothing; the guitar's state is kept all the same,
    // ready for when the link comes on.
    if (!FretlightLinkStatus::isOn(shared_)) {
        // When the link is off, the board's fill is copied into light_ here. A Selected or Root
        // fill counts as marked and sets the LED to onLEDState_; any other fill removes the
        // position from the flashing set and sets the LED to 0.
        const auto kind = board.stringButton(string, fret)->fill().kind;
        const bool marked = kind == ButtonFill::Kind::Selected || kind == ButtonFill::Kind::Root;
        if (!marked) {
            light_->removeFlashingLED(string, fret);
        }
        light_->setLED(marked ? onLEDState_ : 0, string, fret);
    }
    // Sent whether the link is on or off.
    light_->sendCurrentSetting();
}

void FretboardCanvasViewController::flashButtonPushed() {
    // Toggles between 1 and 3, and the Flash button's check follows the state.
    onLEDState_ = onLEDState_ == 1 ? 3 : 1;
    flashButton_->setChecked(onLEDState_ == 3);
}

void FretboardCanvasViewController::showTextOnFretboard(
    const std::vector<std::pair<int, int>>& lit) {
    FretboardModel& board = view_->model();
    // The board is cleared first, so only the given positions stay marked; positions outside the
    // grid are dropped.
    board.clearFretboardButtonStatus();
    for (const auto& [string, fret] : lit) {
        if (onInstrument(string, fret)) {
            board.setFretButtonState(string, fret, true);
        }
    }
}

// ---- Text ----

void FretboardCanvasViewController::sendTextButtonPushed() {
    // stop runs first so a running animation does not overwrite the text on its next step.
    stop();
    light_->clearData();
    // showText returns the positions it lit, and these are mirrored onto the board.
    const auto lit = light_->showText(textView_->text().toStdString());
    showTextOnFretboard(lit);
    light_->sendCurrentSetting();
}

void FretboardCanvasViewController::scrollTextButtonPushed() {
    // Read before stop, because stop clears textScrolling_; a second click therefore only stops
    // the scroll.
    const bool was = textScrolling_;
    stop();
    if (!was) {
        textScrolling_ = true;
        light_->clearData();
        // The second argument is 1000 divided by the speed using integer division: 5 steps per
        // second gives 200 and 30 gives 33.
        light_->animateText(textView_->text().toStdString(), 1000 / gScrollSpeed);
        light_->sendCurrentSetting();
        // Follows light_->scrolling(), so the Scroll button ends unchecked if FretLight reports
        // that no scroll is running.
        textScrolling_ = light_->scrolling();
    }
    resetButtonStates();
}

// ---- Speeds ----

void FretboardCanvasViewController::setLifeSpeed(int speed) {
    // Called by the slider's valueChanged; the slider is not set back here.
    gLifeSpeed = clampSpeed(speed);
    lifeRefreshRateText_->setText(fps(gLifeSpeed));
}

void FretboardCanvasViewController::setScrollSpeed(int speed) {
    gScrollSpeed = clampSpeed(speed);
    textRefreshRateText_->setText(fps(gScrollSpeed));
}

void FretboardCanvasViewController::setSineSpeed(int speed) {
    gSineSpeed = clampSpeed(speed);
    sineRefreshRateText_->setText(fps(gSineSpeed));
}

// ---- Functions ----

void FretboardCanvasViewController::resetButtonStates() {
    // A click on a checkable button toggles its check by itself, so every handler ends here to
    // make each check match its flag.
    lifeButton_->setChecked(lifeIsRunning_);
    sineButton_->setChecked(sineRunning_);
    sineInverseButton_->setChecked(sineInverseRunning_);
    scrollButton_->setChecked(textScrolling_);
}

void FretboardCanvasViewController::clearTimers() {
    // Nothing is cancelled from the queues; each queued step compares its captured generation with
    // generation_ and returns when they differ.
    ++generation_; // every pending step of the last animation is dropped
}

void FretboardCanvasViewController::stop() {
    // stop leaves the LEDs and the board as they are; only clearAll blanks them.
    lifeIsRunning_ = sineRunning_ = sineInverseRunning_ = textScrolling_ = false;
    clearTimers();
    light_->stopScrolling();
    resetButtonStates();
}

void FretboardCanvasViewController::refreshButonBushed() {
    // clearAll raises the generation once and stop raises it again; either raise alone is enough
    // to drop pending steps.
    clearAll();
    stop();
}

// The running flags are left as they are; the generation raise alone stops any pending step from
// drawing.
void FretboardCanvasViewController::clearAll() {
    view_->model().clearFretboardButtonStatus();
    clearTimers();
    light_->clearAndSend();
}

void FretboardCanvasViewController::lifeButtonPushed() {
    // A second click while life is running only stops it, leaving the last generation on display.
    if (lifeIsRunning_) {
        stop();
        return;
    }
    stop();
    startLife();
    resetButtonStates();
}

void FretboardCanvasViewController::startLife() {
    lifeIsRunning_ = true;
    // One generator, seeded once from random_device and shared by every call.
    static std::mt19937 random{std::random_device{}()};
    life().randomise([] { return static_cast<std::uint32_t>(random()); });
    paintLife();
    light_->sendCurrentSetting();
    // generation_ was just raised by the caller's stop, so this run's steps carry the new number.
    updateLife(generation_);
}

void FretboardCanvasViewController::updateLife(std::uint64_t generation) {
    // The next generation is computed on the background queue from a copy; painting it is the
    // main thread's, and only while this run is the current one.
    const GameOfLife::Grid grid = life().grid();
    std::weak_ptr<bool> alive = alive_;
    TaskQueue& main = shared_.queueMain();
    const double delay = 1.0 / gLifeSpeed;
    // A copy of the grid is posted to the background queue, which computes the next generation and
    // posts it back to the main queue after `delay` seconds (speed 5 gives 0.2). `this` is used
    // only inside the main-queue step, after the alive check.
    shared_.queueBGProcessing().post([this, alive, generation, grid, &main, delay] {
        const GameOfLife::Grid next = GameOfLife::next(grid);
        main.postAfter(delay, [this, alive, generation, next] {
            const auto a = alive.lock();
            // A step is dropped if the controller is gone, a stop raised the generation, or life
            // was switched off.
            if (!a || !*a || generation != generation_ || !lifeIsRunning_) {
                return;
            }
            life().setGrid(next);
            paintLife();
            // paintLife clears lifeIsRunning_ when the population reaches 0. In that case the loop
            // ends here and the guitar is blanked.
            if (lifeIsRunning_) {
                updateLife(generation);
            } else {
                light_->clearAndSend();
            }
        });
    });
}

// Only cells inside onInstrument's grid are drawn. Each cell is copied to both the board mark and
// an LED (1 lit, 0 off), and then the frame is sent.
void FretboardCanvasViewController::paintLife() {
    FretboardModel& board = view_->model();
    light_->clearData();
    const GameOfLife& grid = life();
    for (int s = 0; s < GameOfLife::kStrings; ++s) {
        for (int f = 0; f < GameOfLife::kFrets; ++f) {
            if (onInstrument(s, f)) {
                // GameOfLife::cell takes the fret first and the string second.
                const bool cell = grid.cell(f, s);
                board.setFretButtonState(s, f, cell);
                light_->setLED(cell ? 1 : 0, s, f);
            }
        }
    }
    light_->sendCurrentSetting();
    // An empty grid ends the run: the flag is cleared and the Life button is unchecked.
    if (grid.population() == 0) {
        lifeIsRunning_ = false;
        resetButtonStates();
    }
}

void FretboardCanvasViewController::sineButtonPushed() {
    const bool was = sineRunning_;
    stop();
    // Turning the wave off also blanks the board and the guitar; turning off the inverse wave
    // leaves the last frame lit.
    if (was) {
        clearAll();
        return;
    }
    sineRunning_ = true;
    // The slider's value is applied again before the first frame is scheduled.
    setSineSpeed(sineWaveSpeedSlider_->value());
    scheduleLEDAnimation(false);
    resetButtonStates();
}

void FretboardCanvasViewController::sineInverseButtonPushed() {
    const bool was = sineInverseRunning_;
    stop();
    if (was) {
        return;
    }
    sineInverseRunning_ = true;
    scheduleLEDAnimation(true);
    resetButtonStates();
}

void FretboardCanvasViewController::scheduleLEDAnimation(bool inverse) {
    std::weak_ptr<bool> alive = alive_;
    // The generation is captured now, so a stop raised before the delay runs out makes
    // animationLEDs return.
    const std::uint64_t generation = generation_;
    // The delay is 1/speed seconds, read again at each step: 5 FPS gives 0.2 s.
    shared_.queueMain().postAfter(1.0 / gSineSpeed, [this, alive, generation, inverse] {
        if (const auto a = alive.lock(); a && *a) {
            animationLEDs(generation, inverse);
        }
    });
}

void FretboardCanvasViewController::animationLEDs(std::uint64_t generation, bool inverse) {
    // Stale or stopped runs end here; otherwise each frame schedules the next, so the loop runs
    // until the generation changes.
    if (generation != generation_ || !(sineRunning_ || sineInverseRunning_)) {
        return;
    }
    sinGenerator(inverse);
    light_->sendCurrentSetting();
    scheduleLEDAnimation(inverse);
}

void FretboardCanvasViewController::sinGenerator(bool inverse) {
    FretboardModel& board = view_->model();
    board.clearFretboardButtonStatus();
    if (inverse) {
        // Normal mode starts from all LEDs off and lights the wave; inverse mode starts from all
        // on and turns the wave's positions off.
        light_->clearDataToOn();
    } else {
        light_->clearData();
    }
    const int state = inverse ? 0 : 1;
    // Every frame position is sent to the guitar, but only positions inside onInstrument's grid
    // are marked on the board.
    for (const auto& [string, fret] : wave().frame()) {
        if (onInstrument(string, fret)) {
            board.setFretButtonState(string, fret, true);
        }
        // The fretboard mirrors a mark as lit; the inverse wave wants it dark on the guitar.
        light_->setLED(state, string, fret);
    }
}

} // namespace veltano
