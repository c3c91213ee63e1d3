// The fretboard game driven as a player would: start, answer with the note buttons, pause,
// resume and reset; the countdown with its colours; the game length; limiting to the key's
// scale; strings taken out of play; the banjo's short string; the note race on the neck itself;
// the best score; the options popover; and pictures of the screen for review. The clock is a
// manual one: a "tick" is one second of it.

#include "fretboard/StringButton.h"
#include "game/ui/FretboardMaster.h"
#include "game/ui/GameOptionsViewController.h"
#include "kit/Popover.h"
#include "kit/Theme.h"
#include "kit/tests/ScreenTestKit.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace veltano;
using namespace veltano::test;

namespace {

using Screen = ScreenUnderTest<FretboardMaster>;

/// Random numbers from a counter: the same game every run, yet every choice gets turned.
struct Sequence {
    // Seed of the counter; each Game gets a fresh Sequence from this value, so two games on the
    // same instrument ask the same questions in the same order.
    std::uint32_t next = 7;
    // A linear congruential step that wraps modulo 2^32 through unsigned overflow: from 7 it gives
    // 7 × 1103515245 + 12345 = 7724619060, less 4294967296, so 3429651764.
    std::uint32_t operator()() { return next = next * 1103515245u + 12345u; }
};

// One fretboard screen for the named instrument. The helpers find buttons by note name, press and
// touch as a player would, and run the manual clock.
struct Game : Screen {
    explicit Game(const std::string& instrument) : Screen(instrument) {
        // Fixing the random source here, before any test step, keeps every question and every
        // expected score the same on each run.
        screen->setRandom(Sequence{});
    }
    // Returns the index of the note button whose name is exactly the given note, or -1 when none
    // has it; press() then fails on the -1.
    int buttonFor(const std::string& note) {
        const auto& names = screen->game().buttonNames();
        const auto it = std::find(names.begin(), names.end(), note);
        return it == names.end() ? -1 : static_cast<int>(it - names.begin());
    }
    // The first button that is both enabled and named for some note other than the one asked, or
    // -1 if every enabled button carries the asked note.
    int wrongButton() {
        for (int i = 0; i < FretboardMaster::kNoteButtons; ++i) {
            if (screen->game().buttonNames()[static_cast<std::size_t>(i)] !=
                    screen->game().currentNote() &&
                screen->noteButton(i)->isEnabled()) {
                return i;
            }
        }
        return -1;
    }
    void press(int index) {
        // QVERIFY returns from this void helper on failure, so no press is made on an index of -1.
        QVERIFY(index >= 0);
        QTest::mousePress(screen->noteButton(index), Qt::LeftButton);
        QTest::mouseRelease(screen->noteButton(index), Qt::LeftButton);
        settle();
    }
    // Presses the button named for the asked note; it fails through press() if no button carries
    // that name.
    void answerRight() { press(buttonFor(screen->game().currentNote())); }
    // Each step is one second of the manual clock, so ticks(4) moves the game on by four seconds.
    void ticks(int n) {
        for (int i = 0; i < n; ++i) {
            wait(1.0);
        }
    }
    // Begins a touch on the string button at that string and fret, then ends it with no position,
    // as a tap on the neck would.
    void touch(int string, int fret) {
        StringButton* b = board().stringButton(string, fret);
        // Stops the helper when the instrument has no button at that string and fret.
        QVERIFY(b);
        board().stringButtonTouchBegan(*b);
        board().touchEnded(std::nullopt);
        settle();
    }
    /// A fret on the string where the asked race note lies, at or below the 12th.
    int fretOf(int string, const std::string& note) {
        // The instrument's model gives the note name of each fret from the string's reference note
        // plus the fret count.
        const auto model = world.shared->engines().engine(board().instrument());
        // Frets 0 to 12 span a whole octave, so each of the twelve note names can turn up here.
        for (int f = 0; f <= 12; ++f) {
            if (model->realNoteName(model->actualStringReferenceNote(string) + f) == note) {
                return f;
            }
        }
        return -1;
    }
};

} // namespace

class FretboardGameTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once before the tests. Qt's test mode moves the standard paths to test locations; the
    // theme is applied to the running QApplication.
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        Theme::apply(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    }

    // On a first run the game lasts 60000 ms and shows " 100", a leading space, minutes, then
    // two-digit seconds, and it starts stopped with the neck in string-selection mode.
    void onFirstUseAGameLastsOneMinuteAndTheBestIsZero() {
        Game g("Ukulele");
        QCOMPARE(g.screen->game().duration(), 60000);
        QCOMPARE(g.screen->timeText(), QString(" 100"));
        QCOMPARE(g.screen->game().bestScore(), 0);
        QVERIFY(g.screen->game().isStopped());
        QVERIFY(g.board().stringSelectionMode());
    }

    // Points follow the time since the question: 100 less 10 for each whole second taken. A wrong
    // press costs 10.
    void fasterAnswersScoreMore() {
        Game g("Ukulele");
        QTest::mouseClick(g.screen->startButton(), Qt::LeftButton);
        QVERIFY(g.screen->game().isRunning());
        QVERIFY(!g.board().stringSelectionMode());
        QCOMPARE(g.board()
                     .stringButton(g.screen->game().askedString(), g.screen->game().askedFret())
                     ->title(),
                 std::string("?"));
        // Answered before the first tick, so the full 100.
        g.answerRight(); // within the first second
        QCOMPARE(g.screen->game().score(), 100);
        QCOMPARE(g.screen->game().correct(), 1);
        QVERIFY(g.screen->rightIndicator()->isChecked());
        g.wait(0.3); // the next question
        g.ticks(4);
        QVERIFY(!g.screen->rightIndicator()->isChecked());
        g.answerRight();
        // Four ticks and the 0.3 s wait have passed, so 100 − 40 = 60, giving 160.
        QCOMPARE(g.screen->game().score(), 160);
        g.wait(0.3);
        g.ticks(12);
        g.answerRight();
        // After twelve ticks the answer is worth 100 − 120 = −20, so 160 falls to 140; one answer
        // can take points away.
        QCOMPARE(g.screen->game().score(), 140);
        g.wait(0.3);
        // Wrong: ten off, and that button is out until the next question.
        const int wrong = g.wrongButton();
        g.press(wrong);
        QCOMPARE(g.screen->game().score(), 130);
        QCOMPARE(g.screen->game().wrong(), 1);
        // The wrong button is still enabled just after the press and is only disabled within the
        // next half second.
        QVERIFY(g.screen->noteButton(wrong)->isEnabled());
        g.wait(0.5);
        QVERIFY(!g.screen->noteButton(wrong)->isEnabled());
        g.answerRight();
        g.wait(0.3);
        // The next question enables the wrong button again.
        QVERIFY(g.screen->noteButton(wrong)->isEnabled());
    }

    // The clock is blue down to 16 s, amber from 15 s and red from 6 s, and it halts at zero.
    void theClockTurnsAmberThenRedAndEndsTheGame() {
        Game g("Ukulele");
        g.screen->startButtonPushed();
        // After 44 seconds of a 60 s game, 16 s are left.
        g.ticks(44);
        QCOMPARE(g.screen->game().timerColour(), FretboardGame::TimerColour::Blue);
        g.ticks(1); // 15 s left
        QCOMPARE(g.screen->game().timerColour(), FretboardGame::TimerColour::Amber);
        // Eight more ticks leave 7 s, still amber.
        g.ticks(8);
        QCOMPARE(g.screen->game().timerColour(), FretboardGame::TimerColour::Amber);
        g.ticks(1); // 6 s left
        QCOMPARE(g.screen->game().timerColour(), FretboardGame::TimerColour::Red);
        QCOMPARE(g.screen->timeText(), QString(" 006"));
        g.ticks(6);
        QVERIFY(g.screen->game().isStopped());
        QVERIFY(!g.screen->game().isRunning());
        QCOMPARE(g.screen->game().timeLeftInMs(), 0);
        // More ticks after the end leave the time at zero.
        g.ticks(3); // nothing runs on
        QCOMPARE(g.screen->game().timeLeftInMs(), 0);
    }

    // The start button toggles pause. A paused game is neither running nor stopped.
    void pauseHoldsTheClockAndCancelsWaitingSteps() {
        Game g("Ukulele");
        g.screen->startButtonPushed();
        g.ticks(2);
        // String × 100 + fret packs the asked position into one number, so a change of either
        // shows up in one comparison.
        const int asked = g.screen->game().askedString() * 100 + g.screen->game().askedFret();
        g.answerRight();
        QTest::mouseClick(g.screen->startButton(), Qt::LeftButton); // pause
        QVERIFY(!g.screen->game().isRunning());
        QVERIFY(!g.screen->game().isStopped());
        const int left = g.screen->game().timeLeftInMs();
        g.ticks(5);
        QCOMPARE(g.screen->game().timeLeftInMs(), left);
        // The next question that was waiting did not come.
        QCOMPARE(g.screen->game().askedString() * 100 + g.screen->game().askedFret(), asked);
        const int score = g.screen->game().score();
        // Resuming keeps the score and the time left; one tick then takes off exactly 1000 ms.
        g.screen->startButtonPushed(); // resume: same score and time, a new question
        QVERIFY(g.screen->game().isRunning());
        QCOMPARE(g.screen->game().score(), score);
        QCOMPARE(g.screen->game().timeLeftInMs(), left);
        g.ticks(1);
        QCOMPARE(g.screen->game().timeLeftInMs(), left - 1000);
        // Reset stops and starts afresh.
        g.screen->refreshButtonPushed();
        QVERIFY(g.screen->game().isStopped());
        QCOMPARE(g.screen->game().score(), 0);
        QCOMPARE(g.screen->game().timeLeftInMs(), 60000);
    }

    // The game length is stored in settings as minutes and seconds. It stops at 15 s going down
    // and at kLongestGameMs going up.
    void theGameLengthStepsByFifteenSecondsWithinBounds() {
        Game g("Ukulele");
        QList<int> lengths;
        for (int i = 0; i < 3; ++i) {
            g.screen->subtractTimeButtonDown();
            lengths << g.screen->game().duration() / 1000;
        }
        // The third press leaves 15 s: this is the lower bound.
        QCOMPARE(lengths, (QList<int>{45, 15, 15}));
        QCOMPARE(g.world.shared->settings().gameSeconds(), 15);
        QCOMPARE(g.screen->timeText(), QString(" 015"));
        // 500 presses are far more than enough to reach the upper bound.
        for (int i = 0; i < 500; ++i) {
            g.screen->addTimeButtonDown();
        }
        QCOMPARE(g.screen->game().duration(), FretboardGame::kLongestGameMs);
        // The longest game shows as 99:45, and settings hold its 99 minutes.
        QCOMPARE(g.screen->totalTimeText(), QString("99:45"));
        QCOMPARE(g.world.shared->settings().gameMinutes(), 99);
    }

    // Both rows start on G, the ukulele's first string. The key decides the spelling: G major uses
    // sharps, F major uses flats.
    void noteButtonsStartOnTheFirstStringsNote_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("sharp key")
            << "G" << QStringList{"G", "G♯", "A", "A♯", "B", "C", "C♯", "D", "D♯", "E", "F", "F♯"};
        QTest::newRow("flat key") << "F" << QStringList{"G",  "A♭", "A",  "B♭", "B", "C",
                                                        "D♭", "D",  "E♭", "E",  "F", "G♭"};
    }
    void noteButtonsStartOnTheFirstStringsNote() {
        QFETCH(QString, key);
        QFETCH(QStringList, names);
        Game g("Ukulele");
        // Choosing a key renames the note buttons at once, with no need to open the options.
        g.screen->updateGameOptions(key.toStdString());
        QStringList got;
        for (int i = 0; i < FretboardMaster::kNoteButtons; ++i) {
            got << g.screen->noteButton(i)->text();
        }
        QCOMPARE(got, names);
    }

    // MIDI numbers: the guitar's open low E2 is 40 and plays as 52, one octave (12) higher. The
    // ukulele's G4 is 67 and plays unchanged.
    void lowInstrumentsPlayTheButtonsAnOctaveUp_data() {
        QTest::addColumn<QString>("instrument");
        QTest::addColumn<int>("note");
        QTest::newRow("guitar, E2 below 42") << "Electric Guitar" << 52;
        QTest::newRow("ukulele, G4") << "Ukulele" << 67;
    }
    void lowInstrumentsPlayTheButtonsAnOctaveUp() {
        QFETCH(QString, instrument);
        QFETCH(int, note);
        Game g(instrument.toStdString());
        // Clears the recorded sound so that played() holds only button 0's note.
        g.world.sound->take();
        g.press(0);
        QCOMPARE(g.world.sound->played(), std::vector<int>{note});
    }

    // With the limit on in C major, the five buttons outside the scale are disabled. Forty
    // questions then all come from its seven notes.
    void limitedToTheScaleOnlyItsNotesAreAsked() {
        Game g("Ukulele");
        g.world.shared->settings().setLimitToScaleForFretboardGame(true);
        g.screen->updateGameOptions("C");
        int disabled = 0;
        for (int i = 0; i < FretboardMaster::kNoteButtons; ++i) {
            disabled += g.screen->noteButton(i)->isEnabled() ? 0 : 1;
        }
        QCOMPARE(disabled, 5);
        g.screen->startButtonPushed();
        const QStringList scale{"C", "D", "E", "F", "G", "A", "B"};
        for (int i = 0; i < 40; ++i) {
            QVERIFY2(scale.contains(QString::fromStdString(g.screen->game().currentNote())),
                     g.screen->game().currentNote().c_str());
            g.answerRight();
            g.wait(0.3);
        }
    }

    // The banjo's short string has no buttons below the fifth fret, so its questions run from fret
    // 5 up to the highest fret, 12 here.
    void theBanjosShortStringIsAskedFromTheFifthFret() {
        Game g("Banjo");
        // Only the short string in play: the others are switched off on their open buttons.
        for (int s = 1; s < g.board().numberOfStrings(); ++s) {
            // The open-string button is passed along with the string to switch that string out of
            // play.
            g.screen->stringSelected(s, g.board().stringButton(s, 0));
        }
        QVERIFY(g.screen->game().stringInPlay(0));
        g.screen->startButtonPushed();
        for (int i = 0; i < 30; ++i) {
            QCOMPARE(g.screen->game().askedString(), 0);
            QVERIFY(g.screen->game().askedFret() >= 5 && g.screen->game().askedFret() <= 12);
            g.answerRight();
            g.wait(0.3);
        }
        // A highest fret below the short string's first leaves that fret, and no fault.
        g.world.shared->settings().setMaxFretForGame(3);
        g.answerRight();
        g.wait(0.3);
        QCOMPARE(g.screen->game().askedFret(), 5);
    }

    void questionsStayOnTheNeckWhateverTheOptions_data() {
        QTest::addColumn<QString>("instrument");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("maxFret");
        QTest::addColumn<bool>("limit");
        QTest::addColumn<bool>("shortStringOnly");
        QTest::addColumn<int>("lowest");
        // A negative value is replaced in the test by the instrument's supportedFrets().
        QTest::addColumn<int>("highest"); // -1: the instrument's last fret
        QTest::newRow("a highest fret past the neck") << "Ukulele"
                                                      << "C" << 20 << false << false << 0 << -1;
        // The short string's only fret (5, G) is not in D♭ major: the limit gives way rather
        // than asking for ever.
        QTest::newRow("nothing of the scale within reach") << "Banjo"
                                                           << "D♭" << 1 << true << true << 5 << 5;
    }
    // Sixty questions must stay between lowest and highest and land on a real button. reachedTop
    // requires the top fret to be asked at least once, so the range is not only respected but
    // used.
    void questionsStayOnTheNeckWhateverTheOptions() {
        QFETCH(QString, instrument);
        QFETCH(QString, key);
        QFETCH(int, maxFret);
        QFETCH(bool, limit);
        QFETCH(bool, shortStringOnly);
        QFETCH(int, lowest);
        QFETCH(int, highest);
        Game g(instrument.toStdString());
        // The highest fret is set before the key, so updateGameOptions sees both options.
        g.world.shared->settings().setMaxFretForGame(static_cast<std::int8_t>(maxFret));
        g.world.shared->settings().setLimitToScaleForFretboardGame(limit);
        g.screen->updateGameOptions(key.toStdString());
        if (shortStringOnly) {
            for (int s = 1; s < g.board().numberOfStrings(); ++s) {
                g.screen->stringSelected(s, g.board().stringButton(s, 0));
            }
        }
        if (highest < 0) {
            highest = g.board().supportedFrets();
        }
        g.screen->startButtonPushed();
        bool reachedTop = false;
        for (int i = 0; i < 60; ++i) {
            const int fret = g.screen->game().askedFret();
            QVERIFY2(fret >= lowest && fret <= highest, qPrintable(QString::number(fret)));
            QVERIFY(g.board().stringButton(g.screen->game().askedString(), fret));
            reachedTop = reachedTop || fret == highest;
            g.answerRight();
            g.wait(0.3);
        }
        QVERIFY(reachedTop);
    }

    // After touches on all four open-string buttons in selection mode, the test expects string 0
    // alone still in play.
    void theLastStringInPlayCannotBeSwitchedOff() {
        Game g("Ukulele");
        for (int s = 0; s < 4; ++s) {
            g.touch(s, 0); // string-selection mode: the open-string buttons switch strings
        }
        QVERIFY(g.screen->game().stringInPlay(0));
        for (int s = 1; s < 4; ++s) {
            QVERIFY(!g.screen->game().stringInPlay(s));
        }
    }

    // In a note race the player finds the asked note on every string in play on the neck. Here
    // strings 1 and 2 are switched off, leaving strings 0 and 3.
    void aNoteRaceEndsWhenEveryStringInPlayHasTheNote() {
        Game g("Ukulele");
        g.world.shared->settings().setNoteRaceMode(true);
        g.screen->updateGameOptions("C");
        // The key changes while the screen is hidden. On reappearing, the screen takes it as its
        // stored key.
        g.screen->screenWillDisappear();
        g.world.shared->setCurrentKey("D"); // the player's key, chosen elsewhere
        g.screen->screenWillAppear();
        g.settle();
        QCOMPARE(g.screen->storedKey(), std::string("D"));
        g.screen->stringSelected(1, g.board().stringButton(1, 0));
        g.screen->stringSelected(2, g.board().stringButton(2, 0));
        g.screen->startButtonPushed();
        const std::string first = g.screen->game().currentNote();
        // During the race the shared current key is the asked note; it goes back to the stored key
        // when the screen is left.
        QCOMPARE(g.world.shared->currentKey(), first);
        // The asked note's button is the only one that can be pressed.
        for (int i = 0; i < FretboardMaster::kNoteButtons; ++i) {
            QCOMPARE(g.screen->noteButton(i)->isEnabled(),
                     g.screen->game().buttonNames()[static_cast<std::size_t>(i)] == first);
        }
        g.ticks(3);
        // One fret above the right one, wrapped into 0 to 11, so it is always a different fret on
        // string 0.
        const int wrongFret = (g.fretOf(0, first) + 1) % 12;
        g.touch(0, wrongFret);
        // The wrong fret costs 10: 0 − 10 = −10.
        QCOMPARE(g.screen->game().score(), -10);
        g.touch(0, g.fretOf(0, first));
        QCOMPARE(g.screen->game().score(), 0);
        // A second find on a string already done scores nothing.
        g.touch(0, g.fretOf(0, first)); // once per string
        QCOMPARE(g.screen->game().score(), 0);
        g.touch(3, g.fretOf(3, first));
        // 10 for the string, and 120 less 10 per tick for the whole note.
        QCOMPARE(g.screen->game().score(), 10 + 90);
        QCOMPARE(g.screen->game().correct(), 2);
        QVERIFY(g.screen->game().currentNote() != first);
        // Leaving in the middle of a race gives the player's key back.
        g.screen->screenWillDisappear();
        QCOMPARE(g.world.shared->currentKey(), std::string("D"));
        g.screen->screenWillAppear();
        g.settle();
    }

    // Each answer is given before a tick and so is worth 100. Games of 2, 1 and 3 answers leave
    // the best at 200, 200 and then 300, and settings hold it.
    void theBestScoreIsKeptOnlyWhenBeaten() {
        Game g("Ukulele");
        auto play = [&g](int answers) {
            g.screen->startButtonPushed();
            for (int i = 0; i < answers; ++i) {
                g.answerRight();
                g.wait(0.3);
            }
            // Reset ends the game, which is when the best score is compared and kept.
            g.screen->refreshButtonPushed();
        };
        QList<int> best;
        for (int answers : {2, 1, 3}) {
            play(answers);
            best << g.screen->game().bestScore();
        }
        QCOMPARE(best, (QList<int>{200, 200, 300}));
        QCOMPARE(g.world.shared->settings().bestScore(), 300);
    }

    // The popover starts from the current key. The start-note offset wraps over 0 to 11, and the
    // highest fret is clamped to kLowestMaxFret and kHighestMaxFret and stored at each press. The
    // other choices are stored only by OK.
    void theOptionsPopoverStepsAndStores() {
        Game g("Ukulele");
        g.world.shared->setCurrentKey("G");
        g.screen->menuStringItemSelected("Game Options");
        QVERIFY(g.screen->optionsPopover());
        auto* options =
            qobject_cast<GameOptionsViewController*>(g.screen->optionsPopover()->panel());
        QVERIFY(options);
        QCOMPARE(options->key(), std::string("G"));
        QCOMPARE(options->startNote(), std::string("G"));
        options->advanceStartNoteButtonPushed();
        QCOMPARE(options->startNote(), std::string("G♯"));
        QCOMPARE(options->startNoteLabel()->text(), QString("G♯"));
        options->rewindStartNoteButtonPushed();
        // Rewinding from offset 0 wraps to 11.
        options->rewindStartNoteButtonPushed(); // 0 → 11
        QCOMPARE(options->startNoteOffset(), 11);
        options->advanceStartNoteButtonPushed(); // 11 → 0
        QCOMPARE(options->startNoteOffset(), 0);
        // Highest fret: 12 up to 20 in eight presses, the ninth does nothing.
        for (int i = 0; i < 9; ++i) {
            options->advanceMaxFretButtonPushed();
        }
        QCOMPARE(g.world.shared->settings().maxFretForGame(), 20);
        QCOMPARE(options->maxFretLabel()->text(), QString("20"));
        for (int i = 0; i < 30; ++i) {
            options->lowerMaxFretButtonPushed();
        }
        QCOMPARE(g.world.shared->settings().maxFretForGame(), 1);
        options->noteRaceModePushed();
        options->advanceStartNoteButtonPushed();
        options->advanceNoteButtonPushed();
        // Cancel drops the race switch, the start-note change and the key change. The highest fret
        // was already stored at each press, so it stays at 1.
        options->cancelButtonPushed(); // only the highest fret stays
        QTRY_VERIFY(!g.screen->optionsPopover());
        QCOMPARE(g.world.shared->settings().maxFretForGame(), 1);
        QVERIFY(!g.world.shared->settings().noteRaceMode());
        QCOMPARE(g.world.shared->settings().fretboardGameStartNoteOffset(), 0);
        QCOMPARE(g.world.shared->currentKey(), std::string("G"));

        // The toolbar button opens the same popover again, with a new panel, so the panel pointer
        // is fetched again.
        QTest::mouseClick(g.screen->optionsButton(), Qt::LeftButton);
        options = qobject_cast<GameOptionsViewController*>(g.screen->optionsPopover()->panel());
        // One step back from G in the key list gives G♭.
        options->rewindNoteButtonPushed();
        options->limitToScaleButtonPushed();
        options->advanceStartNoteButtonPushed();
        options->okButtonPushed();
        QTRY_VERIFY(!g.screen->optionsPopover());
        QVERIFY(g.world.shared->settings().limitToScaleForFretboardGame());
        QCOMPARE(g.world.shared->settings().fretboardGameStartNoteOffset(), 1);
        QCOMPARE(g.world.shared->currentKey(), std::string("G♭"));
        QCOMPARE(g.screen->storedKey(), std::string("G♭"));
        // The start-note offset 1 from G, spelt in G♭'s flats, makes the first button A♭.
        QCOMPARE(g.screen->noteButton(0)->text(), QString("A♭"));
    }

    // The key stepper wraps both ways over tables().noteNamesAll(). A key found in no list starts
    // at counter 0, the first name.
    void theKeyStepperWrapsAndAnUnknownKeyStartsAtTheFirst() {
        Game g("Ukulele");
        const auto& names = g.world.shared->tables().noteNamesAll();
        g.world.shared->setCurrentKey(names.front());
        // Built directly, without a screen, from the shared tables, settings, selection and the
        // ukulele's model; no help pages are passed.
        GameOptionsViewController options(g.world.shared->tables(), g.world.shared->settings(),
                                          g.world.shared->selection(),
                                          *g.world.shared->engines().engine("Ukulele"), {});
        options.rewindNoteButtonPushed();
        QCOMPARE(options.key(), names.back());
        options.advanceNoteButtonPushed();
        QCOMPARE(options.key(), names.front());
        g.world.shared->settings().setCurrentKey("H");
        g.world.shared->selection().setCurrentKey(std::string("No Such Key"));
        GameOptionsViewController unknown(g.world.shared->tables(), g.world.shared->settings(),
                                          g.world.shared->selection(),
                                          *g.world.shared->engines().engine("Ukulele"), {});
        QCOMPARE(unknown.noteCounter(), 0);
        QCOMPARE(unknown.key(), names.front());
    }

    // Saves pictures of a game in play, a note race on the guitar and the options panel into a
    // "pictures" folder under the current directory.
    void picturesOfTheGame() {
        const QString dir = QDir::current().absoluteFilePath("pictures");
        {
            Game g("Ukulele");
            g.screen->startButtonPushed();
            g.ticks(3);
            g.answerRight();
            g.wait(0.3);
            g.press(g.wrongButton());
            QVERIFY(!g.picture("fretboard-game-ukulele").isEmpty());
            // While the game is paused, the options button opens nothing. After the reset stops
            // the game, it opens the popover.
            g.screen->startButtonPushed(); // paused: the options wait for the game's end
            g.screen->gameOptionsButtonPushed();
            QVERIFY(!g.screen->optionsPopover());
            g.screen->refreshButtonPushed();
            g.screen->gameOptionsButtonPushed();
            QVERIFY(g.screen->optionsPopover());
            auto* panel = g.screen->optionsPopover()->panel();
            // Sizes the panel to its contents before grab(), so the saved image shows the whole
            // panel.
            panel->adjustSize();
            QVERIFY(panel->grab().toImage().save(dir + "/game-options.png"));
        }
        {
            Game g("Electric Guitar");
            g.world.shared->settings().setNoteRaceMode(true);
            g.screen->updateGameOptions("C");
            g.screen->startButtonPushed();
            // Fifty ticks leave 10 s of the minute, so the picture shows the clock near its end.
            g.ticks(50);
            g.touch(0, g.fretOf(0, g.screen->game().currentNote()));
            QVERIFY(!g.picture("fretboard-game-guitar-race").isEmpty());
        }
    }
};

// QTEST_MAIN creates the application object that initTestCase casts to QApplication, then runs
// every private slot as a test.
QTEST_MAIN(FretboardGameTest)
#include "FretboardGameTest.moc"
