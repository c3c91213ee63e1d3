#pragma once
// The comparison screen's key and chord-type picker: two wheels repeating their lists so they
// turn endlessly. A choice writes the key or type into the selection and posts
// "com.orvanta.SelectedNewKey"; a click on the selection band posts "com.orvanta.SelectedNewChord"
// without a picker, so both instruments sound their chords again.

#include "kit/PickerViewContainer.h"

#include <optional>
#include <string>
#include <vector>

namespace veltano {

class BundleTables;
class NotificationCenter;
class Selection;
class Settings;
class TheoryContext;

class ComparisonChordPickerControlView : public PickerViewContainer {
    Q_OBJECT
public:
    static constexpr const char* kSelectedNewKey = "com.orvanta.SelectedNewKey";
    static constexpr const char* kSelectedNewChord = "com.orvanta.SelectedNewChord";
    static constexpr int kRepeatedRows = 1000;
    enum Component { Key = 0, Type = 1 };

    struct Context {
        const BundleTables& tables;
        const TheoryContext& theory;
        const Settings& settings;
        Selection& selection;
        NotificationCenter& center;
    };

    explicit ComparisonChordPickerControlView(Context context, QWidget* parent = nullptr);

    int numberOfComponents() const override { return 2; }
    int componentWidth(int component) const override { return component == Key ? 70 : 230; }
    int customColumnWidth(int component) const override { return componentWidth(component); }
    int numberOfRows(int component) const override;
    int cycleLength(int component) const override;
    void paintRow(QPainter& p, const QRectF& r, int row, int component,
                  bool selected) const override;
    QString rowText(int row, int component) const override;

    void processSelectRow(int row, int component) override;
    void reselectRow() override;
    /// The key wheel shows its third repetition, so it can turn either way at once.
    void selectRow(int row, int component, bool animated) override;

    /// Drops the chord-type list and puts the wheels on the selection's key and type.
    void refresh();
    /// Another instrument or setting: the chord-type list is made again on next use.
    void changedInstrument() { types_.reset(); }

    const std::vector<std::string>& pickerNotes() const;
    const std::vector<std::string>& pickerChordType() const;
    int pickerNoteCount() const { return static_cast<int>(pickerNotes().size()); }
    int pickerChordTypeCount() const { return static_cast<int>(pickerChordType().size()); }

private:
    Context ctx_;
    mutable std::optional<std::vector<std::string>> notes_;
    mutable std::optional<std::vector<std::string>> types_;
};

} // namespace veltano
