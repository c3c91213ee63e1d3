#pragma once
// The main window: the tool screens as tabs in their fixed order, the toolbar every tool shares,
// the status bar, and the title "Veltano-<tool>".

#include "shell/ScreenRegistry.h"

#include <QAction>
#include <QMainWindow>
#include <QMap>
#include <QPointer>

#include "platform/NotificationCenter.h"

#include <functional>

class QTabWidget;
class QToolBar;
class QToolButton;

namespace veltano {

class StatusPanel;
class ToolScreen;
class VeltanoSharedData;

class RootController : public QMainWindow {
    Q_OBJECT
public:
    RootController(VeltanoSharedData& shared, const ScreenRegistry& registry,
                   QWidget* parent = nullptr);
    ~RootController() override;

    /// Posts a menu choice for the screen on show, on the main queue, with a fresh identifier.
    static void showItem(const QString& item);
    /// The root controller of the running application (null before one exists).
    static RootController* current();

    /// Builds the tool list; false (and nothing built) when it was built before.
    bool buildToolList();
    int toolCount() const;
    ToolScreen* screenAt(int index) const;
    ToolScreen* selectedScreen() const;
    /// Asks every screen whether the application may quit (work not saved is asked about, in the
    /// tool order); false as soon as one says no.
    bool mayClose();
    int selectedIndex() const;

    void setSceneTitle();
    void setVCFromIndex(int index);
    void selectTabBarView(int index);
    void selectNextIndex();
    void selectPreviousIndex();
    int getIndexForTitle(const QString& identifier) const;
    void setIndexForTitle(const QString& identifier, int index);
    void changeRootViewControllerTo(const QString& identifier);
    void selectMenuItem(const QString& item);
    void showHelp();
    void showHelpForItem(const QString& item);
    void didReceiveMemoryWarning();

    StatusPanel* statusPanel() const { return status_; }
    QToolBar* toolbar() const { return toolbar_; }
    QToolButton* menuButton() const { return menuButton_; }
    QTabWidget* tabs() const { return tabs_; }

    /// Where help pages are shown (the help viewer), and where the in-app menu opens.
    void setHelpPresenter(std::function<void(const QString& page)> presenter) {
        helpPresenter_ = std::move(presenter);
    }
    void setMenuPresenter(std::function<void(QWidget* anchor)> presenter) {
        menuPresenter_ = std::move(presenter);
    }
    /// Items a screen passes up because the application handles them (auxiliary windows…).
    void setItemHandler(std::function<bool(const QString& item)> handler) {
        itemHandler_ = std::move(handler);
    }

Q_SIGNALS:
    void toolChanged(int index);
    void minimizedChanged(bool minimized);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void makeToolbar();
    void onCurrentChanged(int index);
    void presentHelp(const QString& page);

    VeltanoSharedData& shared_;
    const ScreenRegistry& registry_;
    QTabWidget* tabs_;
    QToolBar* toolbar_ = nullptr;
    QToolButton* menuButton_ = nullptr;
    StatusPanel* status_;
    QMap<QString, int> vcIndex_;
    bool built_ = false;
    QPointer<ToolScreen> shown_;
    std::function<void(const QString&)> helpPresenter_;
    std::function<void(QWidget*)> menuPresenter_;
    std::function<bool(const QString&)> itemHandler_;
    // The metronome button stays lit while the metronome plays.
    QPointer<QAction> metronomeAction_;
    bool metronomePlaying_ = false;
    NotificationCenter::Token metronomeToken_;
};

} // namespace veltano
