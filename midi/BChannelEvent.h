#pragma once
// A channel message of a sequence other than a note: control change, program change, pitch bend.

#include "midi/BMidiEvent.h"

namespace veltano {

class BChannelEvent : public BMidiEvent {
public:
    enum Kind : int { ControlChange = 0, ProgramChange = 1, PitchBend = 4 };

    BChannelEvent(std::int64_t startTime, std::uint8_t status, std::uint8_t data1,
                  std::uint8_t data2)
        : BMidiEvent(startTime, Channel), channel(status & 0x0F), data1(data1), data2(data2),
          type((status & 0xF0) == 0xC0   ? ProgramChange
               : (status & 0xF0) == 0xE0 ? PitchBend
                                         : ControlChange) {}

    int channel = 0;
    std::uint8_t data1 = 0;
    std::uint8_t data2 = 0;
    int type = ControlChange;
};

} // namespace veltano
