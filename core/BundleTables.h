#pragma once
// The musical tables shipped beside the program as property lists, read on first use and kept for
// the life of the process, with the tables derived from them. Every slot is filled once under its
// own guard, so the first use may come from any thread; the chord-type lists that depend on the
// current instrument are rebuilt under a lock when it changes.

#include "core/NamedTable.h"
#include "theory/ChordDefinition.h"
#include "theory/ChordPatterns.h"
#include "theory/TheoryContext.h"
#include "theory/Value.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace veltano {

class BundleTables {
public:
    using Loader = std::function<std::optional<Value>(const std::string& name)>;
    using Translate = std::function<std::string(const std::string&)>;
    using DefinitionTable = NamedTable<std::shared_ptr<const ChordDefinition>>;
    using ScaleTable = NamedTable<std::shared_ptr<const ScaleDefinition>>;
    using FormTable = NamedTable<std::vector<int>>;

    /// `advanced` tells whether the advanced tables are in use (the setting).
    BundleTables(Loader loader, Translate tr, std::function<bool()> advanced);

    /// Reads "<directory>/<name>.plist", with a warning for a table that is missing or damaged.
    static Loader directoryLoader(const std::string& directory);

    /// A table as read from its file; null when missing or unreadable. Read once, kept.
    const Value& table(const std::string& name) const;

    // Materials.
    const Value& fretboardMaterials() const { return table("FretboardMaterials"); }
    int fretboardMaterialFretPieces(const std::string& material) const;
    std::string fretboardMaterialFretDotImage(const std::string& material) const;
    std::string fretboardMaterialIcon(const std::string& material) const;
    std::string fretboardMaterialNutImage(const std::string& material) const;
    std::string fretboardMaterialTone(const std::string& material) const;
    std::string fretboardMaterialImage(const std::string& material) const;

    // Chords.
    const DefinitionTable& chordTypeDefinitionsBasicRaw() const;
    const DefinitionTable& chordTypeDefinitionsAdvancedRaw() const;
    const DefinitionTable& chordTypeDefinitionsRaw() const;
    const FormTable& chordTypeDefinitionsBasic() const;
    const FormTable& chordTypeDefinitionsAdvanced() const;
    const FormTable& chordTypeDefinitions() const;
    /// Chord types needing no more notes than `strings`; rebuilt after dropChordTypeLists.
    std::shared_ptr<const std::vector<std::string>> allChordTypes(int strings) const;
    std::shared_ptr<const std::vector<std::string>> allChordTypesBasic(int strings) const;
    void dropChordTypeLists();
    std::shared_ptr<const ChordDefinition> getChordTypeDefinition(const std::string& name) const;
    std::optional<std::vector<int>> getChordTypeDefArray(const std::string& name) const;
    const NamedTable<std::string>& chordAbbreviationMap() const;
    const NamedTable<std::string>& chordAbbreviations() const;
    std::string chordAbbreviation(const std::string& name) const;

    // Scales.
    const ScaleTable& scaleIntervalsBasicRaw() const;
    const ScaleTable& scaleIntervalsAdvancedRaw() const;
    std::shared_ptr<const ScaleDefinition> getScaleDefinition(const std::string& name) const;
    /// The basic scales, or basic and advanced together while the advanced setting is on.
    const FormTable& scaleIntervalsBasic() const;
    const FormTable& scaleIntervalsAdvanced() const;
    const std::vector<std::string>& scaleTypeNamesBasic() const;
    const std::vector<std::string>& scaleTypeNamesAdvanced() const;
    const ScaleDefinition& minorIntervalsRaw() const;
    const std::vector<int>& minorIntervals() const;
    const Value& scaleModeNames() const { return table("ScaleModeNames"); }
    std::optional<std::string> scaleModeNameForScale(const std::string& scale, int mode) const;

    // Names.
    const std::vector<std::string>& intervalNames() const { return stringTable("IntervalNames"); }
    const std::vector<std::string>& intervalNamesFlat() const {
        return stringTable("IntervalNamesFlat");
    }
    const std::vector<std::string>& intervalNamesSharp() const {
        return stringTable("IntervalNamesSharp");
    }
    /// "NoteNames" followed by "NoteNames-alternate".
    const std::vector<std::string>& noteNames() const;
    const std::vector<std::string>& noteNamesAlternate() const {
        return stringTable("NoteNames-alternate");
    }
    const std::vector<std::string>& noteNamesAll() const { return stringTable("NoteNamesAll"); }
    int indexForNoteNamed(const std::string& name) const;
    static const std::vector<std::string>& flatNoteArray();
    static const std::vector<std::string>& sharpNoteArray();

    // Other tables.
    const ChordPatterns& chordPatternArray() const;
    const Value& tempoDict() const { return table("TempoNames"); }
    std::string tempoNameForBPM(int bpm) const;
    const std::vector<std::string>& generalMidi() const { return stringTable("generalMidi"); }
    /// A copy of the metronome presets (they change in memory).
    Dict metronomePresetData() const;
    void setMetronomePresetData(const Dict& presets);

    // Help.
    std::string getHelpPath(const std::string& key) const;
    void setHelpPath(const std::string& key, const std::string& path);

    /// How a stored value reads as a yes/no flag.
    static bool booleanValueForKey(const Value& value);

private:
    struct Slot {
        std::once_flag once;
        Value value;
    };
    struct StringsSlot {
        std::once_flag once;
        std::vector<std::string> value;
    };

    const std::vector<std::string>& stringTable(const std::string& name) const;
    std::string materialString(const std::string& material, const char* key,
                               const char* fallback) const;
    const DefinitionTable& loadDefinitions(const char* name, std::once_flag& once,
                                           DefinitionTable& out) const;
    void buildScaleForms() const;
    void buildChordForms() const;

    Loader loader_;
    Translate tr_;
    std::function<bool()> advanced_;

    mutable std::mutex slotsMutex_;
    mutable std::map<std::string, std::unique_ptr<Slot>> slots_;
    mutable std::map<std::string, std::unique_ptr<StringsSlot>> stringSlots_;

    mutable std::once_flag basicRawOnce_, advancedRawOnce_, rawOnce_, formsOnce_,
        abbreviationsOnce_;
    mutable std::once_flag scaleBasicRawOnce_, scaleAdvancedRawOnce_, scaleFormsOnce_, minorOnce_;
    mutable std::once_flag noteNamesOnce_, patternsOnce_;
    mutable DefinitionTable basicRaw_, advancedRaw_, raw_;
    mutable FormTable basicForms_, advancedForms_, allForms_;
    mutable NamedTable<std::string> abbreviationMap_, abbreviations_;
    mutable ScaleTable scaleBasicRaw_, scaleAdvancedRaw_;
    mutable FormTable scaleBasicForms_, scaleCombinedForms_;
    mutable std::vector<std::string> scaleNamesBasic_, scaleNamesAdvanced_;
    mutable ScaleDefinition minorRaw_;
    mutable std::vector<int> minorForm_;
    mutable std::vector<std::string> noteNames_;
    mutable ChordPatterns patterns_;

    mutable std::mutex chordTypesMutex_;
    mutable std::shared_ptr<const std::vector<std::string>> allChordTypes_, allChordTypesBasic_;
    mutable int allChordTypesStrings_ = -1, allChordTypesBasicStrings_ = -1;

    mutable std::mutex mutableTablesMutex_;
    mutable std::optional<Dict> metronomePresets_;
    mutable std::optional<Dict> helpPaths_;
};

} // namespace veltano
