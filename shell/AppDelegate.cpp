/*
 * Runs the application shell: it builds the single main window with its hamburger menu and menu
 * bar, turns desktop window and application states into active/inactive and foreground/background
 * steps, routes menu-bar commands, and finds and shows help pages. A process-wide pointer to the
 * latest delegate backs the static accessors. The settings store is shared state throughout,
 * holding the launch keys, window geometry, last tool, reset flag, first-open time and session
 * count. connectMainWindow is the single entry that builds and shows the window; it restores the
 * saved window state, then runs the first activation.
 */
#include "shell/AppDelegate.h"
#include "core/NotificationNames.h"

#include "core/MenuController.h"
#include "core/Services.h"
#include "core/VeltanoSharedData.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/PropertyList.h"
#include "shell/HamburgerMenu.h"
#include "shell/MenuBar.h"
#include "shell/RootController.h"
#include "shell/ToolScreen.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QUrl>
#include <QUrlQuery>

#ifndef VELTANO_VERSION
#define VELTANO_VERSION ""
#endif
#ifndef VELTANO_BUILD
#define VELTANO_BUILD ""
#endif

namespace veltano {

namespace {
// Each constructor sets this and only that delegate's destructor clears it, so it names the most
// recently constructed delegate until that one is destroyed, and is null afterwards.
AppDelegate* gCurrent = nullptr;
// Used when no saved geometry exists or it fails to restore, and whenever the window is reset to
// its defaults.
const QSize kDefaultWindowSize(1200, 760);
} // namespace

// The default opener hands links to the desktop's services; setUrlOpener can replace it. State
// changes are followed only when the running application is a QGuiApplication, the class that has
// that signal.
AppDelegate::AppDelegate(VeltanoSharedData& shared, ScreenRegistry& registry, MenuController& menus,
                         QObject* parent)
    : QObject(parent), shared_(shared), registry_(registry), menus_(menus) {
    gCurrent = this;
    urlOpener_ = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this,
                &AppDelegate::applicationStateChanged);
    }
}

// The root window has no parent, so it is deleted here, taking the hamburger menu and menu bar
// parented to it; the filter and connections go first so nothing sent during teardown reaches this
// delegate. A null QPointer skips all of it.
AppDelegate::~AppDelegate() {
    if (root_) {
        root_->removeEventFilter(this);
        disconnect(root_, nullptr, this, nullptr);
        delete root_.data();
    }
    if (gCurrent == this) {
        gCurrent = nullptr;
    }
}

AppDelegate* AppDelegate::current() {
    return gCurrent;
}

RootController* AppDelegate::rootController() const {
    return root_;
}
HamburgerMenu* AppDelegate::hamburgerMenu() const {
    return hamburger_;
}
MenuBar* AppDelegate::menuBar() const {
    return menuBar_;
}

// Registers, in one call, the DefaultValue of each PreferenceSpecifiers entry under its Key, e.g.
// {Key: "x", DefaultValue: true} gives x = true; entries without a string Key or with a null
// default are skipped. A missing file registers nothing, and a file without the array registers an
// empty set.
void AppDelegate::registerSettingsDefaults(KeyValueStore& store, const QString& rootPlistPath) {
    const auto root = PropertyList::fromFile(rootPlistPath.toStdString());
    if (!root) {
        qCWarning(lcCore) << "settings page defaults missing:" << rootPlistPath;
        return;
    }
    Dict defaults;
    if (const auto* list = (*root)["PreferenceSpecifiers"].arrayPtr()) {
        for (const auto& entry : *list) {
            const Value& key = entry["Key"];
            const Value& value = entry["DefaultValue"];
            if (key.isString() && !value.isNull()) {
                defaults.set(key.toString(), value);
            }
        }
    }
    store.registerDefaults(defaults);
}

bool AppDelegate::willFinishLaunching() {
    KeyValueStore& store = shared_.settings().store();
    store.setBool("NSQuitAlwaysKeepsWindows", false);
    store.synchronize();
    return true;
}

// The flag is set before anything is built, so any later call returns false at once.
bool AppDelegate::connectMainWindow() {
    if (mainWindowConnected_) {
        return false; // one main window
    }
    mainWindowConnected_ = true;
    root_ = new RootController(shared_, registry_);
    hamburger_ = new HamburgerMenu(menus_, root_);
    menuBar_ = new MenuBar(
        menus_, [this](const QString& c, const QVariant& v) { menuCommand(c, v); }, root_);
    root_->setMenuBar(menuBar_);
    root_->setMenuPresenter([this](QWidget* anchor) { hamburger_->popupAt(anchor); });
    root_->setHelpPresenter([this](const QString& page) { showHelpPage(page); });
    root_->setItemHandler([this](const QString& item) { return aux_.showForItem(item); });
    root_->installEventFilter(this);
    connect(root_, &RootController::minimizedChanged, this, &AppDelegate::windowMinimizedChanged);
    // The tool list must exist before numberTools; its lookup maps a tool's context name to its
    // index in root_'s list, or -1 when no screen has that context.
    root_->buildToolList();
    menuBar_->numberTools([this](const QString& toolName) {
        for (int i = 0; i < root_->toolCount(); ++i) {
            if (root_->screenAt(i)->context() == toolName) {
                return i;
            }
        }
        return -1;
    });
    // Quit from the menu goes through the window's close, so the unsaved-work check and state
    // saving in eventFilter run for it too.
    connect(menuBar_, &MenuBar::quitRequested, root_, &QWidget::close);
    connect(menuBar_, &MenuBar::aboutRequested, this, &AppDelegate::showAbout);
    // The restore comes before the toolChanged connection, so switching to the saved tool here
    // writes nothing back.
    restoreWindowState();
    connect(root_, &RootController::toolChanged, this, [this] { saveWindowState(); });
    root_->show();
    root_->activateWindow();
    // Both flags are still false, so only sceneDidBecomeActive runs; it also completes a pending
    // reset.
    becomeActive();
    return true;
}

// ---- Life cycle ----

void AppDelegate::applicationStateChanged(Qt::ApplicationState state) {
    // Active resumes only when a window exists and is not minimised; hidden and suspended both
    // resign and enter the background.
    switch (state) {
    case Qt::ApplicationActive:
        if (root_ && !root_->isMinimized()) {
            becomeActive();
        }
        break;
    case Qt::ApplicationHidden:
    case Qt::ApplicationSuspended:
        becomeInactive();
        break;
    case Qt::ApplicationInactive:
        break; // another window has the focus: still playing
    }
}

void AppDelegate::windowMinimizedChanged(bool minimized) {
    if (minimized) {
        becomeInactive();
    } else {
        becomeActive();
    }
}

// Each step runs only while its flag says it is due, so the notice is posted once: minimising then
// hiding resigns and posts the background notice on the minimise, and the hide does nothing.
// Resigning precedes entering the background.
void AppDelegate::becomeInactive() {
    if (active_) {
        sceneWillResignActive();
    }
    if (!background_) {
        sceneDidEnterBackground();
    }
}

// Foreground comes before active, each only if due; the foreground notice is posted only after a
// trip to the background.
void AppDelegate::becomeActive() {
    if (background_) {
        sceneWillEnterForeground();
    }
    if (!active_) {
        sceneDidBecomeActive();
    }
}

// Runs on every activation, so AppSessionCount also counts each return from minimising or hiding
// (3 becomes 4). A pending reset wipes the store first, so FirstOpen is then rewritten with the
// current UTC time in ISO format.
void AppDelegate::sceneDidBecomeActive() {
    active_ = true;
    KeyValueStore& store = shared_.settings().store();
    if (store.boolValue("RESET_APP_KEY")) {
        store.setBool("RESET_APP_KEY", false);
        store.removeAll();
        qCInfo(lcCore) << "every stored setting was removed on request";
        if (root_) {
            applyDefaultWindowState(); // what is saved on close is then the fresh window
        }
    }
    store.setString("version_preference", VELTANO_VERSION);
    store.setString("build_preference", VELTANO_BUILD);
    if (!store.hasKey("FirstOpen") || store.stringValue("FirstOpen").value_or("").empty()) {
        store.setString("FirstOpen",
                        QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toStdString());
    }
    store.setInteger("AppSessionCount", store.integerValue("AppSessionCount") + 1);
    store.synchronize();
}

// Also switches off showing unplayable chords and stops the metronome when the services return one
// under "metronome".
void AppDelegate::sceneWillResignActive() {
    active_ = false;
    shared_.settings().setShowUnplayableChords(false);
    if (auto metronome = shared_.services().existing<MetronomeControl>("metronome")) {
        metronome->stop();
    }
}

void AppDelegate::sceneWillEnterForeground() {
    background_ = false;
    shared_.notifications().post(notify::kEnterForeground);
}

void AppDelegate::sceneDidEnterBackground() {
    background_ = true;
    shared_.notifications().post(notify::kEnterBackground);
}

// A refused close is ignored and consumed, so the window stays open. An accepted close saves
// state, then queues quit so the close finishes being delivered before the loop ends; the base
// result lets the close proceed.
bool AppDelegate::eventFilter(QObject* watched, QEvent* event) {
    if (watched == root_ && event->type() == QEvent::Close) {
        // A screen with work not saved may keep the application open (the user chose Cancel).
        if (!root_->mayClose()) {
            event->ignore();
            return true;
        }
        // Closing the main window ends the application, auxiliary windows and all.
        saveWindowState();
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                                  Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

// Geometry is stored as base64 text to fit a string setting; lastTool keeps its old value when no
// screen is selected. Runs on close and on each tool change.
void AppDelegate::saveWindowState() {
    if (!root_) {
        return;
    }
    KeyValueStore& store = shared_.settings().store();
    store.setString("mainWindowGeometry", root_->saveGeometry().toBase64().toStdString());
    if (ToolScreen* screen = root_->selectedScreen()) {
        store.setString("lastTool", screen->identifier().toStdString());
    }
    store.synchronize();
}

void AppDelegate::restoreWindowState() {
    KeyValueStore& store = shared_.settings().store();
    if (store.boolValue("RESET_APP_KEY")) {
        // Everything stored goes at the coming activation: the window starts as on a fresh install
        // rather than as it was left.
        applyDefaultWindowState();
        return;
    }
    const auto geometry = store.stringValue("mainWindowGeometry");
    if (!geometry ||
        !root_->restoreGeometry(QByteArray::fromBase64(QByteArray::fromStdString(*geometry)))) {
        root_->resize(kDefaultWindowSize);
    }
    if (const auto last = store.stringValue("lastTool")) {
        root_->changeRootViewControllerTo(QString::fromStdString(*last));
    }
}

// A maximised or full-screen window is made normal first so the default size shows, then the tool
// at index 0 is selected. Needs root_ to exist.
void AppDelegate::applyDefaultWindowState() {
    if (root_->isMaximized() || root_->isFullScreen()) {
        root_->showNormal();
    }
    root_->resize(kDefaultWindowSize);
    root_->setVCFromIndex(0);
}

// ---- Menu-bar commands ----

void AppDelegate::menuCommand(const QString& category, const QVariant& value) {
    // Features values are tool indices and Help values are menu titles. Other categories go to
    // MenuController with the value converted only when it is an int, else a default Value; a
    // found item is shown by RootController, otherwise nothing happens.
    if (category == QLatin1String("Features")) {
        featuresMenuAction(value);
        return;
    }
    if (category == QLatin1String("Help")) {
        if (value.typeId() == QMetaType::QString) {
            helpAction(value.toString());
        }
        return;
    }
    Value v;
    if (value.typeId() == QMetaType::Int) {
        v = Value(value.toInt());
    }
    if (const auto item = MenuController::itemForCommand(category.toStdString(), v)) {
        RootController::showItem(QString::fromStdString(*item));
    }
}

void AppDelegate::featuresMenuAction(const QVariant& value) {
    static const char* const kTools[] = {"ChordsVC",          "ScalesVC",     "SongWriterVC",
                                         "NoteFinderVC",      "ComparisonVC", "FretboardGameVC",
                                         "FretboardCanvasVC", "JamVC"};
    // Non-int values, no window, or indices outside 0 to 7 are ignored; e.g. 2 opens SongWriterVC.
    if (value.typeId() != QMetaType::Int || !root_) {
        return;
    }
    const int n = value.toInt();
    if (n < 0 || n >= 8) {
        return;
    }
    root_->changeRootViewControllerTo(QString::fromLatin1(kTools[n]));
}

// The fallback is used when the AppConfiguration entry converts to an empty string.
QString AppDelegate::configuration(const char* key, const QString& fallback) const {
    const std::string v = shared_.bundleTable("AppConfiguration")[key].toString();
    return v.empty() ? fallback : QString::fromStdString(v);
}

QUrl AppDelegate::supportMailUrl() const {
    QUrl url(QStringLiteral("mailto:") + configuration("SupportAddress", "support@veltano.app"));
    QUrlQuery query;
    query.addQueryItem("subject", configuration("SupportSubject", "Veltano"));
    query.addQueryItem("body", configuration("SupportBody", "Request for Information."));
    url.setQuery(query);
    return url;
}

void AppDelegate::helpAction(const QString& text) {
    if (text == QLatin1String("Veltano Manual")) {
        const QString manual = configuration("ManualPage", "Manual");
        if (manual.startsWith("http://") || manual.startsWith("https://")) {
            urlOpener_(QUrl(manual));
        } else {
            showHelpPage(manual);
        }
    } else if (text == QLatin1String("Rate Veltano")) {
        qCInfo(lcCore) << "no store page to rate in on the desktop";
    } else if (text == QLatin1String("Contact Us")) {
        urlOpener_(supportMailUrl());
    } else {
        specificHelp(text);
    }
}

// Removes every occurrence of each listed character, e.g. "Chords & Scales" becomes
// "ChordsScales".
QString AppDelegate::helpAnchor(const QString& text) {
    QString anchor = text;
    for (QChar c : QStringLiteral(";/?:@&=+$, ")) {
        anchor.remove(c);
    }
    return anchor;
}

QString AppDelegate::helpPageFile(const QString& page) const {
    return helpPageFile(shared_, page);
}

// The path is cleaned before the prefix check, so "../x" resolves outside the folder and is
// rejected; the file must also exist. An empty name returns empty without touching the disk.
QString AppDelegate::helpPageFile(const VeltanoSharedData& shared_, const QString& page) {
    if (page.isEmpty()) {
        return {};
    }
    const QString folder = QString::fromStdString(shared_.helpBundle()) +
                           QString::fromStdString(shared_.tables().getHelpPath("HELP_FILES_PATH"));
    const QString file = QDir::cleanPath(folder + "/" + page + ".html");
    // A page name never leaves the help folder.
    if (!file.startsWith(QDir::cleanPath(folder) + "/") || !QFileInfo(file).isFile()) {
        return {};
    }
    return file;
}

void AppDelegate::specificHelp(const QString& text) {
    // The first candidate with a file is shown: "Chords & Scales" tries that name, then
    // ChordsScales, then Overview. Only if none exists is the original text reported.
    for (const QString& page : {text, helpAnchor(text), QStringLiteral("Overview")}) {
        if (!helpPageFile(page).isEmpty()) {
            showHelpPage(page);
            return;
        }
    }
    tellHelpPageMissing(text);
}

void AppDelegate::setHelpPresenter(std::function<void(const QString&)> presenter) {
    helpPresenter_ = std::move(presenter);
}

// The file is checked here too, so pages asked for by the root window are verified; with no
// presenter set, an existing page is not shown at all.
void AppDelegate::showHelpPage(const QString& page) {
    if (helpPageFile(page).isEmpty()) {
        tellHelpPageMissing(page);
        return;
    }
    if (helpPresenter_) {
        helpPresenter_(page);
    }
}

void AppDelegate::showAbout() {
    // Parented to the root window; open() returns at once and the box deletes itself on close.
    auto* box = new QMessageBox(root_);
    box->setObjectName("AboutVeltano");
    box->setWindowTitle(tr("About Veltano"));
    box->setIconPixmap(QGuiApplication::windowIcon().pixmap(64, 64));
    box->setText(tr("<b>Veltano %1</b>").arg(QStringLiteral(VELTANO_VERSION)));
    box->setInformativeText(
        tr("Chords, scales, tuner and metronome for ukulele, guitars, bass, banjo, "
           "mandolin and piano.<br>Built with Qt %1.")
            .arg(QString::fromLatin1(qVersion())));
    box->setStandardButtons(QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void AppDelegate::tellHelpPageMissing(const QString& page) {
    const QString folder = QString::fromStdString(shared_.helpBundle());
    qCWarning(lcCore) << "no help page" << page << "in" << folder;
    // Not modal: the user reads it and carries on; a missing page must never go unnoticed.
    auto* box = new QMessageBox(QMessageBox::Information, tr("Veltano Help"),
                                tr("The help page “%1” could not be found.").arg(page),
                                QMessageBox::Ok, root_);
    box->setObjectName("HelpPageMissing");
    box->setInformativeText(
        tr("The help pages were looked for in %1.").arg(QDir::toNativeSeparators(folder)));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

bool AppDelegate::metronomeShowing() {
    return gCurrent && gCurrent->aux_.isShowing(AuxiliaryWindows::Kind::Metronome);
}

bool AppDelegate::tunerShowing() {
    return gCurrent && gCurrent->aux_.isShowing(AuxiliaryWindows::Kind::InstrumentTuner);
}

bool AppDelegate::instrumentSelectionShowing() {
    return gCurrent && gCurrent->aux_.isShowing(AuxiliaryWindows::Kind::InstrumentSelection);
}

// Joins base URL, help book path and help files path as plain strings with no separators added;
// baseLocalURLHelpBook stops after the book path.
QString AppDelegate::baseLocalURLString() const {
    const auto& t = shared_.tables();
    return QString::fromStdString(shared_.baseLocalURL() + t.getHelpPath("HELP_BOOK_PATH") +
                                  t.getHelpPath("HELP_FILES_PATH"));
}

QString AppDelegate::baseLocalURLHelpBook() const {
    return QString::fromStdString(shared_.baseLocalURL() +
                                  shared_.tables().getHelpPath("HELP_BOOK_PATH"));
}

} // namespace veltano
