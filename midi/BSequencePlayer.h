#pragma once
// Plays a BSequence against a BMidiClock: each update hands every event whose start has been
// reached to its handler, notes to the note handler, tempo, resolution, time signature and
// marker events to the tempo handler, in the order of the sorted events, each once.
//
// Threads: one, like the clock: the jam player's tick queue.

#include "midi/BMidiClock.h"
#include "midi/BSequence.h"

#include <cstddef>
#include <memory>

namespace veltano {

class AudioManager;
class BNoteEventHandler;
class BTempoEventHandler;
class MediaClock;

class BSequencePlayer {
public:
    explicit BSequencePlayer(const MediaClock& clock);

    void setSequence(std::shared_ptr<BSequence> sequence);
    /// The sequence; an empty one until one is set.
    const std::shared_ptr<BSequence>& sequence() const { return sequence_; }
    BMidiClock& midiClock() { return clock_; }
    const BMidiClock& midiClock() const { return clock_; }
    /// The handlers are not owned: the host that owns this player is usually both.
    void setNoteHandler(BNoteEventHandler* handler) { noteHandler_ = handler; }
    void setTempoHandler(BTempoEventHandler* handler) { tempoHandler_ = handler; }

    double BPM() const { return clock_.BPM(); }
    bool setBPM(double bpm) { return clock_.setBPM(bpm); }
    std::int64_t PPQN() const { return clock_.PPQN(); }
    bool setPPQN(std::int64_t ppqn) { return clock_.setPPQN(ppqn); }

    void setupClock();
    /// Dispatches the due events; does not advance the clock.
    void update();
    void resetEventCounter() { eventCounter_ = 0; }
    void pause() { clock_.pause(); }
    void resume() { clock_.resume(); }
    void stop();
    void reset();
    void restart();
    /// Moves to pulse `target` without a burst: the tempo, resolution, time signature and marker
    /// events before it are applied in order, the notes that start before it are passed over.
    void seek(std::int64_t target);
    /// Stores each note's playback voice.
    void initialiseSamplers(const AudioManager& voices);

    std::size_t eventCounter() const { return eventCounter_; }
    std::size_t eventCount() const { return sequence_->eventCount(); }

private:
    void dispatch(BMidiEvent& event, bool notes);

    BMidiClock clock_;
    std::shared_ptr<BSequence> sequence_ = std::make_shared<BSequence>();
    BNoteEventHandler* noteHandler_ = nullptr;
    BTempoEventHandler* tempoHandler_ = nullptr;
    std::size_t eventCounter_ = 0;
};

} // namespace veltano
