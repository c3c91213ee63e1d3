/*
 * Builds the key, chord-type and scale-type columns the pickers share, and the functions their
 * wheels call to get a list. Each list function captures the tables, settings or theory by
 * reference, so those objects must outlive the picker that holds it. The advanced setting is read
 * on every call, so after a wheel forgets its list, the next read follows the current setting.
 */
#include "kit/PickerColumns.h"

#include "core/BundleTables.h"
#include "core/Settings.h"
#include "theory/TheoryContext.h"

#include <QCoreApplication>

#include <algorithm>

namespace veltano {

namespace {
// Translated under the "PickerColumns" context, so the accessible names follow the app's language.
QString columnName(const char* text) {
    return QCoreApplication::translate("PickerColumns", text);
}
} // namespace

PickerViewContainer::Column keyColumn(PickerColumn rows, bool stopsAtOnce) {
    return {.name = columnName("Key"), .width = 70, .rows = rows, .stopsAtOnce = stopsAtOnce};
}

PickerViewContainer::Column chordTypeColumn(int width, PickerColumn rows) {
    return {.name = columnName("Chord type"), .width = width, .rows = rows};
}

PickerViewContainer::Column scaleTypeColumn(int width, PickerColumn rows, bool stopsAtOnce) {
    return {
        .name = columnName("Scale type"), .width = width, .rows = rows, .stopsAtOnce = stopsAtOnce};
}

PickerViewContainer::Names allKeyNames(const BundleTables& tables) {
    return [&tables] { return tables.noteNamesAll(); };
}

PickerViewContainer::Names offeredScaleTypes(const BundleTables& tables, const Settings& settings) {
    return [&tables, &settings] {
        return settings.advanced() ? tables.scaleTypeNamesAdvanced() : tables.scaleTypeNamesBasic();
    };
}

PickerViewContainer::Names sortedOfferedChordTypes(const TheoryContext& theory,
                                                   const Settings& settings) {
    return [&theory, &settings] {
        const auto list =
            settings.advanced() ? theory.allChordTypes() : theory.allChordTypesBasic();
        // An engine with no list gives the wheel an empty one, with no rows to turn.
        auto types = list ? *list : std::vector<std::string>{};
        // std::string order compares bytes, so it is case-sensitive: "Z" sorts before "a".
        std::sort(types.begin(), types.end());
        return types;
    };
}

} // namespace veltano
