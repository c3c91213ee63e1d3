#pragma once
// What the song writer does with songs, without a widget: the working song and the stored one it
// came from, saving, renaming and deleting, recording chords and notes against the media clock
// (pauses left out), playback with the recorded timing (pause, resume, repeat), example patterns
// alone or on the metronome's beats, transposing and moving a song to another instrument.
//
// Everything runs on the main thread. Pending events are timers on the main queue placed from one
// fixed start time, so rounding never accumulates; a generation number cancels them all at once.
// The metronome is reached through two small functions (is it running, start or stop it).

#include "songs/SongStore.h"
#include "songs/Song_Unmanaged.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace veltano {

class InstrumentToolsModel;
class MediaClock;
class TaskQueue;

/// What playback and patterns sound; the screen answers, tests record.
class SongWriterDelegate {
public:
    virtual ~SongWriterDelegate() = default;
    /// A chord falls due (its full name, as recorded).
    virtual void songPlayChord(const std::string& name) = 0;
    /// A single note falls due.
    virtual void songPlayNote(int string, int note) = 0;
    /// A recorded tick falls due: the hi-hat click.
    virtual void songPlayTick() = 0;
    /// The event at `position` is sounding (follow it in the detail view).
    virtual void songPositionChanged(int /*position*/) {}
    /// Playback stopped (at its end, by stop, or before a recording).
    virtual void songPlaybackStopped() {}
};

class SongWriterModel {
public:
    static constexpr int kEndOfPlaybackMs = 1000;    // ms after the last event
    static constexpr int kChordSequenceGapMs = 1000; // ms between pattern elements
    static constexpr int kSkippedTick = 3;           // beats of this tick type carry no pattern

    struct Environment {
        SongStore* store = nullptr;
        const MediaClock* clock = nullptr;
        TaskQueue* main = nullptr;
        /// The engine of an instrument; null for an unknown name.
        std::function<std::shared_ptr<InstrumentToolsModel>(const std::string&)> engine;
        /// Whether an instrument name is in the instrument table.
        std::function<bool(const std::string&)> knownInstrument;
        /// Wall-clock time for the automatic names of new songs.
        std::function<std::time_t()> wallClock;
    };

    enum class SaveOutcome { Unchanged, Saved, Failed };
    struct SaveResult {
        SaveOutcome outcome = SaveOutcome::Unchanged;
        std::string error;
    };

    SongWriterModel(Environment env, SongWriterDelegate* delegate);
    ~SongWriterModel();

    // ---- The metronome, wired by whoever owns it ----
    void setMetronomeRunning(std::function<bool()> running) {
        metronomeRunning_ = std::move(running);
    }
    void setMetronomeStartStop(std::function<void(bool)> startStop) {
        metronomeStartStop_ = std::move(startStop);
    }
    bool metronomeRunning() const { return metronomeRunning_ && metronomeRunning_(); }
    void startStopMetronome(bool on) {
        if (metronomeStartStop_) {
            metronomeStartStop_(on);
        }
    }

    // ---- Songs ----
    SongStore& store() { return *env_.store; }
    Song_Unmanaged& currentSong() { return currentSong_; }
    const Song_Unmanaged& currentSong() const { return currentSong_; }
    const std::optional<Song_Unmanaged>& lastSongWritten() const { return lastSongWritten_; }
    /// The name the working song is stored under; empty while it has never been saved.
    const std::string& currentSongName() const { return currentSongName_; }
    std::int64_t currentSongId() const { return currentSongId_; }
    void createNewSong(const std::string& instrument, const std::string& key,
                       const std::string& chordType, int mode);
    /// Makes the stored song the working one. A song on an unknown instrument moves to
    /// `fallbackInstrument`, and a song without a key takes it from its name.
    bool selectSongById(std::int64_t id, const std::string& fallbackInstrument);
    bool selectSongByName(const std::string& name, const std::string& fallbackInstrument);
    /// Makes an in-memory song the working song (not stored under any name).
    void songSelected(const Song_Unmanaged& song);
    bool isChangedSong() const;
    /// Saves the working song: a new record the first time, the same record afterwards. A name
    /// the user typed (`typedName`, trimmed, made free) is the song's name: the first save takes
    /// it, a later one renames the song; without one the first save gives an automatic name.
    SaveResult saveSong(const std::string& typedName = {});
    /// "C Major - 2026-12-13 21:52:06  - 4 notes - Ukulele"
    std::string automaticName() const;
    /// Renames the stored working song to a free form of `typed`; nothing for a song never saved.
    SongStore::Result rename(const std::string& typed);
    /// Deletes the song of a row of the sorted list.
    SongStore::Result deleteRow(std::size_t row);

    // ---- Recording ----
    bool recording() const { return recording_; }
    bool playing() const { return playing_; }
    bool paused() const { return paused_; }
    void startRecording(const std::string& instrument, const std::string& key,
                        const std::string& chordType, int mode);
    void stopRecording();
    /// Each records only while recording and not paused; the time is the media clock's, less the
    /// pauses.
    bool recordNotes(const std::string& chordName);
    bool recordTick();
    bool recordNote(int note, int string);
    double recordingTime() const; // s
    void pauseButtonPushed();

    // ---- Playback ----
    int playbackPosition() const { return playbackPosition_; }
    bool repeat() const { return repeat_; }
    void setRepeat(bool on) { repeat_ = on; }
    /// Plays the working song from `playbackPosition` with its recorded timing.
    void playback();
    void stopPlayback();
    /// Stop: ends a recording, or a playback (and repeat).
    void stopButtonPushed();
    /// An event tapped in the detail view: it sounds now and playback would continue after it.
    void handleNote(const Value& event, int position);
    /// What one event does when it falls due.
    void playEvent(const Value& event);
    void cancelPending() { ++generation_; }
    int pendingCount() const { return pending_; }

    // ---- Example patterns and the metronome ----
    /// Plays a pattern ("C F G C", "_" a rest): on the metronome's beats when it runs, else one
    /// element a second; while recording its chords and rests are recorded.
    void playChordSequence(const std::string& pattern);
    /// A beat of the metronome (tick type 0 to 3).
    void metronomeTick(int tickType);
    const std::vector<std::string>& queuedNotes() const { return queuedNotes_; }

    // ---- Transposing and moving ----
    /// Transposes the working song to `key` (the nearer way, -11 to 11 semitones).
    void keyChange(const std::string& key);
    void changeKeyForCurrentSong(int amount);
    /// Puts each note of the working song on a string of `instrument` at a fret from 0 to 11.
    void updateSongNotesForInstrument(const std::string& instrument);
    /// The song moves to another instrument.
    void instrumentSelected(const std::string& instrument);
    /// A chord name with its root (and a slash bass) moved by `amount`, spelled for `key`.
    static std::string transposeChordName(const std::string& name, int amount,
                                          const std::string& key,
                                          const InstrumentToolsModel& engine);
    /// The chord button's title for a chord name of the key ("D Minor" → "Dm", "C Major" → "C",
    /// "B Diminished" → "Bdim"): short enough for a button and naming the same chord when played,
    /// recorded or exported.
    static std::string chordButtonName(const std::string& name, const InstrumentToolsModel& engine);
    /// Length of the leading note name of a text ("F♯m" → 4 bytes, "F♯♯m" → 7, "F#m" → 2); 0 when
    /// it has none.
    static std::size_t rootLength(const std::string& name);
    /// The string and note for `note` on an instrument (frets 0 to 11, octaves moved as needed).
    static std::optional<std::pair<int, int>> fitNote(int note, const InstrumentToolsModel& engine,
                                                      const std::string& instrument);

private:
    void schedule(double atTime, std::function<void()> task);
    void playbackFinished(std::uint64_t generation);
    void patternElementDue(const std::string& element);
    bool record(Value event);

    Environment env_;
    SongWriterDelegate* delegate_;
    std::function<bool()> metronomeRunning_;
    std::function<void(bool)> metronomeStartStop_;

    Song_Unmanaged currentSong_;
    std::optional<Song_Unmanaged> lastSongWritten_;
    std::string currentSongName_;
    std::int64_t currentSongId_ = 0;

    bool recording_ = false;
    bool playing_ = false;
    bool paused_ = false;
    bool repeat_ = false;
    double recordingStart_ = 0; // s, media clock
    double pausedTime_ = 0;     // s
    double pauseStartTime_ = 0; // s from the recording start
    int playbackPosition_ = 0;
    std::vector<std::string> queuedNotes_;
    std::uint64_t generation_ = 0;
    int pending_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace veltano
