#pragma once
// What the theory engine needs from the rest of the application: the data tables, the user's
// settings, the current selection and the word lookup. The application core implements it; tests
// implement it over small in-memory tables.

#include "theory/ChordDefinition.h"
#include "theory/ChordPatterns.h"
#include "theory/ScaleDefinition.h"
#include "theory/Value.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace veltano {

/// Name to relative form, in the table's order.
using RelativeTable = std::vector<std::pair<std::string, std::vector<int>>>;

class TheoryContext {
public:
    virtual ~TheoryContext() = default;

    // Instrument table.
    virtual bool hasInstrument(const std::string& instrument) const = 0;
    virtual std::vector<int> instrumentStringNotes(const std::string& instrument) const = 0;
    virtual int instrumentNumberOfStrings(const std::string& instrument) const = 0;
    virtual int instrumentSupportedFrets(const std::string& instrument) const = 0;

    // Settings.
    virtual bool lowGMode() const = 0;
    virtual bool advanced() const = 0;
    virtual bool showInversions() const = 0;
    virtual bool integrateInversions() const = 0;
    virtual bool showUnplayableChords() const = 0;
    /// Voicings of extended chords without their root; off unless the settings say so.
    virtual bool rootlessVoicings() const { return false; }
    /// Voicings with a muted string between played ones on six strings and more; off unless the
    /// settings say so.
    virtual bool mutedInnerStrings() const { return false; }
    /// The instrument's stored per-string retuning in semitones; empty when none is stored.
    virtual std::vector<int> alternateTuning(const std::string& instrument) const = 0;
    virtual void setAlternateTuning(const std::string& instrument,
                                    const std::vector<int>& modifiers) = 0;

    // Current selection.
    virtual std::string currentKey() const = 0;
    virtual bool currentKeyIsFlat() const = 0;
    virtual bool checkKeyIsFlat(const std::string& key) const = 0;
    virtual int capoPosition() const = 0;

    // Names.
    virtual const std::vector<std::string>& noteNames() const = 0;
    virtual const std::vector<std::string>& noteNamesAlternate() const = 0;
    virtual const std::vector<std::string>& noteNamesAll() const = 0;
    virtual const std::vector<std::string>& flatNoteArray() const = 0;
    virtual const std::vector<std::string>& sharpNoteArray() const = 0;
    virtual const std::vector<std::string>& intervalNames() const = 0;
    virtual const std::vector<std::string>& intervalNamesFlat() const = 0;
    virtual const std::vector<std::string>& intervalNamesSharp() const = 0;

    // Chord tables.
    /// Chord types that fit the current instrument's strings, in table order.
    virtual std::shared_ptr<const std::vector<std::string>> allChordTypes() const = 0;
    virtual std::shared_ptr<const std::vector<std::string>> allChordTypesBasic() const = 0;
    /// Lookup by name, then through the abbreviations; nothing for an unknown type.
    virtual std::shared_ptr<const ChordDefinition>
    getChordTypeDefinition(const std::string& name) const = 0;
    virtual std::optional<std::vector<int>> getChordTypeDefArray(const std::string& name) const = 0;
    /// The abbreviation of a chord type name, or the name itself.
    virtual std::string chordAbbreviation(const std::string& name) const = 0;

    // Scale tables.
    /// The basic scales, or basic and advanced together while the advanced setting is on.
    virtual const RelativeTable& scaleIntervalsBasic() const = 0;
    /// The basic and advanced scales together, whatever the advanced setting.
    virtual const RelativeTable& scaleIntervalsAdvanced() const = 0;
    virtual std::shared_ptr<const ScaleDefinition>
    getScaleDefinition(const std::string& name) const = 0;
    virtual const std::vector<int>& minorIntervals() const = 0;
    virtual std::optional<std::string> scaleModeNameForScale(const std::string& scale,
                                                             int mode) const = 0;
    virtual const ChordPatterns& chordPatternArray() const = 0;

    /// A data table read by the engine itself ("MovableChordShapes", "Progressions"); null when
    /// missing.
    virtual const Value& bundleTable(const std::string& name) const = 0;

    /// Display words through the localisation lookup.
    virtual std::string tr(const std::string& key) const = 0;
};

} // namespace veltano
