#pragma once
// The desktop menu bar: one menu per category of the menu model, a command per item carrying its
// property list, and every check mark, enabled and hidden state mirrored.
//
// Keys follow the desktop: the standard keys (copy, cut, paste, save, close, quit, undo, find, F1)
// keep their meaning everywhere, so an item's own letter goes on Ctrl+Shift, and the tools switch
// with Ctrl+1 to Ctrl+9 in tab order.

#include <QHash>
#include <QKeySequence>
#include <QMenuBar>
#include <QSet>

#include <functional>

namespace veltano {

class CustomMenuItem;
class MenuController;

class MenuBar : public QMenuBar {
    Q_OBJECT
public:
    /// `command` receives the property list of a chosen command.
    MenuBar(MenuController& model,
            std::function<void(const QString& category, const QVariant& value)> command,
            QWidget* parent = nullptr);
    ~MenuBar() override;

    /// The command of an item (category, name); null when there is none.
    QAction* commandFor(const QString& category, const QString& name) const;
    /// The key of an item's own letter (Ctrl+Shift+letter); empty for an item without one.
    static QKeySequence letterShortcut(const QString& category, const QString& name);
    /// Numbers the tool commands by their tab (Ctrl+1 for the first); a tool without a tab
    /// (`tabOf` gives -1) is not offered.
    void numberTools(const std::function<int(const QString& toolName)>& tabOf);

    QAction* quitAction() const { return quit_; }
    QAction* aboutAction() const { return about_; }

Q_SIGNALS:
    void quitRequested();
    void aboutRequested();

private:
    void mirror(const CustomMenuItem& item);

    MenuController& model_;
    std::function<void(const QString&, const QVariant&)> command_;
    QHash<const CustomMenuItem*, QAction*> actions_;
    QSet<const CustomMenuItem*> absentTools_;
    QAction* quit_ = nullptr;
    QAction* about_ = nullptr;
};

} // namespace veltano
