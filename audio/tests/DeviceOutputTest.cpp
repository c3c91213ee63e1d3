// Sound through a real output device: `veltano-cli play` into a PulseAudio null sink, recorded from
// its monitor and measured. ./test.sh starts that server and sets VELTANO_TEST_PULSE=1; without
// it the recording test is skipped. And without any device, play says so and exits with 3.

#include "SoundTestKit.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <chrono>
#include <thread>

namespace veltano::test {
namespace {

QProcessEnvironment cliEnvironment(const QTemporaryDir& home) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VELTANO_HOME", home.path());
    return env;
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

    QFile f(raw);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    std::vector<float> left(static_cast<std::size_t>(bytes.size() / 4));
    for (std::size_t i = 0; i < left.size(); ++i) {
        const auto lo = static_cast<unsigned char>(bytes[static_cast<qsizetype>(4 * i)]);
        const auto hi = static_cast<unsigned char>(bytes[static_cast<qsizetype>(4 * i + 1)]);
        left[i] = static_cast<std::int16_t>(lo | (hi << 8)) / 32768.0f;
    }
    const auto onset = firstAbove(left, 0.01f);
    ASSERT_TRUE(onset) << "the monitor recorded silence";
    // A steady stretch a quarter of a second into the note.
    EXPECT_NEAR(pitchOf(left, *onset + 11025, 8192), 440.0, 1.0);
}

} // namespace
} // namespace veltano::test
