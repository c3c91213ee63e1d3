#include "platform/PortAudioLibrary.h"

#include <portaudio.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace veltano::portaudio {

std::mutex& mutex() {
    static std::mutex m;
    return m;
}

namespace {
// PortAudio is initialised once for the life of the process. Terminating it makes ALSA unload the
// plugins it probed, and some of them leak what they allocate when loaded again; so its list of
// devices is read once, and a device that was missing then (a sound server not yet running) is
// opened by its ALSA name.
bool ready = false;
} // namespace

StreamChoice::StreamChoice(int device, const std::string& name, int channels, PaSampleFormat format,
                           bool input, double namedDeviceLatency) {
    parameters.channelCount = channels;
    parameters.sampleFormat = format;
    if (device != paNoDevice) {
        parameters.device = device;
        const PaDeviceInfo* info = Pa_GetDeviceInfo(device);
        parameters.suggestedLatency =
            input ? info->defaultLowInputLatency : info->defaultLowOutputLatency;
    } else {
        // Not in PortAudio's list: ALSA opens it by name.
        PaAlsa_InitializeStreamInfo(&byName);
        byName.deviceString = name.c_str();
        parameters.device = paUseHostApiSpecificDeviceSpecification;
        parameters.hostApiSpecificStreamInfo = &byName;
        parameters.suggestedLatency = namedDeviceLatency;
    }
}

int ensureInitialised() {
    if (!ready) {
        const PaError e = Pa_Initialize();
        if (e != paNoError) {
            return e;
        }
        ready = true;
    }
    return paNoError;
}

QuietStderr::QuietStderr() {
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    const int null = ::open("/dev/null", O_WRONLY);
    if (saved_ >= 0 && null >= 0) {
        ::dup2(null, STDERR_FILENO);
    }
    if (null >= 0) {
        ::close(null);
    }
}

QuietStderr::~QuietStderr() {
    std::fflush(stderr);
    if (saved_ >= 0) {
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
    }
}

} // namespace veltano::portaudio
