#pragma once
// The song writer's key popover: steps through the key names either way (wrapping round) and
// shows the key with the chord type in capitals. OK hands the key to the delegate; Cancel tells
// it nothing changed.

#include "kit/GenericPopoverViewController.h"
#include "kit/PickerColumn.h"

#include <string>
#include <vector>

class QLabel;
class QPushButton;

namespace veltano {

class BundleTables;

/// The screen that opened the key popover.
class KeyChangeDelegate {
public:
    virtual ~KeyChangeDelegate() = default;
    virtual void keyChange(const std::string& key) = 0;
    virtual void keyChangeCancelled() = 0;
};

class KeyChangeViewController : public GenericPopoverViewController {
    Q_OBJECT
public:
    KeyChangeViewController(const BundleTables& tables, HelpPages help, QWidget* parent = nullptr);

    void setDelegate(KeyChangeDelegate* delegate) { delegate_ = delegate; }
    /// Shows the key; a name that is not a key shows the first one.
    void setKey(const std::string& name);
    void setChordType(const std::string& name);
    const std::string& key() const { return key_; }
    const std::string& chordType() const { return chordType_; }
    int noteCounter() const { return noteCounter_; }

    QPushButton* advanceNoteButton() const { return advanceNoteButton_; }
    QPushButton* rewindNoteButton() const { return rewindNoteButton_; }
    QLabel* primaryChordLabel() const { return primaryChordLabel_; }

public Q_SLOTS:
    void advanceNoteButtonPushed();
    void rewindNoteButtonPushed();
    void okButtonPushed() override;
    void cancelButtonPushed() override;

private:
    void updateNote();
    /// Steps through the keys, round past either end.
    void step(int by);
    static void setButtonState(QPushButton* button, bool on);

    KeyChangeDelegate* delegate_ = nullptr;
    std::vector<std::string> noteNames_;
    PickerColumn keys_; // a row per key name
    int noteCounter_ = 0;
    std::string key_;
    std::string chordType_;
    QPushButton* advanceNoteButton_;
    QPushButton* rewindNoteButton_;
    QLabel* primaryChordLabel_;
};

} // namespace veltano
