#pragma once
// The application: launch, the main window (one at most), the desktop life cycle, the menu-bar
// actions and help.
//
// Life cycle on the desktop: the application "resigns active" when its main window is minimised or
// the application is hidden or suspended — not when the user merely clicks another window (the
// metronome must keep going while its own window has the focus). It then also enters the
// background ("com.orvanta.NotifyEnterBackground"); coming back posts
// "com.orvanta.NotifyEnterForeground" and becomes active again.

#include "shell/AuxiliaryWindows.h"
#include "shell/ScreenRegistry.h"

#include <QObject>
#include <QPointer>
#include <QVariant>

#include <functional>
#include <memory>

namespace veltano {

class HamburgerMenu;
class KeyValueStore;
class MenuBar;
class MenuController;
class RootController;
class VeltanoSharedData;

class AppDelegate : public QObject {
    Q_OBJECT
public:
    AppDelegate(VeltanoSharedData& shared, ScreenRegistry& registry, MenuController& menus,
                QObject* parent = nullptr);
    ~AppDelegate() override;

    static AppDelegate* current();
    /// Registers the defaults of the settings page with the store (before the settings are read).
    static void registerSettingsDefaults(KeyValueStore& store, const QString& rootPlistPath);

    /// Launch: writes the launch keys. Returns true.
    bool willFinishLaunching();
    /// Makes and shows the main window; false, and nothing made, when it exists already.
    bool connectMainWindow();
    RootController* rootController() const;
    MenuController& menuController() const { return menus_; }
    AuxiliaryWindows& auxiliaryWindows() { return aux_; }
    HamburgerMenu* hamburgerMenu() const;
    MenuBar* menuBar() const;

    // Life cycle.
    void sceneDidBecomeActive();
    void sceneWillResignActive();
    void sceneWillEnterForeground();
    void sceneDidEnterBackground();
    bool isActive() const { return active_; }

    // Menu-bar commands: the category and the value of the command's property list.
    void menuCommand(const QString& category, const QVariant& value);
    void featuresMenuAction(const QVariant& value);
    void helpAction(const QString& text);
    /// The help anchor of a text: the text without ; / ? : @ & = + $ , and spaces.
    static QString helpAnchor(const QString& text);
    /// Opens the help page of a topic (its own page, else its anchor's, else the overview).
    void specificHelp(const QString& text);

    /// Where help pages are shown; the page name is resolved by the presenter.
    void setHelpPresenter(std::function<void(const QString& page)> presenter);
    /// Shows a help page; a page that is not there is reported to the user instead.
    void showHelpPage(const QString& page);
    /// The help page file of a page name; empty when there is none.
    QString helpPageFile(const QString& page) const;
    /// The file of a help page of the shared object's help book; empty when there is none or
    /// the name would leave the help folder.
    static QString helpPageFile(const VeltanoSharedData& shared, const QString& page);
    /// The About box: name, version and what Veltano is for.
    void showAbout();
    /// Where mail and web links go (the desktop's services by default).
    void setUrlOpener(std::function<void(const QUrl&)> opener) { urlOpener_ = std::move(opener); }
    QUrl supportMailUrl() const;

    static bool metronomeShowing();
    static bool tunerShowing();
    static bool instrumentSelectionShowing();
    QString baseLocalURLString() const;
    QString baseLocalURLHelpBook() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applicationStateChanged(Qt::ApplicationState state);
    void windowMinimizedChanged(bool minimized);
    void becomeInactive();
    void becomeActive();
    void saveWindowState();
    void restoreWindowState();
    void applyDefaultWindowState();
    void tellHelpPageMissing(const QString& page);
    QString configuration(const char* key, const QString& fallback) const;

    VeltanoSharedData& shared_;
    ScreenRegistry& registry_;
    MenuController& menus_;
    AuxiliaryWindows aux_;
    QPointer<RootController> root_;
    QPointer<HamburgerMenu> hamburger_;
    QPointer<MenuBar> menuBar_;
    bool mainWindowConnected_ = false;
    bool active_ = false;
    bool background_ = false;
    std::function<void(const QString&)> helpPresenter_;
    std::function<void(const QUrl&)> urlOpener_;
};

} // namespace veltano
