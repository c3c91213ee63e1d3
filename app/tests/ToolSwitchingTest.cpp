// The tool screens over one shared object with the two shared fretboard views, brought in front
// in turn as the main window does: each takes the neck into its own scroll area and leaves it
// clean for the next (no question marks of the game, no found notes, no scale still playing).

#include "chords/ui/ChordsViewController.h"
#include "comparison/ui/ComparisonViewController.h"
#include "fretboard/FretboardServices.h"
#include "fretboard/tests/FretboardTestKit.h"
#include "game/ui/FretboardMaster.h"
#include "kit/Theme.h"
#include "notefinder/ui/NoteFinderViewController.h"
#include "scales/ui/ScalesViewController.h"

#include <QScrollArea>
#include <QtTest>

using namespace veltano;
using namespace veltano::test;

namespace {

// Counts the visible buttons whose title is the given text, over every string and frets 0 to
// supportedFrets inclusive; the test uses it to watch the game's question marks come and go.
int titled(FretboardModel& board, const std::string& title) {
    int n = 0;
    for (int s = 0; s < board.numberOfStrings(); ++s) {
        for (int f = 0; f <= board.supportedFrets(); ++f) {
            const StringButton* b = board.stringButton(s, f);
            n += b && !b->isHidden() && b->title() == title ? 1 : 0;
        }
    }
    return n;
}

} // namespace

class ToolSwitchingTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Test mode keeps QStandardPaths away from the user's real locations, and the theme is applied
    // as in the application.
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        Theme::apply(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    }

    void theScreensHandTheSharedNeckOnCleanly() {
        FretboardWorld world;
        installFretboardServices(*world.shared, world.sound);
        world.shared->setCurrentInstrument("Ukulele");
        world.shared->setCurrentInstrument2("Electric Guitar");
        world.shared->setCurrentKey("C");
        world.shared->selection().setScaleType("Major");
        // Alternates Qt events with both queues' pending work for up to 50 rounds, stopping at the
        // first round in which both runPending calls return 0.
        auto settle = [&world] {
            for (int i = 0; i < 50; ++i) {
                QCoreApplication::processEvents();
                if (world.playQueue->runPending() + world.mainQueue->runPending() == 0) {
                    break;
                }
            }
        };
        QWidget window;
        window.resize(1400, 1000);
        auto* chords = new ChordsViewController(*world.shared, &window);
        auto* scales = new ScalesViewController(*world.shared, &window);
        auto* finder = new NoteFinderViewController(*world.shared, &window);
        auto* comparison = new ComparisonViewController(*world.shared, &window);
        auto* game = new FretboardMaster(*world.shared, &window);
        // All five screens start hidden at the window's size, so only the one brought forward is
        // visible.
        const std::vector<ToolScreen*> screens{chords, scales, finder, comparison, game};
        for (ToolScreen* s : screens) {
            s->resize(window.size());
            s->hide();
        }
        window.show();
        FretboardView& neck = chords->fretboard();
        // The chords, scales and game screens share one neck object, and the test follows that one
        // view across every switch.
        QCOMPARE(&scales->fretboard(), &neck);
        QCOMPARE(&game->fretboard(), &neck);
        ToolScreen* shown = nullptr;
        // The old screen hears screenWillDisappear before it hides; the new one is shown before
        // screenWillAppear; then the queues are settled.
        auto bring = [&](ToolScreen* next) {
            if (shown) {
                shown->screenWillDisappear();
                shown->hide();
            }
            next->show();
            next->screenWillAppear();
            shown = next;
            settle();
        };

        bring(game);
        game->startButtonPushed();
        settle();
        // Starting the game marks exactly one button with "?", and the game then owns the model.
        QCOMPARE(titled(neck.model(), "?"), 1);
        QCOMPARE(neck.model().viewController(), game);

        bring(scales);
        QCOMPARE(titled(neck.model(), "?"), 0);
        QVERIFY(neck.parentWidget() && neck.parentWidget()->parentWidget() &&
                scales->isAncestorOf(&neck));
        scales->playButtonPushed();
        QVERIFY(!neck.model().queuedScaleNotes().empty());

        bring(finder);
        QVERIFY(neck.model().queuedScaleNotes().empty()); // leaving stopped the scale
        QVERIFY(finder->isAncestorOf(&neck));

        bring(comparison);
        QVERIFY(comparison->isAncestorOf(&neck));
        QVERIFY(comparison->isAncestorOf(&comparison->fretboard2()));
        QVERIFY(comparison->currentChord2().has_value());

        bring(chords);
        QVERIFY(chords->isAncestorOf(&neck));
        QCOMPARE(neck.model().viewController(), chords);
        QVERIFY(!neck.model().noteSelectionMode());
        QVERIFY(chords->currentChord().has_value());

        // The game comes back stopped, whatever it was doing when it was left.
        bring(game); // again, after every other screen
        QVERIFY(game->game().isStopped());
        // The screen left in front gets its disappear call too, so each screenWillAppear in the
        // test is paired with a screenWillDisappear.
        shown->screenWillDisappear();
    }
};

QTEST_MAIN(ToolSwitchingTest)
#include "ToolSwitchingTest.moc"
