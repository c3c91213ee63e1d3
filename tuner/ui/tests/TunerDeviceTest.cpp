// The tuner end to end through a real capture device: a plucked E4 (329.63 Hz) written into the
// pipe source of the user-mode PulseAudio server that ./test.sh starts, captured through PortAudio
// and ALSA's "pulse" device, must make the tuner panel show E within a cent. Skipped without
// that server (VELTANO_TEST_PULSE=1 and VELTANO_TEST_PIPE_SOURCE, the source's FIFO).

#include "audio/AudioController.h"
#include "audio/tests/PluckedString.h"
#include "core/Selection.h"
#include "core/VeltanoSharedData.h"
#include "kit/Theme.h"
#include "platform/PortAudioInputDevice.h"
#include "platform/QtMainQueue.h"
#include "tuner/ui/FreqViewController.h"
#include "tuner/ui/InstrumentTunerView.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace veltano::test {

class TunerDeviceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aPluckedEInThePipeSourceShowsE() {
        const QByteArray fifo = qgetenv("VELTANO_TEST_PIPE_SOURCE");
        if (qgetenv("VELTANO_TEST_PULSE") != "1" || fifo.isEmpty()) {
            QSKIP("no test PulseAudio pipe source (./test.sh starts one)");
        }
        // The pipe source is the source the "pulse" device records from.
        qputenv("PULSE_SOURCE", qgetenv("VELTANO_TEST_PIPE_SOURCE_NAME").isEmpty()
                                    ? QByteArray("testsource")
                                    : qgetenv("VELTANO_TEST_PIPE_SOURCE_NAME"));
        qputenv("VELTANO_AUDIO_INPUT_DEVICE", "pulse");
        QTemporaryDir home;
        qputenv("VELTANO_HOME", home.path().toUtf8());
        ManualClock clock;
        SharedDataEnvironment env = SharedDataEnvironment::offline(VELTANO_TABLES_DIR, clock);
        // Real queues: the analysis runs on its own thread, results come through the event loop.
        env.mainQueue = std::make_shared<QtMainQueue>(qApp);
        env.makeQueue = {};
        env.documentsDirectory = home.path().toStdString();
        VeltanoSharedData shared(std::move(env));
        shared.initialize();
        shared.selection().setCurrentInstrument("Ukulele");
        AudioController capture(std::make_unique<PortAudioInputDevice>());

        // The writer paces the tone as a microphone would deliver it, then keeps the pipe fed
        // with silence until told to stop.
        const int fd = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
        QVERIFY2(fd >= 0, "cannot open the pipe source's FIFO");
        PluckedString pluck;
        pluck.frequency = 329.63;
        pluck.silence = 0.3;
        pluck.seconds = 3.0;
        pluck.decay = 2.0;
        const std::vector<std::int16_t> tone = pluck.samples();
        std::atomic<bool> stop{false};
        std::thread writer([&] {
            constexpr std::size_t kChunk = 441; // 10 ms
            const std::vector<std::int16_t> quiet(kChunk, 0);
            auto next = std::chrono::steady_clock::now();
            for (std::size_t at = 0; !stop; at += kChunk) {
                const std::int16_t* data =
                    at + kChunk <= tone.size() ? tone.data() + at : quiet.data();
                const auto* bytes = reinterpret_cast<const char*>(data);
                std::size_t left = kChunk * sizeof(std::int16_t);
                while (left > 0 && !stop) {
                    const ssize_t n = ::write(fd, bytes, left);
                    if (n > 0) {
                        bytes += n;
                        left -= static_cast<std::size_t>(n);
                    } else {
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    }
                }
                next += std::chrono::milliseconds(10);
                std::this_thread::sleep_until(next);
            }
        });

        FreqViewController tuner(TunerPieces{shared.settings(),
                                             shared.selection(),
                                             shared.catalog(),
                                             shared.engines(),
                                             shared.queues(),
                                             shared.notifications(),
                                             capture,
                                             {}});
        tuner.show();
        const bool listening = capture.isCapturing();
        if (listening) {
            QTRY_VERIFY_WITH_TIMEOUT(
                tuner.meter()->note() == "E" && std::abs(tuner.meter()->value()) <= 1.0f, 15000);
            QCOMPARE(tuner.meter()->stringText(), QString("String 2"));
            QDir().mkpath(VELTANO_SCREENSHOT_DIR);
            tuner.grab().save(QString(VELTANO_SCREENSHOT_DIR) + "/tuner_from_pipe_source.png");
        }
        tuner.hide();
        stop = true;
        writer.join();
        ::close(fd);
        QVERIFY2(listening, capture.error().c_str());
        QVERIFY(!capture.isCapturing());
    }

    void initTestCase() { QCoreApplication::setOrganizationName("Veltano"); }
};

} // namespace veltano::test

QTEST_MAIN(veltano::test::TunerDeviceTest)
#include "TunerDeviceTest.moc"
