#pragma once
// The metronome's named presets: the list the screen shows, kept in the object store as
// "MetronomePresets" records and seeded from the bundle table of the same name.
//
// Threads: the list lives on the main thread and is changed only there. Saving hands a snapshot
// of what changed to the one queue that writes the store (the background queue); the result
// comes back on the main queue, so the list is never rebuilt under a reader. A save that fails
// keeps every change in memory, to go with the next save, and says why through the failure
// handler; nothing saved before is touched, since each save is one transaction. One save runs at
// a time: a save asked for while one runs follows it.

#include "metronome/MetronomePreset.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace veltano {

class TaskQueue;

class MetronomePresetStore {
public:
    struct Environment {
        /// The store; null or unopened: nothing persists and every save fails with the reason.
        ObjectStore* store = nullptr;
        /// The one queue that writes the store.
        TaskQueue* saveQueue = nullptr;
        /// Where save results come back (the main queue).
        TaskQueue* mainQueue = nullptr;
        /// The bundle table "MetronomePresets": preset name → entry.
        std::function<Dict()> bundlePresets;
        /// The current metronome sound names (reference, tick 1, tick 2), for bundle entries
        /// without their own.
        std::function<std::vector<std::string>()> soundNames;
    };
    using FailureHandler = std::function<void(const std::string& message)>;

    explicit MetronomePresetStore(Environment env);
    ~MetronomePresetStore();
    MetronomePresetStore(const MetronomePresetStore&) = delete;
    MetronomePresetStore& operator=(const MetronomePresetStore&) = delete;

    /// Told (on the main thread) when a save fails, with a sentence for the user.
    void setFailureHandler(FailureHandler handler) { onFailure_ = std::move(handler); }

    /// Reads every stored preset, then adds the bundle's presets that are missing (and saves
    /// them). While changes wait to be saved the list in memory is newer than the store and is
    /// kept as it is.
    void readPresetData();
    /// The names, sorted without regard to case in the user's locale.
    const std::vector<std::string>& presetNameArray() const { return names_; }
    const MetronomePreset* preset(const std::string& name) const;
    bool contains(const std::string& name) const { return preset(name) != nullptr; }

    /// `typed` as it is when no preset has that name, else with 1, 2, 3… appended until free;
    /// `except` is a name that may be reused (the preset being renamed).
    std::string uniqueName(const std::string& typed, const std::string& except = {}) const;
    /// Adds a preset under a unique name made from `typed` (trimmed); the name it got, or empty
    /// when the name is empty.
    std::string addPreset(const std::string& typed, MetronomePreset values);
    /// The preset `name` takes the values and the new name `typed` (trimmed, made unique as for
    /// adding). The name it has now, or empty when there is no such preset or the new name is
    /// empty.
    std::string updatePreset(const std::string& name, const std::string& typed,
                             MetronomePreset values);
    /// Removes the preset; false when there is none.
    bool deletePreset(const std::string& name);

    /// Saves what changed since the last save that succeeded.
    void writeManagedData();
    /// True while changes wait to be saved or a save runs.
    bool hasUnsavedChanges() const;
    bool saving() const { return saving_; }
    /// The reason of the last failed save; empty after a save succeeds.
    const std::string& lastError() const { return lastError_; }

private:
    struct Entry {
        MetronomePreset preset;
        std::uint64_t key = 0;     // stays the same across renames
        std::uint64_t version = 0; // grows with every change
        std::uint64_t savedVersion = 0;
    };
    struct SaveResultOnMain;
    void sortNames();
    Entry* entry(const std::string& name);
    void finishSave(bool ok, const std::string& error, const std::vector<std::uint64_t>& sentKeys,
                    const std::vector<std::uint64_t>& sentVersions,
                    const std::vector<std::uint64_t>& insertedKeys,
                    const std::vector<std::int64_t>& insertedIds,
                    const std::vector<std::int64_t>& sentDeletes);

    Environment env_;
    std::map<std::string, Entry> presets_;
    std::vector<std::string> names_;
    std::vector<std::int64_t> pendingDeletes_; // rows of deleted presets, not yet deleted
    std::uint64_t nextKey_ = 1;
    std::uint64_t nextVersion_ = 1;
    bool saving_ = false;
    bool saveAgain_ = false;
    std::string lastError_;
    FailureHandler onFailure_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace veltano
