#pragma once

#include "cli/CliOutput.h"

namespace veltano::cli {

class CliEngine;

/// `midi FILE`: what the jam tool reads in a MIDI or improviser file: format, tracks with names
/// and note counts, resolution, tempo map, length in seconds, key estimate and markers.
int runMidi(CliEngine& cli, const Args& args);

} // namespace veltano::cli
