/*
 * Converts presets between store records, bundle entries and field dictionaries. It also holds the
 * rules that bring any value into the engine's ranges. fromRecord clamps integers to -1..1000 so
 * they fit an int. The consistent* functions and consistentPattern then apply the real ranges
 * before the engine uses them.
 */
#include "metronome/MetronomePreset.h"

#include <algorithm>
#include <cmath>

namespace veltano {

MetronomePreset MetronomePreset::fromRecord(const ObjectStore::Record& record) {
    MetronomePreset p;
    p.id = record.id;
    p.name = record["name"].toString();
    p.beatsPerBar =
        static_cast<int>(std::clamp<std::int64_t>(record["beatsPerBar"].toInt(), -1, 1000));
    // The tempo stays a double and unclamped here; consistentBpm rounds and clamps it later.
    p.bpm = record["bpm"].toDouble();
    p.noteDuration =
        static_cast<int>(std::clamp<std::int64_t>(record["noteDuration"].toInt(), -1, 1000));
    // A missing or non-array tickTypeArray iterates an empty static array. Entries read with
    // fallback -1 are later mapped to 1 by consistentTickType.
    for (const Value& v : [&]() -> const Value::Array& {
             static const Value::Array none;
             const Value::Array* a = record["tickTypeArray"].arrayPtr();
             return a ? *a : none;
         }()) {
        p.tickTypeArray.push_back(
            static_cast<int>(std::clamp<std::int64_t>(v.toInt(-1), -1, 1000)));
    }
    p.refSoundName = record["refSoundName"].toString();
    p.tick1SoundName = record["tick1SoundName"].toString();
    p.tick2SoundName = record["tick2SoundName"].toString();
    return p;
}

MetronomePreset MetronomePreset::fromBundleEntry(const std::string& name, const Value& entry,
                                                 const std::vector<std::string>& soundNames) {
    ObjectStore::Record r;
    // A non-dictionary entry gives an empty record, so every field below takes its default.
    if (const Dict* d = entry.dictPtr()) {
        r.fields = *d;
    }
    MetronomePreset p = fromRecord(r);
    p.name = name;
    // Only zero counts as missing; a negative value stays for the consistent* rules to handle.
    if (p.beatsPerBar == 0) {
        p.beatsPerBar = kDefaultBeatsPerBar;
    }
    if (p.bpm == 0) {
        p.bpm = kDefaultBpm;
    }
    if (p.noteDuration == 0) {
        p.noteDuration = kDefaultNoteDuration;
    }
    auto sound = [&soundNames](std::string& field, std::size_t i) {
        if (field.empty() && i < soundNames.size()) {
            field = soundNames[i];
        }
    };
    sound(p.refSoundName, 0);
    sound(p.tick1SoundName, 1);
    sound(p.tick2SoundName, 2);
    return p;
}

Dict MetronomePreset::fields() const {
    Dict d;
    d.set("name", name);
    d.set("beatsPerBar", beatsPerBar);
    d.set("bpm", bpm);
    d.set("noteDuration", noteDuration);
    Value::Array types;
    for (int t : tickTypeArray) {
        types.emplace_back(t);
    }
    d.set("tickTypeArray", std::move(types));
    d.set("refSoundName", refSoundName);
    d.set("tick1SoundName", tick1SoundName);
    d.set("tick2SoundName", tick2SoundName);
    return d;
}

int MetronomePreset::consistentBpm(double bpm) {
    if (!std::isfinite(bpm) || bpm == 0) {
        return kDefaultBpm;
    }
    // Example: 0 or NaN gives 120, 19.6 clamps to 20, and 100.5 rounds to 101.
    return static_cast<int>(std::lround(std::clamp<double>(bpm, kMinBpm, kMaxBpm)));
}

int MetronomePreset::consistentNoteDuration(int value) {
    if (value <= 0) {
        return kDefaultNoteDuration;
    }
    // The nearest power of two in log scale. 3 gives log2 1.58, rounded to 1, so 2. 6 gives 2.58,
    // rounded to 3, so 8. 100 gives 6.64, rounded to 7, clamped to 4, so 16.
    const int power = static_cast<int>(std::lround(std::log2(static_cast<double>(value))));
    return 1 << std::clamp(power, 0, 4);
}

int MetronomePreset::consistentBeatsPerBar(int beats) {
    if (beats <= 0) {
        return kDefaultBeatsPerBar;
    }
    return std::min(beats, kMaxBeatsPerBar);
}

int MetronomePreset::consistentTickType(int type) {
    // kSilent is 3, so 0-3 pass, while -1 or 7 become 1.
    return type >= 0 && type <= kSilent ? type : 1;
}

std::vector<int> MetronomePreset::defaultPattern(int beats) {
    if (beats <= 0) {
        return {};
    }
    // Examples: 6 beats use group 3 and give {0,1,1,0,1,1}. 8 beats use group 4 and give
    // {0,1,1,1,0,1,1,1}. 5 beats give only beat 0 accented, since 5 % 4 ≠ 0.
    std::vector<int> pattern(static_cast<std::size_t>(beats), 1);
    pattern[0] = 0;
    const int group = beats % 3 == 0 ? 3 : 4;
    if (beats % group == 0) {
        for (int i = group; i < beats - 2; i += group) {
            pattern[static_cast<std::size_t>(i)] = 0;
        }
    }
    return pattern;
}

std::vector<int> MetronomePreset::consistentPattern(const std::vector<int>& pattern, int beats) {
    // Starting from the default gives the beats a short pattern lacks their default accents.
    std::vector<int> out = defaultPattern(beats);
    for (std::size_t i = 0; i < out.size() && i < pattern.size(); ++i) {
        out[i] = consistentTickType(pattern[i]);
    }
    return out;
}

} // namespace veltano
