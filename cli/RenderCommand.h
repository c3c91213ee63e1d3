#pragma once

#include "cli/CliOutput.h"

namespace veltano::cli {

class CliEngine;

/// `render NOTE... [--instrument NAME] [--strum MS] [--seconds S] -o FILE.wav`: the notes through
/// the offline engine into a 16-bit stereo WAV file at 44100 Hz.
int runRender(CliEngine& cli, const Args& args);

/// `play NOTE... [--instrument NAME] [--strum MS] [--seconds S]`: the notes through the audio
/// device; exit code 3 when there is none.
int runPlay(CliEngine& cli, const Args& args);

/// `metronome [--bpm B] [--beats N] [--note-value V] [--pattern 0,1,1,1] [--seconds S]
/// -o FILE.wav`: the metronome of the app rendered offline as a click track, beat n at
/// n × interval.
int runMetronome(CliEngine& cli, const Args& args);

} // namespace veltano::cli
