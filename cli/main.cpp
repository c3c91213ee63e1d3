// veltano-cli: the engine from the command line, for players and for checking it against outside
// data.

#include "cli/CliOutput.h"
#include "cli/RenderCommand.h"
#include "cli/TablesCommand.h"
#include "core/VeltanoSharedData.h"

#include <QCoreApplication>

#include <functional>
#include <map>

using namespace veltano;
using namespace veltano::cli;

namespace {

struct Command {
    const char* usage;
    QStringList optionsWithValue;
    std::function<int(VeltanoSharedData&, const Args&)> run;
};

const std::map<QString, Command>& commands() {
    static const std::map<QString, Command> table{
        {"tables",
         {"tables [--json]   instruments, chord types, scales and tempo names", {}, &runTables}},
        {"render",
         {"render NOTE... [--instrument NAME] [--strum MS] [--seconds S] -o FILE.wav",
          {"--instrument", "--strum", "--seconds", "--output"},
          &runRender}},
        {"play",
         {"play NOTE... [--instrument NAME] [--strum MS] [--seconds S]   through the audio device",
          {"--instrument", "--strum", "--seconds"},
          &runPlay}},
    };
    return table;
}

void usage() {
    printLine("usage: veltano-cli COMMAND [options]");
    for (const auto& [name, cmd] : commands()) {
        printLine(QString("  ") + cmd.usage);
    }
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName("Veltano");
    QCoreApplication::setApplicationName("veltano-cli");
    QStringList words = app.arguments().mid(1);
    if (words.isEmpty() || words.first() == "--help" || words.first() == "-h") {
        usage();
        return words.isEmpty() ? 2 : 0;
    }
    const QString name = words.takeFirst();
    const auto it = commands().find(name);
    if (it == commands().end()) {
        printError("unknown command \"" + name + "\"");
        usage();
        return 2;
    }
    VeltanoSharedData& shared = VeltanoSharedData::sharedInstance();
    return it->second.run(shared, parseArgs(words, it->second.optionsWithValue));
}
