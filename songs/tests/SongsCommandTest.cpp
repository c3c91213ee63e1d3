// `veltano-cli songs` over a song store made here: the list (text and JSON) in name order, the
// export of one song as a MIDI file that reads back, and the refusals (an unknown name, no file).

#include "MidiFileBytes.h"

#include "core/StoreRecords.h"
#include "songs/SongStore.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace veltano;
using namespace veltano::test;

namespace {

// Result of one CLI run; `code` stays -1 only if the struct is built without going through `cli`.
struct CliRun {
    int code = -1;
    QString out, err;
};

// Runs the binary at the path `VELTANO_CLI` with `VELTANO_HOME` pointed at the temporary
// directory, so it reads the song store made by the test. It waits at most 60 seconds, then
// returns the exit code and both output streams decoded as UTF-8.
CliRun cli(const QTemporaryDir& home, const QStringList& arguments) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VELTANO_HOME", home.path());
    p.setProcessEnvironment(env);
    p.start(VELTANO_CLI, arguments);
    p.waitForFinished(60000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

} // namespace

TEST(SongsCommand, ListsAndExportsTheStoredSongs) {
    QTemporaryDir home;
    {
        // The store lives only inside this block, so it is closed before any CLI process opens the
        // same database file.
        ObjectStore objects(home.path().toStdString() + "/Core_Data.sqlite", storeRecordTypes());
        SongStore store(objects);
        Song_Unmanaged a;
        a.songName = "Morning Tune";
        a.instrument = "Ukulele";
        a.key = "C";
        a.chordType = "Major";
        a.notes = {Value("C"), Value("G7"), Value(2064)};
        a.intervals = {0.0, 1.0, 1.75};
        Song_Unmanaged b = a;
        b.songName = "Blues in A";
        b.key = "A";
        b.notes = {Value("A7")};
        b.intervals = {0.0};
        ASSERT_TRUE(store.insert(a).ok);
        ASSERT_TRUE(store.insert(b).ok);
    }
    // "Blues in A" was inserted second but must come first, which checks the name order rather
    // than the insertion order.
    const CliRun list = cli(home, {"songs", "--json"});
    ASSERT_EQ(list.code, 0) << list.err.toStdString();
    const QJsonArray songs = QJsonDocument::fromJson(list.out.toUtf8())["songs"].toArray();
    ASSERT_EQ(songs.size(), 2);
    EXPECT_EQ(songs[0]["name"].toString(), "Blues in A");
    // Index 1 is "Morning Tune": three note values give 3 events, and its last interval, 1.75,
    // gives the seconds.
    EXPECT_EQ(songs[1]["events"].toInt(), 3);
    EXPECT_DOUBLE_EQ(songs[1]["seconds"].toDouble(), 1.75);
    const CliRun text = cli(home, {"songs"});
    EXPECT_TRUE(text.out.contains("Morning Tune   Ukulele, C Major, 3 events, 1.75 s"))
        << text.out.toStdString();

    const QString file = home.path() + "/morning.mid";
    const CliRun exported = cli(home, {"songs", "export", "Morning Tune", "-o", file});
    ASSERT_EQ(exported.code, 0) << exported.err.toStdString();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray data = f.readAll();
    const Parsed midi = parse(std::vector<std::uint8_t>(data.begin(), data.end()));
    EXPECT_EQ(midi.name, "Morning Tune");
    // C (four notes, G4 C4 E4 C5), G7 at 960 ticks, E4 at 1680.
    ASSERT_GE(midi.ons.size(), 6u);
    // The four note-ons of the C chord take indices 0 to 3, so index 4 is the first note of G7.
    // Interval 1.0 lands at tick 960 and interval 1.75 at 1.75 × 960 = 1680.
    EXPECT_EQ(std::get<0>(midi.ons[4]), 960u);
    EXPECT_EQ(midi.ons.back(), std::make_tuple(1680u, 0, 64));

    // An unknown song name exits with 1. A missing `-o` or an unknown subcommand exits with 2.
    EXPECT_EQ(cli(home, {"songs", "export", "Evening Tune", "-o", file}).code, 1);
    EXPECT_EQ(cli(home, {"songs", "export", "Morning Tune"}).code, 2);
    EXPECT_EQ(cli(home, {"songs", "play"}).code, 2);
}
