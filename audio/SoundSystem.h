#pragma once
// What every sound of the process shares: the audio engine, the sound bank file and the map that
// says which of its presets plays each instrument program, the percussion sounds rendered once
// from the bank's drum kit, and the queue that runs the players' timers.

#include "platform/AudioEngine.h"
#include "platform/SoundFontNode.h"
#include "platform/TaskQueue.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace veltano {

class SoundSystem {
public:
    struct Preset {
        int bank = 0;
        int preset = 0;
        int key = 60;         // percussion only: the drum's note number
        double levelDb = 0.0; // programs only: gain that brings the program to the common level
    };
    struct Config {
        std::shared_ptr<AudioEngine> engine;
        /// Runs the hung-note checks and queued chords; its clock should be the engine's.
        std::shared_ptr<TaskQueue> timerQueue;
        /// The sound bank map ("SoundBankMap.plist").
        std::string mapFile;
        /// A SoundFont that replaces the map's default bank; empty for the default.
        std::string bankFile;
        int lanes = 4; // FluidSynth instances per instrument, see SoundFontNode
    };

    explicit SoundSystem(Config config);
    ~SoundSystem();
    SoundSystem(const SoundSystem&) = delete;
    SoundSystem& operator=(const SoundSystem&) = delete;

    /// The application's sound: the device's engine, the map beside the program, a timer thread
    /// that also looks at the output stream every second (reopened when lost, closed while idle).
    static std::shared_ptr<SoundSystem> standard(const std::string& resourcesDirectory,
                                                 const std::string& bankFile = {});

    AudioEngine& engine() { return *config_.engine; }
    const std::shared_ptr<AudioEngine>& enginePointer() const { return config_.engine; }
    TaskQueue& timerQueue() { return *config_.timerQueue; }

    /// The SoundFont in use.
    std::string bankPath() const;
    /// The file that replaces the map's default bank; empty when none does.
    std::string bankFile() const;
    /// Uses another SoundFont from now on (players made later, and restarts); empty restores the
    /// map's default.
    void setBankFile(const std::string& path);
    /// Empty while the bank is usable; otherwise what is wrong with it, in words for the
    /// settings ("sound bank missing: /path").
    std::string bankStatus() const;

    /// The map's preset for an instrument program (0 to 7); program 0's for an unknown one.
    Preset programPreset(int program) const;
    /// Loads an instrument program; null (silent) when the bank cannot be read. The first failure
    /// of a bank file is logged; later attempts on the same file are refused without reading it.
    std::shared_ptr<SoundFontNode> loadProgram(int program);

    /// The slot of a percussion sound ("WoodBlock", "Kick", "HiHat", "Bongo", "Snare") in the
    /// percussion node, rendering the five from the bank on first use; -1 when it has none.
    int percussionSlot(const std::string& name);
    /// Where a percussion sound comes from, for messages.
    std::string percussionLocation(const std::string& name) const;
    /// Starts the sound of a slot at a volume 0 to 1; false when nothing can sound.
    bool triggerPercussion(int slot, float volume);
    /// Starts the sound of a slot at media time `time` (s on the engine's clock), placed at its
    /// exact frame; `tag` lets dropPercussionBefore withdraw it while it waits. False when
    /// nothing can sound.
    bool schedulePercussion(int slot, float volume, double time, std::uint32_t tag);
    /// Scheduled percussion with a non-zero tag below `tag` is withdrawn.
    void dropPercussionBefore(std::uint32_t tag);

    /// Called after the output device went away or changed (the players stop their engines).
    /// The returned handle keeps the callback registered.
    std::shared_ptr<void> onConfigurationChange(std::function<void()> callback);

private:
    void configurationChanged();
    void preparePercussion();

    Config config_;
    mutable std::mutex mutex_;
    std::string defaultBank_;
    std::string bankOverride_;
    std::vector<Preset> programs_;
    std::map<std::string, Preset> percussion_;
    std::string failedBank_; // the bank file that could not be read, not tried again
    std::string bankStatus_;
    bool percussionReady_ = false;
    std::map<std::string, int> percussionSlots_;
    AudioEngine::NodeId percussionNode_ = 0;
    std::vector<std::weak_ptr<std::function<void()>>> listeners_;
};

} // namespace veltano
