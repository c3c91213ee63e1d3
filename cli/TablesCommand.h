#pragma once

#include "cli/CliOutput.h"

namespace veltano::cli {

class CliEngine;

/// `tables`: the instruments with their strings, chord types with their tokens, scales, tempo
/// names.
int runTables(CliEngine& cli, const Args& args);

} // namespace veltano::cli
