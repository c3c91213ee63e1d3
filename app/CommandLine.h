#pragma once
// The application's command line, read before any window system is touched: asking for help or
// the version, or naming an instrument that does not exist, is answered without a display.

#include <QString>
#include <QStringList>

#include <functional>
#include <string>
#include <vector>

namespace veltano {

class CommandLine {
public:
    /// What the command line asks for.
    struct Request {
        bool start = true; // false: print `out` and `err` and end with `exitCode`
        int exitCode = 0;
        QString out;
        QString err;
        bool resetSettings = false;
        QString fretboardDemo; // the instrument's name as the tables spell it; empty for none
        /// A simulated Fretlight guitar behind the link, shown in a window of its own.
        bool simulateFretlight = false;
    };

    /// Reads the arguments (the program name first). `instrumentNames` lists the instruments the
    /// fretboard demo can show; it is asked only when the demo is.
    static Request parse(const QStringList& arguments,
                         const std::function<std::vector<std::string>()>& instrumentNames);
    /// The arguments of main() as text.
    static QStringList arguments(int argc, char* argv[]);
};

} // namespace veltano
