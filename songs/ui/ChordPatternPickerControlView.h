#pragma once
// The song writer's chord patterns on one wheel that repeats the list, so it turns endlessly.
// Turning it plays the pattern it stops on; a click on the selection band plays it again.

#include "kit/PickerViewContainer.h"

#include <functional>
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

    void reselectRow() override;

    /// Reloads the wheel and puts it on the first pattern, three repetitions in, remembering it
    /// without playing it.
    void refresh();
    /// Replaces the patterns (the owner's own list) and refreshes.
    void setPickerChordPatterns(std::vector<std::string> patterns);
    const std::vector<std::string>& pickerChordPatterns() const { return names(0); }
    const std::string& lastSelection() const { return lastSelection_; }

protected:
    void itemChosen(int item, int component) override;

private:
    Context ctx_;
    std::string lastSelection_;
};

} // namespace veltano
