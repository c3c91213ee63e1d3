/*
 * Each recording class turns every call it receives into one text line, appended in arrival order,
 * so a test can compare the whole sequence with a list of strings. FretboardWorld registers its
 * sound and Fretlight objects as the "fretboardSound" and "fretlightMirror" factories, so any
 * fretboard built on world.shared talks to them. Work sent to the main queue stays pending until
 * drain() runs it, so feedback posted there shows up only after that call. Tests call take()
 * between steps to read the log and empty it.
 */
#pragma once
// A shared data object over the shipped data tables with manual queues and a manual clock, and
// recording stand-ins for the sound, the Fretlight and the owning screen, so that a fretboard can
// be driven and every call it makes checked in order.

#include "core/VeltanoSharedData.h"
#include "fretboard/FretboardController.h"
#include "fretboard/FretboardSound.h"
#include "fretboard/FretlightMirror.h"
#include "fretboard/StringButton.h"
#include "platform/DisplayTimer.h"
#include "platform/KeyValueStore.h"
#include "platform/ManualMainQueue.h"
#include "platform/PropertyList.h"

#include <QTemporaryDir>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace veltano::test {

/// Calls as text, in the order they came: "setLED 3 0 5", "send", "clearData".
struct RecordingFretlight : FretlightMirror {
    // The fields go in the order state, string, fret, each after one space, so the line can be
    // compared with "setLED 3 0 5".
    void setLED(int state, int string, int fret) override {
        calls.push_back("setLED " + std::to_string(state) + " " + std::to_string(string) + " " +
                        std::to_string(fret));
    }
    void sendCurrentSetting() override { calls.emplace_back("send"); }
    void clearData() override { calls.emplace_back("clearData"); }
    void clearAndSend() override { calls.emplace_back("clearAndSend"); }
    // The flag is logged as the words "on" or "off", not as a number.
    void setFlashState(bool running) override {
        calls.emplace_back(running ? "flash on" : "flash off");
    }
    void removeFlashingLED(int string, int fret) override {
        calls.push_back("removeFlashing " + std::to_string(string) + " " + std::to_string(fret));
    }
    // RecordingFretlight has no take(), so tests read or clear this vector directly.
    std::vector<std::string> calls;
};

/// "play Ukulele 67", "midi 67", "schedule Ukulele 60 1 0", "clear Ukulele".
struct RecordingSound : FretboardSound {
    void playSoundByNote(const std::string& instrument, int note) override {
        add("play " + instrument + " " + std::to_string(note));
    }
    void playNoteToMidi(int note) override { add("midi " + std::to_string(note)); }
    void scheduleNotetoBePlayed(const std::string& instrument, const NoteToBePlayed& note,
                                int delayMs) override {
        // Only the note number, string and delay are logged, so two scheduled notes that differ in
        // any other field produce the same line.
        add("schedule " + instrument + " " + std::to_string(note.note()) + " " +
            std::to_string(note.string()) + " " + std::to_string(delayMs));
    }
    void clearTimers(const std::string& instrument) override { add("clear " + instrument); }

    // add, take and played all lock the same mutex, so a read never overlaps a write when calls
    // come from another thread.
    void add(std::string call) {
        std::lock_guard lock(mutex);
        calls.push_back(std::move(call));
    }
    std::vector<std::string> take() {
        std::lock_guard lock(mutex);
        // std::exchange hands back the log and leaves it empty, so each take returns only the
        // calls made since the previous take.
        return std::exchange(calls, {});
    }
    /// Only the notes sounded now ("play …"), in order.
    std::vector<int> played() {
        std::lock_guard lock(mutex);
        std::vector<int> notes;
        for (const std::string& c : calls) {
            // rfind from position 0 is a prefix test, so "midi", "schedule" and "clear" lines are
            // skipped.
            if (c.rfind("play ", 0) == 0) {
                // The note is the text after the last space, e.g. "play Ukulele 67" gives 67.
                // Unlike take, played leaves the log as it is.
                notes.push_back(std::stoi(c.substr(c.rfind(' ') + 1)));
            }
        }
        return notes;
    }
    std::mutex mutex;
    std::vector<std::string> calls;
};

// Unlike RecordingSound it takes no lock. The pointers, and the note array given to playNotes, are
// not logged; only the direction and the delay are.
struct RecordingController : FretboardController {
    void selectedNoteOnFretboard(int string, int note) override {
        calls.push_back("selected " + std::to_string(string) + " " + std::to_string(note));
    }
    void stringSelected(int string, StringButton*) override {
        calls.push_back("string " + std::to_string(string));
    }
    void playNotes(const MutableIntArray&, bool reverse, FretboardModel*, int delayMs) override {
        calls.push_back(std::string("playNotes ") + (reverse ? "reverse " : "forward ") +
                        std::to_string(delayMs));
    }
    void moveCapoPositionFromFretboard(int fret, FretboardModel*) override {
        calls.push_back("capo " + std::to_string(fret));
    }
    void updateChordValues() override { calls.emplace_back("updateChordValues"); }
    void updateAfterCapoMove(FretboardModel*) override { calls.emplace_back("afterCapo"); }
    void setChordDetectorText(const std::string& text) override {
        calls.push_back("detector " + text);
    }
    void keyBoardKeyDown(PianoKey*) override { calls.emplace_back("keyDown"); }
    void keyBoardKeyUp(PianoKey*) override { calls.emplace_back("keyUp"); }
    std::vector<std::string> take() { return std::exchange(calls, {}); }
    std::vector<std::string> calls;
};

/// The world a fretboard lives in.
struct FretboardWorld {
    FretboardWorld() {
        // VELTANO_HOME points at this world's temporary directory, which is also the documents
        // directory, before the shared object is built.
        qputenv("VELTANO_HOME", home.path().toUtf8());
        SharedDataEnvironment env = SharedDataEnvironment::offline(VELTANO_TABLES_DIR, clock);
        env.mainQueue = mainQueue;
        // Every queue the shared object asks for, whatever its name or kind, is this one
        // playQueue, so a single runPending runs all of that work.
        env.makeQueue = [this](const std::string&, QueueKind) { return playQueue; };
        env.notifications = &center;
        env.documentsDirectory = home.path().toStdString();
        shared = std::make_unique<VeltanoSharedData>(std::move(env));
        shared->initialize();
        // These factories are registered after initialize() and return the world's own shared
        // pointers, so every lookup gets the very object the test reads.
        shared->services().registerFactory<FretboardSound>("fretboardSound",
                                                           [this] { return sound; });
        shared->services().registerFactory<FretlightMirror>("fretlightMirror",
                                                            [this] { return fretlight; });
    }
    /// Runs what the fretboard queued on the main queue.
    int drain() { return mainQueue->runPending(); }

    // home is declared first, so it is built first and removed last, after everything that may use
    // its path.
    QTemporaryDir home;
    ManualClock clock;
    NotificationCenter center;
    // clock is declared above, so it is already built when both queues take it.
    std::shared_ptr<ManualMainQueue> mainQueue = std::make_shared<ManualMainQueue>(clock);
    std::shared_ptr<ManualMainQueue> playQueue = std::make_shared<ManualMainQueue>(clock);
    std::shared_ptr<RecordingSound> sound = std::make_shared<RecordingSound>();
    std::shared_ptr<RecordingFretlight> fretlight = std::make_shared<RecordingFretlight>();
    // shared is declared last, so it is destroyed first, while the queues, the notification centre
    // and the recorders it refers to still exist.
    std::unique_ptr<VeltanoSharedData> shared;
};

} // namespace veltano::test
