#pragma once
// A tool screen over the shipped tables in a shown window, with manual queues and a recording
// sound, for the screen suites: `settle` runs what the screen queued until nothing is left. Also
// what the suites read back: a voicing's frets, the notes a screen scheduled.

#include "fretboard/FretboardView.h"
#include "fretboard/tests/FretboardTestKit.h"
#include "kit/Theme.h"
#include "theory/Chord.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QStandardPaths>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace veltano::test {

/// Before a screen suite's first test: settings apart from the user's, and the dark theme.
inline void prepareScreenSuite() {
    QStandardPaths::setTestModeEnabled(true);
    Theme::apply(*qobject_cast<QApplication*>(QCoreApplication::instance()));
}

/// A voicing's frets in string order, "x" for a string not played: "0 0 0 3".
inline std::string frets(const Chord& c) {
    std::string out;
    for (int i = 0; i < c.count(); ++i) {
        const int f = c.noteAtIndex(i);
        out += (i ? " " : "") + (f < 0 ? std::string("x") : std::to_string(f));
    }
    return out;
}

/// A note a screen scheduled on the recording sound.
struct ScheduleCall {
    std::string instrument;
    int note = 0;
    int string = 0;
    int delayMs = 0;
};

/// The schedule calls among the recording sound's calls ("schedule <instrument> <note> <string>
/// <delay>"; the instrument's name may have several words), in order.
inline std::vector<ScheduleCall> scheduleCalls(const std::vector<std::string>& calls) {
    std::vector<ScheduleCall> out;
    for (const std::string& call : calls) {
        if (call.rfind("schedule ", 0) != 0) {
            continue;
        }
        std::istringstream in(call.substr(9));
        std::vector<std::string> words;
        for (std::string w; in >> w;) {
            words.push_back(w);
        }
        const std::size_t n = words.size();
        ScheduleCall note;
        for (std::size_t i = 0; i + 3 < n; ++i) {
            note.instrument += (i ? " " : "") + words[i];
        }
        note.note = std::stoi(words[n - 3]);
        note.string = std::stoi(words[n - 2]);
        note.delayMs = std::stoi(words[n - 1]);
        out.push_back(note);
    }
    return out;
}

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
