#pragma once
// The record types kept in the object store, field by field. Songs and metronome presets share
// one store file; adding a field here adds a column to stores made before it.

#include "platform/ObjectStore.h"

#include <vector>

namespace veltano {

inline ObjectStore::Entity songRecordType() {
    using T = ObjectStore::FieldType;
    return {"Song",
            {{"songName", T::Text},
             {"instrument", T::Text},
             {"key", T::Text},
             {"chordType", T::Text},
             {"mode", T::Integer},
             {"notes", T::List},
             {"intervals", T::List}}};
}

inline ObjectStore::Entity metronomePresetRecordType() {
    using T = ObjectStore::FieldType;
    return {"MetronomePresets",
            {{"name", T::Text},
             {"beatsPerBar", T::Integer},
             {"bpm", T::Real},
             {"noteDuration", T::Integer},
             {"tickTypeArray", T::List},
             {"refSoundName", T::Text},
             {"tick1SoundName", T::Text},
             {"tick2SoundName", T::Text}}};
}

inline std::vector<ObjectStore::Entity> storeRecordTypes() {
    return {songRecordType(), metronomePresetRecordType()};
}

} // namespace veltano
