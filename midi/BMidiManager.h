#pragma once
// Turns a Standard MIDI File or an improviser file (".fli": the same with text markers) into a
// BSequence: notes with durations, channel messages, tempo, resolution, time signature and marker
// events, track names and switches, the file's comments, its scales and key; for plain MIDI files
// also chord markers found by Chord Detective and a key estimated from the notes.
//
// A file that cannot be read is a failure with a reason, never an empty sequence. Every read
// starts afresh: statistics, comments, scale ticks and track rows belong to one file.

#include "midi/BSequence.h"
#include "midi/StandardMidiFile.h"

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace veltano {

class InstrumentToolsModel;

class BMidiManager {
public:
    /// `engine` names chords and keys (the instrument on the main fretboard; may be null: then no
    /// chord markers are made and keys are spelled with the usual key names); `generalMidiNames`
    /// are the 128 General MIDI program names.
    BMidiManager(const InstrumentToolsModel* engine, std::vector<std::string> generalMidiNames);

    void setEngine(const InstrumentToolsModel* engine) { engine_ = engine; }

    /// Reads the file at `path`; an improviser file when its extension is "fli". Null with the
    /// reason in `error` when it cannot be read.
    std::shared_ptr<BSequence> processMidiFile(const std::string& path, std::string* error);
    /// The same on bytes already read; `name` is the file's name without folder or extension.
    std::shared_ptr<BSequence> sequenceFromBytes(const std::string& bytes, const std::string& name,
                                                 bool fretlightFile, std::string* error);

    /// Estimates the key from the note durations of the last file read (Krumhansl-Schmuckler
    /// with the Krumhansl-Kessler profiles), or takes the file's key signature when nothing
    /// pitched sounds; sets the sequence's root note, scale of the piece and estimated scale,
    /// and returns the key's name.
    std::string determineScaleAndKey(BSequence& sequence) const;
    /// The estimate itself: the tonic's pitch class and whether the key is minor, from durations
    /// per pitch class (C = 0); `score` gets the winning correlation.
    static std::pair<int, bool> estimateKey(const std::array<double, 12>& durations,
                                            float* score = nullptr);

    /// "comments": the comment block of an improviser file.
    const std::map<std::string, std::string>& metadata() const { return metadata_; }
    void clearMetadata() { metadata_.clear(); }
    const std::vector<std::int64_t>& scaleChanges() const { return scaleChanges_; }
    /// The file as read (null before the first file).
    const StandardMidiFile* getNativeSequence() const { return native_ ? &*native_ : nullptr; }
    bool fretlightFile() const { return fretlightFile_; }
    const std::array<int, 12>& noteCount() const { return noteCount_; }
    const std::array<double, 12>& noteDuration() const { return noteDuration_; }

    /// "@IMP_PATTERN_SCALE" as the improviser reads it: first letter of every word upper case,
    /// the others lower case; "@", "_", ":" and white space separate words.
    static std::string capitalise(const std::string& text);
    /// "b" becomes "♭" and "#" becomes "♯".
    static std::string accidentals(const std::string& noteName);

private:
    struct TrackState;
    std::shared_ptr<BSequence> buildSequence(const std::string& name, bool fretlightFile);
    void readTrack(const SmfTrack& track, std::int64_t number, bool singleTrack,
                   BSequence& sequence, const std::string& fileName);
    void readText(const std::string& text, std::int64_t tick, TrackState& state,
                  BSequence& sequence);
    void finishComments(TrackState& state);
    void addChordMarkers(BSequence& sequence);
    std::string programName(int program) const;

    const InstrumentToolsModel* engine_;
    std::vector<std::string> generalMidi_;
    std::optional<StandardMidiFile> native_;
    bool fretlightFile_ = false;
    std::array<int, 12> noteCount_{};
    std::array<double, 12> noteDuration_{};
    std::vector<std::int64_t> scaleChanges_;
    std::map<std::string, std::string> metadata_;
};

} // namespace veltano
