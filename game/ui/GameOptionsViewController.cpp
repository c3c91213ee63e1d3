/*
 * The fretboard game's options popover: it builds three steppers (key, start note, maximum fret)
 * and four toggles, seeds them from Settings and the current key, and shows the result in labels
 * and checked states. Key, start note and toggles live in members until OK, which writes them to
 * Settings and hands the key to the delegate; Cancel writes none of them. The maximum fret is the
 * exception: each step is written to Settings straight away, so Cancel leaves it changed. Both OK
 * and Cancel close the popover.
 */
#include "game/ui/GameOptionsViewController.h"

#include "core/BundleTables.h"
#include "core/Selection.h"
#include "core/Settings.h"
#include "theory/InstrumentToolsModel.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace veltano {

namespace {

// Makes a centred bold label of the given point size, tagged with the dynamic property role=value
// and held at least 120 pixels wide whatever text it shows.
QLabel* valueLabel(QWidget* parent, const QString& name, qreal size) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setProperty("role", "value");
    label->setAlignment(Qt::AlignCenter);
    label->setMinimumWidth(120);
    QFont f = label->font();
    f.setPointSizeF(size);
    f.setBold(true);
    label->setFont(f);
    return label;
}

/// A row of a stepper: minus, the value, plus.
QGroupBox* stepper(const QString& caption, QWidget* parent, QPushButton*& minus, QLabel* value,
                   QPushButton*& plus, const QString& minusTip, const QString& plusTip) {
    // The minus and plus buttons come back through the reference parameters so the caller can
    // connect them; the value label, made elsewhere, is moved into the group, and its stretch of 1
    // gives it the row's spare width.
    auto* group = GenericPopoverViewController::makeGroup(caption, parent);
    auto* row = new QHBoxLayout(group);
    minus = GenericPopoverViewController::makeStepButton(QStringLiteral("‹"), minusTip, group);
    plus = GenericPopoverViewController::makeStepButton(QStringLiteral("›"), plusTip, group);
    value->setParent(group);
    row->addWidget(minus);
    row->addWidget(value, 1);
    row->addWidget(plus);
    return group;
}

} // namespace

GameOptionsViewController::GameOptionsViewController(const BundleTables& tables, Settings& settings,
                                                     const Selection& selection,
                                                     const InstrumentToolsModel& model,
                                                     HelpPages help, QWidget* parent)
    : GenericPopoverViewController(tr("Game Options"), QStringLiteral("gameOptions"),
                                   std::move(help), parent),
      settings_(settings), model_(model), noteNames_(tables.noteNamesAll()),
      chordType_(tr("Major").toStdString()) {
    setObjectName(QStringLiteral("GameOptions"));

    keyLabel_ = valueLabel(this, QStringLiteral("primaryChordLabel"), 22);
    startNoteLabel_ = valueLabel(this, QStringLiteral("startNoteLabel"), 18);
    maxFretLabel_ = valueLabel(this, QStringLiteral("maxFretLabel"), 18);
    // These buttons stay local: after the connects below nothing else reaches them.
    QPushButton *rewindKey, *advanceKey, *rewindStart, *advanceStart, *lowerFret, *advanceFret;
    auto* keyGroup = stepper(tr("KEY SELECTION"), this, rewindKey, keyLabel_, advanceKey,
                             tr("Previous key"), tr("Next key"));
    auto* startGroup = stepper(tr("START NOTE SELECTION"), this, rewindStart, startNoteLabel_,
                               advanceStart, tr("The buttons start a semitone lower"),
                               tr("The buttons start a semitone higher"));
    auto* fretGroup =
        stepper(tr("MAXIMUM FRET"), this, lowerFret, maxFretLabel_, advanceFret,
                tr("Ask no higher than one fret lower"), tr("Ask up to one fret higher"));

    auto* global = makeGroup(tr("GLOBAL GAME OPTIONS"), this);
    noteRaceButton_ = makeToggle(tr("Note Race"), global);
    noteRaceButton_->setToolTip(tr("Find the named note on every string, against the clock"));
    sharpFlatButton_ = makeToggle(tr("Sharps and Flats"), global);
    sharpFlatButton_->setToolTip(tr("Name altered notes with both their names on the neck"));
    auto* globalLayout = new QVBoxLayout(global);
    globalLayout->addWidget(noteRaceButton_);
    globalLayout->addWidget(sharpFlatButton_);

    auto* standard = makeGroup(tr("STANDARD FRETBOARD GAME OPTIONS"), this);
    limitButton_ = makeToggle(tr("Limit to Scale"), standard);
    limitButton_->setToolTip(tr("Ask only the notes of the key's major scale"));
    oneHandedButton_ = makeToggle(tr("One-Handed Mode"), standard);
    oneHandedButton_->setToolTip(tr("Keep the note buttons close together"));
    auto* standardLayout = new QVBoxLayout(standard);
    standardLayout->addWidget(limitButton_);
    standardLayout->addWidget(oneHandedButton_);

    // Key and start note share row 0, the maximum fret sits alone in row 1, and the toggles' group
    // spans both columns in row 2.
    auto* grid = new QGridLayout;
    grid->addWidget(keyGroup, 0, 0);
    grid->addWidget(startGroup, 0, 1);
    grid->addWidget(fretGroup, 1, 0);
    auto* others = makeGroup(tr("OTHER OPTIONS"), this);
    auto* othersLayout = new QHBoxLayout(others);
    othersLayout->addWidget(global);
    othersLayout->addWidget(standard);
    grid->addWidget(others, 2, 0, 1, 2);
    body()->addLayout(grid);
    addOkCancel();

    connect(advanceKey, &QPushButton::clicked, this,
            &GameOptionsViewController::advanceNoteButtonPushed);
    connect(rewindKey, &QPushButton::clicked, this,
            &GameOptionsViewController::rewindNoteButtonPushed);
    connect(advanceStart, &QPushButton::clicked, this,
            &GameOptionsViewController::advanceStartNoteButtonPushed);
    connect(rewindStart, &QPushButton::clicked, this,
            &GameOptionsViewController::rewindStartNoteButtonPushed);
    connect(advanceFret, &QPushButton::clicked, this,
            &GameOptionsViewController::advanceMaxFretButtonPushed);
    connect(lowerFret, &QPushButton::clicked, this,
            &GameOptionsViewController::lowerMaxFretButtonPushed);
    connect(noteRaceButton_, &QPushButton::clicked, this,
            &GameOptionsViewController::noteRaceModePushed);
    connect(limitButton_, &QPushButton::clicked, this,
            &GameOptionsViewController::limitToScaleButtonPushed);
    connect(oneHandedButton_, &QPushButton::clicked, this,
            &GameOptionsViewController::oneHandedModeButtonPushed);
    connect(sharpFlatButton_, &QPushButton::clicked, this,
            &GameOptionsViewController::showSharpFlatButtonPushed);

    noteRaceMode_ = settings_.noteRaceMode();
    // The start note steppers wrap within 0 to 11, so a stored value outside that range is pulled
    // in first; a stored 14, for example, becomes 11.
    startNoteOffset_ =
        std::clamp(static_cast<int>(settings_.fretboardGameStartNoteOffset()), 0, 11);
    showSharpFlatNotes_ = settings_.showSharpFlatNotes();
    limitToScale_ = settings_.limitToScaleForFretboardGame();
    oneHandedMode_ = settings_.groupFretboardGameButtons();
    // A key the list lacks starts the stepper on its first entry.
    const auto it = std::find(noteNames_.begin(), noteNames_.end(), selection.currentKey());
    // A key found at index 3 starts noteCounter_ at 3; one the list lacks starts it at 0.
    noteCounter_ = it == noteNames_.end() ? 0 : static_cast<int>(it - noteNames_.begin());
    // updateNote sets key_ and then respells the start note in that key, so it must run before
    // anything that reads key_.
    updateNote();
    showMaxFret();
    showSwitches();
}

void GameOptionsViewController::updateNote() {
    // An empty name list gives an empty key rather than indexing past the end.
    key_ = noteNames_.empty() ? std::string() : noteNames_[static_cast<std::size_t>(noteCounter_)];
    keyLabel_->setText(
        (QString::fromStdString(key_) + "\n" + QString::fromStdString(chordType_)).toUpper());
    updateStartNote();
}

void GameOptionsViewController::updateStartNote() {
    // The buttons' first note is string 0's reference note raised by the offset and reduced to a
    // pitch class; with reference 40 and offset 10 it is pitchClass(50).
    const int base =
        InstrumentToolsModel::pitchClass(startNoteOffset_ + model_.actualStringReferenceNote(0));
    // The same pitch is spelled by the key name, which is why a key change also calls this.
    startNote_ = model_.realNoteNameForKeyName(base, key_);
    startNoteLabel_->setText(QString::fromStdString(startNote_).toUpper());
}

void GameOptionsViewController::showMaxFret() {
    maxFretLabel_->setText(QString::number(settings_.maxFretForGame()));
}

void GameOptionsViewController::showSwitches() {
    noteRaceButton_->setChecked(noteRaceMode_);
    limitButton_->setChecked(limitToScale_);
    oneHandedButton_->setChecked(oneHandedMode_);
    sharpFlatButton_->setChecked(showSharpFlatNotes_);
}

void GameOptionsViewController::advanceNoteButtonPushed() {
    const int count = static_cast<int>(noteNames_.size());
    // With no names there is nothing to step through, and skipping the modulo keeps it from
    // dividing by zero.
    if (count > 0) {
        noteCounter_ = (noteCounter_ + 1) % count;
    }
    updateNote();
}

void GameOptionsViewController::rewindNoteButtonPushed() {
    const int count = static_cast<int>(noteNames_.size());
    if (count > 0) {
        // Adding count before subtracting keeps the value non-negative: from 0 it wraps to count -
        // 1.
        noteCounter_ = (noteCounter_ + count - 1) % count;
    }
    updateNote();
}

void GameOptionsViewController::advanceStartNoteButtonPushed() {
    startNoteOffset_ = (startNoteOffset_ + 1) % 12;
    updateStartNote();
}

void GameOptionsViewController::rewindStartNoteButtonPushed() {
    // Stepping down from 0 wraps to 11, matching the advance step's modulo 12.
    startNoteOffset_ = startNoteOffset_ == 0 ? 11 : startNoteOffset_ - 1;
    updateStartNote();
}

void GameOptionsViewController::advanceMaxFretButtonPushed() {
    // A step that would leave the allowed range is dropped, but the label is still redrawn from
    // Settings.
    const int fret = settings_.maxFretForGame() + 1;
    if (fret >= kLowestMaxFret && fret <= kHighestMaxFret) {
        settings_.setMaxFretForGame(static_cast<std::int8_t>(fret));
    }
    showMaxFret();
}

void GameOptionsViewController::lowerMaxFretButtonPushed() {
    const int fret = settings_.maxFretForGame() - 1;
    if (fret >= kLowestMaxFret && fret <= kHighestMaxFret) {
        settings_.setMaxFretForGame(static_cast<std::int8_t>(fret));
    }
    showMaxFret();
}

void GameOptionsViewController::noteRaceModePushed() {
    // Each toggle flips its member and then redraws all four checked states from the members, so a
    // button shows the stored flag and not the toggle the click made.
    noteRaceMode_ = !noteRaceMode_;
    showSwitches();
}

void GameOptionsViewController::limitToScaleButtonPushed() {
    limitToScale_ = !limitToScale_;
    showSwitches();
}

void GameOptionsViewController::oneHandedModeButtonPushed() {
    oneHandedMode_ = !oneHandedMode_;
    showSwitches();
}

void GameOptionsViewController::showSharpFlatButtonPushed() {
    showSharpFlatNotes_ = !showSharpFlatNotes_;
    showSwitches();
}

void GameOptionsViewController::okButtonPushed() {
    // Settings are written only when a delegate is set, and all before updateGameOptions, so the
    // delegate reads the new values when it reacts to the key; without a delegate the popover just
    // closes.
    if (delegate_) {
        settings_.setLimitToScaleForFretboardGame(limitToScale_);
        settings_.setShowSharpFlatNotes(showSharpFlatNotes_);
        settings_.setGroupFretboardGameButtons(oneHandedMode_);
        settings_.setFretboardGameStartNoteOffset(startNoteOffset_);
        settings_.setNoteRaceMode(noteRaceMode_);
        delegate_->updateGameOptions(key_);
    }
    notifyOfClose();
}

void GameOptionsViewController::cancelButtonPushed() {
    // The local toggles, offset and key are dropped here; the delegate only learns that the key
    // change was called off.
    if (delegate_) {
        delegate_->keyChangeCancelled();
    }
    notifyOfClose();
}

} // namespace veltano
