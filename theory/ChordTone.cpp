/*
 * Fills each string entry's fret set with every fret, and the fret an octave up, at which a kept
 * chord note sounds.
 */
#include "theory/ChordTone.h"

#include "theory/Pitch.h"

namespace veltano {

ChordTone::ChordTone(std::int64_t rootNote, std::shared_ptr<const ChordDefinition> definition,
                     const std::vector<int>& openNotes, bool skipFirstString)
    : rootNote_(rootNote), chordDefinition_(std::move(definition)), tones_(openNotes.size()) {
    // With no definition every entry keeps an empty fret set.
    if (!chordDefinition_) {
        return;
    }
    for (std::size_t k = 0; k < openNotes.size(); ++k) {
        if (k == 0 && skipFirstString) {
            continue;
        }
        for (int i = 0; i < chordDefinition_->count(); ++i) {
            const auto v = chordDefinition_->noteArray().intAtIndexWithIndex(i);
            if (v <= 0) {
                continue; // an excluded note is not a chord tone
            }
            // v counts from 1, so the note is v - 1 semitones above the root; adding each fret
            // again 12 higher gives the 0 to 23 range the header names.
            const int fret = semitonesAbove(openNotes[k], static_cast<int>(rootNote_ + v - 1));
            tones_[k].addIntWithValue(fret);
            tones_[k].addIntWithValue(fret + 12);
        }
    }
}

} // namespace veltano
