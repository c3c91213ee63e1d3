#pragma once
// One note of a played sequence, with where it is shown. The fretboard view and its string button
// belong to the fretboard layer; the engine only carries them along and never looks inside.

namespace veltano {

class FretboardView;
class StringButton;

class NoteToBePlayed {
public:
    NoteToBePlayed() = default;
    NoteToBePlayed(int note, int string, FretboardView* fretboard, StringButton* button)
        : note_(note), string_(string), fretboard_(fretboard), button_(button) {}

    int note() const { return note_; }
    int string() const { return string_; }
    /// Not owned: the fretboard outlives the notes it schedules.
    FretboardView* fretboard() const { return fretboard_; }
    StringButton* button() const { return button_; }

private:
    int note_ = 0;
    int string_ = 0;
    FretboardView* fretboard_ = nullptr;
    StringButton* button_ = nullptr;
};

} // namespace veltano
