#pragma once
// The jam tool: plays a MIDI or improviser file through the General MIDI voices while the
// fretboard follows the music, with the positions of the scale to improvise over (fixed, or
// advancing every few measures) or the chord now playing (as a fingering or as chord tones).
// Transposing into another key, the tempo factor, a loop range with repeat, stepping by
// measures and switching tracks on and off are here too; pieces come from the file browser or
// the system's file dialog.
//
// The playback itself is an ImproviserPlayer (midi/) driven by the display tick; this screen
// only asks it and shows what it reports.

#include "jam/ImproviserLibrary.h"
#include "jam/ImproviserPlayer.h"
#include "jam/ui/OpenFileViewController.h"
#include "midi/AudioManager.h"
#include "midi/BMidiManager.h"
#include "platform/BackgroundSearch.h"
#include "shell/MainViewController.h"
#include "theory/Scale.h"

#include <QPointer>

#include <array>
#include <memory>
#include <string>
#include <vector>

class QButtonGroup;
class QLabel;
class QMessageBox;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSlider;

namespace veltano {

class AudioEngine;
class PickerWheel;

class ImproviserViewController : public MainViewController {
    Q_OBJECT
public:
    enum DisplayMode { Scales = 0, ScalesAuto = 1, ChordTones = 2, Chords = 3 };

    /// The voices play in `engine`, each made by `loadVoice` (a program of the General MIDI bank).
    ImproviserViewController(VeltanoSharedData& shared, std::shared_ptr<AudioEngine> engine,
                             AudioManager::LoadVoice loadVoice, QWidget* parent = nullptr);
    ~ImproviserViewController() override;

    void screenWillAppear() override;
    void screenWillDisappear() override;
    void refresh() override;
    bool processMenuItem(const QString& item) override;
    /// A capo move clears the neck's marks and marks the key's notes again.
    void updateAfterCapoMove(FretboardModel* fretboard) override;

    // ---- Files ----
    /// The file browser (stops playback first).
    void showOpenFile();
    /// The system's file dialog for a ".mid" or ".midi" file.
    void pressedOpenFileBrowserButton();
    /// Reads a file and makes it the piece; false (an alert says so, the previous piece stays)
    /// when it cannot be read.
    bool openMidiFile(const ImproviserEntry& entry);
    /// The track list.
    void showMIDITracks();

    // ---- Transport ----
    void playCurrentTrack();
    void pausePlayback();
    void stopPlayBack();
    void rewindButtonPushed();
    void ffButtonPushed();
    void repeatButtonPushed();
    void changeTempoSlider(int percent);
    void autoChangeSpeed();
    /// One display frame.
    void syncFired();

    // ---- Key, scale and guides ----
    /// Plays the piece in another key (the key wheel).
    void selectedNewKey(const std::string& key);
    /// Back to the piece's own key (a click on the key label).
    void selectedKeyLabel();
    void modeSelected(int mode);
    void advanceScaleButtonPushed();
    void rewindScaleButtonPushed();

    // ---- What a test or the window reads ----
    ImproviserPlayer& player() const { return *player_; }
    const std::shared_ptr<BSequence>& sequence() const { return sequence_; }
    BMidiManager& midiManager() { return midiManager_; }
    int displayMode() const { return displayMode_; }
    const std::string& rootKeyString() const { return rootKeyString_; }
    int rootKeyIndex() const { return rootKeyIndex_; }
    const std::vector<Scale>& scalePositions() const { return scales_; }
    int currentlySelectedScale() const;
    QString chordText() const;
    QString scaleText() const;
    QString titleText() const;
    QString positionText() const; // "bar 2 · beat 3 · 00:06 / 01:00"
    QString tempoText() const;
    QMessageBox* errorAlert() const { return errorAlert_; }
    Popover* openFilePopover() const { return openFilePopover_; }
    Popover* trackListPopover() const { return trackPopover_; }
    QPushButton* button(const QString& objectName) const;
    PickerWheel* keyWheel() const { return keyWheel_; }
    PickerWheel* scaleWheel() const { return scaleWheel_; }
    PickerWheel* positionWheel() const { return positionWheel_; }
    QSlider* loopStartSlider() const { return loopStart_; }
    QSlider* loopEndSlider() const { return loopEnd_; }
    QSlider* tempoSlider() const { return tempoSlider_; }
    /// The file a system file dialog should pick, for tests (the dialog is skipped when set).
    void setFileDialogAnswer(const QString& path) { fileDialogAnswer_ = path; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    /// The tuner would hear the backing track and the metronome click over it: the piece pauses
    /// (and goes on from there with Play). The file browser stops it; the track list keeps it.
    void coveredByPopover() override;

private:
    void buildJamPanel();
    HelpPages jamHelpPages() const;
    std::shared_ptr<InstrumentToolsModel> currentEngine() const;
    void setNewTrack(std::shared_ptr<BSequence> sequence, const ImproviserEntry& entry);
    std::optional<PieceDetails> pieceDetails(const ImproviserEntry& entry, QString* error);
    void setRootKey(const std::string& key);
    void updateNoteModifier();
    void rebuildScaleTypes();
    void rebuildPositions();
    void displayCurrentScale();
    /// The next (by 1) or previous (by -1) position, round the positions.
    void stepScale(int by, bool animated);
    void updateDisplayMode();
    void updateFretboard(const std::string& root, const std::string& type);
    void refreshFretboard();
    void handleChord(const std::string& root, const std::string& type);
    void handleScale(const std::string& scale);
    void showPosition(int beat, int measure, double seconds, double progress);
    void showPlaying(bool playing, bool paused);
    void showDuration();
    void updatedLoopSliderValues();
    std::string keyName(int pitchClass) const;

    std::shared_ptr<ImproviserPlayer> player_;
    std::shared_ptr<ImproviserPlayer::Listener> listener_;
    BMidiManager midiManager_;
    std::shared_ptr<BSequence> sequence_;
    ImproviserEntry current_;
    int displayMode_ = Scales;
    std::string rootKeyString_ = "-";
    int rootKeyIndex_ = -1;
    std::string lastChordRoot_, lastChordType_;
    std::vector<std::string> keyNames_;
    std::vector<std::string> scaleTypes_;
    std::vector<Scale> scales_;
    QString fileDialogAnswer_;
    std::vector<NotificationCenter::Token> jamTokens_;
    std::shared_ptr<std::atomic<bool>> jamAlive_ = std::make_shared<std::atomic<bool>>(true);
    /// The voicing a chord marker shows; an answer for an earlier marker is dropped.
    BackgroundSearch chordSearch_;

    QLabel* titleLabel_ = nullptr;
    QLabel* timeLabel_ = nullptr;
    QLabel* measureLabel_ = nullptr;
    QLabel* beatLabel_ = nullptr;
    QLabel* tempoLabel_ = nullptr;
    QPushButton* tempoFactorButton_ = nullptr;
    QLabel* timeSignatureLabel_ = nullptr;
    QLabel* chordLabel_ = nullptr;
    QLabel* scaleLabel_ = nullptr;
    QLabel* scaleNotesLabel_ = nullptr;
    QPushButton* keyButton_ = nullptr;
    QPlainTextEdit* commentsView_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QSlider* tempoSlider_ = nullptr;
    QSlider* loopStart_ = nullptr;
    QSlider* loopEnd_ = nullptr;
    PickerWheel* keyWheel_ = nullptr;
    PickerWheel* scaleWheel_ = nullptr;
    PickerWheel* positionWheel_ = nullptr;
    QButtonGroup* modes_ = nullptr;
    QPointer<QMessageBox> errorAlert_;
    QPointer<Popover> openFilePopover_, trackPopover_;
};

} // namespace veltano
