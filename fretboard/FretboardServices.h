#pragma once
// The shared object owns the two fretboard views: the current instrument's ("fretboardView") and
// the comparison screen's second ("fretboardView2"). The core cannot make widgets, so this library
// registers their factories in the shared object's services at start-up; each view is made on
// first request and kept for the life of the process.

#include "fretboard/FretboardSound.h"
#include "fretboard/FretboardView.h"

#include <memory>

namespace veltano {

/// Registers the two views and, when given, the sound they play through ("fretboardSound").
/// Call once, on the main thread, after the application object exists.
void installFretboardServices(VeltanoSharedData& shared,
                              std::shared_ptr<FretboardSound> sound = nullptr);

/// The views (made on first request); null when the services were not installed.
std::shared_ptr<FretboardView> fretboardView(VeltanoSharedData& shared);
std::shared_ptr<FretboardView> fretboardView2(VeltanoSharedData& shared);

} // namespace veltano
