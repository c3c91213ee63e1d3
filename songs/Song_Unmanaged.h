#pragma once
// A song as the song writer edits it: the events in recording order and, at the same index, each
// event's time in seconds from the start of the recording. An event is a chord name (text), a
// metronome tick (-99) or a single note (note + 1000 × string).

#include "theory/Value.h"

#include <cstdint>
#include <string>
#include <vector>

namespace veltano {

class Song_Unmanaged {
public:
    static constexpr int kTick = -99;
    static constexpr int kStringFactor = 1000;

    std::string songName;
    std::string instrument;
    std::string key;
    std::string chordType;
    int mode = 0;
    int timeSignature = 0; // carried by copy, never stored
    std::vector<Value> notes;
    std::vector<double> intervals; // s from the start of the recording

    Song_Unmanaged copy() const { return *this; }
    /// Same count of events, key, instrument and intervals; names and event contents are not
    /// compared.
    bool isEqual(const Song_Unmanaged& other) const;
    /// Σ intervals[i] × (i + 33) in single precision.
    float checksum() const;
    /// Orders by checksum: -1, 0 or 1.
    int compare(const Song_Unmanaged& other) const;

    std::size_t eventCount() const { return notes.size(); }
    bool isMinor() const;

    /// Events and their kinds.
    static bool isChord(const Value& event) { return event.isString(); }
    static bool isTick(const Value& event) { return event.isNumber() && event.toInt() < 0; }
    static bool isNote(const Value& event) { return event.isNumber() && event.toInt() >= 0; }
    static int noteOf(const Value& event) {
        return static_cast<int>(event.toInt() % kStringFactor);
    }
    static int stringOf(const Value& event) {
        return static_cast<int>(event.toInt() / kStringFactor);
    }
    static Value noteEvent(int note, int string) { return Value(note + kStringFactor * string); }
};

} // namespace veltano
