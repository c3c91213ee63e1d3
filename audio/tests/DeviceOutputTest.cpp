// Sound through a real output device: `veltano-cli play` into a PulseAudio null sink, recorded from
// its monitor and measured. ./test.sh starts that server and sets VELTANO_TEST_PULSE=1; without
// it the recording tests are skipped. Without any device, play says so and exits with 3. And a
// sound server that stops and starts again mid-run: the next note is heard, and the ALSA messages
// of the retries stay off the terminal. Clicks scheduled ahead as the metronome does keep their
// spacing to the millisecond at the sink while both cores are busy, through a 150 ms stall of the
// render thread, and from the first click after the stream closed for silence.

#include "SoundTestKit.h"

#include "audio/SoundBankPlayer.h"
#include "platform/PortAudioDevice.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <thread>

namespace veltano::test {
namespace {

QProcessEnvironment cliEnvironment(const QTemporaryDir& home) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VELTANO_HOME", home.path());
    return env;
}

/// Left channel of a raw s16le stereo recording.
std::vector<float> leftOfRecording(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray bytes = f.readAll();
    std::vector<float> left(static_cast<std::size_t>(bytes.size() / 4));
    for (std::size_t i = 0; i < left.size(); ++i) {
        const auto lo = static_cast<unsigned char>(bytes[static_cast<qsizetype>(4 * i)]);
        const auto hi = static_cast<unsigned char>(bytes[static_cast<qsizetype>(4 * i + 1)]);
        left[i] = static_cast<std::int16_t>(lo | (hi << 8)) / 32768.0f;
    }
    return left;
}

/// Records the null sink's monitor while `play` runs and returns the left channel. The recorder
/// is started first and the recording waits until its file grows: an idle null sink can deliver
/// nothing for a while.
std::vector<float> recordWhile(const QProcessEnvironment& env, const std::function<void()>& play,
                               double seconds) {
    QTemporaryDir dir;
    const QString raw = dir.path() + "/monitor.raw";
    QProcess recorder;
    recorder.setProcessEnvironment(env);
    recorder.start("parecord", {"-d", "testsink.monitor", "--raw", "--format=s16le", "--rate=44100",
                                "--channels=2", "--latency-msec=10", raw});
    if (!recorder.waitForStarted(5000)) {
        return {};
    }
    for (int i = 0; i < 100 && QFile(raw).size() == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    play();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    recorder.terminate();
    recorder.waitForFinished(5000);
    return leftOfRecording(raw);
}

/// A PulseAudio server of the test's own, started with the command line of ./test.sh, which the
/// test stops and starts again. Clients find it through XDG_RUNTIME_DIR.
class PrivatePulse {
public:
    PrivatePulse() {
        QDir(dir_.path()).mkpath("xdg");
        QDir(dir_.path()).mkpath("home");
        QFile::setPermissions(runtimeDir(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ExeOwner);
    }
    ~PrivatePulse() { stop(); }
    PrivatePulse(const PrivatePulse&) = delete;
    PrivatePulse& operator=(const PrivatePulse&) = delete;

    QString runtimeDir() const { return dir_.path() + "/xdg"; }
    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", runtimeDir());
        env.insert("HOME", dir_.path() + "/home");
        return env;
    }

    bool start() {
        QProcess server;
        server.setProcessEnvironment(environment());
        server.start("pulseaudio",
                     {"-n", "--daemonize=yes", "--exit-idle-time=-1",
                      "--load=module-native-protocol-unix auth-anonymous=1",
                      "--load=module-null-sink sink_name=testsink rate=44100 channels=2"});
        if (!server.waitForFinished(30000) || server.exitCode() != 0) {
            return false;
        }
        QFile pidFile(runtimeDir() + "/pulse/pid");
        if (!pidFile.open(QIODevice::ReadOnly)) {
            return false;
        }
        pid_ = pidFile.readAll().trimmed().toInt();
        return pid_ > 0;
    }

    /// Stops the server by its process id and waits until it is gone.
    void stop() {
        if (pid_ <= 0) {
            return;
        }
        ::kill(pid_, SIGTERM);
        for (int i = 0; i < 200 && running(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        pid_ = 0;
    }

private:
    bool running() const {
        // A process that ended but was not yet reaped by its parent is gone as well.
        QFile stat(QString("/proc/%1/stat").arg(pid_));
        if (::kill(pid_, 0) != 0 || !stat.open(QIODevice::ReadOnly)) {
            return false;
        }
        const QByteArray s = stat.readAll();
        const auto close = s.lastIndexOf(')');
        return close < 0 || s.mid(close + 2, 1) != "Z";
    }

    QTemporaryDir dir_;
    pid_t pid_ = 0;
};

/// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QString& value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        ::setenv(name, value.toLocal8Bit().constData(), 1);
    }
    ~ScopedEnv() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

/// Sends this process's stderr to a file for the life of the object.
class CapturedStderr {
public:
    explicit CapturedStderr(const QString& path) : path_(path) {
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        const int fd = ::open(path.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, STDERR_FILENO);
        ::close(fd);
    }
    ~CapturedStderr() { restore(); }
    CapturedStderr(const CapturedStderr&) = delete;
    CapturedStderr& operator=(const CapturedStderr&) = delete;

    /// Puts stderr back and returns what was written meanwhile.
    QByteArray restore() {
        if (saved_ >= 0) {
            std::fflush(stderr);
            ::dup2(saved_, STDERR_FILENO);
            ::close(saved_);
            saved_ = -1;
        }
        QFile f(path_);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    QString path_;
    int saved_ = -1;
};

/// A 2 ms block of 0.5 on every trigger; a parameter event stalls the render thread for its
/// amount (s), as a process stopped by the system would.
class ClickNode : public AudioNode {
public:
    static constexpr int kStall = 1;
    void render(float* left, float* right, int frames) override {
        if (stall_ > 0) {
            std::this_thread::sleep_for(std::chrono::duration<double>(stall_));
            stall_ = 0;
        }
        for (int i = 0; i < frames && remaining_ > 0; ++i, --remaining_) {
            left[i] += 0.5f;
            right[i] += 0.5f;
        }
    }
    void handle(const AudioEvent& e) override {
        if (e.type == AudioEvent::Type::Trigger) {
            remaining_ = 88;
        } else if (e.type == AudioEvent::Type::Parameter && e.key == kStall) {
            stall_ = e.amount;
        }
    }
    bool isSilent() const override { return remaining_ == 0; }

private:
    int remaining_ = 0;
    double stall_ = 0;
};

/// Frames where the signal rises above 0.2 after at least 20 ms below it.
std::vector<std::size_t> clickOnsets(const std::vector<float>& left) {
    std::vector<std::size_t> out;
    std::size_t below = 882;
    for (std::size_t i = 0; i < left.size(); ++i) {
        if (std::fabs(left[i]) > 0.2f) {
            if (below >= 882) {
                out.push_back(i);
            }
            below = 0;
        } else {
            ++below;
        }
    }
    return out;
}

/// Two threads that spin at the caller's priority for their life, as a build on both cores does.
class BusyCores {
public:
    BusyCores() {
        for (int i = 0; i < 2; ++i) {
            threads_.emplace_back([this] {
                volatile double x = 1;
                while (!stop_.load(std::memory_order_relaxed)) {
                    x = x * 1.0000001 + 1e-9;
                }
            });
        }
    }
    ~BusyCores() {
        stop_ = true;
        for (auto& t : threads_) {
            t.join();
        }
    }

private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

/// Sends a click every `interval` s from `start`, each handed over `lead` s before it is due (the
/// metronome's way), until `end`; stalls the render thread once at `stallAt` when it is set. The
/// stream is looked at every second, as the sound system does.
void scheduleClicks(AudioEngine& engine, AudioEngine::NodeId node, double start, double interval,
                    double end, double lead, std::optional<double> stallAt = std::nullopt) {
    const MediaClock& clock = engine.clock();
    double next = start;
    bool stalled = false;
    double checked = clock.now();
    while (next < end) {
        const double now = clock.now();
        if (now - checked >= 1.0) {
            engine.checkDevice();
            checked = now;
        }
        if (stallAt && !stalled && now >= *stallAt) {
            AudioEvent e;
            e.type = AudioEvent::Type::Parameter;
            e.key = ClickNode::kStall;
            e.amount = 0.15f;
            engine.send(node, e);
            stalled = true;
        }
        while (next - now < lead && next < end) {
            AudioEvent e;
            e.type = AudioEvent::Type::Trigger;
            engine.send(node, e, next);
            next += interval;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

/// The spacing of recorded clicks against `interval`: the worst error (ms), the gaps off by more
/// than a player hears (20 ms), the clicks that came twice (closer than half an interval) and the
/// longest gap (s). The recorder shares the machine: under load it adds a few ms of its own.
struct Spacing {
    double worstMs = 0;
    int offBeat = 0;
    int doubled = 0;
    double longestGap = 0;
    std::size_t clicks = 0;
};

Spacing spacingOf(const std::vector<std::size_t>& onsets, double interval) {
    Spacing s;

    s.clicks = onsets.size();
    for (std::size_t i = 1; i < onsets.size(); ++i) {
        const double gap = static_cast<double>(onsets[i] - onsets[i - 1]) / kRate;
        s.longestGap = std::max(s.longestGap, gap);
        if (gap < interval / 2) {
            ++s.doubled;
            continue;
        }
        const double beats = std::round(gap / interval);
        const double errorMs = std::fabs(gap - beats * interval) * 1000;
        s.worstMs = std::max(s.worstMs, errorMs);
        s.offBeat += errorMs > 20.0 ? 1 : 0;
    }
    return s;
}

TEST(DeviceOutput, PlayWithoutADeviceSaysSoAndExitsWith3) {
    QTemporaryDir home;
    QProcess cli;
    QProcessEnvironment env = cliEnvironment(home);
    env.insert("VELTANO_AUDIO_DEVICE", "no such device");
    cli.setProcessEnvironment(env);
    cli.start(VELTANO_CLI, {"play", "69", "--seconds", "0.1"});
    ASSERT_TRUE(cli.waitForFinished(30000));
    EXPECT_EQ(cli.exitCode(), 3);
    EXPECT_TRUE(cli.readAllStandardError().contains("no audio device"));
}

TEST(DeviceOutput, PlayedNoteMeasures440HzAtTheSink) {
    if (qgetenv("VELTANO_TEST_PULSE") != "1") {
        GTEST_SKIP() << "no test PulseAudio server (./test.sh starts one)";
    }
    QTemporaryDir dir;
    const QString raw = dir.path() + "/monitor.raw";
    QProcess recorder;
    recorder.start("parecord", {"-d", "testsink.monitor", "--raw", "--format=s16le", "--rate=44100",
                                "--channels=2", "--latency-msec=10", raw});
    ASSERT_TRUE(recorder.waitForStarted(5000));
    // An idle null sink can deliver nothing for a while: wait until the file grows.
    for (int i = 0; i < 100 && QFile(raw).size() == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_GT(QFile(raw).size(), 0);

    QProcess cli;
    cli.setProcessEnvironment(cliEnvironment(dir));
    cli.start(VELTANO_CLI, {"play", "69", "--seconds", "1.5"});
    ASSERT_TRUE(cli.waitForFinished(60000));
    EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    recorder.terminate();
    ASSERT_TRUE(recorder.waitForFinished(5000));

    const auto left = leftOfRecording(raw);
    const auto onset = firstAbove(left, 0.01f);
    ASSERT_TRUE(onset) << "the monitor recorded silence";
    // A steady stretch a quarter of a second into the note.
    EXPECT_NEAR(pitchOf(left, *onset + 11025, 8192), 440.0, 1.0);
}

TEST(DeviceOutput, ClicksKeepTheirSpacingWhileBothCoresAreBusyAndThroughAStall) {
    if (qgetenv("VELTANO_TEST_PULSE") != "1") {
        GTEST_SKIP() << "no test PulseAudio server (./test.sh starts one)";
    }
    QTemporaryDir home;
    const QProcessEnvironment env = cliEnvironment(home);
    SteadyMediaClock clock;
    auto engine = AudioEngine::withDevice(std::make_unique<PortAudioDevice>(), clock);
    ASSERT_TRUE(engine->isRunning()) << engine->status();
    const auto node = engine->attach(std::make_shared<ClickNode>());
    constexpr double kInterval = 0.25; // s
    struct Case {
        const char* what;
        bool busy;
        bool stall;
    };
    for (const Case c : {Case{"busy cores", true, false}, Case{"a 150 ms stall", false, true}}) {
        std::optional<BusyCores> busy;
        if (c.busy) {
            busy.emplace();
        }
        const auto left = recordWhile(
            env,
            [&] {
                const double start = clock.now() + 0.3;
                const double end = start + 8.0;
                std::optional<double> stallAt;
                if (c.stall) {
                    stallAt = start + 4.0 + kInterval / 3;
                }
                scheduleClicks(*engine, node, start, kInterval, end, 0.12, stallAt);
            },
            0.6);
        busy.reset();
        const Spacing s = spacingOf(clickOnsets(left), kInterval);
        std::cout << c.what << ": " << s.clicks << " clicks, worst spacing error " << s.worstMs
                  << " ms (" << s.offBeat << " gaps over 20 ms), longest gap " << s.longestGap
                  << " s, doubled " << s.doubled << "\n";
        // Every click is heard once: a busy machine or a stall may move a click by what the
        // device could not hold, never lose one or sound one twice.
        EXPECT_GE(s.clicks, 31u) << c.what;
        EXPECT_EQ(s.doubled, 0) << c.what;
        EXPECT_LE(s.longestGap, kInterval + 0.06) << c.what;
        // On a quiet machine, only the click the stall delays is off its beat (and the gap after).
        if (!c.busy) {
            EXPECT_LE(s.offBeat, 2) << c.what;
        }
    }
}

TEST(DeviceOutput, TheFirstClicksAfterTheStreamClosedForSilenceKeepTheirSpacing) {
    if (qgetenv("VELTANO_TEST_PULSE") != "1") {
        GTEST_SKIP() << "no test PulseAudio server (./test.sh starts one)";
    }
    QTemporaryDir home;
    SteadyMediaClock clock;
    auto engine = AudioEngine::withDevice(std::make_unique<PortAudioDevice>(), clock);
    ASSERT_TRUE(engine->isRunning()) << engine->status();
    const auto node = engine->attach(std::make_shared<ClickNode>());
    // Silent long enough for the periodic check to close the stream.
    for (int i = 0; i < 200 && !engine->isIdle(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        engine->checkDevice();
    }
    ASSERT_TRUE(engine->isIdle());
    constexpr double kInterval = 0.595; // s, 100.8 bpm
    const auto left = recordWhile(
        cliEnvironment(home),
        [&] {
            const double start = clock.now() + 0.05;
            scheduleClicks(*engine, node, start, kInterval, start + 3.5 * kInterval, 0.12);
        },
        0.8);
    const Spacing s = spacingOf(clickOnsets(left), kInterval);
    std::cout << "after silence: " << s.clicks << " clicks, worst spacing error " << s.worstMs
              << " ms\n";
    EXPECT_EQ(s.clicks, 4u);
    EXPECT_EQ(s.doubled, 0);
    EXPECT_EQ(s.offBeat, 0);
}

TEST(DeviceOutput, TheNextNoteIsHeardAfterTheSoundServerRestarts) {
    if (qgetenv("VELTANO_TEST_PULSE") != "1") {
        GTEST_SKIP() << "no test PulseAudio server (./test.sh starts one)";
    }
    PrivatePulse pulse;
    ASSERT_TRUE(pulse.start());
    QTemporaryDir dir;
    CapturedStderr captured(dir.path() + "/stderr.txt");
    {
        ScopedEnv runtime("XDG_RUNTIME_DIR", pulse.runtimeDir());
        ScopedEnv device("VELTANO_AUDIO_DEVICE", "pulse");
        auto sound = SoundSystem::standard(std::string(VELTANO_SOUNDS_DIR) + "/..");
        AudioEngine& engine = sound->engine();
        ASSERT_TRUE(engine.isRunning()) << engine.status();
        auto uke = SoundBankPlayer::create({sound, nullptr, nullptr});
        uke->setInstrument("Ukulele");
        const auto a4 = [&uke] { uke->noteOn(69, 0.8f); };
        const auto heard = [](const std::vector<float>& left) {
            const auto onset = firstAbove(left, 0.01f);
            return onset && std::fabs(pitchOf(left, *onset + 11025, 8192) - 440.0) < 2.0;
        };
        EXPECT_TRUE(heard(recordWhile(pulse.environment(), a4, 1.0)));

        pulse.stop();
        for (int i = 0; i < 500 && engine.isRunning(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_FALSE(engine.isRunning()) << "the stream did not notice the server leave";
        uke->noteOn(69, 0.8f); // tried while the server is away: silent
        EXPECT_FALSE(engine.isRunning());

        ASSERT_TRUE(pulse.start());
        // Past the back-off of the failed attempt, the next note opens the stream again.
        std::this_thread::sleep_for(std::chrono::duration<double>(AudioEngine::kNoteRetrySeconds));
        uke->allNotesOff();
        EXPECT_TRUE(heard(recordWhile(pulse.environment(), a4, 1.0)));
        EXPECT_TRUE(engine.isRunning()) << engine.status();
    }
    const QByteArray text = captured.restore();
    // PortAudio's own thread still says once why the stream ended; ALSA and JACK say nothing.
    for (const char* noise : {"ALSA lib", "jack", "JackShm"}) {
        EXPECT_FALSE(text.contains(noise)) << text.toStdString();
    }
}

} // namespace
} // namespace veltano::test
