#pragma once
// One note of a sequence: a note-on paired with its note-off.

#include "midi/BMidiEvent.h"

#include <atomic>
#include <string>

namespace veltano {

class BMidiNote : public BMidiEvent {
public:
    explicit BMidiNote(std::int64_t startTime) : BMidiEvent(startTime, Note) {}

    std::int64_t duration = 0; // ticks
    int channel = 0;           // 0 to 15; 9 is the drum channel
    int note = 0;              // 0 to 127
    std::uint8_t velocity = 0;
    std::uint8_t releaseVelocity = 0;
    std::int64_t track = 0;
    std::string trackString;   // "t" and the track number: the key of a voice for the track
    std::string channelString; // "c" and the channel
    /// The playback voice (an index of the voice manager's voices, -1 for none); stored once the
    /// voices are built, before playback, and read by the playing threads.
    std::atomic<int> sampler{-1};

    std::int64_t endTime() const { return startTime + duration; }
    int noteType() const { return note % 12; }
    bool isWhiteNote() const {
        const int t = noteType();
        return t == 0 || t == 2 || t == 4 || t == 5 || t == 7 || t == 9 || t == 11;
    }
    bool isDrum() const { return channel == 9; }
};

} // namespace veltano
