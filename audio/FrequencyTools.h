#pragma once
// Conversions between frequencies, note numbers, octaves and cents, relative to the reference A
// (the frequency of A4, the user's setting "referenceFrequency").

#include <cstdint>

namespace veltano {

class FrequencyTools {
public:
    static double frequencyForMidiNote(int note, double ref);
    static double frequencyForNoteRelativeToA4(int semitones, double ref);
    /// Nearest whole number of semitones from A4 (halves away from zero).
    static int semiTonesFromA4(double f, double ref);
    static std::int16_t midiNoteForFrequency(double f, double ref);
    /// Whole octaves from A4, truncated toward zero.
    static int octavesFromA4(double f, double ref);
    static int centsFromA4(double f, double ref);
    /// Cents of a above b, truncated toward zero.
    static int centsFromReference(double a, double b);
    /// The octave number as the tuner shows it: it changes at each A (with ref 440, 440 Hz is in
    /// octave 3 and 441 Hz in octave 4).
    static std::int16_t octave(double f, double ref);
    /// The detector's low band limit for an instrument whose lowest note is `note` + 2: a
    /// power-of-two fraction of the sample rate, between about 0.7 and 1.4 times the note's
    /// frequency (172.27 Hz for note 58, 43.07 Hz for note 38).
    static float getLowBoundFrequencyForBaseNote(int note, double sampleRate, double ref);
};

} // namespace veltano
