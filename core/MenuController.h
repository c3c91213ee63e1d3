#pragma once
// The menu model: every menu item in its categories, what the current screen has enabled, and the
// sections of the in-app menu. Both front ends (the menu bar and the in-app menu) show it; every
// choice ends in a posted item name. Main thread only.

#include "core/CustomMenuItem.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace veltano {

struct MenuSection {
    std::optional<std::string> title;
    std::vector<std::shared_ptr<CustomMenuItem>> items;
};

class MenuController {
public:
    using Translate = std::function<std::string(const std::string&)>;

    explicit MenuController(Translate tr = {});
    /// The application's model.
    static MenuController& shared();

    static const std::vector<std::string>& menuOrder();
    static const std::map<std::string, std::vector<std::string>>& menuItemOrder();
    /// The letter of an item's key equivalent; 0 for an item without one.
    static char keyEquivalentFor(const std::string& category, const std::string& name);
    /// The help topics listed in the "Help" menu besides the manual and contact items.
    static const std::vector<std::string>& helpTopics();

    /// The item, under its own category or a second name of it; null when there is none.
    std::shared_ptr<CustomMenuItem> item(const std::string& category,
                                         const std::string& name) const;
    /// The items of a category in menu order (menu-bar order for "Help").
    std::vector<std::shared_ptr<CustomMenuItem>> itemsOf(const std::string& category) const;

    void setCheckedForCategory(const std::string& category, const std::string& name, bool checked);
    void setEnabledForCategory(const std::string& category, const std::string& name, bool enabled);
    void setHiddenForCategory(const std::string& category, const std::string& name, bool hidden);
    void setStatusForCategory(const std::string& category, const std::string& name, int status);
    void setTitleForCategory(const std::string& category, const std::string& name,
                             const std::string& title);

    /// Enables, for the current screen, the named items of each category.
    void setMenuData(const std::map<std::string, std::vector<std::string>>& items);
    /// Undoes the current screen's enabling and hiding; items enabled on every screen stay enabled.
    void reverseChanges();
    /// Rebuilds the in-app menu's sections when something changed.
    void updateMenus();
    const std::vector<MenuSection>& sections() const { return sections_; }
    bool isDirty() const { return dirty_; }

    /// A retitling function bound to this model (for the shared data's menu entries).
    std::function<void(const std::string& category, const std::string& name,
                       const std::string& title)>
    titleSetter();

    /// Called after any item changed, so a front end can mirror it.
    void setChangeHandler(std::function<void(const CustomMenuItem&)> handler) {
        changed_ = std::move(handler);
    }

    /// The item name a menu-bar command of a category stands for; nothing for an unknown value.
    /// ("Features" switches tools instead and has no item name here; "Help" carries its text.)
    static std::optional<std::string> itemForCommand(const std::string& category,
                                                     const Value& value);

private:
    bool alwaysEnabled(const std::string& category, const std::string& name) const;
    void notify(const CustomMenuItem& item) const;
    /// Sets a flag that the current screen's changes log, so that they can be undone.
    void setLogged(const std::string& category, const std::string& name, bool value,
                   bool (CustomMenuItem::*get)() const, void (CustomMenuItem::*set)(bool),
                   std::map<std::string, std::vector<std::string>>& log);
    void makeItems();

    Translate tr_;
    std::map<std::string, std::map<std::string, std::shared_ptr<CustomMenuItem>>> items_;
    std::map<std::string, std::vector<std::string>> enablingLog_;
    std::map<std::string, std::vector<std::string>> hidingLog_;
    bool dirty_ = false;
    std::vector<MenuSection> sections_;
    std::shared_ptr<CustomMenuItem> helpItem_;
    std::function<void(const CustomMenuItem&)> changed_;
};

} // namespace veltano
