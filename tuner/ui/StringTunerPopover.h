#pragma once
// Retunes the strings of one instrument: each string one to five semitones down or up (alternate
// tunings), shown as the note the string then sounds. OK applies the shifts to that instrument's
// engine and stores them with the instrument; Cancel leaves everything as it was. The popover is
// made for a given engine (and the fretboard that shows it, if any), so that the comparison
// screen retunes its second instrument with the same panel.

#include "kit/GenericPopoverViewController.h"
#include "tuner/ui/StringTunerPopoverDelegate.h"

#include <array>
#include <memory>
#include <vector>

class QLabel;
class QPushButton;

namespace veltano {

class FretboardView;
class InstrumentToolsModel;

class StringTunerPopover : public GenericPopoverViewController {
    Q_OBJECT
public:
    static constexpr int kMaxShift = 5;    // semitones either way
    static constexpr int kEntries = 12;    // shifts kept, one per possible string
    static constexpr int kButtonSize = 44; // px

    /// Retunes `engine`'s instrument; `fretboard` is handed back to the delegate and may be null.
    StringTunerPopover(std::shared_ptr<InstrumentToolsModel> engine, HelpPages help,
                       FretboardView* fretboard = nullptr, QWidget* parent = nullptr);

    void setDelegate(StringTunerPopoverDelegate* delegate) { delegate_ = delegate; }
    FretboardView* fretboard() const { return fretboard_; }
    const std::shared_ptr<InstrumentToolsModel>& engine() const { return engine_; }
    int strings() const { return static_cast<int>(rows_.size()); }
    /// The pending shift of a string (0 = the first string).
    int shift(int string) const { return localModifierArray_[static_cast<std::size_t>(string)]; }
    /// 15 px between rows, 12 for instruments of more than six strings.
    int lineGap() const { return lineGap_; }

    QPushButton* downButton(int string) const {
        return rows_[static_cast<std::size_t>(string)].down;
    }
    QPushButton* upButton(int string) const { return rows_[static_cast<std::size_t>(string)].up; }
    QLabel* noteLabel(int string) const { return rows_[static_cast<std::size_t>(string)].note; }
    QPushButton* resetButton() const { return reset_; }
    /// "neutral", "amber" (shifted that way) or "red" (refused).
    QString buttonState(int string, bool up) const;

    void downPressed(int string);
    void upPressed(int string);
    void resetPressed();
    void okButtonPushed() override;

private:
    struct Row {
        QPushButton* down = nullptr;
        QLabel* note = nullptr;
        QPushButton* up = nullptr;
        QString downState = "neutral", upState = "neutral";
    };
    void step(int string, int by);
    void showRow(int string);
    void styleButton(QPushButton* button, const QString& state);

    std::shared_ptr<InstrumentToolsModel> engine_;
    FretboardView* fretboard_;
    StringTunerPopoverDelegate* delegate_ = nullptr;
    std::array<int, kEntries> localModifierArray_{};
    std::vector<Row> rows_;
    QPushButton* reset_ = nullptr;
    int lineGap_ = 15;
};

} // namespace veltano
