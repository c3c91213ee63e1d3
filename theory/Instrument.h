#pragma once
// One instrument as the data tables describe it: its strings and their open notes, how much neck
// the fretboard shows and supports, how it looks and how it sounds. A plain value: the catalogue
// parses each record once and hands out these.

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace veltano {

struct Instrument {
    /// The most string entries any engine holds.
    static constexpr int kMaxStrings = 12;

    std::string name;
    /// Open-string notes (MIDI), lowest entry first as the table lists them.
    std::vector<int> stringNotes;
    /// The declared string count ("Strings"); the engine holds no more than it has notes for.
    int strings = 6;
    /// Frets the drawn neck shows at once.
    int fretsToDisplay = 11;
    int fretSpacing = 8;
    int fretElementHeight = 280;
    /// The highest fret a voicing or scale may use.
    int supportedFrets = 22;
    std::string icon = "guitarIcon";
    std::string fretImageName = "FretSilver";
    std::string stringBaseName = "SteelString";
    /// Frets with one inlay, and frets with two.
    std::set<int> inlays{3, 5, 7, 9};
    std::set<int> doubleInlays{12};
    bool pianoSound = false;
    bool visible = false;
    double reverb = 0.0;     // 0..1, wet share
    double distortion = 0.0; // 0..1, mix
    /// Fretboard wood; empty means the user's general choice.
    std::string material;
    /// The note player's sound; empty means the instrument's own name.
    std::string soundIdentifier;
    /// A five-string banjo: its first entry is the short drone string that starts at the fifth
    /// fret.
    bool shortFifthString = false;

    /// String entries an engine holds: the declared count, bounded by the notes given.
    int heldStrings() const {
        return std::max(0, std::min({strings, static_cast<int>(stringNotes.size()), kMaxStrings}));
    }
    /// The sound identity of the note player: the piano's when the piano sound is chosen.
    std::string soundName() const {
        if (pianoSound) {
            return "Piano";
        }
        return soundIdentifier.empty() ? name : soundIdentifier;
    }

    bool operator==(const Instrument&) const = default;
};

} // namespace veltano
