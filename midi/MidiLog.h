#pragma once
// Log category of the MIDI part.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcMidi)
