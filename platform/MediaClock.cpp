/*
 * Returns one function-local steady clock, built on first use.
 */
#include "platform/MediaClock.h"

namespace veltano {

MediaClock& MediaClock::system() {
    static SteadyMediaClock clock;
    return clock;
}

} // namespace veltano
