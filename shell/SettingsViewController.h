#pragma once
// The settings popover: fretboard orientation, chord search options, the ukulele's low G, scale
// playback, the reference pitch, MIDI output and the Fretlight's flashing roots. It edits copies
// read when it opens; only OK writes them (a new concert A reaching every note player), Cancel
// drops them. The Fretlight flashing acts at once. "Reset all settings" asks first, then empties
// the settings store and closes.

#include "kit/GenericPopoverViewController.h"
#include "shell/FretlightConfigViewController.h"

#include <QMessageBox>
#include <QPointer>

#include <functional>
#include <string>
#include <vector>

class QLabel;
class QPushButton;

namespace veltano {

class PlayerRegistry;
class Settings;
class SettingsViewController;
class SevenSegmentPanel;

/// The screen that opened the settings: told when they close, by OK or by Cancel.
class SettingsDelegate {
public:
    virtual ~SettingsDelegate() = default;
    virtual void updateSettings(SettingsViewController* controller) = 0;
};

/// What the settings reach beyond the settings store; each may be left empty.
struct SettingsServices {
    /// The names of the MIDI destinations there are now.
    std::function<std::vector<std::string>()> midiDestinations;
    /// Switches MIDI output on or off; when empty only the setting is written.
    std::function<void(bool)> enableMidi;
    /// Starts or stops flashing the root notes on the Fretlight.
    std::function<void(bool)> flashRootNotes;
    /// The Fretlight link, switched at once from here too; without it the switch is disabled.
    FretlightLinkControls fretlightLink;
    /// Empties the settings store and puts everything back to the defaults; when empty only the
    /// settings are reset (and the note players retuned).
    std::function<void()> resetAllSettings;
};

class SettingsViewController : public GenericPopoverViewController {
    Q_OBJECT
public:
    /// The working copies, with the ranges this screen keeps them in.
    struct Copies {
        int measuresPerScaleIncrement = 8; // 1 to 99
        float referenceFrequency = 440.0f; // 410 to 470 Hz
        bool flipGuitar = false;
        bool leftHandedNess = false;
        bool advanced = false;
        bool showInversions = false;
        bool rootlessVoicings = false;
        bool mutedInnerStrings = false;
        bool midiMode = false;
        int midiChannel = 1; // 1 to 16
        bool flashFretlightRootNotes = false;
        bool lowGMode = false;
        int scaleIntervalPlayback = 4; // tenths of a second, 1 to 99
        bool midiUseNetwork = false;
    };

    static constexpr float kFrequencyStep = 0.5f;    // Hz
    static constexpr float kLowestFrequency = 410;   // Hz
    static constexpr float kHighestFrequency = 470;  // Hz
    static constexpr float kStandardFrequency = 440; // Hz
    static constexpr int kRepeatDelayMs = 300;
    static constexpr int kRepeatIntervalMs = 100;

    /// `players` may be null (no sound system); `version` is shown as "VERSION …".
    SettingsViewController(Settings& settings, PlayerRegistry* players, SettingsServices services,
                           HelpPages help, const QString& version, QWidget* parent = nullptr);

    void setDelegate(SettingsDelegate* delegate) { delegate_ = delegate; }
    const Copies& copies() const { return copies_; }
    QLabel* midiStatusLabel() const { return midiStatus_; }
    QLabel* versionLabel() const { return version_; }
    /// The question "Reset all settings" asks, while it is up.
    QMessageBox* resetConfirmation() const { return confirmation_; }

public Q_SLOTS:
    void pressedLeftHandedButton();
    void pressedFretboardFlipButton();
    void pressedAdvancedButton();
    void pressedShowInversionButton();
    void pressedRootlessButton();
    void pressedMutedInnerButton();
    void lowerUkeGStringButtonPushed();
    void pressedMidiButton();
    void flashRootNotesButtonPushed();
    /// The Fretlight link switch: acts at once; a press during "Starting..." stops the search.
    void pressedbluetoothButton();
    void advanceMidiChannel();
    void reverseMidiChannel();
    void incrementScaleIntervalPlaybackTime();
    void decrementScaleIntervalPlaybackTime();
    void incrementMeasure();
    void decrementMeasure();
    void incrementFreq();
    void decrementFreq();
    void resetRefFrequency();
    /// Asks before resetting everything.
    void resetAllSettingsPushed();
    void okButtonPushed() override;
    void cancelButtonPushed() override;

private:
    struct Stepper;
    Stepper makeStepper(QWidget* parent, const QString& name, int digits, const QString& unit,
                        const QString& less, const QString& more);
    void readCopies();
    void showCopies();
    void changeFrequency(float step);
    void updateMidiDisplay();
    void updateMidiInterfaces();
    void resetEverything();
    void retunePlayers(float hz);
    void commonClose();

    Settings& settings_;
    PlayerRegistry* players_;
    SettingsServices services_;
    SettingsDelegate* delegate_ = nullptr;
    Copies copies_;

    QPushButton* leftHanded_;
    QPushButton* flip_;
    QPushButton* advanced_;
    QPushButton* inversions_;
    QPushButton* rootless_;
    QPushButton* mutedInner_;
    QPushButton* lowG_;
    QPushButton* midi_;
    QPushButton* network_;
    QPushButton* flash_;
    QPushButton* link_;
    bool linkCopy_ = false;
    SevenSegmentPanel* measuresDisplay_;
    SevenSegmentPanel* playbackDisplay_;
    SevenSegmentPanel* frequencyDisplay_;
    SevenSegmentPanel* channelDisplay_;
    QLabel* midiStatus_;
    QLabel* version_;
    QPointer<QMessageBox> confirmation_;
};

} // namespace veltano
