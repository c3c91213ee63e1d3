/*
 * Builds and keeps the menu model from the constant tables below. makeItems turns each kItems row
 * and each help name into a shared item. It then files the same objects again under the secondary
 * categories of menuItemOrder, so a change made through either name shows under both. Screens
 * enable, hide, retitle or check items through the set…ForCategory calls and setMenuData, and the
 * enabling and hiding changes go into two logs that reverseChanges undoes. Each change marks the
 * model dirty and reports the item to the change handler; updateMenus turns a dirty model into the
 * in-app sections, and itemForCommand maps a menu-bar command back to an item name.
 */
#include "core/MenuController.h"

#include "platform/Localisation.h"

#include <algorithm>

namespace veltano {

namespace {

// One row per menu item. key is 0 for items without a Control-key equivalent, and value is the
// number itemForCommand maps back to the name, so the two tables must agree: "Save Song" carries
// 4, and kCommands maps File 4 back to "Save Song".
struct MenuItemRow {
    const char* category;
    const char* name;
    int value;
    char key;
    const char* icon;
};

// Every item of the model: category, name, the value its menu-bar command carries, its
// Control-key equivalent and its icon.
const MenuItemRow kItems[] = {
    {"Features", "Chords", 0, 'c', "head"},
    {"Features", "Scales", 1, 's', "ScalesIcon"},
    {"Features", "Song Writer", 2, 'w', "NotesIcon"},
    {"Features", "Comparison", 4, 'i', "Compare"},
    {"Features", "Note Finder", 3, 'n', "NoteFinderIcon"},
    {"Features", "Fretboard Game", 5, 'g', "FretboardIcon"},
    {"Features", "Canvas", 6, 'f', "canvasicon"},
    {"Features", "Jam", 7, 'j', "JamTabIcon"},
    {"Tools", "Silence Notes", 5, 'x', "speaker.slash"},
    {"Tools", "Instrument Tuner", 1, 't', "InstrumentTuner"},
    {"Tools", "Metromome", 0, 'm', "metronomeIcon"},
    {"Tools", "Scale Table", 3, 0, "scaleIcon"},
    {"Tools", "Settings", 2, 'p', "SettingsIcon"},
    {"File", "Open Song List", 3, 0, "songListIcon"},
    {"File", "Save Song", 4, 0, "saveIcon"},
    {"File", "Export Song as MIDI File", 5, 0, "midiIcon"},
    {"File", "Internal MIDI Browser", 0, 0, "midiIcon"},
    {"File", "Open MIDI File", 1, 0, "midiIcon"},
    {"File", "Enable/Disable Tracks", 2, 0, "AcousticGuitarIcon"},
    {"Fretboard", "Fretboard Notes", 1, 0, "NoteIcon"},
    {"Fretboard", "Chord Fingering", 0, 0, "fingers"},
    {"Fretboard", "Show Notes/Position", 9, 0, "NotePositionIcon"},
    {"Fretboard", "Game Options", 8, 0, "gameOptionsIcon"},
    {"Fretboard", "Instrument Selection", 2, 0, "AcousticGuitarIcon"},
    {"Fretboard", "Capo", 4, 0, "CapoIcon"},
    {"Fretboard", "Instrument 2 Capo", 5, 0, "CapoIcon"},
    {"Fretboard", "String Tuning", 6, 0, "TunerIcon"},
    {"Fretboard", "String Tuning Instrument 2", 7, 0, "TunerIcon"},
    {"Extras", "Fretlight Guitar Config", 0, 0, "bluetoothIcon"},
    {"Extras", "Instrument List Selection", 2, 'l', "AcousticGuitarIcon"},
};

// Items usable on every screen: makeItems enables them once, and reverseChanges re-enables and
// unhides them after undoing a screen's logs. Each name must be a kItems row of its category,
// because both loops dereference the looked-up item without a check.
const std::map<std::string, std::vector<std::string>> kAlwaysEnabled = {
    {"Fretboard", {"Fretboard Notes", "Capo", "String Tuning"}},
    {"Tools", {"Instrument Tuner", "Metromome", "Scale Table", "Settings", "Silence Notes"}},
    {"Extras", {"Fretlight Guitar Config", "Instrument List Selection"}},
};

// The categories that own items; any other key of menuItemOrder only names further handles to
// items owned here. This order is both the search order for those handles and the section order of
// updateMenus.
const std::vector<std::string> kMainCategories = {"Help",  "File",      "Features",
                                                  "Tools", "Fretboard", "Extras"};

bool contains(const std::vector<std::string>& list, const std::string& s) {
    return std::find(list.begin(), list.end(), s) != list.end();
}

} // namespace

// An empty translator falls back to Localisation::translate. Items are built at once, so their
// titles use the translator in effect here.
MenuController::MenuController(Translate tr)
    : tr_(tr ? std::move(tr) : Translate(&Localisation::translate)) {
    makeItems();
}

// Built on first call with the default translator; every later call returns the same model.
MenuController& MenuController::shared() {
    static MenuController controller;
    return controller;
}

const std::vector<std::string>& MenuController::menuOrder() {
    return kMainCategories;
}

// Besides the main categories this holds secondary categories, whose names makeItems links to main
// items. A name absent from every main category gets no item and itemsOf drops it, as with "Change
// Instrument 2" under "Comparison".
const std::map<std::string, std::vector<std::string>>& MenuController::menuItemOrder() {
    static const std::map<std::string, std::vector<std::string>> order = {
        {"Tools", {"Settings", "Instrument Tuner", "Metromome", "Scale Table", "Silence Notes"}},
        {"Features",
         {"Chords", "Scales", "Song Writer", "Comparison", "Note Finder", "Fretboard Game",
          "Canvas", "Jam"}},
        {"Fretboard",
         {"Fretboard Notes", "Chord Fingering", "String Tuning", "String Tuning Instrument 2",
          "Show Notes/Position", "Game Options", "Capo", "Instrument 2 Capo"}},
        {"File",
         {"Open Song List", "Save Song", "Export Song as MIDI File", "Internal MIDI Browser",
          "Open MIDI File", "Enable/Disable Tracks"}},
        {"Extras", {"Fretlight Guitar Config", "Instrument List Selection"}},
        {"Song Writer", {"Open Song List", "Save Song", "Export Song as MIDI File"}},
        {"Jam", {"Internal MIDI Browser", "Open MIDI File", "Enable/Disable Tracks"}},
        {"Comparison", {"Change Instrument 2", "String Tuning Instrument 2", "Instrument 2 Capo"}},
        {"Fretboard Root Items", {"Fretboard Notes", "Chord Fingering", "String Tuning", "Capo"}},
        {"Fretboard Game", {"Game Options"}},
        {"Note Finder", {"Show Notes/Position"}},
        {"Help", {"Rate Veltano", "Veltano Manual", "Contact Us"}},
    };
    return order;
}

// Each topic becomes a Help item whose command carries the topic text itself.
const std::vector<std::string>& MenuController::helpTopics() {
    static const std::vector<std::string> topics = {"Overview",
                                                    "Settings",
                                                    "Chords",
                                                    "Scales",
                                                    "Song Writer",
                                                    "Note Finder",
                                                    "Comparison",
                                                    "Fretboard Game",
                                                    "Canvas",
                                                    "Jam",
                                                    "Metromome",
                                                    "Instrument Tuner",
                                                    "Instrument Selection"};
    return topics;
}

// Scans kItems, so only main categories answer: ("Features", "Chords") gives 'c', while the same
// name under a secondary category, or any Help name, gives 0.
char MenuController::keyEquivalentFor(const std::string& category, const std::string& name) {
    for (const auto& row : kItems) {
        if (category == row.category && name == row.name) {
            return row.key;
        }
    }
    return 0;
}

// The returned function holds this controller's address, so it must not be called once the
// controller is gone.
std::function<void(const std::string&, const std::string&, const std::string&)>
MenuController::titleSetter() {
    return [this](const std::string& category, const std::string& name, const std::string& title) {
        setTitleForCategory(category, name, title);
    };
}

void MenuController::makeItems() {
    for (const auto& row : kItems) {
        MenuCommand command;
        command.category = row.category;
        // Non-Help commands carry the row's integer, which itemForCommand maps back to the name.
        command.value = Value(row.value);
        command.keyEquivalent = row.key;
        items_[row.category][row.name] =
            std::make_shared<CustomMenuItem>(row.name, tr_(row.name), row.icon, std::move(command));
    }
    // Help commands carry the item's own name as a string, which itemForCommand returns unchanged
    // for "Help".
    std::vector<std::string> help = {"Veltano Manual", "Rate Veltano", "Contact Us"};
    help.insert(help.end(), helpTopics().begin(), helpTopics().end());
    for (const auto& name : help) {
        MenuCommand command;
        command.category = "Help";
        command.value = Value(name);
        items_["Help"][name] =
            std::make_shared<CustomMenuItem>(name, tr_(name), "", std::move(command));
    }
    // Second names: the same item objects under another category.
    for (const auto& [category, names] : menuItemOrder()) {
        // Main categories already own their items; only secondary names are linked.
        if (contains(kMainCategories, category)) {
            continue;
        }
        for (const auto& name : names) {
            // The first main category in kMainCategories order that has the name wins, so Jam's
            // "Open MIDI File" becomes the very object of File's item. A name found nowhere gets
            // no entry.
            for (const auto& main : kMainCategories) {
                auto it = items_[main].find(name);
                if (it != items_[main].end()) {
                    items_[category][name] = it->second;
                    break;
                }
            }
        }
    }
    for (const auto& [category, names] : kAlwaysEnabled) {
        for (const auto& name : names) {
            items_[category][name]->setEnabled(true);
        }
    }
    // Switching tools and asking for help are always possible from the menu bar.
    for (const char* category : {"Features", "Help"}) {
        for (auto& [name, i] : items_[category]) {
            i->setEnabled(true);
        }
    }
    // An item outside every category: updateMenus puts it alone in the untitled first section, and
    // it carries a default command.
    helpItem_ = std::make_shared<CustomMenuItem>("Help", tr_("Help"), "info", MenuCommand{});
    helpItem_->setEnabled(true);
    dirty_ = true; // the first updateMenus builds the sections
}

std::shared_ptr<CustomMenuItem> MenuController::item(const std::string& category,
                                                     const std::string& name) const {
    // Uses find rather than operator[], so a lookup never adds a category or a null entry to
    // items_.
    auto c = items_.find(category);
    if (c == items_.end()) {
        return nullptr;
    }
    auto it = c->second.find(name);
    return it == c->second.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<CustomMenuItem>>
MenuController::itemsOf(const std::string& category) const {
    std::vector<std::shared_ptr<CustomMenuItem>> out;
    // Help follows the menu-bar list: manual, contact, then each topic. "Rate Veltano" has an item
    // but is not listed here.
    if (category == "Help") {
        for (const char* name : {"Veltano Manual", "Contact Us"}) {
            out.push_back(item("Help", name));
        }
        for (const auto& topic : helpTopics()) {
            out.push_back(item("Help", topic));
        }
        return out;
    }
    // Other categories follow menuItemOrder. A category missing from it yields an empty list, and
    // names without an item are skipped, so itemsOf("Comparison") gives two items.
    auto order = menuItemOrder().find(category);
    if (order == menuItemOrder().end()) {
        return out;
    }
    for (const auto& name : order->second) {
        if (auto i = item(category, name)) {
            out.push_back(i);
        }
    }
    return out;
}

// Checks only the category the name is listed under, so ("Fretboard Root Items", "Capo") is false
// even though it is the same object as the always-enabled Fretboard item.
bool MenuController::alwaysEnabled(const std::string& category, const std::string& name) const {
    auto it = kAlwaysEnabled.find(category);
    return it != kAlwaysEnabled.end() && contains(it->second, name);
}

// Without a handler, a change shows only through dirty_ and the next updateMenus.
void MenuController::notify(const CustomMenuItem& item) const {
    if (changed_) {
        changed_(item);
    }
}

// Unlike the logged setters, this neither compares nor logs: every call on an existing item marks
// the model dirty and notifies, even when the check mark is unchanged.
void MenuController::setCheckedForCategory(const std::string& category, const std::string& name,
                                           bool checked) {
    if (auto i = item(category, name)) {
        i->setChecked(checked);
        dirty_ = true;
        notify(*i);
    }
}

namespace {
// Keeps each category's list as the set of names a screen has switched on: on adds the name once,
// and off removes it. Looking up the category creates an empty list for it even when nothing is
// recorded.
void logChange(std::map<std::string, std::vector<std::string>>& log, const std::string& category,
               const std::string& name, bool on) {
    auto& names = log[category];
    const auto it = std::find(names.begin(), names.end(), name);
    if (on && it == names.end()) {
        names.push_back(name);
    } else if (!on && it != names.end()) {
        names.erase(it);
    }
}
} // namespace

// get and set choose the flag, for example enabled/setEnabled with enablingLog_. An unknown item,
// or a value equal to the current one, returns before anything happens, so there is no log entry,
// dirty mark or notification.
void MenuController::setLogged(const std::string& category, const std::string& name, bool value,
                               bool (CustomMenuItem::*get)() const,
                               void (CustomMenuItem::*set)(bool),
                               std::map<std::string, std::vector<std::string>>& log) {
    auto i = item(category, name);
    if (!i || ((*i).*get)() == value) {
        return;
    }
    ((*i).*set)(value);
    // Switching off removes a logged name. An item switched off that was never logged leaves no
    // entry, so reverseChanges restores it only if it is always-enabled.
    logChange(log, category, name, value);
    dirty_ = true;
    notify(*i);
}

void MenuController::setEnabledForCategory(const std::string& category, const std::string& name,
                                           bool enabled) {
    setLogged(category, name, enabled, &CustomMenuItem::enabled, &CustomMenuItem::setEnabled,
              enablingLog_);
}

void MenuController::setHiddenForCategory(const std::string& category, const std::string& name,
                                          bool hidden) {
    setLogged(category, name, hidden, &CustomMenuItem::hidden, &CustomMenuItem::setHidden,
              hidingLog_);
}

// Status is compared like the logged flags but never logged, so reverseChanges leaves it as set.
void MenuController::setStatusForCategory(const std::string& category, const std::string& name,
                                          int status) {
    auto i = item(category, name);
    if (!i || i->status() == status) {
        return;
    }
    i->setStatus(status);
    dirty_ = true;
    notify(*i);
}

// No comparison here: a call with the current title still marks the model dirty and notifies.
void MenuController::setTitleForCategory(const std::string& category, const std::string& name,
                                         const std::string& title) {
    if (auto i = item(category, name)) {
        i->setTitle(title);
        dirty_ = true;
        notify(*i);
    }
}

// Only items that are currently disabled are enabled and logged. Items already enabled stay out of
// the log, so reverseChanges leaves them enabled. For example, {"Jam", {"Open MIDI File"}} enables
// the shared File item and logs it under "Jam".
void MenuController::setMenuData(const std::map<std::string, std::vector<std::string>>& items) {
    for (const auto& [category, names] : items) {
        for (const auto& name : names) {
            auto i = item(category, name);
            if (i && !i->enabled()) {
                i->setEnabled(true);
                logChange(enablingLog_, category, name, true);
                dirty_ = true;
                notify(*i);
            }
        }
    }
}

void MenuController::reverseChanges() {
    // Items are set, never inverted: a second name of the same item may sit in the log too.
    for (const auto& [category, names] : enablingLog_) {
        for (const auto& name : names) {
            if (auto i = item(category, name)) {
                i->setEnabled(false);
                notify(*i);
            }
        }
    }
    enablingLog_.clear();
    for (const auto& [category, names] : hidingLog_) {
        for (const auto& name : names) {
            if (auto i = item(category, name)) {
                i->setHidden(false);
                notify(*i);
            }
        }
    }
    hidingLog_.clear();
    // Whatever any screen did, the items of every screen come back enabled and shown.
    for (const auto& [category, names] : kAlwaysEnabled) {
        for (const auto& name : names) {
            auto i = item(category, name);
            // This pass runs after both log passes. An always-enabled item that a screen switched
            // off and on again sits in enablingLog_, was just disabled there, and is enabled again
            // here.
            if (!i->enabled() || i->hidden()) {
                i->setEnabled(true);
                i->setHidden(false);
                notify(*i);
            }
        }
    }
    // Marked dirty even when nothing changed, so the next updateMenus rebuilds.
    dirty_ = true;
}

void MenuController::updateMenus() {
    // Does nothing while the model is clean; otherwise each rebuild starts from scratch.
    if (!dirty_) {
        return;
    }
    std::vector<MenuSection> sections;
    sections.push_back(MenuSection{std::nullopt, {helpItem_}});
    for (const auto& category : kMainCategories) {
        // Help and Features get no section of their own here; the help item stands alone in the
        // first section.
        if (category == "Help" || category == "Features") {
            continue;
        }
        MenuSection section{category, {}};
        for (const auto& i : itemsOf(category)) {
            if (i->enabled() && !i->hidden()) {
                section.items.push_back(i);
            }
        }
        // A category with no item both enabled and shown gets no section at all.
        if (!section.items.empty()) {
            sections.push_back(std::move(section));
        }
    }
    sections_ = std::move(sections);
    dirty_ = false;
}

std::optional<std::string> MenuController::itemForCommand(const std::string& category,
                                                          const Value& value) {
    // The reverse of the kItems values per category. "Features" is absent, so its commands never
    // map to a name. Some numbers name items without a kItems row in that category, such as Tools
    // 4, "Instrument Selection".
    static const std::map<std::string, std::map<int, std::string>> kCommands = {
        {"Tools",
         {{0, "Metromome"},
          {1, "Instrument Tuner"},
          {2, "Settings"},
          {3, "Scale Table"},
          {4, "Instrument Selection"},
          {5, "Silence Notes"}}},
        {"File",
         {{0, "Internal MIDI Browser"},
          {1, "Open MIDI File"},
          {2, "Enable/Disable Tracks"},
          {3, "Open Song List"},
          {4, "Save Song"},
          {5, "Export Song as MIDI File"}}},
        {"Fretboard",
         {{0, "Chord Fingering"},
          {1, "Fretboard Notes"},
          {2, "Instrument Selection"},
          {3, "Change Instrument 2"},
          {4, "Capo"},
          {5, "Instrument 2 Capo"},
          {6, "String Tuning"},
          {7, "String Tuning Instrument 2"},
          {8, "Game Options"},
          {9, "Show Notes/Position"}}},
        {"Extras", {{0, "Fretlight Guitar Config"}, {2, "Instrument List Selection"}}},
    };
    if (category == "Help") {
        // A string is returned as it is, and any other kind of value gives nothing.
        return value.isString() ? std::optional<std::string>(value.toString()) : std::nullopt;
    }
    auto c = kCommands.find(category);
    // Only numeric values map: ("File", 4) gives "Save Song", while ("Extras", 1) gives nothing
    // because 1 has no entry.
    if (c == kCommands.end() || !(value.isInteger() || value.isReal())) {
        return std::nullopt;
    }
    auto it = c->second.find(static_cast<int>(value.toInt()));
    return it == c->second.end() ? std::nullopt : std::optional<std::string>(it->second);
}

} // namespace veltano
