#pragma once
// The metronome screen: the popover every tool opens and the content of the metronome window. It
// drives the shared MetronomeModel: tempo (plus and minus, held to run; taps on the display set
// it, a hold on the display goes back to 120), beats per bar, note value, volume, the sound of each
// beat (click its light), start, pause and stop, and the preset list. Minimise closes it and leaves
// the metronome playing; close stops it.
//
// The screen only shows what the engine announces: beat lights on the beat notification, the
// sweep on the animation step, the tempo on its change.

#include "core/NotificationNames.h"
#include "kit/GenericPopoverViewController.h"
#include "metronome/MetronomeModel.h"

#include <QInputDialog>
#include <QPointer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;
class QSlider;

namespace veltano {

class BeatSweepView;
class SevenSegmentPanel;
class TickView;

/// Who presents the screen (the tool screen), told when it closes.
class MetronomeViewControllerDelegate {
public:
    virtual ~MetronomeViewControllerDelegate() = default;
    /// Closed with the close button: the metronome has stopped.
    virtual void closeMetronomePopover() = 0;
    /// Gone from view (minimised or closed): the metronome may still play.
    virtual void minimiseMetronomePopover() = 0;
};

/// What the screen needs besides the engine.
struct MetronomeScreenServices {
    HelpPages help;
    /// The percussion volume 0 to 1.
    std::function<float()> volume;
    std::function<void(float)> setVolume;
    /// Sounds one percussion sound at once (a light clicked to a new sound).
    std::function<void(const std::string&)> playSound;
    /// The preset to load when the metronome is not playing (the setting `lastMetronome`).
    std::string defaultName;
    /// Moves the metronome into a window of its own; empty: no such button.
    std::function<void()> openWindow;
};

class VeltanoSharedData;
/// The services over the shared object: its percussion volume and sounds, `lastMetronome`.
MetronomeScreenServices metronomeScreenServices(VeltanoSharedData& shared, HelpPages help);

class MetronomeViewController : public GenericPopoverViewController {
    Q_OBJECT
public:
    MetronomeViewController(std::shared_ptr<MetronomeModel> model, NotificationCenter& center,
                            MetronomeScreenServices services, QWidget* parent = nullptr);
    ~MetronomeViewController() override;

    void setDelegate(MetronomeViewControllerDelegate* delegate) { delegate_ = delegate; }
    /// Shown in a window of its own: minimise minimises the window, close closes it.
    void setWindowMode(bool on) { windowMode_ = on; }

    // ---- What the user does ----
    void playButtonPushed();
    void pauseButtonPushed();
    void stop();
    void closeButtonPushed();
    void minimiseButtonPushed();
    void increaseBPM() { changeBPM(+1); }
    void decreaseBPM() { changeBPM(-1); }
    void resetBPM();
    void setBeatsPerBar(int beats);
    /// Note value slider position k: the note value 2^k.
    void setNoteValuePosition(int k);
    void setVolume(int percent);
    bool loadPresetName(const std::string& name);
    void savePresetButtonPushed();
    void addPresetButtonPushed();
    void deletePresetButtonPushed();

    // ---- What a test or the window reads ----
    MetronomeModel& model() const { return *model_; }
    bool paused() const { return paused_; }
    bool minimised() const { return minimised_; }
    TickView* tickView() const { return tickView_; }
    BeatSweepView* sweep() const { return sweep_; }
    SevenSegmentPanel* bpmDisplay() const { return bpmDisplay_; }
    QString tempoNameText() const;
    QString beatLabelText() const;
    QString messageText() const;
    QListWidget* presetList() const { return presetList_; }
    /// The open name dialog of Save or Add; null when none is open.
    QInputDialog* presetNameDialog() const { return nameDialog_; }

public Q_SLOTS:
    void cancelButtonPushed() override { minimiseButtonPushed(); }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildPanel();
    void setInitialState();
    void setAnimationDuration();
    void changeBPM(int increment);
    void beginHold(int step);
    void endHold();
    void changePausedState();
    void resume();
    void refreshBeats(const std::vector<int>& pattern);
    void updateBeat();
    void updateAnimation();
    void sweepFinished();
    void reloadPresetList();
    void selectPresetInList(bool scroll);
    void showMessage(const QString& text);
    void closeMetronome();
    void askPresetName(const QString& title, bool adding);

    std::shared_ptr<MetronomeModel> model_;
    NotificationCenter& center_;
    MetronomeScreenServices services_;
    MetronomeViewControllerDelegate* delegate_ = nullptr;
    bool windowMode_ = false;
    bool paused_ = false;
    bool pausedByHold_ = false;
    bool reverse_ = false;
    bool minimised_ = false;
    std::vector<NotificationCenter::Token> tokens_;

    TickView* tickView_ = nullptr;
    BeatSweepView* sweep_ = nullptr;
    SevenSegmentPanel* bpmDisplay_ = nullptr;
    QLabel* bpmNameLabel_ = nullptr;
    QLabel* beatLabel_ = nullptr;
    QPushButton* plusButton_ = nullptr;
    QPushButton* minusButton_ = nullptr;
    QSlider* beatsSlider_ = nullptr;
    QLabel* beatsLabel_ = nullptr;
    QSlider* noteStyleSlider_ = nullptr;
    QLabel* noteLabel_ = nullptr;
    QSlider* volumeSlider_ = nullptr;
    QLabel* volumeLabel_ = nullptr;
    QPushButton* playButton_ = nullptr;
    QPushButton* pauseButton_ = nullptr;
    QPushButton* stopButton_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    QPushButton* addButton_ = nullptr;
    QPushButton* deleteButton_ = nullptr;
    QPushButton* minimiseButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
    QListWidget* presetList_ = nullptr;
    QLabel* message_ = nullptr;
    QPointer<QInputDialog> nameDialog_;
};

} // namespace veltano
