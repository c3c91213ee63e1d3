#pragma once
// The most recent microphone samples in a ring of fixed capacity. Not locked: the pitch detector
// guards it.

#include <cstdint>
#include <vector>

namespace veltano {

class CircularAudioSampleStore {
public:
    explicit CircularAudioSampleStore(std::uint32_t capacity);

    void clear();
    /// Appends the samples; of an addition longer than the ring only its newest samples stay.
    void addSamples(const std::int16_t* samples, std::uint32_t count);
    /// The most recent `count` samples (at most the capacity), oldest first, into `out`; positions
    /// never written read as zero.
    void lastNRecords(std::uint32_t count, std::int16_t* out) const;
    std::vector<std::int16_t> lastNRecords(std::uint32_t count) const;

    std::uint32_t max() const { return max_; }
    std::uint32_t size() const { return size_; }
    /// Where the next sample goes: the number written since the ring last wrapped.
    std::uint32_t endIndex() const { return endIndex_; }

private:
    std::uint32_t max_;
    std::uint32_t endIndex_ = 0;
    std::uint32_t size_ = 0;
    std::vector<std::int16_t> samples_;
};

} // namespace veltano
