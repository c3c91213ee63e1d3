// The note finder driven as a player would: degree buttons, the quick choices, the key and scale
// wheels, note names or degrees on the neck, the shown degrees kept in the settings, the layout
// of scales with missing or doubled degrees, and pictures of the screen for review.

#include "kit/tests/ScreenTestKit.h"
#include "notefinder/ui/NoteFinderViewController.h"
#include "notefinder/ui/ScaleAndKeyOnlyPickerView.h"

#include <QPushButton>
#include <QtTest>

using namespace veltano;
using namespace veltano::test;

namespace {

using Screen = ScreenUnderTest<NoteFinderViewController>;

// Holds one flag per degree button, in button order, so a test can compare the whole row at once
// against a literal list.
QList<bool> shownButtons(const Screen& s) {
    QList<bool> out;
    for (int k = 0; k < NoteFinderViewController::kButtons; ++k) {
        out << s.screen->shown(k);
    }
    return out;
}

/// The titles of every marked position on the neck, sorted and without repeats.
QStringList marked(Screen& s) {
    // Every string is walked from fret 0 through supportedFrets() inclusive, so open strings count
    // too; only visible buttons with a Named fill and a non-empty title are taken.
    QStringList out;
    FretboardModel& board = s.board();
    for (int string = 0; string < board.numberOfStrings(); ++string) {
        for (int fret = 0; fret <= board.supportedFrets(); ++fret) {
            const StringButton* b = board.stringButton(string, fret);
            if (b && !b->isHidden() && b->fill().kind == ButtonFill::Kind::Named &&
                !b->title().empty()) {
                out << QString::fromStdString(b->title());
            }
        }
    }
    // The same note sits on many strings and frets, so repeats are dropped and the result is
    // sorted, which makes the comparison independent of the instrument's layout.
    out.removeDuplicates();
    out.sort();
    return out;
}

} // namespace

class NoteFinderScreenTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once, before the first test.
    void initTestCase() { prepareScreenSuite(); }

    // With no saved choices the root alone is shown, in C major; reference(k) is k because all
    // seven degrees of a major scale have a note.
    void aFirstStartShowsOnlyTheRoot() {
        Screen s("Ukulele");
        QCOMPARE(shownButtons(s), (QList<bool>{true, false, false, false, false, false, false}));
        QCOMPARE(marked(s), QStringList{"C"});
        QCOMPARE(s.screen->keyText(), QString("C Major"));
        for (int k = 0; k < 7; ++k) {
            QCOMPARE(s.screen->reference(k), k);
            QVERIFY(s.screen->degreeButton(k)->isEnabled());
        }
        // Button 2 is the third of C major.
        QCOMPARE(s.screen->degreeButton(2)->text(), QString("E"));
    }

    void degreeButtonsAndQuickChoicesChooseWhatIsShown() {
        Screen s("Ukulele");
        // Button index 4 is the fifth, so G joins the root.
        QTest::mouseClick(s.screen->degreeButton(4), Qt::LeftButton); // the fifth
        QCOMPARE(marked(s), (QStringList{"C", "G"}));
        QVERIFY(s.screen->degreeButton(4)->isChecked());
        // The second is turned on and then the core button replaces the shown set with root, third
        // and fifth: the second is gone again in the comparison below.
        QTest::mouseClick(s.screen->degreeButton(1), Qt::LeftButton);
        QTest::mouseClick(s.screen->coreButton(), Qt::LeftButton);
        QCOMPARE(shownButtons(s), (QList<bool>{true, false, true, false, true, false, false}));
        QCOMPARE(marked(s), (QStringList{"C", "E", "G"}));
        // Show all, then hide all: the root stays.
        QTest::mouseClick(s.screen->allButton(), Qt::LeftButton);
        QCOMPARE(s.screen->allButton()->text(), QString("HIDE ALL"));
        QCOMPARE(marked(s).size(), 7);
        // Hiding all still leaves the root shown.
        QTest::mouseClick(s.screen->allButton(), Qt::LeftButton);
        QCOMPARE(s.screen->allButton()->text(), QString("SHOW ALL"));
        QCOMPARE(shownButtons(s), (QList<bool>{true, false, false, false, false, false, false}));
    }

    void namesOrDegreesOnTheNeck() {
        Screen s("Ukulele");
        // Called directly rather than clicked, to start from root, third and fifth.
        s.screen->coreButtonSelected();
        // The display mode is kept in the settings, and the marks switch from note names to degree
        // numbers.
        QTest::mouseClick(s.screen->displayModeButton(), Qt::LeftButton);
        QVERIFY(s.world.shared->settings().showNoteFinderInterval());
        QCOMPARE(marked(s), (QStringList{"1", "3", "5"}));
        s.screen->menuStringItemSelected("Show Notes/Position");
        QVERIFY(!s.world.shared->settings().showNoteFinderInterval());
        QCOMPARE(marked(s), (QStringList{"C", "E", "G"}));
    }

    void theWheelsAndTheMinorButtonChangeTheScale() {
        Screen s("Ukulele");
        s.screen->coreButtonSelected();
        // The key wheel repeats its list, so one step down from C gives C♯ regardless of where the
        // wheel started.
        auto* key = s.screen->keyPicker().wheel(ScaleAndKeyOnlyPickerView::Key);
        key->setFocus();
        QTest::keyClick(key, Qt::Key_Down);
        // The picker writes the selection and posts its notification on the main queue, so the
        // queue must run before anything is checked.
        s.settle();
        QCOMPARE(s.world.shared->currentKey(), std::string("C♯"));
        QCOMPARE(s.screen->keyText(), QString("C♯ Major"));
        QCOMPARE(marked(s), (QStringList{"C♯", "E♯", "G♯"}));
        // In C♯ minor the third is ♭3, which is the note E, so the button's text still reads E.
        s.screen->minorButtonPushed();
        s.settle();
        QCOMPARE(s.world.shared->selection().scaleType(), std::string("Minor"));
        QCOMPARE(s.screen->buttonDegree(2), std::string("♭3"));
        QCOMPARE(s.screen->degreeButton(2)->text(), QString("E"));
        const auto& picker = s.screen->keyPicker();
        const int types = picker.pickerScaleTypeCount();
        // The row is taken modulo the list length because the type wheel repeats its list many
        // times.
        QCOMPARE(picker.pickerScaleType()[static_cast<std::size_t>(
                     picker.selectedRowInComponent(ScaleAndKeyOnlyPickerView::Type) % types)],
                 std::string("Minor"));
    }

    void aPentatonicScaleLeavesTwoButtonsEmpty() {
        Screen s("Ukulele");
        // Changing the selection directly bypasses the picker, so the notes are updated by hand.
        s.world.shared->selection().setScaleType("Major Pentatonic");
        s.screen->updateNotes();
        QList<int> references;
        for (int k = 0; k < 7; ++k) {
            references << s.screen->reference(k);
            QCOMPARE(s.screen->degreeButton(k)->isEnabled(), s.screen->reference(k) >= 0);
        }
        // 1 2 3 5 6: the fourth and the seventh have no note.
        QCOMPARE(references, (QList<int>{0, 1, 2, -1, 3, 4, -1}));
        // An empty degree has an empty button title.
        QVERIFY(s.screen->degreeButton(3)->text().isEmpty());
    }

    // Each row gives the degrees of a scale's notes and the degree text expected on each of the
    // seven buttons; an empty string is an empty button.
    void buttonsForEachDegree_data() {
        QTest::addColumn<QStringList>("degrees");
        QTest::addColumn<QStringList>("expected"); // the degree text on each of the 7 buttons
        QTest::newRow("major") << QStringList{"1", "2", "3", "4", "5", "6", "7"}
                               << QStringList{"1", "2", "3", "4", "5", "6", "7"};
        QTest::newRow("blues: flat and natural fifth")
            << QStringList{"1", "♭3", "4", "♭5", "5", "♭7"}
            << QStringList{"1", "", "♭3", "4", "♭5", "5", "♭7"};
        // A degree of "0" and an empty degree take no button.
        QTest::newRow("a degree of 0 and none")
            << QStringList{"1", "0", "", "3"} << QStringList{"1", "", "3", "", "", "", ""};
        // Only ♭9 is placed, on the last button; 9 and 11 are not shown.
        QTest::newRow("beyond the seventh")
            << QStringList{"1", "♭9", "9", "11"} << QStringList{"1", "", "", "", "", "", "♭9"};
        // With both ♭7 and 7 present, the sixth button stays empty and ♭7 takes the last one.
        QTest::newRow("a doubled seventh note renames")
            << QStringList{"1", "2", "3", "4", "5", "♭7", "7"}
            << QStringList{"1", "2", "3", "4", "5", "", "♭7"};
    }
    void buttonsForEachDegree() {
        QFETCH(QStringList, degrees);
        QFETCH(QStringList, expected);
        std::vector<std::pair<std::string, std::string>> notes;
        for (qsizetype i = 0; i < degrees.size(); ++i) {
            // The names n0, n1, … only give each note a distinct name; only the degree text is
            // checked.
            notes.emplace_back(degrees[i].toStdString(), "n" + std::to_string(i));
        }
        const auto layout = NoteFinderViewController::assignButtons(notes);
        QStringList got;
        for (const auto& d : layout.degrees) {
            got << QString::fromStdString(d);
        }
        QCOMPARE(got, expected);
    }

    void theShownDegreesComeBackAfterLeaving() {
        Screen s("Ukulele");
        s.screen->coreButtonSelected();
        // Leaving stores the shown degrees as a bit mask: 0b10101 sets bits 0, 2 and 4, the root,
        // third and fifth.
        s.screen->screenWillDisappear();
        QCOMPARE(s.world.shared->settings().noteFinderMap(), 0b10101);
        QVERIFY(marked(s).isEmpty()); // nothing is left on the shared neck
        // Coming back reads the mask from the settings and marks the neck again once the queue has
        // run.
        s.screen->screenWillAppear();
        s.settle();
        QCOMPARE(shownButtons(s), (QList<bool>{true, false, true, false, true, false, false}));
        QCOMPARE(marked(s), (QStringList{"C", "E", "G"}));
    }

    void picturesOfTheNoteFinder() {
        {
            // Each screen lives in its own block so it is gone before the next one is built.
            Screen s("Ukulele");
            s.screen->coreButtonSelected();
            QVERIFY(!s.picture("note-finder-ukulele").isEmpty());
        }
        {
            Screen s("Electric Guitar");
            s.world.shared->setCurrentKey("A");
            s.world.shared->selection().setScaleType("Minor Pentatonic");
            // Key and scale type were set directly, so the screen is refreshed before all
            // positions are shown.
            s.screen->refresh();
            s.screen->allViewButtonSelected();
            s.settle();
            QVERIFY(!s.picture("note-finder-guitar").isEmpty());
        }
    }
};

QTEST_MAIN(NoteFinderScreenTest)
#include "NoteFinderScreenTest.moc"
