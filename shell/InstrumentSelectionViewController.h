#pragma once
// The instrument popover: steps through the visible instruments showing each one's picture and
// name, and edits the shown instrument's fretboard wood, how many frets (or keys) the neck shows,
// its reverb and distortion and whether it sounds with the piano. Nothing is stored before OK;
// OK stores the edits in the instrument's record, hands the effects to its note player at once
// and reports the choice to the delegate.

#include "kit/GenericPopoverViewController.h"

#include <QMessageBox>
#include <QPointer>

#include <string>
#include <vector>

class QLabel;
class QPushButton;

namespace veltano {

class BundleTables;
class FretboardView;
class InstrumentCatalog;
class PlayerRegistry;
class Selection;
class Settings;
class SevenSegmentPanel;
class ValueDial;

/// The screen that opened the instrument popover.
class InstrumentSelectionPopoverDelegate {
public:
    virtual ~InstrumentSelectionPopoverDelegate() = default;
    /// OK: the instrument to show on `fretboard` (null when none was given); `second` when the
    /// choice is the second instrument's.
    virtual void instrumentSelected(const std::string& name, FretboardView* fretboard,
                                    bool second) = 0;
    virtual void instrumentSelectionCancelled() = 0;
};

class InstrumentSelectionViewController : public GenericPopoverViewController {
    Q_OBJECT
public:
    /// `players` may be null (no sound system): the effects are then only stored.
    InstrumentSelectionViewController(InstrumentCatalog& catalog, const BundleTables& tables,
                                      const Selection& selection, const Settings& settings,
                                      PlayerRegistry* players, HelpPages help,
                                      QWidget* parent = nullptr);

    void setDelegate(InstrumentSelectionPopoverDelegate* delegate) { delegate_ = delegate; }
    /// The choice is for this fretboard's instrument (and the second instrument when `second`).
    void setFretboardAndSecondary(FretboardView* fretboard, bool second);
    /// Shows an instrument by name; one that is not visible shows the first visible one.
    void showInstrument(const std::string& name);

    const std::string& instrument() const { return instrument_; }
    int instrumentIndex() const { return instrumentIndex_; }
    int instrumentNumber() const { return static_cast<int>(instruments_.size()); }
    /// The material shown, or empty when there are no materials.
    std::string material() const;
    int fretMaterialCounter() const { return fretMaterialCounter_; }
    /// 16 less the number of frets shown, 0 to 12.
    int fretWidthDisplay() const { return fretWidthDisplay_; }
    bool pianoSound() const { return pianoSound_; }
    double reverbAmount() const { return reverbAmount_; }
    double distortionAmount() const { return distortionAmount_; }
    /// The width group's caption: "KEY WIDTH" for the piano, else "FRET WIDTH".
    QString widthCaption() const;
    /// The message of the last refusal, while it is up.
    QMessageBox* alert() const { return alert_; }

public Q_SLOTS:
    void advanceInstrument();
    void rewindInstrument();
    void advanceFretboardMaterial();
    void rewindFretboardMaterial();
    void incrementFretboardWidthValue();
    void decrementFretboardWidth();
    void pianoSoundButtonPushed();
    void okButtonPushed() override;
    void cancelButtonPushed() override;

private:
    void setInstrument();
    void setFretWidthDisplay(int value);
    void setFretboardMaterialIconBasedOnCounter();
    void setPianoSound(bool on);
    void labelWidthBorder();
    void refuse(const QString& text);

    static constexpr int kMaxFrets = 16;
    static constexpr int kMaxWidth = 12;

    InstrumentCatalog& catalog_;
    const BundleTables& tables_;
    const Selection& selection_;
    const Settings& settings_;
    PlayerRegistry* players_;
    InstrumentSelectionPopoverDelegate* delegate_ = nullptr;
    FretboardView* fretboard_ = nullptr;
    bool secondaryflag_ = false;

    std::vector<std::string> instruments_;
    std::vector<std::string> materials_;
    std::string instrument_;
    int instrumentIndex_ = 0;
    int fretMaterialCounter_ = 0;
    int fretWidthDisplay_ = 0;
    bool pianoSound_ = false;
    double reverbAmount_ = 0;
    double distortionAmount_ = 0;

    QLabel* picture_;
    QLabel* name_;
    QWidget* materialGroup_;
    QPushButton* materialButton_;
    QWidget* widthGroup_;
    SevenSegmentPanel* widthDisplay_;
    QLabel* widthLabel_;
    QWidget* soundGroup_;
    ValueDial* reverb_;
    ValueDial* distortion_;
    QPushButton* pianoButton_;
    QPointer<QMessageBox> alert_;
};

} // namespace veltano
