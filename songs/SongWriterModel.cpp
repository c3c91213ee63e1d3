/*
 * Holds one working song, the id and name of the record it is stored under, and a copy of what was
 * last written. Together these decide whether a save inserts, updates, renames or writes nothing.
 * Recording appends events stamped with the media clock, less paused time. Playback and timed
 * patterns post one main-queue timer per event through schedule, each tagged with generation_, so
 * cancelPending silences every earlier timer at once. Transposing and instrument changes rewrite
 * note and chord events in place, using the engine the environment returns for an instrument.
 */
#include "songs/SongWriterModel.h"

#include "platform/MediaClock.h"
#include "platform/TaskQueue.h"
#include "theory/InstrumentToolsModel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace veltano {

namespace {

std::string firstWord(const std::string& s) {
    // With no blank the whole string is returned, because substr takes npos as "to the end".
    return s.substr(0, s.find(' '));
}

std::string trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return {};
    }
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

/// Whole milliseconds of a time in seconds, the fraction cut off.
std::int64_t wholeMs(double seconds) {
    // The 1e-6 keeps a time like 1.005 s, whose product can land a hair below 1005 in floating
    // point, from flooring to 1004.
    return static_cast<std::int64_t>(std::floor(seconds * 1000.0 + 1e-6));
}

} // namespace

SongWriterModel::SongWriterModel(Environment env, SongWriterDelegate* delegate)
    : env_(std::move(env)), delegate_(delegate) {}

SongWriterModel::~SongWriterModel() {
    *alive_ = false;
}

// ---- Songs ----

void SongWriterModel::createNewSong(const std::string& instrument, const std::string& key,
                                    const std::string& chordType, int mode) {
    currentSong_ = Song_Unmanaged{};
    currentSong_.instrument = instrument;
    currentSong_.key = key;
    currentSong_.chordType = chordType;
    currentSong_.mode = mode;
}

bool SongWriterModel::selectSongById(std::int64_t id, const std::string& fallbackInstrument) {
    const Song* stored = env_.store->songById(id);
    if (!stored || stored->song.songName.empty()) {
        return false;
    }
    Song_Unmanaged song = stored->song;
    // Playback stops before the song is replaced. Bumping the generation keeps pending timers from
    // indexing into the new, possibly shorter event list.
    stopPlayback();
    stopRecording();
    paused_ = false;
    if (env_.knownInstrument && !env_.knownInstrument(song.instrument)) {
        song.instrument = fallbackInstrument;
    }
    if (song.key.empty()) {
        song.key = firstWord(song.songName);
    }
    currentSong_ = std::move(song);
    currentSongName_ = currentSong_.songName;
    currentSongId_ = id;
    // The copy marks the song as unchanged, so isChangedSong stays false until its events differ.
    lastSongWritten_ = currentSong_.copy();
    return true;
}

bool SongWriterModel::selectSongByName(const std::string& name,
                                       const std::string& fallbackInstrument) {
    const auto index = env_.store->songIndexByName(name);
    if (!index) {
        return false;
    }
    // The index into the store's sorted list turns into an id, so selecting by name applies every
    // rule of selectSongById.
    return selectSongById(env_.store->allSongList()[*index].id, fallbackInstrument);
}

void SongWriterModel::songSelected(const Song_Unmanaged& song) {
    currentSong_ = song;
}

bool SongWriterModel::isChangedSong() const {
    // A song with no events never counts as changed, so saveSong stores no content for it.
    return !currentSong_.notes.empty() &&
           (!lastSongWritten_ || !lastSongWritten_->isEqual(currentSong_));
}

std::string SongWriterModel::automaticName() const {
    const std::time_t now = env_.wallClock ? env_.wallClock() : std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char date[96];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d %02d:%02d:%02d ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
    // The formatted date with its trailing blank is 20 characters. substr keeps that blank, so the
    // name shows two blanks before " - ".
    return currentSong_.key + " " + currentSong_.chordType + " - " +
           std::string(date).substr(0, 20) + " - " + std::to_string(currentSong_.notes.size()) +
           " notes - " + currentSong_.instrument;
}

SongWriterModel::SaveResult SongWriterModel::saveSong(const std::string& typedName) {
    if (recording_) {
        stopRecording();
    }
    const std::string name = trimmed(typedName);
    bool renamed = false;
    // A different typed name renames the stored record before the content is checked. A rename
    // alone then returns Saved, and a failed rename stops the save.
    if (currentSongId_ != 0 && !name.empty() && name != currentSongName_) {
        const auto r = rename(name);
        if (!r.ok) {
            return {SaveOutcome::Failed, r.error};
        }
        renamed = true;
    }
    if (!isChangedSong()) {
        return {renamed ? SaveOutcome::Saved : SaveOutcome::Unchanged, {}};
    }
    if (currentSongId_ == 0) {
        Song_Unmanaged stored = currentSong_.copy();
        // A new song takes the typed name or an automatic one, made free against every stored
        // song.
        stored.songName = env_.store->uniqueSongName(name.empty() ? automaticName() : name);
        const auto r = env_.store->insert(stored);
        if (!r.ok) {
            return {SaveOutcome::Failed, r.error};
        }
        // The working song and its stored name take the name actually stored, which may carry " 2"
        // suffixes.
        currentSong_.songName = stored.songName;
        currentSongName_ = stored.songName;
        currentSongId_ = r.id;
    } else {
        Song_Unmanaged stored = currentSong_.copy();
        // The record keeps the name it is stored under, whatever name the working song carries,
        // for example after songSelected.
        stored.songName = currentSongName_;
        const auto r = env_.store->update(currentSongId_, stored);
        if (!r.ok) {
            return {SaveOutcome::Failed, r.error};
        }
    }
    // The snapshot is taken only after a successful write, so a failed save leaves the song
    // counted as changed.
    lastSongWritten_ = currentSong_.copy();
    return {SaveOutcome::Saved, {}};
}

SongStore::Result SongWriterModel::rename(const std::string& typed) {
    const std::string name = trimmed(typed);
    if (currentSongId_ == 0) {
        return {false, "the song has not been saved yet", 0};
    }
    if (name.empty()) {
        return {false, "a song needs a name", currentSongId_};
    }
    if (name == currentSongName_) {
        return {true, {}, currentSongId_};
    }
    // Passing the current id lets the song keep a name it already holds, while any other clash
    // gains " 2".
    const std::string unique = env_.store->uniqueSongName(name, currentSongId_);
    auto r = env_.store->rename(currentSongId_, unique);
    if (r.ok) {
        currentSong_.songName = unique;
        currentSongName_ = unique;
        // The snapshot's name follows the rename, so a rename alone does not make isChangedSong
        // true.
        if (lastSongWritten_) {
            lastSongWritten_->songName = unique;
        }
    }
    return r;
}

SongStore::Result SongWriterModel::deleteRow(std::size_t row) {
    // Rows come from songRows, which skips nameless songs, so row follows the list as shown and
    // not allSongList.
    const auto rows = env_.store->songRows();
    if (row >= rows.size()) {
        return {false, "no song in that row", 0};
    }
    const std::int64_t id = rows[row].id;
    auto r = env_.store->remove(id);
    if (r.ok && id == currentSongId_) {
        // The working song stays on screen, now as a song not yet saved.
        currentSongId_ = 0;
        currentSongName_.clear();
        lastSongWritten_.reset();
    }
    return r;
}

// ---- Recording ----

void SongWriterModel::startRecording(const std::string& instrument, const std::string& key,
                                     const std::string& chordType, int mode) {
    if (playing_) {
        stopPlayback();
    }
    // Pending timers are cancelled even when nothing is playing, which also stops a timed pattern.
    cancelPending();
    currentSongName_.clear();
    // The recording is detached from any stored song, so its first save inserts a new record.
    currentSongId_ = 0;
    lastSongWritten_.reset();
    recording_ = true;
    paused_ = false;
    pausedTime_ = 0;
    recordingStart_ = env_.clock->now();
    createNewSong(instrument, key, chordType, mode);
}

void SongWriterModel::stopRecording() {
    recording_ = false;
    pausedTime_ = 0;
    paused_ = false;
}

double SongWriterModel::recordingTime() const {
    // For example, a recording started at 10 s with 2 s paused gives 3 s at 15 s.
    return env_.clock->now() - (recordingStart_ + pausedTime_);
}

bool SongWriterModel::record(Value event) {
    if (!recording_ || paused_) {
        return false;
    }
    currentSong_.notes.push_back(std::move(event));
    currentSong_.intervals.push_back(std::max(0.0, recordingTime()));
    return true;
}

bool SongWriterModel::recordNotes(const std::string& chordName) {
    return !chordName.empty() && record(Value(chordName));
}

bool SongWriterModel::recordTick() {
    return record(Value(Song_Unmanaged::kTick));
}

bool SongWriterModel::recordNote(int note, int string) {
    // A note outside 0..127 or a string outside 0..99 is refused, and nothing is recorded.
    if (note < 0 || note > 127 || string < 0 || string > 99) {
        return false;
    }
    return record(Song_Unmanaged::noteEvent(note, string));
}

void SongWriterModel::pauseButtonPushed() {
    if (!paused_) {
        paused_ = true;
        if (playing_) {
            cancelPending(); // the next unplayed event stays in playbackPosition
        }
        if (recording_) {
            // The pause start is kept relative to the recording start: a recording started at 100
            // s and paused at 105 s gives 5.
            pauseStartTime_ = env_.clock->now() - recordingStart_;
        }
        return;
    }
    paused_ = false;
    if (recording_) {
        // Resuming at 108 s in that example adds 108 - (100 + 5) = 3 s to pausedTime_, which
        // recordingTime subtracts.
        pausedTime_ += env_.clock->now() - (recordingStart_ + pauseStartTime_);
    }
    if (playing_) {
        // playing_ is cleared first because playback returns at once while it is set. Playback
        // then restarts from playbackPosition_.
        playing_ = false;
        playback();
    }
}

// ---- Playback ----

void SongWriterModel::schedule(double atTime, std::function<void()> task) {
    // pending_ counts timers posted and not yet fired. A cancelled timer still counts until its
    // time passes, and then it only decrements the count.
    ++pending_;
    const std::uint64_t generation = generation_;
    auto alive = alive_;
    env_.main->postAt(atTime, [this, alive, generation, task = std::move(task)] {
        if (!*alive) {
            return;
        }
        --pending_;
        // A timer posted before the latest cancelPending carries an older generation and runs
        // nothing.
        if (generation == generation_) {
            task();
        }
    });
}

void SongWriterModel::playback() {
    if (playing_) {
        return;
    }
    if (recording_) {
        stopRecording();
    }
    paused_ = false;
    playing_ = true;
    cancelPending();
    if (currentSong_.key.empty()) {
        currentSong_.key = firstWord(currentSong_.songName);
    }
    const auto& notes = currentSong_.notes;
    const auto& intervals = currentSong_.intervals;
    const int count = static_cast<int>(std::min(notes.size(), intervals.size()));
    playbackPosition_ = std::clamp(playbackPosition_, 0, count);
    const double start = env_.clock->now();
    std::int64_t lastDelay = 0; // ms
    if (playbackPosition_ < count) {
        // Delays count from the first unplayed event, so resuming mid-song sounds that event at
        // once. Times of 0.5, 1.2 and 2.0 s from position 1 give delays of 0 and 800 ms, and the
        // end timer at 1800 ms.
        const std::int64_t offset = wholeMs(intervals[static_cast<std::size_t>(playbackPosition_)]);
        for (int i = playbackPosition_; i < count; ++i) {
            const std::int64_t delay =
                std::max<std::int64_t>(0, wholeMs(intervals[static_cast<std::size_t>(i)]) - offset);
            lastDelay = std::max(lastDelay, delay);
            schedule(start + static_cast<double>(delay) / 1000.0, [this, i] {
                // The position moves past the event before it sounds, so a pause now resumes at
                // the next event.
                playbackPosition_ = i + 1;
                if (delegate_) {
                    delegate_->songPositionChanged(i);
                }
                playEvent(currentSong_.notes[static_cast<std::size_t>(i)]);
            });
        }
    }
    const std::uint64_t generation = generation_;
    schedule(start + static_cast<double>(lastDelay + kEndOfPlaybackMs) / 1000.0,
             [this, generation] { playbackFinished(generation); });
}

void SongWriterModel::playbackFinished(std::uint64_t generation) {
    if (generation != generation_ || !playing_) {
        return;
    }
    stopPlayback();
    // stopPlayback has reset the position to 0, so a repeat starts from the beginning.
    if (repeat_) {
        playback();
    }
}

void SongWriterModel::stopPlayback() {
    const bool was = playing_;
    playing_ = false;
    // Stopping also drops pattern elements still waiting for metronome beats.
    queuedNotes_.clear();
    playbackPosition_ = 0;
    cancelPending();
    if (was && delegate_) {
        delegate_->songPlaybackStopped();
    }
}

void SongWriterModel::stopButtonPushed() {
    if (recording_) {
        stopRecording();
    } else if (playing_) {
        // Stopping a playback also turns repeat off, so playbackFinished does not start it again.
        repeat_ = false;
        stopPlayback();
    }
    paused_ = false;
}

void SongWriterModel::handleNote(const Value& event, int position) {
    // The position points at the tapped event while it sounds, then past it, so a later playback
    // continues with the next event.
    playbackPosition_ = position;
    playEvent(event);
    playbackPosition_ = position + 1;
}

void SongWriterModel::playEvent(const Value& event) {
    if (!delegate_) {
        return;
    }
    if (Song_Unmanaged::isChord(event)) {
        delegate_->songPlayChord(event.toString());
    } else if (Song_Unmanaged::isTick(event)) {
        delegate_->songPlayTick();
    } else if (Song_Unmanaged::isNote(event)) {
        delegate_->songPlayNote(Song_Unmanaged::stringOf(event), Song_Unmanaged::noteOf(event));
    }
}

// ---- Example patterns and the metronome ----

void SongWriterModel::playChordSequence(const std::string& pattern) {
    std::vector<std::string> elements;
    std::size_t from = 0;
    // Elements are split at single blanks, so "C  F" gives "C", "" and "F", and an empty pattern
    // gives one empty element.
    while (from <= pattern.size()) {
        const std::size_t blank = pattern.find(' ', from);
        const std::size_t end = blank == std::string::npos ? pattern.size() : blank;
        elements.push_back(trimmed(pattern.substr(from, end - from)));
        if (blank == std::string::npos) {
            break;
        }
        from = blank + 1;
    }
    if (playing_) {
        stopPlayback();
    }
    cancelPending();
    queuedNotes_.clear();
    // On the metronome, empty elements are queued too and each takes a beat in silence, so "C  F"
    // plays C, a silent beat, then F.
    if (metronomeRunning()) {
        // The last element is taken first, so the pattern's first element sounds on the next beat.
        queuedNotes_.assign(elements.rbegin(), elements.rend());
        return;
    }
    const double start = env_.clock->now();
    int step = 0;
    for (const std::string& element : elements) {
        // Timed playback skips empty elements without taking a step, so "C  F" plays C at once and
        // F one gap later.
        if (element.empty()) {
            continue;
        }
        schedule(start + step * kChordSequenceGapMs / 1000.0,
                 [this, element] { patternElementDue(element); });
        ++step;
    }
}

void SongWriterModel::patternElementDue(const std::string& element) {
    // recordTick records the rest only while recording and not paused.
    if (element == "_") {
        recordTick(); // a rest sounds nothing
        return;
    }
    recordNotes(element);
    if (delegate_) {
        delegate_->songPlayChord(element);
    }
}

void SongWriterModel::metronomeTick(int tickType) {
    // A beat of the skipped type takes no element. Every other beat takes the queue's back, which
    // is the pattern's next element.
    if (tickType == kSkippedTick || queuedNotes_.empty()) {
        return;
    }
    const std::string element = queuedNotes_.back();
    queuedNotes_.pop_back();
    if (!element.empty()) {
        patternElementDue(element);
    }
}

// ---- Chord names ----

std::string SongWriterModel::chordButtonName(const std::string& name,
                                             const InstrumentToolsModel& engine) {
    std::string s = name;
    if (const auto at = s.find(" Minor"); at != std::string::npos) {
        // Only the first " Minor" is replaced, so "D Minor" becomes "Dm"; the first " Major" is
        // removed in the same way.
        s.replace(at, 6, "m");
    }
    if (const auto at = s.find(" Major"); at != std::string::npos) {
        s.erase(at, 6);
    }
    // Other types ("B Diminished", "G 7th") take their chord symbol, which fits a button and
    // names the same chord when played or recorded.
    if (s.find(' ') != std::string::npos) {
        if (const auto parts = engine.determineNoteAndchordType(name)) {
            const std::string symbol = engine.chordSymbol(parts->first, parts->second);
            const auto back = engine.determineNoteAndchordType(symbol);
            // The symbol is used only if the engine reads it back as the same chord type.
            // Otherwise the spaced name stays.
            if (back && back->second == parts->second) {
                s = symbol;
            }
        }
    }
    return s;
}

// ---- Transposing and moving ----

std::size_t SongWriterModel::rootLength(const std::string& name) {
    if (name.empty() || name[0] < 'A' || name[0] > 'G') {
        return 0;
    }
    // Up to two signs of one kind: "F♯♯m" and "B♭♭" come from keys with many sharps or flats.
    std::size_t length = 1;
    std::string sign;
    for (int signs = 0; signs < 2; ++signs) {
        std::string next;
        // "♯" and "♭" take three bytes each in UTF-8 and "#" takes one. A second sign of the other
        // kind stops the count, so "F#♯" gives 2.
        if (name.compare(length, 3, "♯") == 0 || name.compare(length, 3, "♭") == 0) {
            next = name.substr(length, 3);
        } else if (length < name.size() && name[length] == '#') {
            next = "#";
        }
        if (next.empty() || (!sign.empty() && next != sign)) {
            break;
        }
        sign = next;
        length += next.size();
    }
    return length;
}

std::string SongWriterModel::transposeChordName(const std::string& name, int amount,
                                                const std::string& key,
                                                const InstrumentToolsModel& engine) {
    auto moved = [&](const std::string& root) -> std::optional<std::string> {
        std::string spelled = root.substr(0, 1);
        for (std::size_t i = 1; i < root.size(); ++i) {
            spelled += root[i] == '#' ? std::string("♯") : root.substr(i, 1);
        }
        const auto note = engine.knownNoteNumberForString(spelled);
        if (!note) {
            return std::nullopt;
        }
        // The result wraps into 0..11 even for negative sums: note 0 moved by -5 gives 7, and note
        // 11 moved by 3 gives 2.
        return engine.realNoteNameForKeyName(((*note + amount) % 12 + 12) % 12, key);
    };
    const std::size_t length = rootLength(name);
    // A name without a leading note, or with one the engine does not know, comes back unchanged.
    if (length == 0) {
        return name;
    }
    const auto root = moved(name.substr(0, length));
    if (!root) {
        return name;
    }
    std::string rest = name.substr(length);
    // A slash chord's bass moves with it; only a bare note after the slash is a bass.
    const std::size_t slash = rest.rfind('/');
    if (slash != std::string::npos) {
        const std::string bass = rest.substr(slash + 1);
        // The text after the last slash moves only when it is wholly a note name. The bass of
        // "C/G" moves, but "C6/9" keeps its "9", whose rootLength is 0.
        if (!bass.empty() && rootLength(bass) == bass.size()) {
            if (const auto b = moved(bass)) {
                rest = rest.substr(0, slash + 1) + *b;
            }
        }
    }
    return *root + rest;
}

void SongWriterModel::keyChange(const std::string& key) {
    const auto engine = env_.engine ? env_.engine(currentSong_.instrument) : nullptr;
    // With no engine for the instrument or an empty key nothing changes, not even the song's key.
    if (!engine || key.empty()) {
        return;
    }
    const int from = engine->noteNumberForString(currentSong_.key);
    const int to = engine->noteNumberForString(key);
    // The new key is set before transposing, so moved chord names are spelled for it.
    currentSong_.key = key;
    // % keeps the sign of to - from, so the shift stays within -11 to 11.
    changeKeyForCurrentSong((to - from) % 12);
}

void SongWriterModel::changeKeyForCurrentSong(int amount) {
    const auto engine = env_.engine ? env_.engine(currentSong_.instrument) : nullptr;
    if (!engine) {
        return;
    }
    for (Value& event : currentSong_.notes) {
        if (Song_Unmanaged::isNote(event)) {
            int note = Song_Unmanaged::noteOf(event) + amount;
            // Notes pushed out of 0..127 by the shift are moved back by octaves.
            while (note < 0) {
                note += 12;
            }
            while (note > 127) {
                note -= 12;
            }
            event = Song_Unmanaged::noteEvent(note, Song_Unmanaged::stringOf(event));
        } else if (Song_Unmanaged::isChord(event)) {
            event = Value(transposeChordName(event.toString(), amount, currentSong_.key, *engine));
        }
    }
    updateSongNotesForInstrument(currentSong_.instrument);
}

std::optional<std::pair<int, int>> SongWriterModel::fitNote(int note,
                                                            const InstrumentToolsModel& engine,
                                                            const std::string& /*instrument*/) {
    const int strings = engine.numberOfStrings();
    if (strings <= 0) {
        return std::nullopt;
    }
    int lowest = std::numeric_limits<int>::max();
    int highest = std::numeric_limits<int>::min();
    for (int j = 0; j < strings; ++j) {
        lowest = std::min(lowest, engine.openStringSound(j));
        highest = std::max(highest, engine.openStringSound(j));
    }
    int d = note;
    // Each pass moves the note an octave towards the strings, so a few passes always settle it.
    for (int pass = 0; pass < 12; ++pass) {
        int best = -1;
        // Starting bestFret at 12 rejects frets of 12 or more, and the string with the lowest fret
        // wins. For open strings at 40, 45 and 50, note 56 gives frets 16, 11 and 6, so it goes to
        // string 2.
        int bestFret = 12;
        for (int j = 0; j < strings; ++j) {
            // Frets count from where the string starts (the banjo's short string at the fifth).
            const int fret = d - engine.openStringSound(j);
            if (fret >= 0 && fret < bestFret) {
                best = j;
                bestFret = fret;
            }
        }
        if (best >= 0) {
            return std::make_pair(best, d);
        }
        // With those strings, note 80 is at least 62 and moves to 68, then to 56, which fits. Note
        // 30 moves up to 42 and lands on string 0 at fret 2.
        if (d < lowest) {
            d += 12;
        } else if (d >= highest + 12) {
            d -= 12;
        } else {
            break; // a gap of more than an octave between strings
        }
    }
    return std::nullopt;
}

void SongWriterModel::updateSongNotesForInstrument(const std::string& instrument) {
    const auto engine = env_.engine ? env_.engine(instrument) : nullptr;
    if (!engine) {
        return;
    }
    for (Value& event : currentSong_.notes) {
        if (!Song_Unmanaged::isNote(event)) {
            continue;
        }
        // A note that fits nowhere stays as it was; fitNote returns the string first and the note
        // second.
        if (const auto fit = fitNote(Song_Unmanaged::noteOf(event), *engine, instrument)) {
            event = Song_Unmanaged::noteEvent(fit->second, fit->first);
        }
    }
}

void SongWriterModel::instrumentSelected(const std::string& instrument) {
    updateSongNotesForInstrument(instrument);
    currentSong_.instrument = instrument;
}

} // namespace veltano
