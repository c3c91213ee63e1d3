#include "platform/AlsaErrors.h"

#include <QLoggingCategory>

#include <alsa/asoundlib.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>

// Off unless asked for (QT_LOGGING_RULES="veltano.alsa.debug=true"): a machine without a sound
// card or sequencer produces dozens of these at every start.
Q_DECLARE_LOGGING_CATEGORY(lcAlsa)
Q_LOGGING_CATEGORY(lcAlsa, "veltano.alsa", QtWarningMsg)

namespace veltano {

namespace {

void alsaError(const char* file, int line, const char* function, int err, const char* fmt, ...) {
    char text[256];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    qCDebug(lcAlsa) << file << line << function << err << text;
}

} // namespace

void routeAlsaErrorsToLog() {
    static std::once_flag once;
    std::call_once(once, [] { snd_lib_error_set_handler(&alsaError); });
}

} // namespace veltano
