#pragma once
// `veltano-cli songs`: the songs of the song store; `songs export NAME -o FILE.mid` writes one as
// a Standard MIDI File.

#include "cli/CliOutput.h"

namespace veltano::cli {

class CliEngine;

int runSongs(CliEngine& cli, const Args& args);

} // namespace veltano::cli
