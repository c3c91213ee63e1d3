#pragma once
// A wheel of one instrument's voicings drawn as small diagrams, numbered, one row each (no
// repetition). Turning it posts "com.orvanta.SelectedNewChord" with the picker; a click on the
// selection band asks the owner to play the selected voicing again.

#include "kit/PickerViewContainer.h"
#include "theory/Chord.h"

#include <QPixmap>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace veltano {

class NotificationCenter;

class ChordOnlyPickerControlView : public PickerViewContainer {
    Q_OBJECT
public:
    static constexpr const char* kSelectedNewChord = "com.orvanta.SelectedNewChord";

    struct Context {
        NotificationCenter& center;
        /// The diagram of a voicing at the row's size (device pixels at `ratio`).
        std::function<QPixmap(const Chord&, QSize, qreal ratio)> diagram;
        /// The owner's `replayCurrentSelection`.
        std::function<void(ChordOnlyPickerControlView*)> replay;
    };

    explicit ChordOnlyPickerControlView(Context context, QWidget* parent = nullptr);

    int componentWidth(int) const override { return 260; }
    int customColumnWidth(int) const override { return 260; }
    int numberOfRows(int) const override { return static_cast<int>(voicings_.size()); }
    int rowHeight(int) const override { return 62; }
    void paintRow(QPainter& p, const QRectF& r, int row, int component,
                  bool selected) const override;
    QString rowText(int row, int component) const override;

    void processSelectRow(int row, int component) override;
    void reselectRow() override;

    /// The voicings the wheel shows; the wheel goes to the first without telling anyone.
    void setVoicings(std::vector<Chord> voicings);
    const std::vector<Chord>& voicings() const { return voicings_; }
    /// The voicing at a row, or none.
    std::optional<Chord> chordAt(int row) const;

private:
    Context ctx_;
    std::vector<Chord> voicings_;
    mutable std::map<int, QPixmap> diagrams_;
    mutable qreal diagramRatio_ = 0;
    mutable QSize diagramSize_;
};

} // namespace veltano
