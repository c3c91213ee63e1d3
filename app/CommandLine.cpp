/*
 * Turns the program's arguments into a Request before any QApplication exists, so that main can
 * answer help, the version and mistakes on the terminal and then return. parse registers the
 * application's own options and every Qt option, the Qt ones hidden, and lets QCommandLineParser
 * read the list. It then picks one outcome in a fixed order: help, parse error, version, stray
 * argument, and last the flags and the fretboard-demo instrument. The instrument list comes from a
 * callback that is called only when --fretboard-demo is given, and the name kept is spelled as the
 * list spells it.
 */
#include "app/CommandLine.h"

#include <QCommandLineParser>
#include <QFileInfo>

#ifndef VELTANO_VERSION
#define VELTANO_VERSION ""
#endif

namespace veltano {

namespace {
// Options that the Qt libraries take for themselves when the application object is made; they are
// accepted here so that they are not refused as unknown, and left to Qt.
const char* const kQtOptionsWithValue[] = {"platform",    "platformpluginpath", "platformtheme",
                                           "plugin",      "qmljsdebugger",      "qwindowgeometry",
                                           "qwindowicon", "qwindowtitle",       "session",
                                           "display",     "geometry",           "style",
                                           "stylesheet"};
// Qt options without a value; with the list above they feed both the hidden parser options and the
// --help-all text, so a name added here is accepted and listed at once.
const char* const kQtFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

// Builds the section --help-all appends after the parser's help, one line per Qt option with the
// value options first, e.g. "  -platform <value>".
QString qtOptionsText() {
    QString text = QStringLiteral("\nOptions of the Qt libraries:\n");
    for (const char* name : kQtOptionsWithValue) {
        text += QStringLiteral("  -%1 <value>\n").arg(QLatin1String(name));
    }
    for (const char* name : kQtFlags) {
        text += QStringLiteral("  -%1\n").arg(QLatin1String(name));
    }
    return text;
}
} // namespace

// argv[0] is kept, because parse takes the program name from the first entry.
QStringList CommandLine::arguments(int argc, char* argv[]) {
    QStringList out;
    for (int i = 0; i < argc; ++i) {
        out << QString::fromLocal8Bit(argv[i]);
    }
    return out;
}

CommandLine::Request
CommandLine::parse(const QStringList& arguments,
                   const std::function<std::vector<std::string>()>& instrumentNames) {
    Request request;
    QCommandLineParser parser;
    // Qt's own options are written with one dash (-platform offscreen).
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        QStringLiteral("Chords, scales, tuner and metronome for fretted instruments."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption helpAll(
        QStringLiteral("help-all"), QStringLiteral("Displays help including Qt specific options."));
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption reset(
        QStringLiteral("reset-settings"),
        QStringLiteral("Remove every stored setting (instruments, choices, window) and "
                       "start as on a fresh install."));
    parser.addOption(reset);
    const QCommandLineOption demo(
        QStringLiteral("fretboard-demo"),
        QStringLiteral("Show the fretboard of one instrument on its own."),
        QStringLiteral("INSTRUMENT"));
    parser.addOption(demo);
    const QCommandLineOption simulate(
        QStringLiteral("simulate-fretlight"),
        QStringLiteral("Put a simulated Fretlight guitar behind the Fretlight link and show it "
                       "in a window (no Bluetooth needed)."));
    parser.addOption(simulate);
    // Each Qt option is registered only so that the parser does not refuse it; its value is
    // ignored here and read by QApplication, which is built later from the same argv.
    for (const char* name : kQtOptionsWithValue) {
        QCommandLineOption o(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        o.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(o);
    }
    for (const char* name : kQtFlags) {
        QCommandLineOption o(QString::fromLatin1(name), QString());
        o.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(o);
    }

    // A failed parse is not acted on yet: help comes first, so "--bogus --help" still prints the
    // help and exits with code 0.
    const bool parsed = parser.parse(arguments);
    // "/usr/bin/veltano" gives "veltano"; an empty list falls back to the same name.
    const QString program =
        arguments.isEmpty() ? QStringLiteral("veltano") : QFileInfo(arguments.first()).fileName();
    // Without an application object the parser cannot name the program itself.
    QString usage = parser.helpText().replace(QStringLiteral("<executable_name>"), program);
    if (parser.isSet(help) || parser.isSet(helpAll)) {
        request.start = false;
        request.out = usage + (parser.isSet(helpAll) ? qtOptionsText() : QString());
        return request;
    }
    // Parse errors, such as an unknown option, a missing value or a value given to a flag, end
    // with code 1 and the parser's message on stderr.
    if (!parsed) {
        request.start = false;
        request.exitCode = 1;
        request.err =
            QStringLiteral("%1: %2\nTry \"%1 --help\".\n").arg(program, parser.errorText());
        return request;
    }
    if (parser.isSet(version)) {
        request.start = false;
        request.out = QStringLiteral("Veltano %1\n").arg(QStringLiteral(VELTANO_VERSION));
        return request;
    }
    // Only the first stray argument is named, so "veltano extra more" reports "extra".
    if (!parser.positionalArguments().isEmpty()) {
        request.start = false;
        request.exitCode = 1;
        request.err = QStringLiteral("%1: unexpected argument \"%2\".\nTry \"%1 --help\".\n")
                          .arg(program, parser.positionalArguments().first());
        return request;
    }
    request.resetSettings = parser.isSet(reset);
    request.simulateFretlight = parser.isSet(simulate);
    if (parser.isSet(demo)) {
        const QString asked = parser.value(demo);
        // An ordinary start never calls the callback; an empty function counts as no instruments.
        const std::vector<std::string> names =
            instrumentNames ? instrumentNames() : std::vector<std::string>{};
        QStringList valid;
        for (const auto& name : names) {
            const QString n = QString::fromStdString(name);
            // Whole-name match without regard to case: "baritone ukulele" selects "Baritone
            // Ukulele", while "uke" matches nothing. A later match replaces an earlier one.
            if (n.compare(asked, Qt::CaseInsensitive) == 0) {
                request.fretboardDemo = n;
            }
            valid << n;
        }
        // An unknown name ends with code 2, apart from the usage errors, and lists every
        // instrument sorted without regard to case, one per indented line.
        if (request.fretboardDemo.isEmpty()) {
            valid.sort(Qt::CaseInsensitive);
            request.start = false;
            request.exitCode = 2;
            request.err =
                QStringLiteral("%1: no instrument named \"%2\". The instruments are:\n  %3\n")
                    .arg(program, asked,
                         valid.isEmpty() ? QStringLiteral("(none found)") : valid.join("\n  "));
        }
    }
    return request;
}

} // namespace veltano
