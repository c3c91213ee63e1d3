// The application shell driven as a user would: tools in their tabs, next and previous with
// wrap-around, menu-bar commands, the in-app menu delivering one choice, the desktop life cycle,
// the reset request, auxiliary windows, and pictures of the window for review.

#include "core/MenuController.h"
#include "core/NotificationNames.h"
#include "core/VeltanoSharedData.h"
#include "kit/Theme.h"
#include "platform/ManualMainQueue.h"
#include "platform/PropertyList.h"
#include "platform/QtMainQueue.h"
#include "platform/SettingsFileStore.h"
#include "shell/AppDelegate.h"
#include "shell/HamburgerMenu.h"
#include "shell/MenuBar.h"
#include "shell/RootController.h"
#include "shell/StatusPanel.h"
#include "shell/ToolScreen.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtTest>

using namespace veltano;

namespace {

// The screen registered for every tool in these tests. It shows the tool's name, records each menu
// choice it receives, and answers mayClose from keepOpen while counting how often it was asked.
class TestScreen : public ToolScreen {
public:
    TestScreen(VeltanoSharedData& s, const ToolEntry& tool, QWidget* parent)
        : ToolScreen(s, tool.identifier, tool.name, parent) {
        auto* layout = new QVBoxLayout(this);
        auto* label = new QLabel(tool.name, this);
        label->setAlignment(Qt::AlignCenter);
        label->setFont(Theme::textFont(20));
        layout->addWidget(label);
    }
    // Passes the choice on to the base as well, so lastChoiceId is updated as on a real screen.
    void menuStringItemSelected(const QString& item) override {
        received << item;
        ToolScreen::menuStringItemSelected(item);
    }
    bool mayClose() override {
        ++closeQuestions;
        return !keepOpen;
    }
    QStringList received;
    bool keepOpen = false;
    int closeQuestions = 0;
};

// Registers one factory per tool in ScreenRegistry::tools(), leaving out the identifiers in skip
// so a test can build the shell without some tools. Each lambda captures its tool by value, so
// every factory keeps its own entry after the loop ends.
void registerTools(ScreenRegistry& registry, const QStringList& skip = {}) {
    for (const auto& tool : ScreenRegistry::tools()) {
        if (skip.contains(tool.identifier)) {
            continue;
        }
        registry.registerScreen(tool.identifier,
                                [tool](VeltanoSharedData& s, QWidget* parent) -> ToolScreen* {
                                    return new TestScreen(s, tool, parent);
                                });
    }
}

QStringList tabTexts(const RootController& root) {
    QStringList out;
    for (int i = 0; i < root.tabs()->count(); ++i) {
        out << root.tabs()->tabText(i);
    }
    return out;
}

// Creates the picture folder first. A failed save is recorded as a failure and returns only from
// this helper, so the calling test carries on.
void savePicture(QWidget* w, const QString& name) {
    QDir().mkpath(VELTANO_SCREENSHOT_DIR);
    QVERIFY(w->grab().save(QString(VELTANO_SCREENSHOT_DIR) + "/" + name + ".png"));
}

} // namespace

class ShellTest : public QObject {
    Q_OBJECT
private:
    // A temporary folder that initTestCase sets as VELTANO_HOME; it is removed when the test
    // object is destroyed.
    QTemporaryDir home;
    std::unique_ptr<ScreenRegistry> registry;
    std::unique_ptr<MenuController> menus;
    std::unique_ptr<AppDelegate> delegate;
    QStringList opened;

    // One shared instance serves every test, so store keys survive from test to test. cleanup
    // removes "lastTool" so that one test's last tool does not decide the opening tab of the next.
    VeltanoSharedData& shared() { return VeltanoSharedData::sharedInstance(); }
    KeyValueStore& store() { return shared().settings().store(); }

    // Drops the old delegate before replacing the registry and menu controller it was built with.
    // It then builds a fresh shell, records opened URLs instead of opening them, and requires the
    // main window to connect.
    void start(const QStringList& skip = {}) {
        delegate.reset();
        registry = std::make_unique<ScreenRegistry>();
        registerTools(*registry, skip);
        menus = std::make_unique<MenuController>();
        delegate = std::make_unique<AppDelegate>(shared(), *registry, *menus);
        delegate->setUrlOpener([this](const QUrl& url) { opened << url.toString(); });
        QVERIFY(delegate->connectMainWindow());
    }
    RootController& root() { return *delegate->rootController(); }

    /// The menu choices a screen receives, after the main queue has run.
    QStringList choicesDelivered(TestScreen* screen) {
        // Menu choices reach a screen through the main queue, so the test waits 120 ms and
        // processes events before reading what arrived.
        QTest::qWait(120);
        QCoreApplication::processEvents();
        return screen->received;
    }

private Q_SLOTS:
    // The environment is installed before shared() is first called, and shared() then creates the
    // instance with that environment before the theme is applied.
    void initTestCase() {
        qputenv("VELTANO_HOME", home.path().toUtf8());
        SharedDataEnvironment env = SharedDataEnvironment::standard();
        VeltanoSharedData::installEnvironment(std::move(env));
        shared();
        Theme::apply(*qApp);
    }

    void cleanup() {
        delegate.reset();
        store().remove("lastTool");
    }

    // There are eight tabs. Previous from 0 wraps to 7 and next from 7 wraps to 0. The window
    // title is "Veltano-" plus the tool's name. Right from 0 gives 1, and Left twice gives 0 and
    // then 7. An unknown identifier selects index 0.
    void toolsAppearInTabOrderAndWrapAround() {
        start();
        QCOMPARE(tabTexts(root()), QStringList({"Chords", "Scales", "Song Writer", "Comparison",
                                                "Note Finder", "Fretboard Game", "Canvas", "Jam"}));
        QCOMPARE(root().windowTitle(), QString("Veltano-Chords"));
        root().selectPreviousIndex();
        QCOMPARE(root().selectedIndex(), 7);
        QCOMPARE(root().windowTitle(), QString("Veltano-Jam"));
        root().selectNextIndex();
        QCOMPARE(root().selectedIndex(), 0);
        QTest::keyClick(&root(), Qt::Key_Right);
        QCOMPARE(root().selectedIndex(), 1);
        QTest::keyClick(&root(), Qt::Key_Left);
        QTest::keyClick(&root(), Qt::Key_Left);
        QCOMPARE(root().selectedIndex(), 7);
        root().changeRootViewControllerTo("NoSuchVC");
        QCOMPARE(root().selectedIndex(), 0);
    }

    // With Scales and Song Writer left out, six tabs remain and the later ones move up: Comparison
    // to 1, Jam to 5. getIndexForTitle answers 0 for a tool that is absent.
    void missingToolsAreSkippedAndLaterOnesMoveUp() {
        start({"ScalesVC", "SongWriterVC"});
        QCOMPARE(root().toolCount(), 6);
        QCOMPARE(root().getIndexForTitle("ComparisonVC"), 1);
        root().changeRootViewControllerTo("JamVC");
        QCOMPARE(root().selectedIndex(), 5);
        QCOMPARE(root().getIndexForTitle("ScalesVC"), 0);
    }

    // A second connectMainWindow returns false and keeps the same window. A second buildToolList
    // returns false, and the count stays at 8.
    void secondMainWindowRequestBuildsNothing() {
        start();
        RootController* first = delegate->rootController();
        QVERIFY(!delegate->connectMainWindow());
        QCOMPARE(delegate->rootController(), first);
        QCOMPARE(first->toolCount(), 8);
        QVERIFY(!first->buildToolList());
        QCOMPARE(first->toolCount(), 8);
    }

    // Features values follow this list, not the tab order: 3 is Note Finder and 4 is Comparison,
    // while the tabs show Comparison first. Value 8 is past the end and changes nothing. The
    // string "3" is not a number and is ignored.
    void featuresValuesSelectTools() {
        start();
        const QStringList expected = {"ChordsVC",          "ScalesVC",     "SongWriterVC",
                                      "NoteFinderVC",      "ComparisonVC", "FretboardGameVC",
                                      "FretboardCanvasVC", "JamVC"};
        for (int n = 0; n < 8; ++n) {
            delegate->menuCommand("Features", n);
            QCOMPARE(root().selectedScreen()->identifier(), expected[n]);
        }
        delegate->menuCommand("Features", 8);
        QCOMPARE(root().selectedScreen()->identifier(), QString("JamVC"));
        delegate->menuCommand("Features", QString("3")); // not a number: nothing
        QCOMPARE(root().selectedScreen()->identifier(), QString("JamVC"));
    }

    // The menu bar mirrors the menu model. Setting the root items enables Chord Fingering, hiding
    // and checking reach the actions, and reverseChanges undoes the enabling and the hiding.
    // Unknown Tools index 7 delivers nothing, so Jam receives only the tuner choice.
    void menuBarCommandsCarryShortcutsAndMirrorTheModel() {
        start();
        MenuBar* bar = delegate->menuBar();
        QAction* tuner = bar->commandFor("Tools", "Instrument Tuner");
        QVERIFY(tuner);
        QCOMPARE(tuner->shortcut(), QKeySequence("Ctrl+Shift+T"));
        QCOMPARE(bar->commandFor("Features", "Comparison")->shortcuts(),
                 QList<QKeySequence>({QKeySequence("Ctrl+4"), QKeySequence("Ctrl+Shift+I")}));
        QVERIFY(!bar->commandFor("Fretboard", "Chord Fingering")->isEnabled());
        menus->setMenuData({{"Fretboard Root Items", {"Chord Fingering"}}});
        QVERIFY(bar->commandFor("Fretboard", "Chord Fingering")->isEnabled());
        menus->setHiddenForCategory("Extras", "Fretlight Guitar Config", true);
        QVERIFY(!bar->commandFor("Extras", "Fretlight Guitar Config")->isVisible());
        menus->setCheckedForCategory("Fretboard", "Capo", true);
        QVERIFY(bar->commandFor("Fretboard", "Capo")->isChecked());
        menus->reverseChanges();
        QVERIFY(!bar->commandFor("Fretboard", "Chord Fingering")->isEnabled());
        QVERIFY(bar->commandFor("Extras", "Fretlight Guitar Config")->isVisible());

        bar->commandFor("Features", "Jam")->trigger();
        QCOMPARE(root().selectedScreen()->identifier(), QString("JamVC"));
        auto* jam = static_cast<TestScreen*>(root().selectedScreen());
        tuner->trigger();
        delegate->menuCommand("Tools", 7); // no such command: nothing
        QCOMPARE(choicesDelivered(jam), QStringList({"Instrument Tuner"}));
    }

    // Gathers every platform binding of the standard editing and window keys. No action other than
    // Quit and the toolbar's Help may take any of them. Tool items keep their letters on
    // Ctrl+Shift, and the toolbar tooltip shows the same key in native text.
    void desktopKeysKeepTheirMeaningAndToolsGoByNumber() {
        start();
        root().show();
        QVERIFY(QTest::qWaitForWindowActive(&root()));
        QSet<QKeySequence> standard;
        for (auto key :
             {QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Paste, QKeySequence::Save,
              QKeySequence::Close, QKeySequence::Quit, QKeySequence::Undo, QKeySequence::Redo,
              QKeySequence::Find, QKeySequence::SelectAll, QKeySequence::HelpContents}) {
            for (const QKeySequence& k : QKeySequence::keyBindings(key)) {
                standard.insert(k);
            }
        }
        MenuBar* bar = delegate->menuBar();
        QAction* help = root().toolbar()->findChild<QAction*>("Help");
        for (QAction* action : root().findChildren<QAction*>()) {
            if (action == bar->quitAction() || action == help) {
                continue; // the desktop's own Quit and F1
            }
            for (const QKeySequence& k : action->shortcuts()) {
                QVERIFY2(!standard.contains(k),
                         qPrintable(action->text() + " takes " + k.toString()));
            }
        }
        QCOMPARE(bar->quitAction()->shortcut(), QKeySequence(QKeySequence::Quit));
        QCOMPARE(help->shortcut(), QKeySequence(QKeySequence::HelpContents));
        // Items keep their letters, on Ctrl+Shift; the toolbar says the same keys.
        const struct {
            const char* category;
            const char* item;
            const char* key;
        } letters[] = {{"Tools", "Silence Notes", "Ctrl+Shift+X"},
                       {"Tools", "Metromome", "Ctrl+Shift+M"},
                       {"Tools", "Settings", "Ctrl+Shift+P"},
                       {"Extras", "Instrument List Selection", "Ctrl+Shift+L"},
                       {"Features", "Song Writer", "Ctrl+Shift+W"},
                       {"Features", "Chords", "Ctrl+Shift+C"}};
        for (const auto& l : letters) {
            QVERIFY2(bar->commandFor(l.category, l.item)->shortcuts().contains(QKeySequence(l.key)),
                     l.item);
        }
        QVERIFY(root()
                    .toolbar()
                    ->findChild<QAction*>("Metromome")
                    ->toolTip()
                    .contains(QKeySequence("Ctrl+Shift+M").toString(QKeySequence::NativeText)));

        // Ctrl+1… select the tabs in order.
        for (int i = root().toolCount() - 1; i >= 0; --i) {
            QTest::keyClick(&root(), Qt::Key(Qt::Key_1 + i), Qt::ControlModifier);
            QCOMPARE(root().selectedIndex(), i);
        }
        QTest::keyClick(&root(), Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(root().selectedScreen()->identifier(), QString("ComparisonVC"));

        // In a text field Copy, Cut and Paste edit text and leave the tool where it is.
        auto* field = new QLineEdit("C Am F G", root().selectedScreen());
        // The field belongs to the selected screen and has the focus. Copy, Cut and Paste must act
        // on its text, and Ctrl+W and Ctrl+S must neither switch the tool nor hide the window.
        field->show();
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("C Am F G"));
        QTest::keyClick(field, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(field->text(), QString());
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(field->text(), QString("C Am F G"));
        QTest::keyClick(field, Qt::Key_W, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(root().selectedScreen()->identifier(), QString("ComparisonVC"));
        QVERIFY(root().isVisible());
    }

    // With Scales left out, its Features item is hidden and the numbers close up: Song Writer
    // takes Ctrl+2 and Jam Ctrl+7, and Song Writer selects tab 1.
    void toolNumbersFollowTheTabsThatExist() {
        start({"ScalesVC"});
        MenuBar* bar = delegate->menuBar();
        QVERIFY(!bar->commandFor("Features", "Scales")->isVisible());
        QCOMPARE(bar->commandFor("Features", "Song Writer")->shortcut(), QKeySequence("Ctrl+2"));
        QCOMPARE(bar->commandFor("Features", "Jam")->shortcut(), QKeySequence("Ctrl+7"));
        bar->commandFor("Features", "Song Writer")->trigger();
        QCOMPARE(root().selectedIndex(), 1);
    }

    // Quit is the last item of File and About the last of Help. The About box names the version.
    // The geometry key is removed before Quit so that the check shows Quit writing it anew.
    void quitAndAbout() {
        start();
        root().show();
        MenuBar* bar = delegate->menuBar();
        QCOMPARE(bar->findChild<QMenu*>("File")->actions().last(), bar->quitAction());
        QCOMPARE(bar->findChild<QMenu*>("Help")->actions().last(), bar->aboutAction());
        bar->aboutAction()->trigger();
        auto* about = root().findChild<QMessageBox*>("AboutVeltano");
        QVERIFY(about && about->isVisible());
        QVERIFY(about->text().contains(VELTANO_VERSION_TEXT));
        about->close();
        root().resize(1010, 640);
        store().remove("mainWindowGeometry");
        bar->quitAction()->trigger();
        QVERIFY(!root().isVisible());
        QVERIFY(store().hasKey("mainWindowGeometry")); // the window is saved on the way out
    }

    // The first Quit meets a screen that answers false, so the window stays. The second is allowed
    // and hides it. Each Quit asks the screen once.
    void aScreenWithWorkNotSavedKeepsTheApplicationOpen() {
        start();
        root().show();
        auto* songs =
            static_cast<TestScreen*>(root().screenAt(root().getIndexForTitle("SongWriterVC")));
        QVERIFY(songs);
        songs->keepOpen = true; // the user answered Cancel
        delegate->menuBar()->quitAction()->trigger();
        QCoreApplication::processEvents();
        QVERIFY(root().isVisible());
        QCOMPARE(songs->closeQuestions, 1);
        songs->keepOpen = false; // now Save or Discard
        delegate->menuBar()->quitAction()->trigger();
        QVERIFY(!root().isVisible());
        QCOMPARE(songs->closeQuestions, 2);
    }

    // The in-app menu opens with Help and three closed sections. Opening section 2 shows its first
    // three items. The expected height is 85 + 50 + 150 + 120 + 30 = 435 pixels. Only the first of
    // two quick choices is delivered, the selection is then cleared, and an empty choice delivers
    // nothing.
    void inAppMenuShowsTheSharedSectionsAndDeliversOneChoice() {
        start();
        auto* chords = static_cast<TestScreen*>(root().selectedScreen());
        root().show();
        HamburgerMenu* menu = delegate->hamburgerMenu();
        QTest::mouseClick(root().menuButton(), Qt::LeftButton);
        QVERIFY(menu->isVisible());
        QCOMPARE(menu->visibleRows(), QStringList({"Help", "[Tools]", "[Fretboard]", "[Extras]"}));
        menu->toggleSection(2);
        QVERIFY(menu->isSectionOpen(2));
        QCOMPARE(menu->visibleRows().mid(3, 3),
                 QStringList({"Fretboard Notes", "String Tuning", "Capo"}));
        QCOMPARE(menu->preferredSize().width(), 400);
        QCOMPARE(menu->preferredSize().height(), 85 + 50 + 3 * 50 + 3 * 40 + 3 * 10);
        savePicture(menu, "in-app-menu");

        menu->choose("Capo");
        menu->choose("String Tuning"); // the first choice is already on its way
        QVERIFY(!menu->isVisible());
        QCOMPARE(choicesDelivered(chords), QStringList({"Capo"}));
        QVERIFY(menu->selection().isEmpty());
        menu->choose("");
        QCOMPARE(choicesDelivered(chords), QStringList({"Capo"}));
    }

    // RootController::showItem is static and reaches only the selected screen: Settings goes to
    // Chords, and Scale Table goes to Scales once tab 1 is selected. Each delivery carries its own
    // choice identifier.
    void menuChoicesReachOnlyTheScreenOnShow() {
        start();
        auto* chords = static_cast<TestScreen*>(root().screenAt(0));
        auto* scales = static_cast<TestScreen*>(root().screenAt(1));
        RootController::showItem("Settings");
        QCOMPARE(choicesDelivered(chords), QStringList({"Settings"}));
        root().setVCFromIndex(1);
        RootController::showItem("Scale Table");
        QCOMPARE(choicesDelivered(scales), QStringList({"Scale Table"}));
        QCOMPARE(chords->received, QStringList({"Settings"}));
        QVERIFY(chords->lastChoiceId() != scales->lastChoiceId());
    }

    // Losing focus does not count as going to the background. Minimising does: it posts one
    // background notification and turns showUnplayableChords off. Restoring posts one foreground
    // notification. The minimisedChanged signal is emitted by hand after showMinimized.
    void lifeCycleFollowsMinimisingNotFocus() {
        start();
        int background = 0;
        int foreground = 0;
        auto b = shared().notifications().addObserver(notify::kEnterBackground,
                                                      [&](const Notification&) { ++background; });
        auto f = shared().notifications().addObserver(notify::kEnterForeground,
                                                      [&](const Notification&) { ++foreground; });
        shared().settings().setShowUnplayableChords(true);
        QVERIFY(delegate->isActive());
        Q_EMIT qApp->applicationStateChanged(Qt::ApplicationInactive); // focus elsewhere
        QVERIFY(delegate->isActive());
        QCOMPARE(background, 0);
        QVERIFY(shared().settings().showUnplayableChords());

        root().showMinimized();
        QCoreApplication::processEvents();
        Q_EMIT root().minimizedChanged(true);
        QVERIFY(!delegate->isActive());
        QCOMPARE(background, 1);
        QVERIFY(!shared().settings().showUnplayableChords());
        Q_EMIT root().minimizedChanged(false);
        QVERIFY(delegate->isActive());
        QCOMPARE(foreground, 1);
        QCOMPARE(background, 1);
    }

    // Starting counts a session and records FirstOpen and the version. With RESET_APP_KEY set,
    // resign then activate clears other keys such as "key", clears the flag itself, and starts the
    // session count again at 1.
    void activationCountsSessionsAndHonoursTheResetRequest() {
        start();
        const auto sessions = store().integerValue("AppSessionCount");
        QVERIFY(sessions >= 1);
        QVERIFY(store().hasKey("FirstOpen"));
        QCOMPARE(QString::fromStdString(*store().stringValue("version_preference")),
                 QString(VELTANO_VERSION_TEXT));
        store().setString("key", "E♭");
        store().setBool("RESET_APP_KEY", true);
        delegate->sceneWillResignActive();
        delegate->sceneDidBecomeActive();
        QVERIFY(!store().hasKey("key"));
        QVERIFY(!store().boolValue("RESET_APP_KEY"));
        QCOMPARE(store().integerValue("AppSessionCount"), 1);
    }

    // Quit saves the size and tool, and the next start restores 900×600 and Jam. With the reset
    // flag set, the next start clears it and opens at 1200×760 on tab 0. A Quit then saves that
    // fresh state, so the start after it shows the same.
    void aResetRequestStartsTheWindowAfresh() {
        start();
        root().show();
        root().resize(900, 600);
        root().changeRootViewControllerTo("JamVC");
        delegate->menuBar()->quitAction()->trigger(); // saves the window on the way out
        start();
        QCOMPARE(root().size(), QSize(900, 600)); // as it was left
        QCOMPARE(root().selectedScreen()->identifier(), QString("JamVC"));
        delegate.reset();

        store().setBool("RESET_APP_KEY", true);
        start();
        QVERIFY(!store().boolValue("RESET_APP_KEY"));
        QCOMPARE(root().size(), QSize(1200, 760));
        QCOMPARE(root().selectedIndex(), 0);
        delegate->menuBar()->quitAction()->trigger();
        start();
        QCOMPARE(root().size(), QSize(1200, 760)); // the fresh window was what got saved
        QCOMPARE(root().selectedIndex(), 0);
    }

    // Only the delegate is dropped; the chosen tool stays in the store under "lastTool" and is
    // selected again on the next start.
    void lastToolComesBackAfterARestart() {
        start();
        root().changeRootViewControllerTo("NoteFinderVC");
        delegate.reset(); // the window is gone; the choice stays
        start();
        QCOMPARE(root().selectedScreen()->identifier(), QString("NoteFinderVC"));
    }

    // The toolbar button's check mark follows the kMetronomeRunningChanged notification alone.
    // Triggering the button opens the metronome but leaves the mark as the last notification set
    // it.
    void theMetronomeButtonIsLitOnlyWhileTheMetronomePlays() {
        start();
        QAction* button = root().toolbar()->findChild<QAction*>("Metromome");
        QVERIFY(button);
        QVERIFY(!button->isChecked());
        shared().notifications().post(notify::kMetronomeRunningChanged, true);
        QVERIFY(button->isChecked());
        button->trigger(); // opening the metronome does not change what the light says
        QVERIFY(button->isChecked());
        shared().notifications().post(notify::kMetronomeRunningChanged, false);
        QVERIFY(!button->isChecked());
        button->trigger();
        QVERIFY(!button->isChecked());
        QCoreApplication::processEvents(); // the two menu choices reach the screen now
    }

    // No content is registered for the tuner, so show answers false. The metronome window is made
    // once and shown again while open. metronomeShowing turns false when it closes, and a later
    // show gives a window again.
    void auxiliaryWindowsOpenOnceAndReopen() {
        start();
        AuxiliaryWindows& aux = delegate->auxiliaryWindows();
        QVERIFY(!aux.show(AuxiliaryWindows::Kind::InstrumentTuner)); // nothing provides it yet
        aux.registerContent(AuxiliaryWindows::Kind::Metronome,
                            [](QWidget* parent) { return new QLabel("tick", parent); });
        QVERIFY(aux.showForItem("Metromome"));
        QWidget* first = aux.window(AuxiliaryWindows::Kind::Metronome);
        QVERIFY(first);
        QCOMPARE(first->windowTitle(), QString("Metronome"));
        QVERIFY(AppDelegate::metronomeShowing());
        QVERIFY(aux.show(AuxiliaryWindows::Kind::Metronome));
        QCOMPARE(aux.window(AuxiliaryWindows::Kind::Metronome), first);
        first->close();
        QVERIFY(!AppDelegate::metronomeShowing());
        QVERIFY(aux.show(AuxiliaryWindows::Kind::Metronome));
        QVERIFY(aux.window(AuxiliaryWindows::Kind::Metronome) != nullptr);
    }

    // helpAnchor removes spaces and the punctuation in this string, for example "Chord Detective"
    // becomes "ChordDetective". Of the two actions, only Contact Us reaches the URL opener, as a
    // mailto address with the subject Veltano.
    void helpActionsAndAnchors() {
        start();
        QCOMPARE(AppDelegate::helpAnchor("Chord Detective"), QString("ChordDetective"));
        QCOMPARE(AppDelegate::helpAnchor("a;b/c?d:e@f&g=h+i$j,k l"), QString("abcdefghijkl"));
        delegate->helpAction("Contact Us");
        delegate->helpAction("Rate Veltano");
        QCOMPARE(opened.size(), 1);
        QVERIFY(opened[0].startsWith("mailto:"));
        QVERIFY(opened[0].contains("subject=Veltano"));
        QStringList shown;
        delegate->setHelpPresenter([&](const QString& page) { shown << page; });
        delegate->helpAction("../../../etc/passwd"); // never leaves the help folder
        // A name made of parent-folder steps either shows nothing or shows the Overview page.
        QVERIFY(shown.isEmpty() || shown.last() == "Overview");
    }

    // Every Help menu topic opens its own page, and the manual opens one page that must exist. For
    // each tool, both F1 and the in-app Help row show the tool's context page, so the page is
    // shown twice and one choice is delivered. The pages named by popovers and both base folders
    // must exist.
    void everyHelpPageTheApplicationNamesExists() {
        start();
        QStringList shown;
        delegate->setHelpPresenter([&](const QString& page) { shown << page; });
        auto opens = [&](const QString& page) {
            QVERIFY2(QFileInfo(delegate->helpPageFile(page)).isFile(), qPrintable(page));
        };
        // The topics of the Help menu each open their own page, not the overview in their place.
        for (const auto& topic : MenuController::helpTopics()) {
            const QString page = QString::fromStdString(topic);
            shown.clear();
            delegate->helpAction(page);
            QCOMPARE(shown, QStringList{page});
            opens(page);
        }
        shown.clear();
        delegate->helpAction("Veltano Manual");
        QCOMPARE(shown.size(), 1);
        opens(shown.first());
        // Each tool's own page, from F1 and from the Help row of the in-app menu.
        root().show();
        QVERIFY(QTest::qWaitForWindowActive(&root()));
        for (int i = 0; i < root().toolCount(); ++i) {
            root().setVCFromIndex(i);
            const QString context = root().selectedScreen()->context();
            shown.clear();
            QTest::keyClick(&root(), Qt::Key_F1);
            QCOMPARE(shown, QStringList{context});
            RootController::showItem("Help");
            QCOMPARE((choicesDelivered(static_cast<TestScreen*>(root().selectedScreen())).size()),
                     1);
            QCOMPARE(shown, QStringList({context, context}));
            opens(context);
        }
        // The pages that popovers name.
        for (const char* page :
             {"Overview", "Settings", "tuning", "bluetooth", "gameOptions", "midiTrack", "openFile",
              "Instrument Tuner", "Instrument Selection"}) {
            opens(page);
        }
        QVERIFY(QFileInfo(QUrl(delegate->baseLocalURLString()).toLocalFile()).isDir());
        QVERIFY(QFileInfo(QUrl(delegate->baseLocalURLHelpBook()).toLocalFile()).isDir());
    }

    // A missing page is reported in a message box that names it, and the presenter is not called.
    // sendPostedEvents on DeferredDelete removes a box already scheduled for deletion before
    // findChild looks again. The book path is put back before the check, so later tests find their
    // pages.
    void aMissingHelpPageIsReported() {
        start();
        QStringList shown;
        delegate->setHelpPresenter([&](const QString& page) { shown << page; });
        auto reported = [&](const QString& page) {
            auto* box = root().findChild<QMessageBox*>("HelpPageMissing");
            QVERIFY(box);
            QVERIFY(box->isVisible());
            QVERIFY2(box->text().contains(page), qPrintable(box->text()));
            box->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        };
        delegate->showHelpPage("No Such Page");
        reported("No Such Page");
        // Without the help book every topic is reported, the overview included.
        const std::string book = shared().tables().getHelpPath("HELP_BOOK_NAME");
        shared().tables().setHelpPath("HELP_BOOK_NAME", "Missing.help");
        delegate->helpAction("Chords");
        shared().tables().setHelpPath("HELP_BOOK_NAME", book);
        reported("Chords");
        QVERIFY(shown.isEmpty());
    }

    // Draws a disabled item and reads the gray levels of its row. A pixel at least 30 levels above
    // the row's background shows that the words are drawn. No pixel more than 6 levels above the
    // disabled text colour shows that there is no lighter highlight. The check assumes the theme
    // draws text lighter than the menu background.
    void disabledMenuItemsReadAsPlainDimmedText() {
        QMenu menu;
        QAction* off = menu.addAction("Open Song List");
        off->setEnabled(false);
        menu.addAction("Settings");
        menu.resize(menu.sizeHint());
        const QImage picture = menu.grab().toImage();
        const QRect row = menu.actionGeometry(off);
        const int text = qGray(menu.palette().color(QPalette::Disabled, QPalette::Text).rgb());
        const int background = qGray(picture.pixel(row.left() + 1, row.top() + 1));
        int brightest = 0;
        for (int y = row.top(); y <= row.bottom(); ++y) {
            for (int x = row.left(); x <= row.right(); ++x) {
                brightest = std::max(brightest, qGray(picture.pixel(x, y)));
            }
        }
        // The words are there, and nothing of them is lighter than the dimmed text: no etched
        // highlight beside them.
        QVERIFY2(brightest > background + 30, qPrintable(QString::number(brightest)));
        QVERIFY2(brightest <= text + 6, qPrintable(QString("%1 > %2").arg(brightest).arg(text)));
        savePicture(&menu, "disabled-menu-item");
    }

    // Sets the audio output text on the status panel before waiting for the window to be exposed,
    // so the picture shows it.
    void pictureOfTheMainWindow() {
        start();
        root().resize(1200, 760);
        root().show();
        root().statusPanel()->setAudioOutput("no audio device");
        QVERIFY(QTest::qWaitForWindowExposed(&root()));
        savePicture(&root(), "main-window");
    }
};

// Creates the application and runs every private slot as a test, with cleanup after each one.
QTEST_MAIN(ShellTest)
#include "ShellTest.moc"
