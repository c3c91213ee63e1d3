// Interval tokens as a data table might hold them (one per line): parsed into a chord type and a
// scale, spelled, matched, and searched on a ukulele as a chord type of its own. Nothing may crash
// or read out of range, whatever the tokens.

#include "theory/InstrumentToolsModel.h"
#include "theory/tests/FakeTheoryContext.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using namespace veltano;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> tokens;
    std::size_t start = 0;
    while (start <= text.size() && tokens.size() < 16) {
        const std::size_t end = text.find('\n', start);
        tokens.push_back(
            text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }

    static fake::FakeTheoryContext ctx;
    auto definition = std::make_shared<const ChordDefinition>(tokens, "Fuzzed");
    ScaleDefinition scale(tokens, "Fuzzed");
    (void)definition->rawChordToRelative();
    (void)scale.rawScaleToRelative();
    (void)definition->possibleChordValues();
    for (int p = -1; p <= definition->count(); ++p) {
        (void)definition->realNoteName(p, 7, ctx);
        (void)scale.realNoteNameForNote(p * 5, 3, ctx);
    }
    (void)InstrumentToolsModel::chordMatch(*definition, {1, 5, 8});
    (void)InstrumentToolsModel::chordMatch(*definition, {1, 3, 4, 8, 11});

    // The parsed type as a chord type of the tables: searched, shown and recognised.
    ctx.advancedChords = {{"Fuzzed", definition}};
    InstrumentToolsModel uke("Ukulele", ctx);
    (void)uke.chordsForNote(static_cast<int>(size % 12), "Fuzzed", 0, 4);
    (void)uke.chordToneForNote(2, "Fuzzed", definition);
    (void)uke.chordDetailString("D", "Fuzzed");
    (void)uke.chordRecogniserRaw({60, 63, 67, 70});
    return 0;
}
