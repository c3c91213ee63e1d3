// Notes from several threads at once while the engine renders: the sampler is made exactly once,
// its bookkeeping stays whole, stops and restarts interleave without a stuck note, sound comes
// back after the device went away and refused to reopen for a while, notes and clicks keep coming
// while the device goes and comes back, and the shared data object's note players are this
// system's.

#include "SoundTestKit.h"

#include "audio/SoundServices.h"
#include "platform/FakeAudioDevice.h"
#include "platform/WorkerQueue.h"

#include <QTemporaryDir>

#include <atomic>
#include <thread>

namespace veltano::test {
namespace {

TEST(SoundConcurrency, NotesFromManyThreadsWhileRendering) {
    OfflineSound s;
    auto player = std::make_shared<VeltanoAudioPlayer>("Ukulele", s.context);
    std::atomic<bool> done{false};
    std::thread renderer([&] {
        while (!done) {
            s.engine().renderOffline(0.005);
        }
    });
    std::vector<std::thread> callers;
    std::vector<std::shared_ptr<SoundBankPlayer>> seen(4);
    for (int t = 0; t < 4; ++t) {
        callers.emplace_back([&, t] {
            seen[static_cast<std::size_t>(t)] = player->player();
            for (int i = 0; i < 50; ++i) {
                const int n = 48 + (t * 7 + i) % 24;
                player->playSoundByNote(n, 0.6f);
                player->scheduleNotetoBePlayed(ScheduledNote{n + 1, t, nullptr, nullptr}, i % 3);
                if (i % 10 == 9) {
                    t % 2 ? player->stopAllNotes() : player->player()->shutdownEngine();
                }
                player->stopPlaying(n);
            }
        });
    }
    for (auto& c : callers) {
        c.join();
    }
    done = true;
    renderer.join();
    for (const auto& p : seen) {
        EXPECT_EQ(p, seen[0]);
    }
    player->stopAllNotes();
    EXPECT_TRUE(player->player()->playingNotes().empty());
    // Nothing keeps sounding once everything is stopped.
    s.engine().renderOffline(3.0);
    EXPECT_EQ(rms(leftOf(s.engine().renderOffline(0.1))), 0.0);
}

TEST(SoundConcurrency, PlayersStopWhenTheDeviceChangesAndTheNextNoteRestartsThem) {
    auto device = std::make_unique<FakeAudioDevice>();
    auto* fake = device.get();
    SteadyMediaClock clock;
    ManualClock timerClock;
    SoundSystem::Config c;
    c.engine = AudioEngine::withDevice(std::move(device), clock);
    c.timerQueue = std::make_shared<ManualMainQueue>(timerClock);
    c.mapFile = mapFile();
    auto system = std::make_shared<SoundSystem>(std::move(c));
    auto make = [&system](const char* sound) {
        auto p = SoundBankPlayer::create({system, nullptr, nullptr});
        p->setInstrument(sound);
        return p;
    };
    auto uke = make("Ukulele");
    auto bass = make("Bass");
    uke->noteOn(69, 0.8f);
    fake->waitPeriods(3);
    ASSERT_TRUE(uke->isEngineRunning());
    ASSERT_TRUE(bass->isEngineRunning());

    fake->lose();
    EXPECT_FALSE(uke->isEngineRunning());
    uke->noteOn(69, 0.8f); // reopens the stream; every player hears of it
    EXPECT_EQ(fake->opens.load(), 2);
    EXPECT_TRUE(uke->isEngineRunning());
    EXPECT_EQ(uke->playingNotes().count(69), 1u);
    EXPECT_FALSE(bass->isEngineRunning());
    bass->noteOn(45, 0.8f);
    EXPECT_TRUE(bass->isEngineRunning());
    fake->waitPeriods(3);
    fake->close();
}

/// Players on an engine whose device is a fake, with the engine and the timers on manual clocks.
struct FakeDeviceSound {
    FakeDeviceSound() {
        auto d = std::make_unique<FakeAudioDevice>();
        device = d.get();
        SoundSystem::Config c;
        c.engine = AudioEngine::withDevice(std::move(d), clock);
        timers = std::make_shared<ManualMainQueue>(timerClock);
        c.timerQueue = timers;
        c.mapFile = mapFile();
        system = std::make_shared<SoundSystem>(std::move(c));
    }
    ~FakeDeviceSound() { device->close(); }
    std::shared_ptr<SoundBankPlayer> make(const char* sound) {
        auto p = SoundBankPlayer::create({system, nullptr, nullptr});
        p->setInstrument(sound);
        return p;
    }

    ManualClock clock;
    ManualClock timerClock;
    FakeAudioDevice* device = nullptr;
    std::shared_ptr<ManualMainQueue> timers;
    std::shared_ptr<SoundSystem> system;
};

TEST(SoundConcurrency, SoundComesBackAfterTheDeviceRefusedToReopen) {
    FakeDeviceSound s;
    auto uke = s.make("Ukulele");
    uke->noteOn(69, 0.8f);
    ASSERT_TRUE(uke->isEngineRunning());

    // The device goes and does not come back at once (a sound server restarting).
    s.device->lose();
    s.device->refuse = true;
    uke->noteOn(69, 0.8f);
    EXPECT_FALSE(uke->isEngineRunning());
    const int attempts = s.device->attempts.load();
    uke->noteOn(69, 0.8f); // within the back-off: not tried again
    EXPECT_EQ(s.device->attempts.load(), attempts);

    // Allowed again: the next note after the back-off sounds.
    s.device->refuse = false;
    s.clock.advance(AudioEngine::kNoteRetrySeconds);
    uke->noteOn(64, 0.8f);
    EXPECT_TRUE(uke->isEngineRunning());
    EXPECT_EQ(uke->playingNotes().count(64), 1u);
    EXPECT_EQ(s.device->opens.load(), 2);

    // Without notes the periodic check brings it back as well.
    s.device->lose();
    s.device->refuse = true;
    s.system->engine().checkDevice();
    s.device->refuse = false;
    s.clock.advance(AudioEngine::kRetryFirstSeconds);
    s.timerClock.advance(SoundBankPlayer::kCheckInterval);
    s.timers->runPending();
    EXPECT_TRUE(s.system->engine().isRunning());
    EXPECT_EQ(s.device->opens.load(), 3);
}

TEST(SoundConcurrency, NotesAndClicksWhileTheDeviceComesAndGoes) {
    FakeDeviceSound s;
    auto uke = s.make("Ukulele");
    auto bass = s.make("Bass");
    const int click = s.system->percussionSlot("WoodBlock");
    std::atomic<bool> done{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; !done; ++i) {
                auto& p = t == 1 ? bass : uke;
                p->noteOn(48 + (t * 5 + i) % 24, 0.5f);
                (void)p->isEngineRunning();
                s.system->triggerPercussion(click, 0.5f);
                if (i % 4 == 3) {
                    p->allNotesOff();
                }
            }
        });
    }
    // The sound timers' thread: the periodic check that reopens the stream.
    threads.emplace_back([&] {
        while (!done) {
            uke->checkPlayingNotes();
        }
    });
    for (int round = 0; round < 30; ++round) {
        s.device->waitPeriods(2);
        s.device->refuse = round % 3 == 1;
        s.device->lose();
        s.clock.advance(AudioEngine::kRetryMaxSeconds);
        s.system->engine().checkDevice();
        s.device->refuse = false;
        s.clock.advance(AudioEngine::kRetryMaxSeconds);
    }
    done = true;
    for (auto& t : threads) {
        t.join();
    }
    s.clock.advance(AudioEngine::kRetryMaxSeconds);
    uke->noteOn(69, 0.8f);
    EXPECT_TRUE(uke->isEngineRunning());
    EXPECT_EQ(uke->playingNotes().count(69), 1u);
}

TEST(SoundConcurrency, SharedDataPlayersAreVeltanoAudioPlayers) {
    QTemporaryDir home;
    OfflineSound s;
    auto queue = std::make_shared<ManualMainQueue>(s.context->clock);
    SharedDataEnvironment env;
    env.store = std::make_shared<MemoryKeyValueStore>();
    env.tableLoader = [](const std::string&) { return std::nullopt; };
    env.translate = [](const std::string& t) { return t; };
    env.mainQueue = queue;
    env.makeQueue = [queue](const std::string&, QueueKind) { return queue; };
    env.clock = &s.context->clock;
    env.notifications = &s.context->center;
    env.documentsDirectory = home.path().toStdString();
    std::unique_ptr<VeltanoSharedData> shared;
    installSoundServices(env, s.system, [&shared]() -> VeltanoSharedData& { return *shared; });
    shared = std::make_unique<VeltanoSharedData>(std::move(env));

    auto a = getVeltanoAudioPlayer(*shared, "Ukulele");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->soundID(), "Ukulele");
    EXPECT_EQ(getVeltanoAudioPlayer(*shared, "Ukulele"), a);
    a->playSoundByNote(69);
    a->playSoundByNote(200); // the HiHat, through the shared object's percussion
    EXPECT_GT(rms(leftOf(s.render(0.2))), 0.001);
    EXPECT_EQ(shared->players().soundPlayers().size(), 5u);
    shared->clearUnused();
    EXPECT_EQ(a->existingPlayer(), nullptr);
}

} // namespace
} // namespace veltano::test
