// The application's command line, read before any window exists: what starts, what is answered on
// the terminal, and how the fretboard demo finds its instrument.

#include "app/CommandLine.h"

#include <gtest/gtest.h>

using namespace veltano;

namespace {
// The instrument list every parse in these tests sees. It is not in alphabetical order, so the
// sorted error listing can be checked.
std::vector<std::string> instruments() {
    return {"Ukulele", "Baritone Ukulele", "Banjo", "7-String Guitar"};
}

// Prepends a full program path as main's argv would, so the messages name "veltano" and the usage
// reads "Usage: veltano [options]".
CommandLine::Request parse(QStringList args) {
    args.prepend("/usr/bin/veltano");
    return CommandLine::parse(args, &instruments);
}
} // namespace

TEST(CommandLine, AnswersOrStarts) {
    struct Case {
        QStringList args;
        bool start;
        int exitCode;
        const char* out; // a part of what is printed
        const char* err;
    };
    // Each case gives the arguments after the program name, the expected start flag and exit code,
    // and a piece of stdout and stderr. The last case fails because the flag takes no value, yet
    // "=yes" gives it one.
    const Case cases[] = {
        {{}, true, 0, "", ""},
        {{"--help"}, false, 0, "Usage: veltano [options]", ""},
        {{"-h"}, false, 0, "--fretboard-demo <INSTRUMENT>", ""},
        {{"--bogus", "--help"}, false, 0, "--reset-settings", ""},
        {{"--version"}, false, 0, "Veltano ", ""},
        {{"--bogus"}, false, 1, "", "Unknown option 'bogus'"},
        {{"--fretboard-demo"}, false, 1, "", "Missing value after '--fretboard-demo'"},
        {{"extra"}, false, 1, "", "unexpected argument \"extra\""},
        {{"--fretboard-demo", "Kazoo"}, false, 2, "", "no instrument named \"Kazoo\""},
        // Qt's own options are left to Qt.
        {{"-platform", "offscreen", "-style", "fusion", "-reverse"}, true, 0, "", ""},
        {{"--reset-settings"}, true, 0, "", ""},
        {{"--help"}, false, 0, "--simulate-fretlight", ""},
        {{"--simulate-fretlight"}, true, 0, "", ""},
        {{"--simulate-fretlight", "--simulate-fretlight=yes"}, false, 1, "", "simulate-fretlight"},
    };
    for (const auto& c : cases) {
        const auto r = parse(c.args);
        const std::string what = c.args.join(' ').toStdString();
        EXPECT_EQ(r.start, c.start) << what;
        EXPECT_EQ(r.exitCode, c.exitCode) << what;
        EXPECT_TRUE(r.out.contains(QString::fromUtf8(c.out)))
            << what << ": " << r.out.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.err)))
            << what << ": " << r.err.toStdString();
        // A start must print nothing, which the substring checks alone would not show.
        if (c.start) {
            EXPECT_TRUE(r.out.isEmpty() && r.err.isEmpty()) << what;
        }
    }
    // The flags are checked apart from the cases: each is set only by its own option.
    EXPECT_TRUE(parse({"--reset-settings"}).resetSettings);
    EXPECT_FALSE(parse({}).resetSettings);
    EXPECT_TRUE(parse({"--simulate-fretlight"}).simulateFretlight);
    EXPECT_FALSE(parse({"--reset-settings"}).simulateFretlight);
}

TEST(CommandLine, FretboardDemoTakesAnyCaseAndListsTheInstrumentsOtherwise) {
    for (const char* asked :
         {"ukulele", "UKULELE", "Ukulele", "baritone ukulele", "7-string GUITAR"}) {
        const auto r = parse({"--fretboard-demo", asked});
        EXPECT_TRUE(r.start) << asked;
        EXPECT_EQ(r.fretboardDemo.compare(QString::fromUtf8(asked), Qt::CaseInsensitive), 0)
            << asked;
    }
    EXPECT_EQ(parse({"--fretboard-demo", "ukulele"}).fretboardDemo, QString("Ukulele"));
    EXPECT_EQ(parse({"--fretboard-demo", "BARITONE ukulele"}).fretboardDemo,
              QString("Baritone Ukulele"));

    // "uke" is only a prefix, so it fails. The listing is sorted without regard to case, with
    // "7-String Guitar" before the names that start with letters.
    const auto wrong = parse({"--fretboard-demo", "uke"});
    EXPECT_EQ(wrong.exitCode, 2);
    EXPECT_TRUE(wrong.err.contains("  7-String Guitar\n  Banjo\n  Baritone Ukulele\n  Ukulele\n"))
        << wrong.err.toStdString();
}
