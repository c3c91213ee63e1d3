/*
 * Builds a Scale from its key, mode offset, per-string sets and root count, and hands out its
 * definition.
 */
#include "theory/Scale.h"

namespace veltano {

Scale::Scale(int keyNote, int modeNoteOffset, std::vector<MutableIntSet> data, int rootNotes)
    : keyNote_(keyNote), modeNoteOffet_(modeNoteOffset), rootNotes_(rootNotes),
      data_(std::move(data)) {}

const ScaleDefinition& Scale::scaleDefinition() const {
    // A function-local static empty definition lets callers always get a reference, never null;
    // every scale without a definition shares it.
    static const ScaleDefinition kEmpty;
    return scaleDefinition_ ? *scaleDefinition_ : kEmpty;
}

} // namespace veltano
