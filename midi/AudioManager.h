#pragma once
// The General MIDI voices that sound a MIDI file for the jam player: one synth per voice (a
// program of the General MIDI bank, the drum kit for channel 10) in the process's audio engine.
// It chooses the voice of each note, and on every advance of the sequencer clock stops the notes
// whose time is up and starts the ones the sequencer queued, transposed by a note offset (drums
// never), each placed at the exact media time of its pulse plus a fixed lead.
//
// Threads: the lists are behind a mutex, so an update and a flush never overlap; the volume and
// the transposition are atomics. Rebuilding for a new file silences and detaches the old voices
// before the new ones are made.

#include "midi/MidiVoiceNode.h"
#include "platform/AudioEngine.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace veltano {

class BMidiClock;
class BMidiNote;
class BSequence;

struct VoiceDef {
    std::string sound; // the bank's name, for messages
    std::string name;  // "c" and a channel, "t" and a track, "percussion" or "default"
    int patch = 0;     // program
    int bank = 0;      // SoundFont bank: 0 melodic, 128 the drum kits
    float volume = 1.0f;
};

class AudioManager {
public:
    static constexpr int kMelodicBank = 0;
    static constexpr int kPercussionBank = 128;
    static constexpr int kDrumChannel = 9;
    /// Seconds between a pulse and the sound of its notes: more than a display frame, so that a
    /// note dispatched on the tick after its pulse is still placed exactly.
    static constexpr double kScheduleLead = 0.05; // s

    /// Makes a voice's synth; null when the bank or program cannot be loaded.
    using LoadVoice = std::function<std::shared_ptr<AudioNode>(const VoiceDef&)>;
    /// The General MIDI voices of the jam tool: programs of the SoundFont `bankPath()` names at
    /// the time a voice is made, at the level that puts a piece beside a strummed chord.
    static LoadVoice soundFontVoices(std::function<std::string()> bankPath);
    static constexpr float kVoiceGain = 2.6f; // linear (+8.3 dB), on every General MIDI voice

    AudioManager(std::shared_ptr<AudioEngine> engine, LoadVoice load);
    ~AudioManager();
    AudioManager(const AudioManager&) = delete;
    AudioManager& operator=(const AudioManager&) = delete;

    /// A fresh configuration: the previous voices are silenced and taken out of the engine, the
    /// lists emptied, percussion off, transposition 0.
    void setup();
    /// Adds a voice unless one with the same sound, program and bank exists; then the name
    /// shares that voice. Returns true.
    bool addVoice(const std::string& name, const std::string& sound, int patch,
                  int bank = kMelodicBank, float volume = 1.0f);
    void addDefaultVoice(const std::string& sound, int patch, float volume);
    void enablePercussion(const std::string& sound, int patch, float volume);
    /// One voice per program change of the sequence ("c" and the channel), drums excepted.
    void configureForGeneralMidi(const std::string& sound, const BSequence& sequence);
    /// Loads and attaches the voices (once per setup).
    void startAudioGraph();
    bool started() const { return started_; }

    /// The voice of a note: percussion for channel 10, else the track's, the channel's, the
    /// default; -1 for none.
    int getSamplerForNote(const BMidiNote& note) const;
    /// The note number that sounds: transposed unless a drum; nothing when outside 0 to 127.
    std::optional<int> soundingNote(const BMidiNote& note) const;

    /// Queues a note dispatched by the sequencer; `time` is its pulse's media time (s).
    void queueNoteForPlay(const std::shared_ptr<BMidiNote>& note, double time);
    /// Stops the notes whose end is reached at `position` and starts the queued ones.
    void update(std::int64_t position, const BMidiClock& clock);
    /// Silences everything: queued and sounding notes, and notes already handed to the engine.
    void flushAudio();
    /// 0 silences (pause), 1 is full level.
    void setVolume(float volume);
    float volume() const { return volume_.load(); }
    int noteModifier() const { return noteModifier_.load(); }
    void setNoteModifier(int semitones) { noteModifier_.store(semitones); }

    const std::vector<VoiceDef>& voiceDefs() const { return defs_; }
    /// The voice index a name maps to, or -1.
    int voiceNamed(const std::string& name) const;
    std::size_t playingCount() const;
    std::size_t queuedCount() const;

private:
    struct Voice {
        VoiceDef def;
        std::shared_ptr<MidiVoiceNode> node;
        AudioEngine::NodeId id = 0;
    };
    struct Queued {
        std::shared_ptr<BMidiNote> note;
        double time = 0;
    };
    struct Playing {
        std::shared_ptr<BMidiNote> note;
        int voice = -1;
        int key = 0; // the sounding note number, for its note-off
    };
    void detachAll();

    std::shared_ptr<AudioEngine> engine_;
    LoadVoice load_;
    std::vector<VoiceDef> defs_;
    std::set<std::string> addedVoices_;
    std::map<std::string, int> voiceChannels_;
    std::vector<Voice> voices_;
    bool percussionEnabled_ = false;
    bool started_ = false;

    mutable std::mutex queueMutex_; // notesToPlay
    std::vector<Queued> notesToPlay_;
    mutable std::mutex updating_; // the sounding list, and the engine's events for it
    std::vector<Playing> playingNotes_;
    std::uint32_t generation_ = 1; // events of an earlier generation are dropped by a flush
    std::atomic<int> noteModifier_{0};
    std::atomic<float> volume_{1.0f};
};

} // namespace veltano
