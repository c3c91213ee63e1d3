#pragma once
// `scale`: a scale laid out on the neck in positions and as all its notes. `key`: the notes of a
// key, the chord on each degree, the chord patterns and the chords that may follow a chord.

#include "cli/CliOutput.h"

namespace veltano::cli {

class CliEngine;

int runScale(CliEngine& cli, const Args& args);
int runKey(CliEngine& cli, const Args& args);

} // namespace veltano::cli
