// Written chord names ("C♯m", "D o", "Gmaj7") as a user or a song file gives them, resolved into a
// root and type and on into a voicing; the same bytes also as notes for Chord Detective.

#include "theory/InstrumentToolsModel.h"
#include "theory/tests/FakeTheoryContext.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using namespace veltano;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fake::FakeTheoryContext ctx;
    static InstrumentToolsModel uke("Ukulele", ctx);
    const std::string name(reinterpret_cast<const char*>(data), size);

    (void)uke.determineNoteAndchordType(name);
    (void)uke.determineChordNotes(name);
    (void)uke.knownNoteNumberForString(name);
    (void)uke.noteNumberForString(name);
    (void)uke.chordsForNoteName(name, "Major", 0, 4);
    (void)uke.chordDetailString(name, name);
    (void)uke.scaleNotesOfKey(name, name);

    // Each pair of bytes as a signed note value, marks and out-of-range values included.
    std::vector<int> notes;
    for (std::size_t i = 0; i + 1 < size && notes.size() < 12; i += 2) {
        notes.push_back(static_cast<std::int16_t>(data[i] | (data[i + 1] << 8)));
    }
    (void)uke.chordRecogniserRaw(notes);
    if (size > 0) {
        (void)uke.nextLogicalChordsOfScale(name, data[0] % 12, size % 12, (data[0] & 1) != 0);
        (void)uke.scalesForScaleTypeWithMode(data[0] % 9 - 1, size % 12, "Minor", data[0] % 20 - 1,
                                             4);
    }
    return 0;
}
