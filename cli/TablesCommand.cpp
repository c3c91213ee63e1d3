/*
 * Implements `tables`, which gathers everything into JSON values first: each catalog instrument
 * with its tuning and string names, the basic and advanced chord-type definitions, the basic and
 * advanced scales, and the tempo names with their bpm ranges. With --json those values are printed
 * as one object. Otherwise the text output reads the same objects back, so both output modes show
 * exactly the same data. An engine is created per instrument because the open-string names come
 * from the model, not the catalog.
 */
#include "cli/TablesCommand.h"

#include "cli/CliEngine.h"

#include <QJsonArray>

namespace veltano::cli {

namespace {

// Builds one token per note from the raw note-type text. The token is prefixed with "-" when the
// note array holds a negative value there, and wrapped in parentheses when the note is optional. A
// token "3" that is both negative and optional becomes "(-3)".
QJsonArray tokensOf(const ChordDefinition& def) {
    QJsonArray tokens;
    for (int i = 0; i < def.count(); ++i) {
        QString t = qs(def.rawNoteTypeArray()[static_cast<std::size_t>(i)]);
        if (def.noteArray().intAtIndexWithIndex(i) < 0) {
            t.prepend('-');
        }
        if (def.optionalArray()[static_cast<std::size_t>(i)]) {
            t = "(" + t + ")";
        }
        tokens.append(t);
    }
    return tokens;
}

// Strings are kept as they are; any other JSON value is formatted as an integer. The default
// separator is a space; chord and scale tokens are joined with ", ".
QString joined(const QJsonArray& a, const QString& sep = " ") {
    QStringList parts;
    for (const auto& v : a) {
        parts << (v.isString() ? v.toString() : QString::number(v.toInt()));
    }
    return parts.join(sep);
}

} // namespace

int runTables(CliEngine& cli, const Args& args) {
    const BundleTables& tables = cli.tables();

    QJsonArray instruments;
    const InstrumentCatalog& catalog = cli.catalog();
    for (const auto& name : catalog.names()) {
        // instrumentOrDefault is used with names taken from the catalog itself, so every listed
        // name produces an entry.
        const Instrument instrument = catalog.instrumentOrDefault(name);
        QJsonArray notes;
        for (int n : instrument.stringNotes) {
            notes.append(n);
        }
        // Named as the strings sound open: the banjo's short string is its G4.
        const auto model = cli.engine(name);
        QJsonArray names;
        for (const auto& note : model->openStringNames()) {
            names.append(qs(note));
        }
        instruments.append(QJsonObject{
            {"name", qs(name)},
            {"tuning", qs(model->tuningName())},
            {"strings", instrument.strings},
            {"stringNotes", notes},
            {"stringNames", names},
            {"supportedFrets", instrument.supportedFrets},
            {"sound", qs(instrument.soundIdentifier.empty() ? name : instrument.soundIdentifier)},
            {"visible", instrument.visible}});
    }

    // Both chord tables go through the same lambda, so basic and advanced entries have the same
    // four fields. Order follows the table's entries.
    auto chordList = [&](const BundleTables::DefinitionTable& table) {
        QJsonArray out;
        for (const auto& [name, def] : table.entries()) {
            out.append(QJsonObject{{"name", qs(name)},
                                   {"abbreviation", qs(tables.chordAbbreviation(name))},
                                   {"tokens", tokensOf(*def)},
                                   {"requiredNotes", def->requiredNotes()}});
        }
        return out;
    };
    const QJsonArray basicChords = chordList(tables.chordTypeDefinitionsBasicRaw());
    const QJsonArray advancedChords = chordList(tables.chordTypeDefinitionsAdvancedRaw());

    auto scaleList = [&](const BundleTables::ScaleTable& table) {
        QJsonArray out;
        for (const auto& [name, def] : table.entries()) {
            out.append(QJsonObject{{"name", qs(name)}, {"tokens", tokensOf(*def)}});
        }
        return out;
    };
    const QJsonArray basicScales = scaleList(tables.scaleIntervalsBasicRaw());
    const QJsonArray advancedScales = scaleList(tables.scaleIntervalsAdvancedRaw());

    QJsonArray tempos;
    // A tempo table that is not a dictionary yields no tempo names. Each range is read as two
    // integers: index 0 is the low bpm and index 1 is the high bpm.
    if (const Dict* d = tables.tempoDict().dictPtr()) {
        for (const auto& [name, range] : *d) {
            tempos.append(QJsonObject{{"name", qs(name)},
                                      {"low", static_cast<int>(range.at(0).toInt())},
                                      {"high", static_cast<int>(range.at(1).toInt())}});
        }
    }

    if (args.json) {
        printJson(QJsonObject{
            {"instruments", instruments},
            {"chordTypes", QJsonObject{{"basic", basicChords}, {"advanced", advancedChords}}},
            {"scaleTypes", QJsonObject{{"basic", basicScales}, {"advanced", advancedScales}}},
            {"tempoNames", tempos}});
        return 0;
    }

    printLine("Instruments:");
    for (const auto& v : instruments) {
        const QJsonObject o = v.toObject();
        // The first three args fill %1 to %3. The four-string arg then fills %4 to %7, where %5 is
        // ", hidden" only for instruments that are not visible.
        printLine(QString("  %1 (%2 strings, %3 frets, %4 sound%5): %6: %7")
                      .arg(o["name"].toString())
                      .arg(o["strings"].toInt())
                      .arg(o["supportedFrets"].toInt())
                      .arg(o["sound"].toString(), o["visible"].toBool() ? "" : ", hidden",
                           o["tuning"].toString(), joined(o["stringNames"].toArray())));
    }
    auto printChords = [](const char* title, const QJsonArray& list) {
        printLine(title);
        for (const auto& v : list) {
            const QJsonObject o = v.toObject();
            printLine(QString("  %1 [%2]: %3")
                          .arg(o["name"].toString(), o["abbreviation"].toString(),
                               joined(o["tokens"].toArray(), ", ")));
        }
    };
    printChords("Chord types:", basicChords);
    printChords("Advanced chord types:", advancedChords);
    auto printScales = [](const char* title, const QJsonArray& list) {
        printLine(title);
        for (const auto& v : list) {
            const QJsonObject o = v.toObject();
            printLine(
                QString("  %1: %2").arg(o["name"].toString(), joined(o["tokens"].toArray(), ", ")));
        }
    };
    printScales("Scales:", basicScales);
    printScales("Advanced scales:", advancedScales);
    printLine("Tempo names:");
    for (const auto& v : tempos) {
        const QJsonObject o = v.toObject();
        // The bounds are printed with an en dash between them, for example "60–80 bpm".
        printLine(QString("  %1: %2–%3 bpm")
                      .arg(o["name"].toString())
                      .arg(o["low"].toInt())
                      .arg(o["high"].toInt()));
    }
    return 0;
}

} // namespace veltano::cli
