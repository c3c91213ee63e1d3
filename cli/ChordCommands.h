#pragma once
// `chords`: the voicings of a chord, best first. `name`: Chord Detective on notes.

#include "cli/CliOutput.h"

namespace veltano::cli {

class CliEngine;

int runChords(CliEngine& cli, const Args& args);
int runName(CliEngine& cli, const Args& args);

} // namespace veltano::cli
