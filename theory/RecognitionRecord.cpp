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
        std::string name = *record.key;
        name += ' ';
        name += record.modifier;
        name += ' ';
        name += record.type;
        if (text.empty()) {
            text = std::move(name);
        } else {
            text += ",  ";
            text += name;
            text += ' ';
        }
    }
    if (named) {
        return text;
    }
    std::string format = context.tr("Not a Valid Chord Structure - %d notes");
    const int found = records.empty() ? 0 : records.front().numbersFound;
    if (const auto at = format.find("%d"); at != std::string::npos) {
        format.replace(at, 2, std::to_string(found));
    }
    return format;
}

} // namespace veltano
