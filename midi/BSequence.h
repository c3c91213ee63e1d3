#pragma once
// A loaded piece: every event in ticks sorted by start time, the names of the tracks that have
// notes with a switch per track, and what the improviser needs to know of the piece (scales by
// name, the key, its comments).
//
// Threads: the events, names and facts are written while the file is read and only read after;
// the track switches are atomics, flipped on the main thread and read by the tick drive.

#include "midi/BMidiEvent.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace veltano {

class BSequence {
public:
    /// A sequence whose tracks 0 to trackCount - 1 can be switched (all off until named).
    explicit BSequence(int trackCount = 0);

    std::vector<std::shared_ptr<BMidiEvent>> sequenceArray;
    std::int64_t PPQN = 96;
    /// Names of the tracks that have notes, in the order found; row i of the track list.
    std::vector<std::string> trackNames;
    /// Scale name to key name, from the scale markers.
    std::map<std::string, std::string> scaleNames;
    /// The scale estimated from the notes (empty when none was estimated).
    std::string estimatedScale;
    std::string rootScaleType = "Major";
    std::string rootNote;
    bool isMinor = false;
    /// The file's first key signature: sharps (negative: flats) and mode, when it has one.
    std::optional<std::pair<int, bool>> keySignature;
    int timeSignatureNumerator = 4;
    int timeSignatureDenominator = 4;
    int format = 1;
    /// Tempo changes (tick, bpm), from tick 0; 120 bpm when the file says nothing.
    std::vector<std::pair<std::int64_t, double>> tempoMap{{0, 120.0}};

    std::size_t eventCount() const { return sequenceArray.size(); }
    int trackCount() const { return trackCount_; }
    /// Pitch class of the tonic of the file's key signature, or -1 without one.
    int keySignatureTonic() const;

    /// Appends the name, maps the next row to `track` and switches that track on.
    void addTrackName(const std::string& name, std::int64_t track);
    /// The track shown in a row, or -1 for a row that does not exist.
    std::int64_t trackNumberForRow(int row) const;

    /// Whether notes of the track sound; false for a track the piece does not have.
    bool checkTrack(std::int64_t track) const;
    bool checkRow(int row) const { return checkTrack(trackNumberForRow(row)); }
    void addTrackToMap(std::int64_t track) { set(track, true); }
    void removeTrackFromMap(std::int64_t track) { set(track, false); }
    void selectRow(int row) { set(trackNumberForRow(row), true); }
    void deselectRow(int row) { set(trackNumberForRow(row), false); }

    /// The end of the last note (the last event's start when there are no notes), in ticks: the
    /// final chord is part of the piece.
    std::int64_t getSequenceLength() const;
    /// Seconds from the start to `tick` through the tempo map.
    double secondsAtTick(std::int64_t tick) const;
    double getSequenceLengthInSeconds() const { return secondsAtTick(getSequenceLength()); }
    /// The length in seconds at one steady tempo (bpm <= 0 gives 0).
    double getSequenceLengthInSeconds(double bpm) const;

    /// Sorts the events by start time, keeping the file's order within a tick.
    void sort();

private:
    void set(std::int64_t track, bool on);

    std::vector<std::int64_t> rows_;
    std::unique_ptr<std::atomic<bool>[]> flags_;
    int trackCount_ = 0;
};

} // namespace veltano
