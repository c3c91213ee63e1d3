/*
 * Builds the process-wide sound state from the sound bank map file, then serves it to players
 * under one mutex: program presets and loaded instrument nodes, percussion rendered once into a
 * single sample node, and percussion events scheduled on the engine. A bank file that fails to
 * load is remembered in failedBank_, so later loads of the same path return at once until
 * setBankFile clears it. The engine's configuration-change handler fans out to listeners held only
 * through weak pointers, so a listener lives as long as the handle its registrant keeps.
 */
#include "audio/SoundSystem.h"

#include "audio/AudioLog.h"
#include "platform/PortAudioDevice.h"
#include "platform/PropertyList.h"
#include "platform/SampleNode.h"
#include "platform/WorkerQueue.h"

#include <algorithm>
#include <cmath>

namespace veltano {

namespace {

// Used as the bank when the map file is missing or names no DefaultBank.
constexpr const char* kFallbackBank = "/usr/share/sounds/sf2/TimGM6mb.sf2";
constexpr double kPercussionSeconds = 1.0; // s rendered of each drum before trailing silence is cut
constexpr float kPercussionPeak = 0.9f;    // the rendered drums are normalised to this peak
constexpr int kPercussionVelocity = 127;

// The order here fixes the slot numbers: each rendered sound takes the next slot, so with no Kick
// in the map WoodBlock gets 0 and HiHat 1.
const char* const kPercussionNames[] = {"WoodBlock", "Kick", "HiHat", "Bongo", "Snare"};
constexpr double kDeviceWatchSeconds = 1.0; // s between looks at the output stream

/// Looks at the output stream every kDeviceWatchSeconds on the timer queue, for as long as the
/// engine lives: a lost stream is reopened, an idle one closed. The task never owns the queue it
/// runs on.
void watchDevice(std::weak_ptr<AudioEngine> engine, TaskQueue* queue) {
    // The task reposts itself after each check and holds the engine only through a weak pointer,
    // so the chain ends at the first tick after the engine is destroyed.
    queue->postAfter(kDeviceWatchSeconds, [engine, queue] {
        if (auto e = engine.lock()) {
            e->checkDevice();
            watchDevice(engine, queue);
        }
    });
}

} // namespace

SoundSystem::SoundSystem(Config config) : config_(std::move(config)) {
    bankOverride_ = config_.bankFile;
    defaultBank_ = kFallbackBank;
    // A missing or malformed map leaves the fallback bank, no programs and no percussion, so every
    // program lookup returns a default Preset.
    const auto map = PropertyList::fromFile(config_.mapFile);
    if (!map || !map->isDict()) {
        qCWarning(lcAudio) << "sound bank map missing or unreadable:"
                           << QString::fromStdString(config_.mapFile);
    } else {
        if (const std::string* bank = (*map)["DefaultBank"].stringPtr(); bank && !bank->empty()) {
            defaultBank_ = *bank;
        }
        if (const auto* programs = (*map)["Programs"].arrayPtr()) {
            for (const Value& p : *programs) {
                // Programs are stored in array order, so the index is the program number; a
                // missing Level means 0 dB, and no Key is read for programs.
                programs_.push_back(Preset{static_cast<int>(p["Bank"].toInt(0)),
                                           static_cast<int>(p["Preset"].toInt(0)), 60,
                                           p["Level"].toDouble(0.0)});
            }
        }
        if (const Dict* drums = (*map)["Percussion"].dictPtr()) {
            for (const auto& [name, d] : *drums) {
                // Percussion entries are keyed by name and read Bank (128 when absent), Preset and
                // Key; no level is read for them.
                percussion_[name] = Preset{static_cast<int>(d["Bank"].toInt(128)),
                                           static_cast<int>(d["Preset"].toInt(0)),
                                           static_cast<int>(d["Key"].toInt(60))};
            }
        }
    }
    if (config_.engine) {
        // The handler captures this, which is why the destructor clears it again before the object
        // goes away.
        config_.engine->setConfigurationChangeHandler([this] { configurationChanged(); });
    }
}

SoundSystem::~SoundSystem() {
    if (config_.engine) {
        config_.engine->setConfigurationChangeHandler({});
    }
}

std::shared_ptr<SoundSystem> SoundSystem::standard(const std::string& resourcesDirectory,
                                                   const std::string& bankFile) {
    Config c;
    c.engine = AudioEngine::withDevice(std::make_unique<PortAudioDevice>(), MediaClock::system());
    c.timerQueue = WorkerQueue::serial("sound timers");
    c.mapFile = resourcesDirectory + "/sounds/SoundBankMap.plist";
    c.bankFile = bankFile;
    auto system = std::make_shared<SoundSystem>(std::move(c));
    // The watch starts only after the object exists, since it reads the engine and the timer queue
    // through it.
    watchDevice(system->enginePointer(), &system->timerQueue());
    return system;
}

std::string SoundSystem::bankPath() const {
    std::lock_guard lock(mutex_);
    return bankOverride_.empty() ? defaultBank_ : bankOverride_;
}

std::string SoundSystem::bankFile() const {
    std::lock_guard lock(mutex_);
    return bankOverride_;
}

void SoundSystem::setBankFile(const std::string& path) {
    std::lock_guard lock(mutex_);
    bankOverride_ = path;
    // Clearing the failure lets the new path, or the same path after the file was replaced, be
    // tried once more by the next load.
    failedBank_.clear();
    bankStatus_.clear();
}

std::string SoundSystem::bankStatus() const {
    std::lock_guard lock(mutex_);
    return bankStatus_;
}

SoundSystem::Preset SoundSystem::programPreset(int program) const {
    std::lock_guard lock(mutex_);
    if (program >= 0 && static_cast<std::size_t>(program) < programs_.size()) {
        return programs_[static_cast<std::size_t>(program)];
    }
    // A program outside the map's range falls back to the first entry, e.g. program 9 with eight
    // entries plays entry 0; with no entries the default Preset is returned.
    return programs_.empty() ? Preset{} : programs_.front();
}

std::shared_ptr<SoundFontNode> SoundSystem::loadProgram(int program) {
    // Path and preset are read under separate locks and the load itself runs unlocked, so a slow
    // file read does not block other users of the mutex.
    const std::string path = bankPath();
    const Preset p = programPreset(program);
    {
        std::lock_guard lock(mutex_);
        // A path that already failed is refused without touching the file.
        if (path == failedBank_) {
            return nullptr;
        }
    }
    std::string error;
    SoundFontNode::Options options;
    options.lanes = config_.lanes;
    // The level in decibels is clamped to −60…40 dB and turned into a linear gain: −6 dB gives
    // 10^(−0.3) ≈ 0.50 and 20 dB gives 10. A non-finite level leaves the option's default gain.
    if (std::isfinite(p.levelDb)) {
        options.gain =
            static_cast<float>(std::pow(10.0, std::clamp(p.levelDb, -60.0, 40.0) / 20.0));
    }
    auto node = SoundFontNode::load(path, p.bank, p.preset, &error, options);
    if (!node) {
        std::lock_guard lock(mutex_);
        // Only the first failure of a path sets the status and logs; later failures of the same
        // path stay quiet.
        if (failedBank_ != path) {
            failedBank_ = path;
            bankStatus_ = error;
            qCWarning(lcAudio) << "instrument sounds are off:" << QString::fromStdString(error);
        }
    }
    return node;
}

void SoundSystem::preparePercussion() {
    // Called with mutex_ held.
    if (percussionReady_) {
        return;
    }
    // The flag is set before any work, so a bank that is missing or renders nothing is not
    // rendered again on later calls.
    percussionReady_ = true;
    const std::string path = bankOverride_.empty() ? defaultBank_ : bankOverride_;
    if (path == failedBank_) {
        return;
    }
    if (!SoundFontNode::isSoundFont(path)) {
        failedBank_ = path;
        bankStatus_ = "sound bank missing or not a SoundFont: " + path;
        qCWarning(lcAudio) << "percussion and instrument sounds are off:"
                           << QString::fromStdString(bankStatus_);
        return;
    }
    std::vector<std::vector<float>> sounds;
    for (const char* name : kPercussionNames) {
        auto it = percussion_.find(name);
        if (it == percussion_.end()) {
            continue;
        }
        std::string error;
        auto samples =
            SoundFontNode::renderNote(path, it->second.bank, it->second.preset, it->second.key,
                                      kPercussionVelocity, kPercussionSeconds, &error);
        if (samples.empty()) {
            qCWarning(lcAudio) << "percussion sound" << name
                               << "unavailable:" << QString::fromStdString(error);
            continue;
        }
        // Each drum is scaled so its loudest sample reaches kPercussionPeak: a peak of 0.45 is
        // multiplied by 2. An all-silent render is left as it is.
        float peak = 0;
        for (float x : samples) {
            peak = std::max(peak, std::fabs(x));
        }
        if (peak > 0) {
            for (float& x : samples) {
                x *= kPercussionPeak / peak;
            }
        }
        percussionSlots_[name] = static_cast<int>(sounds.size());
        sounds.push_back(std::move(samples));
    }
    // With no rendered sound or no engine, percussionNode_ stays 0 and every schedule returns
    // false.
    if (!sounds.empty() && config_.engine) {
        percussionNode_ = config_.engine->attach(std::make_shared<SampleNode>(std::move(sounds)));
    }
}

int SoundSystem::percussionSlot(const std::string& name) {
    std::lock_guard lock(mutex_);
    // The first call renders all percussion while holding the mutex, so other locked calls wait
    // until it is done.
    preparePercussion();
    auto it = percussionSlots_.find(name);
    return it == percussionSlots_.end() ? -1 : it->second;
}

std::string SoundSystem::percussionLocation(const std::string& name) const {
    return bankPath() + " (" + name + ")";
}

bool SoundSystem::triggerPercussion(int slot, float volume) {
    // Tag 0 is not withdrawn by dropPercussionBefore.
    return schedulePercussion(slot, volume, config_.engine->clock().now(), 0);
}

bool SoundSystem::schedulePercussion(int slot, float volume, double time, std::uint32_t tag) {
    AudioEngine::NodeId node = 0;
    {
        std::lock_guard lock(mutex_);
        node = percussionNode_;
    }
    if (slot < 0 || node == 0) {
        return false;
    }
    // A stopped engine gets one attempt to reopen its device for this note before the trigger is
    // given up.
    if (!config_.engine->isRunning() &&
        !config_.engine->checkDevice(AudioEngine::DeviceCheck::Note)) {
        return false;
    }
    AudioEvent e;
    e.type = AudioEvent::Type::Trigger;
    e.key = slot;
    e.amount = volume;
    config_.engine->send(node, e, time, tag);
    return true;
}

void SoundSystem::dropPercussionBefore(std::uint32_t tag) {
    AudioEngine::NodeId node = 0;
    {
        std::lock_guard lock(mutex_);
        node = percussionNode_;
    }
    if (node != 0) {
        config_.engine->dropBefore(node, tag);
    }
}

std::shared_ptr<void> SoundSystem::onConfigurationChange(std::function<void()> callback) {
    auto handle = std::make_shared<std::function<void()>>(std::move(callback));
    std::lock_guard lock(mutex_);
    // Registrations whose handles were released are pruned here, on each new registration, rather
    // than when callbacks run.
    std::erase_if(listeners_, [](const auto& w) { return w.expired(); });
    listeners_.push_back(handle);
    return handle;
}

void SoundSystem::configurationChanged() {
    // Callbacks are copied out under the lock and run after it is released, so a callback may
    // register listeners or call locked methods without deadlocking.
    std::vector<std::shared_ptr<std::function<void()>>> live;
    {
        std::lock_guard lock(mutex_);
        for (const auto& w : listeners_) {
            if (auto f = w.lock()) {
                live.push_back(std::move(f));
            }
        }
    }
    for (const auto& f : live) {
        (*f)();
    }
}

} // namespace veltano
