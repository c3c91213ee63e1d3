#include "platform/PortAudioDevice.h"

#include "platform/AlsaErrors.h"
#include "platform/AudioEngine.h"
#include "platform/PortAudioLibrary.h"

#include <pa_linux_alsa.h>
#include <portaudio.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace veltano {

namespace {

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

int streamCallback(const void*, void* output, unsigned long frames,
                   const PaStreamCallbackTimeInfo* time, PaStreamCallbackFlags, void* self) {
    // Both times are on PortAudio's stream clock; only their difference is used.
    double delay = -1.0;
    if (time && time->outputBufferDacTime > 0 && time->currentTime > 0) {
        delay = std::clamp(time->outputBufferDacTime - time->currentTime, 0.0, 2.0);
    }
    static_cast<PortAudioDevice*>(self)->deliver(static_cast<float*>(output),
                                                 static_cast<int>(frames), delay);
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
    std::lock_guard lock(portaudio::mutex());
    callback_ = std::move(callback);
    portaudio::QuietStderr quiet;
    if (const PaError e = portaudio::ensureInitialised(); e != paNoError) {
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
    portaudio::StreamChoice out(device, name, 2, paFloat32, /*input=*/false, kOutputLatency);
    out.parameters.suggestedLatency = std::max(out.parameters.suggestedLatency, kOutputLatency);
    PaStream* stream = nullptr;
    PaError e = Pa_OpenStream(&stream, nullptr, &out.parameters, AudioEngine::kSampleRate,
                              AudioEngine::kPeriodFrames, paClipOff, &streamCallback, this);
    if (e == paNoError) {
        // Known before the first callback, which measures its buffer against it.
        const PaStreamInfo* info = Pa_GetStreamInfo(stream);
        latency_ = info ? info->outputLatency : 0.0;
        Pa_SetStreamFinishedCallback(stream, &streamFinished);
        // The render thread asks for real-time scheduling, so that a busy machine (a build on
        // every core) does not make the device run dry. Where the system refuses it, the thread
        // runs as before.
        const bool alsa = device == paNoDevice || Pa_GetDeviceInfo(device)->hostApi ==
                                                      Pa_HostApiTypeIdToHostApiIndex(paALSA);
        if (alsa) {
            PaAlsa_EnableRealtimeScheduling(stream, 1);
        }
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
    error_.clear();
    return true;
}

void PortAudioDevice::close() {
    running_ = false;
    std::lock_guard lock(portaudio::mutex());
    if (stream_) {
        portaudio::QuietStderr quiet;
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
