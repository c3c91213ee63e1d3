/*
 * Plays one-shot sounds by giving each sound a single voice; handle starts or stops voices and
 * render mixes every playing voice into both channels.
 */
#include "platform/SampleNode.h"

#include <algorithm>
#include <cmath>

namespace veltano {

SampleNode::SampleNode(std::vector<std::vector<float>> sounds)
    : sounds_(std::move(sounds)), voices_(sounds_.size()) {}

void SampleNode::handle(const AudioEvent& e) {
    // AllNotesOff is treated like AllSoundsOff.
    if (e.type == AudioEvent::Type::AllSoundsOff || e.type == AudioEvent::Type::AllNotesOff) {
        for (auto& v : voices_) {
            v.playing = false;
        }
        return;
    }
    if (e.type != AudioEvent::Type::Trigger || e.key < 0 ||
        static_cast<std::size_t>(e.key) >= voices_.size()) {
        return;
    }
    Voice& v = voices_[static_cast<std::size_t>(e.key)];
    v.position = 0;
    // A NaN or infinite volume becomes silence rather than reaching the mix.
    v.volume = std::isfinite(e.amount) ? std::clamp(e.amount, 0.0f, 1.0f) : 0.0f;
    v.playing = true;
}

bool SampleNode::isSilent() const {
    return std::none_of(voices_.begin(), voices_.end(), [](const Voice& v) { return v.playing; });
}

void SampleNode::render(float* left, float* right, int frames) {
    for (std::size_t s = 0; s < voices_.size(); ++s) {
        Voice& v = voices_[s];
        if (!v.playing) {
            continue;
        }
        const auto& sound = sounds_[s];
        // Frames left in the sound, capped by the block. Example: 1000 samples at position 900
        // with 512 frames gives 100, and the voice then stops.
        const std::size_t n = std::min(static_cast<std::size_t>(frames),
                                       sound.size() - std::min(v.position, sound.size()));
        for (std::size_t i = 0; i < n; ++i) {
            const float x = sound[v.position + i] * v.volume;
            // Adds rather than overwrites, so whatever is already in the buffers stays under the
            // sound.
            left[i] += x;
            right[i] += x;
        }
        v.position += n;
        if (v.position >= sound.size()) {
            v.playing = false;
        }
    }
}

} // namespace veltano
