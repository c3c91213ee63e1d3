/*
 * Defines the three logging categories declared in the header.
 */
#include "platform/Log.h"

Q_LOGGING_CATEGORY(lcPlatform, "veltano.platform")
Q_LOGGING_CATEGORY(lcCore, "veltano.core")
Q_LOGGING_CATEGORY(lcTheory, "veltano.theory")
