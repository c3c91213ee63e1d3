#pragma once
// One item of the menu model, with the desktop menu-bar command that mirrors it.

#include "theory/Value.h"

#include <string>

namespace veltano {

/// The menu-bar command made for an item: what a desktop menu shows and sends.
struct MenuCommand {
    std::string title;
    std::string iconName;
    std::string category;   // the action's category ("Tools", "Features", …)
    Value value;            // the property list's value under the category
    char keyEquivalent = 0; // with the Control key; 0 for none
    bool stateOn = false;
    bool disabled = false;
    bool hidden = false;

    /// The property list the command carries: {category: value}.
    Dict propertyList() const {
        Dict d;
        d.set(category, value);
        return d;
    }
};

class CustomMenuItem {
public:
    CustomMenuItem(std::string identifier, std::string title, std::string iconName,
                   MenuCommand command)
        : identifier_(std::move(identifier)), title_(std::move(title)),
          iconName_(std::move(iconName)), command_(std::move(command)) {
        command_.title = title_;
        command_.iconName = iconName_;
        command_.disabled = true;
    }

    const std::string& identifier() const { return identifier_; }
    const std::string& title() const { return title_; }
    const std::string& iconName() const { return iconName_; }
    bool checked() const { return checked_; }
    bool hidden() const { return hidden_; }
    bool enabled() const { return enabled_; }
    int status() const { return status_; }
    const MenuCommand& macMenuItem() const { return command_; }

    // Each setter mirrors only its own attribute onto the command.
    void setTitle(std::string t) {
        title_ = std::move(t);
        command_.title = title_;
    }
    void setChecked(bool c) {
        checked_ = c;
        command_.stateOn = c;
    }
    void setStatus(int s) {
        status_ = s;
        command_.stateOn = s != 0 ? true : checked_;
    }
    void setEnabled(bool e) {
        enabled_ = e;
        command_.disabled = !e;
    }
    void setHidden(bool h) {
        hidden_ = h;
        command_.hidden = h;
    }

private:
    std::string identifier_;
    std::string title_;
    std::string iconName_;
    bool checked_ = false;
    bool hidden_ = false;
    bool enabled_ = false;
    int status_ = 0;
    MenuCommand command_;
};

} // namespace veltano
