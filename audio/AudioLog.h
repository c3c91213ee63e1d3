#pragma once
// Log category of the sound output.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcAudio)
