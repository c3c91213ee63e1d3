/*
 * Builds and drives the note finder screen: a key and scale picker, a row of colour-coded degree
 * buttons with their degree labels, quick-choice buttons and the key and scale-notes labels below
 * the fretboard. Each change of key, scale type, capo or shown degrees ends in updateNotes. It
 * rebuilds the scale's notes, lays them on the buttons through assignButtons, links each filled
 * button to a scale position in reference_, and hands the result to the fretboard model. show_
 * holds one shown flag per button, and every button's checked look is reset from it on each
 * update. The flags are loaded from the settings when the screen appears and written back as a
 * bitmask before it disappears.
 */
#include "notefinder/ui/NoteFinderViewController.h"
#include "core/NotificationNames.h"

#include "core/MenuController.h"
#include "core/VeltanoSharedData.h"
#include "fretboard/FretboardView.h"
#include "kit/PanelControls.h"
#include "kit/Theme.h"
#include "notefinder/ui/ScaleAndKeyOnlyPickerView.h"
#include "platform/QtText.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>

namespace veltano {

namespace {

/// The palette colour of each degree button, root first.
const char* const kButtonColours[] = {
    "rootNoteColour",   "brownNoteColour",     "selectedFretboardButtonColour",
    "purpleNoteColour", "alternateNoteColour", "amberNoteColour",
    "greyNoteColour"};

/// The number of a degree text ("♭3" → 3, "♯11" → 11); 0 when it has none.
int degreeNumber(const std::string& text) {
    // Only the first run of digits is read: text before it is skipped and the first non-digit
    // after it ends the read, so "♭3" gives 3, "♯11" gives 11 and "3(9)" gives 3.
    int n = 0;
    bool digits = false;
    for (const char c : text) {
        if (std::isdigit(static_cast<unsigned char>(c))) {
            n = n * 10 + (c - '0');
            digits = true;
            // Reading stops once the value passes 99, so at most three digits are taken and a long
            // run cannot overflow.
            if (n > 99) {
                break;
            }
        } else if (digits) {
            break;
        }
    }
    return n;
}

} // namespace

NoteFinderViewController::NoteFinderViewController(VeltanoSharedData& shared, QWidget* parent)
    : MainViewController(shared, QStringLiteral("NoteFinderVC"), QStringLiteral("Note Finder"),
                         parent) {
    setObjectName(QStringLiteral("NoteFinderScreen"));
    // The panel is built once here; its texts, links and flags are filled in when screenWillAppear
    // runs refresh and, through it, updateNotes.
    buildPanel();
}

void NoteFinderViewController::buildPanel() {
    picker_ = new ScaleAndKeyOnlyPickerView(
        ScaleAndKeyOnlyPickerView::Context{
            {shared_.tables(), shared_.settings(), shared_.selection()},
            shared_.notifications(),
            shared_.queues().main(),
            {},
            {}},
        this);

    auto* selection = new QGroupBox(tr("KEY AND SCALE SELECTION"), this);
    auto* selectionLayout = new QVBoxLayout(selection);
    selectionLayout->addWidget(picker_, 1);

    auto* relative = new QGroupBox(tr("RELATIVE NOTE DISPLAY"), this);
    auto* degrees = new QGridLayout(relative);
    // Button k stands for degree k+1 (0 is the root). Its tag and object name count from
    // kFirstButtonTag, while its label's name counts from 0, so degreeButton1070 sits over
    // degreeLabel0.
    for (int k = 0; k < kButtons; ++k) {
        auto* b = new QPushButton(relative);
        b->setCheckable(true);
        b->setObjectName(QStringLiteral("degreeButton%1").arg(k + kFirstButtonTag));
        b->setProperty("tag", k + kFirstButtonTag);
        b->setMinimumSize(64, 52);
        b->setFocusPolicy(Qt::TabFocus);
        QFont f = b->font();
        f.setPointSizeF(f.pointSizeF() * 1.4);
        f.setBold(true);
        b->setFont(f);
        const QColor c = Theme::named(QString::fromLatin1(kButtonColours[k]));
        // A shown degree glows in its colour; a hidden one keeps only a rim of it.
        b->setStyleSheet(
            QStringLiteral("QPushButton { background-color: rgba(%1,%2,%3,45); color: #d8d8dc; "
                           "border: 2px solid rgba(%1,%2,%3,160); border-radius: 8px; }"
                           "QPushButton:checked { background-color: rgb(%1,%2,%3); color: white; "
                           "border: 2px solid rgb(%1,%2,%3); }"
                           "QPushButton:disabled { background-color: transparent; "
                           "border: 1px dashed rgba(255,255,255,40); }")
                .arg(c.red())
                .arg(c.green())
                .arg(c.blue()));
        auto* label = new QLabel(relative);
        label->setAlignment(Qt::AlignCenter);
        label->setObjectName(QStringLiteral("degreeLabel%1").arg(k));
        // Row 0 holds the buttons and row 1 the degree text under each one, in the same column.
        degrees->addWidget(b, 0, k);
        degrees->addWidget(label, 1, k);
        degreeButtons_[static_cast<std::size_t>(k)] = b;
        degreeLabels_[static_cast<std::size_t>(k)] = label;
        b->setToolTip(tr("Show or hide this degree of the scale on the neck"));
        // k is captured by value, so each button toggles its own flag.
        connect(b, &QPushButton::clicked, this, [this, k] { viewButtonSelected(k); });
    }

    auto* quick = new QGroupBox(tr("QUICK SELECTION"), this);
    coreButton_ = makeButton(tr("Core"), tr("Show the root, third and fifth only"), quick);
    allButton_ = makeButton(tr("SHOW ALL"), tr("Show or hide every degree but the root"), quick);
    majorButton_ = makeButton(tr("Major"), tr("The major scale of the key"), quick);
    minorButton_ = makeButton(tr("Minor"), tr("The minor scale of the key"), quick);
    displayModeButton_ =
        makeButton(tr("Notes / Degrees"), tr("Name the notes on the neck, or number their degrees"),
                   quick, true);
    auto* quickLayout = new QGridLayout(quick);
    quickLayout->addWidget(coreButton_, 0, 0);
    quickLayout->addWidget(allButton_, 0, 1);
    quickLayout->addWidget(majorButton_, 1, 0);
    quickLayout->addWidget(minorButton_, 1, 1);
    // The display mode toggle spans both columns of the third row.
    quickLayout->addWidget(displayModeButton_, 2, 0, 1, 2);

    keyLabel_ = new QLabel(this);
    keyLabel_->setObjectName(QStringLiteral("keyLabel"));
    QFont big = keyLabel_->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    keyLabel_->setFont(big);
    scaleNotesLabel_ = new QLabel(this);
    scaleNotesLabel_->setObjectName(QStringLiteral("scaleNotesLabel"));
    scaleNotesLabel_->setWordWrap(true);
    QFont detail = scaleNotesLabel_->font();
    detail.setPointSizeF(detail.pointSizeF() * 1.2);
    scaleNotesLabel_->setFont(detail);
    auto* scaleBox = new QGroupBox(tr("SCALE"), this);
    auto* names = new QVBoxLayout(scaleBox);
    names->addWidget(instrumentButton());
    names->addWidget(keyLabel_);
    names->addWidget(scaleNotesLabel_);
    names->addStretch();

    auto* middle = new QVBoxLayout;
    middle->addWidget(relative);
    middle->addWidget(quick);
    middle->addStretch();

    auto* panel = new QHBoxLayout;
    // The three boxes share the width in the ratio 4:5:3.
    panel->addWidget(selection, 4);
    panel->addLayout(middle, 5);
    panel->addWidget(scaleBox, 3);

    // The base put the fretboard's scroll area at the top of the screen's column.
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    // The cast relies on the base having installed a QVBoxLayout; the panel goes below the
    // fretboard with stretch 1.
    layout->addLayout(panel, 1);

    connect(coreButton_, &QPushButton::clicked, this, [this] { coreButtonSelected(); });
    connect(allButton_, &QPushButton::clicked, this, [this] { allViewButtonSelected(); });
    connect(majorButton_, &QPushButton::clicked, this, [this] { majorButtonPushed(); });
    connect(minorButton_, &QPushButton::clicked, this, [this] { minorButtonPushed(); });
    connect(displayModeButton_, &QPushButton::clicked, this, [this] { changeNoteDisplayMode(); });
}

// ---- Life cycle ----

void NoteFinderViewController::screenWillAppear() {
    ToolScreen::screenWillAppear();
    // Clearing first keeps a screen that appears twice from holding two observers of the key
    // change.
    observers().clear();
    QPointer<NoteFinderViewController> self(this);
    observers().push_back(
        shared_.notifications().addObserver(notify::kSelectedNewKey, [self](const Notification&) {
            if (self) {
                self->selectedNewKey();
            }
        }));
    // The flags must be restored before refresh, because its updateNotes draws the neck from them.
    restoreMapFromSettings();
    refresh();
    MenuController::shared().setMenuData({{"Fretboard", {"Show Notes/Position"}}});
    configureMenuItemStatus();
    MenuController::shared().updateMenus();
}

void NoteFinderViewController::screenWillDisappear() {
    // The flags are saved before show_ is cleared below. In the other order the settings would get
    // 0, which restoreMapFromSettings turns back into the root alone.
    shared_.settings().setNoteFinderMap(calculateMapInt());
    // With every flag off, updateNotes hides each degree on the neck before the board is cleared.
    show_.fill(false);
    updateNotes();
    FretboardModel& board = view_->model();
    board.clearNoteFinderLine();
    if (auto light = board.fretlightIfOn()) {
        light->clearAndSend();
    }
    board.showFindNotes(NoteFinderNotes());
    board.setupNoteSelectionMode(false);
    MainViewController::screenWillDisappear();
}

void NoteFinderViewController::refresh() {
    FretboardModel& board = view_->model();
    view_->setViewControllerAndScrolView(this, scroll_);
    // The height is the board plus a horizontal scroll bar, so the bar does not cover the board.
    scroll_->setFixedHeight(view_->height() + scroll_->horizontalScrollBar()->sizeHint().height());
    const std::string instrument = shared_.currentInstrument();
    if (board.instrument() != instrument) {
        board.setInstrument(instrument);
    }
    board.setupNoteSelectionMode(true);
    picker_->refresh();
    board.moveCapo(shared_.capoPosition());
    updateNavBar();
    shared_.setShowChordFingering(false);
    // The toggle follows the stored setting, which changeNoteDisplayMode flips.
    displayModeButton_->setChecked(shared_.settings().showNoteFinderInterval());
    updateNotes();
}

bool NoteFinderViewController::processMenuItem(const QString& item) {
    if (item == QLatin1String("Show Notes/Position")) {
        changeNoteDisplayMode();
        return true;
    }
    if (item == QLatin1String("Fretboard Notes")) {
        return true; // the degree buttons say what the neck shows here
    }
    return processMenuItemDefault(item);
}

// ---- Notes ----

void NoteFinderViewController::updateNotes() {
    const auto model = engine();
    const std::string key = shared_.currentKey();
    const std::string type = shared_.selection().scaleType();
    scaleDefinition_ = model->scaleDefinitionForKey(key, type);
    notes_ = model->noteFinderNotesInt(model->noteNumberForString(key), scaleDefinition_);

    std::vector<std::pair<std::string, std::string>> scale;
    // The pairs are (degree text, note name) in scale order. assignButtons may drop or merge some,
    // so a button index need not equal a note index.
    for (int i = 0; i < notes_.notes().count(); ++i) {
        scale.emplace_back(notes_.degreeName(i), notes_.noteName(i));
    }
    const ButtonLayout layout = assignButtons(scale);
    buttonDegrees_ = layout.degrees;
    buttonNames_ = layout.names;
    // Every link is reset, then rebuilt below from only the buttons that got a note.
    reference_.fill(-1);

    for (int i = 0; i < kButtons; ++i) {
        NoteFinderNotes::setReference(i, -1);
        NoteFinderNotes::showForIndex(i, false);
    }
    // next counts the filled buttons from left to right: with buttons 0, 2, 3 and 4 filled, they
    // stand for positions 0, 1, 2 and 3.
    int next = 0;
    for (int k = 0; k < kButtons; ++k) {
        QPushButton* b = degreeButtons_[static_cast<std::size_t>(k)];
        const std::string& name = buttonNames_[static_cast<std::size_t>(k)];
        // An empty button is disabled and keeps reference -1, so it can be neither drawn on the
        // neck nor shown as checked.
        if (name.empty()) {
            b->setText({});
            b->setEnabled(false);
        } else {
            b->setText(qs(name));
            b->setEnabled(true);
            reference_[static_cast<std::size_t>(k)] = next;
            // The scale position `next` is drawn in button k's colour.
            NoteFinderNotes::setReference(next, k);
            ++next;
        }
        degreeLabels_[static_cast<std::size_t>(k)]->setText(
            qs(buttonDegrees_[static_cast<std::size_t>(k)]));
    }

    keyLabel_->setText(qs(key + " " + type));
    const auto scaleNotes = model->scaleNotesOfKey(key, type);
    std::string text;
    // The names are joined with two spaces and no trailing gap: {C, D, E} gives "C  D  E".
    for (std::size_t i = 0; i < scaleNotes.size(); ++i) {
        text += scaleNotes[i] + (i + 1 < scaleNotes.size() ? "  " : "");
    }
    scaleNotesLabel_->setText(qs(text));
    // Both of these read reference_ and show_, so they must follow the linking loop above.
    setNoteViewFlags();
    updateButtonHighlights();
    view_->model().showFindNotes(notes_);
}

NoteFinderViewController::ButtonLayout NoteFinderViewController::assignButtons(
    const std::vector<std::pair<std::string, std::string>>& notes) {
    ButtonLayout out;
    // Only the first kButtons notes are considered; any further notes get no button.
    const int count = std::min(kButtons, static_cast<int>(notes.size()));
    for (int i = 0; i < count; ++i) {
        const auto& [degree, name] = notes[static_cast<std::size_t>(i)];
        const int d = degreeNumber(degree);
        if (d <= 0) {
            continue; // no degree: no button stands for it
        }
        // A degree number past the last button falls on the last one.
        auto k = static_cast<std::size_t>(std::min(d - 1, kButtons - 1));
        // Trace for degrees 1, ♭3, 3, 5: 1 goes to button 0 and ♭3 to button 2. 3 finds button 2
        // taken and button 3 free, so it takes button 3. 5 goes to button 4.
        if (!out.degrees[k].empty()) {
            // The seventh note, or one with no button left, only renames the one it shares.
            if (i == kButtons - 1 || k + 1 >= static_cast<std::size_t>(kButtons) ||
                !out.degrees[k + 1].empty()) {
                // Only the name is replaced; the degree text stays that of the first note on the
                // button.
                out.names[k] = name;
                continue;
            }
            ++k;
        }
        out.degrees[k] = degree;
        out.names[k] = name;
    }
    return out;
}

void NoteFinderViewController::setNoteViewFlags() {
    for (int k = 0; k < kButtons; ++k) {
        // Buttons without a scale position are skipped; their flag stays in show_ but draws
        // nothing.
        const int r = reference_[static_cast<std::size_t>(k)];
        if (r >= 0) {
            NoteFinderNotes::showForIndex(r, show_[static_cast<std::size_t>(k)]);
        }
    }
}

void NoteFinderViewController::updateButtonHighlights() {
    for (int k = 0; k < kButtons; ++k) {
        // Checkable buttons toggle themselves on a click; this resets each one from show_, so the
        // look always matches the flags.
        degreeButtons_[static_cast<std::size_t>(k)]->setChecked(
            show_[static_cast<std::size_t>(k)] && reference_[static_cast<std::size_t>(k)] >= 0);
    }
}

void NoteFinderViewController::selectedNewKey() {
    updateNotes();
}

void NoteFinderViewController::showOrHideNotes(FretboardModel& fretboard) {
    // Only this screen's own board is given the notes; any other board passed in is left alone.
    if (&fretboard == &view_->model()) {
        fretboard.showFindNotes(notes_);
    }
}

// ---- Buttons ----

void NoteFinderViewController::viewButtonSelected(int k) {
    // Indices outside the buttons are ignored.
    if (k < 0 || k >= kButtons) {
        return;
    }
    show_[static_cast<std::size_t>(k)] = !show_[static_cast<std::size_t>(k)];
    updateNotes();
}

void NoteFinderViewController::coreButtonSelected() {
    // This shows buttons 0, 2 and 4, the root, third and fifth, and the map saved from it is 1 + 4
    // + 16 = 21. allOn_ and the SHOW ALL text are left as they were.
    show_ = {true, false, true, false, true, false, false};
    updateNotes();
}

void NoteFinderViewController::allViewButtonSelected() {
    allOn_ = !allOn_;
    allButton_->setText(allOn_ ? tr("HIDE ALL") : tr("SHOW ALL"));
    // The root stays shown whichever way SHOW ALL goes.
    show_[0] = true;
    for (int k = 1; k < kButtons; ++k) {
        show_[static_cast<std::size_t>(k)] = allOn_;
    }
    updateNotes();
}

void NoteFinderViewController::majorButtonPushed() {
    chooseScaleType(shared_.tr("Major"));
}

void NoteFinderViewController::minorButtonPushed() {
    chooseScaleType(shared_.tr("Minor"));
}

void NoteFinderViewController::chooseScaleType(const std::string& type) {
    shared_.selection().setScaleType(type);
    // The picker is refreshed so it shows the type chosen here; then the buttons are laid out for
    // that type.
    picker_->refresh();
    updateNotes();
}

void NoteFinderViewController::changeNoteDisplayMode() {
    Settings& settings = shared_.settings();
    settings.setShowNoteFinderInterval(!settings.showNoteFinderInterval());
    // Resetting the button matters when the change comes from the menu rather than a click on it.
    displayModeButton_->setChecked(settings.showNoteFinderInterval());
    // Only the labels on the neck change, so the notes are redrawn without a new button layout.
    view_->model().showFindNotes(notes_);
}

// ---- Show flags ----

int NoteFinderViewController::calculateMapInt() const {
    // Bit k holds button k: the root and fifth alone give 1 + 16 = 17, and every flag set gives (1
    // << kButtons) - 1.
    int map = 0;
    for (int k = 0; k < kButtons; ++k) {
        if (show_[static_cast<std::size_t>(k)]) {
            map |= 1 << k;
        }
    }
    return map;
}

void NoteFinderViewController::restoreMapFromSettings() {
    int map = shared_.settings().noteFinderMap();
    // Both 0 and 1 become the root alone. A value with bit 0 clear but other bits set, such as 4,
    // is kept and shows only button 2.
    if (map <= 1 || map >= (1 << kButtons)) {
        map = 1; // a first start (or a value no screen wrote) shows the root alone
    }
    for (int k = 0; k < kButtons; ++k) {
        show_[static_cast<std::size_t>(k)] = (map & (1 << k)) != 0;
    }
    // The button reads HIDE ALL only when every bit is set, for example 127 with seven buttons.
    allOn_ = map == (1 << kButtons) - 1;
    allButton_->setText(allOn_ ? tr("HIDE ALL") : tr("SHOW ALL"));
}

// ---- Fretboard reports ----

void NoteFinderViewController::moveCapoPositionFromFretboard(int fret, FretboardModel*) {
    // The layout is not redone here; updateAfterCapoMove does that.
    shared_.setCapoPosition(fret);
    configureMenuItemStatus();
}

void NoteFinderViewController::updateAfterCapoMove(FretboardModel*) {
    updateNotes();
}

QString NoteFinderViewController::keyText() const {
    // This returns the label as updateNotes last set it: the key and scale type joined by a space.
    return keyLabel_->text();
}
QString NoteFinderViewController::scaleNotesText() const {
    return scaleNotesLabel_->text();
}

} // namespace veltano
