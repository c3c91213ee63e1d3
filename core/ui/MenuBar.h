#pragma once
// The desktop menu bar: one menu per category of the menu model, a command per item carrying its
// property list, Control-key equivalents, and every check mark, enabled and hidden state mirrored.

#include <QMenuBar>
#include <QHash>

#include <functional>

namespace veltano {

class CustomMenuItem;
class MenuController;

class MenuBar : public QMenuBar {
    Q_OBJECT
public:
    /// `command` receives the property list of a chosen command.
    MenuBar(MenuController& model, std::function<void(const QString& category, const QVariant& value)> command,
            QWidget* parent = nullptr);
    ~MenuBar() override;

    /// The command of an item (category, name); null when there is none.
    QAction* commandFor(const QString& category, const QString& name) const;

private:
    void mirror(const CustomMenuItem& item);

    MenuController& model_;
    std::function<void(const QString&, const QVariant&)> command_;
    QHash<const CustomMenuItem*, QAction*> actions_;
};

}  // namespace veltano
