// Frames written from several threads at once through the real serial Fretlight queue: every
// frame reaches the guitar once, each thread's frames in the order written, never two writes
// closer than 15 ms on the steady clock. Runs under ThreadSanitizer too.

#include "fretlight/LeDiscovery.h"
#include "fretlight/SimulatedFretlight.h"
#include "platform/ManualMainQueue.h"
#include "platform/MediaClock.h"
#include "platform/WorkerQueue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <thread>

using namespace veltano;

TEST(FretlightConcurrency, FramesFromManyThreadsArriveCompleteInOrderAndPaced) {
    ManualClock eventClock;
    ManualMainQueue events(eventClock);
    const MediaClock& clock = MediaClock::system();
    SimulatedFretlight guitar(events, clock);
    auto queue = WorkerQueue::serial("fretlight");
    bool enabled = true;
    std::string status = "Not Connected.";
    FretlightLinkState state;
    state.enabled = [&] { return enabled; };
    state.setEnabled = [&](bool on) { enabled = on; };
    state.status = [&] { return status; };
    state.setStatus = [&](const std::string& s) { status = s; };
    state.setFailure = [&](const std::string& s) { status = s; };
    LeDiscovery discovery(guitar, *queue, clock, state);
    discovery.discoverPeripherals();
    while (events.runPending() > 0) {
    }
    auto service = discovery.leFretlightService();
    ASSERT_NE(service, nullptr);

    constexpr int kThreads = 4;
    constexpr int kFrames = 10;
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
        writers.emplace_back([&service, t] {
            for (int i = 0; i < kFrames; ++i) {
                fretlight::Frame frame{static_cast<std::uint8_t>(t),
                                       static_cast<std::uint8_t>(i),
                                       0,
                                       0,
                                       0,
                                       0,
                                       0x01,
                                       0};
                service->writeFretLightData(frame);
            }
        });
    }
    for (auto& w : writers) {
        w.join();
    }
    const std::size_t expected = 3 + kThreads * kFrames; // with the greeting
    // Waits for the paced writes; bounded so that a lost frame fails rather than hangs.
    for (int i = 0; i < 2000 && guitar.writes().size() < expected; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    queue->waitUntilIdle();
    const auto writes = guitar.writes();
    ASSERT_EQ(writes.size(), expected);
    std::map<int, int> next;
    for (std::size_t i = 3; i < writes.size(); ++i) {
        const int t = writes[i].frame[0];
        EXPECT_EQ(writes[i].frame[1], next[t]++) << "thread " << t;
    }
    for (std::size_t i = 1; i < writes.size(); ++i) {
        EXPECT_GE(writes[i].time - writes[i - 1].time, fretlight::kMinimumWriteSpacing - 1e-6);
    }
    discovery.disconnectPeripherals();
    queue->waitUntilIdle();
}
