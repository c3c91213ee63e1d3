#pragma once
// Our reader of Standard MIDI Files (formats 0, 1 and 2): chunks, delta times, running status,
// channel, meta and SysEx events, note pairing and the tempo map. Standard C++ only.
//
// The bytes come from outside (files handed over by other applications), so every count is
// bounded: the file size, the number of tracks and of events, the length of a variable-length
// quantity (four bytes) and of every meta or SysEx payload. A file that breaks the format or
// ends early is refused with a sentence saying why; nothing is guessed.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace veltano {

struct SmfEvent {
    enum class Kind : std::uint8_t { Channel, Meta, SysEx };
    std::int64_t tick = 0; // absolute, in the file's ticks
    Kind kind = Kind::Channel;
    std::uint8_t status = 0;   // channel status byte (0x80-0xEF), 0xFF for meta, 0xF0/0xF7 SysEx
    std::uint8_t data1 = 0;    // channel messages
    std::uint8_t data2 = 0;    // channel messages with two data bytes
    std::uint8_t metaType = 0; // meta events
    std::string payload;       // meta and SysEx bytes, one char per byte

    int channel() const { return status & 0x0F; }
    int command() const { return status & 0xF0; }
    bool isNoteOn() const { return kind == Kind::Channel && command() == 0x90 && data2 > 0; }
    bool isNoteOff() const {
        return kind == Kind::Channel && (command() == 0x80 || (command() == 0x90 && data2 == 0));
    }
};

/// A note-on paired with its note-off (or with the end of its track).
struct SmfNote {
    int track = 0;
    int channel = 0;
    int key = 0;
    int velocity = 0;
    int releaseVelocity = 0;
    std::int64_t startTick = 0;
    std::int64_t duration = 0; // ticks
};

struct SmfTrack {
    std::vector<SmfEvent> events; // in file order, ticks never decrease
    std::vector<SmfNote> notes;   // in order of their note-ons
    std::int64_t endTick = 0;     // tick of the last event (End of Track included)
    std::string name;             // the first sequence or track name (meta 0x03), or empty

    /// Note-ons with a velocity above 0.
    int noteOnCount() const { return static_cast<int>(notes.size()); }
};

struct SmfTempo {
    std::int64_t tick = 0;
    std::uint32_t microsecondsPerQuarter = 500000;
    double bpm() const { return 60000000.0 / microsecondsPerQuarter; }
};

class StandardMidiFile {
public:
    static constexpr std::size_t kMaxFileBytes = 32u << 20; // 32 MiB
    static constexpr int kMaxTracks = 1024;
    static constexpr std::size_t kMaxEvents = 2'000'000;      // whole file
    static constexpr std::size_t kMaxPayloadBytes = 1u << 20; // one meta or SysEx event
    static constexpr std::int64_t kMaxTick = std::int64_t{1} << 40;

    /// Reads the bytes of a file; nothing with `error` set when they are not a readable file.
    static std::optional<StandardMidiFile> parse(const std::uint8_t* data, std::size_t size,
                                                 std::string* error);
    static std::optional<StandardMidiFile> parse(const std::string& bytes, std::string* error);
    static std::optional<StandardMidiFile> fromFile(const std::string& path, std::string* error);

    int format() const { return format_; }
    const std::vector<SmfTrack>& tracks() const { return tracks_; }

    /// Ticks per quarter note. An SMPTE division counts ticks per second (frames x ticks per
    /// frame; drop-frame 29.97 counted as 30); it is given as that many ticks per quarter at a
    /// fixed 60 bpm, so one tick keeps its length in seconds.
    int ppqn() const { return ppqn_; }
    bool isSmpte() const { return smpteFramesPerSecond_ != 0; }
    /// 24, 25, 29 (30 drop-frame) or 30; 0 for a metrical division.
    int smpteFramesPerSecond() const { return smpteFramesPerSecond_; }
    int smpteTicksPerFrame() const { return smpteTicksPerFrame_; }

    /// Every tempo change of every track, sorted by tick (the later track wins at an equal tick);
    /// always starts with an entry at tick 0 (120 bpm unless the file says otherwise there).
    /// SMPTE files have no tempo map: one entry of 60 bpm (see ppqn).
    const std::vector<SmfTempo>& tempoMap() const { return tempos_; }
    /// Seconds from the start to `tick` through the tempo map.
    double secondsAtTick(std::int64_t tick) const;
    /// The end of the last note (or the last event when that is later): the piece's length.
    std::int64_t lengthInTicks() const;
    double lengthInSeconds() const { return secondsAtTick(lengthInTicks()); }

private:
    int format_ = 0;
    int ppqn_ = 96;
    int smpteFramesPerSecond_ = 0;
    int smpteTicksPerFrame_ = 0;
    std::vector<SmfTrack> tracks_;
    std::vector<SmfTempo> tempos_;
};

} // namespace veltano
