#pragma once
// A wheel of one instrument's voicings drawn as small diagrams, numbered, one row each (no
// repetition). Turning it posts "com.orvanta.SelectedNewChord" with the picker; a click on the
// selection band asks the owner to play the selected voicing again.

#include "core/NotificationNames.h"
#include "kit/PickerViewContainer.h"
#include "theory/Chord.h"

#include <QPixmap>

#include <functional>
#include <optional>
#include <vector>

namespace veltano {

class NotificationCenter;

class ChordOnlyPickerControlView : public PickerViewContainer {
    Q_OBJECT
public:
    struct Context {
        NotificationCenter& center;
        /// The diagram of a voicing at the row's size (device pixels at `ratio`).
        std::function<QPixmap(const Chord&, QSize, qreal ratio)> diagram;
        /// The owner's `replayCurrentSelection`.
        std::function<void(ChordOnlyPickerControlView*)> replay;
    };

    explicit ChordOnlyPickerControlView(Context context, QWidget* parent = nullptr);

    void reselectRow() override;

    /// The voicings the wheel shows; the wheel goes to the first without telling anyone.
    void setVoicings(std::vector<Chord> voicings);
    const std::vector<Chord>& voicings() const { return voicings_; }
    /// The voicing at a row, or none.
    std::optional<Chord> chordAt(int row) const;

protected:
    void itemChosen(int item, int component) override;

private:
    Context ctx_;
    std::vector<Chord> voicings_;
};

} // namespace veltano
