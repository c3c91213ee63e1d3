/*
 * Parses Standard MIDI File bytes into tracks of raw events, paired notes and a tempo map, and
 * refuses damaged or oversized input with a readable reason. parse checks the header and the time
 * division, then walks the chunks in order. Each MTrk chunk goes through TrackReader, which
 * decodes delta times, running status, meta and sysex events under one event budget for the whole
 * file, and then through pairNotes; chunks of other kinds are skipped. Tempo events from all
 * tracks are then merged into one sorted map starting at tick 0, which secondsAtTick walks.
 * fromFile reads the whole file and hands it to parse.
 */
#include "midi/StandardMidiFile.h"

#include <algorithm>
#include <deque>
#include <fstream>
#include <iterator>
#include <map>
#include <utility>

namespace veltano {

namespace {

constexpr std::uint32_t kDefaultTempo = 500000; // µs per quarter: 120 bpm
constexpr std::uint32_t kSmpteTempo = 1000000;  // µs per quarter: 60 bpm

// Header fields and chunk lengths are stored big-endian.
std::uint32_t be32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           std::uint32_t{p[3]};
}

std::uint16_t be16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

/// Reads one track chunk's bytes into events; false with the reason in `error`.
class TrackReader {
public:
    // eventBudget is held by reference and shared by every track of one file, so kMaxEvents caps
    // the file, not each track.
    TrackReader(const std::uint8_t* data, std::size_t size, int index, std::size_t& eventBudget)
        : p_(data), end_(data + size), index_(index), budget_(eventBudget) {}

    bool read(SmfTrack& track, std::string* error) {
        std::int64_t tick = 0;
        // The last channel status, for running status; 0 means none yet. Meta and sysex events
        // leave it unchanged.
        std::uint8_t running = 0;
        while (p_ < end_) {
            std::uint32_t delta = 0;
            if (!readVarLen(delta, error)) {
                return false;
            }
            tick += delta;
            // Checked after every delta, so a file of huge deltas is refused here instead of
            // yielding far-off times.
            if (tick > StandardMidiFile::kMaxTick) {
                return fail(error, "its times run past the longest piece we read");
            }
            // Each event costs one unit of the shared budget before it is decoded.
            if (budget_ == 0) {
                return fail(error, "it holds more events than we read in one file");
            }
            --budget_;
            if (p_ >= end_) {
                return fail(error, "it ends inside an event");
            }
            SmfEvent event;
            event.tick = tick;
            std::uint8_t status = *p_;
            // A byte below 0x80 is data: under running status it is not consumed here, so
            // readDataByte reads it as data1.
            if (status < 0x80) {
                if (running == 0) {
                    return fail(error, "a data byte comes where a status byte must be");
                }
                status = running; // running status: the byte is the first data byte
            } else {
                ++p_;
            }
            if (status < 0xF0) {
                running = status;
                event.kind = SmfEvent::Kind::Channel;
                event.status = status;
                // Program change (0xC_) and channel pressure (0xD_) carry one data byte, every
                // other channel message two. Example: 0x92 0x3C 0x64 is a note-on on channel 3,
                // key 60, velocity 100.
                const int length = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
                if (!readDataByte(event.data1, error) ||
                    (length == 2 && !readDataByte(event.data2, error))) {
                    return false;
                }
            } else if (status == 0xFF) {
                if (p_ >= end_) {
                    return fail(error, "it ends inside an event");
                }
                event.kind = SmfEvent::Kind::Meta;
                event.status = 0xFF;
                // A meta event is its type byte, then a variable-length size and that many bytes.
                event.metaType = *p_++;
                if (!readPayload(event.payload, error)) {
                    return false;
                }
            } else if (status == 0xF0 || status == 0xF7) {
                // Both sysex forms keep only their length-prefixed bytes as the payload, without
                // the status byte.
                event.kind = SmfEvent::Kind::SysEx;
                event.status = status;
                if (!readPayload(event.payload, error)) {
                    return false;
                }
            } else {
                // The remaining statuses, 0xF1 to 0xFE, are refused.
                return fail(error, "it holds a system message that files may not hold");
            }
            // The latest event time; pairNotes ends unclosed notes here.
            track.endTick = tick;
            const bool endOfTrack = event.kind == SmfEvent::Kind::Meta && event.metaType == 0x2F;
            if (event.kind == SmfEvent::Kind::Meta && event.metaType == 0x03 &&
                track.name.empty()) {
                track.name = event.payload;
            }
            track.events.push_back(std::move(event));
            if (endOfTrack) {
                break; // bytes after the end of a track belong to nothing
            }
        }
        // Running out of bytes without an end-of-track event still counts as a complete track.
        return true;
    }

private:
    bool fail(std::string* error, const std::string& why) {
        if (error) {
            *error = "Track " + std::to_string(index_ + 1) + " is damaged: " + why + ".";
        }
        return false;
    }

    // Variable-length quantity: 7 bits per byte, high bit set on all but the last, at most four
    // bytes, so the largest value is 0x0FFFFFFF. Example: 0x81 0x00 gives 128.
    bool readVarLen(std::uint32_t& value, std::string* error) {
        value = 0;
        for (int i = 0; i < 4; ++i) {
            if (p_ >= end_) {
                return fail(error, "it ends inside a length or time");
            }
            const std::uint8_t byte = *p_++;
            value = (value << 7) | (byte & 0x7F);
            if ((byte & 0x80) == 0) {
                return true;
            }
        }
        return fail(error, "a length or time is longer than four bytes");
    }

    bool readDataByte(std::uint8_t& out, std::string* error) {
        if (p_ >= end_) {
            return fail(error, "it ends inside an event");
        }
        // A status byte where data is due fails here rather than being taken as a new message.
        if (*p_ >= 0x80) {
            return fail(error, "a message is missing its data");
        }
        out = *p_++;
        return true;
    }

    bool readPayload(std::string& out, std::string* error) {
        std::uint32_t length = 0;
        if (!readVarLen(length, error)) {
            return false;
        }
        // Both checks come before assign, so a declared length never allocates more than the bytes
        // actually present.
        if (length > StandardMidiFile::kMaxPayloadBytes) {
            return fail(error, "an event is longer than we read");
        }
        if (length > static_cast<std::size_t>(end_ - p_)) {
            return fail(error, "it ends inside an event");
        }
        out.assign(reinterpret_cast<const char*>(p_), length);
        p_ += length;
        return true;
    }

    const std::uint8_t* p_;
    const std::uint8_t* end_;
    int index_;
    std::size_t& budget_;
};

/// Pairs note-ons with note-offs: the earliest open note of a key on a channel ends first; a
/// note never ended lasts to the end of its track.
void pairNotes(SmfTrack& track, int index) {
    // Open notes per (channel, key) as a queue of indices into track.notes, so overlapping notes
    // of one key end first in, first out. Example: ons at 0 and 10, offs at 20 and 30 give
    // durations 20 and 20.
    std::map<std::pair<int, int>, std::deque<std::size_t>> open;
    for (const SmfEvent& e : track.events) {
        if (e.isNoteOn()) {
            SmfNote note;
            note.track = index;
            note.channel = e.channel();
            note.key = e.data1;
            note.velocity = e.data2;
            note.startTick = e.tick;
            open[{note.channel, note.key}].push_back(track.notes.size());
            track.notes.push_back(note);
        } else if (e.isNoteOff()) {
            auto it = open.find({e.channel(), e.data1});
            if (it == open.end() || it->second.empty()) {
                continue; // a note-off without a note
            }
            SmfNote& note = track.notes[it->second.front()];
            it->second.pop_front();
            note.duration = e.tick - note.startTick;
            // A note-off carried by anything other than an 0x80 command gets release velocity 0.
            note.releaseVelocity = e.command() == 0x80 ? e.data2 : 0;
        }
    }
    // Notes still open at the end of the track last until the track's last event.
    for (auto& [key, waiting] : open) {
        for (std::size_t i : waiting) {
            track.notes[i].duration = track.endTick - track.notes[i].startTick;
        }
    }
}

} // namespace

std::optional<StandardMidiFile> StandardMidiFile::parse(const std::uint8_t* data, std::size_t size,
                                                        std::string* error) {
    auto refuse = [&](const std::string& why) -> std::optional<StandardMidiFile> {
        if (error) {
            *error = why;
        }
        return std::nullopt;
    };
    // Size is checked first, so oversized input is refused before any byte is read.
    if (size > kMaxFileBytes) {
        return refuse("The file is larger than any MIDI file we read.");
    }
    // 14 bytes: the 4-byte tag, the 4-byte length and the 6 header bytes read below.
    if (size < 14 || data == nullptr ||
        std::string(reinterpret_cast<const char*>(data), 4) != "MThd") {
        return refuse("This is not a Standard MIDI File (no MThd header).");
    }
    const std::uint32_t headerLength = be32(data + 4);
    // size - 8 cannot underflow because size is at least 14; longer headers are accepted and their
    // extra bytes are skipped through pos.
    if (headerLength < 6 || headerLength > size - 8) {
        return refuse("The MIDI file's header is damaged.");
    }
    StandardMidiFile file;
    file.format_ = be16(data + 8);
    const int declaredTracks = be16(data + 10);
    const std::uint16_t division = be16(data + 12);
    if (file.format_ > 2) {
        return refuse("The MIDI file has an unknown format (" + std::to_string(file.format_) +
                      ").");
    }
    if (declaredTracks == 0) {
        return refuse("The MIDI file has no tracks.");
    }
    if (declaredTracks > kMaxTracks) {
        return refuse("The MIDI file has more tracks than we read.");
    }
    if (division & 0x8000) {
        const int fps = -static_cast<int>(static_cast<std::int8_t>(division >> 8));
        const int perFrame = division & 0xFF;
        // The high byte is the negative frame rate as a signed byte, so 0xE7 reads as -25 and
        // gives 25 fps.
        if ((fps != 24 && fps != 25 && fps != 29 && fps != 30) || perFrame == 0) {
            return refuse("The MIDI file's SMPTE time division is damaged.");
        }
        file.smpteFramesPerSecond_ = fps;
        file.smpteTicksPerFrame_ = perFrame;
        // 29 fps is counted as 30, making ppqn the ticks per second. Example: 25 fps with 40 ticks
        // per frame gives 1000.
        file.ppqn_ = (fps == 29 ? 30 : fps) * perFrame;
    } else {
        if (division == 0) {
            return refuse("The MIDI file's time division is 0 ticks per quarter note.");
        }
        file.ppqn_ = division;
    }

    // Chunks start right after the header, whatever length it declares.
    std::size_t pos = 8 + headerLength;
    std::size_t budget = kMaxEvents;
    // Only MTrk chunks count towards declaredTracks; foreign chunks are skipped without counting,
    // so the file must hold that many MTrk chunks within its size.
    while (static_cast<int>(file.tracks_.size()) < declaredTracks) {
        const int index = static_cast<int>(file.tracks_.size());
        // pos never passes size, because every chunk length was checked against the remaining
        // bytes, so this subtraction cannot underflow.
        if (size - pos < 8) {
            return refuse("The MIDI file is cut short: it ends after " + std::to_string(index) +
                          " of " + std::to_string(declaredTracks) + " tracks.");
        }
        const std::string id(reinterpret_cast<const char*>(data + pos), 4);
        const std::uint32_t length = be32(data + pos + 4);
        pos += 8;
        if (length > size - pos) {
            return refuse("The MIDI file is cut short: track " + std::to_string(index + 1) +
                          " ends early.");
        }
        if (id == "MTrk") {
            SmfTrack track;
            TrackReader reader(data + pos, length, index, budget);
            // The reader has already written the reason into error; nothing more is added.
            if (!reader.read(track, error)) {
                return std::nullopt;
            }
            pairNotes(track, index);
            file.tracks_.push_back(std::move(track));
        }
        // Chunks of other kinds are for other readers: skipped whole.
        pos += length;
    }

    // SMPTE files ignore tempo events: one fixed entry of 1,000,000 µs per quarter, with ppqn
    // equal to ticks per second, makes seconds equal ticks / ppqn.
    if (file.isSmpte()) {
        file.tempos_.push_back({0, kSmpteTempo});
    } else {
        for (const SmfTrack& track : file.tracks_) {
            for (const SmfEvent& e : track.events) {
                // A tempo event carries 3 bytes of µs per quarter; other sizes are ignored.
                // Example: 0x07 0xA1 0x20 is 500000, 120 bpm.
                if (e.kind == SmfEvent::Kind::Meta && e.metaType == 0x51 && e.payload.size() == 3) {
                    const auto* b = reinterpret_cast<const std::uint8_t*>(e.payload.data());
                    const std::uint32_t tempo =
                        (std::uint32_t{b[0]} << 16) | (std::uint32_t{b[1]} << 8) | b[2];
                    if (tempo > 0) { // a tempo of 0 µs per quarter would be infinitely fast
                        file.tempos_.push_back({e.tick, tempo});
                    }
                }
            }
        }
        // The stable sort keeps track order within a tick, so in the merge below the tempo from
        // the later track at the same tick wins.
        std::stable_sort(file.tempos_.begin(), file.tempos_.end(),
                         [](const SmfTempo& a, const SmfTempo& b) { return a.tick < b.tick; });
        std::vector<SmfTempo> merged;
        for (const SmfTempo& t : file.tempos_) {
            if (!merged.empty() && merged.back().tick == t.tick) {
                merged.back() = t;
            } else {
                merged.push_back(t);
            }
        }
        // A map that does not start at tick 0 gets 120 bpm there, so secondsAtTick covers every
        // tick.
        if (merged.empty() || merged.front().tick != 0) {
            merged.insert(merged.begin(), SmfTempo{0, kDefaultTempo});
        }
        file.tempos_ = std::move(merged);
    }
    return file;
}

std::optional<StandardMidiFile> StandardMidiFile::parse(const std::string& bytes,
                                                        std::string* error) {
    return parse(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), error);
}

std::optional<StandardMidiFile> StandardMidiFile::fromFile(const std::string& path,
                                                           std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) {
            *error = "The file cannot be opened.";
        }
        return std::nullopt;
    }
    // The size is found by seeking to the end and checked against the cap before a buffer of that
    // size is made.
    in.seekg(0, std::ios::end);
    const auto length = in.tellg();
    if (length < 0 || static_cast<std::uint64_t>(length) > kMaxFileBytes) {
        if (error) {
            *error = length < 0 ? "The file cannot be read."
                                : "The file is larger than any MIDI file we read.";
        }
        return std::nullopt;
    }
    in.seekg(0);
    std::string bytes(static_cast<std::size_t>(length), '\0');
    if (!in.read(bytes.data(), length)) {
        if (error) {
            *error = "The file cannot be read.";
        }
        return std::nullopt;
    }
    return parse(bytes, error);
}

double StandardMidiFile::secondsAtTick(std::int64_t tick) const {
    double seconds = 0;
    for (std::size_t i = 0; i < tempos_.size(); ++i) {
        const std::int64_t from = tempos_[i].tick;
        // A segment starting at or after tick adds nothing; each earlier one adds its ticks times
        // µs per quarter over 1e6 * ppqn. Example: ppqn 480 at 500000 µs, tick 960 gives 1 s.
        if (from >= tick) {
            break;
        }
        const std::int64_t to = i + 1 < tempos_.size() ? std::min(tick, tempos_[i + 1].tick) : tick;
        seconds +=
            static_cast<double>(to - from) * tempos_[i].microsecondsPerQuarter / (1e6 * ppqn_);
    }
    return seconds;
}

std::int64_t StandardMidiFile::lengthInTicks() const {
    // The length is the latest of every track's last event and every note's end.
    std::int64_t end = 0;
    for (const SmfTrack& track : tracks_) {
        end = std::max(end, track.endTick);
        for (const SmfNote& note : track.notes) {
            end = std::max(end, note.startTick + note.duration);
        }
    }
    return end;
}

} // namespace veltano
