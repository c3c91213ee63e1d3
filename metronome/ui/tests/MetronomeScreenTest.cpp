// The metronome screen driven as a user would: beat lights that change a beat's sound (the
// engine's pattern follows, the new sound is heard, silence is not), the beats and note value
// sliders, plus and minus (one click one step, held on a manual clock: ten steps a second, then
// twenty; at the end of the range nothing moves), taps on the tempo display that set the tempo
// and a hold on it that goes back to 120, start, pause and stop with the lights following the
// beat, the volume, presets added through the name dialog (the highlighted preset always the
// loaded one), minimise and close, the menu item that opens it, and its pictures as a popover and
// as a window.

#include "core/NotificationNames.h"
#include "kit/tests/PopoverTestKit.h"

#include "kit/Popover.h"
#include "kit/SevenSegmentPanel.h"
#include "metronome/MetronomeServices.h"
#include "metronome/ui/BeatSweepView.h"
#include "metronome/ui/MetronomeViewController.h"
#include "metronome/ui/TickView.h"
#include "platform/ManualMainQueue.h"
#include "shell/AuxiliaryWindows.h"

#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QSignalSpy>
#include <QSlider>

using namespace veltano;
using namespace veltano::test;

namespace {

// Counts the close and minimise requests the screen makes, so a test can tell which one a button
// asked for.
struct RecordingDelegate : MetronomeViewControllerDelegate {
    void closeMetronomePopover() override { ++closes; }
    void minimiseMetronomePopover() override { ++minimises; }
    int closes = 0, minimises = 0;
};

} // namespace

class MetronomeScreenTest : public QObject {
    Q_OBJECT

    ManualClock clock;
    // Rebuilt in init for every test, so settings, presets, model and queues start fresh; cleanup
    // drops it.
    std::unique_ptr<PopoverWorld> world;
    RecordingDelegate delegate;
    // The names handed to playSound, in order, so a test can compare the exact sequence of sounds
    // heard.
    QStringList played;
    float volume = 0.8f;

    // The static casts rely on the world's queues being ManualMainQueue, which only move when
    // runPending or advance is called.
    ManualMainQueue& mainQueue() {
        return static_cast<ManualMainQueue&>(world->shared->queueMain());
    }
    ManualMainQueue& workQueue() {
        return static_cast<ManualMainQueue&>(world->shared->queueBGProcessing());
    }
    MetronomeModel& model() { return *sharedMetronome(*world->shared); }

    // Builds a screen wired to this fixture's volume and sound recorders, and the caller owns it.
    // openWindow is set only when windowButton is true. defaultName is read from the settings at
    // this moment, so a test sets the remembered preset before calling this.
    MetronomeViewController* makeScreen(bool windowButton = false) {
        MetronomeScreenServices s;
        s.help = PopoverWorld::help();
        s.volume = [this] { return volume; };
        s.setVolume = [this](float v) { volume = v; };
        s.playSound = [this](const std::string& name) { played << QString::fromStdString(name); };
        s.defaultName = world->shared->settings().lastMetronome();
        if (windowButton) {
            s.openWindow = [] {};
        }
        auto* c = new MetronomeViewController(sharedMetronome(*world->shared),
                                              world->shared->notifications(), std::move(s));
        c->setDelegate(&delegate);
        return c;
    }
    /// Moves the manual clock on in 1 ms steps, with a display tick every 1/60 s.
    void run(double seconds) {
        ManualMainQueue& q = mainQueue();
        double nextTick = world->clock.now();
        // One iteration per millisecond, truncated: run(0.01) is ten steps and run(2.5) is 2500. A
        // display tick is posted each time the clock reaches nextTick, and the 1e-9 keeps rounding
        // from skipping one.
        for (int i = 0; i < static_cast<int>(seconds * 1000); ++i) {
            if (world->clock.now() + 1e-9 >= nextTick) {
                world->shared->notifications().post(notify::kDisplayTick);
                nextTick += 1.0 / 60.0;
            }
            q.runPending();
            q.advance(0.001);
        }
        for (int i = 0; i < 4; ++i) { // saves and their answers
            q.runPending();
            workQueue().runPending();
        }
        // Picks up whatever the last background pass posted back to the main queue.
        q.runPending();
    }
    // What the seven-segment tempo display reads.
    static QString shown(MetronomeViewController* c) { return c->bpmDisplay()->displayValue(); }

private Q_SLOTS:
    void initTestCase() { PopoverWorld::installTheme(clock); }
    // Registers the metronome service afresh and resets the recorders; a volume of 0.8 is what the
    // volume slider shows as 80.
    void init() {
        world = std::make_unique<PopoverWorld>();
        registerMetronomeService(*world->shared, nullptr);
        delegate = {};
        played.clear();
        volume = 0.8f;
    }
    void cleanup() {
        // Deferred deletions are processed while the world the widgets were built on still exists.
        flushDeletes();
        world.reset();
    }

    void opensOnTheRememberedPresetWithItsLights() {
        world->shared->settings().setLastMetronome("6/8");
        std::unique_ptr<MetronomeViewController> c(makeScreen());
        c->show();
        QCOMPARE(model().beatsPerBar(), 6);
        QCOMPARE(model().noteDuration(), 8);
        QCOMPARE(shown(c.get()), QString("90"));
        QCOMPARE(c->tickView()->numberOfTicks(), 6);
        QCOMPARE(c->presetList()->currentItem()->text(), QString("6/8"));
        // Position 3 is the eighth note; the beats slider test shows the same mapping from the
        // other side.
        QCOMPARE(child<QSlider>(c.get(), "noteStyleSlider")->value(), 3);
        QCOMPARE(child<QSlider>(c.get(), "volumeSlider")->value(), 80);
    }

    void clickingALightCyclesItsBeatThroughTheSounds() {
        std::unique_ptr<MetronomeViewController> c(makeScreen());
        c->show();
        // The default bar has type 0 on the first beat and type 1 on the rest.
        QCOMPARE(model().tickTypeArray(), (std::vector<int>{0, 1, 1, 1}));
        TickLight* second = c->tickView()->buttons().at(1);
        // Each click moves the second beat's type on by one, wrapping from 3 back to 0, and the
        // model's pattern follows every time.
        const std::vector<int> expected[] = {{0, 2, 1, 1}, {0, 3, 1, 1}, {0, 0, 1, 1}};
        for (const auto& pattern : expected) {
            QTest::mouseClick(second, Qt::LeftButton);
            QCOMPARE(model().tickTypeArray(), pattern);
        }
        // After the wrap, the light's own status agrees with the model.
        QCOMPARE(second->status(), 0);
        // Heard: tick 2 and the accent; the silent step makes no sound.
        QCOMPARE(played, (QStringList{"WoodBlock", "Kick"}));
    }

    void theBeatsSliderRebuildsTheLightsAndTheNoteSliderStaysInRange() {
        std::unique_ptr<MetronomeViewController> c(makeScreen());
        c->show();
        auto* beats = child<QSlider>(c.get(), "beatsSlider");
        beats->setValue(6);
        QCOMPARE(c->tickView()->numberOfTicks(), 6);
        // Six beats put type 0 on beats 1 and 4.
        QCOMPARE(model().tickTypeArray(), (std::vector<int>{0, 1, 1, 0, 1, 1}));
        beats->setValue(1);
        QCOMPARE(c->tickView()->numberOfTicks(), 1);
        QCOMPARE(beats->maximum(), MetronomePreset::kMaxBeatsPerBar);

        // Started so that the time base has moved off 0 before the note value changes.
        model().start();
        run(0.2);
        QVERIFY(model().metronomeStartTime() > 0);
        auto* note = child<QSlider>(c.get(), "noteStyleSlider");
        note->setValue(3);
        QCOMPARE(model().noteDuration(), 8);
        QCOMPARE(model().metronomeStartTime(), 0.0); // the time base restarts
        QCOMPARE(child<QLabel>(c.get(), "noteLabel")->text(), QString("1/8"));
        // End takes the slider to its maximum, 4, which is the sixteenth note.
        QTest::keyClick(note, Qt::Key_End);
        QCOMPARE(model().noteDuration(), 16);
        QCOMPARE(note->maximum(), 4);
        // A position past the slider's maximum leaves the note value as it was.
        c->setNoteValuePosition(9);
        QCOMPARE(model().noteDuration(), 16);
    }

    void plusAndMinusStepOnceAClickAndRunWhileHeld() {
        std::unique_ptr<MetronomeViewController> c(makeScreen());
        c->show();
        QPushButton* plus = child(c.get(), "plusButton");
        QPushButton* minus = child(c.get(), "minusButton");
        // A single click is a single step: 120 becomes 121, shown on the display and named from
        // the tempo tables.
        QTest::mouseClick(plus, Qt::LeftButton);
        QCOMPARE(model().bpm(), 121);
        QCOMPARE(shown(c.get()), QString("121"));
        QCOMPARE(c->tempoNameText(),
                 QString::fromStdString(world->shared->tables().tempoNameForBPM(121)));

        // At 320, plus leaves the tempo where it is; at 20, minus does the same.
        model().setBPM(320);
        QTest::mouseClick(plus, Qt::LeftButton);
        QCOMPARE(model().bpm(), 320);
        model().setBPM(20);
        QTest::mouseClick(minus, Qt::LeftButton);
        QCOMPARE(model().bpm(), 20);

        // Held for 3 s at 120 while playing: about 20 steps in 2 s, then about 20 a second.
        model().setBPM(120);
        c->playButtonPushed();
        run(0.3);
        QTest::mousePress(plus, Qt::LeftButton);
        QVERIFY(child(c.get(), "stopButton")->isChecked()); // paused while the tempo runs
        run(2.0);
        // 141 is 120 plus about twenty steps in the first two seconds, and 161 is about twenty
        // more in the third. A difference of one is allowed for where the millisecond steps fall
        // against the repeat.
        QVERIFY(qAbs(model().bpm() - 141) <= 1);
        run(1.0);
        QVERIFY(qAbs(model().bpm() - 161) <= 1);
        QTest::mouseRelease(plus, Qt::LeftButton);
        // After release, the display shows the tempo reached and playback resumes. A further
        // second adds no steps.
        const int held = model().bpm();
        QCOMPARE(shown(c.get()), QString::number(held));
        QVERIFY(!child(c.get(), "stopButton")->isChecked());
        run(1.0);
        QCOMPARE(model().bpm(), held);
        QVERIFY(model().playing());
    }

    void holdingTheTempoDisplayGoesBackTo120() {
        std::unique_ptr<MetronomeViewController> c(makeScreen());
        c->show();
        c->playButtonPushed();
        model().setBPM(90);
        QCOMPARE(shown(c.get()), QString("90"));
        // Held for a second, the display resets the tempo to 120 without stopping playback.
        QTest::mousePress(c->bpmDisplay(), Qt::LeftButton);
        run(1.0); // held
        QCOMPARE(model().bpm(), 120);
        QCOMPARE(shown(c.get()), QString("120"));
        QTest::mouseRelease(c->bpmDisplay(), Qt::LeftButton);
        QCOMPARE(model().bpm(), 120);
        QVERIFY(model().playing());
        // The hold ended the tap series: the next tap starts a new one.
        run(0.5);
        // A single tap of a new series leaves the tempo at 120.
        QTest::mouseClick(c->bpmDisplay(), Qt::LeftButton);
        QCOMPARE(model().bpm(), 120);
    }

    void tappingTheTempoDisplaySetsTheTempoFromTheLastTaps() {
        // Seconds between the taps of a series, and the tempo they leave: the average of the
        // last four intervals, a pause over 2 s starting again, the tempo's range holding.
        struct Case {
            const char* what;
            std::vector<double> gaps; // s
            int bpm;
        };
        // Worked cases: 0.5 and 0.4 average 0.45 s, and 60 / 0.45 = 133.3, so 133. Gaps of 0.5,
        // 0.5, 0.5 and 0.4 average 0.475, so 126. Four gaps of 0.4 give 150. After the 2.5 s pause
        // only the 1.0 s gap counts, so 60. A 0.1 s gap would be 600 and a zero gap has no finite
        // tempo, so both end at the maximum.
        const Case cases[] = {
            {"one tap leaves the tempo", {}, 90},
            {"half a second apart", {0.5, 0.5, 0.5}, 120},
            {"two taps are enough", {0.75}, 80},
            {"the average of the intervals", {0.5, 0.4}, 133},
            {"only the last four count", {0.5, 0.5, 0.5, 0.5, 0.4, 0.4, 0.4, 0.4}, 150},
            {"on the way there", {0.5, 0.5, 0.5, 0.5, 0.4}, 126},
            {"a pause starts a new series", {0.5, 2.5, 1.0}, 60},
            {"no faster than the range", {0.1, 0.1}, MetronomePreset::kMaxBpm},
            {"two taps at once", {0.0}, MetronomePreset::kMaxBpm},
        };
        std::unique_ptr<MetronomeViewController> c(makeScreen());
        c->show();
        for (const Case& k : cases) {
            // 2.5 s is over the 2 s pause, so each case begins a new series.
            run(2.5); // the series before is over
            // Set to 90 first, so the single-tap case can show the tempo untouched.
            model().setBPM(90);
            QTest::mouseClick(c->bpmDisplay(), Qt::LeftButton);
            for (double gap : k.gaps) {
                run(gap);
                QTest::mouseClick(c->bpmDisplay(), Qt::LeftButton);
            }
            QVERIFY2(model().bpm() == k.bpm,
                     qPrintable(QString("%1: %2").arg(k.what).arg(model().bpm())));
            QCOMPARE(shown(c.get()), QString::number(k.bpm));
        }
    }

    void playPauseAndStopWithTheLightsOnTheBeat() {
        std::unique_ptr<MetronomeViewController> c(makeScreen());
        c->show();
        click(c.get(), "playButton");
        QVERIFY(model().playing());
        QVERIFY(child(c.get(), "playButton")->isChecked());
        run(0.01);
        QCOMPARE(c->tickView()->currentImageNumber(), 0);
        QCOMPARE(c->beatLabelText(), QString("1"));
        // Half a second later the second beat has sounded: its light is lit and the first one is
        // out, because setOn unlights the previous light.
        run(0.5);
        QCOMPARE(c->tickView()->currentImageNumber(), 1);
        QVERIFY(c->tickView()->buttons().at(1)->lit());
        QVERIFY(!c->tickView()->buttons().at(0)->lit());
        QCOMPARE(c->beatLabelText(), QString("2"));
        QVERIFY(c->sweep()->position() >= 0.0);

        // Pause shows as the stop button checked, and the beat count stays frozen while paused.
        click(c.get(), "pauseButton");
        QVERIFY(c->paused());
        QVERIFY(!model().playing());
        QVERIFY(child(c.get(), "stopButton")->isChecked());
        const auto count = model().beatCount();
        QVERIFY(count >= 2);
        run(1.0);
        QCOMPARE(model().beatCount(), count); // silent while paused
        // Resuming starts the bar again from light 0 but keeps counting beats from where they
        // stood.
        click(c.get(), "pauseButton");
        QVERIFY(!c->paused());
        QVERIFY(model().playing());
        run(0.01);
        QCOMPARE(c->tickView()->currentImageNumber(), 0); // the bar starts again
        QVERIFY(model().beatCount() > count);             // the count goes on

        // Stop clears every light, so the current light is -1, and it empties the beat label.
        click(c.get(), "stopButton");
        QVERIFY(!model().playing());
        QCOMPARE(c->tickView()->currentImageNumber(), -1);
        QCOMPARE(c->beatLabelText(), QString());
        QVERIFY(!child(c.get(), "playButton")->isChecked());

        // Space, sent to the screen itself, toggles playback.
        QTest::keyClick(c.get(), Qt::Key_Space);
        QVERIFY(model().playing());
        QTest::keyClick(c.get(), Qt::Key_Space);
        QVERIFY(!model().playing());
    }

    void theVolumeSliderSetsThePercussionVolume() {
        std::unique_ptr<MetronomeViewController> c(makeScreen());
        c->show();
        // The slider's 40 reaches the volume service as 0.4 and the label as a percentage.
        child<QSlider>(c.get(), "volumeSlider")->setValue(40);
        QCOMPARE(volume, 0.4f);
        QCOMPARE(child<QLabel>(c.get(), "volumeLabel")->text(), QString("40 %"));
    }

    void presetsAreAddedRenamedAndRefusedThroughTheNameDialog() {
        std::unique_ptr<MetronomeViewController> c(makeScreen());
        c->show();
        model().setBPM(133);
        click(c.get(), "addButton");
        QInputDialog* dialog = c->presetNameDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QString("Add New Preset"));
        QCOMPARE(dialog->labelText(), QString("Enter new name below if required or hit Ok."));
        // "4/4" is not stored as entered: the preset comes back as "4/41", and the list highlights
        // it.
        dialog->setTextValue("4/4");
        dialog->accept();
        QCOMPARE(QString::fromStdString(model().currentPreset()), QString("4/41"));
        QCOMPARE(c->presetList()->currentItem()->text(), QString("4/41"));
        run(0.01); // the save runs on the background queue
        QVERIFY(!model().presets()->hasUnsavedChanges());

        click(c.get(), "saveButton");
        dialog = c->presetNameDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QString("Update Current Preset"));
        QCOMPARE(dialog->textValue(), QString("4/41"));
        // A name made only of spaces is refused with a message, and the current preset stays.
        dialog->setTextValue("   ");
        dialog->accept();
        QCOMPARE(c->messageText(), QString("A preset needs a name."));
        QCOMPARE(QString::fromStdString(model().currentPreset()), QString("4/41"));

        // Choosing a row loads it; Delete removes the chosen one.
        c->presetList()->setCurrentRow(0);
        const QString first = c->presetList()->currentItem()->text();
        QCOMPARE(QString::fromStdString(model().currentPreset()), first);
        click(c.get(), "deleteButton");
        // Deleting removes the preset from the store and its row from the list.
        QVERIFY(!model().presets()->contains(first.toStdString()));
        QVERIFY(c->presetList()->findItems(first, Qt::MatchExactly).isEmpty());

        // A save that fails is said on the screen.
        world->shared->notifications().post(notify::kMetronomePresetSaveFailed,
                                            std::string("The metronome presets could not be "
                                                        "saved: attempt to write a readonly "
                                                        "database"));
        // The text of the save-failed notification reaches the message line.
        QVERIFY(c->messageText().contains("could not be saved"));
    }

    void theHighlightedPresetIsAlwaysTheLoadedOne() {
        // Deleting a row highlights the row that takes its place (or the one above, at the end):
        // that preset is loaded, so Save keeps its own values.
        struct Case {
            const char* deleted;
            const char* next;
            int bpm, beats, noteDuration;
        };
        // Each case gives the deleted preset, the row highlighted after it, and that preset's
        // tempo, beats and note value.
        const Case cases[] = {{"6/8", "7/8", 120, 7, 8}, {"Waltz", "Slow Practice", 60, 4, 4}};
        for (const Case& k : cases) {
            world->shared->settings().setLastMetronome(k.deleted);
            std::unique_ptr<MetronomeViewController> c(makeScreen());
            c->show();
            QCOMPARE(c->presetList()->currentItem()->text(), QString(k.deleted));
            click(c.get(), "deleteButton");
            QCOMPARE(c->presetList()->currentItem()->text(), QString(k.next));
            QCOMPARE(QString::fromStdString(model().currentPreset()), QString(k.next));
            QCOMPARE(model().bpm(), k.bpm);
            QCOMPARE(shown(c.get()), QString::number(k.bpm));
            QCOMPARE(model().beatsPerBar(), k.beats);
            QCOMPARE(c->tickView()->numberOfTicks(), k.beats);
            QCOMPARE(child<QSlider>(c.get(), "beatsSlider")->value(), k.beats);
            QCOMPARE(model().noteDuration(), k.noteDuration);
            // Only the seven-beat case saves a picture.
            if (k.beats == 7) {
                savePicture(c.get(), "metronome_after_deleting_a_preset");
            }

            // Saving straight away must write back the loaded preset's own values, not those of
            // the deleted one.
            click(c.get(), "saveButton");
            QVERIFY(c->presetNameDialog());
            c->presetNameDialog()->accept();
            const MetronomePreset* kept = model().presets()->preset(k.next);
            QVERIFY(kept);
            QCOMPARE(kept->bpm, k.bpm);
            QCOMPARE(kept->beatsPerBar, k.beats);
            QCOMPARE(kept->noteDuration, k.noteDuration);
            QVERIFY(model().presets()->preset(k.deleted) == nullptr);
        }

        // A remembered preset that is gone: the first row is highlighted and loaded.
        cleanup();
        init();
        world->shared->settings().setLastMetronome("Gone");
        std::unique_ptr<MetronomeViewController> c(makeScreen());
        c->show();
        QCOMPARE(c->presetList()->currentRow(), 0);
        QCOMPARE(c->presetList()->currentItem()->text(), QString("12/8"));
        QCOMPARE(QString::fromStdString(model().currentPreset()), QString("12/8"));
        QCOMPARE(model().beatsPerBar(), 12);
        QCOMPARE(model().bpm(), 100);
    }

    void plusAndMinusAtTheirLimitLeaveAPlayingBarAlone() {
        struct Case {
            int bpm;
            const char* button;
        };
        const Case cases[] = {{MetronomePreset::kMaxBpm, "plusButton"},
                              {MetronomePreset::kMinBpm, "minusButton"}};
        for (const Case& k : cases) {
            std::unique_ptr<MetronomeViewController> c(makeScreen());
            c->show();
            model().setBPM(k.bpm);
            c->playButtonPushed();
            // 3.5 s of playing moves the start time off 0, so a restart of the bar would show.
            run(3.5);
            int tempoPosts = 0;
            auto token = world->shared->notifications().addObserver(
                notify::kMetronomeTempoChanged, [&](const Notification&) { ++tempoPosts; });
            const double start = model().metronomeStartTime();
            QVERIFY(start > 0);
            const auto count = model().beatCount();
            // The main queue's length before the press; a repeat timer would add to it.
            const int pending = mainQueue().pendingCount();

            QPushButton* button = child(c.get(), k.button);
            QTest::mousePress(button, Qt::LeftButton);
            QVERIFY(!child(c.get(), "stopButton")->isChecked()); // the beats go on
            QCOMPARE(mainQueue().pendingCount(), pending);       // no repeat waits
            run(3.0);                                            // a beat falls due at either end
            QVERIFY(model().beatCount() > count);
            QTest::mouseRelease(button, Qt::LeftButton);
            // Released and clicked once more: still no step, no restart of the bar and no tempo
            // notification.
            QTest::mouseClick(button, Qt::LeftButton);
            QCOMPARE(model().bpm(), k.bpm);
            QCOMPARE(model().metronomeStartTime(), start); // the bar was not restarted
            QCOMPARE(tempoPosts, 0);
            QVERIFY(model().playing());
            // The model is shared across the cases of this test, so playback is stopped before the
            // next one.
            c->stop();
        }
    }

    void minimiseKeepsPlayingAndCloseStops() {
        auto* c = makeScreen();
        // present shows the screen in a popover. It is tracked by a QPointer, which turns null
        // once the popover is deleted.
        QPointer<Popover> popover = Popover::present(c, nullptr);
        QVERIFY(popover);
        c->playButtonPushed();
        // Minimise removes the popover but playback goes on, and only the minimise request reaches
        // the delegate.
        click(c, "minimiseButton");
        flushDeletes();
        QVERIFY(!popover);
        QVERIFY(model().playing());
        QCOMPARE(delegate.minimises, 1);
        QCOMPARE(delegate.closes, 0);

        // A new screen on the same model shows play checked, because the model is still playing.
        c = makeScreen();
        popover = Popover::present(c, nullptr);
        QVERIFY(child(c, "playButton")->isChecked()); // still playing when it comes back
        // Close removes the popover and stops playback.
        click(c, "closeButton");
        flushDeletes();
        QVERIFY(!popover);
        QVERIFY(!model().playing());
        QCOMPARE(delegate.closes, 1);

        // Going to the background stops it too.
        std::unique_ptr<MetronomeViewController> shown(makeScreen());
        shown->show();
        shown->playButtonPushed();
        // The background notification on its own stops the metronome.
        world->shared->notifications().post(notify::kEnterBackground);
        QVERIFY(!model().playing());
    }

    void picturesOfThePopoverAndTheWindow() {
        world->shared->settings().setLastMetronome("Sixteenth Notes");
        // Passing true sets an openWindow action for this screen.
        auto* c = makeScreen(true);
        QPointer<Popover> popover = Popover::present(c, nullptr);
        c->playButtonPushed();
        run(0.5);
        QTest::qWait(120); // the sweep moves on the animation clock
        savePicture(popover, "metronome_popover");
        c->stop();
        popover->dismiss();
        flushDeletes();

        AuxiliaryWindows windows;
        // The window's content comes from this factory: a screen parented to the window and set to
        // window mode, which findChild then locates.
        windows.registerContent(AuxiliaryWindows::Kind::Metronome, [this](QWidget* parent) {
            auto* screen = makeScreen();
            screen->setParent(parent);
            screen->setWindowMode(true);
            return screen;
        });
        QVERIFY(windows.show(AuxiliaryWindows::Kind::Metronome));
        QWidget* window = windows.window(AuxiliaryWindows::Kind::Metronome);
        auto* screen = window->findChild<MetronomeViewController*>();
        QVERIFY(screen);
        // Five beats, so the window picture shows a rebuilt row of lights.
        child<QSlider>(screen, "beatsSlider")->setValue(5);
        screen->playButtonPushed();
        run(1.1);
        savePicture(window, "metronome_window");
        // Close in the window stops the metronome and closes the window.
        click(screen, "closeButton");
        QVERIFY(!model().playing());
        QVERIFY(!windows.isShowing(AuxiliaryWindows::Kind::Metronome));
    }
};

QTEST_MAIN(MetronomeScreenTest)
#include "MetronomeScreenTest.moc"
