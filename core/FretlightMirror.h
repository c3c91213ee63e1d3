#pragma once
// What the fretboard asks of the Fretlight guitar when it mirrors its marks: the LED calls of the
// Fretlight link. The link (fretlight/FretLight) implements it; without a link nothing is mirrored.

namespace veltano {

class FretlightMirror {
public:
    /// LED states.
    static constexpr int kOff = 0;
    static constexpr int kOn = 1;
    static constexpr int kRoot = 3; // flashes when root-note flashing is on

    virtual ~FretlightMirror() = default;
    virtual void setLED(int state, int string, int fret) = 0;
    /// Queues every changed bank of LEDs for sending.
    virtual void sendCurrentSetting() = 0;
    /// Every LED off, flashing and scrolling stopped; nothing sent yet.
    virtual void clearData() = 0;
    virtual void clearAndSend() = 0;
    virtual void setFlashState(bool running) = 0;
    virtual void removeFlashingLED(int string, int fret) = 0;
};

} // namespace veltano
