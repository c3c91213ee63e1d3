/*
 * Records mono 16-bit sound through PortAudio and hands each buffer to the caller's callback on
 * PortAudio's own thread. open first closes any earlier stream and then tries devices by name
 * under the shared PortAudio lock. It takes only the device in VELTANO_AUDIO_INPUT_DEVICE when
 * that is set. Otherwise it tries "pulse", "pipewire" and "default", and then every other listed
 * device with an input. openStream keeps the stream and its name on success, and on failure leaves
 * an error that names the device. running_ is set before a stream starts and is cleared by close
 * or by PortAudio's finished callback.
 */
#include "platform/PortAudioInputDevice.h"

#include "platform/AlsaErrors.h"
#include "platform/PortAudioLibrary.h"

#include <pa_linux_alsa.h>
#include <portaudio.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace veltano {

namespace {

constexpr double kNamedDeviceLatency = 0.02; // s asked of a device PortAudio did not list

// Accepts only an exact name with at least one input channel. When PortAudio has an ALSA host API
// (alsa >= 0), the device must also belong to it. paNoDevice tells openStream to open the ALSA
// device by its name instead.
PaDeviceIndex listedInput(const std::string& name) {
    const PaHostApiIndex alsa = Pa_HostApiTypeIdToHostApiIndex(paALSA);
    const PaDeviceIndex count = Pa_GetDeviceCount();
    for (PaDeviceIndex i = 0; i < count; ++i) {
        const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
        if (info && info->maxInputChannels >= 1 && info->name == name &&
            (alsa < 0 || info->hostApi == alsa)) {
            return i;
        }
    }
    return paNoDevice;
}

int captureCallback(const void* input, void*, unsigned long frames, const PaStreamCallbackTimeInfo*,
                    PaStreamCallbackFlags, void* self) {
    // Calls with no input buffer are skipped, and paContinue keeps the stream running in either
    // case.
    if (input) {
        static_cast<PortAudioInputDevice*>(self)->deliver(static_cast<const std::int16_t*>(input),
                                                          static_cast<int>(frames));
    }
    return paContinue;
}

void captureFinished(void* self) {
    static_cast<PortAudioInputDevice*>(self)->markFinished();
}

} // namespace

PortAudioInputDevice::~PortAudioInputDevice() {
    PortAudioInputDevice::close();
}

bool PortAudioInputDevice::open(CaptureCallback callback) {
    // close takes the same PortAudio lock itself, so it runs before this function takes it.
    close();
    routeAlsaErrorsToLog();
    std::lock_guard lock(portaudio::mutex());
    // Stored before any stream starts, since captureCallback may call it as soon as a stream runs.
    callback_ = std::move(callback);
    portaudio::QuietStderr quiet;
    if (const PaError e = portaudio::ensureInitialised(); e != paNoError) {
        error_ = Pa_GetErrorText(e);
        return false;
    }
    std::vector<std::string> wanted;
    const char* env = std::getenv("VELTANO_AUDIO_INPUT_DEVICE");
    const bool strict = env && *env;
    if (strict) {
        wanted.emplace_back(env);
    } else {
        wanted = {"pulse", "pipewire", "default"};
    }
    // Each failed openStream replaces this with PortAudio's reason and the device's name.
    error_ = "no microphone";
    for (const std::string& n : wanted) {
        if (openStream(listedInput(n), n)) {
            return true;
        }
    }
    if (strict) {
        return false;
    }
    const PaDeviceIndex count = Pa_GetDeviceCount();
    for (PaDeviceIndex i = 0; i < count; ++i) {
        const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
        // Names already tried above are skipped, so no device is opened twice by name.
        if (info && info->maxInputChannels >= 1 &&
            std::find(wanted.begin(), wanted.end(), info->name) == wanted.end() &&
            openStream(i, info->name)) {
            return true;
        }
    }
    return false;
}

bool PortAudioInputDevice::openStream(int device, const std::string& name) {
    const portaudio::StreamChoice in(device, name, 1, paInt16, /*input=*/true, kNamedDeviceLatency);
    PaStream* stream = nullptr;
    PaError e = Pa_OpenStream(&stream, &in.parameters, nullptr, kSampleRate, kBufferFrames,
                              paClipOff, &captureCallback, this);
    if (e == paNoError) {
        Pa_SetStreamFinishedCallback(stream, &captureFinished);
        // Set before the start, so that a stream that ends at once, clearing it through
        // captureFinished, is seen to have ended.
        running_ = true;
        e = Pa_StartStream(stream);
        if (e != paNoError) {
            running_ = false;
            // A stream that opened but would not start is closed here, so stream_ is not set.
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

void PortAudioInputDevice::close() {
    // Cleared before waiting on the lock, so the device stops counting as running while close
    // waits.
    running_ = false;
    std::lock_guard lock(portaudio::mutex());
    if (stream_) {
        portaudio::QuietStderr quiet;
        auto* s = static_cast<PaStream*>(stream_);
        // Abort stops at once without playing out the pending buffers. stream_ is then set to
        // null, so a second close does nothing.
        Pa_AbortStream(s);
        Pa_CloseStream(s);
        stream_ = nullptr;
    }
}

} // namespace veltano
