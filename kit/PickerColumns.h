#pragma once
// The wheels the key-and-type pickers share (the chord screen's, the comparison screen's, the
// scales screen's and the note finder's): the key wheel over the note names, the chord-type and
// scale-type wheels over the names the advanced setting offers, the pieces of the shared object
// those pickers read their lists from and write the user's choice to, and the rule for the item
// a row of a diagram wheel stands for. Each picker still says how wide its type wheel is, how far
// in its wheels start and whether they stop at once.

#include "kit/PickerViewContainer.h"

#include <optional>
#include <vector>

namespace veltano {

class BundleTables;
class Selection;
class Settings;
class TheoryContext;

/// What a picker of a key and a type reads its lists from and writes the user's choice to.
struct KeyAndTypeSources {
    const BundleTables& tables;
    const Settings& settings;
    Selection& selection;
};

/// The key wheel: 70 px, its rows as `rows` says.
PickerViewContainer::Column keyColumn(PickerColumn rows, bool stopsAtOnce = false);
/// The chord-type wheel, `width` px.
PickerViewContainer::Column chordTypeColumn(int width, PickerColumn rows);
/// The scale-type wheel, `width` px.
PickerViewContainer::Column scaleTypeColumn(int width, PickerColumn rows, bool stopsAtOnce = false);

/// Every key name, sharps and flats both.
PickerViewContainer::Names allKeyNames(const BundleTables& tables);
/// The scale types the settings offer: the advanced list while the advanced setting is on, the
/// basic one otherwise.
PickerViewContainer::Names offeredScaleTypes(const BundleTables& tables, const Settings& settings);
/// The chord types the settings offer likewise, sorted by name; none while the engine has no list.
PickerViewContainer::Names sortedOfferedChordTypes(const TheoryContext& theory,
                                                   const Settings& settings);

/// The item a row of a diagram wheel stands for: past either end the first one; none when there
/// are none.
template <class T> std::optional<T> itemOrFirst(const std::vector<T>& items, int row) {
    if (items.empty()) {
        return std::nullopt;
    }
    if (row < 0 || row >= static_cast<int>(items.size())) {
        return items.front();
    }
    return items[static_cast<std::size_t>(row)];
}

} // namespace veltano
