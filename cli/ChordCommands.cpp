/*
 * Carries out two commands on one engine session. `chords` turns a root and chord type, or a
 * single chord name, into a ranked list of fret voicings. `name` turns played notes into
 * recognised chord names. Both return 2 on bad input and 0 after printing. The order in
 * `runChords` matters: `cli.choose` puts the key, chord type and advanced flag into the context
 * before `searchOptions` and `chordsForOptions` read it. Output is JSON under `--json`, otherwise
 * aligned text lines.
 */
#include "cli/ChordCommands.h"

#include "cli/EngineSession.h"
#include "cli/NoteInput.h"

#include <QJsonArray>

#include <algorithm>

namespace veltano::cli {

namespace {

// Copies the values into a JSON array in order. It serves for frets, fingers and the open-string
// notes.
QJsonArray intArray(const std::vector<int>& values) {
    QJsonArray a;
    for (int v : values) {
        a.append(v);
    }
    return a;
}

// Caps the fret search so that an open string plus its fret never passes this note number.
constexpr int kHighestMidiNote = 127;

// Pads with trailing spaces up to the width. `leftJustified` does not truncate by default, so
// longer text widens the row instead of being cut.
QString column(const QString& text, int width) {
    return text.leftJustified(width, ' ');
}

QJsonArray stringArray(const QStringList& values) {
    QJsonArray a;
    for (const QString& v : values) {
        a.append(v);
    }
    return a;
}

} // namespace

int runChords(CliEngine& cli, const Args& args) {
    // Exactly one word (a chord name) or two (root and type) are accepted. Zero or three or more
    // are a usage error.
    if (args.positional.isEmpty() || args.positional.size() > 2) {
        printError("chords needs a ROOT and a TYPE (chords C Major) or a chord name (chords Am7)");
        return 2;
    }
    const auto session = openEngine(cli, args);
    if (!session) {
        return 2;
    }
    QString rootText = args.positional[0];
    QString typeText = args.positional.size() == 2 ? args.positional[1] : QString();
    // The single word is split by the model into root and type strings. After that both forms take
    // the same path below.
    if (args.positional.size() == 1) {
        // A written chord name: the root, then the type's abbreviation ("Am7", "F♯dim", "G").
        const auto resolved =
            session->model->determineNoteAndchordType(noteNameFromInput(rootText));
        if (!resolved) {
            printError("not a chord name: \"" + rootText +
                       "\" (for example C, Am7, F#dim, Bbmaj7)");
            return 2;
        }
        // Overwrites both texts, so the root and type checks below run unchanged on the resolved
        // parts.
        rootText = qs(resolved->first);
        typeText = qs(resolved->second);
    }
    // An empty result ends the command with status 2. No message is printed here.
    const auto root = session->noteName(rootText, "root");
    if (!root) {
        return 2;
    }
    // Tries the exact text first, which covers abbreviations such as "m7". Then it tries the full
    // type names with letter case ignored.
    const auto definition = cli.chordTypeNamed(typeText);
    if (!definition) {
        printError("unknown chord type \"" + typeText +
                   "\" (a name such as Major or Minor 7th, or an abbreviation such as m7)");
        return 2;
    }
    // The limit is the smaller of the neck length and 127 minus the highest open note. For
    // example, a 24-fret neck with open notes up to 64 gives min(24, 63) = 24, and an open note of
    // 110 would give 17.
    const int neck = cli.supportedFrets(session->instrument);
    // No fret past the neck's last, nor one that would sound above MIDI's highest note.
    int fretLimit = neck;
    for (const int note : session->openNotes()) {
        fretLimit = std::min(fretLimit, kHighestMidiNote - note);
    }
    // The capo may sit anywhere from 0 to the neck's last fret. The highest fret defaults to the
    // computed limit and may not exceed it.
    const auto capo = intOption(args, "--capo", 0, 0, neck);
    const auto maxFret = intOption(args, "--max-fret", fretLimit, 0, fretLimit);
    if (!capo || !maxFret) {
        return 2;
    }
    // As on the chord screen: the chord's root is the key, which decides the spelling. The engine
    // reads it, and the span --advanced widens, from its context; the rest goes in the options.
    cli.choose({.key = *root, .chordType = definition->name(), .advanced = args.has("--advanced")});

    auto& model = *session->model;
    // Called after `choose`, so the search options are built from a context that already holds
    // this root, type and advanced flag.
    const int rootClass = *session->pitchClassOf(*root);
    SearchOptions options = model.searchOptions(rootClass, definition->name(), *capo,
                                                model.numberOfStrings(), *maxFret);
    options.rootName = *root; // typed: its slash labels keep the player's spelling
    options.showInversions = args.has("--inversions");
    // `--all-voicings` switches on both rootless and muted-inner voicings, whatever the two
    // separate flags say.
    const bool all = args.has("--all-voicings");
    options.rootless = all || args.has("--rootless");
    options.mutedInner = all || args.has("--muted-inner");
    const auto voicings = model.chordsForOptions(options);
    const std::vector<int> open = session->openNotes();
    // "A7", followed by a voicing's bass: "A7/G".
    const std::string symbol = model.chordSymbol(*root, definition->name());

    if (args.json) {
        QJsonArray list;
        for (const Chord& chord : *voicings) {
            std::vector<int> frets;
            std::vector<int> fingers;
            for (int s = 0; s < chord.count(); ++s) {
                const int fret = chord.noteAtIndex(s);
                // Any negative fret, meaning an unplayed string, is written as -1 so scripts see a
                // single marker.
                frets.push_back(fret < 0 ? -1 : fret);
                fingers.push_back(chord.fingerForString(s));
            }
            QJsonArray barres;
            // Only fingers 1 to 4 are checked. A finger counts as a barre when its first string
            // index is below its last, so it covers more than one string. Start 0 and end 5, for
            // example, gives a barre from string 0 to string 5.
            for (int f = 1; f <= 4; ++f) {
                const auto& fingering = chord.fingering();
                if (fingering.fingerisUsed(f) &&
                    fingering.startForFinger(f) < fingering.endForFinger(f)) {
                    barres.append(QJsonObject{{"finger", f},
                                              {"fret", fingering.fretForFinger(f)},
                                              {"first", fingering.startForFinger(f)},
                                              {"last", fingering.endForFinger(f)}});
                }
            }
            list.append(QJsonObject{{"frets", intArray(frets)},
                                    {"fingers", intArray(fingers)},
                                    {"priority", chord.priority()},
                                    {"name", qs(chord.name())},
                                    {"chord", qs(symbol + chord.name())},
                                    {"rootless", chord.rootless()},
                                    {"barres", barres}});
        }
        // The top level describes the search: the instrument, the root and type as resolved, the
        // open notes and tuning, and the voicing list.
        printJson(QJsonObject{{"instrument", qs(session->instrument)},
                              {"root", qs(*root)},
                              {"type", qs(definition->name())},
                              {"strings", intArray(open)},
                              {"tuning", qs(model.tuningName())},
                              {"stringNames", stringArray(session->openStringNames())},
                              {"voicings", list}});
        return 0;
    }

    // The first `arg` fills %1 to %5 and the second fills %6 with the count. With a capo the line
    // reads, for example, "C Major on the … (…), capo 2: 12 voicings".
    printLine(QString("%1 %2 on the %3 (%4)%5: %6 voicings")
                  .arg(qs(*root), qs(definition->name()), qs(session->instrument),
                       session->tuningText(),
                       *capo > 0 ? QString(", capo %1").arg(*capo) : QString())
                  .arg(voicings->size()));
    // Voicings are numbered from 1 in the order the model returned them.
    int rank = 0;
    for (const Chord& chord : *voicings) {
        QStringList frets;
        QStringList fingers;
        for (int s = 0; s < chord.count(); ++s) {
            const int fret = chord.noteAtIndex(s);
            // An unplayed string shows "x". A string with finger 0 shows "-".
            frets << (fret < 0 ? QString("x") : QString::number(fret));
            const int finger = chord.fingerForString(s);
            fingers << (finger == 0 ? QString("-") : QString::number(finger));
        }
        // The width -4 left-aligns the rank, as in "1.  ". Fret columns get 3 characters per
        // string and finger columns 2, so a six-string voicing gets 18 and 12.
        printLine(QString("%1 %2 fingers %3 %4 priority %5")
                      .arg(QString::number(++rank) + ".", -4)
                      .arg(column(frets.join(" "), 3 * chord.count()))
                      .arg(column(fingers.join(" "), 2 * chord.count()))
                      .arg(column(qs(symbol + chord.name()), 6))
                      .arg(chord.priority()));
    }
    return 0;
}

int runName(CliEngine& cli, const Args& args) {
    if (args.positional.isEmpty()) {
        printError("name needs notes, as MIDI numbers or names with octave: name C4 E4 G4");
        return 2;
    }
    const auto session = openEngine(cli, args);
    if (!session) {
        return 2;
    }
    std::vector<int> notes;
    // Only words that `typedNoteName` accepts are added here, so a note given as a MIDI number
    // adds no spelling.
    std::vector<std::string> typed; // the names the notes were typed with, each once
    for (const QString& word : args.positional) {
        // Each word must parse as a MIDI note. The first one that does not ends the command with
        // status 2.
        const auto note = midiNoteFromInput(word);
        if (!note) {
            printError("not a note from 0 to 127: \"" + word +
                       "\" (use MIDI numbers or names "
                       "with octave such as C4, F#3, Bb2)");
            return 2;
        }
        notes.push_back(*note);
        if (const auto name = typedNoteName(word)) {
            typed.push_back(*name);
        }
    }
    // The key goes into the context before recognition, so the names produced below are spelled in
    // it.
    if (args.has("--key")) {
        const auto key = session->noteName(args.value("--key"), "key");
        if (!key) {
            return 2;
        }
        cli.choose({.key = *key});
    }
    if (args.has("--root")) {
        // The reference note: a played note by name with octave, or the first with that name.
        const QString text = args.value("--root");
        // A note is marked when it equals the exact note given or shares its pitch class. Only the
        // first such note in typed order is marked.
        const auto exact = midiNoteFromInput(text);
        const auto pitchClass = pitchClassFromInput(text);
        bool marked = false;
        for (int& note : notes) {
            if ((exact && note == *exact) ||
                (pitchClass && veltano::pitchClass(note) == *pitchClass)) {
                // Adding 10000 moves the note out of the MIDI range, which tags it for
                // `chordRecogniserRaw`. The interval step removes the tag with `% 10000`. For
                // example, C4 E4 G4 with `--root E` becomes 60 10064 67.
                note += 10000;
                marked = true;
                break;
            }
        }
        if (!marked) {
            printError("the root \"" + text + "\" is none of the notes played");
            return 2;
        }
    }

    const auto& model = *session->model;
    // The recogniser sees the tagged root, if any, and whether rootless readings are wanted.
    auto records = model.chordRecogniserRaw(notes, args.has("--rootless"));
    // A root the player typed keeps the player's spelling: F#3 A#3 C#4 is F♯, not G♭.
    for (auto& record : records) {
        // For each named record, the first typed name whose note number equals the record's root
        // respells it. That keeps F♯ rather than G♭ when the player typed F#.
        for (const auto& name : typed) {
            if (!record.name.empty() && model.knownNoteNumberForString(name) == record.root) {
                model.spellRecognition(record, name, true);
                break;
            }
        }
    }
    // The first record that has a name decides how the played notes are spelled. When no record
    // has a name, a null pointer is passed.
    const auto chord = std::find_if(records.begin(), records.end(),
                                    [](const RecognitionRecord& r) { return !r.name.empty(); });
    const auto played = model.playedNoteNames(notes, chord == records.end() ? nullptr : &*chord);
    std::string text = chordNameForArrayOfChords(records, cli.theory());
    // Two notes are an interval, named from the bass up as the tables name intervals ("Major
    // 3rd"), not as a chord of two notes.
    std::optional<std::string> interval;
    // When the first record found two distinct notes, an interval name replaces the chord text.
    if (!records.empty() && records.front().numbersFound == 2) {
        const int bass = records.front().bass;
        const auto& names = cli.tables().intervalNames();
        for (const int note : notes) {
            // Each note's distance above the bass is reduced to one octave. A distance of 0 (the
            // bass or its octaves) is skipped, and the last non-zero distance wins. For example,
            // bass 60 with note 64 gives 4.
            const int semitones = veltano::pitchClass(note % 10000 - bass);
            if (semitones != 0 && static_cast<std::size_t>(semitones) < names.size()) {
                interval = names[static_cast<std::size_t>(semitones)];
            }
        }
    }
    if (interval) {
        text = *interval;
    }
    // Records of the translated "Power" type are shown under the interval's name when there is
    // one. Otherwise `typeOf` uses the type, or the modifier when the type is empty.
    const std::string twoNotes = cli.theory().tr("Power");
    auto typeOf = [&](const RecognitionRecord& record) {
        if (interval && record.type == twoNotes) {
            return *interval;
        }
        return record.type.empty() ? record.modifier : record.type;
    };
    if (args.json) {
        QJsonArray list;
        for (const auto& record : records) {
            list.append(
                QJsonObject{{"root", qs(record.rootName)},
                            {"bass", qs(record.bassName)},
                            {"type", qs(typeOf(record))},
                            {"interval", record.type.empty() ? QString() : qs(record.modifier)},
                            {"name", qs(record.name)},
                            {"rootless", record.rootless},
                            {"distinctNotes", record.numbersFound}});
        }
        QJsonArray names;
        for (const auto& name : played) {
            names.append(qs(name));
        }
        QJsonObject out{{"records", list}, {"notes", names}, {"text", qs(text)}};
        // The "interval" key appears only for a two-note reading.
        if (interval) {
            out["interval"] = qs(*interval);
        }
        printJson(out);
        return 0;
    }
    // The combined name comes first, then one indented line per record with its own name (if any)
    // before the root, type and bass, and last the played note names.
    printLine(qs(text));
    for (const auto& record : records) {
        printLine(QString("  %1%2 %3, bass %4")
                      .arg(record.name.empty() ? QString() : qs(record.name) + "  ",
                           qs(record.rootName), qs(typeOf(record)), qs(record.bassName)));
    }
    QStringList names;
    for (const auto& name : played) {
        names << qs(name);
    }
    printLine("  notes " + names.join(' '));
    return 0;
}

} // namespace veltano::cli
