/*
 * Implements `songs`. runSongs checks that the object store is open, wraps it in a SongStore and
 * reads the song data, stopping with exit code 1 if either step fails. It then dispatches on the
 * first positional word: no word lists the songs, "export" writes one song as MIDI, and any other
 * word is a usage error (2). A song name that is not found gives exit code 1.
 */
#include "cli/SongsCommand.h"

#include "cli/CliEngine.h"
#include "songs/SongMidiExport.h"
#include "songs/SongStore.h"
#include "theory/InstrumentToolsModel.h"

#include <QJsonArray>
#include <QSaveFile>

namespace veltano::cli {

namespace {

constexpr int kExitUsage = 2;
constexpr int kExitNotFound = 1;

// A song's length is taken as its last interval value, in seconds. A song with no intervals counts
// as 0.
double lengthOf(const Song_Unmanaged& song) {
    return song.intervals.empty() ? 0.0 : song.intervals.back(); // s
}

// The song list is used only to detect the empty case in text output. Both output modes walk
// songRows and dereference the song looked up by each row id. JSON prints an empty "songs" array
// rather than the "no songs stored" line.
int listSongs(SongStore& store, const Args& args) {
    const auto& songs = store.allSongList();
    if (args.json) {
        QJsonArray list;
        for (const auto& row : store.songRows()) {
            const Song& s = *store.songById(row.id);
            list.append(QJsonObject{{"name", qs(s.song.songName)},
                                    {"instrument", qs(s.song.instrument)},
                                    {"key", qs(s.song.key)},
                                    {"chordType", qs(s.song.chordType)},
                                    {"mode", s.song.mode},
                                    {"events", static_cast<int>(s.song.notes.size())},
                                    {"seconds", lengthOf(s.song)}});
        }
        printJson(QJsonObject{{"songs", list}});
        return 0;
    }
    if (songs.empty()) {
        printLine("no songs stored");
        return 0;
    }
    for (const auto& row : store.songRows()) {
        const Song& s = *store.songById(row.id);
        // The length is printed with two decimals, so 12.5 seconds shows as "12.50 s".
        printLine(QString("%1   %2, %3 %4, %5 events, %6 s")
                      .arg(qs(s.song.songName), qs(s.song.instrument), qs(s.song.key),
                           qs(s.song.chordType))
                      .arg(s.song.notes.size())
                      .arg(lengthOf(s.song), 0, 'f', 2));
    }
    return 0;
}

int exportSong(CliEngine& cli, SongStore& store, const Args& args) {
    QString name, output = args.value("--output");
    // Scanning starts at 1 because positional[0] is "export". A "-o" word followed by another word
    // takes that word as the output and overrides --output. A trailing "-o" with nothing after it
    // is treated as a name, and a second name is refused.
    for (int i = 1; i < args.positional.size(); ++i) {
        const QString& w = args.positional[i];
        if (w == "-o" && i + 1 < args.positional.size()) {
            output = args.positional[++i];
        } else if (name.isEmpty()) {
            name = w;
        } else {
            printError("one song name at a time (quote a name with blanks): \"" + w + "\"");
            return kExitUsage;
        }
    }
    if (name.isEmpty() || output.isEmpty()) {
        printError("usage: veltano-cli songs export NAME -o FILE.mid");
        return kExitUsage;
    }
    const auto index = store.songIndexByName(name.toStdString());
    if (!index) {
        printError("no song named \"" + name + "\" (veltano-cli songs lists them)");
        return kExitNotFound;
    }
    const Song_Unmanaged& song = store.allSongList()[*index].song;
    // A song whose instrument the CLI does not know is exported with the current instrument's
    // engine and sound.
    const std::string instrument =
        cli.hasInstrument(song.instrument) ? song.instrument : cli.currentInstrument();
    const auto engine = cli.engine(instrument);
    // Chord names are turned into MIDI notes by this instrument's engine, and the program number
    // is derived from its sound identifier.
    const auto bytes = SongMidiExport::songMidiBytes(
        song,
        [&engine](const std::string& chord) {
            return SongMidiExport::chordMidiNotes(*engine, chord);
        },
        SongMidiExport::programForSound(cli.soundIdentifier(instrument)));
    // QSaveFile writes to a temporary file and replaces the target only on commit. A failed open,
    // a short write or a failed commit all report errorString and exit with 1, leaving the old
    // file in place.
    QSaveFile out(output);
    if (!out.open(QIODevice::WriteOnly) ||
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size())) !=
            static_cast<qint64>(bytes.size()) ||
        !out.commit()) {
        printError("cannot write " + output + ": " + out.errorString());
        return 1;
    }
    if (args.json) {
        printJson(QJsonObject{{"file", output},
                              {"song", qs(song.songName)},
                              {"instrument", qs(instrument)},
                              {"events", static_cast<int>(song.notes.size())},
                              {"bytes", static_cast<int>(bytes.size())}});
    } else {
        printLine(
            QString("%1: \"%2\", %3 events").arg(output, qs(song.songName)).arg(song.notes.size()));
    }
    return 0;
}

} // namespace

int runSongs(CliEngine& cli, const Args& args) {
    ObjectStore& objects = cli.objectStore();
    if (!objects.isOpen()) {
        printError("the song store cannot be opened: " + qs(objects.openError()));
        return 1;
    }
    SongStore store(objects);
    if (!store.readSongData()) {
        printError("the song store cannot be read: " + qs(store.lastError()));
        return 1;
    }
    if (args.positional.isEmpty()) {
        return listSongs(store, args);
    }
    if (args.positional.first() == "export") {
        return exportSong(cli, store, args);
    }
    printError("unknown songs command \"" + args.positional.first() + "\"");
    return kExitUsage;
}

} // namespace veltano::cli
