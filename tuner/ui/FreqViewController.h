#pragma once
// The chromatic tuner: listens to the microphone while it is shown, and shows the nearest note
// with its octave, the deviation in cents on the needle and the lights, the measured frequency,
// and the string of the current instrument the note belongs to. The last five readings are
// smoothed by their median; a second without a reading clears the display. The same panel shows
// in the toolbar's popover and in the tuner's own window.
//
// While it is shown the sound banks are silenced ("com.orvanta.openTuner"); they come back when it
// goes ("com.orvanta.closeTuner"). Results that arrive after it went are dropped. The application
// going to the background (its main window minimised) stops it only when it is not on screen
// itself; coming back to the foreground starts it again while it is still shown.

#include "audio/AudioControllerDelegate.h"
#include "audio/PitchDetectorDelegate.h"
#include "core/NotificationNames.h"
#include "kit/GenericPopoverViewController.h"
#include "kit/Popover.h"
#include "platform/NotificationCenter.h"
#include "tuner/RecentPitches.h"
#include "tuner/TunerSilence.h"
#include "tuner/ui/StringTunerPopoverDelegate.h"

#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <memory>

class QLabel;
class QPushButton;

namespace veltano {

class AppQueues;
class AudioController;
class EngineRegistry;
class InstrumentCatalog;
class InstrumentToolsModel;
class InstrumentTunerView;
class PitchDetector;
class Selection;
class SevenSegmentPanel;
class Settings;

/// What the tuner needs of the application.
struct TunerPieces {
    Settings& settings;
    Selection& selection;
    InstrumentCatalog& catalog;
    EngineRegistry& engines;
    AppQueues& queues;
    NotificationCenter& notifications;
    AudioController& capture;
    HelpPages help;
};

class FreqViewController : public GenericPopoverViewController,
                           public PitchDetectorDelegate,
                           public AudioControllerDelegate,
                           public StringTunerPopoverDelegate {
    Q_OBJECT
public:
    static constexpr int kSilenceMs = 1000; // without a reading, the display clears
    static constexpr int kMedianSize = 5;
    /// The band's base note for an instrument without string notes: the bass's low E less two.
    static constexpr int kDefaultBaseNote = 26;

    explicit FreqViewController(TunerPieces pieces, QWidget* parent = nullptr);
    ~FreqViewController() override;

    /// "C", "C♯/D♭" … "B", by pitch class.
    static const QStringList& noteNames();

    void viewWillAppear();
    void viewWillDisappear();
    /// Stops capture and lets go of the detector.
    void clearState();
    /// Capture runs into a detector made for the current instrument.
    bool listening() const { return pitchDetector_ != nullptr; }
    void clearHistory();
    /// The silence timer fired: clears the display once the silence rule says so.
    void handleTimer();

    void updatedPitch(float frequency) override;
    void receivedAudioSamples(const std::int16_t* samples, int length) override;
    void captureLost() override;
    void tuneComplete(FretboardView* fretboard, StringTunerPopover* popover,
                      bool modified) override;

    InstrumentTunerView* meter() const { return meter_; }
    SevenSegmentPanel* frequencyDisplay() const { return display_; }
    QPushButton* stringTuningButton() const { return tuningButton_; }
    Popover* stringTunerPopover() const { return tunerPopover_; }
    const std::shared_ptr<PitchDetector>& pitchDetector() const { return pitchDetector_; }
    bool closing() const { return closing_; }
    bool appeared() const { return appeared_; }
    /// Opens the string tuner for the current instrument.
    void showStringTuner();
    /// Shows the "Open in a Window" button (the popover's tuner).
    void setDetachable(bool detachable);
    QPushButton* detachButton() const { return detachButton_; }

Q_SIGNALS:
    void detachRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    std::shared_ptr<InstrumentToolsModel> engine() const;
    void showInstrument();
    /// Makes the detector, becomes capture's delegate and starts it.
    void startListening();
    /// Shown in a window that is not minimised: the player can see the dial.
    bool onScreen() const;
    void enterBackground();
    void enterForeground();

    TunerPieces pieces_;
    InstrumentTunerView* meter_;
    SevenSegmentPanel* display_;
    QLabel* instrumentLabel_;
    QPushButton* tuningButton_;
    QPushButton* detachButton_;
    QPointer<Popover> tunerPopover_;
    std::shared_ptr<PitchDetector> pitchDetector_;
    /// The instrument whose strings the dial names (the current one when last shown or retuned).
    std::shared_ptr<InstrumentToolsModel> shownModel_;
    RecentPitches recentPitches_;
    TunerSilence silence_;
    QTimer timer_;
    NotificationCenter::Token backgroundToken_;
    NotificationCenter::Token foregroundToken_;
    bool closing_ = false;
    bool appeared_ = false;
};

} // namespace veltano
