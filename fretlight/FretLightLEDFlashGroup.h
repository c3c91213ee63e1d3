#pragma once
// LEDs that flash together: lit for `onDuration`, dark for `offDuration`, in turn. The group only
// keeps the list and the phase; the Fretlight sets the LEDs through the function it passes.

#include <functional>
#include <utility>
#include <vector>

namespace veltano {

class FretLightLEDFlashGroup {
public:
    /// Sets one LED (state 0 or 1, string, fret).
    using SetLed = std::function<void(int, int, int)>;

    FretLightLEDFlashGroup(double onDuration, double offDuration)
        : onDuration_(onDuration), offDuration_(offDuration) {}

    double onDuration() const { return onDuration_; }
    double offDuration() const { return offDuration_; }
    bool running() const { return running_; }
    void setRunning(bool running) { running_ = running; }
    /// The group's LEDs are lit in the current phase.
    bool on() const { return on_; }
    bool empty() const { return leds_.empty(); }
    bool contains(int string, int fret) const;

    /// Adds an LED (not twice); the group runs either way.
    void addLed(int string, int fret);
    /// Drops the LED and switches it off.
    void removeLed(int string, int fret, const SetLed& set);
    /// Whether the phase is over at `now` (s); a group that never flashed is due at once.
    bool due(double now) const;
    /// Ends the phase: every LED goes dark when lit and lit when dark.
    void flashLEDs(double now, const SetLed& set);
    /// Every LED off; the list emptied.
    void clearList(const SetLed& set);
    void stop(const SetLed& set);

private:
    double onDuration_, offDuration_; // s
    bool running_ = false;
    bool on_ = false;
    double lastFlashed_ = -1; // s; never
    std::vector<std::pair<int, int>> leds_;
};

} // namespace veltano
