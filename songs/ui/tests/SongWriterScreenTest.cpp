// The song writer driven as a player would: the chord buttons of a key with their numbers and
// colours, key and mode steps that wrap, a song recorded from chord buttons and fretboard notes,
// saved from the menu, found again after a restart through the song list, shown in the detail
// strip, played back with its timing, transposed in the key popover and moved to another
// instrument; a store that cannot save says so. Pictures of the screen for review.

#include "core/NotificationNames.h"
#include "fretboard/FretboardView.h"
#include "fretboard/tests/FretboardTestKit.h"
#include "kit/Popover.h"
#include "kit/Theme.h"
#include "songs/ui/ChordPatternPickerControlView.h"
#include "songs/ui/KeyChangeViewController.h"
#include "songs/ui/SongDetailView.h"
#include "songs/ui/SongListTableViewController.h"
#include "songs/ui/SongWriterViewController.h"
#include "songs/ui/TableListViewController.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QtTest>

using namespace veltano;
using namespace veltano::test;

namespace {

/// One song writer over the shipped tables, in a window; a second one may share the world (and
/// so the song store) as the next start of the program would.
struct SongScreen {
    explicit SongScreen(FretboardWorld& w, const std::string& instrument) : world(w) {
        world.shared->setCurrentInstrument(instrument);
        world.shared->setCurrentKey("C");
        world.shared->setChordType("Major");
        screen = std::make_unique<SongWriterViewController>(*world.shared);
        screen->resize(1500, 760);
        screen->fretboard().model().setSound(world.sound);
        screen->setMetronomeRunning([this] { return metronomeOn; });
        screen->setMetronomeStartStop([this](bool on) { metronomeOn = on; });
        screen->show();
        screen->screenWillAppear();
        settle();
    }
    ~SongScreen() { screen->screenWillDisappear(); }
    void settle() {
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::processEvents();
            if (world.playQueue->runPending() + world.mainQueue->runPending() == 0) {
                break;
            }
        }
    }
    /// Moves the clock on in steps of 1 ms, running what falls due.
    void advance(int ms) {
        const double start = world.clock.now();
        for (int i = 1; i <= ms; ++i) {
            world.clock.set(start + i / 1000.0 + 1e-9); // from one start: no drift
            settle();
        }
    }
    int chordIndex(const QString& name) const {
        for (int k = 0; k < SongWriterViewController::kChordButtons; ++k) {
            if (screen->chordButton(k)->text() == name) {
                return k;
            }
        }
        return -1;
    }
    void clickChord(const QString& name) {
        const int k = chordIndex(name);
        QVERIFY2(k >= 0, qPrintable(name));
        QTest::mouseClick(screen->chordButton(k), Qt::LeftButton);
        settle();
    }
    void click(const QString& button) {
        QPushButton* b = screen->button(button);
        QVERIFY2(b, qPrintable(button));
        QTest::mouseClick(b, Qt::LeftButton);
        settle();
    }
    void touch(int string, int fret) {
        FretboardModel& board = screen->fretboard().model();
        StringButton* b = board.stringButton(string, fret);
        QVERIFY(b);
        board.stringButtonTouchBegan(*b);
        board.touchEnded(std::nullopt);
        settle();
    }
    /// Types a name into the song name field over what it holds.
    void typeName(const QString& name) {
        QLineEdit* field = screen->songNameField();
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, name);
    }
    /// Records the chords as a new song, 300 ms apart.
    void recordChords(const QStringList& chords) {
        click("recordButton");
        for (const QString& chord : chords) {
            clickChord(chord);
            advance(300);
        }
        click("recordButton");
    }
    /// The song list popover's panel, opened from the menu.
    TableListViewController* openSongList() {
        screen->menuStringItemSelected("Open Song List");
        return screen->songListPopover()
                   ? qobject_cast<TableListViewController*>(screen->songListPopover()->panel())
                   : nullptr;
    }
    /// Notes sounded since the last call ("play …" and the first note of each strum).
    std::vector<std::string> sounds() { return world.sound->take(); }

    FretboardWorld& world;
    bool metronomeOn = false;
    std::unique_ptr<SongWriterViewController> screen;
};

QString pictureDir() {
    const QString dir = QStringLiteral(VELTANO_SCREENSHOT_DIR);
    QDir().mkpath(dir);
    return dir;
}

std::vector<Value> events(const SongWriterViewController& s) {
    return const_cast<SongWriterViewController&>(s).model().currentSong().notes;
}

} // namespace

namespace veltano {
/// Events as QtTest shows them when a comparison fails.
char* toString(const Value& v) {
    return qstrdup(
        QByteArray::fromStdString(v.isString() ? "\"" + v.toString() + "\"" : v.toString()));
}
} // namespace veltano

namespace {} // namespace

class SongWriterScreenTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        Theme::apply(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    }

    void chordButtonsKeysAndModes() {
        FretboardWorld world;
        SongScreen s(world, "Ukulele");
        auto& screen = *s.screen;
        QCOMPARE(screen.keyLabel()->text(), QString("C"));
        const QStringList primary{"C", "Dm", "Em", "F", "G", "Am", "Bdim"};
        for (int k = 0; k < primary.size(); ++k) {
            QCOMPARE(screen.chordButton(k)->text(), primary[k]);
            QCOMPARE(screen.chordButtonGlow(k), QString("green"));
        }
        // Numbers by degree: primary 1-7, alternates 2-7.
        QCOMPARE(screen.chordButton(0)->findChild<QLabel*>("degree")->text(), QString("1"));
        QCOMPARE(screen.chordButton(7)->findChild<QLabel*>("degree")->text(), QString("2"));
        // Advanced off, mode 0: the second and fifth alternates are blank and disabled.
        for (int k : {8, 11}) {
            QVERIFY(screen.chordButton(k)->text().isEmpty());
            QVERIFY(!screen.chordButton(k)->isEnabled());
        }
        QVERIFY(!screen.patternPicker().pickerChordPatterns().empty());

        // A chord played: it glows blue, chords that may follow green, the rest amber.
        s.sounds();
        s.clickChord("F");
        QCOMPARE(screen.chordButtonGlow(s.chordIndex("F")), QString("blue"));
        QVERIFY(!s.sounds().empty());
        int amber = 0;
        for (int k = 0; k < SongWriterViewController::kChordButtons; ++k) {
            amber += screen.chordButtonGlow(k) == "amber" ? 1 : 0;
        }
        QVERIFY(amber > 0);

        // The key steps wrap both ways.
        const auto names = world.shared->tables().noteNamesAll();
        s.click("rewindNote");
        QCOMPARE(world.shared->currentKey(), names.back());
        s.click("advanceNote");
        s.click("advanceNote");
        QCOMPARE(world.shared->currentKey(), names[1]);
        s.click("rewindNote");
        QCOMPARE(screen.chordButton(0)->text(), QString("C"));

        // Modes: hidden means mode 0; shown, seven steps come back round.
        QCOMPARE(screen.currentMode(), 0);
        s.click("modesButton");
        s.click("modePlus");
        s.click("modePlus");
        QCOMPARE(screen.currentMode(), 2);
        QCOMPARE(screen.chordButton(0)->text(), QString("Em")); // the third chord leads
        for (int i = 0; i < 5; ++i) {
            s.click("modePlus");
        }
        QCOMPARE(screen.currentMode(), 0);
        s.click("modeMinus");
        QCOMPARE(screen.currentMode(), screen.lastNoteOfScaleIndex());
        s.click("modesButton");
        QCOMPARE(screen.currentMode(), 0);

        // Minor: the chords of A minor's relative key order.
        s.click("minorButton");
        QCOMPARE(world.shared->chordType(), std::string("Minor"));
        QCOMPARE(screen.chordButton(0)->text(), QString("Cm"));
        s.click("minorButton");
        QVERIFY(screen.grab().toImage().save(pictureDir() + "/song-writer-ukulele.png"));
    }

    void theSeventhButtonKeepsItsStateAndItsLightShowsIt() {
        FretboardWorld world;
        SongScreen s(world, "Ukulele");
        auto& screen = *s.screen;
        QPushButton* seventh = screen.button("add7thButton");
        QVERIFY(!seventh->isChecked());
        s.click("add7thButton");
        QVERIFY(seventh->isChecked());
        QStringList sevenths;
        for (int k = 0; k < SongWriterViewController::kPrimaryButtons; ++k) {
            sevenths << screen.chordButton(k)->text();
        }
        QCOMPARE(sevenths.first(), QString("Cmaj7"));

        // Seventh chords played one after another: the buttons keep showing them, the light
        // stays on, the chord played glows blue and the others by what may follow it.
        for (int k : {4, 0, 3}) {
            const QString chord = sevenths[k];
            s.clickChord(chord);
            QVERIFY2(seventh->isChecked(), qPrintable(chord));
            for (int i = 0; i < SongWriterViewController::kPrimaryButtons; ++i) {
                QCOMPARE(screen.chordButton(i)->text(), sevenths[i]);
            }
            QCOMPARE(screen.chordButtonGlow(k), QString("blue"));
            QCOMPARE(screen.nowPlayingLabel()->text(), chord);
        }
        int amber = 0;
        for (int k = 0; k < SongWriterViewController::kChordButtons; ++k) {
            amber += screen.chordButtonGlow(k) == "amber" ? 1 : 0;
        }
        QVERIFY(amber > 0);
        QVERIFY(screen.grab().toImage().save(pictureDir() + "/song-writer-sevenths.png"));

        // Another key: still sevenths, the new key's.
        s.click("advanceNote");
        QVERIFY(seventh->isChecked());
        QCOMPARE(screen.chordButton(0)->text(), QString("C♯maj7"));
        s.click("rewindNote");

        // Off: the triads come back and the light goes out; a chord played leaves it out.
        s.click("add7thButton");
        QVERIFY(!seventh->isChecked());
        QCOMPARE(screen.chordButton(0)->text(), QString("C"));
        s.clickChord("G");
        QVERIFY(!seventh->isChecked());
        QCOMPARE(screen.chordButton(0)->text(), QString("C"));
    }

    void aRecordedSongIsSavedFoundAgainAndPlayedBack() {
        FretboardWorld world;
        std::string saved;
        {
            SongScreen s(world, "Ukulele");
            auto& screen = *s.screen;
            s.click("recordButton");
            QVERIFY(screen.model().recording());
            s.clickChord("C");
            s.advance(1500);
            s.touch(2, 2); // E string, second fret: F♯4
            s.advance(500);
            s.clickChord("G");
            s.advance(250);
            s.clickChord("Am");
            s.click("recordButton");
            QVERIFY(!screen.model().recording());
            QCOMPARE(events(screen),
                     (std::vector<Value>{Value("C"), Value(2066), Value("G"), Value("Am")}));
            // Recorded at the click, on the main thread, whatever the searches do after.
            QVERIFY(std::fabs(screen.model().currentSong().intervals[1] - 1.5) < 1e-6);
            QVERIFY(screen.showSongDetail() || !screen.songView().viewArray().empty());

            // "Save Song" from the menu, as the button.
            screen.menuStringItemSelected("Save Song");
            saved = screen.model().currentSongName();
            QVERIFY(saved.rfind("C Major - ", 0) == 0);
            QVERIFY(saved.find(" - 4 notes - Ukulele") != std::string::npos);
            QCOMPARE(screen.songNameField()->text(), QString::fromStdString(saved));
            // Renamed in the name field.
            screen.songNameField()->setFocus();
            screen.songNameField()->selectAll();
            QTest::keyClicks(screen.songNameField(), "Walk in C");
            QTest::keyClick(screen.songNameField(), Qt::Key_Return);
            QCOMPARE(screen.model().currentSongName(), std::string("Walk in C"));
            // Saving again unchanged writes nothing and flashes the save button red.
            s.click("saveButton");
            QCOMPARE(screen.button("saveButton")->property("glow").toString(), QString("red"));
            QTRY_VERIFY(screen.button("saveButton")->property("glow").toString().isEmpty());
        }
        // The next start: the song list finds it, a click opens it, OK shows it.
        SongScreen s(world, "Ukulele");
        auto& screen = *s.screen;
        screen.menuStringItemSelected("Open Song List");
        QVERIFY(screen.songListPopover());
        auto* panel = qobject_cast<TableListViewController*>(screen.songListPopover()->panel());
        QVERIFY(panel);
        SongListTableViewController* list = panel->songListTableView();
        QCOMPARE(list->rowCount(), 1);
        QCOMPARE(list->rowText(0), QString("1 - Walk in C"));
        QVERIFY(panel->grab().toImage().save(pictureDir() + "/song-list.png"));
        list->chooseRow(0);
        QTest::mouseClick(panel->okButton(), Qt::LeftButton);
        QTRY_VERIFY(!screen.songListPopover());
        QVERIFY(screen.showSongDetail());
        QCOMPARE(screen.songView().viewArray().size(), std::size_t(4));
        QCOMPARE(screen.songView().viewArray()[1]->nameText(), QString("G♭-66"));
        QCOMPARE(screen.songView().width(), 4 * 110 + 150);

        // Played back with its timing; the item playing is highlighted.
        s.sounds();
        const double start = world.clock.now();
        s.click("playButton");
        std::vector<int> heard; // ms of each event's first sound
        std::size_t seen = 0;
        for (int ms = 0; ms < 3500; ++ms) {
            auto calls = s.sounds();
            if (!calls.empty() && screen.songView().lastHighlitedPosition() >= 0 &&
                static_cast<std::size_t>(screen.songView().lastHighlitedPosition()) >= seen) {
                heard.push_back(static_cast<int>(std::lround((world.clock.now() - start) * 1000)));
                seen = static_cast<std::size_t>(screen.songView().lastHighlitedPosition()) + 1;
            }
            s.advance(1);
        }
        QCOMPARE(heard, (std::vector<int>{0, 1500, 2000, 2250}));
        QVERIFY(!screen.model().playing());

        // A chord button clicked during playback does nothing.
        s.click("playButton");
        s.advance(100);
        const std::string before = screen.lastButtonPushed();
        s.clickChord("F");
        QCOMPARE(screen.lastButtonPushed(), before);
        s.click("stopButton");
        QVERIFY(!screen.model().playing());
    }

    void aTypedNameIsTheSongsNameOnSaveAsOnReturn() {
        FretboardWorld world;
        SongScreen s(world, "Ukulele");
        auto& screen = *s.screen;
        s.recordChords({"C", "F"});
        s.typeName("Morning Song");
        s.click("saveButton");
        QCOMPARE(screen.model().currentSongName(), std::string("Morning Song"));
        QCOMPARE(screen.songNameField()->text(), QString("Morning Song"));
        QCOMPARE(screen.store().songNameArray(), std::vector<std::string>{"Morning Song"});

        // Another name saved with the button renames the song; nothing is written twice and the
        // button does not flash as for an unchanged song.
        s.typeName("Evening Song");
        s.click("saveButton");
        QCOMPARE(screen.model().currentSongName(), std::string("Evening Song"));
        QCOMPARE(screen.store().songNameArray(), std::vector<std::string>{"Evening Song"});
        QVERIFY(screen.button("saveButton")->property("glow").toString() != "red");

        // A name given with Return before the first save is the name it is saved under, made
        // free of the names taken.
        s.recordChords({"G", "C"});
        s.typeName("Evening Song");
        QTest::keyClick(screen.songNameField(), Qt::Key_Return);
        QVERIFY(screen.model().currentSongName().empty());
        QCOMPARE(screen.songNameField()->text(), QString("Evening Song"));
        s.click("saveButton");
        QCOMPARE(screen.model().currentSongName(), std::string("Evening Song 2"));
        QCOMPARE(screen.songNameField()->text(), QString("Evening Song 2"));

        // With no name typed the song takes the automatic one.
        s.recordChords({"Am"});
        s.click("saveButton");
        QVERIFY(screen.model().currentSongName().rfind("C Major - ", 0) == 0);
    }

    void okInTheSongListOpensTheHighlightedRow() {
        FretboardWorld world;
        SongScreen s(world, "Ukulele");
        auto& screen = *s.screen;
        s.recordChords({"C", "F"});
        s.typeName("Alpha");
        s.click("saveButton");
        s.recordChords({"G", "Am", "C"});
        s.typeName("Beta");
        s.click("saveButton");

        TableListViewController* panel = s.openSongList();
        QVERIFY(panel);
        QListWidget* table = panel->songListTableView()->songListTable();
        QCOMPARE(table->currentRow(), 1); // the working song
        table->setFocus();
        QTest::keyClick(table, Qt::Key_Up);
        QCOMPARE(table->currentRow(), 0);
        QTest::mouseClick(panel->okButton(), Qt::LeftButton);
        QTRY_VERIFY(!screen.songListPopover());
        QCOMPARE(screen.model().currentSongName(), std::string("Alpha"));
        QCOMPARE(events(screen), (std::vector<Value>{Value("C"), Value("F")}));
        QVERIFY(screen.showSongDetail());
        QCOMPARE(screen.songView().viewArray().size(), std::size_t(2));
        QCOMPARE(screen.songNameField()->text(), QString("Alpha"));
    }

    void theScreenGoesWithItsSongListOpen() {
        // Quitting with the song list open: the list and its popover call back into the screen,
        // so they go while the screen is whole (the sanitizers watch this).
        FretboardWorld world;
        SongScreen s(world, "Ukulele");
        s.recordChords({"C", "F"});
        s.typeName("Alpha");
        s.click("saveButton");
        QVERIFY(s.openSongList());
        QPointer<Popover> popover = s.screen->songListPopover();
        QVERIFY(popover);
        s.screen->screenWillDisappear();
        s.screen.reset();
        QVERIFY(!popover);
        s.screen = std::make_unique<SongWriterViewController>(*world.shared); // for ~SongScreen
    }

    void aLongSongNameEndsBeforeItsDeleteButton() {
        // A long name ends in "…" before the row's delete button, whole in its tooltip; a short
        // one shows whole.
        FretboardWorld world;
        SongScreen s(world, "Ukulele");
        const QString name = "A song with a name so long that no row of the song list could ever "
                             "show the whole of it beside the delete button";
        for (const QString& typed : {name, QString("Zed")}) {
            s.recordChords({"C", "G"});
            s.typeName(typed);
            s.click("saveButton");
        }
        TableListViewController* panel = s.openSongList();
        QVERIFY(panel);
        SongListTableViewController* list = panel->songListTableView();
        QListWidget* table = list->songListTable();
        const QString rows[] = {"1 - " + name, "2 - Zed"};
        for (int r = 0; r < 2; ++r) {
            QWidget* cell = table->itemWidget(table->item(r));
            QPushButton* remove = list->deleteButton(r);
            QVERIFY(cell && remove);
            auto* label = cell->findChild<QLabel*>();
            QVERIFY(label);
            QVERIFY(cell->width() <= table->viewport()->width());
            QVERIFY(remove->geometry().right() < cell->width());
            QVERIFY(label->geometry().right() < remove->geometry().left());
            QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <=
                    label->contentsRect().width());
            QCOMPARE(label->toolTip(), rows[r]);
            QCOMPARE(table->item(r)->toolTip(), rows[r]);
            if (r == 0) {
                QVERIFY(label->text().endsWith(QStringLiteral("…")));
                QVERIFY(rows[r].startsWith(label->text().chopped(1)));
            } else {
                QCOMPARE(label->text(), rows[r]);
            }
        }
        QVERIFY(panel->grab().toImage().save(pictureDir() + "/song-list-long-name.png"));
        QTest::mouseClick(panel->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!s.screen->songListPopover());
    }

    void aTakeNotSavedIsAskedAboutBeforeItIsLost() {
        // Recording again, opening a song from the list and quitting each ask first when the
        // song changed since it was saved or opened: Save keeps it in the store, Discard lets it
        // go, Cancel leaves everything as it was.
        using Choice = SongWriterViewController::UnsavedSongChoice;
        struct Case {
            Choice answer;
            bool goesOn;      // the action asked about happens
            std::size_t kept; // songs in the store afterwards, "Kept" included
        };
        const Case cases[] = {
            {Choice::Cancel, false, 2}, {Choice::Discard, true, 2}, {Choice::Save, true, 3}};
        for (const Case& k : cases) {
            for (const char* action : {"record", "list", "quit"}) {
                const QString what = QString("%1 %2").arg(action).arg(static_cast<int>(k.answer));
                FretboardWorld world;
                SongScreen s(world, "Ukulele");
                auto& screen = *s.screen;
                QStringList asked;
                screen.setUnsavedSongQuestion([&](const QString& question) {
                    asked << question;
                    return k.answer;
                });
                // Songs saved, not changed since: nothing to ask about.
                for (const char* name : {"Another", "Kept"}) {
                    s.recordChords({"C", "F"});
                    s.typeName(name);
                    s.click("saveButton");
                }
                s.click("recordButton");
                s.click("recordButton");
                QVERIFY2(asked.isEmpty(), qPrintable(what));

                s.recordChords({"G", "Am", "G"});
                const auto take = events(screen);
                if (qstrcmp(action, "record") == 0) {
                    s.click("recordButton");
                    QCOMPARE(screen.model().recording(), k.goesOn);
                    QCOMPARE(screen.button("recordButton")->isChecked(), k.goesOn);
                    if (k.goesOn) {
                        s.click("recordButton");
                    }
                } else if (qstrcmp(action, "list") == 0) {
                    TableListViewController* panel = s.openSongList();
                    QVERIFY(panel);
                    SongListTableViewController* list = panel->songListTableView();
                    QListWidget* table = list->songListTable();
                    auto rowOf = [list](const QString& name) {
                        for (int r = 0; r < list->rowCount(); ++r) {
                            if (list->rowText(r).endsWith(" - " + name)) {
                                return r;
                            }
                        }
                        return -1;
                    };
                    const int before = table->currentRow();
                    QCOMPARE(before, rowOf("Another")); // the first row: the take has no row
                    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                                      table->visualItemRect(table->item(rowOf("Kept"))).center());
                    s.settle();
                    QCOMPARE(screen.model().currentSongName() == "Kept", k.goesOn);
                    QCOMPARE(table->currentRow(), k.goesOn ? rowOf("Kept") : before);
                    QTest::mouseClick(panel->cancelButton(), Qt::LeftButton);
                    QTRY_VERIFY(!screen.songListPopover());
                } else {
                    QCOMPARE(screen.mayClose(), k.goesOn);
                }
                QCOMPARE(asked.size(), 1);
                QVERIFY2(asked.first().contains("not saved"), qPrintable(asked.first()));
                QCOMPARE(screen.store().allSongList().size(), k.kept);
                if (!k.goesOn) {
                    QCOMPARE(events(screen), take); // as it was
                    QVERIFY(screen.model().isChangedSong());
                    QVERIFY(!screen.model().recording());
                }
            }
        }
    }

    void theQuestionAboutASongNotSavedOffersSaveDiscardAndCancel() {
        FretboardWorld world;
        SongScreen s(world, "Ukulele");
        s.recordChords({"C", "G"});
        const auto take = events(*s.screen);
        QPointer<QMessageBox> seen;
        QStringList buttons;
        // The question waits for an answer in its own loop: answered from there.
        QTimer::singleShot(0, s.screen.get(), [&] {
            seen = s.screen->findChild<QMessageBox*>("unsavedSongQuestion");
            QVERIFY(seen);
            for (QAbstractButton* b : seen->buttons()) {
                buttons << b->text().remove('&');
            }
            QVERIFY(seen->grab().save(pictureDir() + "/song-not-saved-question.png"));
            seen->button(QMessageBox::Cancel)->click();
        });
        s.click("recordButton");
        QVERIFY(!buttons.isEmpty());
        buttons.sort();
        QCOMPARE(buttons, (QStringList{"Cancel", "Discard", "Save"}));
        QVERIFY(!s.screen->model().recording());
        QCOMPARE(events(*s.screen), take);
    }

    void transposedInTheKeyPopoverAndMovedToTheElectricGuitar() {
        FretboardWorld world;
        SongScreen s(world, "Ukulele");
        auto& screen = *s.screen;
        s.click("recordButton");
        for (const char* chord : {"C", "Am", "F", "G"}) {
            s.clickChord(chord);
            s.advance(400);
        }
        s.touch(2, 0); // E4
        s.click("recordButton");
        s.click("detailButton");
        QVERIFY(screen.showSongDetail());
        QVERIFY(screen.grab().toImage().save(pictureDir() + "/song-detail.png"));

        // A click on the key opens the key popover: three steps up and OK give E♭.
        QTest::mouseClick(screen.songView().keyLabel(), Qt::LeftButton);
        QVERIFY(screen.keyPopover());
        auto* keys = qobject_cast<KeyChangeViewController*>(screen.keyPopover()->panel());
        QVERIFY(keys);
        while (keys->key() != "E♭") {
            QTest::mouseClick(keys->advanceNoteButton(), Qt::LeftButton);
        }
        QTest::mouseClick(keys->okButton(), Qt::LeftButton);
        QTRY_VERIFY(!screen.keyPopover());
        QCOMPARE(screen.model().currentSong().key, std::string("E♭"));
        QCOMPARE(events(screen), (std::vector<Value>{Value("E♭"), Value("Cm"), Value("A♭"),
                                                     Value("B♭"), Value(67)}));
        QCOMPARE(screen.songView().keyLabel()->text(), QString("E♭"));

        // Moved to the electric guitar: the note finds a string of six.
        screen.instrumentSelected("Electric Guitar", nullptr, false);
        s.settle();
        QCOMPARE(screen.model().currentSong().instrument, std::string("Electric Guitar"));
        QCOMPARE(events(screen).back(), Value(5067));
        QCOMPARE(screen.fretboard().model().instrument(), std::string("Electric Guitar"));
        QCOMPARE(screen.songView().instrumentLabel()->text(), QString("ELECTRIC GUITAR"));
        s.click("detailButton");
        QVERIFY(!screen.showSongDetail());
        // Exported from the screen as a MIDI file (the file dialog answered here).
        const QString file =
            QString::fromStdString(world.shared->applicationDocumentsDirectory()) + "/export.mid";
        QString suggested;
        screen.setExportFileChooser([&](const QString& name) {
            suggested = name;
            return file;
        });
        screen.menuStringItemSelected("Export Song as MIDI File");
        QFile midi(file);
        QVERIFY(midi.open(QIODevice::ReadOnly));
        QCOMPARE(midi.read(4), QByteArray("MThd"));
        QVERIFY(suggested.endsWith(".mid"));
        s.clickChord("Am");
        QVERIFY(screen.grab().toImage().save(pictureDir() + "/song-writer-electric-guitar.png"));
    }

    void everyTextOfThePanelIsWholeAtTheDefaultWindowSize() {
        // The tool area of a main window at its default size, with the longest instrument name.
        FretboardWorld world;
        SongScreen s(world, "Electric Guitar");
        auto& screen = *s.screen;
        screen.resize(1184, 640);
        s.settle();
        QCOMPARE(screen.width(), 1184); // the panel's minimum fits
        QCOMPARE(screen.instrumentButton()->text(), QString("Electric Guitar"));
        int checked = 0;
        for (const char* group : {"KEY SELECTION", "MODE SELECTION", "PRIMARY CHORDS FOR SCALE",
                                  "ALTERNATE CHORDS FOR SCALE", "SONG CONTROLS"}) {
            auto* box = screen.findChild<QWidget*>(group);
            QVERIFY2(box, group);
            for (QPushButton* b : box->findChildren<QPushButton*>()) {
                if (!b->isVisible() || b->text().isEmpty()) {
                    continue;
                }
                const int text = b->fontMetrics().horizontalAdvance(b->text());
                const QString what = b->objectName() + " \"" + b->text() + "\"";
                QVERIFY2(text + 8 <= b->width(), qPrintable(what));
                if (auto* degree = b->findChild<QLabel*>("degree")) {
                    // The centred name stays clear of the degree in the corner.
                    QVERIFY2((b->width() + text) / 2 < degree->geometry().left(), qPrintable(what));
                    QVERIFY2(degree->geometry().right() < b->width(), qPrintable(what));
                }
                ++checked;
            }
        }
        QVERIFY(checked >= 20);
        QVERIFY(screen.grab().toImage().save(pictureDir() + "/song-writer-1184.png"));
    }

    void aPatternPlaysOnTheMetronomesBeats() {
        FretboardWorld world;
        SongScreen s(world, "Ukulele");
        s.metronomeOn = true;
        s.screen->playChordSequence("C F G C");
        for (int beat : {1, 3, 2}) {
            world.center.post(notify::kBeat, beat);
            s.settle();
        }
        QCOMPARE(s.screen->model().queuedNotes().size(), std::size_t(2));
        QCOMPARE(s.screen->lastButtonPushed(), std::string("F"));
        s.click("metronomeButton");
        QVERIFY(!s.metronomeOn);
    }

    void aStoreThatCannotSaveSaysSoAndTheSongStaysUnsaved() {
        FretboardWorld world;
        // A folder where the store's file should be: the store cannot open.
        QVERIFY(QDir().mkpath(QString::fromStdString(world.shared->objectStorePath())));
        SongScreen s(world, "Ukulele");
        // Said once, when the screen came in front.
        QVERIFY(s.screen->lastAlert().startsWith("Songs cannot be saved"));
        QCOMPARE(s.screen->findChildren<QMessageBox*>("songAlert").size(), 1);
        s.screen->findChild<QMessageBox*>("songAlert")->close();
        s.click("recordButton");
        s.clickChord("C");
        s.advance(300);
        s.clickChord("G");
        s.click("saveButton");
        QVERIFY(s.screen->lastAlert().startsWith("The song could not be saved"));
        QVERIFY(s.screen->model().currentSongName().empty());
        QVERIFY(s.screen->songNameField()->text().isEmpty());
        QVERIFY(s.screen->model().isChangedSong());
        if (auto* box = s.screen->findChild<QWidget*>("songAlert")) {
            box->close();
        }
    }
};

QTEST_MAIN(SongWriterScreenTest)
#include "SongWriterScreenTest.moc"
