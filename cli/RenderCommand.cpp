/*
 * Implements render, play and metronome. parseRequest turns positional notes and options into one
 * Request shared by render and play. render builds an offline sound system whose timer queue runs
 * on a manual clock and pulls audio in short steps. After each step it sets that clock and runs
 * due timers, so strummed notes follow rendered time, then writes a 16-bit stereo WAV. play uses
 * the standard device-backed sound system and real sleeps instead. metronome checks its own
 * options and passes them to renderMetronome with the same offline setup.
 */
#include "cli/RenderCommand.h"

#include "audio/SoundSystem.h"
#include "audio/VeltanoAudioPlayer.h"
#include "cli/CliPlayerContext.h"
#include "cli/EngineSession.h"
#include "cli/NoteInput.h"
#include "metronome/MetronomePreset.h"
#include "metronome/MetronomeRender.h"
#include "metronome/PercussionClickOutput.h"
#include "platform/ManualMainQueue.h"
#include "platform/Paths.h"

#include <QFile>
#include <QJsonArray>

#include <chrono>
#include <cmath>
#include <optional>
#include <thread>

namespace veltano::cli {

namespace {

// Exit codes: 2 for bad arguments and 3 for no audio device; 1 is returned inline for bank, file
// and write failures.
constexpr int kExitUsage = 2;
constexpr int kExitNoDevice = 3;
constexpr double kDefaultSeconds = 2.0; // s
// The device's stream drops its first few hundred frames; the notes wait this long after it
// opened.
constexpr double kPlayPreRoll = 0.3; // s
// Timers run only between steps, so at 44100 Hz scheduled work lands on 441-frame boundaries.
constexpr double kRenderStep = 0.01; // s rendered between runs of the timers

// strum is the delay between successive notes; seconds is how long render renders, or how long
// play waits after starting the notes.
struct Request {
    std::vector<int> notes;
    std::string sound;
    int strum = 0;      // ms
    double seconds = 0; // s
    QString output;
};

std::optional<Request> parseRequest(const CliEngine& cli, const Args& args, bool needOutput) {
    Request r;
    // "-o FILE" arrives among the positional words and is taken out here; every other word must be
    // a note. A trailing "-o" with no file after it is read as a note and refused.
    for (int i = 0; i < args.positional.size(); ++i) {
        const QString& w = args.positional[i];
        if (w == "-o" && i + 1 < args.positional.size()) {
            r.output = args.positional[++i];
            continue;
        }
        const auto note = midiNoteFromInput(w);
        if (!note) {
            printError("not a note: \"" + w + "\" (a MIDI number 0-127 or a name like A4)");
            return std::nullopt;
        }
        r.notes.push_back(*note);
    }
    // --output, when given, overrides a positional -o.
    if (args.has("--output")) {
        r.output = args.value("--output");
    }
    if (r.notes.empty()) {
        printError("no notes given");
        return std::nullopt;
    }
    if (needOutput && r.output.isEmpty()) {
        printError("no output file given (-o FILE.wav)");
        return std::nullopt;
    }
    bool ok = true;
    r.strum = args.value("--strum", "0").toInt(&ok);
    if (!ok || r.strum < 0 || r.strum > 10000) {
        printError("--strum takes milliseconds from 0 to 10000");
        return std::nullopt;
    }
    r.seconds = args.value("--seconds", QString::number(kDefaultSeconds)).toDouble(&ok);
    // The negated test also refuses NaN, which fails every comparison; 0 is refused and 600
    // accepted.
    if (!ok || !(r.seconds > 0 && r.seconds <= 600)) {
        printError("--seconds takes a length from 0 to 600 s");
        return std::nullopt;
    }
    // An instrument of the table plays its sound; an instrument's sound may also be named
    // directly. Anything else is refused, as the engine commands refuse it.
    const QString typed = args.value("--instrument", "Ukulele");
    const std::string name = typed.toStdString();
    // An instrument name gives its catalog sound. Failing that, each catalog instrument's sound
    // identifier is compared case-insensitively, so naming a sound directly also works. The error
    // line quotes the text as typed.
    if (const auto named = cli.instrumentNamed(typed)) {
        r.sound = cli.catalog().find(*named)->soundName();
        return r;
    }
    for (const auto& instrument : cli.catalog().names()) {
        if (QString::fromStdString(cli.soundIdentifier(instrument))
                .compare(typed, Qt::CaseInsensitive) == 0) {
            r.sound = cli.soundIdentifier(instrument);
            return r;
        }
    }
    printUnknownInstrument(cli, name);
    return std::nullopt;
}

void playNotes(VeltanoAudioPlayer& player, const Request& r) {
    for (std::size_t i = 0; i < r.notes.size(); ++i) {
        // Without strum every note starts at once. With strum, note i is scheduled i × strum ms
        // later and tagged with its index: three notes at 50 ms start at 0, 50 and 100 ms.
        if (r.strum == 0) {
            player.playSoundByNote(r.notes[i]);
        } else {
            player.scheduleNotetoBePlayed(ScheduledNote{r.notes[i], static_cast<int>(i)},
                                          static_cast<int>(i) * r.strum);
        }
    }
}

// Writes a 44-byte little-endian PCM header and then the samples. stereo holds interleaved
// left/right floats, so the frame count is half its size.
bool writeWav(const QString& path, const std::vector<float>& stereo) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    const auto frames = static_cast<std::uint32_t>(stereo.size() / 2);
    // Four bytes per frame, for 2 channels of 16 bits; 36 + dataBytes is the RIFF chunk size,
    // which is the file size minus 8.
    const std::uint32_t dataBytes = frames * 4;
    QByteArray h;
    auto u32 = [&h](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            h.append(static_cast<char>((v >> (8 * i)) & 0xFF));
        }
    };
    auto u16 = [&h](std::uint16_t v) {
        h.append(static_cast<char>(v & 0xFF));
        h.append(static_cast<char>(v >> 8));
    };
    h.append("RIFF");
    u32(36 + dataBytes);
    h.append("WAVEfmt ");
    u32(16);
    u16(1); // PCM
    u16(2);
    u32(AudioEngine::kSampleRate);
    // Byte rate is the sample rate times the 4-byte block align; block align and bits per sample
    // follow.
    u32(AudioEngine::kSampleRate * 4);
    u16(4);
    u16(16);
    h.append("data");
    u32(dataBytes);
    QByteArray data(static_cast<qsizetype>(dataBytes), Qt::Uninitialized);
    for (std::size_t i = 0; i < stereo.size(); ++i) {
        // Clamping to ±1 keeps the scaled value inside int16: 1.0 gives 32767 and −1.0 gives
        // −32767.
        const float x = std::clamp(stereo[i], -1.0f, 1.0f);
        const auto s = static_cast<std::int16_t>(std::lround(x * 32767.0f));
        const auto k = static_cast<qsizetype>(i);
        // Each sample's two bytes, low byte first, go at twice its index.
        data[2 * k] = static_cast<char>(s & 0xFF);
        data[2 * k + 1] = static_cast<char>((s >> 8) & 0xFF);
    }
    // False when the file cannot be opened or either write comes up short.
    return f.write(h) == h.size() && f.write(data) == data.size();
}

QJsonArray noteList(const std::vector<int>& notes) {
    QJsonArray a;
    for (int n : notes) {
        a.append(n);
    }
    return a;
}

} // namespace

int runRender(CliEngine& cli, const Args& args) {
    const auto r = parseRequest(cli, args, true);
    if (!r) {
        return kExitUsage;
    }
    SoundSystem::Config c;
    c.engine = AudioEngine::offline();
    // The timer clock starts at the engine's time and is set to it after each step, so timers
    // follow rendered time instead of wall time.
    ManualClock timerClock(c.engine->clock().now());
    auto timers = std::make_shared<ManualMainQueue>(timerClock);
    c.timerQueue = timers;
    c.mapFile = Paths::resourcesDirectory().toStdString() + "/sounds/SoundBankMap.plist";
    auto sound = std::make_shared<SoundSystem>(std::move(c));
    auto player = std::make_shared<VeltanoAudioPlayer>(
        r->sound, std::make_shared<CliPlayerContext>(sound, cli));
    player->player();
    if (!sound->bankStatus().empty()) {
        printError(qs(sound->bankStatus()));
        return 1;
    }
    // Unstrummed notes start before any audio is rendered; strummed ones wait in the timer queue
    // until the manual clock reaches them.
    playNotes(*player, *r);
    AudioEngine& engine = sound->engine();
    std::vector<float> out;
    // 2 s at 44100 Hz is 88200 frames, or 200 steps of 441; the last step is shorter when the
    // total is not a multiple of the step.
    const int total = static_cast<int>(std::lround(r->seconds * AudioEngine::kSampleRate));
    const int step = static_cast<int>(kRenderStep * AudioEngine::kSampleRate);
    out.reserve(static_cast<std::size_t>(total) * 2);
    for (int done = 0; done < total;) {
        const int n = std::min(step, total - done);
        const std::size_t at = out.size();
        // The buffer grows by n stereo frames of two floats each, and the engine renders into that
        // new tail.
        out.resize(at + static_cast<std::size_t>(n) * 2);
        engine.renderOffline(out.data() + at, n);
        done += n;
        // The clock moves only after a step is rendered, and due timers run before the next step
        // begins.
        timerClock.set(engine.clock().now());
        timers->runPending();
    }
    if (!writeWav(r->output, out)) {
        printError("cannot write " + r->output);
        return 1;
    }
    if (args.json) {
        printJson(QJsonObject{{"file", r->output},
                              {"sound", qs(r->sound)},
                              {"notes", noteList(r->notes)},
                              {"strumMs", r->strum},
                              {"frames", total},
                              {"sampleRate", AudioEngine::kSampleRate}});
    } else {
        printLine(QString("%1: %2 s of %3").arg(r->output).arg(r->seconds).arg(qs(r->sound)));
    }
    return 0;
}

int runMetronome(CliEngine&, const Args& args) {
    // Here a positional -o overrides --output, the reverse of parseRequest; any other positional
    // word is an error.
    QString output = args.value("--output");
    for (int i = 0; i < args.positional.size(); ++i) {
        if (args.positional[i] == "-o" && i + 1 < args.positional.size()) {
            output = args.positional[++i];
        } else {
            printError("unexpected \"" + args.positional[i] + "\"");
            return kExitUsage;
        }
    }
    if (output.isEmpty()) {
        printError("no output file given (-o FILE.wav)");
        return kExitUsage;
    }
    MetronomeRenderRequest r;
    const auto bpm = intOption(args, "--bpm", MetronomePreset::kDefaultBpm,
                               MetronomePreset::kMinBpm, MetronomePreset::kMaxBpm);
    const auto note = intOption(args, "--note-value", 4, 1, MetronomePreset::kMaxNoteDuration);
    if (!bpm || !note) {
        return kExitUsage;
    }
    if (MetronomePreset::consistentNoteDuration(*note) != *note) {
        printError("--note-value must be 1, 2, 4, 8 or 16");
        return kExitUsage;
    }
    if (args.has("--pattern")) {
        for (const QString& part : args.value("--pattern").split(',')) {
            bool ok = false;
            const int type = part.trimmed().toInt(&ok);
            // Each comma-separated part must be an integer from 0 to kSilent; an empty part, as in
            // "1,,1", fails the conversion.
            if (!ok || type < 0 || type > MetronomePreset::kSilent) {
                printError("--pattern takes tick types 0-3 separated by commas "
                           "(0 accent, 1 and 2 ticks, 3 silent), not \"" +
                           args.value("--pattern") + "\"");
                return kExitUsage;
            }
            r.pattern.push_back(type);
        }
    }
    // Beats default to the pattern's length when a pattern is given, so a pattern alone sets the
    // bar.
    const int patternBeats = r.pattern.empty() ? MetronomePreset::kDefaultBeatsPerBar
                                               : static_cast<int>(r.pattern.size());
    const auto beats =
        intOption(args, "--beats", patternBeats, 1, MetronomePreset::kMaxBeatsPerBar);
    if (!beats) {
        return kExitUsage;
    }
    // When a pattern and --beats are both given, they must agree.
    if (!r.pattern.empty() && static_cast<int>(r.pattern.size()) != *beats) {
        printError(
            QString("--pattern has %1 beats, --beats says %2").arg(r.pattern.size()).arg(*beats));
        return kExitUsage;
    }
    bool ok = true;
    r.seconds = args.value("--seconds", "10").toDouble(&ok);
    if (!ok || !(r.seconds > 0 && r.seconds <= 600)) {
        printError("--seconds takes a length from 0 to 600 s");
        return kExitUsage;
    }
    r.bpm = *bpm;
    r.noteDuration = *note;
    r.beatsPerBar = *beats;

    SoundSystem::Config c;
    c.engine = AudioEngine::offline();
    ManualClock timerClock(c.engine->clock().now());
    c.timerQueue = std::make_shared<ManualMainQueue>(timerClock);
    c.mapFile = Paths::resourcesDirectory().toStdString() + "/sounds/SoundBankMap.plist";
    auto sound = std::make_shared<SoundSystem>(std::move(c));
    // No Kick slot is treated as no percussion; the bank's own status message is printed in
    // preference when it has one.
    if (sound->percussionSlot("Kick") < 0) {
        printError(qs(sound->bankStatus().empty() ? std::string("no percussion sounds")
                                                  : sound->bankStatus()));
        return 1;
    }
    const auto result =
        renderMetronome(r, sound->engine(), std::make_shared<PercussionClickOutput>(sound));
    if (!writeWav(output, result.stereo)) {
        printError("cannot write " + output);
        return 1;
    }
    // Frames are half the number of interleaved floats.
    const auto frames = static_cast<int>(result.stereo.size() / 2);
    if (args.json) {
        QJsonArray pattern;
        // The JSON reports result.pattern, the pattern renderMetronome returned, not the requested
        // r.pattern.
        for (int t : result.pattern) {
            pattern.append(t);
        }
        printJson(QJsonObject{{"file", output},
                              {"bpm", r.bpm},
                              {"beatsPerBar", r.beatsPerBar},
                              {"noteValue", r.noteDuration},
                              {"pattern", pattern},
                              {"intervalSeconds", result.interval},
                              {"beats", static_cast<qint64>(result.beats)},
                              {"frames", frames},
                              {"sampleRate", AudioEngine::kSampleRate}});
    } else {
        printLine(QString("%1: %2 s at %3 bpm, %4 beats of 1/%5")
                      .arg(output)
                      .arg(r.seconds)
                      .arg(r.bpm)
                      .arg(r.beatsPerBar)
                      .arg(r.noteDuration));
    }
    return 0;
}

int runPlay(CliEngine& cli, const Args& args) {
    const auto r = parseRequest(cli, args, false);
    if (!r) {
        return kExitUsage;
    }
    // The device-backed system; a stopped engine means there is no device, exit 3.
    auto sound = SoundSystem::standard(Paths::resourcesDirectory().toStdString());
    if (!sound->engine().isRunning()) {
        printError("no audio device; nothing can be played");
        return kExitNoDevice;
    }
    auto player = std::make_shared<VeltanoAudioPlayer>(
        r->sound, std::make_shared<CliPlayerContext>(sound, cli));
    player->player();
    if (!sound->bankStatus().empty()) {
        printError(qs(sound->bankStatus()));
        return 1;
    }
    // The pre-roll wait comes before any note; the second sleep holds the process for the whole
    // length so that notes and strum timers can sound before the command reports and clears the
    // players.
    std::this_thread::sleep_for(std::chrono::duration<double>(kPlayPreRoll));
    playNotes(*player, *r);
    std::this_thread::sleep_for(std::chrono::duration<double>(r->seconds));
    if (args.json) {
        printJson(QJsonObject{{"device", qs(sound->engine().status())},
                              {"sound", qs(r->sound)},
                              {"notes", noteList(r->notes)},
                              {"strumMs", r->strum}});
    } else {
        printLine(QString("played %1 on %2").arg(qs(r->sound), qs(sound->engine().status())));
    }
    player->clearPlayers();
    return 0;
}

} // namespace veltano::cli
