#pragma once
// The comparison screen: one chord (a key and a chord type chosen once) on two instruments side
// by side, each with its own fretboard, voicing wheel, capo and retuning. The first instrument is
// the current one on the primary fretboard; the second is the selection's second instrument on
// the second fretboard.
//
// Voicings are searched on the chord-calculation queue, one background search per instrument; a
// result for an earlier key, type, capo or instrument is dropped, and the wheels' lists change on
// the main thread only.

#include "platform/BackgroundSearch.h"
#include "shell/MainViewController.h"
#include "theory/Chord.h"

#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QScrollArea;

namespace veltano {

class ChordOnlyPickerControlView;
class ComparisonChordPickerControlView;

class ComparisonViewController : public MainViewController {
    Q_OBJECT
public:
    explicit ComparisonViewController(VeltanoSharedData& shared, QWidget* parent = nullptr);
    ~ComparisonViewController() override;

    void screenWillAppear() override;
    void screenWillDisappear() override;
    void refresh() override;
    bool processMenuItem(const QString& item) override;

    /// Opens the string tuner for instrument 1 (`second` false) or 2; a test may put its own in.
    std::function<void(bool second)> openStringTuner;
    /// The tuner's answer: the strings of `fretboard` were retuned (`modified`: any string
    /// differs from the instrument's tuning). Instrument 2's shifts stay in its engine only.
    void stringsRetuned(FretboardView* fretboard, bool modified);
    void tuneComplete(FretboardView* fretboard, StringTunerPopover* /*popover*/,
                      bool modified) override {
        stringsRetuned(fretboard, modified);
    }

    // ---- Voicings ----
    void updateChordValues() override;
    void updateChordValues2();
    /// A key or chord type was chosen: both instruments search and sound their first voicing.
    void selectedNewKey();
    /// A voicing wheel turned (or, with none, the key picker's band): sound the choice.
    void selectedNewChord(ChordOnlyPickerControlView* picker);
    void selectedChord(int row, ChordOnlyPickerControlView* picker);
    void replayCurrentSelection(ChordOnlyPickerControlView* picker);
    bool searchPending() const { return search1_.pending() || search2_.pending(); }

    // ---- Instruments, capo, display ----
    void showInstrumentPopover2();
    void instrumentSelected(const std::string& name, FretboardView* fretboard,
                            bool second) override;
    using MainViewController::instrumentSelected;
    void instrumentSelectionCancelled() override;
    void moveCapoPositionFromFretboard(int fret, FretboardModel* fretboard) override;
    void updateAfterCapoMove(FretboardModel* fretboard) override;
    void switchShowNotesMode();
    void updateSettings(SettingsViewController* controller) override;

    // ---- What a test or the window reads ----
    FretboardView& fretboard2() const { return *view2_; }
    ComparisonChordPickerControlView& keyPicker() const { return *keyPicker_; }
    ChordOnlyPickerControlView& voicingPicker1() const { return *voicings1_; }
    ChordOnlyPickerControlView& voicingPicker2() const { return *voicings2_; }
    const std::vector<Chord>& chordArray1() const { return chordArray1_; }
    const std::vector<Chord>& chordArray2() const { return chordArray2_; }
    const std::optional<Chord>& currentChord1() const { return currentChord1_; }
    const std::optional<Chord>& currentChord2() const { return currentChord2_; }
    QString chordLabel() const;
    QPushButton* instrument2Button() const { return instrument2Button_; }
    QPushButton* tune1Button() const { return tune1Button_; }
    QPushButton* tune2Button() const { return tune2Button_; }
    Popover* instrumentPopover2() const { return instrumentPopover2_; }

protected:
    void showOrHideNotes(FretboardModel& fretboard) override;

private:
    void buildPanel();
    void search(bool second);
    void apply(bool second, std::vector<Chord> voicings);
    void updateLabels();
    FretboardModel& board(bool second) const;

    std::shared_ptr<FretboardView> view2_;
    QScrollArea* scroll2_ = nullptr;
    ComparisonChordPickerControlView* keyPicker_ = nullptr;
    ChordOnlyPickerControlView* voicings1_ = nullptr;
    ChordOnlyPickerControlView* voicings2_ = nullptr;
    QLabel* chordLabel_ = nullptr;
    QPushButton* instrument2Button_ = nullptr;
    QScrollArea* pageScroll_ = nullptr; // both necks and the panel, scrolling up and down
    QPushButton* tune1Button_ = nullptr;
    QPushButton* tune2Button_ = nullptr;
    QPushButton* capo2Button_ = nullptr;
    QPointer<Popover> instrumentPopover2_;

    std::vector<Chord> chordArray1_, chordArray2_;
    std::optional<Chord> currentChord1_, currentChord2_;
    int selectedChord2_ = 0;
    /// The capo of instrument 2 moved: the fretboard's request for instrument 1's voicings that
    /// follows at once is not for instrument 1.
    bool capo2Moved_ = false;
    /// One search per instrument: a new one for instrument 2 leaves instrument 1's running.
    BackgroundSearch search1_, search2_;
};

} // namespace veltano
