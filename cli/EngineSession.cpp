/*
 * Checks the inputs that engine commands share and wraps the chosen instrument's model. openEngine
 * resolves `--instrument` through the engine and returns a session holding the engine, the
 * resolved name and the model from chooseInstrument. The session's methods then read note names,
 * open notes and the tuning from that model. Each failing check prints one error line and returns
 * nothing, so a caller only tests the optional and exits.
 */
#include "cli/EngineSession.h"

#include "cli/NoteInput.h"

namespace veltano::cli {

std::optional<std::string> EngineSession::noteName(const QString& text, const char* what) const {
    // The text is respelled first, so "f#" is looked up as "F♯"; blank input gives an empty name
    // and is refused before the model is asked.
    const std::string name = noteNameFromInput(text);
    if (name.empty() || !model->knownNoteNumberForString(name)) {
        printError(
            QString("unknown %1 \"%2\" (note names such as C, F♯, F#, B♭, Bb)").arg(what, text));
        return std::nullopt;
    }
    return name;
}

std::optional<int> EngineSession::pitchClassOf(const std::string& name) const {
    return model->knownNoteNumberForString(name);
}

// One entry per string, in index order 0 to numberOfStrings()-1; the vector is empty for an
// instrument with no strings.
std::vector<int> EngineSession::openNotes() const {
    std::vector<int> notes;
    notes.reserve(static_cast<std::size_t>(model->numberOfStrings()));
    for (int s = 0; s < model->numberOfStrings(); ++s) {
        notes.push_back(model->actualStringReferenceNote(s));
    }
    return notes;
}

QStringList EngineSession::openStringNames() const {
    QStringList names;
    for (const auto& name : model->openStringNames()) {
        names << qs(name);
    }
    return names;
}

QString EngineSession::tuningText() const {
    // The tuning name, a colon and the open names joined by single spaces.
    return qs(model->tuningName()) + ": " + openStringNames().join(' ');
}

void printUnknownInstrument(const CliEngine& cli, const std::string& instrument) {
    QStringList known;
    for (const auto& name : cli.catalog().names()) {
        known << qs(name);
    }
    printError(QString("unknown instrument \"%1\"; the instruments are: %2")
                   .arg(qs(instrument), known.join(", ")));
}

// The typed name is resolved before chooseInstrument, so an unknown name leaves the current
// instrument untouched; the session keeps the resolved name, not the typed text.
std::optional<EngineSession> openEngine(CliEngine& cli, const Args& args) {
    const QString typed = args.value("--instrument", "Ukulele");
    const auto instrument = cli.instrumentNamed(typed);
    if (!instrument) {
        printUnknownInstrument(cli, typed.toStdString());
        return std::nullopt;
    }
    return EngineSession{cli, *instrument, cli.chooseInstrument(*instrument)};
}

std::optional<int> intOption(const Args& args, const QString& name, int fallback, int lowest,
                             int highest) {
    // An absent option gives the fallback without any range check. A present value that does not
    // convert, or lies outside the inclusive bounds, prints the error: with bounds 1 and 16, "0",
    // "17" and "x" are all refused.
    if (!args.has(name)) {
        return fallback;
    }
    bool ok = false;
    const int value = args.value(name).toInt(&ok);
    if (!ok || value < lowest || value > highest) {
        printError(QString("%1 must be a whole number from %2 to %3, not \"%4\"")
                       .arg(name)
                       .arg(lowest)
                       .arg(highest)
                       .arg(args.value(name)));
        return std::nullopt;
    }
    return value;
}

} // namespace veltano::cli
