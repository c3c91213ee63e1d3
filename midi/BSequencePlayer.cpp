/*
 * Walks a sorted event list with one cursor, eventCounter_, handing on each event whose start is
 * at or before the clock's discrete time. update only reads the clock, so the caller must advance
 * it. stop, reset and restart rewind the cursor together with the clock. seek replays the non-note
 * events before its target, so tempo state is right before the clock is moved. setSequence rewinds
 * as well, and replaces a null sequence with an empty one so sequence_ is never null.
 */
#include "midi/BSequencePlayer.h"

#include "midi/AudioManager.h"
#include "midi/BMidiNote.h"
#include "midi/BNoteEventHandler.h"
#include "midi/BTempoEvent.h"
#include "midi/BTempoEventHandler.h"

namespace veltano {

BSequencePlayer::BSequencePlayer(const MediaClock& clock) : clock_(clock) {}

void BSequencePlayer::setSequence(std::shared_ptr<BSequence> sequence) {
    sequence_ = sequence ? std::move(sequence) : std::make_shared<BSequence>();
    eventCounter_ = 0;
}

void BSequencePlayer::setupClock() {
    clock_.setTickResolution(1);
    clock_.setupClock();
}

void BSequencePlayer::dispatch(BMidiEvent& event, bool notes) {
    if (event.eventType == BMidiEvent::Note) {
        if (notes && noteHandler_) {
            noteHandler_->handleNoteEvent(
                std::static_pointer_cast<BMidiNote>(sequence_->sequenceArray[eventCounter_]));
        }
    } else if (event.eventType == BMidiEvent::Tempo && tempoHandler_) {
        tempoHandler_->handleTempoEvent(static_cast<const BTempoEvent&>(event));
    }
}

void BSequencePlayer::update() {
    const std::int64_t t = clock_.getDiscreteTime();
    const auto& events = sequence_->sequenceArray;
    // The loop stops at the first event later than t, which relies on the events being sorted.
    // Example: starts 0, 0, 48 with t = 47 dispatch two events and leave the cursor at 2.
    while (eventCounter_ < events.size()) {
        BMidiEvent& e = *events[eventCounter_];
        if (e.startTime > t) {
            break;
        }
        dispatch(e, true);
        ++eventCounter_;
    }
}

void BSequencePlayer::stop() {
    eventCounter_ = 0;
    clock_.pause();
}

void BSequencePlayer::reset() {
    eventCounter_ = 0;
    clock_.setupClock();
}

void BSequencePlayer::restart() {
    eventCounter_ = 0;
    clock_.restart();
}

void BSequencePlayer::seek(std::int64_t target) {
    const auto& events = sequence_->sequenceArray;
    eventCounter_ = 0;
    // Only events strictly before the target are consumed, with notes suppressed; an event exactly
    // at the target is left for the next update, so it still sounds.
    while (eventCounter_ < events.size() && events[eventCounter_]->startTime < target) {
        dispatch(*events[eventCounter_], false);
        ++eventCounter_;
    }
    // After the tempo events: the next pulse's length is the tempo in force at the target.
    clock_.setPulses(target);
}

void BSequencePlayer::initialiseSamplers(const AudioManager& voices) {
    for (const auto& e : sequence_->sequenceArray) {
        if (e->eventType == BMidiEvent::Note) {
            auto& note = static_cast<BMidiNote&>(*e);
            // Stored into the note's atomic sampler for the playing threads; this must run after
            // setSequence and before playback starts.
            note.sampler.store(voices.getSamplerForNote(note));
        }
    }
}

} // namespace veltano
