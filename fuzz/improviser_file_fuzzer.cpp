// Any bytes given to the reader of MIDI and improviser files as the jam tool reads them: markers,
// comment blocks, track names and switches, key estimate. No crash, no leak; what it accepts is
// sorted, its notes lie on tracks the switches know (or none), and a marker has its fields.

#include "midi/BMidiManager.h"
#include "midi/BMidiNote.h"
#include "midi/BTempoEvent.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace veltano;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    for (const bool improviser : {true, false}) {
        BMidiManager reader(nullptr, {"Acoustic Grand Piano"});
        std::string error;
        auto s = reader.sequenceFromBytes(bytes, "fuzz", improviser, &error);
        if (!s) {
            if (error.empty()) {
                std::abort();
            }
            return 0;
        }
        for (std::size_t i = 1; i < s->sequenceArray.size(); ++i) {
            if (s->sequenceArray[i - 1]->startTime > s->sequenceArray[i]->startTime) {
                std::abort();
            }
        }
        for (const auto& e : s->sequenceArray) {
            if (e->eventType == BMidiEvent::Note) {
                const auto& n = static_cast<const BMidiNote&>(*e);
                if (n.track >= s->trackCount() || n.duration < 0) {
                    std::abort();
                }
            } else if (e->eventType == BMidiEvent::Tempo) {
                const auto& t = static_cast<const BTempoEvent&>(*e);
                if (t.type == BTempoEvent::Marker && t.metaData.empty()) {
                    std::abort();
                }
            }
        }
        for (int row = 0; row < static_cast<int>(s->trackNames.size()); ++row) {
            s->deselectRow(row);
            s->selectRow(row);
        }
        reader.determineScaleAndKey(*s);
        if (!(s->getSequenceLengthInSeconds() >= 0)) {
            std::abort();
        }
    }
    return 0;
}
