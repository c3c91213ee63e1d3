/*
 * Runs the settings popover, which edits a private copy of the settings rather than the settings
 * themselves. readCopies loads and clamps the stored values into copies_, showCopies puts them on
 * the toggles and seven-segment steppers, and each handler changes only the copy and its own
 * widget. okButtonPushed writes the whole copy back, sends the MIDI mode through the enableMidi
 * service when there is one, and retunes every player when the reference frequency changed. Cancel
 * writes nothing, and both paths end in commonClose, which tells the delegate before closing. Two
 * controls, the Fretlight link and root-note flashing, act through their services at once; Reset
 * All asks first in a window-modal box, then resets, rereads the copy and closes.
 */
#include "shell/SettingsViewController.h"

#include "core/PlayerRegistry.h"
#include "core/Settings.h"
#include "kit/SevenSegmentPanel.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace veltano {

namespace {
// Both the measures counter and the playback time in tenths of a second run from 1 to this value.
constexpr int kMaxCount = 99; // measures and playback tenths
// MIDI channels are numbered 1 to 16 here.
constexpr int kChannels = 16;

int wrapUp(int v, int top) {
    // Steps up and wraps at the top: wrapUp(99, 99) gives 1.
    return v >= top ? 1 : v + 1;
}
int wrapDown(int v, int top) {
    // Steps down and wraps at the bottom: wrapDown(1, 16) gives 16.
    return v <= 1 ? top : v - 1;
}
} // namespace

// The widgets of one stepper. The row layout is returned without a parent and must be added to a
// layout by the caller.
struct SettingsViewController::Stepper {
    QPushButton* less;
    SevenSegmentPanel* display;
    QPushButton* more;
    QHBoxLayout* row;
};

SettingsViewController::Stepper
SettingsViewController::makeStepper(QWidget* parent, const QString& name, int digits,
                                    const QString& unit, const QString& less, const QString& more) {
    // Builds the row as minus button, display, plus button, an optional unit caption, then a
    // stretch so the controls stay left.
    Stepper s{};
    s.row = new QHBoxLayout;
    s.less = makeStepButton(QStringLiteral("−"), less, parent);
    s.less->setObjectName(name + "Minus");
    s.more = makeStepButton(QStringLiteral("+"), more, parent);
    s.more->setObjectName(name + "Plus");
    s.display = new SevenSegmentPanel(parent);
    s.display->setObjectName(name + "Display");
    // Each digit takes 27 px plus a 4 px margin: 2 digits give 58 px and 4 digits give 112 px.
    s.display->setFixedSize(digits * 27 + 4, 42);
    s.display->setUpDigits(digits);
    s.row->addWidget(s.less);
    s.row->addWidget(s.display);
    s.row->addWidget(s.more);
    if (!unit.isEmpty()) {
        auto* label = new QLabel(unit, parent);
        label->setProperty("role", "caption");
        s.row->addWidget(label);
    }
    s.row->addStretch(1);
    return s;
}

SettingsViewController::SettingsViewController(Settings& settings, PlayerRegistry* players,
                                               SettingsServices services, HelpPages help,
                                               const QString& version, QWidget* parent)
    : GenericPopoverViewController(tr("Settings"), QStringLiteral("Settings"), std::move(help),
                                   parent),
      settings_(settings), players_(players), services_(std::move(services)) {
    setObjectName("Settings");
    auto* columns = new QHBoxLayout;
    columns->setSpacing(14);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    body()->addLayout(columns);

    // ---- Fretboard and chord search ----
    auto* fretboard = makeGroup(tr("FRETBOARD AND ADVANCED SETTINGS"), this);
    auto* toggles = new QGridLayout(fretboard);
    toggles->setSpacing(8);
    // Captures this to reach the member makeToggle. Each button is parented to its group and gets
    // an object name and a tooltip.
    auto toggle = [this](QWidget* group, const char* name, const QString& text,
                         const QString& tip) {
        QPushButton* b = makeToggle(text, group);
        b->setObjectName(name);
        b->setToolTip(tip);
        return b;
    };
    leftHanded_ = toggle(fretboard, "leftHanded", tr("LEFT-HANDED"),
                         tr("Mirror the fretboard for a left-handed player"));
    flip_ = toggle(fretboard, "flipFretboard", tr("FLIP FRETBOARD"),
                   tr("Show the lowest string at the top"));
    advanced_ = toggle(fretboard, "advanced", tr("ADVANCED CHORDS"),
                       tr("Offer the extended chord types (switches inversions on)"));
    inversions_ = toggle(fretboard, "showInversions", tr("SHOW INVERSIONS"),
                         tr("Include voicings with another chord tone in the bass"));
    rootless_ = toggle(fretboard, "rootlessVoicings", tr("ROOTLESS VOICINGS"),
                       tr("Extended chords may leave out the root where strings are too few"));
    mutedInner_ = toggle(fretboard, "mutedInnerStrings", tr("MUTED INNER STRINGS"),
                         tr("Six-string shapes may mute an inner string"));
    toggles->addWidget(leftHanded_, 0, 0);
    toggles->addWidget(flip_, 0, 1);
    toggles->addWidget(advanced_, 1, 0);
    toggles->addWidget(inversions_, 1, 1);
    toggles->addWidget(rootless_, 2, 0);
    toggles->addWidget(mutedInner_, 2, 1);
    left->addWidget(fretboard);

    auto* extras = new QHBoxLayout;
    auto* ukulele = makeGroup(tr("UKULELE G STRING"), this);
    auto* ukuleleRow = new QHBoxLayout(ukulele);
    lowG_ = toggle(ukulele, "lowG", tr("DROP BY 1 OCTAVE"),
                   tr("Tune the ukulele's G string an octave down (low G)"));
    ukuleleRow->addWidget(lowG_);
    extras->addWidget(ukulele);
    auto* fretlight = makeGroup(tr("FRETLIGHT"), this);
    auto* fretlightRow = new QHBoxLayout(fretlight);
    flash_ = toggle(fretlight, "flashRootNotes", tr("FLASH ROOT NOTES"),
                    tr("Flash the root notes on the Fretlight guitar"));
    fretlightRow->addWidget(flash_);
    link_ = toggle(fretlight, "fretlightLink", tr("FRETLIGHT LINK"),
                   tr("Search for a Fretlight guitar and connect to it"));
    // The link switch can be used only when the link service has a setEnabled callback, because
    // the switch acts through it at once.
    link_->setEnabled(static_cast<bool>(services_.fretlightLink.setEnabled));
    fretlightRow->addWidget(link_);
    extras->addWidget(fretlight);
    left->addLayout(extras);

    // ---- Scale playback ----
    auto* playback = makeGroup(tr("SCALE PLAYBACK TIME"), this);
    auto* playbackLayout = new QVBoxLayout(playback);
    // Playback is counted in tenths of a second, so "Faster" lowers the count: 5 means 0.5 s.
    Stepper time = makeStepper(playback, "playback", 2, tr("× 0.1 s"), tr("Faster"), tr("Slower"));
    playbackDisplay_ = time.display;
    playbackLayout->addLayout(time.row);
    auto* measures = makeGroup(tr("MEASURES/SCALE ADVANCE"), this);
    auto* measuresLayout = new QVBoxLayout(measures);
    Stepper bars = makeStepper(measures, "measures", 2, tr("measures"), tr("Fewer measures"),
                               tr("More measures"));
    measuresDisplay_ = bars.display;
    measuresLayout->addLayout(bars.row);
    auto* scaleRow = new QHBoxLayout;
    scaleRow->addWidget(playback);
    scaleRow->addWidget(measures);
    left->addLayout(scaleRow);
    left->addStretch(1);

    // ---- Reference pitch ----
    auto* reference = makeGroup(tr("REFERENCE FREQUENCY (Hz)"), this);
    auto* referenceLayout = new QVBoxLayout(reference);
    Stepper pitch = makeStepper(reference, "frequency", 4, tr("Hz"), tr("Lower by 0.5 Hz"),
                                tr("Raise by 0.5 Hz"));
    frequencyDisplay_ = pitch.display;
    frequencyDisplay_->setCursor(Qt::PointingHandCursor);
    frequencyDisplay_->setToolTip(tr("Click for 440 Hz"));
    // A click steps once; holding repeats the step every tenth of a second.
    for (QPushButton* b : {pitch.less, pitch.more}) {
        b->setAutoRepeat(true);
        b->setAutoRepeatDelay(kRepeatDelayMs);
        b->setAutoRepeatInterval(kRepeatIntervalMs);
    }
    referenceLayout->addLayout(pitch.row);
    auto* hint = new QLabel(tr("Hold − or + to sweep; click the display for 440 Hz."), reference);
    hint->setProperty("role", "caption");
    referenceLayout->addWidget(hint);
    right->addWidget(reference);

    // ---- MIDI ----
    auto* midi = makeGroup(tr("MIDI SETUP"), this);
    auto* midiLayout = new QGridLayout(midi);
    midiLayout->setHorizontalSpacing(8);
    midi_ = toggle(midi, "midiOutput", tr("MIDI OUTPUT"),
                   tr("Send the notes you play to MIDI devices"));
    network_ = toggle(midi, "midiNetwork", tr("NETWORK SESSION"),
                      tr("No network MIDI service exists on this system"));
    // The network toggle is always disabled. It still shows the stored midiUseNetwork, which OK
    // writes back unchanged.
    network_->setEnabled(false);
    auto* unavailable = new QLabel(tr("UNAVAILABLE"), midi);
    unavailable->setObjectName("networkUnavailable");
    unavailable->setProperty("role", "caption");
    auto* channelCaption = new QLabel(tr("CHANNEL"), midi);
    channelCaption->setProperty("role", "caption");
    Stepper channel =
        makeStepper(midi, "channel", 2, QString(), tr("Previous channel"), tr("Next channel"));
    channelDisplay_ = channel.display;
    midiLayout->addWidget(midi_, 0, 0);
    midiLayout->addWidget(channelCaption, 0, 1, Qt::AlignRight);
    midiLayout->addLayout(channel.row, 0, 2);
    midiLayout->addWidget(network_, 1, 0);
    midiLayout->addWidget(unavailable, 1, 1, 1, 2);
    right->addWidget(midi);

    auto* destinations = makeGroup(tr("MIDI DESTINATION"), this);
    auto* destinationsLayout = new QVBoxLayout(destinations);
    midiStatus_ = new QLabel(destinations);
    midiStatus_->setObjectName("midiStatus");
    midiStatus_->setProperty("role", "value");
    midiStatus_->setMinimumHeight(40);
    midiStatus_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    midiStatus_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    destinationsLayout->addWidget(midiStatus_);
    right->addWidget(destinations);
    right->addStretch(1);

    // ---- Closing ----
    QHBoxLayout* closing = addOkCancel();
    auto* reset = new QPushButton(tr("Reset All Settings…"), this);
    reset->setObjectName("resetAll");
    reset->setProperty("role", "cancel");
    reset->setToolTip(tr("Put every setting back to how it was on the first start"));
    version_ = new QLabel(tr("VERSION %1").arg(version), this);
    version_->setObjectName("version");
    version_->setProperty("role", "caption");
    // The reset button, a 12 px gap and the version label go in front of the OK and Cancel buttons
    // on the same row.
    closing->insertWidget(0, reset);
    closing->insertSpacing(1, 12);
    closing->insertWidget(2, version_);

    connect(leftHanded_, &QPushButton::clicked, this,
            &SettingsViewController::pressedLeftHandedButton);
    connect(flip_, &QPushButton::clicked, this,
            &SettingsViewController::pressedFretboardFlipButton);
    connect(advanced_, &QPushButton::clicked, this, &SettingsViewController::pressedAdvancedButton);
    connect(inversions_, &QPushButton::clicked, this,
            &SettingsViewController::pressedShowInversionButton);
    connect(rootless_, &QPushButton::clicked, this, &SettingsViewController::pressedRootlessButton);
    connect(mutedInner_, &QPushButton::clicked, this,
            &SettingsViewController::pressedMutedInnerButton);
    connect(lowG_, &QPushButton::clicked, this,
            &SettingsViewController::lowerUkeGStringButtonPushed);
    connect(midi_, &QPushButton::clicked, this, &SettingsViewController::pressedMidiButton);
    connect(flash_, &QPushButton::clicked, this,
            &SettingsViewController::flashRootNotesButtonPushed);
    connect(link_, &QPushButton::clicked, this, &SettingsViewController::pressedbluetoothButton);
    connect(time.less, &QPushButton::clicked, this,
            &SettingsViewController::decrementScaleIntervalPlaybackTime);
    connect(time.more, &QPushButton::clicked, this,
            &SettingsViewController::incrementScaleIntervalPlaybackTime);
    connect(bars.less, &QPushButton::clicked, this, &SettingsViewController::decrementMeasure);
    connect(bars.more, &QPushButton::clicked, this, &SettingsViewController::incrementMeasure);
    connect(pitch.less, &QPushButton::clicked, this, &SettingsViewController::decrementFreq);
    connect(pitch.more, &QPushButton::clicked, this, &SettingsViewController::incrementFreq);
    connect(frequencyDisplay_, &SevenSegmentPanel::clicked, this,
            &SettingsViewController::resetRefFrequency);
    connect(channel.less, &QPushButton::clicked, this, &SettingsViewController::reverseMidiChannel);
    connect(channel.more, &QPushButton::clicked, this, &SettingsViewController::advanceMidiChannel);
    connect(reset, &QPushButton::clicked, this, &SettingsViewController::resetAllSettingsPushed);

    // Reading must come first, because showCopies draws only what is in copies_.
    readCopies();
    showCopies();
}

void SettingsViewController::readCopies() {
    Copies c;
    // Clamping keeps stored values outside the counter ranges from reaching the displays and the
    // wrap logic: a stored 0 shows as 1.
    c.measuresPerScaleIncrement =
        std::clamp<int>(settings_.measuresPerScaleIncrement(), 1, kMaxCount);
    // The frequency is clamped into the same range the steppers wrap within, so the first step
    // starts from a value inside it.
    c.referenceFrequency =
        std::clamp(settings_.referenceFrequency(), kLowestFrequency, kHighestFrequency);
    c.flipGuitar = settings_.flipGuitar();
    c.leftHandedNess = settings_.leftHandedNess();
    c.advanced = settings_.advanced();
    c.showInversions = settings_.showInversions();
    c.rootlessVoicings = settings_.rootlessVoicings();
    c.mutedInnerStrings = settings_.mutedInnerStrings();
    c.midiMode = settings_.midiMode();
    // A channel stored outside 1 to 16 is pulled to the nearer end.
    c.midiChannel = std::clamp<int>(settings_.midiChannel(), 1, kChannels);
    c.flashFretlightRootNotes = settings_.flashFretlightRootNotes();
    c.lowGMode = settings_.lowGMode();
    c.scaleIntervalPlayback = std::clamp<int>(settings_.scaleIntervalPlayback(), 1, kMaxCount);
    c.midiUseNetwork = settings_.midiUseNetwork();
    // The whole copy is assigned at once, replacing any edits made since the last read.
    copies_ = c;
    // The link switch shows the link as it is, so that its first press does what it says.
    linkCopy_ = services_.fretlightLink.enabled && services_.fretlightLink.enabled();
}

void SettingsViewController::showCopies() {
    leftHanded_->setChecked(copies_.leftHandedNess);
    flip_->setChecked(copies_.flipGuitar);
    advanced_->setChecked(copies_.advanced);
    inversions_->setChecked(copies_.showInversions);
    rootless_->setChecked(copies_.rootlessVoicings);
    mutedInner_->setChecked(copies_.mutedInnerStrings);
    lowG_->setChecked(copies_.lowGMode);
    midi_->setChecked(copies_.midiMode);
    network_->setChecked(copies_.midiUseNetwork);
    flash_->setChecked(copies_.flashFretlightRootNotes);
    link_->setChecked(linkCopy_);
    measuresDisplay_->setDisplayValue(QString::number(copies_.measuresPerScaleIncrement));
    playbackDisplay_->setDisplayValue(QString::number(copies_.scaleIntervalPlayback));
    // The frequency is shown with one decimal, for example 440.0. updateMidiDisplay then fills the
    // channel display and the destination list.
    frequencyDisplay_->setDisplayValue(QString::number(copies_.referenceFrequency, 'f', 1));
    updateMidiDisplay();
}

// ---- Toggles: each flips its copy; nothing is stored before OK ----

void SettingsViewController::pressedLeftHandedButton() {
    // The check is set from the copy rather than left to the click, so the button always shows the
    // copy's state. The other toggles below follow the same pattern.
    copies_.leftHandedNess = !copies_.leftHandedNess;
    leftHanded_->setChecked(copies_.leftHandedNess);
}

void SettingsViewController::pressedFretboardFlipButton() {
    copies_.flipGuitar = !copies_.flipGuitar;
    flip_->setChecked(copies_.flipGuitar);
}

void SettingsViewController::pressedAdvancedButton() {
    copies_.advanced = !copies_.advanced;
    advanced_->setChecked(copies_.advanced);
    // Advanced chords come with their inversions; switching advanced off leaves them as they are.
    if (copies_.advanced && !copies_.showInversions) {
        copies_.showInversions = true;
        inversions_->setChecked(true);
    }
}

void SettingsViewController::pressedShowInversionButton() {
    copies_.showInversions = !copies_.showInversions;
    inversions_->setChecked(copies_.showInversions);
}

void SettingsViewController::pressedRootlessButton() {
    copies_.rootlessVoicings = !copies_.rootlessVoicings;
    rootless_->setChecked(copies_.rootlessVoicings);
}

void SettingsViewController::pressedMutedInnerButton() {
    copies_.mutedInnerStrings = !copies_.mutedInnerStrings;
    mutedInner_->setChecked(copies_.mutedInnerStrings);
}

void SettingsViewController::lowerUkeGStringButtonPushed() {
    copies_.lowGMode = !copies_.lowGMode;
    lowG_->setChecked(copies_.lowGMode);
}

void SettingsViewController::pressedMidiButton() {
    copies_.midiMode = !copies_.midiMode;
    midi_->setChecked(copies_.midiMode);
    // The channel colour and the destination list depend on the MIDI mode, so they are redrawn
    // with it.
    updateMidiDisplay();
}

// While the link status reads "Starting...", a press cancels the search: the status becomes "Not
// Connected." and the link goes off whatever the switch showed. Otherwise the switch flips. The
// new state goes to setEnabled at once, not on OK, and Cancel does not undo it.
void SettingsViewController::pressedbluetoothButton() {
    const FretlightLinkControls& link = services_.fretlightLink;
    if (link.status && link.status() == "Starting...") {
        if (link.setStatus) {
            link.setStatus("Not Connected.");
        }
        linkCopy_ = false;
    } else {
        linkCopy_ = !linkCopy_;
    }
    link_->setChecked(linkCopy_);
    if (link.setEnabled) {
        link.setEnabled(linkCopy_);
    }
}

void SettingsViewController::flashRootNotesButtonPushed() {
    copies_.flashFretlightRootNotes = !copies_.flashFretlightRootNotes;
    flash_->setChecked(copies_.flashFretlightRootNotes);
    // The guitar shows the change at once, whatever happens to the copy.
    if (services_.flashRootNotes) {
        services_.flashRootNotes(copies_.flashFretlightRootNotes);
    }
}

// ---- Steppers ----

void SettingsViewController::advanceMidiChannel() {
    // Channel 16 steps to 1; the display colour and destination list are redrawn with it.
    copies_.midiChannel = wrapUp(copies_.midiChannel, kChannels);
    updateMidiDisplay();
}

void SettingsViewController::reverseMidiChannel() {
    copies_.midiChannel = wrapDown(copies_.midiChannel, kChannels);
    updateMidiDisplay();
}

void SettingsViewController::incrementScaleIntervalPlaybackTime() {
    // 99 tenths steps up to 1, so the time wraps instead of stopping.
    copies_.scaleIntervalPlayback = wrapUp(copies_.scaleIntervalPlayback, kMaxCount);
    playbackDisplay_->setDisplayValue(QString::number(copies_.scaleIntervalPlayback));
}

void SettingsViewController::decrementScaleIntervalPlaybackTime() {
    copies_.scaleIntervalPlayback = wrapDown(copies_.scaleIntervalPlayback, kMaxCount);
    playbackDisplay_->setDisplayValue(QString::number(copies_.scaleIntervalPlayback));
}

void SettingsViewController::incrementMeasure() {
    copies_.measuresPerScaleIncrement = wrapUp(copies_.measuresPerScaleIncrement, kMaxCount);
    measuresDisplay_->setDisplayValue(QString::number(copies_.measuresPerScaleIncrement));
}

void SettingsViewController::decrementMeasure() {
    // 1 measure steps down to 99.
    copies_.measuresPerScaleIncrement = wrapDown(copies_.measuresPerScaleIncrement, kMaxCount);
    measuresDisplay_->setDisplayValue(QString::number(copies_.measuresPerScaleIncrement));
}

void SettingsViewController::incrementFreq() {
    changeFrequency(kFrequencyStep);
}

void SettingsViewController::decrementFreq() {
    changeFrequency(-kFrequencyStep);
}

// Wraps rather than clamps: a step past the highest frequency lands on the lowest, and one below
// the lowest lands on the highest.
void SettingsViewController::changeFrequency(float step) {
    float f = copies_.referenceFrequency + step;
    if (f > kHighestFrequency) {
        f = kLowestFrequency;
    } else if (f < kLowestFrequency) {
        f = kHighestFrequency;
    }
    copies_.referenceFrequency = f;
    // The display is redrawn with one decimal on every step, including each step of a held button.
    frequencyDisplay_->setDisplayValue(QString::number(f, 'f', 1));
}

void SettingsViewController::resetRefFrequency() {
    // A click on the display sets the standard frequency in the copy only; nothing is stored until
    // OK.
    copies_.referenceFrequency = kStandardFrequency;
    frequencyDisplay_->setDisplayValue(QString::number(kStandardFrequency, 'f', 1));
}

// ---- MIDI ----

void SettingsViewController::updateMidiDisplay() {
    // The channel number is redrawn whatever the mode. The display is blue while MIDI output is on
    // and red while it is off; off also clears the destination list.
    channelDisplay_->setDisplayValue(QString::number(copies_.midiChannel));
    if (copies_.midiMode) {
        channelDisplay_->setDisplayColours(SevenSegmentPanel::blue());
        updateMidiInterfaces();
    } else {
        channelDisplay_->setDisplayColours(SevenSegmentPanel::red());
        midiStatus_->clear();
    }
}

// Without a destinations service, or with an empty list, it shows "NONE AVAILABLE". Otherwise it
// shows each name in upper case on its own line, with a trailing newline.
void SettingsViewController::updateMidiInterfaces() {
    const std::vector<std::string> names =
        services_.midiDestinations ? services_.midiDestinations() : std::vector<std::string>{};
    if (names.empty()) {
        midiStatus_->setText(tr("NONE AVAILABLE"));
        return;
    }
    QString text;
    for (const std::string& name : names) {
        text += QString::fromStdString(name).toUpper() + QLatin1Char('\n');
    }
    midiStatus_->setText(text);
}

// ---- Closing ----

void SettingsViewController::retunePlayers(float hz) {
    // With no player registry, only the stored setting changes.
    if (!players_) {
        return;
    }
    for (const auto& player : players_->players()) {
        player->setReferenceFrequency(hz);
    }
}

void SettingsViewController::okButtonPushed() {
    const Copies& c = copies_;
    // The narrowing casts fit because the copies are kept in range: 1 to 99 for the int8 counters
    // and 1 to 16 for the uint8 channel.
    settings_.setMeasuresPerScaleIncrement(static_cast<std::int8_t>(c.measuresPerScaleIncrement));
    settings_.setScaleIntervalPlayback(static_cast<std::int8_t>(c.scaleIntervalPlayback));
    settings_.setFlashFretlightRootNotes(c.flashFretlightRootNotes);
    settings_.setLeftHandedNess(c.leftHandedNess);
    settings_.setAdvanced(c.advanced);
    settings_.setShowInversions(c.showInversions);
    settings_.setRootlessVoicings(c.rootlessVoicings);
    settings_.setMutedInnerStrings(c.mutedInnerStrings);
    // With an enableMidi service the mode goes to it instead of straight to the settings.
    if (services_.enableMidi) {
        services_.enableMidi(c.midiMode);
    } else {
        settings_.setMidiMode(c.midiMode);
    }
    settings_.setFlipGuitar(c.flipGuitar);
    settings_.setMidiUseNetwork(c.midiUseNetwork);
    settings_.setLowGMode(c.lowGMode);
    settings_.setMidiChannel(static_cast<std::uint8_t>(c.midiChannel));
    // Every player sounds at the new concert A, not only the current instrument's; players made
    // later read it from the settings.
    if (c.referenceFrequency != settings_.referenceFrequency()) {
        settings_.setReferenceFrequency(c.referenceFrequency);
        retunePlayers(c.referenceFrequency);
    }
    // Closes through the same path as Cancel, so the delegate is told on both.
    commonClose();
}

void SettingsViewController::cancelButtonPushed() {
    // Writes nothing. Link and flashing changes were already applied through their services and
    // stay as they are.
    commonClose();
}

void SettingsViewController::commonClose() {
    // The delegate is told before the popover closes, so it can read this controller while it is
    // still open.
    if (delegate_) {
        delegate_->updateSettings(this);
    }
    notifyOfClose();
}

void SettingsViewController::resetAllSettingsPushed() {
    // A second press brings the open question to the front instead of opening another.
    if (confirmation_) {
        confirmation_->raise();
        return;
    }
    confirmation_ = new QMessageBox(QMessageBox::Warning, tr("Reset All Settings"),
                                    tr("Put every setting back to how it was on the first start?"),
                                    QMessageBox::NoButton, this);
    confirmation_->setInformativeText(
        tr("Instrument choices, tunings and sound settings are reset too."));
    QPushButton* yes = confirmation_->addButton(tr("Reset"), QMessageBox::DestructiveRole);
    confirmation_->addButton(QMessageBox::Cancel);
    // Cancel is the default button, so pressing Enter does not reset anything.
    confirmation_->setDefaultButton(QMessageBox::Cancel);
    confirmation_->setAttribute(Qt::WA_DeleteOnClose);
    // Window-modal: the box blocks only the window it belongs to.
    confirmation_->setWindowModality(Qt::WindowModal);
    connect(confirmation_, &QMessageBox::buttonClicked, this, [this, yes](QAbstractButton* b) {
        if (b == yes) {
            // After the question has gone, so that closing the screen does not delete it mid-click.
            QMetaObject::invokeMethod(this, &SettingsViewController::resetEverything,
                                      Qt::QueuedConnection);
        }
    });
    confirmation_->open();
}

void SettingsViewController::resetEverything() {
    // The frequency and flashing state are saved before the reset, so that afterwards only what
    // actually changed is passed on.
    const float frequencyBefore = settings_.referenceFrequency();
    const bool flashingBefore = copies_.flashFretlightRootNotes;
    // With a resetAllSettings service, that service does the whole reset; the retune below runs
    // only on the fallback path.
    if (services_.resetAllSettings) {
        services_.resetAllSettings();
    } else {
        settings_.resetToDefaults();
        if (settings_.referenceFrequency() != frequencyBefore) {
            retunePlayers(settings_.referenceFrequency());
        }
    }
    if (services_.enableMidi) {
        services_.enableMidi(settings_.midiMode());
    }
    // The flash service is called only when the flashing state differs from the one before the
    // reset.
    if (services_.flashRootNotes && flashingBefore != settings_.flashFretlightRootNotes()) {
        services_.flashRootNotes(settings_.flashFretlightRootNotes());
    }
    // The copy is reread and redrawn from the reset settings. The popover then closes through
    // commonClose rather than OK, so nothing from the old copy is written back over the defaults.
    readCopies();
    showCopies();
    commonClose();
}

} // namespace veltano
