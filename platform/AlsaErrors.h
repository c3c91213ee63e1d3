#pragma once
// ALSA writes its errors to stderr unless told otherwise: the probing of every configured device
// when PortAudio starts, the pulse plugin's complaints from the stream thread when the sound
// server goes away, the sequencer missing. None of it is for the user.

namespace veltano {

/// From the first call on, ALSA's error messages go to the log category "veltano.alsa" (debug
/// level, off by default) instead of stderr.
void routeAlsaErrorsToLog();

} // namespace veltano
