#pragma once
// One instrument program of a SoundFont 2 bank as a node of the audio engine: FluidSynth renders
// the notes and its reverb; the node mixes dry and reverberated sound, runs its own waveshaping
// distortion and shifts the whole instrument by a fine tuning in cents.
//
// FluidSynth starts notes only on the boundaries of its 64-frame blocks. So that notes fall within
// a few frames of their time, the node keeps several FluidSynth instances ("lanes") whose block
// boundaries are staggered by 64 / lanes frames, and starts each note on the lane whose next
// boundary comes first: with four lanes a note starts at most 15 frames (0.34 ms) late.
//
// A lane computes nothing while it is silent: once its last voice has ended and what it rendered
// has died away it only counts frames, until its next note. An idle instrument costs nothing.

#include "platform/AudioEngine.h"

#include <memory>
#include <string>
#include <vector>

namespace veltano {

class SoundFontNode : public AudioNode {
public:
    /// Parameters carried by AudioEvent::Type::Parameter in `key`, with the value in `amount`.
    enum Parameter : int {
        ReverbMix = 1,         // 0 to 1: share of reverberated sound
        DistortionPreGain = 2, // dB before the waveshaper
        DistortionMix = 3,     // 0 to 1: share of distorted sound
        FineTune = 4,          // cents added to every note
    };
    struct Options {
        int lanes = 4;
        int polyphony = 32; // voices per lane
        float gain = 1.0f;  // linear, applied to the finished sound (the program's level)
    };

    /// Loads program (bank, preset) of the SoundFont file; null with `error` set when the file
    /// is missing, not a SoundFont, or has no such preset.
    static std::shared_ptr<SoundFontNode> load(const std::string& path, int bank, int preset,
                                               std::string* error);
    static std::shared_ptr<SoundFontNode> load(const std::string& path, int bank, int preset,
                                               std::string* error, Options options);
    ~SoundFontNode() override;
    SoundFontNode(const SoundFontNode&) = delete;
    SoundFontNode& operator=(const SoundFontNode&) = delete;

    void render(float* left, float* right, int frames) override;
    void handle(const AudioEvent& event) override;

    /// Voices sounding (render thread, or while not attached).
    int activeVoices() const;
    /// True while no lane computes anything (render thread, or while not attached).
    bool isSilent() const override;
    int laneCount() const { return static_cast<int>(lanes_.size()); }

    /// Renders one note of a program once, offline, as mono samples at 44100 Hz with trailing
    /// silence cut (percussion sounds are made this way); empty with `error` set on failure.
    static std::vector<float> renderNote(const std::string& path, int bank, int preset, int key,
                                         int velocity, double seconds, std::string* error);
    /// True when the file exists and reads as a SoundFont 2 bank.
    static bool isSoundFont(const std::string& path);

private:
    struct Lane;
    SoundFontNode() = default;

    std::vector<std::unique_ptr<Lane>> lanes_;
    std::vector<float> dryL_, dryR_, wetL_, wetR_;
    float gain_ = 1;
    float reverbMix_ = 0;
    float preGain_ = 1; // linear
    float distortionMix_ = 0;
};

} // namespace veltano
