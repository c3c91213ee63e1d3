/*
 * Runs the scales screen. It builds the panel of picker, playing, mode and name controls under the
 * fretboard, and keeps the fretboard, the labels and the picker in step with the shared selection.
 * updateScaleValues is the hub: it reads key, type, mode and capo, asks the engine for positions,
 * resets the selection to position 0, feeds the picker and shows the first position. The picker
 * reports back through callbacks into selectedNewKey and setCurrentScale, and the mode buttons go
 * through setMode. The play buttons go through the fretboard model, whose completion notification
 * drives the repeated back-and-forth runs. currentScale_ is the one position the fretboard shows
 * and plays, and it is redrawn after each clear of the board.
 */
#include "scales/ui/ScalesViewController.h"
#include "core/NotificationNames.h"

#include "core/MenuController.h"
#include "core/VeltanoSharedData.h"
#include "fretboard/FretboardView.h"
#include "fretboard/ScaleView.h"
#include "kit/PanelControls.h"
#include "platform/QtText.h"
#include "scales/ui/ScaleAndKeyPickerControlView.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace veltano {

ScalesViewController::ScalesViewController(VeltanoSharedData& shared, QWidget* parent)
    : MainViewController(shared, QStringLiteral("ScalesVC"), QStringLiteral("Scales"), parent) {
    setObjectName(QStringLiteral("ScalesScreen"));
    buildPanel();
    // Starts on the first position. updateScaleValues sets it to 0 again on every new layout.
    shared_.selection().setCurrentlySelectedScale(0);
}

void ScalesViewController::buildPanel() {
    // Captures a pointer to the shared data rather than this. Each call draws one position into a
    // local ScaleView of the row's size and returns its pixmap.
    VeltanoSharedData* shared = &shared_;
    auto diagram = [shared](const Scale& scale, QSize size, qreal ratio) {
        ScaleView v(*shared, QRect(QPoint(0, 0), size), scale, QTransform());
        return v.pixmap(1.0, ratio);
    };
    // The picker's callbacks go through a QPointer, so a call that arrives after this screen is
    // destroyed does nothing.
    QPointer<ScalesViewController> self(this);
    scalePicker_ = new ScaleAndKeyPickerControlView(
        ScaleAndKeyPickerControlView::Context{
            {shared_.tables(), shared_.settings(), shared_.selection()},
            shared_.queues().main(),
            diagram,
            [self] {
                if (self) {
                    self->selectedNewKey();
                }
            },
            [self](const Scale& scale) {
                if (self) {
                    self->setCurrentScale(scale);
                }
            }},
        this);

    auto* selection = new QGroupBox(tr("KEY AND SCALE SELECTION"), this);
    scaleNameLabel_ = new QLabel(selection);
    scaleNameLabel_->setObjectName(QStringLiteral("scaleNameLabel"));
    QFont big = scaleNameLabel_->font();
    // The name label uses 1.6 times the inherited size in bold; a 10 pt font becomes 16 pt.
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    scaleNameLabel_->setFont(big);
    scaleNoteLabel_ = new QLabel(selection);
    scaleNoteLabel_->setObjectName(QStringLiteral("scaleNoteLabel"));
    scaleNoteLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont detail = scaleNoteLabel_->font();
    detail.setPointSizeF(detail.pointSizeF() * 1.2);
    scaleNoteLabel_->setFont(detail);
    auto* selectionLayout = new QVBoxLayout(selection);
    selectionLayout->addWidget(scalePicker_, 1);

    auto* playing = new QGroupBox(tr("SCALE PLAYING"), this);
    playButton_ = makeButton(tr("▲ Play up"), tr("Play the scale upwards (Space)"), playing, true);
    reversePlayButton_ =
        makeButton(tr("▼ Play down"), tr("Play the scale downwards (Shift+Space)"), playing, true);
    stopButton_ = makeButton(tr("■ Stop"), tr("Stop playing (Escape)"), playing);
    repeatButton_ =
        makeButton(tr("⟲ Repeat"), tr("Play up and down without end until stopped"), playing, true);
    showAllScaleNotesButton_ =
        makeButton(tr("Notes"), tr("Show the notes of the key, all notes, or none"), playing, true);
    scaleReferenceButton_ = makeButton(
        tr("Scale Table"), tr("The notes and intervals of the scale in every key"), playing);
    auto* playingLayout = new QGridLayout(playing);
    playingLayout->addWidget(playButton_, 0, 0);
    playingLayout->addWidget(reversePlayButton_, 0, 1);
    playingLayout->addWidget(stopButton_, 1, 0);
    playingLayout->addWidget(repeatButton_, 1, 1);
    playingLayout->addWidget(showAllScaleNotesButton_, 2, 0);
    playingLayout->addWidget(scaleReferenceButton_, 2, 1);

    auto* modes = new QGroupBox(tr("MODE SELECTION"), this);
    modes->setObjectName(QStringLiteral("modeSelection"));
    showScaleModesButton_ =
        makeButton(tr("Modes"), tr("Step through the modes of the scale"), modes, true);
    modeButtonMinus_ = makeButton(tr("◀ Mode"), tr("The previous mode (Left)"), modes);
    modeButtonPlus_ = makeButton(tr("Mode ▶"), tr("The next mode (Right)"), modes);
    modeLabel_ = new QLabel(modes);
    modeLabel_->setObjectName(QStringLiteral("modeLabel"));
    modeLabel_->setFont(detail);
    modeLabelLocal_ = new QLabel(modes);
    modeLabelLocal_->setObjectName(QStringLiteral("modeLabelLocal"));
    modeSelection_ = modes;
    auto* modesLayout = new QGridLayout(modes);
    modesLayout->addWidget(showScaleModesButton_, 0, 0, 1, 2);
    modesLayout->addWidget(modeButtonMinus_, 1, 0);
    modesLayout->addWidget(modeButtonPlus_, 1, 1);
    modesLayout->addWidget(modeLabel_, 2, 0, 1, 2);
    modesLayout->addWidget(modeLabelLocal_, 3, 0, 1, 2);

    auto* scaleBox = new QGroupBox(tr("SCALE"), this);
    auto* names = new QVBoxLayout(scaleBox);
    names->addWidget(instrumentButton());
    names->addWidget(scaleNameLabel_);
    names->addWidget(scaleNoteLabel_);
    names->addStretch();

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(playing);
    buttons->addWidget(modes);
    buttons->addStretch();

    auto* panel = new QHBoxLayout;
    // Stretch factors of 6:3:3 give the picker box half the spare width. With 1200 px to share
    // (ignoring size hints), the boxes get about 600, 300 and 300.
    panel->addWidget(selection, 6);
    panel->addLayout(buttons, 3);
    panel->addWidget(scaleBox, 3);

    // The base put the fretboard's scroll area at the top of the screen's column.
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    // Stretch 1 lets the panel take the height left below the fretboard.
    layout->addLayout(panel, 1);

    // A checked button shows filled blue, which is how highlight marks the play, repeat, modes and
    // notes states.
    setStyleSheet(
        QStringLiteral("QPushButton:checked { background-color: rgb(60, 132, 249); color: white; "
                       "border: 1px solid rgb(120, 170, 255); border-radius: 3px; }"));

    connect(playButton_, &QPushButton::clicked, this, [this] { playButtonPushed(); });
    connect(reversePlayButton_, &QPushButton::clicked, this, [this] { reversePlayButtonPushed(); });
    connect(stopButton_, &QPushButton::clicked, this, [this] { stopButtonPushed(); });
    connect(repeatButton_, &QPushButton::clicked, this, [this] { toggleRepeat(); });
    connect(showScaleModesButton_, &QPushButton::clicked, this,
            [this] { showScaleModesButtonPushed(); });
    connect(modeButtonMinus_, &QPushButton::clicked, this, [this] { decrementMode(); });
    connect(modeButtonPlus_, &QPushButton::clicked, this, [this] { incrementMode(); });
    connect(showAllScaleNotesButton_, &QPushButton::clicked, this,
            [this] { switchShowNotesMode(); });
    connect(scaleReferenceButton_, &QPushButton::clicked, this, [this] { showScaleTable(); });
}

// ---- Life cycle ----

void ScalesViewController::screenWillAppear() {
    ToolScreen::screenWillAppear();
    // Handlers are cleared before new ones are added, so appearing again does not add a second
    // completion handler.
    observers().clear();
    observeBeatsAndPulses();
    QPointer<ScalesViewController> self(this);
    observers().push_back(shared_.notifications().addObserver(
        notify::kPlayScaleComplete, [self](const Notification& n) {
            // The notification carries the direction as a bool inside an any. A pointer any_cast
            // gives null for any other type, and that case is read as an upward run.
            const auto* reverse = std::any_cast<bool>(&n.object);
            if (self) {
                self->endPlayingScale(reverse && *reverse);
            }
        }));
    view_->model().setupNoteSelectionMode(false);
    refresh();
    MenuController::shared().setMenuData({});
    configureMenuItemStatus();
    MenuController::shared().updateMenus();
}

void ScalesViewController::screenWillDisappear() {
    MainViewController::screenWillDisappear();
    stopAllPlaying();
    if (auto light = view_->model().fretlightIfOn()) {
        light->clearAndSend();
    }
}

void ScalesViewController::refresh() {
    FretboardModel& board = view_->model();
    // The scroll area is fixed to the board height plus the horizontal scrollbar, for example 300
    // + 16 = 316 px, so it never scrolls vertically.
    view_->setViewControllerAndScrolView(this, scroll_);
    scroll_->setFixedHeight(view_->height() + scroll_->horizontalScrollBar()->sizeHint().height());
    const std::string instrument = shared_.currentInstrument();
    if (board.instrument() != instrument) {
        currentScale_.reset(); // the other instrument's positions mean nothing here
        board.setInstrument(instrument);
    }
    highlight(showScaleModesButton_, showScaleModes_);
    updateShowNotesMode();
    highlight(showAllScaleNotesButton_, shared_.settings().showNotesMode() != 0);
    setFretboardDisplayMode(board);
    shared_.selection().setAlternateTuning(engine()->loadStringNoteModifiers());
    showScaleModeDetail();
    updateNavBar();
    board.moveCapo(shared_.capoPosition());
    // The positions are computed before the picker refreshes. When the picker's deferred task
    // selects row 0 and hands over a scale, its wheel already holds the new list.
    updateScaleValues();
    scalePicker_->refresh();
}

bool ScalesViewController::processMenuItem(const QString& item) {
    if (item == QLatin1String("Fretboard Notes")) {
        switchShowNotesMode();
        return true;
    }
    return processMenuItemDefault(item);
}

// ---- Scales ----

void ScalesViewController::updateScaleValues() {
    const std::string key = shared_.currentKey();
    const std::string type = shared_.selection().scaleType();
    // The label joins key and type with a space; key "A" and type "Major" give "A Major".
    scaleNameLabel_->setText(qs(key + " " + type));
    // Runs first because it also sets lastNoteOfScaleIndex_, which the mode buttons use to wrap.
    updateScaleNoteText();
    const auto model = engine();
    FretboardModel& board = view_->model();
    currentScaleArray_ = model->scalesForScaleTypeWithMode(
        shared_.selection().currentMode(), model->noteNumberForString(key), type,
        shared_.capoPosition(), board.numberOfStrings());
    // Matches setPickerScales, which puts the wheel on row 0, so the selection and the wheel
    // agree.
    shared_.selection().setCurrentlySelectedScale(0);
    scalePicker_->setPickerScales(currentScaleArray_);
    showOrHideNotesForScale(board);
    // With no positions, currentScale_ is cleared, so playing and redrawing skip it. Otherwise the
    // first position becomes current.
    if (currentScaleArray_.empty()) {
        currentScale_.reset();
    } else {
        setCurrentScale(currentScaleArray_.front());
    }
}

void ScalesViewController::setCurrentScale(const Scale& scale) {
    currentScale_ = scale;
    view_->model().showScalePositions(scale);
}

void ScalesViewController::updateScaleNoteText() {
    const auto notes =
        engine()->scaleNotesOfKey(shared_.currentKey(), shared_.selection().scaleType());
    // This is the index of the last note, so an empty list gives -1 and incrementMode then counts
    // zero modes.
    lastNoteOfScaleIndex_ = static_cast<int>(notes.size()) - 1;
    scaleNoteLabel_->setText(qs(notesOfScaleString(notes)));
}

std::string ScalesViewController::notesOfScaleString(const std::vector<std::string>& notes) const {
    const int n = static_cast<int>(notes.size());
    if (n == 0) {
        return {};
    }
    // The double modulo keeps the start inside 0..n-1 even for negative modes. Mode -1 with 7
    // notes gives ((-1 % 7) + 7) % 7 = 6, and mode 9 gives 2.
    const int mode = ((shared_.selection().currentMode() % n) + n) % n;
    std::string out;
    for (int i = 0; i < n; ++i) {
        // This rotates the list: notes C D E F G A B with mode 1 give "D  E  F  G  A  B  C".
        out += notes[static_cast<std::size_t>((mode + i) % n)];
        if (i + 1 < n) {
            out += "  ";
        }
    }
    return out;
}

void ScalesViewController::selectedNewKey() {
    // The mode is reset before updateScaleValues, which reads it when computing positions.
    // displayMode then shows the name for mode 0.
    shared_.selection().setCurrentMode(0);
    stopAllPlaying();
    updateScaleValues();
    displayMode();
}

// ---- Modes ----

void ScalesViewController::showScaleModesButtonPushed() {
    showScaleModes_ = !showScaleModes_;
    showScaleModeDetail();
    highlight(showScaleModesButton_, showScaleModes_);
    // Turning modes off resets the mode to 0 in showScaleModeDetail, so the layout is recomputed
    // for the first mode. Turning them on keeps the current layout.
    if (!showScaleModes_) {
        updateScaleValues();
    }
}

void ScalesViewController::showScaleModeDetail() {
    // While the mode controls are hidden, the selection is held at mode 0.
    if (!showScaleModes_) {
        shared_.selection().setCurrentMode(0);
    }
    modeLabel_->setVisible(showScaleModes_);
    modeLabelLocal_->setVisible(showScaleModes_);
    modeButtonPlus_->setEnabled(showScaleModes_);
    modeButtonMinus_->setEnabled(showScaleModes_);
    displayMode();
}

void ScalesViewController::displayMode() {
    const int mode = shared_.selection().currentMode();
    const auto name = shared_.scaleModeNameForScale(shared_.selection().scaleType(), mode);
    modeLabel_->setText(tr("Mode: %1").arg(qs(name.value_or(""))));
    // The second label names the same mode number from the "Other" table, and is empty when that
    // table has no name for it.
    modeLabelLocal_->setText(qs(shared_.scaleModeNameForScale("Other", mode).value_or("")));
}

void ScalesViewController::incrementMode() {
    // One mode per note of the scale: the last wraps round to the first.
    const int modes = lastNoteOfScaleIndex_ + 1;
    const int mode = shared_.selection().currentMode() + 1;
    // With 7 notes, mode 6 plus one gives 7, which wraps to 0. With no notes, modes is 0 and the
    // result is always 0.
    setMode(modes <= 0 || mode >= modes ? 0 : mode);
}

void ScalesViewController::decrementMode() {
    const int modes = lastNoteOfScaleIndex_ + 1;
    const int mode = shared_.selection().currentMode() - 1;
    // Stepping below 0 goes to the last mode: from 0 with 7 notes it gives 6, and with no notes it
    // gives max(0, -1) = 0.
    setMode(mode < 0 ? std::max(0, modes - 1) : mode);
}

void ScalesViewController::setMode(int mode) {
    // A negative mode is clamped to 0. Playback stops because a run of the old mode no longer
    // matches the new layout.
    shared_.selection().setCurrentMode(std::max(0, mode));
    stopAllPlaying();
    displayMode();
    updateScaleValues();
}

// ---- Playing ----

void ScalesViewController::playButtonPushed() {
    if (currentScale_) {
        view_->model().playSelectedScale(*currentScale_, false);
    }
    // The button shows whether the model reports a run, not the click, so a click with no current
    // scale leaves it unlit.
    highlight(playButton_, view_->model().forwardScalesPlaying());
}

void ScalesViewController::reversePlayButtonPushed() {
    if (currentScale_) {
        view_->model().playSelectedScale(*currentScale_, true);
    }
    highlight(reversePlayButton_, view_->model().reverseScalesPlaying());
}

void ScalesViewController::endPlayingScale(bool reverse) {
    highlight(reverse ? reversePlayButton_ : playButton_, false);
    // In repeat mode, the end of an upward run starts a downward one and the reverse. The chain
    // ends only when stopAllPlaying clears repeat.
    if (shared_.selection().repeatMode()) {
        // The run turns round and goes back the other way, until stopped.
        if (reverse) {
            playButtonPushed();
        } else {
            reversePlayButtonPushed();
        }
    }
}

void ScalesViewController::toggleRepeat() {
    shared_.selection().setRepeatMode(!shared_.selection().repeatMode());
    highlight(repeatButton_, shared_.selection().repeatMode());
}

void ScalesViewController::stopButtonPushed() {
    stopAllPlaying();
}

void ScalesViewController::stopAllPlaying() {
    // Repeat is cleared first, so a completion that arrives after stopPlayScale finds repeat off
    // and starts no new run.
    shared_.selection().setRepeatMode(false);
    highlight(repeatButton_, false);
    highlight(playButton_, false);
    highlight(reversePlayButton_, false);
    FretboardModel& board = view_->model();
    board.refreshFretboard();
    board.stopPlayScale();
    // refreshFretboard clears the board, so the current position is drawn again afterwards.
    if (currentScale_) {
        board.showScalePositions(*currentScale_);
    }
}

void ScalesViewController::switchShowNotesMode() {
    Settings& settings = shared_.settings();
    // The notes mode cycles 0 → 1 → 2 → 0, and the button is lit for 1 and 2.
    settings.setShowNotesMode((settings.showNotesMode() + 1) % 3);
    updateShowNotesMode();
    highlight(showAllScaleNotesButton_, settings.showNotesMode() != 0);
    setFretboardDisplayMode(view_->model());
    showOrHideNotesForScale(view_->model());
    if (currentScale_) {
        view_->model().showScalePositions(*currentScale_);
    }
    // The menu's enabled states follow the new notes mode.
    configureMenuItemStatus();
}

void ScalesViewController::showOrHideNotes(FretboardModel& fretboard) {
    // Notes are drawn only when the scale type has an entry in the raw interval table and that
    // entry is set. Otherwise the fretboard is left as it is.
    if (const auto* definition =
            shared_.tables().scaleIntervalsBasicRaw().find(shared_.selection().scaleType())) {
        if (*definition) {
            fretboard.showButtonsScaleDef(shared_.currentKey(), **definition, true);
        }
    }
}

// ---- Fretboard reports ----

void ScalesViewController::moveCapoPositionFromFretboard(int fret, FretboardModel*) {
    // A capo move shifts the playable positions, so the whole layout is recomputed.
    shared_.setCapoPosition(fret);
    configureMenuItemStatus();
    updateScaleValues();
}

void ScalesViewController::updateAfterCapoMove(FretboardModel* fretboard) {
    // A null fretboard is ignored.
    if (fretboard) {
        showOrHideNotesForScale(*fretboard);
        if (currentScale_) {
            fretboard->showScalePositions(*currentScale_);
        }
    }
}

void ScalesViewController::updateSettings(SettingsViewController* controller) {
    MainViewController::updateSettings(controller);
}

// ---- Keys ----

void ScalesViewController::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Space:
        // Shift+Space plays down and Space plays up. The keys handled here return without reaching
        // the base class, and every other key goes on to it.
        if (event->modifiers() & Qt::ShiftModifier) {
            reversePlayButtonPushed();
        } else {
            playButtonPushed();
        }
        return;
    case Qt::Key_Escape:
        stopButtonPushed();
        return;
    default:
        MainViewController::keyPressEvent(event);
    }
}

// ---- Texts ----

QString ScalesViewController::scaleName() const {
    return scaleNameLabel_->text();
}
QString ScalesViewController::scaleNotes() const {
    return scaleNoteLabel_->text();
}
QString ScalesViewController::modeText() const {
    // isVisibleTo(this) checks visibility relative to this screen, so the text reads as empty
    // while modes are off, even when the screen itself is not shown.
    return modeLabel_->isVisibleTo(this) ? modeLabel_->text() : QString();
}
QString ScalesViewController::modeTextLocal() const {
    return modeLabelLocal_->isVisibleTo(this) ? modeLabelLocal_->text() : QString();
}

void ScalesViewController::highlight(QPushButton* button, bool on) {
    // A null button is skipped.
    if (button) {
        button->setChecked(on);
    }
}

} // namespace veltano
