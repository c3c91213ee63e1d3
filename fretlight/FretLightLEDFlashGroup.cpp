/*
 * Keeps a list of (string, fret) LEDs that blink together, plus the phase they are in. A caller
 * polls due() with the current time and calls flashLEDs() when it returns true, passing a SetLed
 * that writes each LED. stop() and clearList() switch every listed LED off through that same
 * function.
 */
#include "fretlight/FretLightLEDFlashGroup.h"

#include <algorithm>

namespace veltano {

bool FretLightLEDFlashGroup::contains(int string, int fret) const {
    return std::find(leds_.begin(), leds_.end(), std::pair{string, fret}) != leds_.end();
}

void FretLightLEDFlashGroup::addLed(int string, int fret) {
    if (!contains(string, fret)) {
        leds_.emplace_back(string, fret);
    }
    // The group is marked running even when the LED was already listed, so adding it again
    // restarts a stopped group.
    running_ = true;
}

void FretLightLEDFlashGroup::removeLed(int string, int fret, const SetLed& set) {
    const auto it = std::find(leds_.begin(), leds_.end(), std::pair{string, fret});
    if (it != leds_.end()) {
        leds_.erase(it);
    }
    set(0, string, fret);
}

bool FretLightLEDFlashGroup::due(double now) const {
    if (lastFlashed_ < 0) {
        return true;
    }
    // A hair of slack so that a phase of exactly 0.4 s ends on the tick that reaches it.
    return now - lastFlashed_ >= (on_ ? onDuration_ : offDuration_) - 1e-6;
}

void FretLightLEDFlashGroup::flashLEDs(double now, const SetLed& set) {
    for (const auto& [string, fret] : leds_) {
        set(on_ ? 0 : 1, string, fret);
    }
    // The phase flips only after the writes. A group in its off phase writes 1, so the first flash
    // after stop() lights every LED.
    on_ = !on_;
    lastFlashed_ = now;
}

void FretLightLEDFlashGroup::clearList(const SetLed& set) {
    for (const auto& [string, fret] : leds_) {
        set(0, string, fret);
    }
    leds_.clear();
}

void FretLightLEDFlashGroup::stop(const SetLed& set) {
    running_ = false;
    clearList(set);
    on_ = false;
    lastFlashed_ = -1;
}

} // namespace veltano
