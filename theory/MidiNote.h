#pragma once
// One note for the MIDI output.

namespace veltano {

class MidiNote {
public:
    explicit MidiNote(int note, int string = -1) : note_(note), string_(string) {}

    int note() const { return note_; }
    /// String entry the note was played on; -1 when none.
    int string() const { return string_; }
    void setString(int string) { string_ = string; }

private:
    int note_;
    int string_;
};

} // namespace veltano
