/*
 * Implements the `scale` and `key` commands. Both start with keyAndScale, which checks for exactly
 * two positional words, opens an engine session for the instrument and resolves the key and the
 * scale type, printing an error and yielding nothing if any step fails. runScale then resolves an
 * optional mode and capo, selects the key and scale on the CliEngine, and asks the model for neck
 * layouts. It treats the last layout as the all-notes view and the earlier ones as numbered
 * positions. runKey reports the key's notes, the triad and seventh on each degree, the chord
 * patterns and, with --next, the chords that may follow a given root. Exit code 2 means a usage
 * error and 1 means no layout could be built.
 */
#include "cli/ScaleCommands.h"

#include "cli/EngineSession.h"
#include "cli/NoteInput.h"

#include <QJsonArray>

namespace veltano::cli {

namespace {

// Converts each string with qs, keeping the order; an empty vector gives an empty JSON array.
QJsonArray stringArray(const std::vector<std::string>& values) {
    QJsonArray a;
    for (const auto& v : values) {
        a.append(qs(v));
    }
    return a;
}

/// Per string entry, the frets shown and which of them are roots.
QJsonObject layoutJson(const Scale& scale) {
    QJsonArray strings;
    for (const auto& set : scale.data()) {
        QJsonArray frets;
        QJsonArray roots;
        QJsonArray alternates;
        for (const auto value : set.values()) {
            // fretOf decodes the fret from the stored value. The same fret is always added to
            // "frets", and may also be added to "roots" and, when the stored value is negative, to
            // "alternates". So "roots" and "alternates" are subsets of "frets" and are listed in
            // the same order.
            const int fret = Scale::fretOf(value);
            frets.append(fret);
            if (Scale::isRoot(value)) {
                roots.append(fret);
            }
            if (value < 0) {
                alternates.append(fret);
            }
        }
        strings.append(QJsonObject{{"frets", frets}, {"roots", roots}, {"alternates", alternates}});
    }
    return QJsonObject{{"rootNotes", scale.rootNotes()}, {"strings", strings}};
}

/// One line per string, the highest first as in tablature, named by its open sound; roots carry a
/// "*".
void printLayout(const Scale& scale, const QStringList& strings) {
    // Walks string indices from count-1 down to 0. strings.value(s) gives an empty name when the
    // name list is shorter than the scale. The -4 field width left-aligns the name in four
    // characters, so "E" prints as "E   " and the fret columns line up.
    for (int s = scale.count() - 1; s >= 0; --s) {
        QStringList frets;
        for (const auto value : scale.data()[static_cast<std::size_t>(s)].values()) {
            frets << QString::number(Scale::fretOf(value)) + (Scale::isRoot(value) ? "*" : "");
        }
        printLine(QString("    %1 | %2").arg(strings.value(s), -4).arg(frets.join(" ")));
    }
}

// An empty chord type is not passed to chordSymbol; the root is shown with a marker instead, so
// {"D", ""} becomes "D (no chord type)".
QString symbolOf(const InstrumentToolsModel& model, const std::pair<std::string, std::string>& c) {
    return qs(c.second.empty() ? c.first + " (no chord type)"
                               : model.chordSymbol(c.first, c.second));
}

/// The scale type by name; nothing after an error line.
std::shared_ptr<const ScaleDefinition> scaleType(const CliEngine& cli, const QString& text) {
    auto definition = cli.scaleNamed(text);
    if (!definition) {
        printError("unknown scale \"" + text + "\" (a name such as Major, Minor or Dorian)");
    }
    return definition;
}

/// A key and a scale type from the two positional words, on the instrument of the command;
/// nothing (after an error line) when either is missing or unknown.
struct KeyAndScale {
    // Owns the session moved out of openEngine, so the model it holds stays alive for the whole
    // command.
    EngineSession session;
    std::string key;
    std::shared_ptr<const ScaleDefinition> definition;
};

// The checks run in order: word count, then session, then key, then scale type. scaleType runs
// only when the key resolved, so at most one of the key and scale lookups can fail per call, and a
// failed key leaves definition null.
std::optional<KeyAndScale> keyAndScale(CliEngine& cli, const Args& args, const QString& usage) {
    if (args.positional.size() != 2) {
        printError(usage);
        return std::nullopt;
    }
    auto session = openEngine(cli, args);
    if (!session) {
        return std::nullopt;
    }
    const auto key = session->noteName(args.positional[0], "key");
    auto definition = key ? scaleType(cli, args.positional[1]) : nullptr;
    if (!definition) {
        return std::nullopt;
    }
    // The session is moved out of the optional into the result, so the caller owns the only copy.
    return KeyAndScale{std::move(*session), *key, std::move(definition)};
}

} // namespace

int runScale(CliEngine& cli, const Args& args) {
    const auto chosen = keyAndScale(
        cli, args, "scale needs a KEY and a TYPE, for example: scale A \"Minor Pentatonic\"");
    if (!chosen) {
        return 2;
    }
    const auto* session = &chosen->session;
    const std::optional<std::string> key = chosen->key;
    const auto& definition = chosen->definition;
    const std::string type = definition->name();
    // A mode by its index (0 is the scale itself) or by its name ("Dorian").
    int mode = 0;
    // Numeric text is taken as an index directly. Other text is compared case-insensitively with
    // each mode name from 0 to count-1, and a miss leaves -1. Both paths share the range check, so
    // with a seven-note scale "--mode 7" and "--mode Foo" are both refused with "0 to 6".
    if (args.has("--mode")) {
        const QString text = args.value("--mode");
        bool number = false;
        mode = text.toInt(&number);
        if (!number) {
            mode = -1;
            for (int m = 0; m < definition->count(); ++m) {
                const auto name = cli.tables().scaleModeNameForScale(type, m);
                if (name && qs(*name).compare(text, Qt::CaseInsensitive) == 0) {
                    mode = m;
                    break;
                }
            }
        }
        if (mode < 0 || mode >= definition->count()) {
            printError(
                QString("--mode must be a mode of the scale: 0 to %1 or its name, not \"%2\"")
                    .arg(definition->count() - 1)
                    .arg(text));
            return 2;
        }
    }
    // A missing --capo gives 0. A value that intOption rejects gives an empty result, and the
    // command ends with usage code 2.
    const auto capo = intOption(args, "--capo", 0, 0, cli.supportedFrets(session->instrument));
    if (!capo) {
        return 2;
    }
    cli.choose(
        {.key = *key, .scaleType = type, .advanced = true}); // every scale type of the tables

    const auto& model = *session->model;
    // Dereferenced without a check because keyAndScale only returns a key that noteName already
    // resolved on this session.
    const int keyClass = *session->pitchClassOf(*key);
    // A capo of 0 is passed as -1, the same no-capo value the tests use when calling
    // scalesForScaleType.
    const auto layouts = model.scalesForScaleTypeWithMode(
        mode, keyClass, type, *capo > 0 ? *capo : -1, model.numberOfStrings());
    // An empty list is the only case that ends with exit code 1, naming the instrument.
    if (layouts.empty()) {
        printError(
            QString("the %1 has too few strings for scale positions").arg(qs(session->instrument)));
        return 1;
    }
    const std::vector<int> open = session->openNotes();
    const std::string modeName =
        cli.tables().scaleModeNameForScale(type, mode).value_or(std::string());
    const auto notes = model.scaleNotesOfKey(*key, type);

    if (args.json) {
        QJsonArray positions;
        // Every layout but the last becomes a position. With five layouts, indices 0 to 3 go under
        // "positions" and layouts[4] becomes "allNotes".
        for (std::size_t i = 0; i + 1 < layouts.size(); ++i) {
            positions.append(layoutJson(layouts[i]));
        }
        QJsonArray strings;
        for (int note : open) {
            strings.append(note);
        }
        printJson(QJsonObject{{"instrument", qs(session->instrument)},
                              {"key", qs(*key)},
                              {"type", qs(type)},
                              {"mode", mode},
                              {"modeName", qs(modeName)},
                              {"capo", *capo},
                              {"strings", strings},
                              {"tuning", qs(model.tuningName())},
                              {"notes", stringArray(notes)},
                              {"positions", positions},
                              {"allNotes", layoutJson(layouts.back())}});
        return 0;
    }
    QStringList noteList;
    for (const auto& n : notes) {
        noteList << qs(n);
    }
    // The mode name is printed only when a non-zero mode was chosen and the tables name it; mode 0
    // is the scale itself.
    const bool showMode = mode > 0 && !modeName.empty();
    printLine(QString("%1 %2%3 on the %4 (%5): %6")
                  .arg(qs(*key), qs(type), showMode ? " (" + qs(modeName) + ")" : QString(),
                       qs(session->instrument), session->tuningText(), noteList.join(" ")));
    const QStringList strings = session->openStringNames();
    for (std::size_t i = 0; i + 1 < layouts.size(); ++i) {
        printLine(QString("  Position %1").arg(i + 1));
        printLayout(layouts[i], strings);
    }
    printLine("  All notes");
    printLayout(layouts.back(), strings);
    return 0;
}

int runKey(CliEngine& cli, const Args& args) {
    const auto chosen =
        keyAndScale(cli, args, "key needs a KEY and a SCALE, for example: key G Major");
    if (!chosen) {
        return 2;
    }
    const auto* session = &chosen->session;
    const std::optional<std::string> key = chosen->key;
    const auto& definition = chosen->definition;
    const std::string scale = definition->name();
    std::optional<std::string> next;
    if (args.has("--next")) {
        // "chord root" is the label noteName is given for this word. An unresolved --next stops
        // the command with 2 before any chord is selected.
        next = session->noteName(args.value("--next"), "chord root");
        if (!next) {
            return 2;
        }
    }
    cli.choose({.key = *key, .scaleType = scale, .advanced = true});

    const auto& model = *session->model;
    const int keyClass = *session->pitchClassOf(*key);
    const auto notes = model.scaleNotesOfKey(*key, scale);
    // Chords stacked in thirds from the scale's own notes need a scale of seven notes.
    const auto triads = model.degreeChordsOfScale(scale, keyClass, false);
    const auto sevenths = model.degreeChordsOfScale(scale, keyClass, true);
    // Patterns are requested only when there are degree triads, so scales that yield no triads
    // also show no patterns.
    const auto patterns =
        triads.empty() ? std::vector<std::string>{} : model.chordPattern(*key, scale);
    const bool seventh = args.has("--seventh");
    // The --seventh flag is read even without --next, but it only affects output when a following
    // root was given.
    const auto following = next ? model.nextLogicalChordsOfScale(
                                      scale, keyClass, *session->pitchClassOf(*next), seventh)
                                : std::vector<std::string>{};
    const QString noDegreeChords = "degree chords need a seven-note scale";

    if (args.json) {
        QJsonArray degrees;
        // Pairs each degree's triad with the seventh at the same index and numbers the degrees
        // from 1.
        for (std::size_t i = 0; i < triads.size(); ++i) {
            degrees.append(QJsonObject{{"degree", static_cast<int>(i + 1)},
                                       {"chord", symbolOf(model, triads[i])},
                                       {"type", qs(triads[i].second)},
                                       {"seventh", symbolOf(model, sevenths[i])},
                                       {"seventhType", qs(sevenths[i].second)}});
        }
        QJsonArray patternList;
        for (const auto& p : patterns) {
            patternList.append(qs(p).simplified());
        }
        QJsonObject out{{"key", qs(*key)},
                        {"scale", qs(scale)},
                        {"notes", stringArray(notes)},
                        {"chords", degrees},
                        {"patterns", patternList}};
        // In JSON, a scale with no degree chords still gets empty "chords" and "patterns" arrays,
        // plus the explanatory "chordsNote".
        if (triads.empty()) {
            out.insert("chordsNote", noDegreeChords);
        }
        if (next) {
            out.insert("next", QJsonObject{{"root", qs(*next)},
                                           {"seventh", seventh},
                                           {"chords", stringArray(following)}});
        }
        printJson(out);
        return 0;
    }
    QStringList noteList;
    for (const auto& n : notes) {
        noteList << qs(n);
    }
    printLine(QString("%1 %2: %3").arg(qs(*key), qs(scale), noteList.join(" ")));
    if (triads.empty()) {
        printLine("Chords: " + noDegreeChords);
    } else {
        QStringList chordList;
        QStringList seventhList;
        for (std::size_t i = 0; i < triads.size(); ++i) {
            chordList << QString("%1 %2").arg(i + 1).arg(symbolOf(model, triads[i]));
            seventhList << QString("%1 %2").arg(i + 1).arg(symbolOf(model, sevenths[i]));
        }
        printLine("Chords: " + chordList.join(",  "));
        printLine("Sevenths: " + seventhList.join(",  "));
        printLine("Patterns:");
        for (const auto& p : patterns) {
            printLine("  " + qs(p).simplified());
        }
    }
    if (next) {
        printLine(QString("After %1%2:").arg(qs(*next), seventh ? " (sevenths)" : ""));
        for (const auto& chord : following) {
            // An empty entry in the following list prints as "(already offered)" in text output;
            // the JSON list keeps it as an empty string.
            printLine("  " + (chord.empty() ? QString("(already offered)") : qs(chord)));
        }
    }
    return 0;
}

} // namespace veltano::cli
