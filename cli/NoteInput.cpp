#include "cli/NoteInput.h"

#include "theory/Pitch.h"

#include <QRegularExpression>

namespace veltano::cli {

namespace {

constexpr int kLetterPitch[] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G

struct Parsed {
    int pitchClass;
    QString octave;
};

std::optional<Parsed> parse(const QString& text) {
    static const QRegularExpression kNote(QStringLiteral("^([A-Ga-g])(#|♯|b|♭)?(-?[0-9]+)?$"));
    const auto m = kNote.match(text.trimmed());
    if (!m.hasMatch()) {
        return std::nullopt;
    }
    const QChar letter = m.captured(1).at(0).toUpper();
    int pc = kLetterPitch[letter.unicode() - 'A'];
    const QString accidental = m.captured(2);
    if (accidental == "#" || accidental == "♯") {
        ++pc;
    } else if (accidental == "b" || accidental == "♭") {
        --pc;
    }
    return Parsed{pitchClass(pc), m.captured(3)};
}

} // namespace

std::string noteNameFromInput(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        return {};
    }
    QString name = t.left(1).toUpper();
    QString rest = t.mid(1);
    // Only the sign right after the letter is the note's: "Bbmaj7" is B♭ maj7.
    if (rest.startsWith('#')) {
        rest.replace(0, 1, "♯");
    } else if (rest.startsWith('b')) {
        rest.replace(0, 1, "♭");
    }
    return (name + rest).toStdString();
}

std::optional<int> midiNoteFromInput(const QString& text) {
    bool number = false;
    const int value = text.trimmed().toInt(&number);
    if (number) {
        return value >= 0 && value <= 127 ? std::optional<int>(value) : std::nullopt;
    }
    const auto parsed = parse(text);
    if (!parsed || parsed->octave.isEmpty()) {
        return std::nullopt;
    }
    // B♯ and C♭ belong to the octave of their letter.
    const QString letter = text.trimmed().left(1).toUpper();
    int base = kLetterPitch[letter.at(0).unicode() - 'A'];
    int offset = parsed->pitchClass - base;
    if (offset > 6) {
        offset -= 12;
    } else if (offset < -6) {
        offset += 12;
    }
    const int note = (parsed->octave.toInt() + 1) * 12 + base + offset;
    return note >= 0 && note <= 127 ? std::optional<int>(note) : std::nullopt;
}

std::optional<int> pitchClassFromInput(const QString& text) {
    const auto parsed = parse(text);
    if (!parsed || !parsed->octave.isEmpty()) {
        return std::nullopt;
    }
    return parsed->pitchClass;
}

std::optional<std::string> typedNoteName(const QString& text) {
    const auto parsed = parse(text);
    if (!parsed || parsed->octave.isEmpty()) {
        return std::nullopt;
    }
    return noteNameFromInput(text.trimmed().chopped(parsed->octave.size()));
}

} // namespace veltano::cli
