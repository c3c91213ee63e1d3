/*
 * Builds the pitch classes, degree labels and spelled names of one scale in one key for the note
 * finder. It also keeps per-button show flags and colour codes in process-wide atomics that every
 * instance shares. The constructor maps each scale entry to a pitch class relative to the key.
 * noteName reaches the definition through a weak_ptr and spells notes with the stored
 * TheoryContext. The static accessors ignore button indices outside 0 to 6.
 */
#include "theory/NoteFinderNotes.h"

#include "theory/Pitch.h"
#include "theory/TheoryContext.h"

#include <array>
#include <atomic>
#include <cstdlib>

namespace veltano {

namespace {

// Flags set by the note finder screen and read while painting.
std::array<std::atomic<bool>, NoteFinderNotes::kButtons> gShow{true,  false, false, false,
                                                               false, false, false};
// A code of -1 means no colour was set; getColour then draws the button in the root colour.
std::array<std::atomic<int>, NoteFinderNotes::kButtons> gReference{-1, -1, -1, -1, -1, -1, -1};

bool validButton(int i) {
    return i >= 0 && i < NoteFinderNotes::kButtons;
}

} // namespace

// The default object has seven slots all -1 with a count of 7, and no definition or context.
NoteFinderNotes::NoteFinderNotes() : notes_(MutableIntArray::filled(kButtons, -1)) {}

NoteFinderNotes::NoteFinderNotes(int key, const std::shared_ptr<const ScaleDefinition>& definition,
                                 const TheoryContext& context)
    : key_(static_cast<std::int8_t>(pitchClass(key))), scaleDefinition_(definition),
      context_(&context) {
    // Without a definition the key is still stored, but the notes are seven -1 slots and there are
    // no degree names.
    if (!definition) {
        notes_ = MutableIntArray::filled(kButtons, -1);
        return;
    }
    notes_ = definition->noteArray();
    for (int i = 0; i < notes_.arraySize(); ++i) {
        const auto v = notes_.intAtIndexWithIndex(i);
        // Entry 1 gives the key itself, and the sign of an entry is dropped. For key 2 (D), entry
        // 3 gives pitchClass(2+3-1) = 4 and entry -5 gives pitchClass(2+5-1) = 6.
        notes_.setIntAtIndexWithIndex(i, pitchClass(key_ + static_cast<int>(std::llabs(v)) - 1));
    }
    names_ = definition->rawNoteTypeArray();
}

std::string NoteFinderNotes::noteName(int i) const {
    if (i < 0 || i >= notes_.count()) {
        return {};
    }
    const auto c = (notes_.intAtIndexWithIndex(i) + 12) % 12;
    const auto definition = scaleDefinition_.lock();
    // Returns empty once the shared definition has been destroyed, since the weak_ptr is not
    // owning, or when there is no context.
    if (c < 0 || !definition || !context_) {
        return {};
    }
    return definition->realNoteNameForNote(static_cast<int>(c), key_, *context_);
}

std::string NoteFinderNotes::degreeName(int i) const {
    if (i < 0 || static_cast<std::size_t>(i) >= names_.size()) {
        return {};
    }
    return names_[static_cast<std::size_t>(i)];
}

bool NoteFinderNotes::show(int i) {
    return validButton(i) && gShow[static_cast<std::size_t>(i)].load();
}

void NoteFinderNotes::showForIndex(int i, bool flag) {
    if (validButton(i)) {
        gShow[static_cast<std::size_t>(i)].store(flag);
    }
}

void NoteFinderNotes::setReference(int i, int code) {
    if (validButton(i)) {
        gReference[static_cast<std::size_t>(i)].store(code);
    }
}

int NoteFinderNotes::reference(int i) {
    return validButton(i) ? gReference[static_cast<std::size_t>(i)].load() : -1;
}

const char* NoteFinderNotes::getColour(int i) {
    // Codes 1 to 6 pick a palette name; -1, 0 and any other code fall through to the root colour.
    switch (reference(i)) {
    case 1:
        return "brownNoteColour";
    case 2:
        return "selectedFretboardButtonColour";
    case 3:
        return "purpleNoteColour";
    case 4:
        return "alternateNoteColour";
    case 5:
        return "amberNoteColour";
    case 6:
        return "greyNoteColour";
    default:
        return "rootNoteColour";
    }
}

} // namespace veltano
