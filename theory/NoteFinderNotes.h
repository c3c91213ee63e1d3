#pragma once
// The notes of one scale in one key, for the note finder's seven buttons.

#include "theory/MutableIntArray.h"
#include "theory/ScaleDefinition.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace veltano {

class TheoryContext;

class NoteFinderNotes {
public:
    static constexpr int kButtons = 7;

    NoteFinderNotes();
    /// `context` spells the notes and must outlive this object.
    NoteFinderNotes(int key, const std::shared_ptr<const ScaleDefinition>& definition,
                    const TheoryContext& context);

    /// Key pitch class, 0 to 11.
    int key() const { return key_; }
    /// Pitch class of every position of the scale.
    const MutableIntArray& notes() const { return notes_; }
    const std::vector<std::string>& names() const { return names_; }
    /// The definition, while it exists (it is not owned).
    std::shared_ptr<const ScaleDefinition> scaleDefinition() const {
        return scaleDefinition_.lock();
    }

    /// Note name of position i; empty past the end.
    std::string noteName(int i) const;
    /// Degree text of position i ("♭3"); empty past the end.
    std::string degreeName(int i) const;

    /// Whether the note finder shows scale degree i (0 to 6); shared by every note finder.
    static bool show(int i);
    static void showForIndex(int i, bool flag);
    /// Colour code of button i (0 to 6), -1 when none; shared by every note finder.
    static void setReference(int i, int code);
    static int reference(int i);
    /// Name of the palette colour that draws button i.
    static const char* getColour(int i);

private:
    std::int8_t key_ = 0;
    MutableIntArray notes_;
    std::weak_ptr<const ScaleDefinition> scaleDefinition_;
    std::vector<std::string> names_;
    const TheoryContext* context_ = nullptr;
};

} // namespace veltano
