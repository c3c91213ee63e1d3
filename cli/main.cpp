// veltano-cli: the engine from the command line, for players and for checking it against outside
// data.

#include "cli/ChordCommands.h"
#include "cli/CliEngine.h"
#include "cli/CliOutput.h"
#include "cli/MidiCommand.h"
#include "cli/PitchCommand.h"
#include "cli/RenderCommand.h"
#include "cli/ScaleCommands.h"
#include "cli/SongsCommand.h"
#include "cli/TablesCommand.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <functional>
#include <map>

using namespace veltano;
using namespace veltano::cli;

namespace {

// One command: usage is its help text; optionsWithValue lists the options that parseArgs is told
// take values and that must appear as "--name=value"; run is the handler.
struct Command {
    const char* usage;
    QStringList optionsWithValue;
    std::function<int(CliEngine&, const Args&)> run;
    /// Runs on the settings of a fresh install plus its options: the stored settings are neither
    /// read nor changed, so the answer depends on the command line alone.
    bool freshSettings = false;
    /// Options that take no value (besides --json, which every command takes).
    QStringList flags = {};
};

// Built once, on the first call. std::map keeps the names sorted, so usage() lists the commands
// alphabetically. Entries are initialised by position in the field order. Entries with only three
// values (tables, play, songs, pitch) run on stored settings and accept no flags.
const std::map<QString, Command>& commands() {
    static const std::map<QString, Command> table{
        {"tables",
         {"tables [--json]   instruments, chord types, scales and tempo names", {}, &runTables}},
        {"chords",
         {"chords ROOT TYPE | CHORD [--capo N] [--advanced] [--inversions] [--max-fret F]\n"
          "                  [--rootless] [--muted-inner] [--all-voicings]\n"
          "                  the voicings of a chord (C Major, or Am7), best first; also without\n"
          "                  the root, with muted inner strings, or both",
          {"--instrument", "--capo", "--max-fret"},
          &runChords,
          true,
          {"--advanced", "--inversions", "--rootless", "--muted-inner", "--all-voicings"}}},
        {"name",
         {"name NOTE... [--key K] [--root NOTE] [--rootless]\n"
          "                  Chord Detective on MIDI numbers or names with octave (C4 E4 G4);\n"
          "                  two notes are named as their interval (C4 E4: Major 3rd);\n"
          "                  --rootless also names extended chords whose root is not played",
          {"--instrument", "--key", "--root"},
          &runName,
          true,
          {"--rootless"}}},
        {"scale",
         {"scale KEY TYPE [--mode M] [--capo N]\n"
          "                  the scale's positions on the neck and all its notes",
          {"--instrument", "--mode", "--capo"},
          &runScale,
          true}},
        {"key",
         {"key KEY SCALE [--next ROOT [--seventh]]\n"
          "                  notes, chords of the degrees, chord patterns, chords to follow",
          {"--instrument", "--next"},
          &runKey,
          true,
          {"--seventh"}}},
        {"render",
         {"render NOTE... [--instrument NAME] [--strum MS] [--seconds S] -o FILE.wav",
          {"--instrument", "--strum", "--seconds", "--output"},
          &runRender,
          true}},
        {"metronome",
         {"metronome [--bpm B] [--beats N] [--note-value V] [--pattern 0,1,1,1] [--seconds S]\n"
          "                  -o FILE.wav   a click track; tick types: 0 accent, 1 and 2, 3 rest",
          {"--bpm", "--beats", "--note-value", "--pattern", "--seconds", "--output"},
          &runMetronome,
          true}},
        {"play",
         {"play NOTE... [--instrument NAME] [--strum MS] [--seconds S]   through the audio device",
          {"--instrument", "--strum", "--seconds"},
          &runPlay}},
        {"midi",
         {"midi FILE [--instrument NAME]   format, tracks, tempo map, length, key and markers of\n"
          "                  a MIDI or improviser file",
          {"--instrument"},
          &runMidi,
          true}},
        {"songs",
         {"songs [export NAME -o FILE.mid]\n"
          "                  the stored songs; export one as a Standard MIDI File",
          {"--output"},
          &runSongs}},
        {"pitch",
         {"pitch FILE.wav [--instrument NAME]   the tuner over a recording: time, Hz, note, cents\n"
          "                  of each reading, and their median",
          {"--instrument"},
          &runPitch}},
    };
    return table;
}

void usage() {
    printLine("usage: veltano-cli COMMAND [options]");
    for (const auto& [name, cmd] : commands()) {
        printLine(QString("  ") + cmd.usage);
    }
    printLine("Every command takes --json; the engine commands take --instrument NAME "
              "(default \"Ukulele\").");
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    // The commands print their answers; what the engine notes as it goes (the audio device it
    // opened) stays out of them. Warnings still show, and QT_LOGGING_RULES can turn notes back on.
    QLoggingCategory::setFilterRules(QStringLiteral("veltano.*.info=false"));
    QCoreApplication::setOrganizationName("Veltano");
    QCoreApplication::setApplicationName("veltano-cli");
    QStringList words = app.arguments().mid(1);
    if (words.isEmpty() || words.first() == "--help" || words.first() == "-h") {
        usage();
        // Running with no words shows the usage with exit code 2; an explicit --help or -h shows
        // it with 0.
        return words.isEmpty() ? 2 : 0;
    }
    const QString name = words.takeFirst();
    const auto it = commands().find(name);
    if (it == commands().end()) {
        printError("unknown command \"" + name + "\"");
        usage();
        return 2;
    }
    const Command& command = it->second;
    const Args args = parseArgs(words, command.optionsWithValue);
    // An option the command does not know is refused: a typing slip must not pass unnoticed.
    for (const QString& option : args.options) {
        // Options arrive as "name" or "name=value", and only the part before the first '=' is
        // checked, so "--capo=3" is looked up as "--capo". --help is handled first, so every
        // command accepts it, but only if it is reached before a refused option.
        const QString optionName = option.section('=', 0, 0);
        if (optionName == "--help") {
            printLine(QString("usage: veltano-cli ") + command.usage);
            return 0;
        }
        const bool takesValue = command.optionsWithValue.contains(optionName);
        if (!takesValue && !command.flags.contains(optionName)) {
            printError(QString("%1 does not take the option %2").arg(name, optionName));
            printLine(QString("usage: veltano-cli ") + command.usage);
            return 2;
        }
        // An option that takes a value must carry "=" and a flag must not. "--capo" alone gives
        // "needs a value" and "--seventh=1" gives "takes no value", both with exit code 2 and
        // without the usage line.
        if (takesValue != option.contains('=')) {
            printError(takesValue ? QString("%1 needs a value").arg(optionName)
                                  : QString("%1 takes no value").arg(optionName));
            return 2;
        }
    }
    // Commands marked freshSettings get a CliEngine built on fresh-install settings, so only their
    // command line affects the answer.
    CliEngine cli(command.freshSettings ? CliEngine::SettingsSource::FreshInstall
                                        : CliEngine::SettingsSource::Stored);
    return command.run(cli, args);
}
