#pragma once
// A shared object with manual queues on a manual clock, and the simulated guitar behind the link,
// so that discovery, connection and every frame can be driven and checked without a radio or a
// sleep: time moves only when the test moves it.

#include "core/NotificationNames.h"
#include "core/VeltanoSharedData.h"
#include "fretlight/FretLight.h"
#include "fretlight/FretlightLinkStatus.h"
#include "fretlight/FretlightServices.h"
#include "fretlight/LeDiscovery.h"
#include "fretlight/SimulatedFretlight.h"
#include "platform/ManualMainQueue.h"

#include <QTemporaryDir>

#include <algorithm>
#include <any>
#include <memory>
#include <string>
#include <vector>

namespace veltano::test {

struct LinkWorld {
    explicit LinkWorld(const std::string& advertisedName = "Fretlight Guitar") {
        qputenv("VELTANO_HOME", home.path().toUtf8());
        SharedDataEnvironment env = SharedDataEnvironment::offline(VELTANO_TABLES_DIR, clock);
        env.mainQueue = mainQueue;
        env.makeQueue = [this](const std::string&, QueueKind) { return workQueue; };
        env.notifications = &center;
        env.documentsDirectory = home.path().toStdString();
        shared = std::make_unique<VeltanoSharedData>(std::move(env));
        shared->initialize();
        guitar = std::make_shared<SimulatedFretlight>(*mainQueue, clock, advertisedName);
        link = installFretlightServices(*shared, guitar);
        linkStatus = FretlightLinkStatus::of(*shared);
        statusToken =
            center.addObserver(notify::kBluetoothStatusChanged, [this](const Notification& n) {
                statuses.push_back(std::any_cast<std::string>(n.object));
            });
    }
    ~LinkWorld() {
        statusToken = {};
        link.reset();
        linkStatus.reset();
    }

    /// Runs what is due on both queues until neither has anything left to do now.
    void drain() {
        for (int i = 0; i < 100; ++i) {
            if (mainQueue->runPending() + workQueue->runPending() == 0) {
                return;
            }
        }
    }
    /// Moves time on in 1 ms steps, running what falls due.
    void run(double seconds) {
        const int steps = static_cast<int>(seconds * 1000 + 0.5);
        for (int i = 0; i < steps; ++i) {
            clock.advance(0.001);
            drain();
        }
    }
    /// Switches the link on and lets the guitar answer and greet.
    void connect() {
        linkStatus->setEnabled(true);
        drain();
        run(0.1);
    }
    FretLight& fretlight() { return *link->fretlight; }
    LeDiscovery& discovery() { return *link->discovery; }

    QTemporaryDir home;
    ManualClock clock;
    NotificationCenter center;
    std::shared_ptr<ManualMainQueue> mainQueue = std::make_shared<ManualMainQueue>(clock);
    std::shared_ptr<ManualMainQueue> workQueue = std::make_shared<ManualMainQueue>(clock);
    std::unique_ptr<VeltanoSharedData> shared;
    std::shared_ptr<SimulatedFretlight> guitar;
    std::shared_ptr<FretlightLink> link;
    std::shared_ptr<FretlightLinkStatus> linkStatus;
    std::vector<std::string> statuses;
    NotificationCenter::Token statusToken;
};

/// The smallest gap between two writes the guitar saw (s).
inline double smallestGap(const std::vector<SimulatedFretlight::Write>& writes) {
    double gap = 1e9;
    for (std::size_t i = 1; i < writes.size(); ++i) {
        gap = std::min(gap, writes[i].time - writes[i - 1].time);
    }
    return gap;
}

} // namespace veltano::test
