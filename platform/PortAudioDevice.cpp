#include "platform/PortAudioDevice.h"

#include "platform/AlsaErrors.h"
#include "platform/AudioEngine.h"

#include <pa_linux_alsa.h>
#include <portaudio.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace veltano {

namespace {

/// JACK, which PortAudio probes while it starts, writes to stderr itself when no JACK server runs;
/// none of it is for the user. (ALSA's own messages go to the log, see AlsaErrors.h.)
class QuietStderr {
public:
    QuietStderr() {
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
    ~QuietStderr() {
        std::fflush(stderr);
        if (saved_ >= 0) {
            ::dup2(saved_, STDERR_FILENO);
            ::close(saved_);
        }
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_ = -1;
};

std::mutex& paMutex() {
    static std::mutex m;
    return m;
}

// PortAudio is initialised once for the life of the process. Terminating it makes ALSA unload the
// plugins it probed, and some of them leak what they allocate when loaded again; so its list of
// devices is read once, and a device that was missing then (a sound server not yet running) is
// opened by its ALSA name.
bool paReady = false;

PaError ensureInitialised() {
    if (!paReady) {
        const PaError e = Pa_Initialize();
        if (e != paNoError) {
            return e;
        }
        paReady = true;
    }
    return paNoError;
}

/// The devices to try, by name, in order; `strict` when only the first may be taken.
std::vector<std::string> wantedDevices(const std::string& preferred, bool& strict) {
    std::vector<std::string> wanted;
    // A device named by the environment is the only one taken.
    const char* env = std::getenv("VELTANO_AUDIO_DEVICE");
    strict = env && *env;
    if (strict) {
        wanted.emplace_back(env);
        return wanted;
    }
    if (!preferred.empty()) {
        wanted.push_back(preferred);
    }
    for (const char* n : {"pulse", "pipewire", "default"}) {
        wanted.emplace_back(n);
    }
    return wanted;
}

/// The ALSA device of that name in PortAudio's list; paNoDevice when it is not listed.
PaDeviceIndex listedDevice(const std::string& name) {
    const PaHostApiIndex alsa = Pa_HostApiTypeIdToHostApiIndex(paALSA);
    const PaDeviceIndex count = Pa_GetDeviceCount();
    for (PaDeviceIndex i = 0; i < count; ++i) {
        const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
        if (info && info->maxOutputChannels >= 2 && info->name == name &&
            (alsa < 0 || info->hostApi == alsa)) {
            return i;
        }
    }
    return paNoDevice;
}

int streamCallback(const void*, void* output, unsigned long frames, const PaStreamCallbackTimeInfo*,
                   PaStreamCallbackFlags, void* self) {
    static_cast<PortAudioDevice*>(self)->deliver(static_cast<float*>(output),
                                                 static_cast<int>(frames));
    return paContinue;
}

void streamFinished(void* self) {
    static_cast<PortAudioDevice*>(self)->markFinished();
}

} // namespace

PortAudioDevice::PortAudioDevice(std::string preferredName)
    : preferred_(std::move(preferredName)) {}

PortAudioDevice::~PortAudioDevice() {
    PortAudioDevice::close();
}

bool PortAudioDevice::open(RenderCallback callback) {
    close();
    routeAlsaErrorsToLog();
    std::lock_guard lock(paMutex());
    callback_ = std::move(callback);
    QuietStderr quiet;
    if (const PaError e = ensureInitialised(); e != paNoError) {
        error_ = Pa_GetErrorText(e);
        return false;
    }
    bool strict = false;
    std::vector<std::string> wanted = wantedDevices(preferred_, strict);
    // The device of the last stream first: it is most likely the one that comes back.
    if (!name_.empty() && !strict) {
        wanted.insert(wanted.begin(), name_);
    }
    error_ = "no output device";
    for (auto it = wanted.begin(); it != wanted.end(); ++it) {
        if (std::find(wanted.begin(), it, *it) == it && openStream(listedDevice(*it), *it)) {
            return true;
        }
    }
    if (strict) {
        return false;
    }
    const PaDeviceIndex count = Pa_GetDeviceCount();
    for (PaDeviceIndex i = 0; i < count; ++i) {
        const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
        if (info && info->maxOutputChannels >= 2 && openStream(i, info->name)) {
            return true;
        }
    }
    return false;
}

bool PortAudioDevice::openStream(int device, const std::string& name) {
    PaStreamParameters out{};
    PaAlsaStreamInfo byName{};
    out.channelCount = 2;
    out.sampleFormat = paFloat32;
    if (device != paNoDevice) {
        out.device = device;
        out.suggestedLatency = Pa_GetDeviceInfo(device)->defaultLowOutputLatency;
    } else {
        // Not in PortAudio's list: ALSA opens it by name.
        PaAlsa_InitializeStreamInfo(&byName);
        byName.deviceString = name.c_str();
        out.device = paUseHostApiSpecificDeviceSpecification;
        out.hostApiSpecificStreamInfo = &byName;
        out.suggestedLatency = kNamedDeviceLatency;
    }
    PaStream* stream = nullptr;
    PaError e = Pa_OpenStream(&stream, nullptr, &out, AudioEngine::kSampleRate,
                              AudioEngine::kPeriodFrames, paClipOff, &streamCallback, this);
    if (e == paNoError) {
        Pa_SetStreamFinishedCallback(stream, &streamFinished);
        // Set before the start, so that a stream that ends at once is seen to have ended.
        running_ = true;
        e = Pa_StartStream(stream);
        if (e != paNoError) {
            running_ = false;
            Pa_CloseStream(stream);
        }
    }
    if (e != paNoError) {
        error_ = std::string(Pa_GetErrorText(e)) + " (" + name + ")";
        return false;
    }
    stream_ = stream;
    name_ = name;
    const PaStreamInfo* info = Pa_GetStreamInfo(stream);
    latency_ = info ? info->outputLatency : 0.0;
    error_.clear();
    return true;
}

void PortAudioDevice::close() {
    running_ = false;
    std::lock_guard lock(paMutex());
    if (stream_) {
        QuietStderr quiet;
        auto* s = static_cast<PaStream*>(stream_);
        Pa_AbortStream(s);
        Pa_CloseStream(s);
        stream_ = nullptr;
    }
}

bool PortAudioDevice::isActive() const {
    return running_.load();
}

} // namespace veltano
