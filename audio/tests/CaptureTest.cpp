// Capture and detection across threads: the device's thread fills the ring, the main thread drains
// it in order, analyses run on a worker queue and come back through the main queue.

#include "audio/AudioController.h"
#include "audio/PitchDetector.h"
#include "audio/tests/PluckedString.h"
#include "platform/FakeAudioInputDevice.h"
#include "platform/ManualMainQueue.h"
#include "platform/WorkerQueue.h"

#include <gtest/gtest.h>

#include <numeric>

namespace veltano {
namespace {

struct Collector : AudioControllerDelegate {
    void receivedAudioSamples(const std::int16_t* samples, int length) override {
        received.insert(received.end(), samples, samples + length);
    }
    std::vector<std::int16_t> received;
};

struct Pitches : PitchDetectorDelegate {
    void updatedPitch(float f) override { pitches.push_back(f); }
    void updateFrequencies(float f) override { frequencies.push_back(f); }
    std::vector<float> pitches, frequencies;
};

TEST(Capture, BuffersArriveInOrderAsCopies) {
    std::vector<std::int16_t> signal(20000);
    std::iota(signal.begin(), signal.end(), std::int16_t{1});
    auto owned = std::make_unique<FakeAudioInputDevice>(signal, 300);
    FakeAudioInputDevice& device = *owned;
    AudioController capture(std::move(owned));
    Collector collector;
    capture.setDelegate(&collector);
    ASSERT_TRUE(capture.startAudioCapture());
    while (collector.received.size() < signal.size()) {
        capture.drain();
    }
    // The fake writes over its buffer after each callback: what arrived was copied in time.
    EXPECT_TRUE(std::equal(signal.begin(), signal.end(), collector.received.begin()));
    EXPECT_EQ(capture.droppedFrames(), 0u);
    capture.stopAudioCapture();
    EXPECT_FALSE(device.isActive());
    collector.received.clear();
    capture.drain();
    EXPECT_TRUE(collector.received.empty());
}

TEST(Capture, NoMicrophoneIsSaidAndNothingArrives) {
    auto owned = std::make_unique<FakeAudioInputDevice>();
    owned->refuse = true;
    AudioController capture(std::move(owned));
    Collector collector;
    capture.setDelegate(&collector);
    EXPECT_FALSE(capture.startAudioCapture());
    EXPECT_FALSE(capture.isCapturing());
    EXPECT_EQ(capture.error(), "no microphone");
    EXPECT_EQ(capture.drain(), 0u);
    capture.stopAudioCapture();
}

TEST(Capture, AFullRingDropsWholeBuffersAndKeepsOrder) {
    std::vector<std::int16_t> signal(3 * AudioController::kRingFrames);
    std::iota(signal.begin(), signal.end(), std::int16_t{0});
    auto owned = std::make_unique<FakeAudioInputDevice>(signal, 1024);
    FakeAudioInputDevice& device = *owned;
    AudioController capture(std::move(owned));
    Collector collector;
    capture.setDelegate(&collector);
    ASSERT_TRUE(capture.startAudioCapture());
    // Nobody drains for longer than the ring holds.
    device.waitBuffers(static_cast<int>(AudioController::kRingFrames / 1024) + 4);
    capture.drain();
    capture.stopAudioCapture();
    EXPECT_GT(capture.droppedFrames(), 0u);
    ASSERT_GE(collector.received.size(), AudioController::kRingFrames - 1024);
    // What arrived is whole buffers from the start, each in order.
    EXPECT_TRUE(std::equal(collector.received.begin(),
                           collector.received.begin() + AudioController::kRingFrames - 1024,
                           signal.begin()));
}

TEST(Capture, DetectorReportsOnTheMainQueueAndSurvivesBeingDropped) {
    ManualClock clock;
    ManualMainQueue main(clock);
    auto analysis = WorkerQueue::serial("high");
    test::PluckedString pluck;
    pluck.frequency = 329.63;
    const auto tone = pluck.samples();
    Pitches pitches;
    {
        auto detector =
            PitchDetector::create(44100, 172.27f, 4500, &pitches, analysis.get(), &main);
        for (std::size_t at = 0; at + 512 <= tone.size(); at += 512) {
            detector->addSamples(tone.data() + at, 512);
        }
        analysis->waitUntilIdle();
        EXPECT_FALSE(detector->running());
        main.runPending();
        ASSERT_FALSE(pitches.pitches.empty());
        EXPECT_EQ(pitches.pitches, pitches.frequencies);
        for (float f : pitches.pitches) {
            EXPECT_NEAR(f, 329.63, 0.5);
        }
        // Results of analyses still running when the tuner lets go of the detector go nowhere.
        pitches.pitches.clear();
        for (std::size_t at = 0; at + 512 <= tone.size(); at += 512) {
            detector->addSamples(tone.data() + at, 512);
        }
        detector->setDelegate(nullptr);
    }
    analysis->waitUntilIdle();
    main.runPending();
    EXPECT_TRUE(pitches.pitches.empty());
}

} // namespace
} // namespace veltano
