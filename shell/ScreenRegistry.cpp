/*
 * Holds the tools in a fixed tab order and maps identifiers to factories. The static list is built
 * on the first call to tools, so pointers into it stay valid afterwards.
 */
#include "shell/ScreenRegistry.h"

#include "shell/ToolScreen.h"

namespace veltano {

const std::vector<ToolEntry>& ScreenRegistry::tools() {
    static const std::vector<ToolEntry> list = {
        {"Chords", "ChordsVC", "head"},
        {"Scales", "ScalesVC", "ScalesIcon"},
        {"Song Writer", "SongWriterVC", "NotesIcon"},
        {"Comparison", "ComparisonVC", "Compare"},
        {"Note Finder", "NoteFinderVC", "NoteFinderIcon"},
        {"Fretboard Game", "FretboardGameVC", "FretboardIcon"},
        {"Canvas", "FretboardCanvasVC", "canvasicon"},
        {"Jam", "JamVC", "JamTabIcon"},
    };
    return list;
}

// A linear search over the fixed list; null for an unknown identifier.
const ToolEntry* ScreenRegistry::toolForIdentifier(const QString& identifier) {
    for (const auto& t : tools()) {
        if (t.identifier == identifier) {
            return &t;
        }
    }
    return nullptr;
}

ToolScreen* ScreenRegistry::make(const QString& identifier, VeltanoSharedData& shared,
                                 QWidget* parent) const {
    auto it = factories_.find(identifier);
    // The factory's own result, null included, is passed through unchanged.
    return it == factories_.end() ? nullptr : it->second(shared, parent);
}

} // namespace veltano
