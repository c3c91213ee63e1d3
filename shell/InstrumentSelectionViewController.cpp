/*
 * Builds the instrument popover's four groups (instrument, wood, fret width, sound) and holds the
 * edited values in members until OK. The visible instrument names and the material names are read
 * once at construction; instrumentIndex_ and fretMaterialCounter_ index those lists and wrap when
 * stepped. setInstrument loads a record into the controls and enables groups by whether any
 * instrument exists and whether it is the piano. okButtonPushed writes the edits to the catalog,
 * applies the effects to the matching player when a registry exists, and reports to the delegate.
 */
#include "shell/InstrumentSelectionViewController.h"

#include "core/BundleTables.h"
#include "core/InstrumentCatalog.h"
#include "core/PlayerRegistry.h"
#include "core/Selection.h"
#include "core/Settings.h"
#include "fretboard/FretboardArt.h"
#include "fretboard/FretboardView.h"
#include "kit/IconCache.h"
#include "kit/SevenSegmentPanel.h"
#include "kit/Theme.h"
#include "kit/ValueDial.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace veltano {

namespace {
constexpr int kPictureSize = 112;     // px
constexpr QSize kSwatchSize{132, 30}; // px
constexpr const char* kPiano = "Piano";

QString upper(const std::string& s) {
    return QString::fromStdString(s).toUpper();
}

/// A strip of the material's wood with two fret wires, as the material button shows it.
QPixmap woodSwatch(const std::string& material, qreal dpr) {
    // The pixmap is made dpr times larger and tagged with that ratio, so the 132 × 30 swatch draws
    // sharp on high-density screens.
    QPixmap pm(kSwatchSize * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(QPointF(0, 0), QSizeF(kSwatchSize));
    QPainterPath clip;
    clip.addRoundedRect(r, 4, 4);
    // Clipping to a rounded rectangle of radius 4 keeps the wood, the shading and the wires inside
    // rounded corners.
    p.setClipPath(clip);
    FretboardArt::paintWoodPiece(p, r, material, 0, r.width(), dpr);
    FretboardArt::paintBoardShading(p, r);
    // Two 3 px wires at 30% and 78% of the width, that is at about x 39.6 and 103 on the 132 px
    // swatch.
    for (const double x : {r.width() * 0.3, r.width() * 0.78}) {
        FretboardArt::paintFretWire(p, QRectF(x, 0, 3, r.height()), false);
    }
    return pm;
}
} // namespace

InstrumentSelectionViewController::InstrumentSelectionViewController(
    InstrumentCatalog& catalog, const BundleTables& tables, const Selection& selection,
    const Settings& settings, PlayerRegistry* players, HelpPages help, QWidget* parent)
    : GenericPopoverViewController(tr("Instrument"), QStringLiteral("Instrument Selection"),
                                   std::move(help), parent),
      catalog_(catalog), tables_(tables), selection_(selection), settings_(settings),
      players_(players) {
    setObjectName("InstrumentSelection");

    // ---- The instrument ----
    auto* instrumentGroup = makeGroup(tr("INSTRUMENT SELECTION"), this);
    auto* instrumentLayout = new QVBoxLayout(instrumentGroup);
    auto* pictureRow = new QHBoxLayout;
    auto* rewind = makeStepButton(QStringLiteral("‹"), tr("Previous instrument"), instrumentGroup);
    rewind->setObjectName("rewindInstrument");
    auto* advance = makeStepButton(QStringLiteral("›"), tr("Next instrument"), instrumentGroup);
    advance->setObjectName("advanceInstrument");
    picture_ = new QLabel(instrumentGroup);
    picture_->setObjectName("instrumentPicture");
    picture_->setFixedSize(kPictureSize, kPictureSize);
    picture_->setAlignment(Qt::AlignCenter);
    pictureRow->addWidget(rewind);
    pictureRow->addStretch(1);
    pictureRow->addWidget(picture_);
    pictureRow->addStretch(1);
    pictureRow->addWidget(advance);
    instrumentLayout->addLayout(pictureRow);
    name_ = new QLabel(instrumentGroup);
    name_->setObjectName("instrumentName");
    name_->setProperty("role", "value");
    name_->setAlignment(Qt::AlignCenter);
    instrumentLayout->addWidget(name_);
    body()->addWidget(instrumentGroup);

    // ---- The wood ----
    auto* materialGroup = makeGroup(tr("FRETBOARD MATERIAL SELECTION"), this);
    materialGroup_ = materialGroup;
    auto* materialRow = new QHBoxLayout(materialGroup);
    auto* rewindMaterial =
        makeStepButton(QStringLiteral("‹"), tr("Previous material"), materialGroup);
    rewindMaterial->setObjectName("rewindMaterial");
    auto* advanceMaterial = makeStepButton(QStringLiteral("›"), tr("Next material"), materialGroup);
    advanceMaterial->setObjectName("advanceMaterial");
    materialButton_ = new QPushButton(materialGroup);
    materialButton_->setObjectName("materialButton");
    materialButton_->setToolTip(tr("Next material"));
    materialButton_->setIconSize(kSwatchSize);
    materialButton_->setStyleSheet(QStringLiteral("text-align: left; padding: 3px 8px;"));
    materialRow->addWidget(rewindMaterial);
    materialRow->addWidget(materialButton_, 1);
    materialRow->addWidget(advanceMaterial);
    body()->addWidget(materialGroup);

    // ---- How much neck shows ----
    auto* widthGroup = makeGroup(tr("FRET WIDTH"), this);
    widthGroup_ = widthGroup;
    auto* widthRow = new QHBoxLayout(widthGroup);
    auto* narrower = makeStepButton(QStringLiteral("−"), tr("Narrower"), widthGroup);
    narrower->setObjectName("decrementWidth");
    auto* wider = makeStepButton(QStringLiteral("+"), tr("Wider"), widthGroup);
    wider->setObjectName("incrementWidth");
    widthDisplay_ = new SevenSegmentPanel(widthGroup);
    widthDisplay_->setObjectName("widthDisplay");
    widthDisplay_->setFixedSize(56, 42);
    widthDisplay_->setUpDigits(2);
    widthLabel_ = new QLabel(widthGroup);
    widthLabel_->setObjectName("widthLabel");
    widthLabel_->setProperty("role", "caption");
    widthRow->addWidget(narrower);
    widthRow->addWidget(widthDisplay_);
    widthRow->addWidget(wider);
    widthRow->addSpacing(6);
    widthRow->addWidget(widthLabel_, 1);
    body()->addWidget(widthGroup);

    // ---- The sound ----
    auto* soundGroup = makeGroup(tr("INSTRUMENT SOUND SELECTION"), this);
    soundGroup_ = soundGroup;
    auto* soundLayout = new QVBoxLayout(soundGroup);
    auto* dials = new QHBoxLayout;
    reverb_ = new ValueDial(tr("Reverb"), soundGroup);
    reverb_->setObjectName("reverb");
    distortion_ = new ValueDial(tr("Distortion"), soundGroup);
    distortion_->setObjectName("distortion");
    dials->addWidget(reverb_);
    dials->addWidget(distortion_);
    soundLayout->addLayout(dials);
    pianoButton_ = makeToggle(tr("PIANO SOUND"), soundGroup);
    pianoButton_->setObjectName("pianoSound");
    pianoButton_->setToolTip(tr("Play this instrument's notes with the piano"));
    soundLayout->addWidget(pianoButton_);
    body()->addWidget(soundGroup);
    addOkCancel();

    connect(advance, &QPushButton::clicked, this,
            &InstrumentSelectionViewController::advanceInstrument);
    connect(rewind, &QPushButton::clicked, this,
            &InstrumentSelectionViewController::rewindInstrument);
    connect(advanceMaterial, &QPushButton::clicked, this,
            &InstrumentSelectionViewController::advanceFretboardMaterial);
    // The swatch button itself also steps to the next material.
    connect(materialButton_, &QPushButton::clicked, this,
            &InstrumentSelectionViewController::advanceFretboardMaterial);
    connect(rewindMaterial, &QPushButton::clicked, this,
            &InstrumentSelectionViewController::rewindFretboardMaterial);
    connect(wider, &QPushButton::clicked, this,
            &InstrumentSelectionViewController::incrementFretboardWidthValue);
    connect(narrower, &QPushButton::clicked, this,
            &InstrumentSelectionViewController::decrementFretboardWidth);
    connect(pianoButton_, &QPushButton::clicked, this,
            &InstrumentSelectionViewController::pianoSoundButtonPushed);
    // Dial moves only update the members; nothing reaches the catalog or a player before OK.
    connect(reverb_, &ValueDial::amountChanged, this, [this](double v) { reverbAmount_ = v; });
    connect(distortion_, &ValueDial::amountChanged, this,
            [this](double v) { distortionAmount_ = v; });

    // The lists are read afresh each time the popover is made.
    instruments_ = catalog_.sortedVisibleNames();
    // When the materials table is not a dictionary, materials_ stays empty and the wood shows as
    // "NONE".
    if (const Dict* materials = tables_.fretboardMaterials().dictPtr()) {
        materials_ = materials->keys();
    }
    // The first view is the selection's current instrument, until setFretboardAndSecondary picks
    // another.
    showInstrument(selection_.currentInstrument());
}

void InstrumentSelectionViewController::setFretboardAndSecondary(FretboardView* fretboard,
                                                                 bool second) {
    fretboard_ = fretboard;
    secondaryflag_ = second;
    if (fretboard) {
        // A given fretboard's own instrument wins; without one, the selection's second or first
        // instrument is shown.
        showInstrument(fretboard->model().instrument());
    } else {
        showInstrument(second ? selection_.currentInstrument2() : selection_.currentInstrument());
    }
}

void InstrumentSelectionViewController::showInstrument(const std::string& name) {
    const auto it = std::find(instruments_.begin(), instruments_.end(), name);
    // A name missing from the visible list, an empty one included, falls back to index 0.
    instrumentIndex_ = it == instruments_.end() ? 0 : static_cast<int>(it - instruments_.begin());
    setInstrument();
}

std::string InstrumentSelectionViewController::material() const {
    // An out-of-range counter, which also covers an empty material list, yields an empty name.
    if (fretMaterialCounter_ < 0 || fretMaterialCounter_ >= static_cast<int>(materials_.size())) {
        return {};
    }
    return materials_[static_cast<std::size_t>(fretMaterialCounter_)];
}

QString InstrumentSelectionViewController::widthCaption() const {
    return instrument_ == kPiano ? tr("KEY WIDTH") : tr("FRET WIDTH");
}

void InstrumentSelectionViewController::setInstrument() {
    const bool any = !instruments_.empty();
    // With no visible instruments, the wood, width and sound groups are disabled and the shown
    // state is cleared.
    for (QWidget* group : {materialGroup_, widthGroup_, soundGroup_}) {
        group->setEnabled(any);
    }
    if (!any) {
        instrument_.clear();
        instrumentIndex_ = 0;
        name_->setText(tr("NO VISIBLE INSTRUMENT"));
        picture_->setPixmap(QPixmap());
        picture_->setToolTip(QString());
        return;
    }
    // An out-of-range index leaves the previous instrument's values showing.
    if (instrumentIndex_ < 0 || instrumentIndex_ >= instrumentNumber()) {
        return;
    }
    instrument_ = instruments_[static_cast<std::size_t>(instrumentIndex_)];
    const Instrument record = catalog_.instrumentOrDefault(instrument_);
    // For the piano there is no wood choice, and the piano-sound toggle is disabled and forced on
    // below.
    const bool piano = instrument_ == kPiano;
    materialGroup_->setEnabled(!piano);
    pianoButton_->setEnabled(!piano);
    // Runs after instrument_ is set, since the caption depends on whether it is the piano.
    labelWidthBorder();
    name_->setText(upper(instrument_));
    picture_->setPixmap(
        IconCache::pixmap(QString::fromStdString(record.icon), kPictureSize, devicePixelRatioF()));
    picture_->setToolTip(QString::fromStdString(instrument_));

    setPianoSound(piano || record.pianoSound);
    // Stored effects outside 0 to 1 are clamped before they reach the dials.
    distortionAmount_ = std::clamp(record.distortion, 0.0, 1.0);
    reverbAmount_ = std::clamp(record.reverb, 0.0, 1.0);
    distortion_->setAmount(distortionAmount_);
    reverb_->setAmount(reverbAmount_);
    // The display counts frets hidden out of 16: a record showing 12 frets displays 4, one showing
    // 20 clamps to 0, and one showing 2 clamps to 12.
    setFretWidthDisplay(kMaxFrets - record.fretsToDisplay);

    // The instrument's own wood, else the general choice; a wood the table lacks shows the first.
    const std::string wood =
        record.material.empty() ? settings_.fretboardMaterial() : record.material;
    const auto at = std::find(materials_.begin(), materials_.end(), wood);
    fretMaterialCounter_ = at == materials_.end() ? 0 : static_cast<int>(at - materials_.begin());
    setFretboardMaterialIconBasedOnCounter();
}

void InstrumentSelectionViewController::advanceInstrument() {
    if (instruments_.empty()) {
        return;
    }
    // Wraps forward: with 5 instruments, index 4 steps to 0.
    instrumentIndex_ = (instrumentIndex_ + 1) % instrumentNumber();
    setInstrument();
}

void InstrumentSelectionViewController::rewindInstrument() {
    if (instruments_.empty()) {
        return;
    }
    // Steps back with wrap-around: index 0, or a negative one, goes to the last instrument.
    instrumentIndex_ = instrumentIndex_ <= 0 ? instrumentNumber() - 1 : instrumentIndex_ - 1;
    setInstrument();
}

void InstrumentSelectionViewController::advanceFretboardMaterial() {
    if (materials_.empty()) {
        return;
    }
    // Wraps from the last material back to the first; rewind below wraps the other way.
    fretMaterialCounter_ = (fretMaterialCounter_ + 1) % static_cast<int>(materials_.size());
    setFretboardMaterialIconBasedOnCounter();
}

void InstrumentSelectionViewController::rewindFretboardMaterial() {
    if (materials_.empty()) {
        return;
    }
    fretMaterialCounter_ = fretMaterialCounter_ <= 0 ? static_cast<int>(materials_.size()) - 1
                                                     : fretMaterialCounter_ - 1;
    setFretboardMaterialIconBasedOnCounter();
}

void InstrumentSelectionViewController::setFretboardMaterialIconBasedOnCounter() {
    const std::string wood = material();
    materialButton_->setText(wood.empty() ? tr("NONE") : upper(wood));
    // With no material the button reads "NONE" and shows no swatch.
    materialButton_->setIcon(wood.empty() ? QIcon() : QIcon(woodSwatch(wood, devicePixelRatioF())));
}

void InstrumentSelectionViewController::incrementFretboardWidthValue() {
    // "Wider" raises the display, so one fret fewer shows; the clamp in setFretWidthDisplay stops
    // it at 12.
    setFretWidthDisplay(fretWidthDisplay_ + 1);
}

void InstrumentSelectionViewController::decrementFretboardWidth() {
    setFretWidthDisplay(fretWidthDisplay_ - 1);
}

void InstrumentSelectionViewController::setFretWidthDisplay(int value) {
    // The clamp to 0–12 means 16 down to 4 frets or keys are shown; display 4, for example, labels
    // "12 FRETS SHOWN".
    fretWidthDisplay_ = std::clamp(value, 0, kMaxWidth);
    widthDisplay_->setDisplayValue(QString::number(fretWidthDisplay_));
    const int shown = kMaxFrets - fretWidthDisplay_;
    widthLabel_->setText(instrument_ == kPiano ? tr("%1 KEYS SHOWN").arg(shown)
                                               : tr("%1 FRETS SHOWN").arg(shown));
}

void InstrumentSelectionViewController::labelWidthBorder() {
    static_cast<QGroupBox*>(widthGroup_)->setTitle(widthCaption());
}

void InstrumentSelectionViewController::pianoSoundButtonPushed() {
    // The piano always sounds as a piano.
    setPianoSound(instrument_ == kPiano || !pianoSound_);
}

void InstrumentSelectionViewController::setPianoSound(bool on) {
    pianoSound_ = on;
    // Sets the check state from the value, so the button mirrors pianoSound_ even after a click
    // has toggled it.
    pianoButton_->setChecked(on);
}

void InstrumentSelectionViewController::refuse(const QString& text) {
    // Only one refusal is up at a time: the old box closes, and because it is deleted on close its
    // QPointer goes null.
    if (alert_) {
        alert_->close();
    }
    alert_ = new QMessageBox(QMessageBox::Information, tr("Veltano"), text, QMessageBox::Ok, this);
    alert_->setAttribute(Qt::WA_DeleteOnClose);
    alert_->setWindowModality(Qt::WindowModal);
    // open() returns at once, and the box is modal only to this popover's window.
    alert_->open();
}

void InstrumentSelectionViewController::okButtonPushed() {
    // Nothing is stored and the popover stays open.
    if (instruments_.empty()) {
        refuse(tr("No instrument is visible: tick at least one in the instrument list first."));
        return;
    }
    const std::string name = instrument_;
    // Stores the number of frets shown, not the display value: display 4 stores 12.
    catalog_.setFretsToDisplay(name, kMaxFrets - fretWidthDisplay_);
    // An empty material leaves the record's wood as it was.
    if (const std::string wood = material(); !wood.empty()) {
        catalog_.setMaterial(name, wood);
    }
    catalog_.setDistortion(name, distortionAmount_);
    catalog_.setReverb(name, reverbAmount_);
    catalog_.setPianoSound(name, pianoSound_);
    // The sound the instrument now plays with takes the effects at once.
    if (players_) {
        // The player is looked up by the sound name of the record as just stored; with no such
        // player the effects are only stored.
        if (auto player = players_->player(catalog_.instrumentOrDefault(name).soundName())) {
            player->setDistortionWithOverall(static_cast<float>(distortionAmount_));
            player->setReverb(static_cast<float>(reverbAmount_));
        }
    }
    if (delegate_) {
        // Reports the name with the fretboard and second flag given to setFretboardAndSecondary,
        // then closes the popover.
        delegate_->instrumentSelected(name, fretboard_, secondaryflag_);
        notifyOfClose();
    }
}

void InstrumentSelectionViewController::cancelButtonPushed() {
    if (delegate_) {
        // Nothing edited is stored; dial and button changes are dropped with the popover.
        delegate_->instrumentSelectionCancelled();
    }
    notifyOfClose();
}

} // namespace veltano
