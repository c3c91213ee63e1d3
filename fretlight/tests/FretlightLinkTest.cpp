// The Fretlight link against the simulated guitar: which advertised names are taken, the path
// from switching on to "Connected to Fretlight!" and the greeting, the reasons shown when no
// guitar can be reached, switching off and a guitar that goes away, the spacing of writes, and
// peer bytes in the log. Time is a manual clock; nothing sleeps.

#include "FretlightTestKit.h"
#include "core/ServiceRegistry.h"
#include "fretlight/BluetoothFretlightService.h"
#include "fretlight/FretlightLog.h"
#include "fretlight/FretlightProtocol.h"

#include <gtest/gtest.h>

using namespace veltano;
using namespace veltano::test;
using fretlight::Frame;

namespace {
const std::vector<std::string> kConnecting = {"Starting...", "Found Service",
                                              "Connected to Fretlight!"};
} // namespace

TEST(FretlightNames, OnlyTheGuitarsAdvertisedNamesAreTaken) {
    const std::pair<const char*, bool> cases[] = {
        {"Fretlight Guitar", true},  {"My Fretlight Guitar 2", true},
        {"IVT DATA", true},          {"xIVT DATAx", true},
        {"Fretlight", false},        {"", false},
        {"fretlight guitar", false}, {"IVT", false},
    };
    for (const auto& [name, taken] : cases) {
        EXPECT_EQ(LeDiscovery::isFretlightName(name), taken) << name;
    }
}

TEST(FretlightLog, PeerBytesAreHexWithTheirLength) {
    EXPECT_EQ(hexForLog({}), "0 bytes");
    EXPECT_EQ(hexForLog({0x00}), "1 byte: 00");
    EXPECT_EQ(hexForLog({0x1B, 0x00, 0xFF}), "3 bytes: 1B 00 FF");
}

TEST(FretlightLink, SwitchStartsDiscoveryOnlyFromNotConnected) {
    struct FakeDiscovery : FretlightDiscovery {
        void discoverPeripherals() override { ++discovers; }
        void stopScanning() override { ++stops; }
        int discovers = 0, stops = 0;
    };
    NotificationCenter center;
    ServiceRegistry services;
    auto discovery = std::make_shared<FakeDiscovery>();
    services.registerFactory<FretlightDiscovery>("fretlightDiscovery",
                                                 [discovery] { return discovery; });
    auto s = std::make_shared<FretlightLinkStatus>(center, services);
    std::vector<std::string> statuses;
    auto token = center.addObserver(notify::kBluetoothStatusChanged, [&](const Notification& n) {
        statuses.push_back(std::any_cast<std::string>(n.object));
    });
    s->setEnabled(true);
    EXPECT_EQ(discovery->discovers, 1);
    EXPECT_EQ(s->status(), "Starting...");
    s->setEnabled(false);
    EXPECT_EQ(discovery->stops, 1);
    s->setStatus("Scanning");
    s->setEnabled(true);
    EXPECT_EQ(discovery->discovers, 1); // status was not "Not Connected."
    EXPECT_EQ(statuses, (std::vector<std::string>{"Starting...", "Not Connected.", "Scanning"}));
}

TEST(FretlightLink, SwitchingOnConnectsAndTheGreetingShowsOk) {
    LinkWorld w;
    w.connect();
    EXPECT_EQ(w.statuses, kConnecting);
    EXPECT_TRUE(w.linkStatus->enabled());
    ASSERT_NE(w.discovery().leFretlightService(), nullptr);
    const auto writes = w.guitar->writes();
    ASSERT_EQ(writes.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(writes[i].frame, fretlight::kGreeting[i]) << i;
    }
    EXPECT_GE(smallestGap(writes), fretlight::kMinimumWriteSpacing - 1e-9);
    // "OK" on frets 21 to 15: what the LED font draws, fret 18 between the letters dark.
    FretLight& light = w.fretlight();
    light.showText("OK");
    for (int s = 0; s < 6; ++s) {
        for (int f = 0; f < 22; ++f) {
            EXPECT_EQ(w.guitar->lit(s, f), light.isLit(s, f)) << s << " " << f;
        }
        EXPECT_FALSE(w.guitar->lit(s, 18));
    }
    EXPECT_EQ(w.guitar->litCount(), 22); // O: 5 + 2 + 5, K: 5 + 1 + 4
}

TEST(FretlightLink, WhenNoGuitarCanBeReachedTheStatusSaysWhyAtOnce) {
    struct Case {
        const char* what;
        bool adapter, guitarOn;
        const char* name;
        std::string status;
    };
    const Case cases[] = {
        {"no adapter", false, true, "Fretlight Guitar", "No Bluetooth adapter found."},
        {"guitar off", true, false, "Fretlight Guitar", LeDiscovery::kNoGuitar},
        {"another device", true, true, "Headphones", LeDiscovery::kNoGuitar},
    };
    for (const auto& c : cases) {
        LinkWorld w(c.name);
        w.guitar->setAdapterPresent(c.adapter);
        w.guitar->setGuitarOn(c.guitarOn);
        w.linkStatus->setEnabled(true);
        w.drain(); // no time passes
        EXPECT_EQ(w.linkStatus->status(), c.status) << c.what;
        EXPECT_FALSE(w.linkStatus->enabled()) << c.what;
        EXPECT_FALSE(w.discovery().centralExists()) << c.what;
        // Switching on again searches afresh rather than sticking.
        w.guitar->setAdapterPresent(true);
        w.guitar->setGuitarOn(true);
        w.statuses.clear();
        w.linkStatus->setEnabled(true);
        w.drain();
        w.run(0.1);
        EXPECT_EQ(w.linkStatus->status(), c.name == std::string("Headphones")
                                              ? c.status
                                              : std::string("Connected to Fretlight!"))
            << c.what;
    }
}

TEST(FretlightLink, SwitchingOffDisconnectsAndSwitchingOnConnectsAgain) {
    LinkWorld w;
    w.connect();
    ASSERT_TRUE(w.guitar->connected());
    w.linkStatus->setEnabled(false);
    w.drain();
    EXPECT_FALSE(w.guitar->connected());
    EXPECT_EQ(w.linkStatus->status(), "Not Connected.");
    EXPECT_EQ(w.discovery().leFretlightService(), nullptr);
    w.statuses.clear();
    w.guitar->clearWrites();
    w.connect();
    EXPECT_EQ(w.statuses, kConnecting);
    EXPECT_EQ(w.guitar->connections(), 2);
    EXPECT_EQ(w.guitar->writes().size(), 3u); // greeted again
}

TEST(FretlightLink, AGuitarThatGoesAwayResetsTheLinkAndComesBackOnTheNextSwitchOn) {
    LinkWorld w;
    w.connect();
    w.fretlight().setLED(1, 0, 0);
    w.fretlight().sendCurrentSetting();
    w.guitar->setGuitarOn(false);
    w.drain();
    EXPECT_EQ(w.linkStatus->status(), "Not Connected.");
    EXPECT_FALSE(w.linkStatus->enabled());
    EXPECT_EQ(w.discovery().leFretlightService(), nullptr);
    EXPECT_TRUE(w.discovery().foundPeripherals().empty());
    EXPECT_FALSE(w.discovery().centralExists());
    // Nothing is sent while the link is off.
    w.guitar->clearWrites();
    w.run(0.1);
    EXPECT_TRUE(w.guitar->writes().empty());
    w.guitar->setGuitarOn(true);
    w.statuses.clear();
    w.connect();
    EXPECT_EQ(w.statuses, kConnecting);
    EXPECT_EQ(w.guitar->connections(), 2);
}

TEST(FretlightLink, WritesAreCopiedAndSpacedFromTheActualLastWrite) {
    LinkWorld w;
    w.connect();
    auto service = w.discovery().leFretlightService();
    ASSERT_NE(service, nullptr);
    w.guitar->clearWrites();
    Frame frame{0x01, 0, 0, 0, 0, 0, 0x01, 0};
    service->writeFretLightData(frame);
    w.run(0.005);
    frame[0] = 0x02; // changed after the request: the first write keeps its bytes
    service->writeFretLightData(frame);
    frame[0] = 0x03;
    service->writeFretLightData(frame);
    w.run(0.1);
    const auto writes = w.guitar->writes();
    ASSERT_EQ(writes.size(), 3u);
    EXPECT_EQ(writes[0].frame[0], 0x01);
    EXPECT_EQ(writes[1].frame[0], 0x02);
    EXPECT_EQ(writes[2].frame[0], 0x03);
    // The second request came 5 ms after the first write; it waits for 15 ms after that write
    // (the test's clock moves in 1 ms steps, so a write may land up to one step later).
    for (int i = 1; i < 3; ++i) {
        const double gap = writes[i].time - writes[i - 1].time;
        EXPECT_GE(gap, 0.015 - 1e-9) << i;
        EXPECT_LE(gap, 0.016 + 1e-9) << i;
    }
}

TEST(FretlightLink, PeerBytesReachTheLinkWithoutHarm) {
    LinkWorld w;
    w.connect();
    w.guitar->sendFromGuitar({0x00, 0x7F, 0xFF});
    w.drain();
    EXPECT_EQ(w.linkStatus->status(), "Connected to Fretlight!");
}
