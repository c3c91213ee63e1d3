#pragma once
// The scales screen's picker: a key wheel, a scale-type wheel (both repeating their lists so they
// turn endlessly) and a wheel of the scale's playing positions drawn as small diagrams. Choosing
// a key or type writes it into the selection and asks the screen for new positions; choosing a
// position hands that scale to the screen.

#include "kit/PickerColumns.h"
#include "theory/Scale.h"

#include <QPixmap>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace veltano {

class TaskQueue;

class ScaleAndKeyPickerControlView : public PickerViewContainer {
    Q_OBJECT
public:
    static constexpr int kRepeatedRows = 500;
    enum Component { Key = 0, Type = 1, Position = 2 };

    struct Context : KeyAndTypeSources {
        /// Where the first selection after `refresh` waits for the reload to settle.
        TaskQueue& mainQueue;
        /// The picture of a position at the row's size (device pixels at `ratio`).
        std::function<QPixmap(const Scale&, QSize, qreal ratio)> diagram;
        /// The screen's `selectedNewKey`: a key or type was chosen.
        std::function<void()> selectedNewKey;
        /// The screen's `setCurrentScale`.
        std::function<void(const Scale&)> setCurrentScale;
    };

    explicit ScaleAndKeyPickerControlView(Context context, QWidget* parent = nullptr);

    void reselectRow() override;

    /// Drops the type list, reloads the wheels and, on the next turn of the main queue, puts them
    /// on the selection's key and type and on the first position.
    void refresh();
    /// Hands the screen the position the selection names, when the picker holds it.
    void selectScale();

    /// The positions the third wheel shows (the screen fills it after each computation).
    void setPickerScales(std::vector<Scale> scales);
    const std::vector<Scale>& pickerScales() const { return pickerScales_; }
    /// The position at a row; past the end the first one; none when there are none.
    std::optional<Scale> scaleValueArrayForRow(int row) const;

    const std::vector<std::string>& pickerNotes() const { return names(Key); }
    const std::vector<std::string>& pickerScaleType() const { return names(Type); }
    int pickerNoteCount() const { return static_cast<int>(pickerNotes().size()); }
    int pickerScaleTypeCount() const { return static_cast<int>(pickerScaleType().size()); }

protected:
    void itemChosen(int item, int component) override;

private:
    Context ctx_;
    std::vector<Scale> pickerScales_;
};

} // namespace veltano
