#pragma once
// Turns elapsed media-clock time into MIDI pulses (ticks) at a tempo and a resolution. It has no
// thread or timer: the host calls update on each display tick, and the count measures from a
// fixed anchor so that rounding never accumulates, however irregular the calls.
//
// Threads: one. The jam player calls every operation, seeks and pauses included, on its tick
// queue.

#include <cstdint>

namespace veltano {

class MediaClock;

class BMidiClock {
public:
    explicit BMidiClock(const MediaClock& clock);

    /// Tempo in beats per minute; a value that is not a positive finite number is refused
    /// (false) and the tempo stays.
    bool setBPM(double bpm);
    /// A tempo that took effect at pulse `pulse` (at or before the position, after the last tempo
    /// change): the count is re-anchored where that pulse fell, so the pulses after it have the
    /// new length even when the change is noticed a display frame late. Refused like setBPM.
    bool setBPMAt(std::int64_t pulse, double bpm);
    /// Pulses per quarter note; refused (false) unless positive.
    bool setPPQN(std::int64_t ppqn);
    double BPM() const { return bpm_; }
    std::int64_t PPQN() const { return ppqn_; }
    /// Seconds of one pulse: 60 / (PPQN x BPM).
    double tickDuration() const { return tickDuration_; }
    std::int64_t tickResolution() const { return tickResolution_; }
    void setTickResolution(std::int64_t r) { tickResolution_ = r; }

    /// Moves to pulse p; the next pulse falls one pulse length from now.
    void setPulses(std::int64_t p);
    /// Anchors the count at the present; the position stays.
    void setupClock();
    /// Position 0, running.
    void restart();
    void pause() { paused_ = true; }
    /// Continues from the present position, the paused time not counted.
    void resume();
    /// Advances by the whole pulses elapsed since the last counted one; returns the position (0
    /// while paused, nothing changed).
    std::int64_t update();

    bool isPaused() const { return paused_; }
    std::int64_t numberOfPulses() const { return pulses_; }
    std::int64_t getDiscreteTime() const { return pulses_; }
    std::int64_t getTimeSinceLastPulse() const { return pulses_ - lastPulses_; }
    /// Seconds since the clock was last anchored.
    double playingTime() const;
    /// Media-clock time (s) at which pulse p falls at the present tempo: where a note of that
    /// pulse belongs in the audio stream.
    double timeOfPulse(std::int64_t p) const;

private:
    void recompute() { tickDuration_ = 60.0 / (static_cast<double>(ppqn_) * bpm_); }

    const MediaClock& clock_;
    std::int64_t pulses_ = 0;
    std::int64_t lastPulses_ = 0;
    double startTime_ = 0;    // s, media clock
    double previousTime_ = 0; // s since startTime_ at which the last counted pulse fell
    double dt_ = 0;           // s
    double bpm_ = 120;
    std::int64_t ppqn_ = 96;
    double tickDuration_ = 60.0 / (96 * 120);
    std::int64_t tickResolution_ = 1;
    bool paused_ = false;
};

} // namespace veltano
