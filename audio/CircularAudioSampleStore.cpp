/*
 * Keeps a fixed ring of the newest samples. addSamples writes forward from endIndex_ and splits a
 * write that runs past the end into a tail piece and a head piece. lastNRecords reads back from
 * endIndex_ the same way, stitching the vector's end to its start so the result comes out oldest
 * first. Between calls endIndex_ always stays below max_.
 */
#include "audio/CircularAudioSampleStore.h"

#include <algorithm>

namespace veltano {

CircularAudioSampleStore::CircularAudioSampleStore(std::uint32_t capacity)
    : max_(std::max<std::uint32_t>(capacity, 1)), samples_(max_, 0) {}

void CircularAudioSampleStore::clear() {
    endIndex_ = 0;
    size_ = 0;
    std::fill(samples_.begin(), samples_.end(), std::int16_t{0});
}

void CircularAudioSampleStore::addSamples(const std::int16_t* samples, std::uint32_t count) {
    if (!samples || count == 0) {
        return;
    }
    if (count > max_) {
        // Only the newest samples fit; the ring starts over full of them.
        samples += count - max_;
        count = max_;
    }
    if (endIndex_ + count <= max_) {
        std::copy(samples, samples + count, samples_.begin() + endIndex_);
        endIndex_ += count;
        size_ = std::max(size_, endIndex_);
    } else {
        // Example: with max_ 8, endIndex_ 6 and 5 samples, 2 go to slots 6 and 7, 3 go to slots 0
        // to 2, and endIndex_ becomes 3.
        const std::uint32_t first = max_ - endIndex_;
        std::copy(samples, samples + first, samples_.begin() + endIndex_);
        std::copy(samples + first, samples + count, samples_.begin());
        endIndex_ = count - first;
        size_ = max_;
    }
    if (endIndex_ == max_) {
        endIndex_ = 0;
        size_ = max_;
    }
}

void CircularAudioSampleStore::lastNRecords(std::uint32_t count, std::int16_t* out) const {
    count = std::min(count, max_);
    if (endIndex_ >= count) {
        std::copy(samples_.begin() + (endIndex_ - count), samples_.begin() + endIndex_, out);
        return;
    }
    // Example: with max_ 8, endIndex_ 3 and count 5, slots 6 and 7 come first, then slots 0 to 2.
    const std::uint32_t older = count - endIndex_;
    std::copy(samples_.begin() + (max_ - older), samples_.end(), out);
    std::copy(samples_.begin(), samples_.begin() + endIndex_, out + older);
}

std::vector<std::int16_t> CircularAudioSampleStore::lastNRecords(std::uint32_t count) const {
    std::vector<std::int16_t> out(std::min(count, max_));
    lastNRecords(count, out.data());
    return out;
}

} // namespace veltano
