/*
 * Turns typed note text into the engine's spelling, MIDI numbers and pitch classes. A private
 * parse step matches a letter, up to two sharps or flats in ASCII or Unicode, and an optional
 * signed octave. It passes the letter and signs through noteNameFromInput to parseNoteSpelling.
 * The public readers then differ mainly in whether an octave must be present or absent.
 */
#include "cli/NoteInput.h"

#include "theory/Pitch.h"

#include <QRegularExpression>

namespace veltano::cli {

namespace {

struct Parsed {
    NoteSpelling spelling;
    QString octave;
};

std::optional<Parsed> parse(const QString& text) {
    static const QRegularExpression kNote(
        QStringLiteral("^([A-Ga-g])(#{1,2}|♯{1,2}|b{1,2}|♭{1,2})?(-?[0-9]+)?$"));
    const auto m = kNote.match(text.trimmed());
    if (!m.hasMatch()) {
        return std::nullopt;
    }
    const auto spelling = parseNoteSpelling(noteNameFromInput(m.captured(1) + m.captured(2)));
    if (!spelling) {
        return std::nullopt;
    }
    return Parsed{*spelling, m.captured(3)};
}

} // namespace

std::string noteNameFromInput(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        return {};
    }
    // Only the first character is upper-cased and the rest keeps its case, so in "bb" the second
    // 'b' is a flat and the result is "B♭".
    QString name = t.left(1).toUpper();
    QString rest = t.mid(1);
    // Only the signs right after the letter are the note's, at most two of one kind: "Bbmaj7" is
    // B♭ maj7, "F##m" F♯♯m, "Bbb" B♭♭.
    for (const QChar sign : {QChar('#'), QChar('b')}) {
        int signs = 0;
        while (signs < 2 && signs < rest.size() && rest.at(signs) == sign) {
            ++signs;
        }
        if (signs > 0) {
            rest.replace(0, signs, QString(sign == '#' ? "♯" : "♭").repeated(signs));
            break;
        }
    }
    return (name + rest).toStdString();
}

std::optional<int> midiNoteFromInput(const QString& text) {
    bool number = false;
    const int value = text.trimmed().toInt(&number);
    // A plain integer is always taken as a MIDI number, so "-1" or "128" is refused rather than
    // read as a name.
    if (number) {
        return value >= 0 && value <= 127 ? std::optional<int>(value) : std::nullopt;
    }
    const auto parsed = parse(text);
    if (!parsed || parsed->octave.isEmpty()) {
        return std::nullopt;
    }
    // B♯ and C♭ belong to the octave of their letter.
    const int natural = pitchClassOf(NoteSpelling{parsed->spelling.letter, 0});
    // The octave comes from the letter, and the accidental is then added: "C4" gives (4+1)×12 + 0
    // = 60 and "Cb4" gives 60 − 1 = 59.
    const int note = (parsed->octave.toInt() + 1) * 12 + natural + parsed->spelling.accidental;
    return note >= 0 && note <= 127 ? std::optional<int>(note) : std::nullopt;
}

std::optional<int> pitchClassFromInput(const QString& text) {
    const auto parsed = parse(text);
    if (!parsed || !parsed->octave.isEmpty()) {
        return std::nullopt;
    }
    return pitchClassOf(parsed->spelling);
}

std::optional<std::string> typedNoteName(const QString& text) {
    const auto parsed = parse(text);
    if (!parsed || parsed->octave.isEmpty()) {
        return std::nullopt;
    }
    // Drops the octave's characters from the end, so "F#3" leaves "F#" and "C-1" drops two
    // characters.
    return noteNameFromInput(text.trimmed().chopped(parsed->octave.size()));
}

} // namespace veltano::cli
