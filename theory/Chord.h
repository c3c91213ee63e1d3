#pragma once
// One voicing of a chord: a fret per string entry, its fingering and score, its type and root.

#include "theory/ChordDefinition.h"
#include "theory/FingeringPriority.h"
#include "theory/MutableIntArray.h"

#include <cstdint>
#include <memory>
#include <string>

namespace veltano {

class Chord {
public:
    static constexpr int kNotPlayed = -99; // fret of a string that is not played

    Chord() : Chord(0) {}
    /// Room for `size` strings, none added yet; key note -1.
    explicit Chord(int size);
    /// Takes the frets and their count.
    Chord(int keyNote, MutableIntArray notes);

    /// The fret of each string entry (0 = open, negative = not played).
    const MutableIntArray& notes() const { return notes_; }
    int count() const { return notes_.count(); }

    /// Fret of string entry i; kNotPlayed at or beyond the count.
    int noteAtIndex(int i) const;
    /// Ignored for an entry at or beyond the count.
    void replaceNoteAtIndex(int i, int fret);
    /// Appends the next string's fret. The first fret added to a chord without key note also sets
    /// the key note to fret - 1.
    void addNote(int fret);
    /// Removes every entry equal to `fret`.
    void removeNote(int fret);

    /// The finger (1 to 4) that frets string entry i; 0 for an open or unplayed string.
    int fingerForString(int i) const;

    /// Fingerprint of the frets: sum of fret x (entry + 151), as an unsigned 32-bit value.
    std::uint32_t checksum() const { return checksum_; }

    int keyNote() const { return keyNote_; }
    void setKeyNote(int keyNote) { keyNote_ = keyNote; }
    /// Ranking value; lower is better.
    int priority() const { return priority_; }
    void setPriority(int priority) { priority_ = priority; }
    const FingeringPriority& fingering() const { return fingering_; }
    void setFingering(const FingeringPriority& fingering) { fingering_ = fingering; }
    /// Free label; the search puts the slash-bass suffix here ("/E"), empty for root position, and
    /// " (no root)" on a voicing without its root.
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    /// The voicing leaves the root out (to the bass player); it is still named from it.
    bool rootless() const { return rootless_; }
    void setRootless(bool rootless) { rootless_ = rootless; }
    const std::string& rootName() const { return rootName_; }
    void setRootName(std::string rootName) { rootName_ = std::move(rootName); }
    const std::shared_ptr<const ChordDefinition>& chordDefinition() const {
        return chordDefinition_;
    }
    void setChordDefinition(std::shared_ptr<const ChordDefinition> definition) {
        chordDefinition_ = std::move(definition);
    }
    /// The chord type's name; empty without a definition.
    std::string type() const;
    /// Root name, a space and the type.
    std::string fullName() const;

    /// Orders by checksum, ascending.
    static bool compare(const Chord& a, const Chord& b) { return a.checksum() < b.checksum(); }
    /// -1, 0 or 1 as this voicing ranks before, with or after the other.
    int comparePriority(const Chord& other) const;
    /// Same number of strings and the same fret on each.
    bool isEqual(const Chord& other) const;

private:
    void updateChecksum();

    MutableIntArray notes_;
    int keyNote_ = -1;
    int priority_ = 0;
    FingeringPriority fingering_;
    std::string name_;
    std::string rootName_;
    bool rootless_ = false;
    std::shared_ptr<const ChordDefinition> chordDefinition_;
    std::uint32_t checksum_ = 0;
};

} // namespace veltano
