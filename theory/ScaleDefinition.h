/*
 * A ChordDefinition marked as a scale by setting isScale_ in both constructors. Its note-name
 * lookup calls the base version with a fixed 0 as the third argument.
 */
#pragma once

#include "theory/ChordDefinition.h"

#include <string>
#include <utility>
#include <vector>

namespace veltano {

/// A chord definition used for a scale.
class ScaleDefinition : public ChordDefinition {
public:
    // isScale_ belongs to the base class, so it is assigned in the body; a derived constructor's
    // initializer list cannot set it.
    ScaleDefinition() { isScale_ = true; }
    explicit ScaleDefinition(const std::vector<std::string>& tokens, std::string name = {})
        : ChordDefinition(tokens, std::move(name)) {
        isScale_ = true;
    }

    std::string realNoteNameForNote(int note, int key, const TheoryContext& context) const {
        return ChordDefinition::realNoteNameForNote(note, key, 0, context);
    }
};

} // namespace veltano
