// Named events: delivery order, removal by token, delivery on a queue.

#include "platform/NotificationCenter.h"
#include "platform/ManualMainQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace veltano;

TEST(NotificationCenter, DeliversInRegistrationOrderUntilTheTokenGoes) {
    NotificationCenter center;
    std::vector<std::string> seen;
    // The observer reads the object back with std::any_cast<std::string>, which throws on any
    // other stored type, so each post below wraps its literal in std::string.
    auto a = center.addObserver("com.orvanta.ChordSelected", [&](const Notification& n) {
        seen.push_back("a:" + std::any_cast<std::string>(n.object));
    });
    auto b = center.addObserver("com.orvanta.ChordSelected",
                                [&](const Notification&) { seen.push_back("b"); });
    // This observer listens on another name, so neither post reaches it and "x" never enters seen.
    auto other =
        center.addObserver("com.orvanta.other", [&](const Notification&) { seen.push_back("x"); });
    center.post("com.orvanta.ChordSelected", std::string("C"));
    a.reset();
    center.post("com.orvanta.ChordSelected", std::string("D"));
    // The first post reaches a and then b, in the order they were added. After a.reset() only b
    // hears the second post.
    EXPECT_EQ(seen, (std::vector<std::string>{"a:C", "b", "b"}));
    EXPECT_EQ(center.observerCount("com.orvanta.ChordSelected"), 1);
    { auto moved = std::move(b); }
    // The token moved out of b dies at the end of its scope and takes the last observer with it.
    EXPECT_EQ(center.observerCount("com.orvanta.ChordSelected"), 0);
}

TEST(NotificationCenter, PostOnQueueDeliversWhenTheQueueRuns) {
    NotificationCenter center;
    ManualClock clock;
    ManualMainQueue main(clock);
    int count = 0;
    auto t = center.addObserver("tick", [&](const Notification&) { ++count; });
    // postOn only queues the delivery, so the observer runs when the manual queue is drained.
    center.postOn(main, Notification{"tick", {}, {}});
    EXPECT_EQ(count, 0);
    main.runPending();
    EXPECT_EQ(count, 1);
}

TEST(NotificationCenter, ObserverRemovedWhilePostingFromAnotherThreadIsNeverCalledAfterwards) {
    NotificationCenter center;
    std::atomic<bool> stop{false};
    std::thread poster([&] {
        while (!stop) {
            center.post("tick");
        }
    });
    // Each round adds an observer, yields so the poster thread can deliver to it, then removes it.
    // The flag turns false only after reset returns, so a failed check means a delivery reached
    // the observer after its removal. The lambda holds the flag by shared_ptr, which keeps the
    // flag alive past the round.
    for (int i = 0; i < 200; ++i) {
        auto alive = std::make_shared<std::atomic<bool>>(true);
        auto token = center.addObserver(
            "tick", [alive](const Notification&) { EXPECT_TRUE(alive->load()); });
        std::this_thread::yield();
        token.reset();
        alive->store(false);
    }
    stop = true;
    poster.join();
}
