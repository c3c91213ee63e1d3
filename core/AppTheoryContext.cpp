/*
 * Implements the theory engines' `TheoryContext` by forwarding each question to the part that owns
 * the answer. Instrument facts come from the catalogue, option flags from the settings, and key,
 * capo and current instrument from the selection. Data tables come from `BundleTables`, and words
 * come from the translate function. The only conversion done here is for alternate tunings, which
 * are stored as a settings value array and handed out as integers. Chord type lists are sized by
 * the string count of the selection's current instrument.
 */
#include "core/AppTheoryContext.h"

#include "core/InstrumentCatalog.h"
#include "core/Selection.h"
#include "core/Settings.h"

#include <algorithm>

namespace veltano {

AppTheoryContext::AppTheoryContext(const InstrumentCatalog& catalog, BundleTables& tables,
                                   Settings& settings, Selection& selection,
                                   std::function<std::string(const std::string&)> translate)
    : catalog_(catalog), tables_(tables), settings_(settings), selection_(selection),
      translate_(std::move(translate)) {}

bool AppTheoryContext::hasInstrument(const std::string& instrument) const {
    return catalog_.contains(instrument);
}

std::vector<int> AppTheoryContext::instrumentStringNotes(const std::string& instrument) const {
    const auto found = catalog_.find(instrument);
    // An instrument missing from the catalogue gives an empty list of string notes.
    return found ? found->stringNotes : std::vector<int>{};
}

int AppTheoryContext::instrumentNumberOfStrings(const std::string& instrument) const {
    // Goes through `instrumentOrDefault` rather than `find`, so an unknown name reads a catalogue
    // entry instead of taking an empty branch.
    return catalog_.instrumentOrDefault(instrument).strings;
}

int AppTheoryContext::instrumentSupportedFrets(const std::string& instrument) const {
    return catalog_.instrumentOrDefault(instrument).supportedFrets;
}

bool AppTheoryContext::lowGMode() const {
    return settings_.lowGMode();
}
bool AppTheoryContext::advanced() const {
    return settings_.advanced();
}
bool AppTheoryContext::showInversions() const {
    return settings_.showInversions();
}
bool AppTheoryContext::integrateInversions() const {
    return settings_.integrateInversions();
}
bool AppTheoryContext::showUnplayableChords() const {
    return settings_.showUnplayableChords();
}

bool AppTheoryContext::rootlessVoicings() const {
    return settings_.rootlessVoicings();
}
bool AppTheoryContext::mutedInnerStrings() const {
    return settings_.mutedInnerStrings();
}

std::vector<int> AppTheoryContext::alternateTuning(const std::string& instrument) const {
    const auto stored =
        settings_.alternateTuning(instrument, instrumentNumberOfStrings(instrument));
    std::vector<int> out;
    // With nothing stored, the result is empty.
    if (stored) {
        for (const auto& v : *stored) {
            // Numbers and strings become integers through `toInt(0)` and are clamped to -48…48, so
            // a stored 60 reads as 48. Any other kind of entry becomes 0, which keeps one value
            // per stored position.
            out.push_back(v.isNumber() || v.isString()
                              ? static_cast<int>(std::clamp<std::int64_t>(v.toInt(0), -48, 48))
                              : 0);
        }
    }
    return out;
}

void AppTheoryContext::setAlternateTuning(const std::string& instrument,
                                          const std::vector<int>& modifiers) {
    // The modifiers are written as a value array without clamping. Out-of-range values are only
    // clamped when they are read back.
    Value::Array arr;
    for (int m : modifiers) {
        arr.emplace_back(m);
    }
    settings_.setAlternateTuning(instrument, arr);
}

std::string AppTheoryContext::currentKey() const {
    return selection_.currentKey();
}
bool AppTheoryContext::currentKeyIsFlat() const {
    return selection_.currentKeyIsFlat();
}
bool AppTheoryContext::checkKeyIsFlat(const std::string& key) const {
    return selection_.checkKeyIsFlat(key);
}
int AppTheoryContext::capoPosition() const {
    return selection_.capoPosition();
}

std::shared_ptr<const std::vector<std::string>> AppTheoryContext::allChordTypes() const {
    // Uses the selection's current instrument, which is the first one. `BundleTables` caches one
    // list per string count, so switching between instruments with different counts rebuilds the
    // list.
    return tables_.allChordTypes(
        catalog_.instrumentOrDefault(selection_.currentInstrument()).strings);
}

std::shared_ptr<const std::vector<std::string>> AppTheoryContext::allChordTypesBasic() const {
    return tables_.allChordTypesBasic(
        catalog_.instrumentOrDefault(selection_.currentInstrument()).strings);
}

} // namespace veltano
