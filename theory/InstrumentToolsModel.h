#pragma once
// The theory engine of one instrument: strings and tuning, note names, chord recognition, the
// voicing search with fingering and scoring, chord tones, scales, keys and progressions.
//
// Every operation may run on any thread. The searches keep their working state on their own stack
// and share only the caches, which a shared mutex guards; so parallel searches on one engine are
// safe. The instrument fields change only through the retuning setters (atomics).

#include "theory/Chord.h"
#include "theory/ChordTone.h"
#include "theory/FingeringPriority.h"
#include "theory/NoteFinderNotes.h"
#include "theory/Pitch.h"
#include "theory/RecognitionRecord.h"
#include "theory/Scale.h"
#include "theory/SearchOptions.h"
#include "theory/TheoryContext.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace veltano {

class InstrumentToolsModel {
public:
    static constexpr int kMaxStrings = 12;
    /// The banjo's short string starts at this fret: there it sounds its open note.
    static constexpr int kBanjoShortStringFret = 5;
    /// Voicings best first; shared with the cache, so never changed after the search.
    using ChordList = std::shared_ptr<const std::vector<Chord>>;
    /// (fret, number of strings on it), ascending by fret.
    using FretCounts = std::vector<std::pair<int, int>>;

    InstrumentToolsModel(std::string instrument, TheoryContext& context);
    virtual ~InstrumentToolsModel();
    InstrumentToolsModel(const InstrumentToolsModel&) = delete;
    InstrumentToolsModel& operator=(const InstrumentToolsModel&) = delete;

    TheoryContext& context() const { return context_; }

    // ---- Strings and tuning ----

    std::string currentInstrument() const;
    void setCurrentInstrument(const std::string& name);

    /// Strings held: min("Strings", number of string notes, 12).
    int numberOfStrings() const { return numberOfStrings_; }
    bool isABanjo5String() const { return isABanjo5String_; }

    /// Open note of a string entry without the user's retuning (low-G and banjo rules applied).
    int stringNoteForString(int entry) const;
    /// Open note a string entry sounds: stored note + retuning (+ low-G octave).
    int actualStringReferenceNote(int entry) const;
    int stringNoteModifierForString(int entry) const;
    void setStringNoteModifierForString(int entry, int semitones);
    /// Retuning of an entry, minus 12 for entry 0 while low-G mode is on.
    int getStringModifier(int entry) const;
    /// Reads this instrument's stored retuning; true when any string is retuned.
    bool loadStringNoteModifiers();
    void saveStringNoteModifiers();
    /// A number that changes with the tuning; it can repeat for different tunings, so caches key on
    /// tuningKey() instead.
    long stringNoteModifierHash() const;
    /// The exact sounding open notes, for cache keys (no two tunings share one).
    std::string tuningKey() const;
    /// String number (N - entry) of the first open string sounding the note; -1 when none.
    int openStringNumberForMIDINote(int note) const;
    /// The note a string entry sounds when nothing is fretted on it: the banjo's short string
    /// sounds its fifth fret.
    int openStringSound(int entry) const;
    /// Whether some string sounds above the string after it (the ukulele's high G, the banjo's
    /// short string): chords on such a tuning are named without a bass note.
    bool isReentrant() const;
    /// The tuning as players write it: the open strings' letters in string order, a string that
    /// sounds above the next one in small letters ("gCEA", "gDGBD", "EADGBE").
    std::string tuningName() const;
    /// Each open string's sound with its octave, in string-entry order ("G4 D3 G3 B3 D4").
    std::vector<std::string> openStringNames() const;

    // ---- Note names ----

    /// Pitch class of a note name (text after a space is ignored when longer than two characters);
    /// 0 for a name in neither note list.
    int noteNumberForString(const std::string& name) const;
    /// The same, but nothing for a name in neither note list.
    std::optional<int> knownNoteNumberForString(const std::string& name) const;
    std::string realNoteForKey(int note, bool flat) const;
    std::string realNoteNameForKeyName(int note, const std::string& keyName) const;
    std::string realNoteName(int note) const;

    static int pitchClass(int note) { return veltano::pitchClass(note); }

    // ---- Chord recognition and chord names ----

    /// Chord Detective on notes touched on this instrument's strings (the non-negative entries
    /// among the first `count`). On a re-entrant tuning chords are named without a bass note.
    /// Chords with all their notes are named first; a name that leaves out optional notes follows
    /// only when no whole chord is found, or as the reading from a bass no whole chord starts from;
    /// with the rootless setting on, four notes or more are also named as extended chords without
    /// their root, last.
    std::vector<RecognitionRecord> chordRecogniser(const MutableIntArray& notes) const;
    /// Chord Detective on MIDI notes (0 to 127; others are ignored), in any order: the lowest is
    /// the bass, unless a value of 10000 or more marks the reference note (value - 10000). Empty
    /// for no notes.
    std::vector<RecognitionRecord> chordRecogniserRaw(const std::vector<int>& values) const;
    /// The same, with names without a root asked for or not whatever the setting.
    std::vector<RecognitionRecord> chordRecogniserRaw(const std::vector<int>& values,
                                                      bool rootless) const;
    /// Writes a matched record's names from the root as given: the bass spelled from it by
    /// interval, the key text and the chord symbol (with "/bass" when `withBass` and the bass is
    /// not the root). Records of no chord type stay as they are.
    void spellRecognition(RecognitionRecord& record, const std::string& rootName,
                          bool withBass) const;
    /// "C", "Am7", "A7/G": the root, the type's abbreviation (none for a major chord) and the bass
    /// when one is given.
    std::string chordSymbol(const std::string& rootName, const std::string& type,
                            const std::string& bassName = {}) const;
    /// Whether the played interval classes (1-based, sorted) are this chord type.
    static bool chordMatch(const ChordDefinition& definition, const std::vector<int>& intervals);
    /// "♭n" for the semitones one below major-scale degree n; nothing otherwise.
    static std::optional<std::string> noteDegree(int semitones, const std::vector<int>& majorScale);
    /// Root name and chord type name of a written chord ("C♯m", "D o", "G", "Cmaj7", "E♭ 7th");
    /// nothing for an unknown root or type.
    std::optional<std::pair<std::string, std::string>>
    determineNoteAndchordType(const std::string& name) const;
    /// The best voicing of a written chord, with its root name set; nothing when unknown or
    /// unplayable.
    std::optional<Chord> determineChordNotes(const std::string& name);
    /// The names of the touched notes, each once, in order; the tones of a recognised chord are
    /// spelled from its root.
    std::string selectedNoteText(const MutableIntArray& notes) const;
    std::string selectedNoteText(const std::vector<int>& notes) const;
    /// The names of the played notes, each once, in order: spelled from the chord's root when a
    /// chord is given, else as the current key prefers.
    std::vector<std::string> playedNoteNames(const std::vector<int>& notes,
                                             const RecognitionRecord* chord) const;
    /// Degree and note of every token of the type in the root's key ("  1(C)    3(E)  ..."); empty
    /// for an unknown type.
    std::string chordDetailString(const std::string& rootName, const std::string& type) const;

    // ---- Voicing search ----

    /// Every playable voicing of the chord, best first. `root` is a pitch class, `capo` the lowest
    /// usable fret, `strings` how many string entries take part, `highestFret` the highest fret a
    /// voicing may use (the neck's last fret at most).
    ChordList chordsForNote(int root, const std::string& type, int capo, int strings,
                            int highestFret);
    /// The same up to the instrument's highest fret.
    ChordList chordsForNote(int root, const std::string& type, int capo, int strings);
    /// The same from a root name; empty for an unknown name.
    ChordList chordsForNoteName(const std::string& root, const std::string& type, int capo,
                                int strings);
    ChordList chordsForNoteName(const std::string& root, const std::string& type, int capo,
                                int strings, int highestFret);
    /// The settings of a search for the chord on this engine as it is tuned now: the root named as
    /// the current key prefers, the highest fret bounded by the neck.
    SearchOptions searchOptions(int root, const std::string& type, int capo, int strings,
                                int highestFret) const;
    /// Every playable voicing the options ask for, best first; equal options share one cached list.
    ChordList chordsForOptions(const SearchOptions& options);
    /// The voicings without capo, every played fret raised by `offset` (shapes relative to a capo).
    ChordList chordsForNoteNameWithOffset(const std::string& root, const std::string& type,
                                          int offset, int strings);

    /// Frets already seen by one search (shared by every bass choice of that search only).
    struct SeenVoicings;
    /// Fingering of a voicing whose priority is its playability score (lower is easier).
    FingeringPriority chordPriority(const Chord& voicing, int capo) const;
    /// Stretch between successive fingers.
    static int addFingeringDifficulty(const FingeringPriority& fingering);
    /// Widest fret span of a voicing: 5 with the advanced setting on, else 4.
    void setMaxChordSpanValue();
    int maxChordSpan() const { return maxChordSpan_.load(std::memory_order_relaxed); }
    void clearChordArrayCache();
    void clearChordToneArrayCache();
    /// Finished searches held in the cache.
    std::size_t chordArrayCacheSize() const;
    std::shared_ptr<const ChordTone>
    chordToneForNote(int root, const std::string& type,
                     std::shared_ptr<const ChordDefinition> definition);

    // ---- Scales, keys and progressions ----

    /// Playing positions of the scale in the key and mode, then the layout of all its notes last.
    /// `capo` is the lowest usable fret (-1 without capo). Empty for fewer than 4 strings, an
    /// unknown type or a mode outside the scale.
    std::vector<Scale> scalesForScaleTypeWithMode(int mode, int key, const std::string& type,
                                                  int capo, int strings) const;
    std::vector<Scale> scalesForScaleType(int key, const std::string& type, int capo,
                                          int strings) const;
    std::vector<Scale> scalesForNoteName(const std::string& keyName, const std::string& type,
                                         int capo, int strings) const;
    /// The scale's definition, or the major scale's for an unknown type.
    std::shared_ptr<const ScaleDefinition> scaleDefinitionForKey(const std::string& keyName,
                                                                 const std::string& type) const;
    /// "degree(note)" for every note of the scale in the key, such as "♭3(E♭)".
    std::vector<std::string> scaleNotesOfKey(const std::string& keyName,
                                             const std::string& type) const;
    std::vector<std::string> notesOfMajorKey(const std::string& keyName) const;
    /// Name of scale degree `degree` (1 to 7; negative for the degree a semitone lower; 0 gives "_
    /// ") in mode `mode` of the key; empty for a degree or mode outside the scale.
    std::string noteOfScale(const std::string& scale, int degree, int mode, int key) const;
    /// noteOfScale followed by the chord quality ("Dm ", "Bo ", "G "). A seven-note scale's chords
    /// are stacked in thirds from its own notes; other scales read as the major or natural minor.
    std::string chordOfScale(const std::string& scale, int degree, int mode, int key) const;
    /// The chord on each degree of a seven-note scale in the key, built from the scale's own notes
    /// (triads, or seventh chords): the root spelled by its degree and the chord type's name
    /// (empty when no chord type has those notes). Empty for a scale of any other size.
    std::vector<std::pair<std::string, std::string>>
    degreeChordsOfScale(const std::string& scale, int key, bool seventh) const;
    /// Every chord pattern as four chords of the key ("C  F  G  C ").
    std::vector<std::string> chordProgressionArrayForScale(int key,
                                                           const std::string& scale = {}) const;
    std::vector<std::string> chordPattern(const std::string& keyName,
                                          const std::string& scale) const;
    /// Chords that may follow the chord on `chordRoot` in the key: the main ones, then one slot per
    /// alternative (an empty string for an alternative already offered).
    std::vector<std::string> nextLogicalChordsOfScale(const std::string& scale, int key,
                                                      int chordRoot, bool seventh = false) const;
    const Value& progressions() const;
    NoteFinderNotes
    noteFinderNotesInt(int key, const std::shared_ptr<const ScaleDefinition>& definition) const;

protected:
    TheoryContext& context_;

private:
    struct SearchState;
    struct Candidates;
    struct KeptVoicing;

    bool validEntry(int entry) const { return entry >= 0 && entry < numberOfStrings_; }
    void searchVoicings(SearchState& state) const;
    void enumerate(SearchState& state, const Candidates* candidates, const std::vector<int>& values,
                   int bassChoice, bool rootless) const;
    void scoreAndKeep(SearchState& state, std::span<const int> frets,
                      const std::vector<int>& values, int bassChoice, bool rootless) const;
    Chord makeChord(SearchState& state, const KeptVoicing& voicing) const;
    /// `innerMutes`: a muted string between played ones is allowed (the player damps it).
    FingeringPriority priorityOfFrets(std::span<const int> frets, int capo,
                                      bool innerMutes = false) const;
    FingeringPriority fingeringOfFrets(std::span<const int> frets,
                                       std::span<const std::pair<int, int>> counts, int capo,
                                       bool innerMutes = false) const;
    const std::string& slashSuffix(SearchState& state, int pitchClass) const;
    std::vector<int> soundingOpenNotes() const;
    std::vector<int> scaleRelative(const std::string& type) const;
    /// The note `semitones` above the key's tonic (named as the current key prefers), written as
    /// the given degree above it.
    std::string spelledAboveKey(int key, int degree, int semitones) const;
    std::vector<RecognitionRecord> recognise(const std::vector<int>& values, bool withBass,
                                             bool rootless) const;
    /// spellRecognition; with `plainBass` a bass the root spells awkwardly (C♭, B♭♭) takes the
    /// name the current key gives it. `definition`: the record's chord type when the caller has it.
    void spellFromRoot(RecognitionRecord& record, const std::string& rootName, bool withBass,
                       bool plainBass, const ChordDefinition* definition = nullptr) const;

    /// The chord types recognition tries (those that fit the instrument, in table order) with
    /// their definitions, kept while the list of names stays the same.
    struct RecognitionTypes {
        std::shared_ptr<const std::vector<std::string>> names;
        std::vector<std::shared_ptr<const ChordDefinition>> definitions; // null for an unknown one
    };
    std::shared_ptr<const RecognitionTypes> recognitionTypes() const;
    /// Display words the names are made of.
    struct Words {
        std::string major;
        std::string rootedChord;
        std::string notAChord;
        std::string power;
        std::string noRoot;
    };
    const Words& words() const;
    std::string noteTextFor(const std::vector<int>& notes,
                            const std::vector<RecognitionRecord>& records) const;

    mutable std::mutex nameMutex_;
    std::string currentInstrument_;
    std::array<std::int16_t, kMaxStrings> stringNotes_{};
    std::array<std::atomic<std::int8_t>, kMaxStrings> stringNoteModifiers_{};
    int numberOfStrings_ = 0;
    bool isABanjo5String_ = false;
    std::atomic<int> maxChordSpan_{4};

    mutable std::shared_mutex chordCacheMutex_;
    std::unordered_map<SearchOptions, ChordList, SearchOptionsHash> chordArrayCache_;
    mutable std::mutex recognitionTypesMutex_;
    mutable std::shared_ptr<const RecognitionTypes> recognitionTypes_;
    mutable std::once_flag wordsOnce_;
    mutable Words words_;
    mutable std::shared_mutex toneCacheMutex_;
    std::unordered_map<std::string, std::shared_ptr<const ChordTone>> chordToneArrayCache_;
};

} // namespace veltano
