#pragma once
// One metronome preset as the store keeps it ("MetronomePresets" records, every field optional),
// and the rules that make any stored or typed values safe for the engine: the tempo within
// 20-320 bpm, a note value of 1, 2, 4, 8 or 16, at least one beat, tick types 0-3 and one tick
// type per beat.

#include "platform/ObjectStore.h"

#include <cstdint>
#include <string>
#include <vector>

namespace veltano {

struct MetronomePreset {
    static constexpr int kMinBpm = 20;
    static constexpr int kMaxBpm = 320;
    static constexpr int kDefaultBpm = 120;
    static constexpr int kDefaultBeatsPerBar = 4;
    /// As many beats as the tick lights can show side by side.
    static constexpr int kMaxBeatsPerBar = 16;
    static constexpr int kDefaultNoteDuration = 4;
    static constexpr int kMaxNoteDuration = 16;
    static constexpr int kSilent = 3; // tick type of a beat that sounds nothing

    std::int64_t id = 0; // row in the store; 0 until first saved
    std::string name;
    // 0 or empty: not stored (the engine then uses its default).
    int beatsPerBar = 0;
    double bpm = 0;
    int noteDuration = 0;
    std::vector<int> tickTypeArray;
    std::string refSoundName, tick1SoundName, tick2SoundName;

    bool operator==(const MetronomePreset&) const = default;

    static MetronomePreset fromRecord(const ObjectStore::Record& record);
    /// A preset from an entry of the bundle table: missing or zero numbers take their defaults,
    /// missing or empty sound names the current ones (`soundNames` entries 0, 1, 2).
    static MetronomePreset fromBundleEntry(const std::string& name, const Value& entry,
                                           const std::vector<std::string>& soundNames);
    /// The record's fields for the store.
    Dict fields() const;

    /// 20-320; a missing, zero or non-finite tempo is 120.
    static int consistentBpm(double bpm);
    /// The nearest of 1, 2, 4, 8, 16; a missing or non-positive value is 4.
    static int consistentNoteDuration(int value);
    /// 1-16; a missing or non-positive count is 4.
    static int consistentBeatsPerBar(int beats);
    /// 0-3; anything else is the first tick sound (1).
    static int consistentTickType(int type);
    /// The default pattern of a bar: the first beat accented, and in bars that fall into groups
    /// of three (or else four) the first beat of each group too.
    static std::vector<int> defaultPattern(int beats);
    /// One valid tick type per beat: extra entries dropped, missing ones from the default pattern.
    static std::vector<int> consistentPattern(const std::vector<int>& pattern, int beats);
};

} // namespace veltano
