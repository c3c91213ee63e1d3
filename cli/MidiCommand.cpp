/*
 * Implements the midi command: it reads one file through the MIDI manager, using the session's
 * model and the General MIDI table, and reports the result as one JSON object or as plain lines.
 * Two views of the file are used. The processed sequence gives key, scale and markers, and the
 * manager's native standard-file view gives format, resolution, tracks, tempo map and length.
 * Tracks, tempos and markers are first collected into JSON arrays, and the text output is printed
 * from those same arrays.
 */
#include "cli/MidiCommand.h"

#include "cli/EngineSession.h"
#include "midi/BMidiManager.h"
#include "midi/BTempoEvent.h"

#include <QJsonArray>

#include <filesystem>

namespace veltano::cli {

int runMidi(CliEngine& cli, const Args& args) {
    // Exit 2 is for usage errors (argument count, unknown instrument), 1 for an unreadable file, 0
    // for success.
    if (args.positional.size() != 1) {
        printError("midi needs one FILE");
        return 2;
    }
    auto session = openEngine(cli, args);
    if (!session) {
        return 2;
    }
    const std::string path = args.positional.first().toStdString();
    BMidiManager manager(session->model.get(), cli.tables().generalMidi());
    std::string error;
    auto sequence = manager.processMidiFile(path, &error);
    if (!sequence) {
        printError(QString("cannot read %1: %2").arg(args.positional.first(), qs(error)));
        return 1;
    }
    const StandardMidiFile& file = *manager.getNativeSequence();
    // The key: the improviser's own (its transpose or scale marker), else the estimate.
    std::string key = sequence->rootNote;
    std::string scale = sequence->rootScaleType;
    // The estimate replaces the sequence's own key when either no scale names came with it or no
    // root note is set. scale is read again after determineScaleAndKey so that it goes with the
    // estimated key.
    if (sequence->scaleNames.empty() || key.empty()) {
        key = manager.determineScaleAndKey(*sequence);
        scale = sequence->rootScaleType;
    }

    QJsonArray tracks;
    for (const SmfTrack& track : file.tracks()) {
        tracks.append(QJsonObject{{"name", qs(track.name)}, {"notes", track.noteOnCount()}});
    }
    QJsonArray tempos;
    for (const SmfTempo& t : file.tempoMap()) {
        // The tick is widened to qint64 because QJsonValue has no unsigned or 64-bit constructor
        // of the tick's own type.
        tempos.append(QJsonObject{{"tick", static_cast<qint64>(t.tick)}, {"bpm", t.bpm()}});
    }
    QJsonArray markers;
    // Only tempo-type events whose subtype is Marker are reported; the static_cast relies on
    // eventType Tempo meaning the object is a BTempoEvent.
    for (const auto& e : sequence->sequenceArray) {
        if (e->eventType != BMidiEvent::Tempo) {
            continue;
        }
        const auto& event = static_cast<const BTempoEvent&>(*e);
        if (event.type != BTempoEvent::Marker) {
            continue;
        }
        QJsonArray fields;
        for (const auto& f : event.metaData) {
            fields.append(qs(f));
        }
        markers.append(
            QJsonObject{{"tick", static_cast<qint64>(event.startTime)}, {"fields", fields}});
    }
    const double seconds = file.lengthInSeconds();
    // Key and scale name joined by one space; either part can be empty.
    const QString keyText = qs(key + " " + scale);
    if (args.json) {
        QJsonObject out{{"format", file.format()}, {"ppqn", file.ppqn()}, {"tracks", tracks},
                        {"tempos", tempos},        {"seconds", seconds},  {"key", keyText},
                        {"markers", markers}};
        // The smpte object is added only for SMPTE-timed files, beside ppqn.
        if (file.isSmpte()) {
            out.insert("smpte", QJsonObject{{"framesPerSecond", file.smpteFramesPerSecond()},
                                            {"ticksPerFrame", file.smpteTicksPerFrame()}});
        }
        // The comments entry appears only when the manager's metadata has that key.
        const auto comments = manager.metadata().find("comments");
        if (comments != manager.metadata().end()) {
            out.insert("comments", qs(comments->second));
        }
        printJson(out);
        return 0;
    }
    // The third field is the resolution: frames per second by ticks per frame for SMPTE timing,
    // otherwise ticks per quarter note.
    printLine(QString("format %1, %2 tracks, %3")
                  .arg(file.format())
                  .arg(file.tracks().size())
                  .arg(file.isSmpte() ? QString("SMPTE %1 fps x %2 ticks")
                                            .arg(file.smpteFramesPerSecond())
                                            .arg(file.smpteTicksPerFrame())
                                      : QString("%1 ticks per quarter").arg(file.ppqn())));
    // Track lines are numbered by position, from 0.
    for (int i = 0; i < tracks.size(); ++i) {
        const QJsonObject t = tracks[i].toObject();
        printLine(QString("  track %1: %2 notes  %3")
                      .arg(i)
                      .arg(t["notes"].toInt())
                      .arg(t["name"].toString()));
    }
    for (const auto& v : tempos) {
        const QJsonObject t = v.toObject();
        // Tempos are shown with two decimals and the length with three.
        printLine(QString("tempo at tick %1: %2 bpm")
                      .arg(t["tick"].toInteger())
                      .arg(t["bpm"].toDouble(), 0, 'f', 2));
    }
    printLine(QString("length %1 s").arg(seconds, 0, 'f', 3));
    printLine("key " + keyText);
    for (const auto& v : markers) {
        const QJsonObject m = v.toObject();
        QStringList fields;
        for (const auto& f : m["fields"].toArray()) {
            fields << f.toString();
        }
        // A marker's fields are joined back together with colons.
        printLine(
            QString("marker at tick %1: %2").arg(m["tick"].toInteger()).arg(fields.join(":")));
    }
    return 0;
}

} // namespace veltano::cli
