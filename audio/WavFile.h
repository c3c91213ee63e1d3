#pragma once
// Reads a WAV recording (16-bit integer or 32-bit float samples, any rate and channel count) and
// turns it into what the pitch detector takes: mono signed 16-bit at 44100 Hz.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace veltano {

class WavFile {
public:
    int sampleRate = 0;
    int channels = 0;
    /// The channels mixed to one, in −1 … 1.
    std::vector<float> mono;

    /// Nothing, with the reason in `error`, for a file that is no WAV we can read.
    static std::optional<WavFile> read(const std::string& path, std::string* error = nullptr);
    /// The same from bytes in memory.
    static std::optional<WavFile> parse(const std::vector<char>& bytes,
                                        std::string* error = nullptr);

    /// Resampled to `rate` (linear interpolation) and scaled to signed 16-bit.
    std::vector<std::int16_t> toInt16(int rate) const;
};

} // namespace veltano
