// The tuner's arithmetic: note conversions, the sample ring, the autocorrelation, and the detector
// on sines, silence, noise and synthesised plucked strings across the instruments' bands, with how
// soon it answers a pluck.

#include "audio/PitchDetector.h"
#include "audio/Autocorrelation.h"
#include "audio/CircularAudioSampleStore.h"
#include "audio/FrequencyTools.h"
#include "audio/WavFile.h"
#include "audio/tests/PluckedString.h"
#include "platform/ManualMainQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace veltano {
namespace {

constexpr float kRate = 44100.0f;

double cents(double f, double truth) {
    return 1200.0 * std::log2(f / truth);
}

TEST(FrequencyTools, NotesOctavesAndCents) {
    struct Row {
        double hz;
        int note;
        int octave;
        int cents; // from the note's own frequency, truncated
    };
    for (const Row& row : {Row{440.0, 69, 3, 0}, Row{441.0, 69, 4, 3}, Row{445.0, 69, 4, 19},
                           Row{430.0, 69, 3, -39}, Row{261.63, 60, 3, 0}, Row{523.25, 72, 4, 0},
                           Row{880.0, 81, 5, 0}, Row{41.2, 28, 0, 0}, Row{329.63, 64, 3, 0}}) {
        SCOPED_TRACE(row.hz);
        EXPECT_EQ(FrequencyTools::midiNoteForFrequency(row.hz, 440), row.note);
        EXPECT_EQ(FrequencyTools::octave(row.hz, 440), row.octave);
        EXPECT_EQ(FrequencyTools::centsFromReference(
                      row.hz, FrequencyTools::frequencyForMidiNote(row.note, 440)),
                  row.cents);
    }
    EXPECT_DOUBLE_EQ(FrequencyTools::frequencyForMidiNote(69, 440), 440.0);
    EXPECT_NEAR(FrequencyTools::frequencyForMidiNote(69, 442), 442.0, 1e-9);
    EXPECT_NEAR(FrequencyTools::frequencyForNoteRelativeToA4(12, 440), 880.0, 1e-4);
    EXPECT_EQ(FrequencyTools::semiTonesFromA4(466.16, 440), 1);
    EXPECT_EQ(FrequencyTools::octavesFromA4(1000, 440), 1);
    EXPECT_EQ(FrequencyTools::centsFromA4(220, 440), -1200);
    // The reference A moves every note: 442 Hz is A with A = 442.
    EXPECT_EQ(FrequencyTools::midiNoteForFrequency(442.0, 442), 69);
    EXPECT_EQ(
        FrequencyTools::centsFromReference(442.0, FrequencyTools::frequencyForMidiNote(69, 440)),
        7);
    EXPECT_NEAR(FrequencyTools::getLowBoundFrequencyForBaseNote(58, kRate, 440), 172.27, 0.01);
    EXPECT_NEAR(FrequencyTools::getLowBoundFrequencyForBaseNote(38, kRate, 440), 43.07, 0.01);
}

TEST(CircularAudioSampleStore, KeepsTheLatestSamplesInOrder) {
    CircularAudioSampleStore store(12288);
    std::vector<std::int16_t> stream(13 * 1024);
    std::iota(stream.begin(), stream.end(), std::int16_t{1});
    store.addSamples(stream.data(), 1000);
    EXPECT_EQ(store.size(), 1000u);
    std::vector<std::int16_t> last = store.lastNRecords(4096);
    ASSERT_EQ(last.size(), 4096u);
    EXPECT_TRUE(std::all_of(last.begin(), last.begin() + 3096, [](auto v) { return v == 0; }));
    EXPECT_TRUE(std::equal(last.begin() + 3096, last.end(), stream.begin()));

    store.clear();
    for (int i = 0; i < 13; ++i) {
        store.addSamples(stream.data() + i * 1024, 1024);
    }
    EXPECT_EQ(store.endIndex(), 1024u);
    EXPECT_EQ(store.size(), 12288u);
    last = store.lastNRecords(4096);
    EXPECT_TRUE(std::equal(last.begin(), last.end(), stream.begin() + 9216));

    // An addition larger than the ring keeps its newest samples; a request larger than the ring
    // gets the whole ring.
    CircularAudioSampleStore small(1000);
    small.addSamples(stream.data(), 2500);
    EXPECT_EQ(small.size(), 1000u);
    last = small.lastNRecords(5000);
    ASSERT_EQ(last.size(), 1000u);
    EXPECT_TRUE(std::equal(last.begin(), last.end(), stream.begin() + 1500));
}

TEST(Autocorrelation, KnownValuesThenEveryLagOfRandomStretches) {
    const float three[] = {1, 2, 3};
    const std::vector<double> c = autocorrelation(three, 3);
    ASSERT_EQ(c.size(), 3u);
    EXPECT_NEAR(c[0], 14.0, 1e-9); // 1 + 4 + 9
    EXPECT_NEAR(c[1], 8.0, 1e-9);  // 1·2 + 2·3
    EXPECT_NEAR(c[2], 3.0, 1e-9);  // 1·3
    EXPECT_TRUE(autocorrelation(three, 0).empty());
    // Full-scale noise of many lengths, powers of two and not: every lag as the plain sum has it.
    unsigned state = 7;
    for (int length : {1, 2, 5, 64, 100, 1000, 2048, 4096}) {
        std::vector<float> x(static_cast<std::size_t>(length));
        for (float& v : x) {
            state = state * 1664525u + 1013904223u;
            v = static_cast<float>(static_cast<int>(state >> 16) - 32768);
        }
        const std::vector<double> fast = autocorrelation(x.data(), length);
        ASSERT_EQ(fast.size(), x.size());
        const double energy = std::inner_product(x.begin(), x.end(), x.begin(), 0.0);
        for (int lag = 0; lag < length; ++lag) {
            double sum = 0;
            for (int j = 0; j + lag < length; ++j) {
                sum += static_cast<double>(x[static_cast<std::size_t>(j)]) *
                       x[static_cast<std::size_t>(j + lag)];
            }
            ASSERT_NEAR(fast[static_cast<std::size_t>(lag)], sum, 1e-12 * energy)
                << length << " samples, lag " << lag;
        }
    }
}

TEST(PitchDetector, FieldsFollowTheBand) {
    auto uke = PitchDetector::create(kRate, kRate / 256, 4500);
    EXPECT_EQ(uke->minimumPositionIndex(), 8);
    EXPECT_EQ(uke->maximumPositionIndex(), 257);
    EXPECT_EQ(uke->bufferSize(), 4096);
    EXPECT_EQ(uke->storeCapacity(), 12288u);
    auto bass = PitchDetector::create(kRate, kRate / 2048, 4500);
    EXPECT_EQ(bass->maximumPositionIndex(), 2049);
    EXPECT_EQ(bass->bufferSize(), 8192);
    // No band at all gets a default one rather than a division by zero.
    auto none = PitchDetector::create(kRate, 0.0f, 4500);
    EXPECT_GT(none->lowBoundFrequency(), 20.0f);
    EXPECT_LE(none->bufferSize(), 16384);
}

TEST(PitchDetector, SinesSilenceAndNoise) {
    auto d = PitchDetector::create(kRate, 172.266f, 4500);
    const int n = d->bufferSize();
    for (double hz : {440.0, 261.63}) {
        const auto s = test::sine(hz, static_cast<std::size_t>(n));
        const auto f = d->analyse(s.data(), n);
        ASSERT_TRUE(f) << hz;
        EXPECT_NEAR(*f, hz, 0.5) << hz;
    }
    // Below the band (a period longer than the longest lag searched).
    const auto low = test::sine(110.0, static_cast<std::size_t>(n));
    EXPECT_FALSE(d->analyse(low.data(), n));
    const std::vector<std::int16_t> silence(static_cast<std::size_t>(n), 0);
    EXPECT_FALSE(d->analyse(silence.data(), n));
    test::PluckedString noise;
    noise.peak = 0;
    noise.noise = 0.3;
    const auto hiss = noise.samples();
    EXPECT_FALSE(d->analyse(hiss.data(), n));
    // Fewer frames than a window are analysed as they are, never read beyond.
    const auto shortSine = test::sine(440.0, 3000);
    const auto f = d->analyse(shortSine.data(), 3000);
    ASSERT_TRUE(f);
    EXPECT_NEAR(*f, 440.0, 1.0);
    EXPECT_FALSE(d->performWithNumFramesDSP(shortSine.data(), 0));
}

struct AccuracyRow {
    double hz;
    int lowestNote; // the instrument's lowest string
    const char* instrument;
};

// A plucked string from the bass's low E to the ukulele's A5, each in its instrument's band: the
// first report within 150 ms of the pluck, every report from 100 ms on within 2 cents, the median
// within half a cent.
TEST(PitchDetector, PluckedStringsAreReportedWithinACent) {
    const std::vector<AccuracyRow> rows = {
        {41.20, 28, "Bass"},     {55.00, 28, "Bass"},      {82.41, 40, "Guitar"},
        {110.00, 40, "Guitar"},  {146.83, 40, "Guitar"},   {196.00, 40, "Guitar"},
        {261.63, 60, "Ukulele"}, {329.63, 60, "Ukulele"},  {392.00, 60, "Ukulele"},
        {440.00, 60, "Ukulele"}, {659.26, 55, "Mandolin"}, {880.00, 60, "Ukulele"},
    };
    constexpr double kSilence = 0.3;
    for (const AccuracyRow& row : rows) {
        SCOPED_TRACE(std::string(row.instrument) + " " + std::to_string(row.hz));
        const float low =
            FrequencyTools::getLowBoundFrequencyForBaseNote(row.lowestNote - 2, kRate, 440);
        auto d = PitchDetector::create(kRate, low, PitchDetector::kHighBound);
        test::PluckedString pluck;
        pluck.frequency = row.hz;
        pluck.silence = kSilence;
        pluck.seconds = 1.2;
        pluck.seed = static_cast<unsigned>(row.hz);
        const auto reports = d->analyseRecording(pluck.samples(), 1024);
        ASSERT_FALSE(reports.empty());
        EXPECT_LE(reports.front().time - kSilence, 0.150);
        std::vector<double> errors;
        double worst = 0;
        for (const PitchReport& r : reports) {
            const double e = cents(r.frequency, row.hz);
            ASSERT_GE(r.time, kSilence); // nothing out of the silence
            if (r.time - kSilence >= 0.100) {
                worst = std::max(worst, std::abs(e));
                if (std::abs(e) > 2.0) {
                    std::printf("  at %.3f s: %.3f Hz\n", r.time - kSilence, r.frequency);
                }
            }
            errors.push_back(e);
        }
        std::sort(errors.begin(), errors.end());
        const double median = errors[errors.size() / 2];
        std::printf("%-8s %7.2f Hz: %3zu reports, first %5.1f ms, median %+.3f, worst %.3f "
                    "cents\n",
                    row.instrument, row.hz, reports.size(),
                    (reports.front().time - kSilence) * 1000, median, worst);
        EXPECT_LE(std::abs(median), 0.5);
        EXPECT_LE(worst, 2.0);
    }
}

// A low string dying in room noise: hiss 40 dB below the pluck's start. While the string sounds
// every report is its note, never a ripple of the noise read as a note near 4 kHz; as it sinks into
// the hiss the reports stop, for good, so the display's one-second clear fires before the end.
TEST(PitchDetector, ADyingStringInNoiseFallsSilentInsteadOfReadingTheHiss) {
    struct Row {
        double hz;
        int lowestNote;
        const char* name;
    };
    const Row rows[] = {
        {82.41, 40, "E2 on the guitar"},
    };
    constexpr double kSilence = 0.3; // s
    constexpr double kClear = 1.0;   // s without a report clears the display
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const float low =
            FrequencyTools::getLowBoundFrequencyForBaseNote(row.lowestNote - 2, kRate, 440);
        auto d = PitchDetector::create(kRate, low, PitchDetector::kHighBound);
        test::PluckedString pluck;
        pluck.frequency = row.hz;
        pluck.silence = kSilence;
        pluck.seconds = 6.5; // the fundamental falls below the hiss after about 4.5 s
        pluck.decay = 1.2;
        pluck.peak = 0.5;
        pluck.noise = pluck.peak / 100; // -40 dB
        pluck.seed = static_cast<unsigned>(row.hz);
        const auto reports = d->analyseRecording(pluck.samples(), 1024);
        ASSERT_FALSE(reports.empty());
        EXPECT_LE(reports.front().time - kSilence, 0.150);
        double previous = reports.front().time;
        for (const PitchReport& r : reports) {
            SCOPED_TRACE(testing::Message() << r.time << " s: " << r.frequency << " Hz");
            EXPECT_LT(r.frequency, 1000.0f);
            EXPECT_LT(std::abs(cents(r.frequency, row.hz)), 50.0); // the string's own note
            EXPECT_LT(r.time - previous, kClear);                  // once quiet, it stays quiet
            previous = r.time;
        }
        const double end = kSilence + pluck.seconds;
        std::printf("%s: %zu reports, the last at %.3f s of %.3f s\n", row.name, reports.size(),
                    reports.back().time, end);
        EXPECT_GE(reports.back().time - kSilence, 2.0); // heard while it rings
        EXPECT_LE(reports.back().time, end - kClear);   // and quiet once it has died
    }
}

struct Heard : PitchDetectorDelegate {
    void updatedPitch(float f) override { readings.push_back(f); }
    std::vector<float> readings;
};

// How soon the live path answers, counted in capture buffers of 512 frames (11.6 ms each) from the
// pluck to the first reading, each buffer's analysis run before the next arrives: a string plucked
// as the tuner opens is analysed from the first buffer (what was never captured reads as silence),
// so it is heard as soon as one plucked after a silence; a low string needs more of its longer
// periods. The first reading is already the string's within a few cents.
TEST(PitchDetector, TheFirstReadingComesWithinAFewBuffersOfThePluck) {
    struct Row {
        const char* name;
        double hz;
        int lowestNote;
        double silence; // s before the pluck
        int buffers;
    };
    const Row rows[] = {
        {"E4 on the ukulele as it opens", 329.63, 60, 0.0, 2},
        {"E4 on the ukulele after a silence", 329.63, 60, 0.5, 2},
        {"E2 on the guitar as it opens", 82.41, 40, 0.0, 4},
        {"E2 on the guitar after a silence", 82.41, 40, 0.5, 4},
        {"E1 on the bass as it opens", 41.20, 28, 0.0, 7},
        {"E1 on the bass after a silence", 41.20, 28, 0.5, 7},
    };
    constexpr int kBuffer = 512; // frames
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ManualClock clock;
        ManualMainQueue analysis(clock);
        ManualMainQueue main(clock);
        Heard heard;
        const float low =
            FrequencyTools::getLowBoundFrequencyForBaseNote(row.lowestNote - 2, kRate, 440);
        auto d =
            PitchDetector::create(kRate, low, PitchDetector::kHighBound, &heard, &analysis, &main);
        test::PluckedString pluck;
        pluck.frequency = row.hz;
        pluck.silence = row.silence;
        pluck.seconds = 0.5;
        const auto samples = pluck.samples();
        const auto onset = static_cast<std::size_t>(row.silence * kRate);
        int buffers = 0;
        for (std::size_t at = 0; at + kBuffer <= samples.size(); at += kBuffer) {
            d->addSamples(samples.data() + at, kBuffer);
            analysis.runPending();
            main.runPending();
            if (at + kBuffer > onset) {
                ++buffers;
            }
            if (!heard.readings.empty()) {
                break;
            }
        }
        ASSERT_FALSE(heard.readings.empty());
        EXPECT_LE(buffers, row.buffers);
        EXPECT_LT(std::abs(cents(heard.readings.front(), row.hz)), 3.0);
    }
}

TEST(WavFile, ReadsIntegerAndFloatAtAnyRateToMono44100) {
    // Two channels of a 48 kHz float recording of 330 Hz: the left full, the right silent.
    const int rate = 48000;
    std::vector<float> frames;
    for (int i = 0; i < rate; ++i) {
        frames.push_back(static_cast<float>(0.5 * std::sin(2 * M_PI * 330.0 * i / rate)));
        frames.push_back(0.0f);
    }
    auto header = [](std::uint16_t format, std::uint16_t channels, std::uint32_t rate,
                     std::uint16_t bits, std::uint32_t dataBytes) {
        std::vector<char> h;
        auto put = [&h](std::uint32_t v, int n) {
            for (int i = 0; i < n; ++i) {
                h.push_back(static_cast<char>(v >> (8 * i)));
            }
        };
        h.insert(h.end(), {'R', 'I', 'F', 'F'});
        put(36 + dataBytes, 4);
        h.insert(h.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
        put(16, 4);
        put(format, 2);
        put(channels, 2);
        put(rate, 4);
        put(rate * channels * bits / 8, 4);
        put(channels * bits / 8, 2);
        put(bits, 2);
        h.insert(h.end(), {'d', 'a', 't', 'a'});
        put(dataBytes, 4);
        return h;
    };
    std::vector<char> bytes = header(3, 2, rate, 32, static_cast<std::uint32_t>(frames.size() * 4));
    const auto* raw = reinterpret_cast<const char*>(frames.data());
    bytes.insert(bytes.end(), raw, raw + frames.size() * 4);
    const auto wav = WavFile::parse(bytes);
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->sampleRate, rate);
    EXPECT_EQ(wav->channels, 2);
    const auto mono = wav->toInt16(44100);
    EXPECT_NEAR(static_cast<double>(mono.size()), 44100.0, 1.0);
    auto d = PitchDetector::create(kRate, 172.266f, 4500);
    const auto f = d->analyse(mono.data() + 10000, d->bufferSize());
    ASSERT_TRUE(f);
    EXPECT_NEAR(*f, 330.0, 0.1);
    // The level is the channels' mean: a quarter of full scale.
    EXPECT_NEAR(*std::max_element(mono.begin(), mono.end()), 0.25 * 32767, 50);

    // 16-bit integer samples; what is not a WAV, or a format we do not read, is refused.
    std::vector<char> pcm = header(1, 1, 44100, 16, 4);
    pcm.insert(pcm.end(), {0x00, 0x40, 0x00, static_cast<char>(0xC0)});
    const auto p = WavFile::parse(pcm);
    ASSERT_TRUE(p);
    ASSERT_EQ(p->mono.size(), 2u);
    EXPECT_FLOAT_EQ(p->mono[0], 0.5f);
    EXPECT_FLOAT_EQ(p->mono[1], -0.5f);
    std::string error;
    EXPECT_FALSE(WavFile::parse({'R', 'I', 'F', 'F'}, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(WavFile::parse(header(1, 1, 44100, 24, 0), &error));
    EXPECT_FALSE(WavFile::parse(header(1, 0, 44100, 16, 0), &error));
}

} // namespace
} // namespace veltano
