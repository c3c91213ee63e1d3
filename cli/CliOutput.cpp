/*
 * Parses command words and prints results. `parseArgs` rewrites "--x VALUE" as "--x=VALUE" for
 * listed options, so `has` and `value` only need to look for the bare and `=` forms. Text and JSON
 * go to stdout as UTF-8; errors go to stderr with a prefix.
 */
#include "cli/CliOutput.h"

#include <QJsonDocument>

#include <cstdio>

namespace veltano::cli {

bool Args::has(const QString& name) const {
    for (const QString& o : options) {
        // A match needs the exact name or the name followed by "=", so "--capo" does not match
        // "--capox".
        if (o == name || o.startsWith(name + "=")) {
            return true;
        }
    }
    return false;
}

QString Args::value(const QString& name, const QString& fallback) const {
    for (int i = 0; i < options.size(); ++i) {
        const QString& o = options[i];
        // Only the `=` form carries a value, and the first occurrence wins. A bare flag yields the
        // fallback.
        if (o.startsWith(name + "=")) {
            return o.mid(name.size() + 1);
        }
    }
    return fallback;
}

Args parseArgs(const QStringList& words, const QStringList& withValue) {
    Args args;
    for (int i = 0; i < words.size(); ++i) {
        const QString& w = words[i];
        // "--json" becomes a flag wherever it appears and never enters the options.
        if (w == "--json") {
            args.json = true;
        } else if (w.startsWith("--") && w.size() > 2) {
            // A listed option takes the next word even if that word starts with "--". A listed
            // option given as the last word stays bare. For example, "C --capo 2" gives the
            // positional "C" and the option "--capo=2".
            if (!w.contains('=') && withValue.contains(w) && i + 1 < words.size()) {
                args.options << (w + "=" + words[++i]);
            } else {
                args.options << w;
            }
        } else {
            args.positional << w;
        }
    }
    return args;
}

void printJson(const QJsonObject& object) {
    const QByteArray text = QJsonDocument(object).toJson(QJsonDocument::Indented);
    std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stdout);
}

void printLine(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    std::fwrite(utf8.constData(), 1, static_cast<std::size_t>(utf8.size()), stdout);
    std::fputc('\n', stdout);
}

void printError(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    // Every message gets the tool's prefix and its own line on stderr.
    std::fprintf(stderr, "veltano-cli: %s\n", utf8.constData());
}

} // namespace veltano::cli
