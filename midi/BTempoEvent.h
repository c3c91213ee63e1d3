#pragma once
// Time signature, tempo, resolution and marker events of a sequence: what the tempo handler gets.

#include "midi/BMidiEvent.h"

#include <string>
#include <vector>

namespace veltano {

class BTempoEvent : public BMidiEvent {
public:
    enum Kind : int { TimeSignature = 0, TempoChange = 1, Resolution = 2, Marker = 3 };

    BTempoEvent(std::int64_t startTime, int type) : BMidiEvent(startTime, Tempo), type(type) {}

    int type = TempoChange;
    float BPM = 120;                // tempo events
    std::int64_t PPNQ = 0;          // resolution events
    int timeSignatureNumerator = 4; // time signature events
    int timeSignatureDenominator = 4;
    int ticksPerQtr = 24; // MIDI clocks per metronome click
    int _32ndNotesPerBeat = 8;
    std::vector<std::string> metaData; // marker events: the fields, the marker's name first
};

} // namespace veltano
