/*
 * Builds a popover with a link toggle beside a status label and a toggle for flashing root notes,
 * keeping the link toggle's check state and glow matched to the link status. The link is reached
 * only through optional callbacks, and any unset one is skipped. Link presses act on the link at
 * once, while the flash choice stays in flashRootNotes_ until OK writes it to the settings. Status
 * notifications are bounced onto the main thread to refresh the view, and close() tells the
 * delegate, then the base class.
 */
#include "shell/FretlightConfigViewController.h"
#include "core/NotificationNames.h"

#include "core/Settings.h"
#include "kit/Theme.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace veltano {

namespace {
// Compared exactly with the link's status text to choose the glow and to detect a search under
// way.
const std::string kStarting = "Starting...";
const std::string kConnected = "Connected to Fretlight!";
} // namespace

FretlightConfigViewController::FretlightConfigViewController(Settings& settings,
                                                             NotificationCenter& center,
                                                             FretlightLinkControls link,
                                                             HelpPages help, QWidget* parent)
    : GenericPopoverViewController(tr("Fretlight Guitar"), QStringLiteral("bluetooth"),
                                   std::move(help), parent),
      settings_(settings), center_(center), link_(std::move(link)),
      // The switch shows the link as it is, so the first press switches it off when it is on.
      blueToothSetting_(link_.enabled && link_.enabled()),
      flashRootNotes_(settings.flashFretlightRootNotes()) {
    setObjectName(QStringLiteral("FretlightConfig"));

    auto* bluetooth = makeGroup(tr("BLUETOOTH STATUS"), this);
    bluetooth->setObjectName(QStringLiteral("FretlightGroupBorder"));
    auto* bluetoothRow = new QHBoxLayout(bluetooth);
    bluetoothOn_ = makeToggle(tr("FRETLIGHT LINK"), bluetooth);
    bluetoothOn_->setObjectName(QStringLiteral("bluetoothOnButton"));
    bluetoothOn_->setToolTip(tr("Search for a Fretlight guitar and connect to it"));
    bluetoothOn_->setMinimumWidth(150);
    bluetoothRow->addWidget(bluetoothOn_);

    auto* status = makeGroup(tr("STATUS"), bluetooth);
    status->setObjectName(QStringLiteral("bluetoothDestinationsBorder"));
    auto* statusRow = new QHBoxLayout(status);
    statusLabel_ = new QLabel(status);
    statusLabel_->setObjectName(QStringLiteral("bluetoothStatusLabel"));
    statusLabel_->setProperty("role", "value");
    statusLabel_->setMinimumWidth(260);
    statusRow->addWidget(statusLabel_);
    bluetoothRow->addWidget(status, 1);
    body()->addWidget(bluetooth);

    auto* options = makeGroup(tr("OPTIONS"), this);
    options->setObjectName(QStringLiteral("optionsGroupBorder"));
    auto* optionsRow = new QHBoxLayout(options);
    flashButton_ = makeToggle(tr("FLASH ROOT NOTES"), options);
    flashButton_->setObjectName(QStringLiteral("flashRootNotesButton"));
    flashButton_->setToolTip(tr("Root notes flash on the guitar: 0.4 s lit, 0.2 s dark"));
    flashButton_->setMinimumWidth(150);
    optionsRow->addWidget(flashButton_);
    auto* note = new QLabel(tr("Flashing roots show where a chord or scale starts."), options);
    note->setProperty("role", "caption");
    note->setWordWrap(true);
    optionsRow->addWidget(note, 1);
    body()->addWidget(options);
    addOkCancel();

    // The switch glows amber while a search is under way.
    const QColor amber = Theme::named("amber", QColor(240, 170, 40));
    // Appends a rule for the dynamic glow property; only "starting" is styled, using the theme's
    // amber or the given fallback colour.
    setStyleSheet(styleSheet() +
                  QStringLiteral("QPushButton[glow=\"starting\"] { border: 1px solid %1; "
                                 "background: rgba(%2, %3, %4, 60); }")
                      .arg(amber.name())
                      .arg(amber.red())
                      .arg(amber.green())
                      .arg(amber.blue()));

    connect(bluetoothOn_, &QPushButton::clicked, this,
            &FretlightConfigViewController::pressedbluetoothButton);
    connect(flashButton_, &QPushButton::clicked, this,
            &FretlightConfigViewController::flashRootNotesButtonPushed);
    connect(okButton(), &QPushButton::clicked, this,
            &FretlightConfigViewController::okButtonPushed);
    connect(cancelButton(), &QPushButton::clicked, this,
            &FretlightConfigViewController::cancelButtonPushed);

    // Status changes may come from any thread; the label is the main thread's.
    QPointer<FretlightConfigViewController> self(this);
    // The guard pointer makes a queued refresh that arrives after the popover is destroyed do
    // nothing.
    statusToken_ =
        center_.addObserver(notify::kBluetoothStatusChanged, [self](const Notification&) {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self] {
                    if (self) {
                        self->updateInterfaces();
                    }
                },
                Qt::QueuedConnection);
        });
    // The flash toggle starts from the stored setting; updateInterfaces sets the link toggle.
    flashButton_->setChecked(flashRootNotes_);
    updateInterfaces();
}

QString FretlightConfigViewController::linkGlow() const {
    return bluetoothOn_->property("glow").toString();
}

void FretlightConfigViewController::updateInterfaces() {
    // Without a status callback the link reads as not connected. The toggle is checked when
    // connected, or when idle with the setting on; during a search it is unchecked, e.g. setting
    // on and "Starting..." gives glow starting, unchecked. Being connected also unpauses the
    // display.
    const std::string status = link_.status ? link_.status() : std::string("Not Connected.");
    statusLabel_->setText(tr(status.c_str()));
    QString glow = QStringLiteral("off");
    if (status == kStarting) {
        glow = QStringLiteral("starting");
    } else if (status == kConnected) {
        glow = QStringLiteral("connected");
        if (link_.unpauseDisplay) {
            link_.unpauseDisplay();
        }
    }
    bluetoothOn_->setChecked(glow == QLatin1String("connected") ||
                             (glow == QLatin1String("off") && blueToothSetting_));
    bluetoothOn_->setProperty("glow", glow);
    // Re-polishing makes the stylesheet rule keyed on the changed glow property apply again.
    bluetoothOn_->style()->unpolish(bluetoothOn_);
    bluetoothOn_->style()->polish(bluetoothOn_);
}

void FretlightConfigViewController::pressedbluetoothButton() {
    // With the setting off and no search, a press makes it true and calls setEnabled(true); a
    // press during "Starting..." sets the status to not connected and forces the setting off.
    if (link_.status && link_.status() == kStarting) {
        // A press during the search stops it.
        if (link_.setStatus) {
            link_.setStatus("Not Connected.");
        }
        blueToothSetting_ = false;
    } else {
        blueToothSetting_ = !blueToothSetting_;
    }
    if (link_.setEnabled) {
        link_.setEnabled(blueToothSetting_);
    }
    updateInterfaces();
}

void FretlightConfigViewController::flashRootNotesButtonPushed() {
    // Only the local choice and its toggle change; the settings are untouched until OK.
    flashRootNotes_ = !flashRootNotes_;
    flashButton_->setChecked(flashRootNotes_);
}

void FretlightConfigViewController::okButtonPushed() {
    settings_.setFlashFretlightRootNotes(flashRootNotes_);
    close();
}

void FretlightConfigViewController::cancelButtonPushed() {
    close();
}

void FretlightConfigViewController::close() {
    // The status token is reset before the delegate is told, and notifyOfClose runs last.
    statusToken_.reset();
    if (delegate_) {
        delegate_->closeFretlightConfigPopover(this);
    }
    notifyOfClose();
}

} // namespace veltano
