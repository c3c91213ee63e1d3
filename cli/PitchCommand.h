#pragma once

#include "cli/CliOutput.h"

namespace veltano::cli {

class CliEngine;

/// `pitch FILE.wav [--instrument NAME]`: the tuner's pitch detector over a recording (16-bit or
/// float WAV, any rate, mixed to mono and resampled to 44100 Hz) in the instrument's band: one line
/// per report (time, Hz, note with octave, cents) and the median. The reference A is the user's.
int runPitch(CliEngine& cli, const Args& args);

} // namespace veltano::cli
