/*
 * Implements the track switches, the row-to-track list, the key-signature tonic and the length of
 * the piece in ticks and seconds. Rows come from addTrackName in call order. The switches are an
 * array of atomics sized once in the constructor, and every accessor checks a track against that
 * size, so tracks and rows that do not exist read as off and writes to them are ignored. Timing in
 * seconds walks tempoMap in order, so it must be sorted by tick.
 */
#include "midi/BSequence.h"

#include "midi/BMidiNote.h"

#include <algorithm>

namespace veltano {

// A negative count is clamped to 0, which gives an empty array; the loop below then does not run.
BSequence::BSequence(int trackCount)
    : flags_(
          std::make_unique<std::atomic<bool>[]>(static_cast<std::size_t>(std::max(trackCount, 0)))),
      trackCount_(std::max(trackCount, 0)) {
    for (int i = 0; i < trackCount; ++i) {
        // Every switch starts off; a track is switched on only when it is named or added to the
        // map.
        flags_[static_cast<std::size_t>(i)].store(false);
    }
}

// trackNames and rows_ grow together, so row i shows trackNames[i] and maps to rows_[i]. A track
// number outside 0 to trackCount - 1 still gets a row, but its switch cannot be set and checkRow
// reads false.
void BSequence::addTrackName(const std::string& name, std::int64_t track) {
    trackNames.push_back(name);
    rows_.push_back(track);
    set(track, true);
}

std::int64_t BSequence::trackNumberForRow(int row) const {
    if (row < 0 || static_cast<std::size_t>(row) >= rows_.size()) {
        return -1;
    }
    return rows_[static_cast<std::size_t>(row)];
}

bool BSequence::checkTrack(std::int64_t track) const {
    if (track < 0 || track >= trackCount()) {
        return false;
    }
    return flags_[static_cast<std::size_t>(track)].load(std::memory_order_relaxed);
}

void BSequence::set(std::int64_t track, bool on) {
    if (track >= 0 && track < trackCount()) {
        flags_[static_cast<std::size_t>(track)].store(on, std::memory_order_relaxed);
    }
}

int BSequence::keySignatureTonic() const {
    if (!keySignature) {
        return -1;
    }
    // Each sharp moves the major key a fifth up; a minor key lies a minor third below.
    const int major = ((keySignature->first * 7) % 12 + 12) % 12;
    // Worked: three flats give (-21 % 12 + 12) % 12 = 3, E♭ major, and in minor (3 + 9) % 12 = 0,
    // C minor; the added 12 lifts C++'s negative remainder into range.
    return keySignature->second ? (major + 9) % 12 : major;
}

std::int64_t BSequence::getSequenceLength() const {
    std::int64_t end = 0;
    bool anyNote = false;
    for (const auto& e : sequenceArray) {
        if (e->eventType == BMidiEvent::Note) {
            end = std::max(end, static_cast<const BMidiNote&>(*e).endTime());
            anyNote = true;
        }
    }
    // Without notes the last element's start is used, which is the latest start only after sort
    // has run; an empty sequence gives 0.
    if (!anyNote && !sequenceArray.empty()) {
        end = sequenceArray.back()->startTime;
    }
    return end;
}

double BSequence::secondsAtTick(std::int64_t tick) const {
    if (PPQN <= 0) {
        return 0;
    }
    double seconds = 0;
    for (std::size_t i = 0; i < tempoMap.size(); ++i) {
        const std::int64_t from = tempoMap[i].first;
        if (from >= tick) {
            break;
        }
        const std::int64_t to =
            i + 1 < tempoMap.size() ? std::min(tick, tempoMap[i + 1].first) : tick;
        // Each tempo segment adds its ticks times 60 / (bpm * PPQN), cut at the next change or at
        // tick. Example: PPQN 96, 120 bpm from 0 and 60 bpm from 192, tick 288 gives 1 s + 1 s = 2
        // s.
        seconds += static_cast<double>(to - from) * 60.0 / (tempoMap[i].second * PPQN);
    }
    return seconds;
}

double BSequence::getSequenceLengthInSeconds(double bpm) const {
    // Written as !(bpm > 0) so that NaN is refused too.
    if (!(bpm > 0) || PPQN <= 0) {
        return 0;
    }
    return static_cast<double>(getSequenceLength()) * 60.0 / (bpm * PPQN);
}

void BSequence::sort() {
    std::stable_sort(sequenceArray.begin(), sequenceArray.end(), BMidiEvent::compare);
}

} // namespace veltano
