/*
 * Turns a detected frequency into the nearest MIDI note, its pitch class, octave and cents off
 * that note, and matches the note against the instrument's open-string notes. It also derives the
 * detector's lowest band frequency from the lowest open string. soundingOpenStrings builds the
 * list that readPitch, tunerBandNote and tunerLowBound take, so all three see the strings in the
 * same order.
 */
#include "tuner/TunerReading.h"

#include "audio/FrequencyTools.h"
#include "theory/InstrumentToolsModel.h"
#include "theory/Pitch.h"

#include <algorithm>
#include <cmath>

namespace veltano {

int TunerReading::dialCents() const {
    return static_cast<int>(std::trunc(cents));
}

std::vector<int> soundingOpenStrings(const InstrumentToolsModel& instrument) {
    std::vector<int> notes;
    const int strings = instrument.numberOfStrings();
    notes.reserve(static_cast<std::size_t>(std::max(strings, 0)));
    for (int i = 0; i < strings; ++i) {
        // What the string sounds unfretted: the banjo's short string starts at its fifth fret.
        notes.push_back(instrument.openStringSound(i));
    }
    return notes;
}

std::optional<TunerReading> readPitch(double hz, double referenceA,
                                      std::span<const int> openStrings) {
    // Written as !(hz > 0) so that NaN, which fails every comparison, is rejected along with zero
    // and negatives.
    if (!(hz > 0) || !std::isfinite(hz)) {
        return std::nullopt;
    }
    TunerReading r;
    r.midiNote = FrequencyTools::midiNoteForFrequency(hz, referenceA);
    r.pitchClass = pitchClass(r.midiNote);
    // midiNote - pitchClass is always a multiple of 12, so the division is exact even below note
    // 0; e.g. 60 gives 60 / 12 - 1 = 4, and 69 gives (69 - 9) / 12 - 1 = 4.
    r.octave = (r.midiNote - r.pitchClass) / 12 - 1;
    // Measured against the nearest note's own frequency, so the value stays near ±50; e.g. 445 Hz
    // with A at 440 Hz gives note 69 and about +19.6 cents.
    r.cents = 1200.0 * std::log2(hz / FrequencyTools::frequencyForMidiNote(r.midiNote, referenceA));
    const auto entry = std::find(openStrings.begin(), openStrings.end(), r.midiNote);
    if (entry != openStrings.end()) {
        // Counting from the end turns the table's lowest-first order into string numbers: with
        // four entries the last entry is string 1 and the first is string 4.
        r.stringNumber = static_cast<int>(openStrings.end() - entry);
    }
    return r;
}

int tunerBandNote(std::span<const int> openStrings) {
    if (openStrings.empty()) {
        return kDefaultBandNote;
    }
    // Two semitones below the lowest open string leaves room under it; e.g. a lowest string of 40
    // gives a band note of 38.
    return *std::min_element(openStrings.begin(), openStrings.end()) - 2;
}

float tunerLowBound(std::span<const int> openStrings, double sampleRate, double referenceA) {
    return FrequencyTools::getLowBoundFrequencyForBaseNote(tunerBandNote(openStrings), sampleRate,
                                                           referenceA);
}

} // namespace veltano
