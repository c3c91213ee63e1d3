/*
 * Runs the fretboard game's screen. It builds the score, clock, game-length and control panels
 * plus one button per note name, and hands every press, string touch and clock tick to `game_`,
 * which decides the outcome; the screen then repaints from what the game reports. It has two
 * paths: the standard game, which highlights one string and fret to be named with the note
 * buttons, and the note race, which names one note to be found on every string in play. Every
 * delayed game step goes through `later()`, so a pause, stop, restart or leaving the screen makes
 * older steps do nothing. `screenWillAppear` and `screenWillDisappear` bracket the screen's use;
 * the latter stops the game, drops pending steps and puts back the player's own key.
 */
#include "game/ui/FretboardMaster.h"
#include "core/NotificationNames.h"

#include "core/MenuController.h"
#include "core/VeltanoSharedData.h"
#include "fretboard/FretboardView.h"
#include "fretboard/StringButton.h"
#include "kit/PanelControls.h"
#include "kit/SevenSegmentPanel.h"
#include "platform/QtText.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace veltano {

namespace {

// The minimum width grows by 26 px per digit, so the four-digit clock is at least 104 by 48.
SevenSegmentPanel* makePanel(int digits, QWidget* parent, const QString& name) {
    auto* p = new SevenSegmentPanel(parent);
    p->setObjectName(name);
    p->setUpDigits(digits);
    p->setMinimumSize(digits * 26, 48);
    return p;
}

// Passes the fill, a shade at a third of its brightness and one 30% brighter, in that order.
void colour(SevenSegmentPanel* panel, const QColor& fill) {
    panel->setDisplayColours(fill, fill.darker(300), fill.lighter(130));
}

// `showTimerColour` maps the game's clock bands onto these three: blue, amber and red.
const QColor kBlue(60, 132, 249);
const QColor kGreen(24, 193, 36);
const QColor kRed(255, 60, 61);
const QColor kAmber(255, 176, 0);

// Centred, at 85% of the label's default point size.
QLabel* caption(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignCenter);
    QFont f = l->font();
    f.setPointSizeF(f.pointSizeF() * 0.85);
    l->setFont(f);
    return l;
}

} // namespace

// `game_` reads its length and best score from the shared settings, so a restored length comes
// back already clamped to the game's bounds.
FretboardMaster::FretboardMaster(VeltanoSharedData& shared, QWidget* parent)
    : MainViewController(shared, QStringLiteral("FretboardGameVC"),
                         QStringLiteral("Fretboard Game"), parent),
      game_(shared.settings()) {
    setObjectName(QStringLiteral("FretboardGameScreen"));
    // The key held before any game changes it, put back by `screenWillDisappear`.
    storedKey_ = shared_.currentKey();
    buildPanel();
    // These three calls need the panels, so they must follow `buildPanel`.
    updateTotalTimeText();
    updateTimerText();
    updateCounts();
}

// The steps still waiting on the queue die with the game they belong to.
FretboardMaster::~FretboardMaster() = default;

void FretboardMaster::buildPanel() {
    auto* displays = new QGroupBox(tr("FRETBOARD GAME"), this);
    timePanel_ = makePanel(4, displays, QStringLiteral("timeRemaining"));
    timePanel_->setColonForDigit(1);
    correctPanel_ = makePanel(2, displays, QStringLiteral("correct"));
    colour(correctPanel_, kGreen);
    wrongPanel_ = makePanel(2, displays, QStringLiteral("wrong"));
    colour(wrongPanel_, kRed);
    scorePanel_ = makePanel(5, displays, QStringLiteral("score"));
    bestPanel_ = makePanel(5, displays, QStringLiteral("bestScore"));
    colour(bestPanel_, kAmber);
    colour(timePanel_, kBlue);
    colour(scorePanel_, kBlue);
    timeRemainingLabel_ = new QLabel(displays);
    timeRemainingLabel_->hide(); // the display says it; kept for the accessible text
    // The indicators are checkable but disabled, so only `momentary` lights them; the style sheet
    // colours them through their object names while checked.
    rightAnswerButton_ = new QPushButton(tr("✔"), displays);
    rightAnswerButton_->setObjectName(QStringLiteral("rightIndicator"));
    rightAnswerButton_->setCheckable(true);
    rightAnswerButton_->setEnabled(false);
    rightAnswerButton_->setFixedSize(44, 44);
    wrongAnswerButton_ = new QPushButton(tr("✘"), displays);
    wrongAnswerButton_->setObjectName(QStringLiteral("wrongIndicator"));
    wrongAnswerButton_->setCheckable(true);
    wrongAnswerButton_->setEnabled(false);
    wrongAnswerButton_->setFixedSize(44, 44);

    // Two rows: captions above and panels below, with the two indicators in a sixth column.
    auto* grid = new QGridLayout(displays);
    grid->addWidget(caption(tr("TIME LEFT"), displays), 0, 0);
    grid->addWidget(caption(tr("CORRECT"), displays), 0, 1);
    grid->addWidget(caption(tr("WRONG"), displays), 0, 2);
    grid->addWidget(caption(tr("SCORE"), displays), 0, 3);
    grid->addWidget(caption(tr("BEST"), displays), 0, 4);
    grid->addWidget(timePanel_, 1, 0);
    grid->addWidget(correctPanel_, 1, 1);
    grid->addWidget(wrongPanel_, 1, 2);
    grid->addWidget(scorePanel_, 1, 3);
    grid->addWidget(bestPanel_, 1, 4);
    auto* indicators = new QHBoxLayout;
    indicators->addWidget(rightAnswerButton_);
    indicators->addWidget(wrongAnswerButton_);
    grid->addLayout(indicators, 1, 5);

    auto* length = new QGroupBox(tr("GAME LENGTH"), this);
    minutesPanel_ = makePanel(2, length, QStringLiteral("minutes"));
    secondsPanel_ = makePanel(2, length, QStringLiteral("seconds"));
    colour(minutesPanel_, kBlue);
    colour(secondsPanel_, kBlue);
    subtractTimeButton_ = makeButton(tr("− 15 s"), tr("A shorter game"), length);
    addTimeButton_ = makeButton(tr("+ 15 s"), tr("A longer game"), length);
    auto* lengthLayout = new QGridLayout(length);
    lengthLayout->addWidget(caption(tr("MIN"), length), 0, 0);
    lengthLayout->addWidget(caption(tr("SEC"), length), 0, 1);
    lengthLayout->addWidget(minutesPanel_, 1, 0);
    lengthLayout->addWidget(secondsPanel_, 1, 1);
    lengthLayout->addWidget(subtractTimeButton_, 2, 0);
    lengthLayout->addWidget(addTimeButton_, 2, 1);

    auto* controls = new QGroupBox(tr("GAME CONTROLS"), this);
    startButton_ =
        makeButton(tr("▶ Start"), tr("Start, pause or resume the game (Space)"), controls);
    startButton_->setObjectName(QStringLiteral("startButton"));
    resetButton_ = makeButton(tr("⟲ Reset"), tr("Stop the game and start afresh"), controls);
    showNotesButton_ =
        makeButton(tr("Peek"), tr("Hold to see the notes of the key on the neck"), controls);
    optionsButton_ =
        makeButton(tr("Game Options"), tr("Key, highest fret, first note, mode"), controls);
    auto* controlsLayout = new QGridLayout(controls);
    controlsLayout->addWidget(startButton_, 0, 0);
    controlsLayout->addWidget(resetButton_, 0, 1);
    controlsLayout->addWidget(showNotesButton_, 1, 0);
    controlsLayout->addWidget(optionsButton_, 1, 1);
    // The base class's instrument button spans both columns.
    controlsLayout->addWidget(instrumentButton(), 2, 0, 1, 2);

    auto* notes = new QGroupBox(tr("NAME THE NOTE"), this);
    auto* notesLayout = new QHBoxLayout(notes);
    // The buttons are created with this screen as parent and moved into the notes box just below.
    configureNoteButtons();
    for (QPushButton* b : noteButtons_) {
        b->setParent(notes);
        notesLayout->addWidget(b);
    }

    // The three boxes share the width in the ratio 5:2:3.
    auto* top = new QHBoxLayout;
    top->addWidget(displays, 5);
    top->addWidget(length, 2);
    top->addWidget(controls, 3);

    // The base put the fretboard's scroll area at the top of the screen's column.
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    // These rows go below the fretboard's scroll area that the base already placed. The cast takes
    // the base layout to be a `QVBoxLayout`.
    layout->addLayout(top);
    layout->addWidget(notes);
    layout->addStretch(1);

    // Rules keyed on the dynamic `glow` and `role` properties; `glow()` repolishes a button so a
    // changed property takes effect.
    setStyleSheet(QStringLiteral(
        "QPushButton[glow=\"green\"] { background-color: rgb(24, 160, 36); color: white; }"
        "QPushButton[glow=\"red\"] { background-color: rgb(200, 50, 52); color: white; }"
        "QPushButton[glow=\"amber\"] { background-color: rgb(220, 150, 0); color: black; }"
        "QPushButton#rightIndicator:checked { background-color: rgb(24, 193, 36); }"
        "QPushButton#wrongIndicator:checked { background-color: rgb(255, 60, 61); }"
        "QPushButton[role=\"note\"] { border-radius: 10px; border: 1px solid rgb(90, 90, 100);"
        " background-color: rgb(48, 48, 56); }"
        "QPushButton[role=\"note\"]:disabled { color: rgba(255, 255, 255, 90); }"
        "QPushButton[role=\"note\"][glow=\"green\"] { background-color: rgb(24, 160, 36); }"
        "QPushButton[role=\"note\"][glow=\"red\"] { background-color: rgb(140, 40, 42); }"));

    connect(startButton_, &QPushButton::clicked, this, [this] { startButtonPushed(); });
    connect(resetButton_, &QPushButton::clicked, this, [this] { refreshButtonPushed(); });
    // The length buttons and Peek act on press. Peek pairs press with release, so the notes show
    // only while it is held.
    connect(addTimeButton_, &QPushButton::pressed, this, [this] { addTimeButtonDown(); });
    connect(subtractTimeButton_, &QPushButton::pressed, this, [this] { subtractTimeButtonDown(); });
    connect(showNotesButton_, &QPushButton::pressed, this, [this] { notesButtonTouched(); });
    connect(showNotesButton_, &QPushButton::released, this, [this] { notesButtonReleased(); });
    connect(optionsButton_, &QPushButton::clicked, this, [this] { gameOptionsButtonPushed(); });
}

// `selectNote` gets the zero-based index `i`; the `tag` property and object name carry the offset
// `kButtonNoteTagBase + i`.
void FretboardMaster::configureNoteButtons() {
    for (int i = 0; i < kNoteButtons; ++i) {
        auto* b = new QPushButton(this);
        b->setObjectName(QStringLiteral("noteButton%1").arg(kButtonNoteTagBase + i));
        b->setProperty("tag", kButtonNoteTagBase + i);
        b->setProperty("role", "note");
        b->setMinimumSize(70, 90);
        // Tab focus only, so clicking a note does not take focus away from the rest of the screen.
        b->setFocusPolicy(Qt::TabFocus);
        QFont f = b->font();
        f.setPointSizeF(f.pointSizeF() * 1.5);
        f.setBold(true);
        b->setFont(f);
        // An answer counts the moment the button goes down, as on a keyboard.
        connect(b, &QPushButton::pressed, this, [this, i] { selectNote(i); });
        noteButtons_[static_cast<std::size_t>(i)] = b;
    }
    // Names and enabled state come from the game, so the buttons must exist before this.
    labelButtons();
    enableAllButtons();
}

// ---- Life cycle ----

void FretboardMaster::screenWillAppear() {
    // Any game left over is ended first. That `stop()` runs with `hidden_` as
    // `screenWillDisappear` left it (true), so it skips redrawing the neck.
    ToolScreen::screenWillAppear();
    stop();
    storedKey_ = shared_.currentKey();
    // Clearing first keeps repeated appearances from stacking string-touch observers.
    observers().clear();
    QPointer<FretboardMaster> self(this);
    observers().push_back(shared_.notifications().addObserver(
        notify::kStringButtonTouched, [self](const Notification& n) {
            // `std::any_cast` to a pointer yields null if the notification holds another type. The
            // `QPointer` drops touches reported after this screen is destroyed.
            if (const auto* button = std::any_cast<StringButton*>(&n.object); button && self) {
                self->stringButtonPushed(*button);
            }
        }));
    hidden_ = false;
    FretboardModel& board = view_->model();
    bestPanel_->setDisplayValue(QString::number(game_.bestScore()));
    board.clearFretboardButtonStatus();
    board.clearFretboardButtonLabels(true);
    view_->setViewControllerAndScrolView(this, scroll_);
    shared_.setShowChordFingering(false);
    board.setupNoteSelectionMode(false);
    refresh();
    // The "Game Options" item is handled in `processMenuItem`.
    MenuController::shared().setMenuData({{"Fretboard", {"Game Options"}}});
    configureMenuItemStatus();
    MenuController::shared().updateMenus();
}

// Stops before cancelling, while `hidden_` is still false, so `stop()` still redraws the neck for
// whatever appears next.
void FretboardMaster::screenWillDisappear() {
    stop();
    game_.cancelSteps();
    hidden_ = true;
    FretboardModel& board = view_->model();
    board.setStringSelectionMode(false);
    board.clearFretboardButtonLabels(true);
    board.clearFretboardButtonStateToOn();
    if (auto light = board.fretlightIfOn()) {
        light->clearAndSend();
    }
    // The note race spells by the asked note's key; the player's own key comes back.
    shared_.setCurrentKey(storedKey_);
    board.updateFretboardButtonText();
    board.setup();
    board.clearFretboardButtonStatus();
    // A popover left open would otherwise outlive the screen's use.
    if (optionsPopover_) {
        optionsPopover_->cancel();
    }
    MainViewController::screenWillDisappear();
}

// Puts the screen back to a stopped game's look: counters, full timer text, "Start" label, and
// string selection on so string buttons toggle strings in play.
void FretboardMaster::refresh() {
    game_.refresh();
    showCounters();
    FretboardModel& board = view_->model();
    board.setupNoteSelectionMode(false);
    view_->setViewControllerAndScrolView(this, scroll_);
    // The view's height plus the horizontal scroll bar's height, so the bar sits below the neck.
    scroll_->setFixedHeight(view_->height() + scroll_->horizontalScrollBar()->sizeHint().height());
    const std::string instrument = shared_.currentInstrument();
    if (board.instrument() != instrument) {
        board.setInstrument(instrument);
    }
    board.moveCapo(-1);
    labelButtons();
    updateTimerText();
    startButton_->setText(tr("▶ Start"));
    board.setStringSelectionMode(true);
    updateNavBar();
    board.setClearFretboardMode(3);
    board.clearFretboardButtonStatus();
    if (auto light = board.fretlightIfOn()) {
        light->clearAndSend();
    }
    showDisabledStrings();
    enableAllButtons();
}

// Returns true for items handled here; anything else goes to the base's default handling.
bool FretboardMaster::processMenuItem(const QString& item) {
    if (item == QLatin1String("Game Options")) {
        gameOptionsButtonPushed();
        return true;
    }
    if (item == QLatin1String("Fretboard Notes")) {
        // A one-second look at the key's notes.
        notesButtonTouched();
        // Posted straight to the queue rather than through `later()`, so the release still runs
        // after a pause; `notesButtonReleased` checks `canPeek` itself.
        QPointer<FretboardMaster> self(this);
        shared_.queues().main().postAfter(1.0, [self] {
            if (self) {
                self->notesButtonReleased();
            }
        });
        return true;
    }
    return processMenuItemDefault(item);
}

// ---- Note buttons ----

void FretboardMaster::labelButtons() {
    // The game names the buttons, starting from the first string's note plus the start-note offset
    // setting. For a ukulele with offset 2, the first button reads "A".
    game_.labelButtons(*shared_.engines().engine(shared_.currentInstrument()));
    const auto& names = game_.buttonNames();
    // Bounded by both sizes, so a shorter name list leaves the remaining buttons' text as it was.
    for (std::size_t i = 0; i < noteButtons_.size() && i < names.size(); ++i) {
        noteButtons_[i]->setText(qs(names[i]));
    }
}

// Qt does not restyle a widget when a dynamic property changes until it is unpolished and
// polished. An empty name matches no `glow` rule and so clears the colour.
void FretboardMaster::glow(QPushButton* button, const char* name) {
    button->setProperty("glow", QString::fromLatin1(name));
    button->style()->unpolish(button);
    button->style()->polish(button);
}

// `enabledButtons` is indexed like the buttons. With the scale limit on, only the key's notes stay
// enabled; in C major, five buttons go off.
void FretboardMaster::enableAllButtons() {
    const auto enabled = game_.enabledButtons(*engine(), shared_.currentKey());
    for (std::size_t i = 0; i < noteButtons_.size(); ++i) {
        QPushButton* b = noteButtons_[i];
        b->show();
        glow(b, "");
        b->setEnabled(enabled[i]);
    }
}

// In the race only the button for the asked name is enabled, glowing green, and the rest glow red.
// A race answer never comes through these buttons, so pressing the green one only sounds the note.
void FretboardMaster::noteRaceButtonRefresh() {
    view_->model().clearFretboardButtonStateToOn();
    const auto& names = game_.buttonNames();
    for (std::size_t i = 0; i < noteButtons_.size(); ++i) {
        QPushButton* b = noteButtons_[i];
        const bool asked = i < names.size() && names[i] == game_.currentNote();
        glow(b, asked ? "green" : "red");
        b->setEnabled(asked);
    }
}

// Sounds only MIDI numbers 0 to 127, and only when the board has sound. The number is returned
// either way.
int FretboardMaster::playNote(int note) {
    FretboardModel& board = view_->model();
    if (auto sound = board.sound(); sound && note >= 0 && note <= 127) {
        sound->playSoundByNote(board.instrument(), note);
    }
    return note;
}

// Indices outside the buttons are dropped here; the game also ignores them.
void FretboardMaster::selectNote(int index) {
    if (index < 0 || index >= kNoteButtons) {
        return;
    }
    QPushButton* button = noteButtons_[static_cast<std::size_t>(index)];
    switch (game_.answer(index)) {
    case FretboardGame::Answer::Right:
        glow(button, "green");
        // The right answer is counted, so the asked position is cleared and every button is
        // re-enabled. That also clears red glows and any buttons disabled after wrong answers.
        view_->model().clearNote(game_.askedString(), game_.askedFret());
        updateCounts();
        enableAllButtons();
        momentary(rightAnswerButton_);
        // The next question comes 0.3 s later through `later()`, so a pause or stop in between
        // cancels it.
        later(0.3, [this] { selectRandomFretboardNote(); });
        break;
    case FretboardGame::Answer::Wrong: {
        glow(button, "red");
        updateCounts();
        momentary(wrongAnswerButton_);
        // The button goes out until the next question.
        const std::uint64_t question = game_.question();
        QPointer<QPushButton> pressed(button);
        // Disables the button only if the same question is still asked and the button still
        // exists. A right answer within the half second thus keeps it enabled.
        later(0.5, [this, question, pressed] {
            if (question == game_.question() && pressed) {
                pressed->setEnabled(false);
            }
        });
        break;
    }
    case FretboardGame::Answer::Ignored:
        break;
    }
    // Runs for every press, including ignored ones, so a button always sounds its note.
    playNote(game_.buttonNote(index));
}

// ---- Start, pause, stop ----

void FretboardMaster::startButtonPushed() {
    // A press while running pauses. A resume keeps the counters; only a fresh start from stopped
    // resets them.
    if (game_.isRunning()) {
        pause();
        return;
    }
    if (game_.isStopped()) {
        game_.resetCounters();
        showCounters();
    }
    FretboardModel& board = view_->model();
    timePanel_->dimDisplay(false);
    board.setStringSelectionMode(false);
    if (game_.noteRaceMode()) {
        selectRandomNoteRaceNote();
        board.clearFretboardButtonStatus();
        board.clearFretboardButtonLabels(true);
    } else {
        board.clearFretboardButtonLabels(false);
        selectRandomFretboardNote();
        enableAllButtons();
    }
    // While playing, the instrument and options are locked. A pause unlocks only the instrument,
    // and the game keeps refusing option changes until it is stopped.
    instrumentButton()->setEnabled(false);
    optionsButton_->setEnabled(false);
    showDisabledStrings();
    scorePanel_->setDisplayValue(QString::number(game_.score()));
    startButton_->setText(tr("❚❚ Pause"));
    glow(startButton_, "green");
    // A resume starts a step sequence of its own.
    game_.start();
    // `start()` makes every earlier step stale, so the timer chain must begin after it. Started
    // before, its first tick would be dropped.
    startTimer();
}

// `game_.pause()` stales the pending clock tick and any queued next question. The asked note is
// cleared from the neck, and a resume draws a new question.
void FretboardMaster::pause() {
    game_.pause();
    enableAllButtons();
    instrumentButton()->setEnabled(true);
    timePanel_->dimDisplay(true);
    startButton_->setText(tr("▶ Resume"));
    glow(startButton_, "amber");
    if (!game_.noteRaceMode()) {
        view_->model().clearNote(game_.askedString(), game_.askedFret());
    }
}

// The asked position is read before `game_.stop()` and only for a standard game under way.
// `stop()` returns true only when the best score was beaten; a tie or a score below nought against
// a best of nought does not count.
void FretboardMaster::stop() {
    FretboardModel& board = view_->model();
    if (!game_.isStopped() && !game_.noteRaceMode()) {
        board.clearNote(game_.askedString(), game_.askedFret());
    }
    const bool best = game_.stop();
    board.setStringSelectionMode(false);
    instrumentButton()->setEnabled(true);
    optionsButton_->setEnabled(true);
    showTimerColour();
    timePanel_->dimDisplay(false);
    startButton_->setText(tr("▶ Start"));
    glow(startButton_, "");
    // When the screen is hidden, the neck is left for `screenWillDisappear` to set up.
    if (!hidden_) {
        board.setClearFretboardMode(3);
        board.refreshFretboard();
        showOrHideNotesForScale(board);
    }
    if (best) {
        bestPanel_->setDisplayValue(QString::number(game_.bestScore()));
    }
    showDisabledStrings();
    enableAllButtons();
}

// Stops, then redraws everything for a new game.
void FretboardMaster::refreshButtonPushed() {
    stop();
    refresh();
    showDisabledStrings();
}

// Clears the neck's labels and the external light, then repaints every number on the panels.
void FretboardMaster::showCounters() {
    view_->model().clearFretboardButtonLabels(false);
    if (auto light = view_->model().fretlightIfOn()) {
        light->clearAndSend();
    }
    updateCounts();
    updateTimerText();
    updateTotalTimeText();
    showDisabledStrings();
}

// ---- Time ----

void FretboardMaster::later(double seconds, std::function<void()> step) {
    // Every game step goes through here, bound by `onlyIfCurrent` to the step sequence current
    // when it is posted. A pause, stop, start, `cancelSteps` or the game's destruction turns it
    // into a no-op, which also makes capturing `this` safe.
    shared_.queues().main().postAfter(seconds, game_.onlyIfCurrent(std::move(step)));
}

// A chain of one-second ticks, each posting the next while the game runs. A pause stales the
// pending tick, so a resumed chain never runs alongside an old one.
void FretboardMaster::startTimer() {
    later(1.0, [this] {
        decrementTimer();
        if (game_.isRunning()) {
            startTimer();
        }
    });
}

// `advanceClock` returns true once time reaches nought. `stop()` then puts the colour back to
// blue.
void FretboardMaster::decrementTimer() {
    const bool over = game_.advanceClock(1000);
    showTimerColour();
    if (over) {
        stop();
    }
    updateTimerText();
}

// Steps by 15 s within the game's bounds and stores the result in the settings. A game under way
// keeps its time left, e.g. 14 s stays 14 s when 60 s becomes 75 s. A stopped game's time left
// follows the new length.
void FretboardMaster::addTimeButtonDown() {
    game_.lengthen();
    showTimeChange();
}

void FretboardMaster::subtractTimeButtonDown() {
    game_.shorten();
    showTimeChange();
}

// The new length can shift the clock's bands as well as its text.
void FretboardMaster::showTimeChange() {
    updateTotalTimeText();
    showTimerColour();
    updateTimerText();
}

// Amber from a quarter of the length left, red from a tenth. A 60 s game turns amber after 45 s
// and red after 54 s.
void FretboardMaster::showTimerColour() {
    switch (game_.timerColour()) {
    case FretboardGame::TimerColour::Blue:
        colour(timePanel_, kBlue);
        break;
    case FretboardGame::TimerColour::Amber:
        colour(timePanel_, kAmber);
        break;
    case FretboardGame::TimerColour::Red:
        colour(timePanel_, kRed);
        break;
    }
}

// No colon: minutes space-padded to two and seconds zero-padded, so 75 000 ms gives " 115".
// Negative time shows as zero.
QString FretboardMaster::timeText() const {
    const int left = std::max(0, game_.timeLeftInMs());
    return QStringLiteral("%1%2")
        .arg(left / 60000, 2, 10, QLatin1Char(' '))
        .arg((left / 1000) % 60, 2, 10, QLatin1Char('0'));
}

// The same layout with a colon, e.g. 75 s gives " 1:15".
QString FretboardMaster::totalTimeText() const {
    return QStringLiteral("%1:%2")
        .arg(game_.lengthMinutes(), 2, 10, QLatin1Char(' '))
        .arg(game_.lengthSeconds(), 2, 10, QLatin1Char('0'));
}

// The hidden label mirrors the panel for accessible text.
void FretboardMaster::updateTimerText() {
    timeRemainingLabel_->setText(timeText());
    timePanel_->setDisplayValue(timeText());
}

// E.g. 5 min 15 s shows " 5" and "15".
void FretboardMaster::updateTotalTimeText() {
    minutesPanel_->setDisplayValue(
        QStringLiteral("%1").arg(game_.lengthMinutes(), 2, 10, QLatin1Char(' ')));
    secondsPanel_->setDisplayValue(
        QStringLiteral("%1").arg(game_.lengthSeconds(), 2, 10, QLatin1Char('0')));
}

// Counts are shown modulo 100 in two space-padded places, so 123 correct reads "23".
void FretboardMaster::updateCounts() {
    correctPanel_->setDisplayValue(QStringLiteral("%1").arg(game_.correct() % 100, 2));
    wrongPanel_->setDisplayValue(QStringLiteral("%1").arg(game_.wrong() % 100, 2));
    scorePanel_->setDisplayValue(QString::number(game_.score()));
    bestPanel_->setDisplayValue(QString::number(game_.bestScore()));
}

// A half-second flash posted straight to the queue. The `QPointer` skips it if the button is gone.
void FretboardMaster::momentary(QPushButton* indicator) {
    indicator->setChecked(true);
    QPointer<QPushButton> light(indicator);
    // The light goes off even after a pause: it is feedback, not a game step.
    shared_.queues().main().postAfter(0.5, [light] {
        if (light) {
            light->setChecked(false);
        }
    });
}

// ---- Questions ----

FretboardGame::Neck FretboardMaster::neck() const {
    // The game's view of the neck: string count, frets, the banjo short-string flag, and the
    // shared capo position.
    const FretboardModel& board = view_->model();
    return {board.numberOfStrings(), board.supportedFrets(), board.isABanjo5String(),
            shared_.capoPosition()};
}

// A capo above the game's highest is brought down in both the shared state and the board before
// drawing. When nothing can be asked, `drawQuestion` returns false and the last question stays, so
// nothing is highlighted anew.
void FretboardMaster::selectRandomFretboardNote() {
    FretboardModel& board = view_->model();
    if (shared_.capoPosition() > FretboardGame::kHighestCapo) {
        shared_.setCapoPosition(FretboardGame::kHighestCapo);
        board.moveCapo(FretboardGame::kHighestCapo);
    }
    if (!game_.drawQuestion(neck(), *engine(), shared_.currentKey())) {
        return;
    }
    board.highlitedNote(game_.askedString(), game_.askedFret());
    board.resetOriginForFret(game_.askedFret());
}

void FretboardMaster::selectRandomNoteRaceNote() {
    enableAllButtons();
    // The game never draws the same name twice running, and with a single name it keeps that name.
    game_.drawRaceNote(shared_.tables().noteNamesAll());
    FretboardModel& board = view_->model();
    // The neck and the buttons spell notes as the asked name does.
    shared_.setCurrentKey(game_.currentNote());
    board.updateFretboardButtonDefaults();
    playNote(game_.raceNoteToSound(*engine()));
    board.resetOriginForFret(game_.askedFret());
    board.setClearFretboardMode(3);
    labelButtons();
    noteRaceButtonRefresh();
    showDisabledStrings();
}

// Outside the race, string touches do nothing here.
void FretboardMaster::stringButtonPushed(StringButton* touched) {
    if (!game_.noteRaceMode() || !touched) {
        return;
    }
    // The touch was reported through the queue: the button must still belong to the neck.
    FretboardModel& board = view_->model();
    for (int s = 0; s < board.numberOfStrings(); ++s) {
        // Frets run from 0 to `supportedFrets` inclusive.
        for (int f = 0; f <= board.supportedFrets(); ++f) {
            if (board.stringButton(s, f) == touched) {
                const auto model = engine();
                const int note = model->actualStringReferenceNote(s) + f;
                board.clearNote(s, f);
                // The button's title becomes the touched note's name, and `raceTouch` compares
                // that title with the asked name.
                board.setButtonTitle(*touched, model->realNoteName(note));
                // The touch itself sounded the note.
                checkNoteRaceNote(*touched, s);
                return;
            }
        }
    }
}

// Ignored touches (a string already found, one out of play, or a paused game) change no counters.
void FretboardMaster::checkNoteRaceNote(StringButton& button, int string) {
    FretboardModel& board = view_->model();
    const auto touch = game_.raceTouch(string, button.title(), board.numberOfStrings());
    if (touch == FretboardGame::RaceTouch::Ignored) {
        return;
    }
    updateCounts();
    // A wrong touch costs 10 and only flashes the indicator.
    if (touch == FretboardGame::RaceTouch::Wrong) {
        momentary(wrongAnswerButton_);
        return;
    }
    momentary(rightAnswerButton_);
    board.setButtonBackground(button, ButtonFill::root());
    const int fret = button.fret();
    // The found note is cleared after 2 s only if the question counter has not moved on by then.
    const std::uint64_t question = game_.question();
    later(2.0, [this, string, fret, question] {
        if (question == game_.question()) {
            view_->model().clearNote(string, fret);
        }
    });
    // All strings found: the game has added 120 less 10 per second, e.g. 90 after 3 s, on top of
    // the 10 per string. A new note follows at once.
    if (touch == FretboardGame::RaceTouch::AllFound) {
        selectRandomNoteRaceNote();
        board.clearFretboardButtonStatus();
        board.clearFretboardButtonLabels(true);
        showDisabledStrings();
    }
}

// ---- Strings in play ----

void FretboardMaster::clearStrings() {
    // A new neck starts with every string in play.
    view_->model().clearFretboardButtonLabels(true);
    game_.allStringsInPlay();
}

// Indices outside the game's strings are dropped.
void FretboardMaster::stringSelected(int string, StringButton* button) {
    if (string < 0 || string >= FretboardGame::kMaxStrings) {
        return;
    }
    FretboardModel& board = view_->model();
    // True when the game kept string 0 in play rather than leave none, so string 0's buttons are
    // redrawn as well.
    if (game_.toggleString(string, board.numberOfStrings())) {
        board.clearFretboardButtonStatusForString(0);
    }
    board.clearFretboardButtonStatusForString(string);
    if (game_.stringInPlay(string)) {
        if (button) {
            board.setButtonBackground(*button, ButtonFill::plain());
        }
    } else {
        board.assignStringButtonNotUsedImage(string);
    }
}

void FretboardMaster::showDisabledStrings() {
    FretboardModel& board = view_->model();
    // Strings beyond the game's count are never marked. A nine-string neck is counted only up to
    // `kMaxStrings`.
    for (int s = 0; s < std::min(board.numberOfStrings(), FretboardGame::kMaxStrings); ++s) {
        if (!game_.stringInPlay(s)) {
            board.assignStringButtonNotUsedImage(s);
        }
    }
}

// ---- Peeking, options, instruments ----

void FretboardMaster::notesButtonTouched() {
    // Peeking works only in a started game, running or paused. The board's state is saved first so
    // the release can restore it.
    if (!game_.canPeek()) {
        return;
    }
    FretboardModel& board = view_->model();
    board.storeCurrentState();
    board.setClearFretboardMode(3);
    showOrHideNotesForScale(board);
    if (auto light = board.fretlightIfOn()) {
        light->clearAndSend();
    }
}

void FretboardMaster::notesButtonReleased() {
    if (!game_.canPeek()) {
        return;
    }
    // Only a running game re-highlights the asked string and fret after the saved state returns.
    FretboardModel& board = view_->model();
    board.restoreCurrentState();
    if (auto light = board.fretlightIfOn()) {
        light->clearAndSend();
    }
    if (game_.asksAfterPeek()) {
        board.clearFretboardButtonLabels(false);
        board.highlitedNote(game_.askedString(), game_.askedFret());
    }
    showDisabledStrings();
}

// A second press closes an open popover. The options open only while the game is stopped.
void FretboardMaster::gameOptionsButtonPushed() {
    if (optionsPopover_) {
        optionsPopover_->cancel();
        return;
    }
    if (!game_.canChangeOptions()) {
        return;
    }
    auto* panel = new GameOptionsViewController(shared_.tables(), shared_.settings(),
                                                shared_.selection(), *engine(), helpPages());
    // The panel reports back through `updateGameOptions` or `keyChangeCancelled`.
    panel->setDelegate(this);
    optionsButton_->setDown(true);
    optionsPopover_ = Popover::present(panel, optionsButton_);
    QPointer<FretboardMaster> self(this);
    connect(optionsPopover_, &Popover::closed, this, [self] {
        if (self) {
            self->optionsButton_->setDown(false);
        }
    });
}

void FretboardMaster::updateGameOptions(const std::string& key) {
    // A new key also resets the chord and scale types to Major.
    if (key != shared_.currentKey()) {
        shared_.setCurrentKey(key);
        shared_.setChordType(shared_.tr("Major"));
        shared_.selection().setScaleType(shared_.tr("Major"));
    }
    // Leaving the screen will restore this key, not the one held at appearance.
    storedKey_ = key;
    // The race mode chosen in the options takes effect only here.
    game_.takeOptions();
    view_->model().updateFretboardButtonDefaults();
    labelButtons();
    enableAllButtons();
}

// Only releases the options button's pressed look.
void FretboardMaster::keyChangeCancelled() {
    optionsButton_->setDown(false);
}

// The base switches instruments; the game then gets every string back and the buttons are renamed
// for the new first string.
void FretboardMaster::instrumentSelected(const std::string& name, FretboardView* fretboard,
                                         bool second) {
    MainViewController::instrumentSelected(name, fretboard, second);
    FretboardModel& board = view_->model();
    board.setupNoteSelectionMode(false);
    board.moveCapo(-1);
    clearStrings();
    board.setStringSelectionMode(true);
    labelButtons();
    enableAllButtons();
}

// Re-applies the game options with the current key after the base takes the new settings.
void FretboardMaster::updateSettings(SettingsViewController* controller) {
    MainViewController::updateSettings(controller);
    updateGameOptions(shared_.currentKey());
    view_->model().setupNoteSelectionMode(false);
    view_->model().moveCapo(-1);
}

// Only stored here; a capo above the game's highest is clamped when the next question is drawn.
void FretboardMaster::moveCapoPositionFromFretboard(int fret, FretboardModel*) {
    shared_.setCapoPosition(fret);
}

} // namespace veltano
