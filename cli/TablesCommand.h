#pragma once

#include "cli/CliOutput.h"

namespace veltano {
class VeltanoSharedData;
}

namespace veltano::cli {

/// `tables`: the instruments with their strings, chord types with their tokens, scales, tempo
/// names.
int runTables(VeltanoSharedData& shared, const Args& args);

} // namespace veltano::cli
