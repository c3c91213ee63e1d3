#include "platform/SoundFontNode.h"

#include "platform/Log.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <mutex>

namespace veltano {

namespace {

constexpr int kBlock = 64;        // frames: FluidSynth's internal block
constexpr int kChannel = 0;       // the one internal channel every note plays on
constexpr int kReverbSendCc = 91; // MIDI controller: effects 1 depth (reverb send)
// The reverberated signal comes out of FluidSynth far quieter than the dry one; this brings a
// fully wet mix near the loudness of the dry sound.
constexpr float kWetGain = 4.0f;
// Waveshaper drive: tanh(k·x)/k keeps quiet sound near unity and flattens anything above 1/k.
constexpr float kDrive = 6.0f;
constexpr double kSynthGain = 0.4; // FluidSynth master gain (its default 0.2 is quiet)
// A block whose samples all stay below this (-120 dBFS) after the last voice ended is where a lane
// stops computing.
constexpr float kSilence = 1e-6f;

void logFluid(int level, const char* message, void*) {
    if (level <= FLUID_ERR) {
        qCWarning(lcPlatform) << "FluidSynth:" << message;
    }
}

void quietFluidLog() {
    static std::once_flag once;
    std::call_once(once, [] {
        fluid_set_log_function(FLUID_PANIC, &logFluid, nullptr);
        fluid_set_log_function(FLUID_ERR, &logFluid, nullptr);
        fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
        fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
        fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
    });
}

// Loading touches FluidSynth's shared sample cache; one load at a time.
std::mutex& loadMutex() {
    static std::mutex m;
    return m;
}

struct Synth {
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    ~Synth() {
        std::lock_guard lock(loadMutex());
        if (synth) {
            delete_fluid_synth(synth);
        }
        if (settings) {
            delete_fluid_settings(settings);
        }
    }
};

bool makeSynth(Synth& s, const std::string& path, int bank, int preset, int polyphony, bool reverb,
               std::string* error) {
    quietFluidLog();
    std::lock_guard lock(loadMutex());
    s.settings = new_fluid_settings();
    fluid_settings_setnum(s.settings, "synth.sample-rate", AudioEngine::kSampleRate);
    // Only the render thread touches a synth once it renders, so FluidSynth's own lock is off.
    fluid_settings_setint(s.settings, "synth.threadsafe-api", 0);
    fluid_settings_setint(s.settings, "synth.polyphony", polyphony);
    fluid_settings_setint(s.settings, "synth.chorus.active", 0);
    fluid_settings_setint(s.settings, "synth.reverb.active", reverb ? 1 : 0);
    // Samples are loaded whole: dynamic loading plays past the end of short samples (a hi-hat
    // sounded twice), and the General MIDI bank is small enough to hold.
    fluid_settings_setint(s.settings, "synth.dynamic-sample-loading", 0);
    fluid_settings_setnum(s.settings, "synth.gain", kSynthGain);
    s.synth = new_fluid_synth(s.settings);
    if (!s.synth) {
        if (error) {
            *error = "cannot start the synthesiser";
        }
        return false;
    }
    const int id = fluid_synth_sfload(s.synth, path.c_str(), 0);
    if (id == FLUID_FAILED) {
        if (error) {
            *error = "not a readable SoundFont: " + path;
        }
        return false;
    }
    if (fluid_synth_program_select(s.synth, kChannel, id, bank, preset) != FLUID_OK) {
        if (error) {
            *error =
                "no preset " + std::to_string(bank) + ":" + std::to_string(preset) + " in " + path;
        }
        return false;
    }
    if (reverb) {
        // A large hall.
        fluid_synth_set_reverb_group_roomsize(s.synth, -1, 0.85);
        fluid_synth_set_reverb_group_damp(s.synth, -1, 0.3);
        fluid_synth_set_reverb_group_width(s.synth, -1, 1.0);
        fluid_synth_set_reverb_group_level(s.synth, -1, 1.0);
        fluid_synth_cc(s.synth, kChannel, kReverbSendCc, 127);
    }
    return true;
}

} // namespace

struct SoundFontNode::Lane {
    Synth s;
    float dryL[kBlock] = {}, dryR[kBlock] = {}, wetL[kBlock] = {}, wetR[kBlock] = {};
    int pos = kBlock;   // next unread frame of the current block; kBlock = block used up
    bool awake = false; // computes blocks; false from silence until the next note

    /// Renders the next block. A block without voices and without audible sound puts the lane
    /// to sleep (the reverb's tail counts only while the reverb is heard).
    void renderBlock(bool reverbHeard) {
        std::fill(std::begin(dryL), std::end(dryL), 0.0f);
        std::fill(std::begin(dryR), std::end(dryR), 0.0f);
        std::fill(std::begin(wetL), std::end(wetL), 0.0f);
        std::fill(std::begin(wetR), std::end(wetR), 0.0f);
        float* dry[2] = {dryL, dryR};
        float* fx[2] = {wetL, wetR};
        fluid_synth_process(s.synth, kBlock, 2, fx, 2, dry);
        pos = 0;
        if (fluid_synth_get_active_voice_count(s.synth) == 0) {
            float peak = 0;
            for (int i = 0; i < kBlock; ++i) {
                peak = std::max({peak, std::fabs(dryL[i]), std::fabs(dryR[i])});
                if (reverbHeard) {
                    peak = std::max({peak, std::fabs(wetL[i]), std::fabs(wetR[i])});
                }
            }
            awake = peak >= kSilence;
        }
    }

    /// Moves on by `frames` without computing them, keeping the lane's block boundaries.
    void skip(int frames) {
        const int total = pos + frames;
        pos = total <= kBlock ? total : (total - kBlock - 1) % kBlock + 1;
    }
};

bool SoundFontNode::isSoundFont(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec) && fluid_is_soundfont(path.c_str());
}

std::shared_ptr<SoundFontNode> SoundFontNode::load(const std::string& path, int bank, int preset,
                                                   std::string* error) {
    return load(path, bank, preset, error, Options{});
}

std::shared_ptr<SoundFontNode> SoundFontNode::load(const std::string& path, int bank, int preset,
                                                   std::string* error, Options options) {
    if (!isSoundFont(path)) {
        if (error) {
            *error = "sound bank missing or not a SoundFont: " + path;
        }
        return nullptr;
    }
    std::shared_ptr<SoundFontNode> node(new SoundFontNode());
    node->gain_ = std::isfinite(options.gain) && options.gain > 0 ? options.gain : 1.0f;
    const int lanes = std::clamp(options.lanes, 1, kBlock);
    for (int i = 0; i < lanes; ++i) {
        auto lane = std::make_unique<Lane>();
        if (!makeSynth(lane->s, path, bank, preset, options.polyphony, true, error)) {
            return nullptr;
        }
        // Lane i's blocks start at frames i·64/lanes, 64 + i·64/lanes, ... of the node.
        lane->pos = kBlock - i * kBlock / lanes;
        node->lanes_.push_back(std::move(lane));
    }
    const auto n = static_cast<std::size_t>(AudioEngine::kMaxFrames);
    node->dryL_.assign(n, 0.0f);
    node->dryR_.assign(n, 0.0f);
    node->wetL_.assign(n, 0.0f);
    node->wetR_.assign(n, 0.0f);
    return node;
}

SoundFontNode::~SoundFontNode() = default;

int SoundFontNode::activeVoices() const {
    int n = 0;
    for (const auto& lane : lanes_) {
        n += fluid_synth_get_active_voice_count(lane->s.synth);
    }
    return n;
}

bool SoundFontNode::isSilent() const {
    return std::none_of(lanes_.begin(), lanes_.end(), [](const auto& lane) { return lane->awake; });
}

void SoundFontNode::handle(const AudioEvent& e) {
    switch (e.type) {
    case AudioEvent::Type::NoteOn: {
        if (e.key < 0 || e.key > 127) {
            return;
        }
        // The lane whose next block starts soonest; a block is used up at pos == kBlock.
        Lane* best = lanes_.front().get();
        for (const auto& lane : lanes_) {
            if (lane->pos > best->pos) {
                best = lane.get();
            }
        }
        for (const auto& lane : lanes_) {
            if (lane.get() != best) {
                // A key struck again releases its earlier note, as within one synthesiser.
                fluid_synth_noteoff(lane->s.synth, kChannel, e.key);
            }
        }
        fluid_synth_noteon(best->s.synth, kChannel, e.key, std::clamp(e.value, 1, 127));
        best->awake = true;
        break;
    }
    case AudioEvent::Type::NoteOff:
        if (e.key >= 0 && e.key <= 127) {
            for (const auto& lane : lanes_) {
                fluid_synth_noteoff(lane->s.synth, kChannel, e.key);
            }
        }
        break;
    case AudioEvent::Type::AllNotesOff:
        for (const auto& lane : lanes_) {
            fluid_synth_all_notes_off(lane->s.synth, kChannel);
        }
        break;
    case AudioEvent::Type::AllSoundsOff:
        for (const auto& lane : lanes_) {
            fluid_synth_all_sounds_off(lane->s.synth, kChannel);
        }
        break;
    case AudioEvent::Type::Parameter: {
        const float v = std::isfinite(e.amount) ? e.amount : 0.0f;
        switch (e.key) {
        case ReverbMix:
            reverbMix_ = std::clamp(v, 0.0f, 1.0f);
            break;
        case DistortionPreGain:
            preGain_ = std::pow(10.0f, std::clamp(v, -60.0f, 40.0f) / 20.0f);
            break;
        case DistortionMix:
            distortionMix_ = std::clamp(v, 0.0f, 1.0f);
            break;
        case FineTune:
            for (const auto& lane : lanes_) {
                fluid_synth_set_gen(lane->s.synth, kChannel, GEN_FINETUNE,
                                    std::clamp(v, -1200.0f, 1200.0f));
            }
            break;
        default:
            break;
        }
        break;
    }
    case AudioEvent::Type::Trigger:
        break;
    }
}

void SoundFontNode::render(float* left, float* right, int frames) {
    frames = std::min(frames, AudioEngine::kMaxFrames);
    if (isSilent()) {
        for (const auto& lane : lanes_) {
            lane->skip(frames);
        }
        return;
    }
    std::fill_n(dryL_.begin(), frames, 0.0f);
    std::fill_n(dryR_.begin(), frames, 0.0f);
    std::fill_n(wetL_.begin(), frames, 0.0f);
    std::fill_n(wetR_.begin(), frames, 0.0f);
    const bool reverbHeard = reverbMix_ > 0;
    for (const auto& lane : lanes_) {
        int i = 0;
        while (i < frames) {
            if (lane->pos >= kBlock) {
                if (!lane->awake) {
                    lane->skip(frames - i);
                    break;
                }
                lane->renderBlock(reverbHeard);
            }
            const int n = std::min(kBlock - lane->pos, frames - i);
            for (int k = 0; k < n; ++k) {
                const int p = lane->pos + k;
                const auto at = static_cast<std::size_t>(i) + static_cast<std::size_t>(k);
                dryL_[at] += lane->dryL[p];
                dryR_[at] += lane->dryR[p];
                wetL_[at] += lane->wetL[p];
                wetR_[at] += lane->wetR[p];
            }
            lane->pos += n;
            i += n;
        }
    }
    const float dryShare = (1.0f - reverbMix_) * gain_;
    const float wetShare = reverbMix_ * kWetGain * gain_;
    const float m = distortionMix_;
    // The program's level applies after the distortion, so that its character stays the same.
    const float drive = kDrive * preGain_ / gain_;
    for (int i = 0; i < frames; ++i) {
        const auto k = static_cast<std::size_t>(i);
        float l = dryL_[k] * dryShare + wetL_[k] * wetShare;
        float r = dryR_[k] * dryShare + wetR_[k] * wetShare;
        if (m > 0) {
            l = l * (1 - m) + std::tanh(drive * l) / kDrive * gain_ * m;
            r = r * (1 - m) + std::tanh(drive * r) / kDrive * gain_ * m;
        }
        left[i] += l;
        right[i] += r;
    }
}

std::vector<float> SoundFontNode::renderNote(const std::string& path, int bank, int preset, int key,
                                             int velocity, double seconds, std::string* error) {
    if (!isSoundFont(path)) {
        if (error) {
            *error = "sound bank missing or not a SoundFont: " + path;
        }
        return {};
    }
    Synth s;
    if (!makeSynth(s, path, bank, preset, 16, false, error)) {
        return {};
    }
    const int frames = static_cast<int>(seconds * AudioEngine::kSampleRate);
    std::vector<float> l(static_cast<std::size_t>(frames)), r(l.size());
    fluid_synth_noteon(s.synth, kChannel, std::clamp(key, 0, 127), std::clamp(velocity, 1, 127));
    fluid_synth_write_float(s.synth, frames, l.data(), 0, 1, r.data(), 0, 1);
    std::vector<float> mono(l.size());
    std::size_t last = 0;
    for (std::size_t i = 0; i < mono.size(); ++i) {
        mono[i] = 0.5f * (l[i] + r[i]);
        if (std::fabs(mono[i]) > 1e-5f) {
            last = i + 1;
        }
    }
    mono.resize(last);
    return mono;
}

} // namespace veltano
