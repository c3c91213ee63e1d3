#pragma once
// The note finder's key and scale picker: a key wheel and a scale-type wheel, both repeating their
// lists so they turn endlessly. A choice writes the key or scale type into the selection and tells
// the note finder ("com.orvanta.SelectedNewKey") on the next turn of the main queue, so the wheel
// has finished moving before the screen redraws.

#include "core/NotificationNames.h"
#include "kit/PickerColumns.h"
#include "theory/Scale.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace veltano {

class NotificationCenter;
class TaskQueue;

class ScaleAndKeyOnlyPickerView : public PickerViewContainer {
    Q_OBJECT
public:
    static constexpr int kRepeatedRows = 500;
    enum Component { Key = 0, Type = 1 };

    struct Context : KeyAndTypeSources {
        NotificationCenter& center;
        /// The main queue: where the notification and the re-selection after `refresh` wait.
        TaskQueue& mainQueue;
        /// The scales of the current key and type on the current instrument; may be empty.
        std::function<std::vector<Scale>()> scales;
        /// The owner's `setCurrentScale`; may be empty.
        std::function<void(const Scale&)> setCurrentScale;
    };

    explicit ScaleAndKeyOnlyPickerView(Context context, QWidget* parent = nullptr);

    void reselectRow() override;

    /// Drops the scale-type list and the scales, reloads the wheels and, on the next turn of the
    /// main queue, puts them on the selection's key and scale type.
    void refresh();
    /// Hands the owner the scale at the selection's position, when the picker holds it.
    void selectScale();

    /// The scales the owner shows for the positions.
    void setPickerScales(std::vector<Scale> scales) { pickerScales_ = std::move(scales); }
    const std::vector<Scale>& pickerScales() const { return pickerScales_; }
    /// The scale at a row of the current scales; past the end the first one; none when empty.
    std::optional<Scale> scaleValueArrayForRow(int row) const;

    const std::vector<std::string>& pickerNotes() const { return names(Key); }
    const std::vector<std::string>& pickerScaleType() const { return names(Type); }
    int pickerNoteCount() const { return static_cast<int>(pickerNotes().size()); }
    int pickerScaleTypeCount() const { return static_cast<int>(pickerScaleType().size()); }

protected:
    void itemChosen(int item, int component) override;

private:
    const std::vector<Scale>& currentScaleArray() const;

    Context ctx_;
    mutable std::optional<std::vector<Scale>> scales_;
    std::vector<Scale> pickerScales_;
};

} // namespace veltano
