// Sound through a real output device: `veltano-cli play` into a PulseAudio null sink, recorded from
// its monitor and measured. ./test.sh starts that server and sets VELTANO_TEST_PULSE=1; without
// it the recording tests are skipped. Without any device, play says so and exits with 3. And a
// sound server that stops and starts again mid-run: the next note is heard, and the ALSA messages
// of the retries stay off the terminal.

#include "SoundTestKit.h"

#include "audio/SoundBankPlayer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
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
