/*
 * Implements the pitch command. It resolves the instrument, reads a WAV file, converts it to
 * 16-bit samples at one fixed rate and runs the tuner's pitch detector over it. The detector's
 * lower bound comes from the instrument's sounding open strings and the user's reference
 * frequency. Each report becomes a tuner reading of note, MIDI number and cents, printed as a line
 * or gathered into a JSON array. The median frequency of all reports is read the same way at the
 * end.
 */
#include "cli/PitchCommand.h"

#include "audio/PitchDetector.h"
#include "audio/WavFile.h"
#include "cli/CliEngine.h"
#include "tuner/TunerReading.h"

#include <QJsonArray>

#include <algorithm>

namespace veltano::cli {

namespace {

// Both the recording's conversion and the detector use this rate, so report times and frequencies
// refer to the samples the detector actually gets.
constexpr int kRate = 44100;

QString noteWithOctave(const TunerReading& reading) {
    static const char* const names[] = {"C",  "C♯", "D",  "D♯", "E",  "F",
                                        "F♯", "G",  "G♯", "A",  "A♯", "B"};
    // Indexed by pitchClass, which has to be 0 to 11; notes are spelled with sharps only.
    return QString::fromUtf8(names[reading.pitchClass]) + QString::number(reading.octave);
}

// Every report, and so their median, is a positive frequency: it always reads.
TunerReading read(double hz, double ref) {
    // value() throws std::bad_optional_access if readPitch returns nothing.
    return readPitch(hz, ref).value();
}

} // namespace

int runPitch(CliEngine& cli, const Args& args) {
    if (args.positional.size() != 1) {
        printError("pitch takes one WAV file");
        return 2;
    }
    const auto named = cli.instrumentNamed(args.value("--instrument", "Ukulele"));
    if (!named) {
        // Exit 2 for an unknown instrument, 1 below for an unreadable WAV file.
        printError(QString("no instrument named \"%1\"").arg(args.value("--instrument")));
        return 2;
    }
    const std::string instrument = *named;
    std::string error;
    const QString path = args.positional.first();
    const auto wav = WavFile::read(path.toStdString(), &error);
    if (!wav) {
        printError(QString("%1: %2").arg(path, qs(error)));
        return 1;
    }
    const auto engine = cli.engine(instrument);
    const double ref = cli.settings().referenceFrequency();
    // The band's low end depends on this instrument's open strings, the rate and the reference A;
    // the high end is the detector's fixed bound.
    const auto detector = PitchDetector::create(
        kRate, tunerLowBound(soundingOpenStrings(*engine), kRate, ref), PitchDetector::kHighBound);
    const std::vector<PitchReport> reports = detector->analyseRecording(wav->toInt16(kRate));

    std::vector<double> hz;
    QJsonArray list;
    for (const PitchReport& r : reports) {
        const TunerReading reading = read(r.frequency, ref);
        // Only raw frequencies are kept for the median; the per-report readings are not reused.
        hz.push_back(r.frequency);
        if (args.json) {
            list.append(QJsonObject{{"time", r.time},
                                    {"hz", r.frequency},
                                    {"note", noteWithOctave(reading)},
                                    {"midi", reading.midiNote},
                                    {"cents", reading.cents}});
        } else {
            printLine(
                QString::asprintf("%7.3f s  %8.2f Hz  ", r.time, static_cast<double>(r.frequency)) +
                noteWithOctave(reading).leftJustified(4) +
                QString::asprintf(" %+6.1f cents", reading.cents));
        }
    }
    std::optional<double> median;
    if (!hz.empty()) {
        std::sort(hz.begin(), hz.end());
        // With 4 sorted reports of 100, 110, 120 and 130 Hz, k = 2 and the median is (110+120)/2 =
        // 115; with 3 reports it is hz[1].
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
            const TunerReading reading = read(*median, ref);
            out["median"] = *median;
            out["medianNote"] = noteWithOctave(reading);
            out["medianCents"] = reading.cents;
        } else {
            // A JSON null keeps the median key present when there were no reports.
            out["median"] = QJsonValue::Null;
        }
        printJson(out);
    } else if (median) {
        const TunerReading reading = read(*median, ref);
        printLine(
            QString::asprintf("median %.2f Hz  ", *median) + noteWithOctave(reading) +
            QString::asprintf(" %+.1f cents over %zu reports", reading.cents, reports.size()));
    } else {
        printLine("no pitch found");
    }
    // Returns 0 even when no pitch was found.
    return 0;
}

} // namespace veltano::cli
