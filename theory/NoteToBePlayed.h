#pragma once
// One note of a played sequence, with where it is shown. Where it is shown is a pair of opaque
// handles: the engine and the sound carry them along and never look inside; only the fretboard
// that handed them out turns them back into itself and one of its buttons.

namespace veltano {

/// The display a note is shown on; never defined, only pointed to.
struct FretboardHandle;
/// The place on that display (a note button); never defined, only pointed to.
struct ButtonHandle;

class NoteToBePlayed {
public:
    NoteToBePlayed() = default;
    NoteToBePlayed(int note, int string, FretboardHandle* fretboard, ButtonHandle* button)
        : note_(note), string_(string), fretboard_(fretboard), button_(button) {}

    int note() const { return note_; }
    int string() const { return string_; }
    /// Not owned: the fretboard outlives the notes it schedules.
    FretboardHandle* fretboard() const { return fretboard_; }
    ButtonHandle* button() const { return button_; }

private:
    int note_ = 0;
    int string_ = 0;
    FretboardHandle* fretboard_ = nullptr;
    ButtonHandle* button_ = nullptr;
};

} // namespace veltano
