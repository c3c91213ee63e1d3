#pragma once
// The chord picker: a key wheel, a chord-type wheel and a wheel of the chord's voicings drawn as
// small diagrams. The key and type wheels repeat their lists so they turn endlessly. Choosing a
// key or type asks the screen for new voicings ("com.orvanta.UpdateChordValues"); choosing a
// voicing hands it to the screen ("com.orvanta.ChordSelected").

#include "core/NotificationNames.h"
#include "kit/PickerColumns.h"
#include "theory/Chord.h"

#include <QPixmap>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace veltano {

class NotificationCenter;
class TheoryContext;

class MainViewPickerControlView : public PickerViewContainer {
    Q_OBJECT
public:
    static constexpr int kRepeatedRows = 10000;
    enum Component { Key = 0, Type = 1, Voicing = 2 };

    struct Context : KeyAndTypeSources {
        const TheoryContext& theory;
        NotificationCenter& center;
        /// The diagram of a voicing at the row's size (device pixels at `ratio`).
        std::function<QPixmap(const Chord&, QSize, qreal ratio)> diagram;
    };

    MainViewPickerControlView(Context context, QWidget* parent = nullptr);

    /// Steps the voicing wheel to a row, wrapping round past either end, and hands that voicing
    /// to the screen.
    void playSelection(int row, int component);
    void reselectRow() override;

    /// Drops the chord-type list and the diagrams, reloads the wheels and puts them on the
    /// selection.
    void refresh();
    /// The voicings the third wheel shows (the screen fills it after each search).
    void setVoicings(std::vector<Chord> voicings);
    const std::vector<Chord>& voicings() const { return voicings_; }
    /// The voicing at a row; past the end the first one; nothing when there are none.
    std::optional<Chord> chordValueArrayForRow(int row) const;

    const std::vector<std::string>& pickerNotes() const { return names(Key); }
    const std::vector<std::string>& pickerChordType() const { return names(Type); }
    int pickerNoteCount() const { return static_cast<int>(pickerNotes().size()); }
    int pickerChordTypeCount() const { return static_cast<int>(pickerChordType().size()); }
    /// Puts the key wheel on a key, when it shows another, without telling anyone; false when the
    /// list lacks the key.
    bool showKey(const std::string& key);
    /// Puts the type wheel on a type (in its home repetition) without telling anyone; false when
    /// the list lacks the type.
    bool showType(const std::string& type, bool animated);
    /// Posts "com.orvanta.UpdateChordValues".
    void initiateUpdate();
    /// Posts "com.orvanta.ChordSelected" with the selected voicing.
    void notifyOfUpdate();

protected:
    void itemChosen(int item, int component) override;

private:
    Context ctx_;
    std::vector<Chord> voicings_;
};

} // namespace veltano
