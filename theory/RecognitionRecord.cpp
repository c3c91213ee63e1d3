/*
 * Turns a list of recognition records into one display line. Records without a key are skipped. A
 * record with no symbol is named from its key, modifier and type. When no record has a key, the
 * result is a translated message carrying the note count.
 */
#include "theory/RecognitionRecord.h"

#include "theory/TheoryContext.h"

namespace veltano {

std::string chordNameForArrayOfChords(const std::vector<RecognitionRecord>& records,
                                      const TheoryContext& context) {
    std::string text;
    bool named = false;
    for (const auto& record : records) {
        if (!record.key) {
            continue;
        }
        named = true;
        std::string name = record.name;
        if (name.empty()) {
            // The non-empty parts are joined with single spaces: key "C", modifier "♭3" and type
            // "Power" give "C ♭3 Power".
            for (const std::string* part : {&*record.key, &record.modifier, &record.type}) {
                if (!part->empty()) {
                    name += name.empty() ? *part : " " + *part;
                }
            }
        }
        text += text.empty() ? name : ", " + name;
    }
    if (named) {
        return text;
    }
    std::string format = context.tr("Not a Valid Chord Structure - %d notes");
    // The count comes only from the first record, and is 0 for an empty list.
    const int found = records.empty() ? 0 : records.front().numbersFound;
    // Only the first "%d" is replaced; a translation without it is returned unchanged.
    if (const auto at = format.find("%d"); at != std::string::npos) {
        format.replace(at, 2, std::to_string(found));
    }
    return format;
}

} // namespace veltano
