// The menu model: sections of the in-app menu, enabling per screen and undoing it, second category
// names, mirroring onto menu-bar commands, and the meaning of menu-bar command values.

#include "core/MenuController.h"
#include "core/VeltanoSharedData.h"
#include "platform/MediaClock.h"
#include "platform/NotificationCenter.h"

#include <gtest/gtest.h>

using namespace veltano;

namespace {

// Lists section titles in order, writing "-" for a section without a title, so the untitled first
// section can sit in a plain string vector.
std::vector<std::string> titles(const MenuController& m) {
    std::vector<std::string> out;
    for (const auto& s : m.sections()) {
        out.push_back(s.title.value_or("-"));
    }
    return out;
}

// Returns the identifiers, not the shown titles, of the first section whose title equals the given
// one. An untitled section never matches, and a missing section gives an empty list, so a test
// cannot tell a missing section from an empty one.
std::vector<std::string> namesIn(const MenuController& m, const std::string& section) {
    for (const auto& s : m.sections()) {
        if (s.title == section) {
            std::vector<std::string> out;
            for (const auto& i : s.items) {
                out.push_back(i->identifier());
            }
            return out;
        }
    }
    return {};
}

MenuController makeMenu() {
    // Builds a controller whose translation function returns each text unchanged, so shown titles
    // equal identifiers unless a setter changes them; the last test uses the default constructor
    // instead.
    return MenuController([](const std::string& s) { return s; });
}

} // namespace

// With empty menu data only the fixed sections appear: an untitled first section led by Help, then
// Tools, Fretboard and Extras, each with its fixed items in this order.
TEST(MenuController, AScreenWithNoItemsShowsHelpToolsFretboardAndExtras) {
    MenuController m = makeMenu();
    m.setMenuData({});
    m.updateMenus();
    EXPECT_EQ(titles(m), (std::vector<std::string>{"-", "Tools", "Fretboard", "Extras"}));
    EXPECT_EQ(m.sections()[0].items[0]->identifier(), "Help");
    EXPECT_EQ(namesIn(m, "Fretboard"),
              (std::vector<std::string>{"Fretboard Notes", "String Tuning", "Capo"}));
    EXPECT_EQ(namesIn(m, "Tools"),
              (std::vector<std::string>{"Settings", "Instrument Tuner", "Metromome", "Scale Table",
                                        "Silence Notes"}));
}

// Menu data may name a category by a second name: "Jam" reaches the File section and "Comparison"
// reaches Fretboard.
TEST(MenuController, SecondNamesReachTheSameItems) {
    MenuController m = makeMenu();
    m.setMenuData({{"Jam", {"Open MIDI File"}},
                   {"Comparison", {"Change Instrument 2", "Instrument 2 Capo"}}});
    m.updateMenus();
    // File appears here but not with empty data, because the data enabled an item that lives in
    // it.
    EXPECT_EQ(titles(m), (std::vector<std::string>{"-", "File", "Tools", "Fretboard", "Extras"}));
    EXPECT_EQ(namesIn(m, "File"), (std::vector<std::string>{"Open MIDI File"}));
    EXPECT_EQ(namesIn(m, "Fretboard"), (std::vector<std::string>{"Fretboard Notes", "String Tuning",
                                                                 "Capo", "Instrument 2 Capo"}));
    // Both lookups return the same item object, so comparing the two results compares one item
    // with itself.
    EXPECT_EQ(m.item("Jam", "Open MIDI File"), m.item("File", "Open MIDI File"));
    // Comparison finds no "Change Instrument 2" even though the data listed it there, while its
    // capo entry did land in Fretboard.
    EXPECT_FALSE(m.item("Comparison", "Change Instrument 2"));
}

TEST(MenuController, ReverseChangesRestoresEveryScreensItems) {
    MenuController m = makeMenu();
    // Two screens' worth of changes, one item logged under two names, an always-on item switched
    // off.
    m.setMenuData(
        {{"Fretboard", {"Chord Fingering"}}, {"Fretboard Root Items", {"Chord Fingering"}}});
    m.setMenuData({{"Fretboard", {"Chord Fingering"}}});
    m.setEnabledForCategory("Tools", "Scale Table", false);
    // Hiding through the second name reaches the same Capo item that Fretboard holds, so its undo
    // must show under Fretboard.
    m.setHiddenForCategory("Fretboard Root Items", "Capo", true);
    m.setEnabledForCategory("Fretboard", "Game Options", true);
    // After the reversal the item enabled under two names is off again, Game Options switched on
    // directly is off, the always-on Scale Table is back on, and Capo is visible in both the model
    // and its menu-bar command.
    m.reverseChanges();
    EXPECT_FALSE(m.item("Fretboard", "Chord Fingering")->enabled());
    EXPECT_FALSE(m.item("Fretboard", "Game Options")->enabled());
    EXPECT_TRUE(m.item("Tools", "Scale Table")->enabled());
    EXPECT_FALSE(m.item("Fretboard", "Capo")->hidden());
    EXPECT_TRUE(m.item("Fretboard", "Capo")->macMenuItem().disabled == false);
    // The section list is rebuilt only by updateMenus; afterwards Fretboard shows just its three
    // fixed items.
    m.updateMenus();
    EXPECT_EQ(namesIn(m, "Fretboard"),
              (std::vector<std::string>{"Fretboard Notes", "String Tuning", "Capo"}));
}

// Setters change the items and mark the controller dirty; updateMenus rebuilds the sections and
// clears the flag, and a call with nothing pending leaves it clean.
TEST(MenuController, SettersMirrorOntoTheCommandAndRebuildLazily) {
    MenuController m = makeMenu();
    m.updateMenus();
    EXPECT_FALSE(m.isDirty());
    m.updateMenus(); // nothing changed: nothing rebuilt
    EXPECT_FALSE(m.isDirty());
    // The title setter changes only the shown text; the item is still found under its identifier
    // below.
    m.setTitleForCategory("Fretboard", "Fretboard Notes", "Hide Fretboard Notes");
    m.setCheckedForCategory("Fretboard", "Capo", true);
    m.setStatusForCategory("Tools", "Metromome", 2);
    m.setHiddenForCategory("Extras", "Fretlight Guitar Config", true);
    m.setTitleForCategory("Fretboard", "No Such Item", "x"); // ignored
    EXPECT_TRUE(m.isDirty());
    m.updateMenus();
    const auto notes = m.item("Fretboard", "Fretboard Notes");
    EXPECT_EQ(notes->macMenuItem().title, "Hide Fretboard Notes");
    // A hidden item drops out of its section's list, leaving Extras with one entry, yet item()
    // still finds it and its command reports hidden.
    EXPECT_EQ(namesIn(m, "Extras"), (std::vector<std::string>{"Instrument List Selection"}));
    EXPECT_TRUE(m.item("Fretboard", "Capo")->macMenuItem().stateOn);
    // A status of 2 turns the command's state on, the same as a true checked flag does for Capo.
    EXPECT_TRUE(m.item("Tools", "Metromome")->macMenuItem().stateOn);
    EXPECT_TRUE(m.item("Extras", "Fretlight Guitar Config")->macMenuItem().hidden);
    // Chord Fingering was never enabled by menu data, so its command stays disabled.
    EXPECT_TRUE(m.item("Fretboard", "Chord Fingering")->macMenuItem().disabled);
    const auto tuner = m.item("Tools", "Instrument Tuner")->macMenuItem();
    EXPECT_EQ(tuner.keyEquivalent, 't');
    EXPECT_EQ(tuner.propertyList().find("Tools")->toInt(), 1);
}

TEST(MenuController, MenuBarCommandValuesNameItems) {
    struct Case {
        const char* category;
        Value value;
        const char* item; // empty: nothing
    };
    // Integers select items in Tools, File, Fretboard and Extras, and some numbers select nothing
    // (Tools 7, Extras 1). Help takes a string naming the item and gives nothing for an integer,
    // Tools gives nothing for a numeric string, and an unknown category gives nothing.
    const Case cases[] = {
        {"Tools", Value(0), "Metromome"},
        {"Tools", Value(5), "Silence Notes"},
        {"Tools", Value(7), ""},
        {"File", Value(3), "Open Song List"},
        {"Fretboard", Value(3), "Change Instrument 2"},
        {"Fretboard", Value(9), "Show Notes/Position"},
        {"Extras", Value(1), ""},
        {"Extras", Value(2), "Instrument List Selection"},
        {"Help", Value("Overview"), "Overview"},
        {"Help", Value(1), ""},
        {"Tools", Value("2"), ""},
        {"Nonsense", Value(0), ""},
    };
    // value_or("") turns "no item" into the empty string the table uses; the streamed category and
    // value label a failing case.
    for (const auto& c : cases) {
        EXPECT_EQ(MenuController::itemForCommand(c.category, c.value).value_or(""), c.item)
            << c.category << " " << c.value.toString();
    }
}

TEST(MenuController, SharedDataRetitlesTheChordFingeringEntry) {
    MenuController m = makeMenu();
    std::vector<std::string> mirrored;
    // Records the menu-bar title each time the controller reports a changed item, to count how
    // often a change is mirrored.
    m.setChangeHandler([&](const CustomMenuItem& i) { mirrored.push_back(i.macMenuItem().title); });
    ManualClock clock;
    NotificationCenter center;
    SharedDataEnvironment env = SharedDataEnvironment::offline("", clock);
    env.notifications = &center;
    // The shared data retitles menu entries only through this hook, so the test wires it to the
    // controller as the application does.
    env.retitleMenuItem = m.titleSetter(); // as the application wires it
    VeltanoSharedData shared(std::move(env));

    shared.setShowChordFingering(true);
    const auto entry = m.item("Fretboard", "Chord Fingering");
    EXPECT_EQ(entry->title(), "Show Chord Notes");
    // One item stands behind both category names, so the retitle shows under each.
    EXPECT_EQ(m.item("Fretboard Root Items", "Chord Fingering")->title(), "Show Chord Notes");
    shared.setShowChordFingering(false);
    EXPECT_EQ(entry->title(), "Show Chord Fingering");
    EXPECT_EQ(entry->identifier(), "Chord Fingering");
    // Exactly one mirrored title per toggle, in order.
    EXPECT_EQ(mirrored, (std::vector<std::string>{"Show Chord Notes", "Show Chord Fingering"}));
}

TEST(MenuController, ShownTextsSayMetronomeWhileTheItemKeepsItsName) {
    // Unlike makeMenu, shown texts come from the controller's own lookup: the shown word is
    // Metronome while the identifier keeps the spelling Metromome, and itemForCommand still
    // answers with the identifier.
    MenuController m; // the application's own lookup of display words
    for (const auto& category : {"Tools", "Help"}) {
        const auto item = m.item(category, "Metromome");
        ASSERT_TRUE(item) << category;
        EXPECT_EQ(item->title(), "Metronome") << category;
        EXPECT_EQ(item->macMenuItem().title, "Metronome") << category;
        EXPECT_EQ(item->identifier(), "Metromome") << category;
    }
    EXPECT_EQ(MenuController::itemForCommand("Tools", Value(0)).value_or(""), "Metromome");
}
