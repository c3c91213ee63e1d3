/*
 * Holds one chord voicing as a fret per string entry and keeps a checksum of those frets in step.
 * The notes constructor and every method that changes a fret recompute it; the size-only
 * constructor does not, so it keeps its initial 0. Reads and writes outside the current count are
 * ignored or answer kNotPlayed.
 */
#include "theory/Chord.h"

namespace veltano {

Chord::Chord(int size) : notes_(size) {}

Chord::Chord(int keyNote, MutableIntArray notes) : notes_(std::move(notes)), keyNote_(keyNote) {
    updateChecksum();
}

int Chord::noteAtIndex(int i) const {
    if (i < 0 || i >= count()) {
        return kNotPlayed;
    }
    return static_cast<int>(notes_.intAtIndexWithIndex(i));
}

void Chord::replaceNoteAtIndex(int i, int fret) {
    if (i < 0 || i >= count()) {
        return;
    }
    notes_.setIntAtIndexWithIndex(i, fret);
    updateChecksum();
}

void Chord::addNote(int fret) {
    // Only a chord that still has no key note and no entries takes one here: adding fret 3 first
    // sets the key note to 2.
    if (keyNote_ == -1 && count() == 0) {
        keyNote_ = fret - 1;
    }
    notes_.addIntWithValue(fret);
    updateChecksum();
}

void Chord::removeNote(int fret) {
    // Walks backwards so removing an entry never shifts one not yet checked.
    for (int i = count() - 1; i >= 0; --i) {
        if (notes_.intAtIndexWithIndex(i) == fret) {
            notes_.removeIntAtIndexWithIndex(i);
        }
    }
    updateChecksum();
}

int Chord::fingerForString(int i) const {
    const int fret = noteAtIndex(i);
    if (fret <= 0) {
        return 0;
    }
    // Later fingers sit on higher frets, so a barre never hides a finger placed above it.
    for (int finger = 1; finger < FingeringPriority::kFingers; ++finger) {
        if (fingering_.fretForFinger(finger) == fret && fingering_.startForFinger(finger) <= i &&
            i <= fingering_.endForFinger(finger)) {
            return finger;
        }
    }
    return 0;
}

void Chord::updateChecksum() {
    std::uint32_t sum = 0;
    for (int i = 0; i < count(); ++i) {
        // The weight i + 151 makes order count: frets {3, 2} give 3*151 + 2*152 = 757, while {2,
        // 3} give 758. Negative frets wrap modulo 2^32.
        sum += static_cast<std::uint32_t>(notes_.intAtIndexWithIndex(i)) *
               static_cast<std::uint32_t>(i + 151);
    }
    checksum_ = sum;
}

std::string Chord::type() const {
    return chordDefinition_ ? chordDefinition_->name() : std::string();
}

std::string Chord::fullName() const {
    return rootName_ + " " + type();
}

int Chord::comparePriority(const Chord& other) const {
    return priority_ < other.priority_ ? -1 : (priority_ > other.priority_ ? 1 : 0);
}

bool Chord::isEqual(const Chord& other) const {
    if (count() != other.count()) {
        return false;
    }
    for (int i = 0; i < count(); ++i) {
        if (notes_.intAtIndexWithIndex(i) != other.notes_.intAtIndexWithIndex(i)) {
            return false;
        }
    }
    return true;
}

} // namespace veltano
