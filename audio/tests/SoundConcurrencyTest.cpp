// Notes from several threads at once while the engine renders: the sampler is made exactly once,
// its bookkeeping stays whole, stops and restarts interleave without a stuck note, and the shared
// data object's note players are this system's.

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
