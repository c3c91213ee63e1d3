#pragma once
// What the tuner reads from a frequency: the nearest note, its octave and the cents from it with
// the reference A, and the string of the instrument that sounds it; and the band the detector
// listens over for an instrument. The tuner's screen and `veltano-cli pitch` both read through
// here, so they always agree.
//
// An instrument's strings are given as the open notes they sound as tuned now (MIDI, the table's
// order: lowest entry first, so string 1 is the last entry), the user's retuning included, as
// `soundingOpenStrings` gives them. An empty list is an instrument without strings.

#include <optional>
#include <span>
#include <vector>

namespace veltano {

class InstrumentToolsModel;

struct TunerReading {
    /// The nearest note, MIDI (69 = A4); negative below C-1 (8.18 Hz with A at 440 Hz).
    int midiNote = 0;
    int pitchClass = 0; ///< 0 = C … 11 = B, of any note
    /// Scientific octave of the nearest note: C4 = 60 starts octave 4, so A4 = 440 Hz is in 4 and
    /// the bass's low E is E1. The dial and the command line both show this one.
    int octave = 0;
    /// 1200·log2(hz / the nearest note's frequency with the reference A): positive when sharp.
    double cents = 0; // cents
    /// The string number (1 = the highest string) whose open note is the nearest note; none when
    /// no string sounds it. The first entry that sounds it wins.
    std::optional<int> stringNumber;

    /// The cents as the dial shows them: whole cents, truncated toward zero (7.85 shows 7).
    int dialCents() const;
};

/// The open notes an instrument's strings sound as tuned now (MIDI), in the table's order; the
/// banjo's short string sounds five semitones above its table entry.
std::vector<int> soundingOpenStrings(const InstrumentToolsModel& instrument);

/// Reads a frequency (Hz) against the reference A (the frequency of A4, Hz), and finds the string
/// among `openStrings` that sounds the note. Nothing for a frequency that is not a positive finite
/// number.
std::optional<TunerReading> readPitch(double hz, double referenceA,
                                      std::span<const int> openStrings = {});

/// The note the detector's band is built on: two semitones below the instrument's lowest open
/// string, or, for an instrument without strings, kDefaultBandNote (the widest band).
int tunerBandNote(std::span<const int> openStrings);
/// The bass's low E (MIDI 28) less two: the band for an instrument without strings.
inline constexpr int kDefaultBandNote = 26;

/// The detector's lowest frequency (Hz) for the instrument: a power-of-two fraction of the sample
/// rate (Hz) near the band note's frequency with the reference A (Hz).
float tunerLowBound(std::span<const int> openStrings, double sampleRate, double referenceA);

} // namespace veltano
