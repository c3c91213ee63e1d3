#pragma once
// `chords`: the voicings of a chord, best first. `name`: Chord Detective on notes.

#include "cli/CliOutput.h"

namespace veltano {
class VeltanoSharedData;
}

namespace veltano::cli {

int runChords(VeltanoSharedData& shared, const Args& args);
int runName(VeltanoSharedData& shared, const Args& args);

} // namespace veltano::cli
