// Any bytes given to the MIDI file reader: no crash, no leak, no endless loop; what it accepts
// keeps its promises (ticks never decrease, notes inside their track, a tempo map from tick 0
// with positive tempos).

#include "midi/StandardMidiFile.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using veltano::StandardMidiFile;
    std::string error;
    const auto file = StandardMidiFile::parse(data, size, &error);
    if (!file) {
        if (error.empty()) {
            std::abort(); // a refusal always says why
        }
        return 0;
    }
    for (const auto& track : file->tracks()) {
        std::int64_t last = 0;
        for (const auto& event : track.events) {
            if (event.tick < last) {
                std::abort();
            }
            last = event.tick;
        }
        for (const auto& note : track.notes) {
            if (note.duration < 0 || note.startTick + note.duration > track.endTick ||
                note.key > 127 || note.velocity < 1) {
                std::abort();
            }
        }
    }
    const auto& tempos = file->tempoMap();
    if (tempos.empty() || tempos.front().tick != 0) {
        std::abort();
    }
    for (const auto& tempo : tempos) {
        if (tempo.microsecondsPerQuarter == 0) {
            std::abort();
        }
    }
    const double seconds = file->lengthInSeconds();
    if (!(seconds >= 0)) {
        std::abort();
    }
    return 0;
}
