#include "cli/PitchCommand.h"

#include "audio/FrequencyTools.h"
#include "audio/PitchDetector.h"
#include "audio/WavFile.h"
#include "cli/CliEngine.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace veltano::cli {

namespace {

constexpr int kRate = 44100;
constexpr int kDefaultBaseNote = 26; // an instrument without strings: the widest band

QString noteWithOctave(int midi) {
    static const char* const names[] = {"C",  "C♯", "D",  "D♯", "E",  "F",
                                        "F♯", "G",  "G♯", "A",  "A♯", "B"};
    return QString::fromUtf8(names[((midi % 12) + 12) % 12]) + QString::number(midi / 12 - 1);
}

struct Reading {
    int midi;
    double cents; // from the nearest note, with the reference A
};

Reading read(double hz, double ref) {
    const int midi = FrequencyTools::midiNoteForFrequency(hz, ref);
    return {midi, 1200.0 * std::log2(hz / FrequencyTools::frequencyForMidiNote(midi, ref))};
}

} // namespace

int runPitch(CliEngine& cli, const Args& args) {
    if (args.positional.size() != 1) {
        printError("pitch takes one WAV file");
        return 2;
    }
    const std::string instrument = args.value("--instrument", "Ukulele").toStdString();
    if (!cli.hasInstrument(instrument)) {
        printError(QString("no instrument named \"%1\"").arg(qs(instrument)));
        return 2;
    }
    std::string error;
    const QString path = args.positional.first();
    const auto wav = WavFile::read(path.toStdString(), &error);
    if (!wav) {
        printError(QString("%1: %2").arg(path, qs(error)));
        return 1;
    }
    const auto engine = cli.engine(instrument);
    int base = 128;
    for (int i = 0; i < engine->numberOfStrings(); ++i) {
        base = std::min(base, engine->actualStringReferenceNote(i));
    }
    const double ref = cli.settings().referenceFrequency();
    const int bandNote = base == 128 ? kDefaultBaseNote : base - 2;
    const auto detector = PitchDetector::create(
        kRate, FrequencyTools::getLowBoundFrequencyForBaseNote(bandNote, kRate, ref),
        PitchDetector::kHighBound);
    const std::vector<PitchReport> reports = detector->analyseRecording(wav->toInt16(kRate));

    std::vector<double> hz;
    QJsonArray list;
    for (const PitchReport& r : reports) {
        const Reading reading = read(r.frequency, ref);
        hz.push_back(r.frequency);
        if (args.json) {
            list.append(QJsonObject{{"time", r.time},
                                    {"hz", r.frequency},
                                    {"note", noteWithOctave(reading.midi)},
                                    {"midi", reading.midi},
                                    {"cents", reading.cents}});
        } else {
            printLine(
                QString::asprintf("%7.3f s  %8.2f Hz  ", r.time, static_cast<double>(r.frequency)) +
                noteWithOctave(reading.midi).leftJustified(4) +
                QString::asprintf(" %+6.1f cents", reading.cents));
        }
    }
    std::optional<double> median;
    if (!hz.empty()) {
        std::sort(hz.begin(), hz.end());
        const std::size_t k = hz.size() / 2;
        median = hz.size() % 2 == 1 ? hz[k] : (hz[k - 1] + hz[k]) / 2;
    }
    if (args.json) {
        QJsonObject out{{"file", path},
                        {"instrument", qs(instrument)},
                        {"referenceFrequency", ref},
                        {"sampleRate", wav->sampleRate},
                        {"reports", list},
                        {"count", static_cast<int>(reports.size())}};
        if (median) {
            const Reading reading = read(*median, ref);
            out["median"] = *median;
            out["medianNote"] = noteWithOctave(reading.midi);
            out["medianCents"] = reading.cents;
        } else {
            out["median"] = QJsonValue::Null;
        }
        printJson(out);
    } else if (median) {
        const Reading reading = read(*median, ref);
        printLine(
            QString::asprintf("median %.2f Hz  ", *median) + noteWithOctave(reading.midi) +
            QString::asprintf(" %+.1f cents over %zu reports", reading.cents, reports.size()));
    } else {
        printLine("no pitch found");
    }
    return 0;
}

} // namespace veltano::cli
