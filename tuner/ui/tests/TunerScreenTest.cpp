// The tuner as a user meets it: the dial's note, cents, octave and lights for given pitches, the
// running median, a second of silence, capture starting and stopping with the panel (and the
// sound banks told), no microphone, samples from capture reaching the display, and the string
// tuner popover's retuning, stored with the instrument.

#include "audio/AudioController.h"
#include "audio/PitchDetector.h"
#include "audio/tests/PluckedString.h"
#include "core/EngineRegistry.h"
#include "core/NotificationNames.h"
#include "core/Selection.h"
#include "core/Settings.h"
#include "kit/Popover.h"
#include "kit/SevenSegmentPanel.h"
#include "kit/tests/PopoverTestKit.h"
#include "platform/FakeAudioInputDevice.h"
#include "platform/ManualMainQueue.h"
#include "shell/AuxiliaryWindows.h"
#include "tuner/ui/FreqViewController.h"
#include "tuner/ui/InstrumentTunerView.h"
#include "tuner/ui/StringTunerPopover.h"

#include <QLabel>

#include <cmath>

namespace veltano::test {

namespace {

struct RecordingDelegate : StringTunerPopoverDelegate {
    void tuneComplete(FretboardView*, StringTunerPopover*, bool m) override {
        ++calls;
        modified = m;
    }
    int calls = 0;
    bool modified = true;
};

struct SpontaneousShowAndHideDropped : QObject {
    bool eventFilter(QObject*, QEvent* event) override {
        return event->spontaneous() &&
               (event->type() == QEvent::Show || event->type() == QEvent::Hide);
    }
};

} // namespace

class TunerScreenTest : public QObject {
    Q_OBJECT

    std::unique_ptr<PopoverWorld> world;
    std::unique_ptr<AudioController> capture;
    FakeAudioInputDevice* device = nullptr;
    std::vector<std::string> posted;
    std::vector<NotificationCenter::Token> tokens;

    std::unique_ptr<FreqViewController> makeTuner(std::vector<std::int16_t> signal = {}) {
        auto owned = std::make_unique<FakeAudioInputDevice>(std::move(signal), 512);
        device = owned.get();
        capture = std::make_unique<AudioController>(std::move(owned));
        VeltanoSharedData& s = *world->shared;
        return std::make_unique<FreqViewController>(
            TunerPieces{s.settings(), s.selection(), s.catalog(), s.engines(), s.queues(),
                        s.notifications(), *capture, PopoverWorld::help()});
    }
    /// Feeds capture into the tuner until the dial shows `note` (or the signal has long ended).
    bool hear(FreqViewController& tuner, const QString& note) {
        for (int i = 0; i < 400 && tuner.meter()->note() != note; ++i) {
            device->waitBuffers(1);
            pump();
        }
        return tuner.meter()->note() == note;
    }
    /// Runs what the analysis and main queues hold, and what capture has delivered.
    void pump() {
        capture->drain();
        static_cast<ManualMainQueue&>(world->shared->queues().high()).runPending();
        static_cast<ManualMainQueue&>(world->shared->queues().main()).runPending();
        QCoreApplication::processEvents();
    }

private Q_SLOTS:
    void initTestCase() { PopoverWorld::installTheme(clock_); }

    void init() {
        world = std::make_unique<PopoverWorld>();
        world->shared->selection().setCurrentInstrument("Ukulele");
        posted.clear();
        tokens.clear();
        for (const char* name : {notify::kOpenTuner, notify::kCloseTuner, notify::kClearTuner}) {
            tokens.push_back(world->shared->notifications().addObserver(
                name, [this](const Notification& n) { posted.push_back(n.name); }));
        }
    }
    void cleanup() {
        tokens.clear();
        flushDeletes();
        capture.reset();
        world.reset();
    }

    void dialShowsNoteCentsOctaveAndLights_data() {
        QTest::addColumn<float>("hz");
        QTest::addColumn<QString>("note");
        QTest::addColumn<float>("cents");
        QTest::addColumn<QString>("octave");
        QTest::addColumn<QString>("up");
        QTest::addColumn<QString>("down");
        QTest::addColumn<QString>("string");
        QTest::newRow("A 440 in tune") << 440.0f << "A" << 0.0f << "Octave 4"
                                       << "upLedGreen"
                                       << "downLedGreen"
                                       << "String 1";
        QTest::newRow("445 too high") << 445.0f << "A" << 19.0f << "Octave 4"
                                      << "upLedOff"
                                      << "downLedRed"
                                      << "String 1";
        QTest::newRow("430 too low") << 430.0f << "A" << -39.0f << "Octave 4"
                                     << "upLedRed"
                                     << "downLedOff"
                                     << "String 1";
        QTest::newRow("E string") << 329.63f << "E" << 0.0f << "Octave 4"
                                  << "upLedGreen"
                                  << "downLedGreen"
                                  << "String 2";
        QTest::newRow("sharp name")
            << 466.16f << QString::fromUtf8("A\u266F/B\u266D") << 0.0f << "Octave 4"
            << "upLedGreen"
            << "downLedGreen"
            << "";
    }
    void dialShowsNoteCentsOctaveAndLights() {
        QFETCH(float, hz);
        QFETCH(QString, note);
        QFETCH(float, cents);
        QFETCH(QString, octave);
        QFETCH(QString, up);
        QFETCH(QString, down);
        QFETCH(QString, string);
        auto tuner = makeTuner();
        tuner->show();
        tuner->updatedPitch(hz);
        InstrumentTunerView* dial = tuner->meter();
        QCOMPARE(dial->note(), note);
        QCOMPARE(dial->value(), cents);
        QCOMPARE(dial->octaveText(), octave);
        QCOMPARE(dial->upLed(), up);
        QCOMPARE(dial->downLed(), down);
        QCOMPARE(dial->stringText(), string);
        QVERIFY(dial->needleVisible());
        QCOMPARE(dial->needleAngle(), std::clamp(cents * 0.9, -45.0, 45.0));
        QCOMPARE(dial->frequencyText(), QString::asprintf("%3.1f Hz", static_cast<double>(hz)));
        QCOMPARE(tuner->frequencyDisplay()->shownCharacters().trimmed(),
                 QString::asprintf("%.1f", static_cast<double>(hz)).remove('.'));
    }

    // An empty dial must not read as "in tune": no value, no lights, the needle at rest, when the
    // tuner first opens and when it opens again after a reading.
    void beforeAnySoundTheDialShowsNoReading() {
        auto tuner = makeTuner();
        for (int showing = 0; showing < 2; ++showing) {
            tuner->show();
            InstrumentTunerView* dial = tuner->meter();
            QVERIFY(std::isnan(dial->value()));
            QCOMPARE(dial->upLed(), QString());
            QCOMPARE(dial->downLed(), QString());
            QCOMPARE(dial->needleAngle(), 0.0);
            QCOMPARE(dial->octaveText(), QString());
            QCOMPARE(dial->frequencyText(), QString());
            QCOMPARE(dial->stringText(), QString());
            QCOMPARE(tuner->frequencyDisplay()->shownCharacters().trimmed(), QString());
            tuner->updatedPitch(440.0f);
            QCOMPARE(dial->upLed(), QString("upLedGreen"));
            tuner->hide();
        }
    }

    // The octave of the note shown, numbered as players write it (A4 = 440 Hz, middle C is C4,
    // the bass's low E is E1), as `veltano-cli pitch` prints it: it turns over at C, never at A.
    void theDialNumbersTheNotesOctave_data() {
        QTest::addColumn<float>("hz");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("octave");
        QTest::newRow("E1, the bass's low E") << 41.20f << "E"
                                              << "Octave 1";
        QTest::newRow("A1") << 55.00f << "A"
                            << "Octave 1";
        QTest::newRow("E2, the guitar's low E") << 82.41f << "E"
                                                << "Octave 2";
        QTest::newRow("B3 sharp") << 250.00f << "B"
                                  << "Octave 3";
        QTest::newRow("C4 flat") << 258.00f << "C"
                                 << "Octave 4";
        QTest::newRow("middle C") << 261.63f << "C"
                                  << "Octave 4";
        QTest::newRow("A4 440") << 440.00f << "A"
                                << "Octave 4";
        QTest::newRow("B4") << 493.88f << "B"
                            << "Octave 4";
        QTest::newRow("C5") << 523.25f << "C"
                            << "Octave 5";
        QTest::newRow("A5") << 880.00f << "A"
                            << "Octave 5";
        QTest::newRow("C8") << 4186.01f << "C"
                            << "Octave 8";
    }
    void theDialNumbersTheNotesOctave() {
        QFETCH(float, hz);
        QFETCH(QString, note);
        QFETCH(QString, octave);
        auto tuner = makeTuner();
        tuner->show();
        tuner->updatedPitch(hz);
        QCOMPARE(tuner->meter()->note(), note);
        QCOMPARE(tuner->meter()->octaveText(), octave);
    }

    // The dial names the string by the note it sounds open: the banjo's short fifth string
    // sounds G4 (its fifth fret), the guitar's strings as stored.
    void theDialNamesTheStringThatSoundsTheNote_data() {
        QTest::addColumn<QString>("instrument");
        QTest::addColumn<float>("hz");
        QTest::addColumn<QString>("string");
        QTest::newRow("banjo G4, the short string") << "Banjo" << 392.00f << "String 5";
        QTest::newRow("banjo D3") << "Banjo" << 146.83f << "String 4";
        QTest::newRow("banjo G3") << "Banjo" << 196.00f << "String 3";
        QTest::newRow("banjo B3") << "Banjo" << 246.94f << "String 2";
        QTest::newRow("banjo D4") << "Banjo" << 293.66f << "String 1";
        QTest::newRow("banjo A4, no string") << "Banjo" << 440.00f << "";
        QTest::newRow("guitar E2") << "Electric Guitar" << 82.41f << "String 6";
        QTest::newRow("guitar D3") << "Electric Guitar" << 146.83f << "String 4";
        QTest::newRow("guitar E4") << "Electric Guitar" << 329.63f << "String 1";
        QTest::newRow("guitar G4, no string") << "Electric Guitar" << 392.00f << "";
    }
    void theDialNamesTheStringThatSoundsTheNote() {
        QFETCH(QString, instrument);
        QFETCH(float, hz);
        QFETCH(QString, string);
        world->shared->selection().setCurrentInstrument(instrument.toStdString());
        auto tuner = makeTuner();
        tuner->show();
        tuner->updatedPitch(hz);
        QCOMPARE(tuner->meter()->stringText(), string);
    }

    void theMedianKeepsOneOctaveSlipOffTheDisplay() {
        auto tuner = makeTuner();
        tuner->show();
        for (float hz : {400.0f, 800.0f, 401.0f}) {
            tuner->updatedPitch(hz);
        }
        QCOMPARE(tuner->meter()->frequency(), 401.0f);
        // The reference A moves the notes: at 442 Hz, 442 Hz is A in tune.
        tuner->clearHistory();
        world->shared->settings().setReferenceFrequency(442.0f);
        tuner->updatedPitch(442.0f);
        QCOMPARE(tuner->meter()->note(), QString("A"));
        QCOMPARE(tuner->meter()->value(), 0.0f);
        world->shared->settings().setReferenceFrequency(440.0f);
    }

    void aSecondOfSilenceClearsTheDisplay() {
        auto tuner = makeTuner();
        tuner->show();
        tuner->updatedPitch(445.0f);
        QCOMPARE(tuner->meter()->note(), QString("A"));
        QTRY_COMPARE_WITH_TIMEOUT(tuner->meter()->note(), QString(), 5000);
        QCOMPARE(tuner->meter()->octaveText(), QString());
        QCOMPARE(tuner->meter()->needleAngle(), 0.0);
        QCOMPARE(tuner->meter()->upLed(), QString());
        QCOMPARE(tuner->frequencyDisplay()->shownCharacters().trimmed(), QString());
        // The next reading shows in full, in tune as it may be.
        tuner->updatedPitch(440.0f);
        QCOMPARE(tuner->meter()->upLed(), QString("upLedGreen"));
        QVERIFY(std::count(posted.begin(), posted.end(), notify::kClearTuner) >= 1);
    }

    void captureRunsWhileShownAndLateResultsAreDropped() {
        auto tuner = makeTuner();
        QVERIFY(!device->isActive());
        tuner->show();
        QVERIFY(device->isActive());
        QVERIFY(tuner->pitchDetector());
        QCOMPARE(tuner->pitchDetector()->lowBoundFrequency(), 44100.0f / 256);
        QCOMPARE(posted.front(), std::string(notify::kOpenTuner));
        tuner->hide();
        QVERIFY(!device->isActive());
        QVERIFY(!tuner->pitchDetector());
        QVERIFY(tuner->closing());
        QCOMPARE(posted.back(), std::string(notify::kCloseTuner));
        // A reading that arrives after the tuner went changes nothing.
        tuner->updatedPitch(440.0f);
        QCOMPARE(tuner->meter()->note(), QString());
        // Shown again, it listens again; for a bass it listens lower.
        world->shared->selection().setCurrentInstrument("Bass Guitar");
        tuner->show();
        QVERIFY(device->isActive());
        QCOMPARE(tuner->pitchDetector()->lowBoundFrequency(), 44100.0f / 2048);
        QCOMPARE(tuner->pitchDetector()->bufferSize(), 8192);
        tuner.reset(); // closing the window while capture runs
        QVERIFY(!device->isActive());
        QCOMPARE(posted.back(), std::string(notify::kCloseTuner));
    }

    void withoutAMicrophoneTheDisplaySaysSo() {
        auto owned = std::make_unique<FakeAudioInputDevice>();
        owned->refuse = true;
        capture = std::make_unique<AudioController>(std::move(owned));
        VeltanoSharedData& s = *world->shared;
        FreqViewController tuner(TunerPieces{s.settings(), s.selection(), s.catalog(), s.engines(),
                                             s.queues(), s.notifications(), *capture,
                                             PopoverWorld::help()});
        tuner.show();
        QVERIFY(tuner.meter()->noMicrophoneShown());
        QCOMPARE(tuner.meter()->note(), QString("No microphone"));
        QVERIFY(!tuner.meter()->needleVisible());
        savePicture(&tuner, "tuner_no_microphone");
        tuner.clearHistory();
        QCOMPARE(tuner.meter()->note(), QString("No microphone"));
        tuner.hide();
    }

    void anUnpluggedMicrophoneIsSaidAndTheTunerStaysUsable() {
        auto tuner = makeTuner();
        tuner->show();
        tuner->updatedPitch(440.0f);
        device->lose();
        pump();
        QVERIFY(!capture->isCapturing());
        QVERIFY(tuner->meter()->noMicrophoneShown());
        QCOMPARE(tuner->meter()->octaveText(), QString());
        // Shown again, it listens again.
        tuner->hide();
        tuner->show();
        QVERIFY(capture->isCapturing());
        QVERIFY(!tuner->meter()->noMicrophoneShown());
    }

    void aPluckedEFromCaptureShowsE() {
        test::PluckedString pluck;
        pluck.frequency = 329.63;
        pluck.silence = 0.1;
        auto tuner = makeTuner(pluck.samples());
        // At the microphone's rate: unpaced, the whole pluck can pass during one analysis.
        device->pace = true;
        tuner->show();
        QVERIFY(hear(*tuner, "E"));
        QVERIFY(std::abs(tuner->meter()->value()) <= 1.0f);
        QCOMPARE(tuner->meter()->stringText(), QString("String 2"));
    }

    // Minimising the main window sends the application to the background. The tuner in its own
    // window is still on screen: it keeps listening. A tuner that is not on screen (its window
    // minimised too) stops, and listens again when the application comes back.
    void theBackgroundStopsTheTunerOnlyWhenItIsOffScreen() {
        test::PluckedString pluck;
        pluck.frequency = 329.63;
        pluck.silence = 0.1;
        auto tuner = makeTuner(pluck.samples());
        device->pace = true; // at the microphone's rate, as in aPluckedEFromCaptureShowsE
        tuner->show();
        NotificationCenter& notifications = world->shared->notifications();
        notifications.post(notify::kEnterBackground);
        QVERIFY(device->isActive());
        QVERIFY(tuner->listening());
        QVERIFY(hear(*tuner, "E"));

        // A window system that keeps minimised windows mapped sends no hide event: the tuner
        // learns that it is off screen from the background notice alone.
        SpontaneousShowAndHideDropped mapped;
        tuner->installEventFilter(&mapped);
        tuner->showMinimized();
        QCoreApplication::processEvents();
        QVERIFY(tuner->appeared());
        notifications.post(notify::kEnterBackground);
        QVERIFY(!device->isActive());
        QVERIFY(!tuner->listening());
        tuner->showNormal();
        QCoreApplication::processEvents();
        notifications.post(notify::kEnterForeground);
        QVERIFY(device->isActive());
        QVERIFY(tuner->listening());
        QVERIFY(hear(*tuner, "E"));
        // Once it has gone, coming back to the foreground leaves the microphone alone.
        tuner->removeEventFilter(&mapped);
        tuner->hide();
        notifications.post(notify::kEnterForeground);
        QVERIFY(!device->isActive());
    }

    void theStringTunerRetunesAndStoresPerInstrument() {
        auto tuner = makeTuner();
        tuner->show();
        QTest::mouseClick(tuner->stringTuningButton(), Qt::LeftButton);
        QVERIFY(tuner->stringTunerPopover());
        auto* popover = qobject_cast<StringTunerPopover*>(tuner->stringTunerPopover()->panel());
        QVERIFY(popover);
        QCOMPARE(popover->strings(), 4);
        QCOMPARE(popover->lineGap(), 15);
        // String 1 of the ukulele (entry 3, A4) down six times: it stops at five, refused in red.
        for (int i = 0; i < 6; ++i) {
            QTest::mouseClick(popover->downButton(3), Qt::LeftButton);
        }
        QCOMPARE(popover->shift(3), -5);
        QCOMPARE(popover->buttonState(3, false), QString("red"));
        QCOMPARE(popover->downButton(3)->text(), QString("-5"));
        QCOMPARE(popover->noteLabel(3)->text(), QString("E"));
        QTest::mouseClick(popover->upButton(0), Qt::LeftButton); // G up to G♯
        QCOMPARE(popover->upButton(0)->text(), QString("+1"));
        QCOMPARE(popover->buttonState(0, true), QString("amber"));
        savePicture(popover, "string_tuner_popover");
        QTest::mouseClick(popover->okButton(), Qt::LeftButton);
        flushDeletes();
        QVERIFY(!tuner->stringTunerPopover());
        auto engine = world->shared->engines().engine("Ukulele");
        QCOMPARE(engine->stringNoteModifierForString(3), -5);
        QCOMPARE(engine->stringNoteModifierForString(0), 1);
        QVERIFY(world->shared->selection().alternateTuning());
        const auto stored = world->shared->settings().alternateTuning("Ukulele", 4);
        QVERIFY(stored);
        QCOMPARE(static_cast<int>(stored->size()), 4);
        // The tuner names the retuned strings: G♯4 is string 4 now.
        tuner->updatedPitch(415.30f);
        QCOMPARE(tuner->meter()->stringText(), QString("String 4"));

        // Opened again it starts from the stored shifts; Reset and OK leave the instrument as
        // shipped and say it is not modified.
        StringTunerPopover again(engine, PopoverWorld::help());
        RecordingDelegate delegate;
        again.setDelegate(&delegate);
        QCOMPARE(again.shift(3), -5);
        QTest::mouseClick(again.resetButton(), Qt::LeftButton);
        QCOMPARE(again.shift(3), 0);
        QCOMPARE(again.noteLabel(3)->text(), QString("A"));
        QTest::mouseClick(again.okButton(), Qt::LeftButton);
        QCOMPARE(delegate.calls, 1);
        QVERIFY(!delegate.modified);
        QCOMPARE(engine->stringNoteModifierForString(3), 0);
        // Cancel changes nothing.
        StringTunerPopover cancelled(engine, PopoverWorld::help());
        QTest::mouseClick(cancelled.upButton(1), Qt::LeftButton);
        QTest::mouseClick(cancelled.cancelButton(), Qt::LeftButton);
        QCOMPARE(engine->stringNoteModifierForString(1), 0);
        // A seven-string instrument packs its rows closer.
        StringTunerPopover seven(world->shared->engines().engine("7-String Guitar"),
                                 PopoverWorld::help());
        QCOMPARE(seven.strings(), 7);
        QCOMPARE(seven.lineGap(), 12);
    }

    void pictures() {
        auto tuner = makeTuner();
        tuner->resize(tuner->sizeHint());
        tuner->show();
        tuner->updatedPitch(331.0f);
        savePicture(tuner.get(), "tuner_popover");
        tuner->hide();
        // The tuner's own window, as the application registers it.
        AuxiliaryWindows windows;
        windows.registerContent(
            AuxiliaryWindows::Kind::InstrumentTuner, [this](QWidget* parent) -> QWidget* {
                VeltanoSharedData& s = *world->shared;
                return new FreqViewController(
                    TunerPieces{s.settings(), s.selection(), s.catalog(), s.engines(), s.queues(),
                                s.notifications(), *capture, PopoverWorld::help()},
                    parent);
            });
        QVERIFY(windows.show(AuxiliaryWindows::Kind::InstrumentTuner));
        QWidget* window = windows.window(AuxiliaryWindows::Kind::InstrumentTuner);
        auto* content = window->findChild<FreqViewController*>();
        QVERIFY(content);
        QVERIFY(device->isActive());
        content->updatedPitch(438.5f);
        savePicture(window, "tuner_window");
        window->close();
        flushDeletes();
        QVERIFY(!device->isActive());
    }

private:
    ManualClock clock_;
};

} // namespace veltano::test

QTEST_MAIN(veltano::test::TunerScreenTest)
#include "TunerScreenTest.moc"
