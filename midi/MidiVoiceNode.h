#pragma once
// One General MIDI voice in the audio engine: the voice's synth with a volume in front of the
// mix, so that pausing the jam player mutes what sounds without ending it.

#include "platform/AudioEngine.h"

#include <atomic>
#include <memory>
#include <vector>

namespace veltano {

class MidiVoiceNode : public AudioNode {
public:
    explicit MidiVoiceNode(std::shared_ptr<AudioNode> synth);

    void render(float* left, float* right, int frames) override;
    void handle(const AudioEvent& event) override { synth_->handle(event); }
    bool isSilent() const override { return synth_->isSilent(); }

    /// 0 silences, 1 is full level; any thread.
    void setVolume(float volume) { volume_.store(volume); }
    float volume() const { return volume_.load(); }

private:
    std::shared_ptr<AudioNode> synth_;
    std::atomic<float> volume_{1.0f};
    std::vector<float> left_, right_; // made once: the render thread never allocates
};

} // namespace veltano
