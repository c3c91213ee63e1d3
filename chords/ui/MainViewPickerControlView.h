#pragma once
// The chord picker: a key wheel, a chord-type wheel and a wheel of the chord's voicings drawn as
// small diagrams. The key and type wheels repeat their lists so they turn endlessly. Choosing a
// key or type asks the screen for new voicings ("com.orvanta.UpdateChordValues"); choosing a
// voicing hands it to the screen ("com.orvanta.ChordSelected").

#include "kit/PickerViewContainer.h"
#include "theory/Chord.h"

#include <QPixmap>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace veltano {

class BundleTables;
class NotificationCenter;
class Selection;
class Settings;
class TheoryContext;

class MainViewPickerControlView : public PickerViewContainer {
    Q_OBJECT
public:
    static constexpr const char* kUpdateChordValues = "com.orvanta.UpdateChordValues";
    static constexpr const char* kChordSelected = "com.orvanta.ChordSelected";
    static constexpr int kRepeatedRows = 10000;
    enum Component { Key = 0, Type = 1, Voicing = 2 };

    struct Context {
        const BundleTables& tables;
        const TheoryContext& theory;
        const Settings& settings;
        Selection& selection;
        NotificationCenter& center;
        /// The diagram of a voicing at the row's size (device pixels at `ratio`).
        std::function<QPixmap(const Chord&, QSize, qreal ratio)> diagram;
    };

    MainViewPickerControlView(Context context, QWidget* parent = nullptr);

    int numberOfComponents() const override { return 3; }
    int componentWidth(int component) const override;
    int customColumnWidth(int component) const override { return componentWidth(component); }
    int numberOfRows(int component) const override;
    int cycleLength(int component) const override;
    /// Voicing rows are taller than the phone's, so their diagrams read at a glance.
    int rowHeight(int component) const override { return component == Voicing ? 62 : 45; }
    void paintRow(QPainter& p, const QRectF& r, int row, int component,
                  bool selected) const override;
    QString rowText(int row, int component) const override;

    void processSelectRow(int row, int component) override;
    void playSelection(int row, int component) override;
    void reselectRow() override;
    void selectRow(int row, int component, bool animated) override;

    /// Drops the chord-type list and voicings, reloads the wheels and puts them on the selection.
    void refresh();
    /// The voicings the third wheel shows (the screen fills it after each search).
    void setVoicings(std::vector<Chord> voicings);
    const std::vector<Chord>& voicings() const { return voicings_; }
    /// The voicing at a row; past the end the first one; nothing when there are none.
    std::optional<Chord> chordValueArrayForRow(int row) const;

    const std::vector<std::string>& pickerNotes() const;
    const std::vector<std::string>& pickerChordType() const;
    int pickerNoteCount() const { return static_cast<int>(pickerNotes().size()); }
    int pickerChordTypeCount() const { return static_cast<int>(pickerChordType().size()); }
    /// Puts the key wheel on a key, when it shows another, without telling anyone; false when the
    /// list lacks the key.
    bool showKey(const std::string& key);
    /// Puts the type wheel on a type (second repetition) without telling anyone; false when the
    /// list lacks the type.
    bool showType(const std::string& type, bool animated);
    /// Posts "com.orvanta.UpdateChordValues".
    void initiateUpdate();
    /// Posts "com.orvanta.ChordSelected" with the selected voicing.
    void notifyOfUpdate();

private:
    Context ctx_;
    mutable std::optional<std::vector<std::string>> notes_;
    mutable std::optional<std::vector<std::string>> types_;
    std::vector<Chord> voicings_;
    mutable std::map<int, QPixmap> diagrams_; // by voicing index, for the ratio drawn last
    mutable qreal diagramRatio_ = 0;
    mutable QSize diagramSize_;
};

} // namespace veltano
