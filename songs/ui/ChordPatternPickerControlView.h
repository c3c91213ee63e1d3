#pragma once
// The song writer's chord patterns on one wheel that repeats the list, so it turns endlessly.
// Turning it plays the pattern it stops on; a click on the selection band plays it again.

#include "kit/PickerViewContainer.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace veltano {

class ChordPatternPickerControlView : public PickerViewContainer {
    Q_OBJECT
public:
    static constexpr int kRepeatedRows = 10000;

    struct Context {
        /// The patterns of the current key and chord type, asked for on first use; may be empty.
        std::function<std::vector<std::string>()> patterns;
        /// The owner's `playChordSequence`.
        std::function<void(const std::string&)> playChordSequence;
    };

    explicit ChordPatternPickerControlView(Context context, QWidget* parent = nullptr);

    int componentWidth(int /*component*/) const override { return 230; }
    int customColumnWidth(int component) const override { return componentWidth(component); }
    int numberOfRows(int component) const override;
    int cycleLength(int component) const override;
    void paintRow(QPainter& p, const QRectF& r, int row, int component,
                  bool selected) const override;
    QString rowText(int row, int component) const override;

    void processSelectRow(int row, int component) override;
    void reselectRow() override;
    /// Moves the wheel and remembers its pattern, without playing it.
    void selectRow(int row, int component, bool animated) override;

    /// Reloads the wheel and puts it on the first pattern, three repetitions in.
    void refresh();
    /// Replaces the patterns (the owner's own list) and refreshes.
    void setPickerChordPatterns(std::vector<std::string> patterns);
    const std::vector<std::string>& pickerChordPatterns() const;
    const std::string& lastSelection() const { return lastSelection_; }

private:
    int patternCount() const { return static_cast<int>(pickerChordPatterns().size()); }

    Context ctx_;
    mutable std::optional<std::vector<std::string>> patterns_;
    std::string lastSelection_;
};

} // namespace veltano
