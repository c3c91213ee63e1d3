#pragma once
// What the output and the input streams share of PortAudio: one lock for opening and closing
// streams, the library initialised once for the life of the process, and stderr kept quiet while
// it probes devices.

#include <pa_linux_alsa.h>
#include <portaudio.h>

#include <mutex>
#include <string>

namespace veltano::portaudio {

/// Held while a stream is opened or closed and while the device list is read.
std::mutex& mutex();

/// Initialises PortAudio on first use; returns a PortAudio error code (0 when ready). Call with
/// the lock held.
int ensureInitialised();

/// What a stream is opened with: a device from PortAudio's list, or (`device` paNoDevice) one
/// that ALSA opens by its name. Keep it in place until the stream is open: the parameters point
/// at `byName`.
struct StreamChoice {
    PaStreamParameters parameters{};
    PaAlsaStreamInfo byName{};

    StreamChoice(int device, const std::string& name, int channels, PaSampleFormat format,
                 bool input, double namedDeviceLatency);
    StreamChoice(const StreamChoice&) = delete;
    StreamChoice& operator=(const StreamChoice&) = delete;
};

/// JACK, which PortAudio probes while it starts, writes to stderr itself when no JACK server runs;
/// none of it is for the user. (ALSA's own messages go to the log, see AlsaErrors.h.)
class QuietStderr {
public:
    QuietStderr();
    ~QuietStderr();
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_ = -1;
};

} // namespace veltano::portaudio
