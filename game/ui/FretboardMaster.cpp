#include "game/ui/FretboardMaster.h"

#include "core/MenuController.h"
#include "core/VeltanoSharedData.h"
#include "fretboard/FretboardView.h"
#include "fretboard/StringButton.h"
#include "kit/PanelControls.h"
#include "kit/SevenSegmentPanel.h"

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

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

SevenSegmentPanel* makePanel(int digits, QWidget* parent, const QString& name) {
    auto* p = new SevenSegmentPanel(parent);
    p->setObjectName(name);
    p->setUpDigits(digits);
    p->setMinimumSize(digits * 26, 48);
    return p;
}

void colour(SevenSegmentPanel* panel, const QColor& fill) {
    panel->setDisplayColours(fill, fill.darker(300), fill.lighter(130));
}

const QColor kBlue(60, 132, 249);
const QColor kGreen(24, 193, 36);
const QColor kRed(255, 60, 61);
const QColor kAmber(255, 176, 0);

QLabel* caption(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignCenter);
    QFont f = l->font();
    f.setPointSizeF(f.pointSizeF() * 0.85);
    l->setFont(f);
    return l;
}

} // namespace

FretboardMaster::FretboardMaster(VeltanoSharedData& shared, QWidget* parent)
    : MainViewController(shared, QStringLiteral("FretboardGameVC"),
                         QStringLiteral("Fretboard Game"), parent) {
    setObjectName(QStringLiteral("FretboardGameScreen"));
    const Settings& settings = shared_.settings();
    noteRaceMode_ = settings.noteRaceMode();
    minutes_ = settings.gameMinutes();
    seconds_ = settings.gameSeconds();
    // A stored length out of range (hand-edited, or older) comes back within the bounds.
    duration_ = std::clamp(minutes_ * 60000 + seconds_ * 1000, kShortestGameMs, kLongestGameMs);
    timeLeftInMs_ = duration_;
    timeAtSelection_ = duration_;
    bestScore_ = settings.bestScore();
    storedKey_ = shared_.currentKey();
    inPlay_.fill(true);
    buttonNames_.reserve(kNoteButtons);
    buildPanel();
    updateTotalTimeText();
    updateTimerText();
    updateCounts();
}

FretboardMaster::~FretboardMaster() {
    ++stepToken_;
}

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
    controlsLayout->addWidget(instrumentButton(), 2, 0, 1, 2);

    auto* notes = new QGroupBox(tr("NAME THE NOTE"), this);
    auto* notesLayout = new QHBoxLayout(notes);
    configureNoteButtons();
    for (QPushButton* b : noteButtons_) {
        b->setParent(notes);
        notesLayout->addWidget(b);
    }

    auto* top = new QHBoxLayout;
    top->addWidget(displays, 5);
    top->addWidget(length, 2);
    top->addWidget(controls, 3);

    // The base put the fretboard's scroll area at the top of the screen's column.
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    layout->addLayout(top);
    layout->addWidget(notes);
    layout->addStretch(1);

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
    connect(addTimeButton_, &QPushButton::pressed, this, [this] { addTimeButtonDown(); });
    connect(subtractTimeButton_, &QPushButton::pressed, this, [this] { subtractTimeButtonDown(); });
    connect(showNotesButton_, &QPushButton::pressed, this, [this] { notesButtonTouched(); });
    connect(showNotesButton_, &QPushButton::released, this, [this] { notesButtonReleased(); });
    connect(optionsButton_, &QPushButton::clicked, this, [this] { gameOptionsButtonPushed(); });
}

void FretboardMaster::configureNoteButtons() {
    for (int i = 0; i < kNoteButtons; ++i) {
        auto* b = new QPushButton(this);
        b->setObjectName(QStringLiteral("noteButton%1").arg(kButtonNoteTagBase + i));
        b->setProperty("tag", kButtonNoteTagBase + i);
        b->setProperty("role", "note");
        b->setMinimumSize(70, 90);
        b->setFocusPolicy(Qt::TabFocus);
        QFont f = b->font();
        f.setPointSizeF(f.pointSizeF() * 1.5);
        f.setBold(true);
        b->setFont(f);
        // An answer counts the moment the button goes down, as on a keyboard.
        connect(b, &QPushButton::pressed, this, [this, i] { selectNote(i); });
        noteButtons_[static_cast<std::size_t>(i)] = b;
    }
    labelButtons();
    enableAllButtons();
}

// ---- Life cycle ----

void FretboardMaster::screenWillAppear() {
    ToolScreen::screenWillAppear();
    stop();
    storedKey_ = shared_.currentKey();
    observers().clear();
    QPointer<FretboardMaster> self(this);
    observers().push_back(shared_.notifications().addObserver(
        FretboardModel::kStringButtonTouched, [self](const Notification& n) {
            if (const auto* button = std::any_cast<StringButton*>(&n.object); button && self) {
                self->stringButtonPushed(*button);
            }
        }));
    hidden_ = false;
    FretboardModel& board = view_->model();
    bestPanel_->setDisplayValue(QString::number(bestScore_));
    board.clearFretboardButtonStatus();
    board.clearFretboardButtonLabels(true);
    view_->setViewControllerAndScrolView(this, scroll_);
    shared_.setShowChordFingering(false);
    board.setupNoteSelectionMode(false);
    refresh();
    MenuController::shared().setMenuData({{"Fretboard", {"Game Options"}}});
    configureMenuItemStatus();
    MenuController::shared().updateMenus();
}

void FretboardMaster::screenWillDisappear() {
    stop();
    ++stepToken_;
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
    if (optionsPopover_) {
        optionsPopover_->cancel();
    }
    MainViewController::screenWillDisappear();
}

void FretboardMaster::refresh() {
    resetCounters();
    FretboardModel& board = view_->model();
    board.setupNoteSelectionMode(false);
    view_->setViewControllerAndScrolView(this, scroll_);
    scroll_->setFixedHeight(view_->height() + scroll_->horizontalScrollBar()->sizeHint().height());
    const std::string instrument = shared_.currentInstrument();
    if (board.instrument() != instrument) {
        board.setInstrument(instrument);
    }
    board.moveCapo(-1);
    labelButtons();
    timeAtSelection_ = duration_;
    updateTimerText();
    isRunning_ = false;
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

bool FretboardMaster::processMenuItem(const QString& item) {
    if (item == QLatin1String("Game Options")) {
        gameOptionsButtonPushed();
        return true;
    }
    if (item == QLatin1String("Fretboard Notes")) {
        // A one-second look at the key's notes.
        notesButtonTouched();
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
    const auto model = shared_.engines().engine(shared_.currentInstrument());
    referenceNote_ = model->actualStringReferenceNote(0);
    lowInstrument_ = referenceNote_ < kLowInstrumentNote;
    const int offset =
        std::clamp(static_cast<int>(shared_.settings().fretboardGameStartNoteOffset()), 0, 11);
    buttonNames_.clear();
    for (int i = 0; i < kNoteButtons; ++i) {
        const std::string name = model->realNoteName(referenceNote_ + i + offset);
        buttonNames_.push_back(name);
        noteButtons_[static_cast<std::size_t>(i)]->setText(qs(name));
    }
}

bool FretboardMaster::checkEnabled(const std::string& title) const {
    if (!shared_.settings().limitToScaleForFretboardGame()) {
        return true;
    }
    const auto scale = engine()->notesOfMajorKey(shared_.currentKey());
    return std::find(scale.begin(), scale.end(), title) != scale.end();
}

void FretboardMaster::glow(QPushButton* button, const char* name) {
    button->setProperty("glow", QString::fromLatin1(name));
    button->style()->unpolish(button);
    button->style()->polish(button);
}

void FretboardMaster::disableButton(QPushButton* button) {
    button->setEnabled(false);
}

void FretboardMaster::enableAllButtons() {
    for (int i = 0; i < kNoteButtons; ++i) {
        QPushButton* b = noteButtons_[static_cast<std::size_t>(i)];
        b->show();
        glow(b, "");
        b->setEnabled(checkEnabled(buttonNames_[static_cast<std::size_t>(i)]));
    }
}

void FretboardMaster::noteRaceButtonRefresh() {
    view_->model().clearFretboardButtonStateToOn();
    for (int i = 0; i < kNoteButtons; ++i) {
        QPushButton* b = noteButtons_[static_cast<std::size_t>(i)];
        const bool asked = buttonNames_[static_cast<std::size_t>(i)] == currentNote_;
        glow(b, asked ? "green" : "red");
        b->setEnabled(asked);
    }
}

int FretboardMaster::playNote(int note) {
    FretboardModel& board = view_->model();
    if (auto sound = board.sound(); sound && note >= 0 && note <= 127) {
        sound->playSoundByNote(board.instrument(), note);
    }
    return note;
}

void FretboardMaster::selectNote(int index) {
    if (index < 0 || index >= kNoteButtons) {
        return;
    }
    QPushButton* button = noteButtons_[static_cast<std::size_t>(index)];
    if (isRunning_ && !answered_ && !noteRaceMode_) {
        answered_ = true;
        const std::string& title = buttonNames_[static_cast<std::size_t>(index)];
        if (title == currentNote_) {
            ++correct_;
            glow(button, "green");
            view_->model().clearNote(string_, fret_);
            score_ += (timeLeftInMs_ - timeAtSelection_ + 10000) / 100;
            updateCounts();
            enableAllButtons();
            momentary(rightAnswerButton_);
            later(0.3, [this] { selectRandomFretboardNote(); });
        } else {
            ++wrong_;
            score_ -= 10;
            glow(button, "red");
            updateCounts();
            momentary(wrongAnswerButton_);
            const std::uint64_t question = question_;
            QPointer<QPushButton> pressed(button);
            later(0.5, [this, question, pressed] {
                if (question == question_ && pressed) {
                    disableButton(pressed);
                }
            });
            answered_ = false;
        }
    }
    const int offset =
        std::clamp(static_cast<int>(shared_.settings().fretboardGameStartNoteOffset()), 0, 11);
    playNote(referenceNote_ + index + (lowInstrument_ ? 12 : 0) + offset);
}

// ---- Start, pause, stop ----

void FretboardMaster::startButtonPushed() {
    if (isStopped_ && !isRunning_) {
        resetCounters();
    }
    if (isRunning_) {
        pause();
        return;
    }
    FretboardModel& board = view_->model();
    timePanel_->dimDisplay(false);
    board.setStringSelectionMode(false);
    // A resume starts a step sequence of its own.
    ++stepToken_;
    if (noteRaceMode_) {
        clearRaceNoteStrings();
        selectRandomNoteRaceNote();
        board.clearFretboardButtonStatus();
        board.clearFretboardButtonLabels(true);
    } else {
        board.clearFretboardButtonLabels(false);
        selectRandomFretboardNote();
        enableAllButtons();
    }
    instrumentButton()->setEnabled(false);
    optionsButton_->setEnabled(false);
    showDisabledStrings();
    scorePanel_->setDisplayValue(QString::number(score_));
    isRunning_ = true;
    startButton_->setText(tr("❚❚ Pause"));
    glow(startButton_, "green");
    startTimer();
    isStopped_ = false;
}

void FretboardMaster::pause() {
    enableAllButtons();
    instrumentButton()->setEnabled(true);
    timePanel_->dimDisplay(true);
    isRunning_ = false;
    ++stepToken_; // the countdown and any waiting step end here
    startButton_->setText(tr("▶ Resume"));
    glow(startButton_, "amber");
    if (!noteRaceMode_) {
        view_->model().clearNote(string_, fret_);
    }
}

void FretboardMaster::stop() {
    FretboardModel& board = view_->model();
    if (!isStopped_ && !noteRaceMode_) {
        board.clearNote(string_, fret_);
    }
    board.setStringSelectionMode(false);
    instrumentButton()->setEnabled(true);
    optionsButton_->setEnabled(true);
    colour(timePanel_, kBlue);
    timerColour_ = TimerColour::Blue;
    timePanel_->dimDisplay(false);
    isRunning_ = false;
    ++stepToken_;
    startButton_->setText(tr("▶ Start"));
    glow(startButton_, "");
    if (!hidden_) {
        board.setClearFretboardMode(3);
        board.refreshFretboard();
        showOrHideNotesForScale(board);
    }
    if (score_ > bestScore_) {
        bestScore_ = score_;
        bestPanel_->setDisplayValue(QString::number(bestScore_));
        shared_.settings().setBestScore(bestScore_);
    }
    showDisabledStrings();
    isStopped_ = true;
    enableAllButtons();
}

void FretboardMaster::refreshButtonPushed() {
    stop();
    refresh();
    showDisabledStrings();
}

void FretboardMaster::resetCounters() {
    duration_ = std::clamp(minutes_ * 60000 + seconds_ * 1000, kShortestGameMs, kLongestGameMs);
    timeLeftInMs_ = duration_;
    view_->model().clearFretboardButtonLabels(false);
    if (auto light = view_->model().fretlightIfOn()) {
        light->clearAndSend();
    }
    correct_ = wrong_ = score_ = 0;
    updateCounts();
    updateTimerText();
    updateTotalTimeText();
    showDisabledStrings();
}

// ---- Time ----

void FretboardMaster::later(double seconds, std::function<void()> step) {
    QPointer<FretboardMaster> self(this);
    const std::uint64_t token = stepToken_;
    shared_.queues().main().postAfter(seconds, [self, token, step = std::move(step)] {
        if (self && self->stepToken_ == token) {
            step();
        }
    });
}

void FretboardMaster::startTimer() {
    later(1.0, [this] {
        decrementTimer();
        if (isRunning_) {
            startTimer();
        }
    });
}

void FretboardMaster::decrementTimer() {
    timeLeftInMs_ -= 1000;
    if (timeLeftInMs_ <= duration_ / 4) {
        timerColour_ = timeLeftInMs_ <= duration_ / 10 ? TimerColour::Red : TimerColour::Amber;
        colour(timePanel_, timerColour_ == TimerColour::Red ? kRed : kAmber);
    }
    if (timeLeftInMs_ < 1) {
        timeLeftInMs_ = 0;
        stop();
    }
    updateTimerText();
}

void FretboardMaster::addTimeButtonDown() {
    duration_ = std::min(duration_ + kTimeStepMs, kLongestGameMs);
    updateTotalTimeText();
    applyTimeChange();
}

void FretboardMaster::subtractTimeButtonDown() {
    duration_ = duration_ < 45001 ? kShortestGameMs : duration_ - kTimeStepMs;
    updateTotalTimeText();
    applyTimeChange();
}

void FretboardMaster::applyTimeChange() {
    shared_.settings().setGameMinutes(static_cast<std::int8_t>(minutes_));
    shared_.settings().setGameSeconds(static_cast<std::int8_t>(seconds_));
    if (!isStopped_) {
        return; // the game under way keeps its clock; the next one takes the new length
    }
    timeLeftInMs_ = duration_;
    colour(timePanel_, kBlue);
    timerColour_ = TimerColour::Blue;
    updateTimerText();
}

QString FretboardMaster::timeText() const {
    const int left = std::max(0, timeLeftInMs_);
    return QStringLiteral("%1%2")
        .arg(left / 60000, 2, 10, QLatin1Char(' '))
        .arg((left / 1000) % 60, 2, 10, QLatin1Char('0'));
}

QString FretboardMaster::totalTimeText() const {
    return QStringLiteral("%1:%2")
        .arg(minutes_, 2, 10, QLatin1Char(' '))
        .arg(seconds_, 2, 10, QLatin1Char('0'));
}

void FretboardMaster::updateTimerText() {
    timeRemainingLabel_->setText(timeText());
    timePanel_->setDisplayValue(timeText());
}

void FretboardMaster::updateTotalTimeText() {
    minutes_ = duration_ / 60000;
    seconds_ = (duration_ / 1000) % 60;
    minutesPanel_->setDisplayValue(QStringLiteral("%1").arg(minutes_, 2, 10, QLatin1Char(' ')));
    secondsPanel_->setDisplayValue(QStringLiteral("%1").arg(seconds_, 2, 10, QLatin1Char('0')));
}

void FretboardMaster::updateCounts() {
    correctPanel_->setDisplayValue(QStringLiteral("%1").arg(correct_ % 100, 2));
    wrongPanel_->setDisplayValue(QStringLiteral("%1").arg(wrong_ % 100, 2));
    scorePanel_->setDisplayValue(QString::number(score_));
    bestPanel_->setDisplayValue(QString::number(bestScore_));
}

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

std::uint32_t FretboardMaster::random() {
    return random_ ? random_() : static_cast<std::uint32_t>(engine_());
}

int FretboardMaster::maxFret() const {
    const int supported = view_->model().supportedFrets();
    return std::clamp(static_cast<int>(shared_.settings().maxFretForGame()), 1,
                      std::max(1, supported));
}

void FretboardMaster::selectRandomFretboardNote() {
    FretboardModel& board = view_->model();
    ++question_;
    if (shared_.capoPosition() > 10) {
        shared_.setCapoPosition(10);
        board.moveCapo(10);
    }
    const auto model = engine();
    const std::string key = shared_.currentKey();
    const bool limit = shared_.settings().limitToScaleForFretboardGame();
    const auto scale = model->notesOfMajorKey(key);
    const int highest = maxFret();
    const int strings = std::min(board.numberOfStrings(), kMaxStrings);

    // Every fret a question may land on, per string in play; with the scale limit only the
    // scale's notes, unless that leaves nothing to ask.
    auto candidates = [&](bool scaleOnly) {
        std::vector<std::vector<int>> frets(static_cast<std::size_t>(strings));
        for (int s = 0; s < strings; ++s) {
            if (!inPlay_[static_cast<std::size_t>(s)]) {
                continue;
            }
            int lowest = std::max(0, shared_.capoPosition());
            if (board.isABanjo5String() && s == 0 && lowest < 6) {
                lowest = 5; // the short string starts at the fifth fret
            }
            // A lowest fret above the highest leaves the lowest alone.
            const int top = std::max(lowest, std::min(highest, board.supportedFrets()));
            for (int f = lowest; f <= top; ++f) {
                const std::string name =
                    model->realNoteNameForKeyName(model->actualStringReferenceNote(s) + f, key);
                if (!scaleOnly || std::find(scale.begin(), scale.end(), name) != scale.end()) {
                    frets[static_cast<std::size_t>(s)].push_back(f);
                }
            }
        }
        return frets;
    };
    auto frets = candidates(limit);
    std::vector<int> playable;
    for (int s = 0; s < strings; ++s) {
        if (!frets[static_cast<std::size_t>(s)].empty()) {
            playable.push_back(s);
        }
    }
    if (playable.empty() && limit) {
        frets = candidates(false);
        for (int s = 0; s < strings; ++s) {
            if (!frets[static_cast<std::size_t>(s)].empty()) {
                playable.push_back(s);
            }
        }
    }
    if (playable.empty()) {
        return;
    }
    string_ = playable[random() % playable.size()];
    const auto& onString = frets[static_cast<std::size_t>(string_)];
    fret_ = onString[random() % onString.size()];
    currentNote_ =
        model->realNoteNameForKeyName(model->actualStringReferenceNote(string_) + fret_, key);
    board.highlitedNote(string_, fret_);
    timeAtSelection_ = timeLeftInMs_;
    board.resetOriginForFret(fret_);
    answered_ = false;
}

void FretboardMaster::selectRandomNoteRaceNote() {
    ++question_;
    enableAllButtons();
    clearRaceNoteStrings();
    const auto& names = shared_.tables().noteNamesAll();
    if (!names.empty()) {
        std::string next = names[random() % names.size()];
        for (int tries = 0; next == currentNote_ && names.size() > 1 && tries < 64; ++tries) {
            next = names[random() % names.size()];
        }
        if (next == currentNote_ && names.size() > 1) {
            next = names[(std::find(names.begin(), names.end(), next) - names.begin() + 1) %
                         static_cast<long>(names.size())];
        }
        currentNote_ = next;
    }
    timeAtSelection_ = timeLeftInMs_;
    FretboardModel& board = view_->model();
    // The neck and the buttons spell notes as the asked name does.
    shared_.setCurrentKey(currentNote_);
    board.updateFretboardButtonDefaults();
    const auto model = engine();
    playNote(
        referenceNote_ - referenceNote_ % 12 + model->noteNumberForString(currentNote_) +
        (lowInstrument_ ? 12 : 0) +
        std::clamp(static_cast<int>(shared_.settings().fretboardGameStartNoteOffset()), 0, 11));
    board.resetOriginForFret(fret_);
    board.setClearFretboardMode(3);
    labelButtons();
    noteRaceButtonRefresh();
    showDisabledStrings();
}

void FretboardMaster::stringButtonPushed(StringButton* touched) {
    if (!noteRaceMode_ || !touched) {
        return;
    }
    // The touch was reported through the queue: the button must still belong to the neck.
    FretboardModel& board = view_->model();
    for (int s = 0; s < board.numberOfStrings(); ++s) {
        for (int f = 0; f <= board.supportedFrets(); ++f) {
            if (board.stringButton(s, f) == touched) {
                const auto model = engine();
                const int note = model->actualStringReferenceNote(s) + f;
                board.clearNote(s, f);
                board.setButtonTitle(*touched, model->realNoteName(note));
                // The touch itself sounded the note.
                checkNoteRaceNote(*touched, s);
                return;
            }
        }
    }
}

void FretboardMaster::checkNoteRaceNote(StringButton& button, int string) {
    if (!isRunning_ || string < 0 || string >= kMaxStrings) {
        return;
    }
    if (found_[static_cast<std::size_t>(string)] || !inPlay_[static_cast<std::size_t>(string)]) {
        return; // a string already found, or out of play, neither scores nor costs
    }
    FretboardModel& board = view_->model();
    if (button.title() == currentNote_) {
        ++correct_;
        score_ += 10;
        updateCounts();
        momentary(rightAnswerButton_);
        found_[static_cast<std::size_t>(string)] = true;
        board.setButtonBackground(button, ButtonFill::root());
        const int fret = button.fret();
        const std::uint64_t question = question_;
        later(2.0, [this, string, fret, question] {
            if (question == question_) {
                view_->model().clearNote(string, fret);
            }
        });
        bool all = true;
        for (int s = 0; s < std::min(board.numberOfStrings(), kMaxStrings); ++s) {
            if (inPlay_[static_cast<std::size_t>(s)] && !found_[static_cast<std::size_t>(s)]) {
                all = false;
            }
        }
        if (all) {
            score_ += (timeLeftInMs_ - timeAtSelection_ + 12000) / 100;
            updateCounts();
            clearRaceNoteStrings();
            selectRandomNoteRaceNote();
            board.clearFretboardButtonStatus();
            board.clearFretboardButtonLabels(true);
            showDisabledStrings();
        }
    } else {
        ++wrong_;
        score_ -= 10;
        updateCounts();
        momentary(wrongAnswerButton_);
    }
}

// ---- Strings in play ----

void FretboardMaster::clearStrings() {
    view_->model().clearFretboardButtonLabels(true);
    inPlay_.fill(true);
}

void FretboardMaster::clearRaceNoteStrings() {
    found_.fill(false);
}

void FretboardMaster::stringSelected(int string, StringButton* button) {
    if (string < 0 || string >= kMaxStrings) {
        return;
    }
    inPlay_[static_cast<std::size_t>(string)] = !inPlay_[static_cast<std::size_t>(string)];
    checkAvailableString();
    FretboardModel& board = view_->model();
    board.clearFretboardButtonStatusForString(string);
    if (inPlay_[static_cast<std::size_t>(string)]) {
        if (button) {
            board.setButtonBackground(*button, ButtonFill::plain());
        }
    } else {
        board.assignStringButtonNotUsedImage(string);
    }
}

void FretboardMaster::checkAvailableString() {
    const int strings = std::min(view_->model().numberOfStrings(), kMaxStrings);
    for (int s = 0; s < strings; ++s) {
        if (inPlay_[static_cast<std::size_t>(s)]) {
            return;
        }
    }
    inPlay_[0] = true; // never none: the first string comes back
    view_->model().clearFretboardButtonStatusForString(0);
}

void FretboardMaster::showDisabledStrings() {
    FretboardModel& board = view_->model();
    for (int s = 0; s < std::min(board.numberOfStrings(), kMaxStrings); ++s) {
        if (!inPlay_[static_cast<std::size_t>(s)]) {
            board.assignStringButtonNotUsedImage(s);
        }
    }
}

// ---- Peeking, options, instruments ----

void FretboardMaster::notesButtonTouched() {
    if (isStopped_) {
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
    if (isStopped_) {
        return;
    }
    FretboardModel& board = view_->model();
    board.restoreCurrentState();
    if (auto light = board.fretlightIfOn()) {
        light->clearAndSend();
    }
    if (!noteRaceMode_ && isRunning_) {
        board.clearFretboardButtonLabels(false);
        board.highlitedNote(string_, fret_);
    }
    showDisabledStrings();
}

void FretboardMaster::gameOptionsButtonPushed() {
    if (optionsPopover_) {
        optionsPopover_->cancel();
        return;
    }
    if (!isStopped_) {
        return; // a game under way, even paused, keeps its options until it ends
    }
    auto* panel = new GameOptionsViewController(shared_.tables(), shared_.settings(),
                                                shared_.selection(), *engine(), helpPages());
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
    if (key != shared_.currentKey()) {
        shared_.setCurrentKey(key);
        shared_.setChordType(shared_.tr("Major"));
        shared_.selection().setScaleType(shared_.tr("Major"));
    }
    storedKey_ = key;
    noteRaceMode_ = shared_.settings().noteRaceMode();
    view_->model().updateFretboardButtonDefaults();
    labelButtons();
    enableAllButtons();
}

void FretboardMaster::keyChangeCancelled() {
    optionsButton_->setDown(false);
}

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

void FretboardMaster::updateSettings(SettingsViewController* controller) {
    MainViewController::updateSettings(controller);
    updateGameOptions(shared_.currentKey());
    view_->model().setupNoteSelectionMode(false);
    view_->model().moveCapo(-1);
}

void FretboardMaster::moveCapoPositionFromFretboard(int fret, FretboardModel*) {
    shared_.setCapoPosition(fret);
}

} // namespace veltano
