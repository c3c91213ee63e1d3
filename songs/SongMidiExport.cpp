/*
 * Builds a one-track Standard MIDI File from a song's parallel lists of events and times.
 * songMidiBytes turns each event into timed note-on and note-off pairs and sorts them. It then
 * writes a track of delta-timed messages after a name, tempo and program preamble, and wraps that
 * track in a header chunk. Chord pitches come from a caller-supplied callback, which
 * chordMidiNotes can serve from an InstrumentToolsModel; programForSound yields the program
 * argument.
 */
#include "songs/SongMidiExport.h"

#include "theory/InstrumentToolsModel.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace veltano {

namespace {

// One channel message at an absolute tick; ordering offs first lets a pitch that ends exactly
// where the same pitch restarts be released before it sounds again.
struct Event {
    std::uint32_t tick = 0;
    int order = 0; // note-offs before note-ons at the same tick
    std::vector<std::uint8_t> bytes;
};

// Writes 7 bits per byte, most significant group first, with the high bit set on every byte but
// the last. For example, 480 fills buffer with 0x60 then 0x83 and is written as 0x83 0x60. Five
// bytes cover all 32 bits.
void putVariableLength(std::vector<std::uint8_t>& out, std::uint32_t value) {
    std::uint8_t buffer[5];
    int n = 0;
    buffer[n++] = static_cast<std::uint8_t>(value & 0x7F);
    while ((value >>= 7) != 0) {
        buffer[n++] = static_cast<std::uint8_t>((value & 0x7F) | 0x80);
    }
    while (n > 0) {
        out.push_back(buffer[--n]);
    }
}

void putBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) {
        out.push_back(static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF));
    }
}

} // namespace

// 480 ticks × 120 bpm / 60 gives 960 ticks per second, so 0.5 s becomes 480; negative seconds
// clamp to 0.
std::uint32_t SongMidiExport::ticksForSeconds(double seconds) {
    const double perSecond = kTicksPerQuarter * kBeatsPerMinute / 60.0;
    return static_cast<std::uint32_t>(std::lround(std::max(0.0, seconds) * perSecond));
}

// Matches by substring in table order, so the first hit wins: "Electric Bass" gives 27, not 33.
// Anything unmatched gives 24.
int SongMidiExport::programForSound(const std::string& sound) {
    static const std::pair<const char*, int> kPrograms[] = {
        {"Piano", 0},     {"Classical", 24}, {"Ukulele", 24}, {"Acoustic", 25},
        {"Mandolin", 25}, {"Electric", 27},  {"Bass", 33},    {"Banjo", 105},
    };
    for (const auto& [name, program] : kPrograms) {
        if (sound.find(name) != std::string::npos) {
            return program;
        }
    }
    return 24;
}

std::vector<int> SongMidiExport::chordMidiNotes(InstrumentToolsModel& engine,
                                                const std::string& name) {
    std::vector<int> notes;
    const auto chord = engine.determineChordNotes(name);
    if (!chord) {
        return notes;
    }
    // Index s pairs the chord's entry with string s; negative frets are skipped, and duplicate or
    // out-of-range pitches are dropped.
    for (int s = 0; s < chord->count() && s < engine.numberOfStrings(); ++s) {
        const int fret = chord->noteAtIndex(s);
        if (fret < 0) {
            continue;
        }
        const int note = engine.actualStringReferenceNote(s) + fret;
        if (note >= 0 && note <= 127 &&
            std::find(notes.begin(), notes.end(), note) == notes.end()) {
            notes.push_back(note);
        }
    }
    return notes;
}

std::vector<std::uint8_t> SongMidiExport::songMidiBytes(const Song_Unmanaged& song,
                                                        const ChordNotes& chordNotes, int program) {
    std::vector<Event> events;
    // Entries beyond the shorter list are ignored.
    const std::size_t count = std::min(song.notes.size(), song.intervals.size());
    const int channel = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const Value& e = song.notes[i];
        const double at = song.intervals[i];
        const double next = i + 1 < count ? song.intervals[i + 1] : at + kLastEventLength;
        std::vector<int> notes;
        int ch = channel;
        // At least 0.01 s (about 10 ticks), so a note-off never lands before its note-on even when
        // times repeat or go backwards.
        double until = std::max(next, at + 0.01);
        if (Song_Unmanaged::isChord(e)) {
            if (chordNotes) {
                notes = chordNotes(e.toString());
            }
        } else if (Song_Unmanaged::isTick(e)) {
            notes = {kClosedHiHat};
            ch = kDrumChannel;
            // A tick always lasts 0.1 s, which is 96 ticks, whatever the next event's time.
            until = at + kTickLength;
        } else if (Song_Unmanaged::isNote(e)) {
            notes = {Song_Unmanaged::noteOf(e)};
        }
        // Events that are neither chord, tick nor note, and chords with no callback, add nothing.
        for (int n : notes) {
            if (n < 0 || n > 127) {
                continue;
            }
            const auto note = static_cast<std::uint8_t>(n);
            events.push_back(
                {ticksForSeconds(at), 1, {static_cast<std::uint8_t>(0x90 | ch), note, kVelocity}});
            events.push_back(
                {ticksForSeconds(until), 0, {static_cast<std::uint8_t>(0x80 | ch), note, 0}});
        }
    }
    // A stable sort keeps pairs with equal tick and order in insertion order.
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return std::tie(a.tick, a.order) < std::tie(b.tick, b.order);
    });

    std::vector<std::uint8_t> track;
    // Track name, tempo and program at time 0.
    const std::string name = song.songName.substr(0, 127);
    track.push_back(0x00);
    track.insert(track.end(), {0xFF, 0x03});
    putVariableLength(track, static_cast<std::uint32_t>(name.size()));
    track.insert(track.end(), name.begin(), name.end());
    track.push_back(0x00);
    track.insert(track.end(), {0xFF, 0x51, 0x03});
    // 60000000 / 120 gives 500000 µs, written as three bytes.
    putBigEndian(track, 60000000u / kBeatsPerMinute, 3); // µs per quarter note
    track.push_back(0x00);
    track.push_back(static_cast<std::uint8_t>(0xC0 | channel));
    track.push_back(static_cast<std::uint8_t>(std::clamp(program, 0, 127)));
    std::uint32_t last = 0;
    for (const Event& e : events) {
        // Sorting guarantees this delta is never negative.
        putVariableLength(track, e.tick - last);
        last = e.tick;
        track.insert(track.end(), e.bytes.begin(), e.bytes.end());
    }
    // End-of-track meta event at delta 0.
    track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00});

    std::vector<std::uint8_t> file{'M', 'T', 'h', 'd'};
    // The header chunk's data is always 6 bytes.
    putBigEndian(file, 6, 4);
    putBigEndian(file, 0, 2); // format 0
    putBigEndian(file, 1, 2); // one track
    putBigEndian(file, kTicksPerQuarter, 2);
    file.insert(file.end(), {'M', 'T', 'r', 'k'});
    putBigEndian(file, static_cast<std::uint32_t>(track.size()), 4);
    file.insert(file.end(), track.begin(), track.end());
    return file;
}

} // namespace veltano
