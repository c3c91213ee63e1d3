/*
 * Runs the main window. The tool screens sit in a QTabWidget, with a shared toolbar above and a
 * status panel below, and the window registers itself as the process-wide current root that the
 * static showItem posts through. buildToolList makes the screens once from the registry, records
 * each identifier's tab index and selects the first tab. Every later tab change goes through
 * onCurrentChanged: it tells the old screen it will disappear and the new one it will appear, then
 * updates the title and emits toolChanged. Help pages, the in-app menu and item requests are
 * passed to callbacks the owner sets.
 */
#include "shell/RootController.h"
#include "core/NotificationNames.h"

#include "core/VeltanoSharedData.h"
#include "kit/IconCache.h"
#include "shell/MenuBar.h"
#include "shell/StatusPanel.h"
#include "shell/ToolScreen.h"

#include <QAction>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QUuid>

namespace veltano {

namespace {
// The most recently constructed root. The destructor clears it only if the window being destroyed
// is still the current one.
RootController* gCurrent = nullptr;
}

RootController::RootController(VeltanoSharedData& shared, const ScreenRegistry& registry,
                               QWidget* parent)
    : QMainWindow(parent), shared_(shared), registry_(registry) {
    // Set before the toolbar is built, because its buttons reach the window through the static
    // showItem and current().
    gCurrent = this;
    setObjectName("RootController");
    setWindowIcon(IconCache::icon("veltano"));
    tabs_ = new QTabWidget(this);
    tabs_->setDocumentMode(true);
    tabs_->setIconSize(QSize(24, 24));
    tabs_->tabBar()->setExpanding(false);
    tabs_->setFocusPolicy(Qt::NoFocus);
    setCentralWidget(tabs_);
    makeToolbar();
    status_ = new StatusPanel(shared_.notifications(), this);
    setStatusBar(status_);
    // Connected only after the widgets exist. buildToolList blocks this signal while adding tabs
    // and calls onCurrentChanged itself.
    connect(tabs_, &QTabWidget::currentChanged, this, &RootController::onCurrentChanged);
    setMinimumSize(800, 520);
    // Sets the first title from the shared context, before any tool is shown.
    setSceneTitle();
}

RootController::~RootController() {
    // Tabs removed while the window is torn down must not count as tool changes.
    disconnect(tabs_, nullptr, this, nullptr);
    // The shown screen gets a last screenWillDisappear, so every screenWillAppear it received is
    // paired with a disappear.
    if (shown_) {
        shown_->screenWillDisappear();
    }
    if (gCurrent == this) {
        gCurrent = nullptr;
    }
}

RootController* RootController::current() {
    return gCurrent;
}

void RootController::makeToolbar() {
    toolbar_ = addToolBar(tr("Tools"));
    toolbar_->setObjectName("SharedToolbar");
    toolbar_->setMovable(false);
    toolbar_->setIconSize(QSize(24, 24));
    toolbar_->setToolButtonStyle(Qt::ToolButtonIconOnly);

    menuButton_ = new QToolButton(toolbar_);
    menuButton_->setIcon(IconCache::icon("menu"));
    menuButton_->setToolTip(tr("Menu"));
    menuButton_->setObjectName("menuButton");
    toolbar_->addWidget(menuButton_);
    // The menu button does nothing until setMenuPresenter has been called. The presenter is given
    // the button as the anchor for the in-app menu.
    connect(menuButton_, &QToolButton::clicked, this, [this] {
        if (menuPresenter_) {
            menuPresenter_(menuButton_);
        }
    });

    // One toolbar button: the menu category and item it stands for, its icon name, and an
    // untranslated tooltip that is translated with tr at use.
    struct Button {
        const char* category;
        const char* item;
        const char* icon;
        const char* tip;
    };
    // The shortcuts belong to the menu bar; the tooltips say them so they can be learnt here.
    const Button buttons[] = {
        {"Extras", "Instrument List Selection", "instrument", QT_TR_NOOP("Choose the instrument")},
        {"Fretboard", "Capo", "CapoIcon", QT_TR_NOOP("Place or remove the capo")},
        {"Tools", "Instrument Tuner", "InstrumentTuner", QT_TR_NOOP("Tune your instrument")},
        {"Tools", "Metromome", "metronomeIcon", QT_TR_NOOP("Metronome")},
        {"Tools", "Settings", "SettingsIcon", QT_TR_NOOP("Settings")},
    };
    // Each tooltip gets the menu bar's Ctrl+Shift key for its item, in the platform's notation in
    // parentheses, when that item has a letter. Items without a letter show the plain tip.
    for (const auto& b : buttons) {
        QAction* action = toolbar_->addAction(IconCache::icon(b.icon), tr(b.tip));
        action->setObjectName(QString::fromLatin1(b.item));
        const QString item = QString::fromLatin1(b.item);
        const QKeySequence shortcut =
            MenuBar::letterShortcut(QString::fromLatin1(b.category), item);
        action->setToolTip(
            shortcut.isEmpty()
                ? tr(b.tip)
                : QString("%1 (%2)").arg(tr(b.tip), shortcut.toString(QKeySequence::NativeText)));
        // The button does not call the screen directly: showItem posts a notification through the
        // current root, the same path menu choices take.
        connect(action, &QAction::triggered, this, [item] { showItem(item); });
        // Compared against the spelling used in the table above, "Metromome", so the two must stay
        // identical.
        if (item == QLatin1String("Metromome")) {
            metronomeAction_ = action;
            action->setCheckable(true);
            // The button opens the metronome; only the metronome's playing lights it.
            connect(action, &QAction::triggered, this,
                    [this] { metronomeAction_->setChecked(metronomePlaying_); });
            // The observer may fire after the window is gone, so it holds a QPointer and does
            // nothing once that is null. The pointer form of any_cast gives null for a non-bool
            // object, and such notifications are ignored.
            QPointer<RootController> self(this);
            metronomeToken_ = shared_.notifications().addObserver(
                notify::kMetronomeRunningChanged, [self](const Notification& n) {
                    const auto* playing = std::any_cast<bool>(&n.object);
                    if (self && playing && self->metronomeAction_) {
                        self->metronomePlaying_ = *playing;
                        self->metronomeAction_->setChecked(*playing);
                    }
                });
        }
    }
    // The expanding spacer pushes the help button to the far end of the toolbar.
    auto* spacer = new QWidget(toolbar_);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolbar_->addWidget(spacer);
    QAction* help = toolbar_->addAction(IconCache::icon("help"), tr("Help"));
    help->setObjectName("Help");
    help->setToolTip(tr("Help on this tool (F1)"));
    // HelpContents is the platform's standard help key, F1 on most desktops.
    help->setShortcut(QKeySequence::HelpContents);
    connect(help, &QAction::triggered, this, &RootController::showHelp);
}

// A second call returns false and leaves the tabs alone. The index recorded for each tool is the
// tab count before its tab is added, so it matches the real position when earlier tools were
// skipped. Example: if Scales has no factory, Song Writer is recorded as 1.
bool RootController::buildToolList() {
    if (built_) {
        return false;
    }
    built_ = true;
    for (const auto& tool : ScreenRegistry::tools()) {
        ToolScreen* screen = registry_.make(tool.identifier, shared_, tabs_);
        if (!screen) {
            continue; // not part of this build: the later tools move up
        }
        setIndexForTitle(tool.identifier, tabs_->count());
        connect(screen, &ToolScreen::helpRequested, this, &RootController::presentHelp);
        connect(screen, &ToolScreen::itemRequested, this, [this](const QString& item) {
            if (itemHandler_) {
                itemHandler_(item);
            }
        });
        // Adding the first tab to an empty QTabWidget makes it current and would emit
        // currentChanged. The blocker stops that, so the first screen appears only once, through
        // the explicit call below.
        const QSignalBlocker block(tabs_);
        tabs_->addTab(screen, IconCache::icon(tool.iconName), tr(tool.name.toUtf8().constData()));
    }
    if (tabs_->count() > 0) {
        tabs_->setCurrentIndex(0);
        // Called by hand because setCurrentIndex(0) emits nothing when tab 0 is already current,
        // and the signal was blocked while the tab was added.
        onCurrentChanged(0);
    }
    return true;
}

int RootController::toolCount() const {
    return tabs_->count();
}

// Asks the screens in tab order and stops at the first one that refuses. Widgets that are not
// ToolScreens are skipped.
bool RootController::mayClose() {
    for (int i = 0; i < toolCount(); ++i) {
        ToolScreen* screen = screenAt(i);
        if (screen && !screen->mayClose()) {
            return false;
        }
    }
    return true;
}

// Returns null for an index out of range, where widget() gives null, and for a tab that is not a
// ToolScreen.
ToolScreen* RootController::screenAt(int index) const {
    return qobject_cast<ToolScreen*>(tabs_->widget(index));
}

ToolScreen* RootController::selectedScreen() const {
    return screenAt(tabs_->currentIndex());
}

int RootController::selectedIndex() const {
    return tabs_->currentIndex();
}

// Returns early when the screen has not changed, so a repeated signal for the same tab never sends
// a second appear. The title is set before toolChanged, so listeners see the new title.
void RootController::onCurrentChanged(int index) {
    ToolScreen* next = screenAt(index);
    if (next == shown_) {
        return;
    }
    if (shown_) {
        shown_->screenWillDisappear();
    }
    shown_ = next;
    if (next) {
        next->screenWillAppear();
    }
    setSceneTitle();
    Q_EMIT toolChanged(index);
}

void RootController::setSceneTitle() {
    // The title is "Veltano-" followed by the shared context, so a context of "Chords" gives
    // "Veltano-Chords".
    setWindowTitle(QStringLiteral("Veltano-") + QString::fromStdString(shared_.context()));
}

// An index out of range is ignored, but the title is still refreshed from the shared context.
void RootController::setVCFromIndex(int index) {
    if (index >= 0 && index < tabs_->count()) {
        tabs_->setCurrentIndex(index);
    }
    setSceneTitle();
}

void RootController::selectTabBarView(int index) {
    if (index != tabs_->currentIndex()) {
        setVCFromIndex(index);
    }
}

void RootController::selectNextIndex() {
    const int n = tabs_->count();
    if (n > 0) {
        // Wraps around: with 8 tabs, moving forward from 7 goes to 0.
        setVCFromIndex((tabs_->currentIndex() + 1) % n);
    }
}

void RootController::selectPreviousIndex() {
    const int n = tabs_->count();
    if (n > 0) {
        // Adding n keeps the left operand non-negative before the modulo: from 0 with 8 tabs, (0 -
        // 1 + 8) % 8 = 7.
        setVCFromIndex((tabs_->currentIndex() - 1 + n) % n);
    }
}

// An unknown identifier maps to 0, so changeRootViewControllerTo with a name that was never
// recorded selects the first tab.
int RootController::getIndexForTitle(const QString& identifier) const {
    return vcIndex_.value(identifier, 0);
}

void RootController::setIndexForTitle(const QString& identifier, int index) {
    vcIndex_.insert(identifier, index);
}

void RootController::changeRootViewControllerTo(const QString& identifier) {
    selectTabBarView(getIndexForTitle(identifier));
    setSceneTitle();
}

void RootController::selectMenuItem(const QString& item) {
    if (ToolScreen* screen = selectedScreen()) {
        screen->menuStringItemSelected(item);
    }
}

void RootController::presentHelp(const QString& page) {
    if (helpPresenter_) {
        helpPresenter_(page);
    }
}

void RootController::showHelp() {
    if (ToolScreen* screen = selectedScreen()) {
        screen->showHelp();
    } else {
        presentHelp("Overview");
    }
}

void RootController::showHelpForItem(const QString& item) {
    if (ToolScreen* screen = selectedScreen()) {
        screen->showHelpForItem(item);
    } else {
        presentHelp(item);
    }
}

// Static so toolbar lambdas and other callers need no instance. Nothing happens without a current
// root or with an empty item. The notification carries the item as its object and a fresh UUID
// under "id", so two posts of the same item can be told apart.
void RootController::showItem(const QString& item) {
    RootController* root = current();
    if (!root || item.isEmpty()) {
        return;
    }
    VeltanoSharedData& shared = root->shared_;
    Notification n{notify::kHamburgerTapped,
                   item.toStdString(),
                   {{"id", QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString()}}};
    shared.notifications().postOn(shared.queueMain(), std::move(n));
}

// exec blocks until the box is dismissed, and only then are unused shared resources cleared.
void RootController::didReceiveMemoryWarning() {
    QMessageBox box(QMessageBox::Warning, tr("Memory Low"),
                    tr("Please consider closing unused applications."), QMessageBox::NoButton,
                    this);
    box.addButton(tr("Ok"), QMessageBox::AcceptRole);
    box.exec();
    shared_.clearUnused();
}

void RootController::keyPressEvent(QKeyEvent* event) {
    // Arrow keys nobody else wanted switch tools.
    if (event->modifiers() == Qt::NoModifier && event->key() == Qt::Key_Right) {
        selectNextIndex();
        return;
    }
    if (event->modifiers() == Qt::NoModifier && event->key() == Qt::Key_Left) {
        selectPreviousIndex();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void RootController::changeEvent(QEvent* event) {
    if (event->type() == QEvent::WindowStateChange) {
        // Emitted on every window state change, maximizing included, with the current minimized
        // state, so listeners may get the same value twice.
        Q_EMIT minimizedChanged(isMinimized());
    }
    QMainWindow::changeEvent(event);
}

} // namespace veltano
