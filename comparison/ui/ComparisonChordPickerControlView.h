#pragma once
// The comparison screen's key and chord-type picker: two wheels repeating their lists so they
// turn endlessly. A choice writes the key or type into the selection and posts
// "com.orvanta.SelectedNewKey"; a click on the selection band posts "com.orvanta.SelectedNewChord"
// without a picker, so both instruments sound their chords again.

#include "core/NotificationNames.h"
#include "kit/PickerColumns.h"

#include <string>
#include <vector>

namespace veltano {

class NotificationCenter;
class TheoryContext;

class ComparisonChordPickerControlView : public PickerViewContainer {
    Q_OBJECT
public:
    static constexpr int kRepeatedRows = 1000;
    enum Component { Key = 0, Type = 1 };

    struct Context : KeyAndTypeSources {
        const TheoryContext& theory;
        NotificationCenter& center;
    };

    explicit ComparisonChordPickerControlView(Context context, QWidget* parent = nullptr);

    void reselectRow() override;

    /// Drops the chord-type list and puts the wheels on the selection's key and type.
    void refresh();
    /// Another instrument or setting: the chord-type list is made again on next use.
    void changedInstrument() { forgetNames(Type); }

    const std::vector<std::string>& pickerNotes() const { return names(Key); }
    const std::vector<std::string>& pickerChordType() const { return names(Type); }
    int pickerNoteCount() const { return static_cast<int>(pickerNotes().size()); }
    int pickerChordTypeCount() const { return static_cast<int>(pickerChordType().size()); }

protected:
    void itemChosen(int item, int component) override;

private:
    Context ctx_;
};

} // namespace veltano
