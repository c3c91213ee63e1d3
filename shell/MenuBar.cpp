/*
 * Builds a Qt menu bar from the menu model. For each category in the model's order it adds one
 * menu and one action per item, and each action calls the command callback with the item's
 * category and value. Actions are stored by model item, so mirror can copy the title and the
 * check, enabled and visibility state whenever the model reports a change. The model reports
 * changes through a handler installed at the end of construction and removed in the destructor.
 * Letter keys go on Ctrl+Shift, numberTools later gives the Features items Ctrl+digit keys by tab,
 * and File and Help end with Quit and About actions that carry platform menu roles.
 */
#include "shell/MenuBar.h"

#include "core/MenuController.h"
#include "kit/IconCache.h"

#include <QAction>
#include <QMenu>

namespace veltano {

namespace {
// Strings become QString and integers are narrowed to int. Any other kind of value gives an
// invalid QVariant, so that action carries empty data and the callback receives an empty value.
QVariant toVariant(const Value& v) {
    if (v.isString()) {
        return QString::fromStdString(v.toString());
    }
    if (v.isInteger()) {
        return static_cast<int>(v.toInt());
    }
    return {};
}

// A zero key means the item has no letter, and the empty sequence returned then clears the
// shortcut in setShortcut. Otherwise the letter is uppercased into the portable text, so 'k' gives
// "Ctrl+Shift+K".
QKeySequence withShift(char key) {
    if (!key) {
        return {};
    }
    return QKeySequence(QStringLiteral("Ctrl+Shift+%1").arg(QChar(key).toUpper()));
}
} // namespace

MenuBar::MenuBar(MenuController& model,
                 std::function<void(const QString&, const QVariant&)> command, QWidget* parent)
    : QMenuBar(parent), model_(model), command_(std::move(command)) {
    for (const auto& category : MenuController::menuOrder()) {
        QMenu* menu = addMenu(tr(category.c_str()));
        menu->setObjectName(QString::fromStdString(category));
        for (const auto& item : model_.itemsOf(category)) {
            if (item->identifier() == "Rate Veltano") {
                continue; // no store page to rate in on the desktop
            }
            if (category == "Help" && item->identifier() == "Overview") {
                menu->addSeparator();
            }
            const MenuCommand& c = item->macMenuItem();
            QAction* action = menu->addAction(QString::fromStdString(c.title));
            if (!c.iconName.empty()) {
                action->setIcon(IconCache::icon(QString::fromStdString(c.iconName)));
            }
            action->setShortcut(withShift(c.keyEquivalent));
            const QString cat = QString::fromStdString(c.category);
            const QVariant value = toVariant(c.value);
            action->setData(value);
            // The category and value are copied into the lambda when the menu is built. Later
            // model changes reach the action's text and state through mirror, but never this
            // captured value. The callback is checked because an empty std::function may have been
            // passed.
            connect(action, &QAction::triggered, this, [this, cat, value] {
                if (command_) {
                    command_(cat, value);
                }
            });
            // The key is the item's address, so the lookups in mirror, numberTools and commandFor
            // only work while the model keeps the same item objects.
            actions_.insert(item.get(), action);
            // Applied at once so each action starts with the model's check, enabled and hidden
            // state rather than Qt defaults.
            mirror(*item);
        }
        if (category == "File") {
            menu->addSeparator();
            quit_ = menu->addAction(tr("Quit"));
            quit_->setObjectName("Quit");
            quit_->setShortcut(QKeySequence::Quit);
            // QuitRole and AboutRole let Qt move these actions into the application menu on
            // platforms that have one.
            quit_->setMenuRole(QAction::QuitRole);
            connect(quit_, &QAction::triggered, this, &MenuBar::quitRequested);
        } else if (category == "Help") {
            menu->addSeparator();
            about_ = menu->addAction(tr("About Veltano"));
            about_->setObjectName("About");
            about_->setMenuRole(QAction::AboutRole);
            connect(about_, &QAction::triggered, this, &MenuBar::aboutRequested);
        }
    }
    // Installed only after every action is in actions_, so a change reported by the model always
    // finds a complete map. The destructor removes it before the menu bar is gone.
    model_.setChangeHandler([this](const CustomMenuItem& item) { mirror(item); });
}

MenuBar::~MenuBar() {
    model_.setChangeHandler(nullptr);
}

// Static, so callers without a menu bar, such as the toolbar tooltips, get the same Ctrl+Shift key
// the menu uses, read straight from the controller.
QKeySequence MenuBar::letterShortcut(const QString& category, const QString& name) {
    return withShift(MenuController::keyEquivalentFor(category.toStdString(), name.toStdString()));
}

// absentTools_ is cleared first so a tool that has gained a tab since the last call is shown
// again. Example: tabOf gives 2, so the keys are Ctrl+3 plus the letter; 9 or more gives only the
// letter; -1 gives no keys and the action is hidden.
void MenuBar::numberTools(const std::function<int(const QString&)>& tabOf) {
    absentTools_.clear();
    for (const auto& item : model_.itemsOf("Features")) {
        QAction* action = actions_.value(item.get());
        if (!action) {
            continue;
        }
        const int tab = tabOf(QString::fromStdString(item->identifier()));
        QList<QKeySequence> keys;
        if (tab >= 0 && tab < 9) {
            keys << QKeySequence(QStringLiteral("Ctrl+%1").arg(tab + 1));
        }
        // A tool without a tab keeps no shortcut at all, not even its letter, so no key reaches a
        // hidden action.
        if (tab < 0) {
            absentTools_.insert(item.get());
        } else if (const QKeySequence letter = withShift(item->macMenuItem().keyEquivalent);
                   !letter.isEmpty()) {
            keys << letter;
        }
        // setShortcuts replaces every earlier key, including the Ctrl+Shift letter set in the
        // constructor.
        action->setShortcuts(keys);
        mirror(*item);
    }
}

// Items without an action, such as the skipped one, are ignored. The action is checkable only
// while its state is on, and it is visible only when the item is not hidden and is not a tool
// without a tab.
void MenuBar::mirror(const CustomMenuItem& item) {
    QAction* action = actions_.value(&item);
    if (!action) {
        return;
    }
    const MenuCommand& c = item.macMenuItem();
    action->setText(QString::fromStdString(c.title));
    action->setCheckable(c.stateOn);
    action->setChecked(c.stateOn);
    action->setEnabled(!c.disabled);
    action->setVisible(!c.hidden && !absentTools_.contains(&item));
}

// Returns null both when the model has no such item and when the item has no action.
QAction* MenuBar::commandFor(const QString& category, const QString& name) const {
    auto item = model_.item(category.toStdString(), name.toStdString());
    return item ? actions_.value(item.get()) : nullptr;
}

} // namespace veltano
