#pragma once
// What the metronome's tests share: an engine on a manual clock with a manual main queue, a click
// output that records what it is handed, and a driver that moves time on with a display tick
// every 1/60 s.

#include "core/NotificationNames.h"
#include "core/PlayerRegistry.h"
#include "metronome/MetronomeModel.h"
#include "platform/ManualMainQueue.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace veltano::test {

struct RecordingClicks : MetronomeClickOutput {
    struct Click {
        std::string sound;
        double time = 0;     // s, due
        double handedAt = 0; // s, when scheduled
        std::uint32_t generation = 0;
    };
    explicit RecordingClicks(const MediaClock& c) : clock(c) {}
    void schedule(const std::string& sound, double time, float, std::uint32_t generation) override {
        clicks.push_back({sound, time, clock.now(), generation});
    }
    void cancelBefore(std::uint32_t generation) override { cancelledBefore = generation; }
    /// The clicks still standing: those of generations not withdrawn.
    std::vector<Click> live() const {
        std::vector<Click> out;
        for (const auto& c : clicks) {
            if (c.generation >= cancelledBefore) {
                out.push_back(c);
            }
        }
        return out;
    }
    const MediaClock& clock;
    std::vector<Click> clicks;
    std::uint32_t cancelledBefore = 0;
};

struct Beat {
    double postedAt; // s
    int type;
    int position;
};

/// A metronome on a manual clock; `run` moves time in 1 ms steps with a display tick every frame.
struct MetronomeWorld {
    ManualClock clock{1000.0};
    ManualMainQueue main{clock};
    NotificationCenter center;
    PlayerRegistry players{{}, {}};
    std::shared_ptr<RecordingClicks> clicks = std::make_shared<RecordingClicks>(clock);
    std::unique_ptr<MetronomeModel> model;
    std::vector<Beat> beats;
    int animations = 0;
    NotificationCenter::Token beatToken, animationToken;
    double nextTick = 0;

    explicit MetronomeWorld(std::shared_ptr<MetronomePresetStore> presets = nullptr,
                            Settings* settings = nullptr) {
        MetronomeModel::Environment env;
        env.center = &center;
        env.clock = &clock;
        env.mainQueue = &main;
        env.players = &players;
        env.clicks = clicks;
        env.presets = std::move(presets);
        env.settings = settings;
        env.tempoName = [](int bpm) { return bpm >= 120 ? std::string("ALLEGRO") : "ANDANTE"; };
        model = std::make_unique<MetronomeModel>(std::move(env));
        beatToken = center.addObserver(notify::kBeat, [this](const Notification& n) {
            beats.push_back({clock.now(), std::any_cast<int>(n.object), model->currentBeat()});
        });
        animationToken = center.addObserver(notify::kMetronomeAnimation,
                                            [this](const Notification&) { ++animations; });
        nextTick = clock.now();
    }

    /// Moves time on by `seconds`, 1 ms at a time, ticking the display every 1/60 s.
    void run(double seconds) {
        const int steps = static_cast<int>(std::lround(seconds * 1000));
        for (int i = 0; i < steps; ++i) {
            if (clock.now() + 1e-9 >= nextTick) {
                center.post(notify::kDisplayTick);
                nextTick += 1.0 / 60.0;
            }
            main.runPending();
            main.advance(0.001);
        }
        main.runPending();
    }
};

} // namespace veltano::test
