#pragma once
// Short recorded sounds (percussion) as a node of the audio engine. Each sound has one voice: a
// trigger restarts it from the top at the trigger's volume.

#include "platform/AudioEngine.h"

#include <vector>

namespace veltano {

class SampleNode : public AudioNode {
public:
    /// Mono samples at 44100 Hz, one list per sound; the slot of a sound is its index.
    explicit SampleNode(std::vector<std::vector<float>> sounds);

    /// AudioEvent::Type::Trigger with `key` = slot and `amount` = volume 0 to 1 starts a sound;
    /// AllSoundsOff stops every sound.
    void render(float* left, float* right, int frames) override;
    void handle(const AudioEvent& event) override;
    bool isSilent() const override;
    int soundCount() const { return static_cast<int>(sounds_.size()); }

private:
    struct Voice {
        std::size_t position = 0;
        float volume = 0;
        bool playing = false;
    };
    std::vector<std::vector<float>> sounds_;
    std::vector<Voice> voices_;
};

} // namespace veltano
