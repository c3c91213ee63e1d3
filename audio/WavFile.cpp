/*
 * Reads a whole file into memory, walks its RIFF chunks to find the format and data, and mixes
 * each frame's channels into one float sample; toInt16 then resamples that mono signal linearly.
 * Each failure returns nothing, with a fixed reason in error when one is given.
 */
#include "audio/WavFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

namespace veltano {

namespace {

constexpr std::uint16_t kPcm = 1;
constexpr std::uint16_t kFloat = 3;
constexpr std::uint16_t kExtensible = 0xFFFE;
constexpr std::size_t kMaxBytes = std::size_t{1} << 31; // what a WAV's 32-bit sizes can say

// Byte-wise assembly reads little-endian values whatever the host's byte order or the pointer's
// alignment.
std::uint32_t le32(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return static_cast<std::uint32_t>(u[0]) | static_cast<std::uint32_t>(u[1]) << 8 |
           static_cast<std::uint32_t>(u[2]) << 16 | static_cast<std::uint32_t>(u[3]) << 24;
}

std::uint16_t le16(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return static_cast<std::uint16_t>(u[0] | u[1] << 8);
}

std::optional<WavFile> fail(std::string* error, const char* why) {
    if (error) {
        *error = why;
    }
    return std::nullopt;
}

} // namespace

std::optional<WavFile> WavFile::read(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return fail(error, "cannot open the file");
    }
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // A failed tellg gives −1 and is rejected together with oversized files.
    if (size < 0 || static_cast<std::uint64_t>(size) > kMaxBytes) {
        return fail(error, "the file is too large");
    }
    in.seekg(0);
    std::vector<char> bytes(static_cast<std::size_t>(size));
    if (!in.read(bytes.data(), size)) {
        return fail(error, "cannot read the file");
    }
    return parse(bytes, error);
}

std::optional<WavFile> WavFile::parse(const std::vector<char>& bytes, std::string* error) {
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        return fail(error, "not a WAV file");
    }
    std::uint16_t format = 0, channels = 0, bits = 0;
    std::uint32_t rate = 0;
    const char* data = nullptr;
    std::size_t dataSize = 0;
    std::size_t pos = 12;
    // The scan stops when fewer than 8 bytes remain for a chunk header, so a truncated file ends
    // the loop instead of reading past the buffer.
    while (pos + 8 <= bytes.size()) {
        const char* id = bytes.data() + pos;
        const std::size_t chunk = le32(id + 4);
        const std::size_t body = pos + 8;
        // A chunk claiming more bytes than remain is cut to what the file holds.
        const std::size_t available = std::min(chunk, bytes.size() - body);
        if (std::memcmp(id, "fmt ", 4) == 0 && available >= 16) {
            format = le16(id + 8);
            channels = le16(id + 10);
            rate = le32(id + 12);
            bits = le16(id + 22);
            // In an extensible format the real format code sits at the start of the sub-format
            // field, 24 bytes into the chunk body.
            if (format == kExtensible && available >= 26) {
                format = le16(id + 32); // the sub-format's first two bytes
            }
        } else if (std::memcmp(id, "data", 4) == 0) {
            data = id + 8;
            dataSize = available; // a recording cut short keeps what it has
        }
        // Chunks are padded to an even length, so a 7-byte chunk advances the position by 16 bytes
        // in all, header included.
        pos = body + chunk + (chunk & 1);
        // Scanning stops once both chunks are seen; a fmt chunk placed after data is still found
        // because the loop continues until both exist.
        if (data && format != 0) {
            break;
        }
    }
    if (format == 0 || !data) {
        return fail(error, "the WAV file has no format or no data");
    }
    const bool int16 = format == kPcm && bits == 16;
    const bool float32 = format == kFloat && bits == 32;
    if (!int16 && !float32) {
        return fail(error, "only 16-bit integer and 32-bit float WAV files are read");
    }
    if (channels == 0 || rate < 1000 || rate > 768000) {
        return fail(error, "the WAV file's channels or rate make no sense");
    }
    WavFile wav;
    wav.sampleRate = static_cast<int>(rate);
    wav.channels = channels;
    const std::size_t bytesPerFrame = static_cast<std::size_t>(channels) * (bits / 8);
    // A trailing partial frame is dropped: 10 bytes of 16-bit stereo give 2 frames.
    const std::size_t frames = dataSize / bytesPerFrame;
    wav.mono.resize(frames);
    for (std::size_t f = 0; f < frames; ++f) {
        double sum = 0;
        for (std::size_t c = 0; c < channels; ++c) {
            const char* p = data + f * bytesPerFrame + c * (bits / 8);
            if (int16) {
                // 16-bit samples are divided by 32768, so −32768 maps to exactly −1.0 and 32767 to
                // just under 1.
                sum += static_cast<std::int16_t>(le16(p)) / 32768.0;
            } else {
                const std::uint32_t u = le32(p);
                float v = 0;
                std::memcpy(&v, &u, sizeof v);
                // NaN or infinite floats count as silence in the mix.
                sum += std::isfinite(v) ? v : 0.0f;
            }
        }
        wav.mono[f] = static_cast<float>(sum / channels);
    }
    return wav;
}

std::vector<std::int16_t> WavFile::toInt16(int rate) const {
    std::vector<std::int16_t> out;
    if (mono.empty() || sampleRate <= 0 || rate <= 0) {
        return out;
    }
    const double step = static_cast<double>(sampleRate) / rate;
    // count covers every output time up to the last input sample: 48000 frames resampled from
    // 48000 Hz to 44100 Hz give step ≈ 1.0884 and floor(47999 / 1.0884) + 1 = 44100 samples.
    const auto count = static_cast<std::size_t>(std::floor((mono.size() - 1) / step)) + 1;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double t = i * step;
        const auto k = static_cast<std::size_t>(t);
        const double frac = t - static_cast<double>(k);
        const double a = mono[k];
        // The last input sample has no right neighbour and is repeated.
        const double b = k + 1 < mono.size() ? mono[k + 1] : a;
        // Scaling by 32767 and clamping keeps float input outside −1…1 from wrapping around.
        const double v = std::clamp((a + (b - a) * frac) * 32767.0, -32768.0, 32767.0);
        out.push_back(static_cast<std::int16_t>(std::lround(v)));
    }
    return out;
}

} // namespace veltano
