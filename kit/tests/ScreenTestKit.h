#pragma once
// A tool screen over the shipped tables in a shown window, with manual queues and a recording
// sound, for the screen suites: `settle` runs what the screen queued until nothing is left.

#include "fretboard/FretboardView.h"
#include "fretboard/tests/FretboardTestKit.h"

#include <QApplication>
#include <QDir>
#include <QImage>

#include <functional>
#include <memory>
#include <string>

namespace veltano::test {

template <class Screen> struct ScreenUnderTest {
    /// `prepare` sets up the selection further before the screen is made.
    explicit ScreenUnderTest(const std::string& instrument, const QSize& size = {1400, 760},
                             const std::function<void(VeltanoSharedData&)>& prepare = {}) {
        world.shared->setCurrentInstrument(instrument);
        world.shared->setCurrentKey("C");
        world.shared->setChordType("Major");
        world.shared->selection().setScaleType("Major");
        if (prepare) {
            prepare(*world.shared);
        }
        screen = std::make_unique<Screen>(*world.shared);
        screen->resize(size);
        screen->fretboard().model().setSound(world.sound);
        screen->show();
        screen->screenWillAppear();
        settle();
    }
    ~ScreenUnderTest() { screen->screenWillDisappear(); }

    /// Runs the queues and events until nothing is left.
    void settle() {
        for (int i = 0; i < 50; ++i) {
            QCoreApplication::processEvents();
            if (world.playQueue->runPending() + world.mainQueue->runPending() == 0) {
                break;
            }
        }
    }
    /// Moves the manual clock on and runs what fell due.
    void wait(double seconds) {
        world.clock.advance(seconds);
        settle();
    }
    FretboardModel& board() { return screen->fretboard().model(); }
    /// Writes the screen's picture under the build tree; the path, or empty on failure.
    QString picture(const QString& name) {
        const QString dir = QDir::current().absoluteFilePath("pictures");
        QDir().mkpath(dir);
        const QString path = dir + "/" + name + ".png";
        return screen->grab().toImage().save(path) ? path : QString();
    }

    FretboardWorld world;
    std::unique_ptr<Screen> screen;
};

} // namespace veltano::test
