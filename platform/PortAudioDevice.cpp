#include "platform/PortAudioDevice.h"

#include "platform/AudioEngine.h"

#include <portaudio.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace veltano {

namespace {

/// ALSA writes its probing of every configured device to stderr while PortAudio starts and opens
/// streams; none of it is for the user.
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

// PortAudio stays initialised for the life of the process: terminating it makes ALSA unload the
// plugins it opened, and a new list of devices is only read after a device went away.
bool paReady = false;

PaError ensureInitialised(bool rescan) {
    if (paReady && rescan) {
        Pa_Terminate();
        paReady = false;
    }
    if (!paReady) {
        const PaError e = Pa_Initialize();
        if (e != paNoError) {
            return e;
        }
        paReady = true;
    }
    return paNoError;
}

PaDeviceIndex findDevice(const std::string& preferred, std::string& chosen) {
    const PaHostApiIndex alsa = Pa_HostApiTypeIdToHostApiIndex(paALSA);
    std::vector<std::string> wanted;
    // A device named by the environment is the only one taken.
    const char* env = std::getenv("VELTANO_AUDIO_DEVICE");
    const bool strict = env && *env;
    if (strict) {
        wanted.emplace_back(env);
    }
    if (!preferred.empty()) {
        wanted.push_back(preferred);
    }
    for (const char* n : {"pulse", "pipewire", "default"}) {
        wanted.emplace_back(n);
    }
    const PaDeviceIndex count = Pa_GetDeviceCount();
    if (strict) {
        wanted.resize(1);
    }
    for (const auto& name : wanted) {
        for (PaDeviceIndex i = 0; i < count; ++i) {
            const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
            if (info && info->maxOutputChannels >= 2 && info->name == name &&
                (alsa < 0 || info->hostApi == alsa)) {
                chosen = info->name;
                return i;
            }
        }
    }
    for (PaDeviceIndex i = 0; i < count && !strict; ++i) {
        const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
        if (info && info->maxOutputChannels >= 2) {
            chosen = info->name;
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
    std::lock_guard lock(paMutex());
    callback_ = std::move(callback);
    finished_ = false;
    QuietStderr quiet;
    // A second open follows a lost stream: the devices are read again.
    if (const PaError e = ensureInitialised(initialised_); e != paNoError) {
        error_ = Pa_GetErrorText(e);
        return false;
    }
    initialised_ = true;
    std::string chosen;
    const PaDeviceIndex device = findDevice(preferred_, chosen);
    if (device == paNoDevice) {
        error_ = "no output device";
        return false;
    }
    PaStreamParameters out{};
    out.device = device;
    out.channelCount = 2;
    out.sampleFormat = paFloat32;
    out.suggestedLatency = Pa_GetDeviceInfo(device)->defaultLowOutputLatency;
    PaStream* stream = nullptr;
    PaError e = Pa_OpenStream(&stream, nullptr, &out, AudioEngine::kSampleRate,
                              AudioEngine::kPeriodFrames, paClipOff, &streamCallback, this);
    if (e == paNoError) {
        Pa_SetStreamFinishedCallback(stream, &streamFinished);
        e = Pa_StartStream(stream);
        if (e != paNoError) {
            Pa_CloseStream(stream);
        }
    }
    if (e != paNoError) {
        error_ = std::string(Pa_GetErrorText(e)) + " (" + chosen + ")";
        return false;
    }
    stream_ = stream;
    name_ = chosen;
    const PaStreamInfo* info = Pa_GetStreamInfo(stream);
    latency_ = info ? info->outputLatency : 0.0;
    error_.clear();
    return true;
}

void PortAudioDevice::close() {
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
    return stream_ && !finished_.load() && Pa_IsStreamActive(static_cast<PaStream*>(stream_)) == 1;
}

} // namespace veltano
