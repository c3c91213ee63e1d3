/*
 * Each conversion takes the base-2 logarithm of a frequency's ratio to the reference A and scales
 * it by 12 for semitones or 1200 for cents. Where a MIDI note number is wanted it offsets by 69,
 * the number of A4.
 */
#include "audio/FrequencyTools.h"

#include <cmath>

namespace veltano {

namespace {
// A twelfth rounded to single precision, as the note frequencies have always been computed.
constexpr double kSemitone = static_cast<double>(0.083333336f);
} // namespace

double FrequencyTools::frequencyForMidiNote(int note, double ref) {
    return ref * std::pow(2.0, (note - 69) * kSemitone);
}

double FrequencyTools::frequencyForNoteRelativeToA4(int semitones, double ref) {
    return ref * std::pow(2.0, semitones * kSemitone);
}

int FrequencyTools::semiTonesFromA4(double f, double ref) {
    return static_cast<int>(std::lround(12.0 * std::log2(f / ref)));
}

std::int16_t FrequencyTools::midiNoteForFrequency(double f, double ref) {
    return static_cast<std::int16_t>(semiTonesFromA4(f, ref) + 69);
}

int FrequencyTools::octavesFromA4(double f, double ref) {
    return static_cast<int>(std::trunc(std::log2(f / ref)));
}

int FrequencyTools::centsFromA4(double f, double ref) {
    return static_cast<int>(std::trunc(1200.0 * std::log2(f / ref)));
}

int FrequencyTools::centsFromReference(double a, double b) {
    return static_cast<int>(std::trunc(1200.0 * std::log2(a / b)));
}

std::int16_t FrequencyTools::octave(double f, double ref) {
    return static_cast<std::int16_t>(4 - std::lround(std::log2(ref / f) + 0.5));
}

float FrequencyTools::getLowBoundFrequencyForBaseNote(int note, double sampleRate, double ref) {
    const double f = frequencyForMidiNote(note, ref);
    // For note 58 at 44100 Hz and ref 440, f is about 233.08 and 44100 / f floors to 189. log2 189
    // is about 7.56, which plus 0.5 rounds to 8, giving 44100 / 256, about 172.27.
    const double m = std::round(std::log2(std::floor(sampleRate / f)) + 0.5);
    return static_cast<float>(sampleRate / std::pow(2.0, m));
}

} // namespace veltano
