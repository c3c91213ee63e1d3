#pragma once
// The Fretlight configuration popover: the link switch with the connection status beside it,
// and whether root notes flash on the guitar. The link switch acts at once (a press during
// "Starting..." stops the search); the flashing choice is stored by OK and dropped by Cancel.

#include "core/NotificationNames.h"
#include "kit/GenericPopoverViewController.h"

#include "platform/NotificationCenter.h"

#include <functional>
#include <string>

class QLabel;
class QPushButton;

namespace veltano {

class FretlightConfigViewController;
class Settings;

/// The screen that opened the popover; told by OK and Cancel.
class FretlightConfigDelegate {
public:
    virtual ~FretlightConfigDelegate() = default;
    virtual void closeFretlightConfigPopover(FretlightConfigViewController* popover) = 0;
};

/// What the popover reaches of the link.
struct FretlightLinkControls {
    std::function<bool()> enabled;
    std::function<void(bool)> setEnabled;
    std::function<std::string()> status;
    std::function<void(const std::string&)> setStatus;
    /// Lets queued LED frames go out (the display tick).
    std::function<void()> unpauseDisplay;
};

class FretlightConfigViewController : public GenericPopoverViewController {
    Q_OBJECT
public:
    FretlightConfigViewController(Settings& settings, NotificationCenter& center,
                                  FretlightLinkControls link, HelpPages help,
                                  QWidget* parent = nullptr);

    void setDelegate(FretlightConfigDelegate* delegate) { delegate_ = delegate; }
    bool blueToothSetting() const { return blueToothSetting_; }
    bool flashRootNotes() const { return flashRootNotes_; }
    QPushButton* bluetoothOnButton() const { return bluetoothOn_; }
    QPushButton* flashRootNotesButton() const { return flashButton_; }
    QLabel* bluetoothStatusLabel() const { return statusLabel_; }
    /// "off", "starting" or "connected": how the link switch glows.
    QString linkGlow() const;

public Q_SLOTS:
    void pressedbluetoothButton();
    void flashRootNotesButtonPushed();
    void updateInterfaces();
    void okButtonPushed() override;
    void cancelButtonPushed() override;

private:
    void close();

    Settings& settings_;
    NotificationCenter& center_;
    FretlightLinkControls link_;
    FretlightConfigDelegate* delegate_ = nullptr;
    bool blueToothSetting_;
    bool flashRootNotes_;
    NotificationCenter::Token statusToken_;
    QPushButton* bluetoothOn_;
    QPushButton* flashButton_;
    QLabel* statusLabel_;
};

} // namespace veltano
