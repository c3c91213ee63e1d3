#pragma once
// The song writer: a key, major or minor and a mode; the chords of the key on two rows of buttons
// coloured by what may follow the chord last played; example chord patterns; recording chords and
// fretboard notes against the metronome, playback with the recorded timing, the song detail strip
// in the fretboard's place, the song list and key popovers, saving, renaming, deleting and export
// as a Standard MIDI File.
//
// The song logic lives in SongWriterModel; this screen turns clicks into its calls and sounds
// what it plays. Recording happens on the main thread at the moment of the click; voicing searches
// run on the chord-calculation queue and come back through the main queue.

#include "platform/BackgroundSearch.h"
#include "shell/MainViewController.h"
#include "songs/SongStore.h"
#include "songs/SongWriterModel.h"
#include "songs/ui/KeyChangeViewController.h"
#include "songs/ui/SongListTableViewController.h"
#include "songs/ui/SongView.h"
#include "theory/Scale.h"

#include <QPointer>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

namespace veltano {

class ChordPatternPickerControlView;
class TableListViewController;

class SongWriterViewController : public MainViewController,
                                 public SongWriterDelegate,
                                 public SongViewParent,
                                 public SongListDelegate,
                                 public KeyChangeDelegate {
    Q_OBJECT
public:
    static constexpr int kFirstChordTag = 70;
    static constexpr int kChordButtons = 13;
    static constexpr int kPrimaryButtons = 7;

    explicit SongWriterViewController(VeltanoSharedData& shared, QWidget* parent = nullptr);
    ~SongWriterViewController() override;

    /// What to do with a song that has changes not saved.
    enum class UnsavedSongChoice { Save, Discard, Cancel };
    /// Asks the user about a song not saved (the question says what is about to happen); by
    /// default a message box with Save, Discard and Cancel.
    void setUnsavedSongQuestion(std::function<UnsavedSongChoice(const QString& question)> ask) {
        askUnsaved_ = std::move(ask);
    }

    // ---- The metronome, wired by whoever owns it ----
    void setMetronomeRunning(std::function<bool()> running);
    void setMetronomeStartStop(std::function<void(bool)> startStop);
    /// Where an exported song goes; by default a file dialog asks.
    void setExportFileChooser(std::function<QString(const QString& suggested)> choose) {
        chooseExportFile_ = std::move(choose);
    }

    // ---- Life cycle ----
    void screenWillAppear() override;
    void screenWillDisappear() override;
    void refresh() override;
    bool processMenuItem(const QString& item) override;
    /// Quitting: a song with changes not saved is asked about first.
    bool mayClose() override;

    // ---- Key, scale and mode ----
    void selectKey(const std::string& name);
    void changeNote();
    void advanceNoteButtonPushed();
    void rewindNoteButtonPushed();
    void selectedNewKey();
    void toggleMajorMinor();
    void updateScaleNotes();
    void updateChordProgressions();
    void updateScaleNoteText();
    std::string notesOfScaleString(const std::vector<std::string>& notes) const;
    void updateChordValues() override;
    void incrementMode();
    void decrementMode();
    void setMode();
    void showScaleModesButtonPushed();
    int currentMode() const { return currentMode_; }
    int lastNoteOfScaleIndex() const { return lastNoteOfScaleIndex_; }

    // ---- Chord buttons ----
    void updateChordButtonLabels(bool newLabels);
    void add7thButtonPushed();
    int buttonIndexForIndex(int i) const;
    void playChordButton(int index);
    QPushButton* chordButton(int index) const {
        return chordButtons_[static_cast<std::size_t>(index)];
    }
    /// "green", "amber", "blue" or "" for a blank button.
    QString chordButtonGlow(int index) const;
    const std::vector<std::string>& pickerScaleNotes() const { return pickerScaleNotes_; }
    const std::string& lastButtonPushed() const { return lastButtonPushed_; }
    void playChordSequence(const std::string& pattern);

    // ---- Songs ----
    SongWriterModel& model() { return *model_; }
    SongStore& store() { return *store_; }
    void recordButtonPushed();
    void stopRecording();
    void playBackButtonPushed();
    void pauseButtonPushed();
    void stopButtonPushed();
    void repeatButtonPushed();
    void showScaleWhilePlayingButtonPushed();
    void saveSong();
    void renameSong(const QString& typed);
    void exportSong();
    void showFretboard(bool show);
    void toggleSongDetailView();
    void setSongDetailForSong(const Song_Unmanaged& song);
    void setSongDetailForName(const std::string& name);
    void showSongList();
    void changeSongKey() override;
    void changeSongInstrument() override;
    void handleNote(const Value& event, int position) override;
    void keyChange(const std::string& key) override;
    void keyChangeCancelled() override;
    void instrumentSelected(const std::string& name, FretboardView* fretboard,
                            bool second) override;

    // ---- Song list ----
    std::vector<SongStore::Row> songRows() override;
    bool songRowSelected(const SongStore::Row& row) override;
    bool deleteSongRow(std::size_t row) override;

    // ---- Fretboard reports ----
    void selectedNoteOnFretboard(int string, int note) override;
    void keyBoardKeyDown(PianoKey* key) override;
    /// A capo move marks the key's notes and names the key's chords for the fretboard again.
    void updateAfterCapoMove(FretboardModel* fretboard) override;

    // ---- What a test or the window reads ----
    bool showSongDetail() const { return showSongDetail_; }
    SongView& songView() const { return *songView_; }
    QScrollArea* detailScroll() const { return detailScroll_; }
    ChordPatternPickerControlView& patternPicker() const { return *patternPicker_; }
    Popover* songListPopover() const { return songListPopover_; }
    Popover* keyPopover() const { return keyPopover_; }
    QLineEdit* songNameField() const { return songNameField_; }
    QLabel* keyLabel() const { return keyLabel_; }
    QLabel* modeLabel() const { return modeLabel_; }
    QLabel* scaleNotesLabel() const { return scaleNotesLabel_; }
    QLabel* nowPlayingLabel() const { return nowPlayingLabel_; }
    QPushButton* button(const QString& name) const;
    /// The last failure shown to the user ("" when none).
    const QString& lastAlert() const { return lastAlert_; }

private:
    // SongWriterDelegate
    void songPlayChord(const std::string& name) override;
    void songPlayNote(int string, int note) override;
    void songPlayTick() override;
    void songPositionChanged(int position) override;
    void songPlaybackStopped() override;

    void buildSongPanel();
    void playSongChord(const std::string& name, const Chord& chord);
    void setChordButtonGlow(int index, const QString& glow);
    /// Puts the key's seventh chords on the buttons that have one.
    void labelSevenths();
    /// Whether the chord of a button label may follow the chord last played.
    bool chordFollows(const std::string& shortName) const;
    void disableButtonsDuringPlay(bool disable);
    void followDetail(int position);
    void flashSaveButton();
    void showAlert(const QString& text);
    /// True when the working song may be let go: unchanged since saved or opened, or the user
    /// saved it or chose to discard it.
    bool settleUnsavedSong(const QString& question);
    void setLit(QPushButton* button, bool on);
    std::shared_ptr<InstrumentToolsModel> boardEngine() const;
    std::string scaleType() const;
    std::string shortName(const std::string& name) const;
    int keyNote() const;

    std::unique_ptr<SongStore> store_;
    std::unique_ptr<SongWriterModel> model_;
    std::function<QString(const QString&)> chooseExportFile_;
    std::function<UnsavedSongChoice(const QString&)> askUnsaved_;

    // Key, scale and mode.
    std::vector<std::string> noteNames_;
    int noteCounter_ = 0;
    int increment_ = 1;
    int currentMode_ = 0;
    int lastNoteOfScaleIndex_ = 6;
    bool showScaleModes_ = false;
    std::vector<std::string> pickerScaleNotes_;
    std::vector<std::string> seventhsNoteArray_;
    /// Seventh chord (short name) → the triad of its degree (full name).
    std::map<std::string, std::string> seventhTriads_;
    /// The buttons show the seventh chords; the 7th button's own state, lit while set.
    bool showSevenths_ = false;
    std::string alternateNote_, alternateNoteOriginal_;
    std::map<std::string, std::string> originalNoteDictionary_, shortNoteDictionary_;
    std::vector<std::string> enabledButtons_;
    std::string lastButtonPushed_;
    std::optional<Scale> scale_;
    bool showScales_ = false;
    bool showSongDetail_ = false;
    /// The voicing a chord button plays; an answer for an earlier button is dropped.
    BackgroundSearch chordSearch_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::vector<NotificationCenter::Token> tokens_;
    QString lastAlert_;
    bool alertPending_ = false;

    // Controls.
    std::array<QPushButton*, kChordButtons> chordButtons_{};
    QPushButton* add7thButton_ = nullptr;
    QLabel* keyLabel_ = nullptr;
    QLabel* scaleNotesLabel_ = nullptr;
    QLabel* modeLabel_ = nullptr;
    QLabel* localModeLabel_ = nullptr;
    QLabel* nowPlayingLabel_ = nullptr;
    QPushButton* advanceButton_ = nullptr;
    QPushButton* rewindButton_ = nullptr;
    QPushButton* minorButton_ = nullptr;
    QPushButton* modesButton_ = nullptr;
    QPushButton* modePlus_ = nullptr;
    QPushButton* modeMinus_ = nullptr;
    QPushButton* recordButton_ = nullptr;
    QPushButton* playButton_ = nullptr;
    QPushButton* pauseButton_ = nullptr;
    QPushButton* stopButton_ = nullptr;
    QPushButton* repeatButton_ = nullptr;
    QPushButton* showScaleButton_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    QPushButton* detailButton_ = nullptr;
    QPushButton* songListButton_ = nullptr;
    QPushButton* metronomeButton_ = nullptr;
    QPushButton* exportButton_ = nullptr;
    QLineEdit* songNameField_ = nullptr;
    ChordPatternPickerControlView* patternPicker_ = nullptr;
    QScrollArea* detailScroll_ = nullptr;
    SongView* songView_ = nullptr;
    QPointer<Popover> songListPopover_, keyPopover_;
    QPointer<TableListViewController> songList_;
};

} // namespace veltano
