#pragma once
// A song as a Standard MIDI File (format 0, one track): the tempo, the instrument's General MIDI
// program, and each event as notes with its recorded time. A chord sounds the notes of its first
// voicing on the song's instrument; a tick is a closed hi-hat on the drum channel. Each event
// sounds until the next one begins (the last for one second).

#include "songs/Song_Unmanaged.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace veltano {

class InstrumentToolsModel;

class SongMidiExport {
public:
    static constexpr int kTicksPerQuarter = 480;
    static constexpr int kBeatsPerMinute = 120;
    static constexpr int kVelocity = 96;
    static constexpr int kDrumChannel = 9;
    static constexpr int kClosedHiHat = 42;         // GM drum note
    static constexpr double kLastEventLength = 1.0; // s
    static constexpr double kTickLength = 0.1;      // s

    /// The MIDI notes of a chord name on an instrument; empty when it has no voicing.
    using ChordNotes = std::function<std::vector<int>(const std::string&)>;

    /// The file's bytes.
    static std::vector<std::uint8_t> songMidiBytes(const Song_Unmanaged& song,
                                                   const ChordNotes& chordNotes, int program);
    /// The notes of a chord's first voicing on the engine's instrument.
    static std::vector<int> chordMidiNotes(InstrumentToolsModel& engine, const std::string& name);
    /// General MIDI program (0-based) for an instrument's sound ("Electric" → 27).
    static int programForSound(const std::string& sound);
    /// Seconds to ticks at the file's tempo.
    static std::uint32_t ticksForSeconds(double seconds);
};

} // namespace veltano
