/*
 * Runs the comparison screen: two voicing wheels, a key picker and a second fretboard, laid out on
 * one page that scrolls up and down. Notifications from the pickers start one background voicing
 * search per instrument. Each result goes through apply, which stores the list, puts that
 * instrument's row back to 0 and sounds the first voicing through selectedNewChord. Instrument 1's
 * row lives in the shared selection and instrument 2's in selectedChord2_. currentChord1_ and
 * currentChord2_ keep the last voicing sounded, so display changes can draw it again.
 */
#include "comparison/ui/ComparisonViewController.h"
#include "core/NotificationNames.h"

#include "comparison/ui/ChordOnlyPickerControlView.h"
#include "comparison/ui/ComparisonChordPickerControlView.h"
#include "core/MenuController.h"
#include "core/VeltanoSharedData.h"
#include "fretboard/ChordView.h"
#include "fretboard/FretboardServices.h"
#include "fretboard/FretboardView.h"
#include "kit/PanelControls.h"
#include "platform/QtText.h"
#include "shell/InstrumentSelectionViewController.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace veltano {

ComparisonViewController::ComparisonViewController(VeltanoSharedData& shared, QWidget* parent)
    : MainViewController(shared, QStringLiteral("ComparisonVC"), QStringLiteral("Comparison"),
                         parent),
      search1_(shared.queues().chordCalc(), shared.queues().main()),
      search2_(shared.queues().chordCalc(), shared.queues().main()) {
    setObjectName(QStringLiteral("ComparisonScreen"));
    // If fretboardView2 gives no view, a new one is made for the second instrument and its model
    // is marked secondary.
    view2_ = fretboardView2(shared);
    if (!view2_) {
        view2_ = std::make_shared<FretboardView>(shared, shared.currentInstrument2());
        view2_->model().setSecondary(true);
    }
    buildPanel();
}

ComparisonViewController::~ComparisonViewController() {
    // view2_ is a shared pointer, so it is unhooked only while its model still points back to this
    // controller.
    if (view2_ && view2_->model().viewController() == this) {
        view2_->model().setViewController(nullptr);
    }
    // takeWidget keeps the scroll area, a child of this widget, from deleting the view that view2_
    // co-owns when the children are destroyed.
    if (scroll2_ && scroll2_->widget() == view2_.get()) {
        scroll2_->takeWidget();
    }
}

void ComparisonViewController::buildPanel() {
    scroll2_ = new QScrollArea(this);
    scroll2_->setObjectName(QStringLiteral("fretboardScroll2"));

    VeltanoSharedData* shared = &shared_;
    // Each call builds a temporary ChordView the size of the row, renders its pixmap at the device
    // ratio, and frees the view when it returns.
    auto diagram = [shared](const Chord& chord, QSize size, qreal ratio) {
        std::unique_ptr<ChordView> v(ChordView::initFretboardDiagWithChordAndTransform(
            *shared, QRect(QPoint(0, 0), size), chord, QTransform()));
        return v->pixmap(1.0, ratio);
    };
    // The QPointer makes a replay request that arrives after this controller is destroyed do
    // nothing.
    QPointer<ComparisonViewController> self(this);
    auto replay = [self](ChordOnlyPickerControlView* picker) {
        if (self) {
            self->replayCurrentSelection(picker);
        }
    };
    // Both wheels share the same diagram and replay callbacks; selectedChord tells them apart by
    // comparing the picker pointer with voicings1_ and voicings2_.
    voicings1_ = new ChordOnlyPickerControlView(
        ChordOnlyPickerControlView::Context{shared_.notifications(), diagram, replay}, this);
    voicings2_ = new ChordOnlyPickerControlView(
        ChordOnlyPickerControlView::Context{shared_.notifications(), diagram, replay}, this);
    keyPicker_ = new ComparisonChordPickerControlView(
        ComparisonChordPickerControlView::Context{
            {shared_.tables(), shared_.settings(), shared_.selection()},
            shared_.theory(),
            shared_.notifications()},
        this);

    tune1Button_ = makeButton(tr("Tune Strings"), tr("Retune the strings of instrument 1"), this);
    auto* group1 = new QGroupBox(tr("INSTRUMENT 1 CHORD PATTERN"), this);
    auto* layout1 = new QVBoxLayout(group1);
    layout1->addWidget(instrumentButton());
    layout1->addWidget(voicings1_, 1);
    layout1->addWidget(tune1Button_);

    chordLabel_ = new QLabel(this);
    chordLabel_->setObjectName(QStringLiteral("currentChordLabel"));
    chordLabel_->setAlignment(Qt::AlignCenter);
    QFont big = chordLabel_->font();
    big.setPointSizeF(big.pointSizeF() * 1.8);
    big.setBold(true);
    chordLabel_->setFont(big);
    auto* selection = new QGroupBox(tr("CHORD SELECTION"), this);
    auto* selectionLayout = new QVBoxLayout(selection);
    selectionLayout->addWidget(chordLabel_);
    selectionLayout->addWidget(keyPicker_, 1);

    instrument2Button_ =
        makeButton(QString(), tr("Choose the second instrument and its sound"), this);
    instrument2Button_->setObjectName(QStringLiteral("instrument2Button"));
    tune2Button_ = makeButton(tr("Tune Strings"), tr("Retune the strings of instrument 2"), this);
    capo2Button_ = makeButton(tr("Capo"), tr("Put the capo on instrument 2, or take it off"), this);
    auto* group2 = new QGroupBox(tr("INSTRUMENT 2 CHORD PATTERN"), this);
    auto* layout2 = new QVBoxLayout(group2);
    layout2->addWidget(instrument2Button_);
    layout2->addWidget(voicings2_, 1);
    auto* row2 = new QHBoxLayout;
    row2->addWidget(tune2Button_);
    row2->addWidget(capo2Button_);
    layout2->addLayout(row2);

    auto* panel = new QHBoxLayout;
    panel->addWidget(group1, 1);
    panel->addWidget(selection, 1);
    panel->addWidget(group2, 1);

    // Two necks and the panel between them are taller than a laptop's window: the three go on
    // one page that scrolls up and down, each neck keeping its height. The base put the first
    // neck at the top of the screen's column; it moves onto the page.
    auto* column = static_cast<QVBoxLayout*>(this->layout());
    column->removeWidget(scroll_);
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("comparisonPage"));
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(scroll_);
    pageLayout->addLayout(panel, 1);
    pageLayout->addWidget(scroll2_);
    pageScroll_ = new QScrollArea(this);
    pageScroll_->setObjectName(QStringLiteral("comparisonPageScroll"));
    // A resizable widget lets the page follow the viewport's width; each neck's own scroll area
    // does the sideways scrolling.
    pageScroll_->setWidgetResizable(true);
    pageScroll_->setFrameShape(QFrame::NoFrame);
    pageScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pageScroll_->setWidget(page);
    column->addWidget(pageScroll_, 1);

    // The buttons and the menu both call through this public function, and each caller checks that
    // it is set before calling it.
    openStringTuner = [this](bool second) {
        presentStringTuner(shared_.engines().engine(second ? shared_.currentInstrument2()
                                                           : shared_.currentInstrument()),
                           second ? view2_.get() : view_.get());
    };
    connect(instrument2Button_, &QPushButton::clicked, this, [this] { showInstrumentPopover2(); });
    connect(tune1Button_, &QPushButton::clicked, this, [this] {
        if (openStringTuner) {
            openStringTuner(false);
        }
    });
    connect(tune2Button_, &QPushButton::clicked, this, [this] {
        if (openStringTuner) {
            openStringTuner(true);
        }
    });
    // The capo button goes through processMenuItem, so it toggles the capo and its menu check mark
    // exactly as the menu item does.
    connect(capo2Button_, &QPushButton::clicked, this,
            [this] { processMenuItem(QStringLiteral("Instrument 2 Capo")); });
}

FretboardModel& ComparisonViewController::board(bool second) const {
    return second ? view2_->model() : view_->model();
}

// ---- Life cycle ----

void ComparisonViewController::screenWillAppear() {
    ToolScreen::screenWillAppear();
    // The list is cleared first so that showing the screen again does not register each handler
    // twice.
    observers().clear();
    QPointer<ComparisonViewController> self(this);
    auto& center = shared_.notifications();
    observers().push_back(center.addObserver(notify::kSelectedNewKey, [self](const Notification&) {
        if (self) {
            self->selectedNewKey();
        }
    }));
    observers().push_back(
        center.addObserver(notify::kSelectedNewChord, [self](const Notification& n) {
            if (!self) {
                return;
            }
            // any_cast on a pointer into n.object gives null when the object holds no
            // ChordOnlyPickerControlView*. This is how the key picker's post, which has no object,
            // reaches selectedNewChord(nullptr) and sounds both instruments.
            const auto* picker = std::any_cast<ChordOnlyPickerControlView*>(&n.object);
            self->selectedNewChord(picker ? *picker : nullptr);
        }));
    refresh();
    MenuController::shared().setMenuData(
        {{"Fretboard", {"Chord Fingering", "Instrument 2 Capo", "String Tuning Instrument 2"}}});
    configureMenuItemStatus();
    MenuController::shared().updateMenus();
}

void ComparisonViewController::screenWillDisappear() {
    // Pending searches are cancelled on leaving the screen, so their results are not applied to
    // the hidden wheels.
    search1_.cancel();
    search2_.cancel();
    if (instrumentPopover2_) {
        instrumentPopover2_->cancel();
    }
    view2_->model().setupNoteSelectionMode(false);
    if (view2_->model().viewController() == this) {
        view2_->model().setViewController(nullptr);
    }
    MainViewController::screenWillDisappear();
}

void ComparisonViewController::refresh() {
    FretboardModel& one = view_->model();
    FretboardModel& two = view2_->model();
    // Each board gets a new instrument only when it differs from the current one.
    if (one.instrument() != shared_.currentInstrument()) {
        one.setInstrument(shared_.currentInstrument());
    }
    if (two.instrument() != shared_.currentInstrument2()) {
        two.setInstrument(shared_.currentInstrument2());
    }
    view_->setViewControllerAndScrolView(this, scroll_);
    view2_->setViewControllerAndScrolView(this, scroll2_);
    // Each neck's scroll area is fixed at the view's height plus a horizontal bar's height. For
    // example, a 300-pixel view with a 15-pixel bar gives 315, so the neck never shrinks and the
    // page scrolls instead.
    const int bar = scroll_->horizontalScrollBar()->sizeHint().height();
    scroll_->setFixedHeight(view_->height() + bar);
    scroll2_->setFixedHeight(view2_->height() + bar);
    one.setupNoteSelectionMode(false);
    // Both instruments search again; each result later puts its wheel on row 0 and sounds it.
    search(false);
    search(true);
    keyPicker_->refresh();
    updateShowNotesMode();
    one.moveCapo(shared_.capoPosition());
    two.moveCapo(shared_.selection().capoPosition2());
    setFretboardDisplayMode(one);
    setFretboardDisplayMode(two);
    updateLabels();
}

void ComparisonViewController::updateLabels() {
    updateNavBar();
    instrumentButton()->setText(tr("Instrument 1: %1").arg(qs(shared_.currentInstrument())));
    instrument2Button_->setText(tr("Instrument 2: %1").arg(qs(shared_.currentInstrument2())));
    // The label is the key, a space and the chord type; key "C" with type "m7" shows "C m7".
    chordLabel_->setText(qs(shared_.currentKey() + " " + shared_.chordType()));
}

bool ComparisonViewController::processMenuItem(const QString& item) {
    if (item == QLatin1String("Change Instrument 2")) {
        showInstrumentPopover2();
        return true;
    }
    if (item == QLatin1String("String Tuning Instrument 2")) {
        if (openStringTuner) {
            openStringTuner(true);
        }
        return true;
    }
    if (item == QLatin1String("Instrument 2 Capo")) {
        // toggleCapo(nullopt) toggles the capo without naming a fret, and the check mark then
        // copies whether the capo is now shown.
        view2_->model().toggleCapo(std::nullopt);
        MenuController::shared().setCheckedForCategory("Fretboard", "Instrument 2 Capo",
                                                       view2_->model().capoVisible());
        return true;
    }
    if (item == QLatin1String("Fretboard Notes")) {
        switchShowNotesMode();
        return true;
    }
    if (item == QLatin1String("Chord Fingering")) {
        // The default handling runs first. Then each instrument that has sounded a chord has it
        // drawn again under the new fingering setting; an instrument with no chord yet is left as
        // it is.
        processMenuItemDefault(item);
        if (currentChord1_) {
            showChordOnFretboard(view_->model(), *currentChord1_);
        }
        if (currentChord2_) {
            showChordOnFretboard(view2_->model(), *currentChord2_);
        }
        return true;
    }
    return processMenuItemDefault(item);
}

// ---- Voicings ----

void ComparisonViewController::updateChordValues() {
    // std::exchange reads and clears the mark in one step. Only the first request for instrument 1
    // after instrument 2's capo moved is skipped; later requests search again.
    if (std::exchange(capo2Moved_, false)) {
        return;
    }
    search(false);
}

void ComparisonViewController::updateChordValues2() {
    search(true);
}

void ComparisonViewController::search(bool second) {
    // Every input is read into a local on the main thread, so the background task works with the
    // key, type, capo and string count as they stood when the search began.
    const std::string instrument =
        second ? shared_.currentInstrument2() : shared_.currentInstrument();
    const auto model = shared_.engines().engine(instrument);
    const std::string key = shared_.currentKey();
    const std::string type = shared_.chordType();
    // A negative capo position is raised to 0 for the search.
    const int capo =
        std::max(0, second ? shared_.selection().capoPosition2() : shared_.capoPosition());
    const int strings = model->numberOfStrings();
    (second ? search2_ : search1_)
        .run<std::vector<Chord>>(
            [=] {
                auto list = model->chordsForNoteName(key, type, capo, strings);
                // A missing list becomes an empty vector, so the wheel empties and selectedChord
                // finds no chord to sound.
                return list ? *list : std::vector<Chord>{};
            },
            [this, second](std::vector<Chord> voicings) { apply(second, std::move(voicings)); });
}

void ComparisonViewController::apply(bool second, std::vector<Chord> voicings) {
    ChordOnlyPickerControlView* picker = second ? voicings2_ : voicings1_;
    FretboardModel& fretboard = board(second);
    (second ? chordArray2_ : chordArray1_) = voicings;
    // Both rows go back to 0 to match setVoicings, which puts the wheel on row 0.
    if (second) {
        selectedChord2_ = 0;
        fretboard.updateFretboardButtonText();
    } else {
        shared_.selection().setCurrentlySelectedChord(0);
    }
    picker->setVoicings(std::move(voicings));
    fretboard.clearFretboardButtonStatus();
    showOrHideNotes(fretboard);
    // setVoicings notifies nobody, so this call is what sounds and shows row 0 of the new list.
    selectedNewChord(picker);
}

void ComparisonViewController::selectedNewKey() {
    // Both rows go to 0 before the searches. updateChordValues skips instrument 1's search if
    // capo2Moved_ is still set.
    shared_.selection().setCurrentlySelectedChord(0);
    selectedChord2_ = 0;
    updateChordValues();
    updateChordValues2();
    updateLabels();
}

void ComparisonViewController::selectedNewChord(ChordOnlyPickerControlView* picker) {
    if (picker) {
        // Each voicing wheel has a single column, so component 0 holds its row.
        selectedChord(picker->selectedRowInComponent(0), picker);
    } else {
        // The key picker's band: both instruments sound again.
        selectedChord(voicings1_->selectedRowInComponent(0), voicings1_);
        selectedChord(voicings2_->selectedRowInComponent(0), voicings2_);
    }
    updateLabels();
}

void ComparisonViewController::selectedChord(int row, ChordOnlyPickerControlView* picker) {
    const bool second = picker == voicings2_;
    // Any picker other than the two voicing wheels is ignored, and nothing is stored.
    if (!second && picker != voicings1_) {
        return;
    }
    // The row is stored before the voicing is looked up, so a row with no voicing is still
    // recorded while the last chord stays sounding.
    if (second) {
        selectedChord2_ = row;
    } else {
        shared_.selection().setCurrentlySelectedChord(row);
    }
    const auto chord = picker->chordAt(row);
    if (!chord) {
        return; // no voicing: nothing sounds and the last chord stays
    }
    (second ? currentChord2_ : currentChord1_) = *chord;
    FretboardModel& fretboard = board(second);
    // The voicing is played on its own board and then drawn on it.
    playNotes(chord->notes(), false, &fretboard, kStrumDelayMs);
    showChordOnFretboard(fretboard, *chord);
}

void ComparisonViewController::replayCurrentSelection(ChordOnlyPickerControlView* picker) {
    // A null picker does nothing here, whereas selectedNewChord treats null as "replay both".
    if (picker) {
        selectedChord(picker->selectedRowInComponent(0), picker);
    }
}

void ComparisonViewController::showOrHideNotes(FretboardModel& fretboard) {
    MainViewController::showOrHideNotes(fretboard);
}

// ---- Instruments ----

void ComparisonViewController::showInstrumentPopover2() {
    // A second press while the popover is open closes it instead of opening another. The QPointer
    // turns null once the popover is destroyed, so the next press opens a new one.
    if (instrumentPopover2_) {
        instrumentPopover2_->cancel();
        return;
    }
    auto* panel = new InstrumentSelectionViewController(shared_.catalog(), shared_.tables(),
                                                        shared_.selection(), shared_.settings(),
                                                        &shared_.players(), helpPages());
    panel->setDelegate(this);
    panel->setFretboardAndSecondary(view2_.get(), true);
    instrumentPopover2_ = Popover::present(panel, instrument2Button_);
}

void ComparisonViewController::instrumentSelected(const std::string& name, FretboardView* fretboard,
                                                  bool second) {
    if (!second) {
        // Instrument 1 is handled by the base class, followed only by a label update.
        MainViewController::instrumentSelected(name, fretboard, second);
        updateLabels();
        return;
    }
    // Only a real change clears the old instrument's sound timers and stores the new name.
    // Choosing the same instrument still reruns the tuning check, the board update and the search
    // below.
    if (name != shared_.currentInstrument2()) {
        if (auto sound = view2_->model().sound()) {
            sound->clearTimers(view2_->model().instrument());
        }
        shared_.settings().setCurrentInstrument2(name);
        shared_.setCurrentInstrument2(name);
    }
    // Instrument 2's retuning is its own: it follows that instrument's engine, not instrument 1.
    const auto model = shared_.engines().engine(shared_.currentInstrument2());
    bool retuned = false;
    // The flag ORs the modifiers of strings 0 through 11. Once it is true, || skips the remaining
    // calls.
    for (int s = 0; s < 12; ++s) {
        retuned = retuned || model->stringNoteModifierForString(s) != 0;
    }
    shared_.selection().setAlternateTuning2(retuned);
    view2_->model().updateInContext(this, shared_.currentInstrument2());
    view2_->setViewControllerAndScrolView(this, scroll2_);
    // This uses the same height rule as refresh: the view's height plus a horizontal bar's height.
    scroll2_->setFixedHeight(view2_->height() +
                             scroll2_->horizontalScrollBar()->sizeHint().height());
    // The capo is placed again because updateInContext has just rebuilt the board for the
    // instrument.
    view2_->model().moveCapo(shared_.selection().capoPosition2());
    updateChordValues2();
    updateLabels();
}

void ComparisonViewController::instrumentSelectionCancelled() {}

// ---- Capo, tuning, display ----

void ComparisonViewController::moveCapoPositionFromFretboard(int fret, FretboardModel* fretboard) {
    if (fretboard == &view2_->model()) {
        shared_.setCapoPosition2(fret);
        // The search runs before the mark is set, so it is not affected by it. The mark then skips
        // the instrument-1 request that follows. If no such request comes, the posted task clears
        // it on the next turn of the main queue.
        updateChordValues2();
        // A capo dragged there asks nothing more: the mark ends with this turn of the queue.
        capo2Moved_ = true;
        QPointer<ComparisonViewController> self(this);
        shared_.queues().main().post([self] {
            if (self) {
                self->capo2Moved_ = false;
            }
        });
    } else {
        shared_.setCapoPosition(fret);
        updateChordValues();
    }
    configureMenuItemStatus();
    MenuController::shared().setCheckedForCategory("Fretboard", "Instrument 2 Capo",
                                                   view2_->model().capoVisible());
}

// A null board leaves the notes as they are.
void ComparisonViewController::updateAfterCapoMove(FretboardModel* fretboard) {
    if (fretboard) {
        showOrHideNotes(*fretboard);
    }
}

void ComparisonViewController::stringsRetuned(FretboardView* fretboard, bool modified) {
    // Instrument 2's path records its tuning flag and searches without calling
    // saveStringNoteModifiers; only instrument 1's path saves the modifiers through engine().
    if (fretboard == view2_.get()) {
        view2_->model().updateFretboardButtonText();
        shared_.selection().setAlternateTuning2(modified);
        updateChordValues2();
        return;
    }
    view_->model().updateFretboardButtonText();
    engine()->saveStringNoteModifiers();
    shared_.selection().setAlternateTuning(modified);
    updateChordValues();
}

void ComparisonViewController::switchShowNotesMode() {
    MainViewController::switchShowNotesMode();
    // After the base call, the second board's display mode and notes are set here, and then both
    // remembered chords are drawn again so they follow the new mode.
    setFretboardDisplayMode(view2_->model());
    showOrHideNotes(view2_->model());
    if (currentChord1_) {
        showChordOnFretboard(view_->model(), *currentChord1_);
    }
    if (currentChord2_) {
        showChordOnFretboard(view2_->model(), *currentChord2_);
    }
}

void ComparisonViewController::updateSettings(SettingsViewController* controller) {
    // The chord-type list is dropped before the base applies the settings, so the next use builds
    // it from the new settings. The second board then runs setup.
    keyPicker_->changedInstrument();
    MainViewController::updateSettings(controller);
    view2_->model().setup();
}

QString ComparisonViewController::chordLabel() const {
    return chordLabel_->text();
}

} // namespace veltano
