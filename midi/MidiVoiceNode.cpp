#include "midi/MidiVoiceNode.h"

#include <algorithm>

namespace veltano {

MidiVoiceNode::MidiVoiceNode(std::shared_ptr<AudioNode> synth)
    : synth_(std::move(synth)), left_(AudioEngine::kMaxFrames), right_(AudioEngine::kMaxFrames) {}

void MidiVoiceNode::render(float* left, float* right, int frames) {
    frames = std::min(frames, AudioEngine::kMaxFrames);
    std::fill_n(left_.begin(), frames, 0.0f);
    std::fill_n(right_.begin(), frames, 0.0f);
    // The synth always renders, muted or not, so that its notes keep their time.
    synth_->render(left_.data(), right_.data(), frames);
    const float v = volume_.load(std::memory_order_relaxed);
    if (v <= 0) {
        return;
    }
    for (int i = 0; i < frames; ++i) {
        left[i] += v * left_[static_cast<std::size_t>(i)];
        right[i] += v * right_[static_cast<std::size_t>(i)];
    }
}

} // namespace veltano
