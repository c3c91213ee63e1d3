/*
 * Shows one instrument's fretboard in a standalone window, with buttons that switch between a C
 * major chord voicing, the C major scale and a chord detective, plus controls for label mode and
 * orientation. The window is also the fretboard's controller: the view reports touches, capo
 * moves, strum requests and piano keys through the overridden calls, and the window updates the
 * shared settings, the board and the status line. `showing_` records which of the three modes is
 * current, so relabelling, reorienting and capo moves redraw the same thing. The view is owned
 * through `view_`, and the scroll area may also hold it, which is why the destructor takes it
 * back.
 */
#include "fretboard/FretboardDemoWindow.h"

#include "fretboard/FretboardView.h"
#include "fretboard/ScalePlaybackPacer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace veltano {

FretboardDemoWindow::FretboardDemoWindow(VeltanoSharedData& shared, const std::string& instrument,
                                         QWidget* parent)
    : QWidget(parent), shared_(shared) {
    setWindowTitle(QStringLiteral("Veltano-Fretboard"));
    view_ = std::make_unique<FretboardView>(shared, instrument);
    scroll_ = new QScrollArea(this);
    scroll_->setMinimumHeight(330);

    auto* chord = new QPushButton(tr("C Major Chord"), this);
    auto* scale = new QPushButton(tr("C Major Scale"), this);
    auto* play = new QPushButton(tr("Play Scale"), this);
    auto* detective = new QPushButton(tr("Chord Detective"), this);
    auto* labels = new QComboBox(this);
    labels->addItems(
        {tr("Blank, unused hidden"), tr("Blank"), tr("Chord or scale notes"), tr("All notes")});
    // Set before the connection below is made, so this starting choice does not reach the model
    // through the signal.
    labels->setCurrentIndex(1);
    auto* left = new QCheckBox(tr("Left-handed"), this);
    auto* flip = new QCheckBox(tr("Flipped"), this);
    // The boxes start from the shared settings and are also set before their connections, so no
    // reorient runs here.
    left->setChecked(shared.leftHandedNess());
    flip->setChecked(shared.flipGuitar());
    status_ = new QLabel(this);

    auto* controls = new QHBoxLayout;
    for (QWidget* w :
         std::initializer_list<QWidget*>{chord, scale, play, detective, labels, left, flip}) {
        controls->addWidget(w);
    }
    controls->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(scroll_);
    layout->addLayout(controls);
    layout->addWidget(status_);

    // Choosing a voicing strums it, as the chord screen does.
    connect(chord, &QPushButton::clicked, this, [this] {
        showChord();
        // Goes through this window's own playNotes, with kStrumStepMs (30 ms) between strings, so
        // the six strings of a guitar start at 0, 30, … 150 ms.
        playNotes(view_->model().selectedNotes(), false, &view_->model(), kStrumStepMs);
    });
    connect(scale, &QPushButton::clicked, this, [this] { showScale(); });
    connect(play, &QPushButton::clicked, this, [this] {
        showScale();
        const auto scales = cMajorScales();
        if (!scales.empty()) {
            // Plays the first position found; with none found the button only shows the scale.
            view_->model().playSelectedScale(scales.front(), false);
        }
    });
    connect(detective, &QPushButton::clicked, this, [this] { startDetective(); });
    connect(labels, &QComboBox::currentIndexChanged, this, [this](int mode) {
        view_->model().setClearFretboardMode(mode);
        // Detective mode is not Chord, so changing labels there switches to the scale and ends the
        // detective.
        showing_ == Showing::Chord ? showChord() : showScale();
    });
    connect(left, &QCheckBox::toggled, this, [this](bool on) {
        shared_.setLeftHandedNess(on);
        reorient();
    });
    connect(flip, &QCheckBox::toggled, this, [this](bool on) {
        shared_.setFlipGuitar(on);
        reorient();
    });

    view_->setViewControllerAndScrolView(this, scroll_);
    // The scale plays one note per pulse of the display timer.
    pacer_ = std::make_unique<ScalePlaybackPacer>(shared, view_->model(), [] { return false; });
    // The display timer is left running so the pacer gets its pulses.
    shared.pauseDisplayLink(false);
    resize(1280, 420);
    showChord();
}

FretboardDemoWindow::~FretboardDemoWindow() {
    // Dropped first because it was built on the view's model.
    pacer_.reset();
    // QScrollArea deletes a widget it still holds when the window's children are destroyed, after
    // `view_` has already deleted it, so the view is taken back here.
    if (scroll_->widget() == view_.get()) {
        scroll_->takeWidget();
    }
}

void FretboardDemoWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Scroll to what is shown once the scroll area knows its width.
    QTimer::singleShot(0, this, [this] { view_->model().resetOrigin(); });
}

std::vector<Scale> FretboardDemoWindow::cMajorScales() const {
    // The positions are laid out from the capo (-1: none).
    const int capo = view_->model().capoPosition();
    const auto model = view_->model().instrumentModel();
    // Both 0 and a negative capo become -1 here; a capo on fret 3 stays 3.
    return model->scalesForNoteName("C", "Major", capo > 0 ? capo : -1, model->numberOfStrings());
}

QString FretboardDemoWindow::statusText() const {
    return status_->text();
}

void FretboardDemoWindow::showChord() {
    showing_ = Showing::Chord;
    view_->model().setupNoteSelectionMode(false);
    const auto model = view_->model().instrumentModel();
    // Voicings are searched from the capo, as the chord screen does.
    const int capo = std::max(view_->model().capoPosition(), 0);
    const auto chords = model->chordsForNoteName("C", "Major", capo, model->numberOfStrings());
    // With no voicing found, the board and status keep what they had, but the origin is still
    // reset.
    if (chords && !chords->empty()) {
        view_->model().showFingerPositions(chords->front());
        status_->setText(tr("C Major, the easiest voicing"));
    }
    view_->model().resetOrigin();
}

void FretboardDemoWindow::showScale() {
    showing_ = Showing::Scale;
    view_->model().setupNoteSelectionMode(false);
    const auto scales = cMajorScales();
    if (!scales.empty()) {
        view_->model().showScalePositions(scales.front());
        status_->setText(tr("C Major scale, first position"));
    }
}

void FretboardDemoWindow::startDetective() {
    showing_ = Showing::Detective;
    keyboardNotes_.clear();
    // The keyboard list and the board's marks are both cleared, so the detective starts from
    // nothing.
    view_->model().setupNoteSelectionMode(true);
    view_->model().clearFretboardButtonStatus();
    status_->setText(tr("Chord Detective: touch the notes of a chord"));
}

void FretboardDemoWindow::reorient() {
    view_->model().setup();
    // Detective mode is not Scale, so rebuilding the neck leaves the detective and shows the
    // chord.
    showing_ == Showing::Scale ? showScale() : showChord();
}

void FretboardDemoWindow::selectedNoteOnFretboard(int, int) {
    if (showing_ != Showing::Detective) {
        return;
    }
    const auto model = view_->model().instrumentModel();
    // The chord is named from all notes selected on the board, not only the one just touched.
    const auto found = model->chordRecogniser(view_->model().selectedNotes());
    const std::string notes = model->selectedNoteText(view_->model().selectedNotes());
    status_->setText(
        QString::fromStdString(chordNameForArrayOfChords(found, shared_.theory()) + "   " + notes));
}

void FretboardDemoWindow::playNotes(const MutableIntArray& notes, bool reverse,
                                    FretboardModel* fretboard, int delayMs) {
    // The demo keeps no voicing of its own: `notes` are the fretboard's selected note numbers.
    const auto sound = fretboard->sound();
    if (!sound) {
        return;
    }
    const std::string& instrument = fretboard->instrument();
    // Clears the instrument's pending timers before the new strum is scheduled.
    sound->clearTimers(instrument);
    // Bounded by both, so six notes on a four-string neck play only strings 0 to 3.
    const int count = std::min(notes.arraySize(), fretboard->numberOfStrings());
    for (int i = 0; i < count; ++i) {
        // Reversed, with count 6, step i = 0 plays string 5 and i = 5 plays string 0.
        const int s = reverse ? count - 1 - i : i;
        const auto note = static_cast<int>(notes.intAtIndexWithIndex(s));
        if (note < 0) {
            continue; // a string not played
        }
        if (delayMs > 0) {
            // The delay follows the step i, not the string, so the first string sounded starts at
            // 0 ms in either direction.
            sound->scheduleNotetoBePlayed(
                instrument, NoteToBePlayed(note, s, fretboard->handle(), nullptr), i * delayMs);
        } else {
            sound->playSoundByNote(instrument, note);
            // Only the immediate path starts the string's vibration here; the scheduled note
            // carries the fretboard's handle instead.
            fretboard->strumString(s);
        }
        // The MIDI note is sent inside this loop, whether the sound was scheduled or played at
        // once.
        sound->playNoteToMidi(note);
    }
}

void FretboardDemoWindow::moveCapoPositionFromFretboard(int fret, FretboardModel*) {
    shared_.setCapoPosition(fret);
    // What is shown follows the capo; the detective starts again from it.
    switch (showing_) {
    case Showing::Chord:
        showChord();
        break;
    case Showing::Scale:
        showScale();
        break;
    case Showing::Detective:
        startDetective();
        break;
    }
    // Set after the redraw, so it replaces the status text the show call wrote.
    status_->setText(fret > 0 ? tr("Capo on fret %1").arg(fret) : tr("No capo"));
}

void FretboardDemoWindow::keyBoardKeyDown(PianoKey* key) {
    if (showing_ != Showing::Detective || !key) {
        return;
    }
    const int note = key->noteNumber();
    // Each key toggles: pressing 60, 64, 67 and then 64 again leaves {60, 67}.
    const auto it = std::find(keyboardNotes_.begin(), keyboardNotes_.end(), note);
    if (it == keyboardNotes_.end()) {
        keyboardNotes_.push_back(note);
    } else {
        keyboardNotes_.erase(it);
    }
    // Every mark is cleared and the kept notes are highlighted again, so a removed key loses its
    // mark.
    view_->model().clearKeyboardButtonStatus();
    const auto model = view_->model().instrumentModel();
    const auto found = model->chordRecogniserRaw(keyboardNotes_);
    // The lowest note marks the bass; the screen's own detective colours by the named root.
    const int bass = keyboardNotes_.empty()
                         ? 0
                         : *std::min_element(keyboardNotes_.begin(), keyboardNotes_.end());
    for (const int n : keyboardNotes_) {
        view_->model().highlightPianoKeyForNote(n, bass);
    }
    status_->setText(QString::fromStdString(chordNameForArrayOfChords(found, shared_.theory()) +
                                            "   " + model->selectedNoteText(keyboardNotes_)));
}

} // namespace veltano
