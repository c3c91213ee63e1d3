#pragma once
// What every engine command starts with: the instrument's engine and the checked inputs.

#include "cli/CliEngine.h"
#include "cli/CliOutput.h"

#include <memory>
#include <optional>
#include <string>

namespace veltano::cli {

struct EngineSession {
    CliEngine& cli;
    std::string instrument;
    std::shared_ptr<InstrumentToolsModel> model;

    /// A note name the tables know ("C#" reads "C♯"); nothing, after an error line, otherwise.
    std::optional<std::string> noteName(const QString& text, const char* what) const;
    /// The root of a chord or the tonic of a key; nothing after an error line.
    std::optional<int> pitchClassOf(const std::string& name) const;
    /// Open notes in string-entry order, as the engine sounds them.
    std::vector<int> openNotes() const;
    /// The tuning as a player reads it, with each open string's sound: "gDGBD: G4 D3 G3 B3 D4".
    QString tuningText() const;
    /// The tuning's open strings' sounds with octave, in string-entry order.
    QStringList openStringNames() const;
};

/// The error line for an instrument the tables do not have, naming those they have.
void printUnknownInstrument(const CliEngine& cli, const std::string& instrument);

/// Makes `--instrument NAME` (default "Ukulele", letter case aside) the current instrument;
/// nothing, after an error line naming the instruments, when the tables have no such instrument.
std::optional<EngineSession> openEngine(CliEngine& cli, const Args& args);

/// An integer option within [lowest, highest]; the fallback when absent; nothing, after an error
/// line, when it is not such a number.
std::optional<int> intOption(const Args& args, const QString& name, int fallback, int lowest,
                             int highest);

} // namespace veltano::cli
