#pragma once
// How the command-line tool prints: plain text for people, JSON with --json for scripts.

#include "platform/QtText.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <string>

namespace veltano::cli {

struct Args {
    QStringList positional;
    QStringList options; // "--name" or "--name=value" as given
    bool json = false;

    bool has(const QString& name) const;
    /// The value of "--name VALUE" or "--name=VALUE"; the fallback when absent.
    QString value(const QString& name, const QString& fallback = {}) const;
};

/// Parses everything after the command name. "--x VALUE" takes the next word when the option is
/// listed in `withValue`.
Args parseArgs(const QStringList& words, const QStringList& withValue);

void printJson(const QJsonObject& object);
void printLine(const QString& text);
void printError(const QString& text);
} // namespace veltano::cli
