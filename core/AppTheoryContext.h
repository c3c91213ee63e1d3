/*
 * Adapts the application's state to the interface the theory engines read. It holds references to
 * the instrument catalogue, bundle tables, settings and selection, plus its own copy of a
 * translate function. Most table questions are answered inline by handing back what `BundleTables`
 * returns. The out-of-line methods in the source file reach the catalogue, settings and selection.
 */
#pragma once
// What the theory engines see of the application: the instrument catalogue, the data tables and
// words, the user's settings and the current key and capo.

#include "core/BundleTables.h"
#include "theory/TheoryContext.h"

#include <functional>

namespace veltano {

class InstrumentCatalog;
class Selection;
class Settings;

// Every getter is const except `setAlternateTuning`, which writes through to the settings.
class AppTheoryContext final : public TheoryContext {
public:
    // Only references are stored, so the catalogue, tables, settings and selection must outlive
    // this object.
    AppTheoryContext(const InstrumentCatalog& catalog, BundleTables& tables, Settings& settings,
                     Selection& selection,
                     std::function<std::string(const std::string&)> translate);

    bool hasInstrument(const std::string& instrument) const override;
    std::vector<int> instrumentStringNotes(const std::string& instrument) const override;
    int instrumentNumberOfStrings(const std::string& instrument) const override;
    int instrumentSupportedFrets(const std::string& instrument) const override;

    bool lowGMode() const override;
    bool advanced() const override;
    bool showInversions() const override;
    bool integrateInversions() const override;
    bool showUnplayableChords() const override;
    bool rootlessVoicings() const override;
    bool mutedInnerStrings() const override;
    std::vector<int> alternateTuning(const std::string& instrument) const override;
    void setAlternateTuning(const std::string& instrument,
                            const std::vector<int>& modifiers) override;

    std::string currentKey() const override;
    bool currentKeyIsFlat() const override;
    bool checkKeyIsFlat(const std::string& key) const override;
    int capoPosition() const override;

    // Returns references into `tables_`, so they stay valid only as long as the tables object
    // does.
    const std::vector<std::string>& noteNames() const override { return tables_.noteNames(); }
    const std::vector<std::string>& noteNamesAlternate() const override {
        return tables_.noteNamesAlternate();
    }
    const std::vector<std::string>& noteNamesAll() const override { return tables_.noteNamesAll(); }
    const std::vector<std::string>& flatNoteArray() const override {
        // The flat and sharp arrays are static in `BundleTables` and do not depend on any loaded
        // table.
        return BundleTables::flatNoteArray();
    }
    const std::vector<std::string>& sharpNoteArray() const override {
        return BundleTables::sharpNoteArray();
    }
    const std::vector<std::string>& intervalNames() const override {
        return tables_.intervalNames();
    }
    const std::vector<std::string>& intervalNamesFlat() const override {
        return tables_.intervalNamesFlat();
    }
    const std::vector<std::string>& intervalNamesSharp() const override {
        return tables_.intervalNamesSharp();
    }

    std::shared_ptr<const std::vector<std::string>> allChordTypes() const override;
    std::shared_ptr<const std::vector<std::string>> allChordTypesBasic() const override;
    std::shared_ptr<const ChordDefinition>
    getChordTypeDefinition(const std::string& name) const override {
        return tables_.getChordTypeDefinition(name);
    }
    std::optional<std::vector<int>> getChordTypeDefArray(const std::string& name) const override {
        return tables_.getChordTypeDefArray(name);
    }
    std::string chordAbbreviation(const std::string& name) const override {
        return tables_.chordAbbreviation(name);
    }

    // Returns the entries of the form tables. `BundleTables` swaps the basic set for the combined
    // set when its advanced callback is on.
    const RelativeTable& scaleIntervalsBasic() const override {
        return tables_.scaleIntervalsBasic().entries();
    }
    const RelativeTable& scaleIntervalsAdvanced() const override {
        return tables_.scaleIntervalsAdvanced().entries();
    }
    std::shared_ptr<const ScaleDefinition>
    getScaleDefinition(const std::string& name) const override {
        return tables_.getScaleDefinition(name);
    }
    const std::vector<int>& minorIntervals() const override { return tables_.minorIntervals(); }
    std::optional<std::string> scaleModeNameForScale(const std::string& scale,
                                                     int mode) const override {
        return tables_.scaleModeNameForScale(scale, mode);
    }
    const ChordPatterns& chordPatternArray() const override { return tables_.chordPatternArray(); }
    // Gives raw access to any named bundle table. An unknown or unreadable name yields the slot's
    // default value.
    const Value& bundleTable(const std::string& name) const override { return tables_.table(name); }
    // Calls `translate_` with no check, so the function passed to the constructor must not be
    // empty.
    std::string tr(const std::string& key) const override { return translate_(key); }

private:
    // Held by const reference; the catalogue is only read.
    const InstrumentCatalog& catalog_;
    BundleTables& tables_;
    Settings& settings_;
    Selection& selection_;
    std::function<std::string(const std::string&)> translate_;
};

} // namespace veltano
