#pragma once
// Where the notes of one chord lie on every string: the fretboard shows them all at once.

#include "theory/ChordDefinition.h"
#include "theory/MutableIntSet.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace veltano {

class ChordTone {
public:
    /// `openNotes`: the sounding open note of each string entry. With `skipFirstString` (the short
    /// string of a five-string banjo) entry 0 gets no frets.
    ChordTone(std::int64_t rootNote, std::shared_ptr<const ChordDefinition> definition,
              const std::vector<int>& openNotes, bool skipFirstString);

    std::int64_t rootNote() const { return rootNote_; }
    const std::shared_ptr<const ChordDefinition>& chordDefinition() const {
        return chordDefinition_;
    }
    /// Per string entry, the frets 0 to 23 on which a chord tone sounds.
    const std::vector<MutableIntSet>& tones() const { return tones_; }
    int count() const { return static_cast<int>(tones_.size()); }

private:
    std::int64_t rootNote_;
    std::shared_ptr<const ChordDefinition> chordDefinition_;
    std::vector<MutableIntSet> tones_;
};

} // namespace veltano
