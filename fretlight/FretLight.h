#pragma once
// The LED state of the Fretlight guitar and its way to the guitar. Screens light positions with
// `setLED` and send with `sendCurrentSetting`; the state is kept as the three 8-byte bank frames
// the guitar takes. A changed bank is marked pending; the link's own tick (about 60 a second,
// independent of the display tick) sends one pending bank per tick with its bytes as they are at
// that moment, so every bank's last state arrives however fast the changes come. Root notes can
// flash (0.4 s lit, 0.2 s dark); text is drawn with a 3-column LED font and can scroll.
//
// Main thread only; the bytes leave as copies through the link's service.

#include "core/FretlightMirror.h"
#include "fretlight/FretLightLEDFlashGroup.h"
#include "fretlight/FretlightProtocol.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace veltano {

class BluetoothFretlightService;
class MediaClock;
class Settings;
class TaskQueue;

class FretLight : public FretlightMirror {
public:
    static constexpr int kToggle = 2;
    static constexpr double kTick = 1.0 / 60;        // s between two send attempts
    static constexpr double kWaitForGuitar = 0.1;    // s between attempts while none is ready
    static constexpr double kFlashOn = 0.4;          // s
    static constexpr double kFlashOff = 0.2;         // s
    static constexpr int kShortestScrollStepMs = 20; // ms

    /// A position as the screens name it: string (before handedness) and fret.
    using Position = std::pair<int, int>;

    struct Environment {
        const Settings* settings = nullptr; // handedness and root flashing, read at every use
        TaskQueue* mainQueue = nullptr;
        /// Whether the link is switched on.
        std::function<bool()> linkOn;
        /// The service that writes frames; null while no guitar is ready.
        std::function<std::shared_ptr<BluetoothFretlightService>()> service;
    };

    explicit FretLight(Environment env);
    ~FretLight() override;
    FretLight(const FretLight&) = delete;
    FretLight& operator=(const FretLight&) = delete;

    // ---- LED state (FretlightMirror) ----
    /// States: 0 off, 1 on, 2 toggle, 3 root (flashes when root flashing is on, else on).
    void setLED(int state, int string, int fret) override;
    /// Marks every changed bank pending for sending.
    void sendCurrentSetting() override;
    /// Every LED off; flashing and scrolling stopped; waiting banks dropped; all banks changed.
    void clearData() override;
    void clearAndSend() override;
    void setFlashState(bool running) override;
    void removeFlashingLED(int string, int fret) override;

    /// Every LED on, otherwise as `clearData`.
    void clearDataToOn();
    bool getBinaryState(int byte, int bit, int fret) const;
    static int getBank(int fret) { return fretlight::bankOfFret(fret); }
    const fretlight::Frame& bank(int index) const { return banks_[index]; }
    /// Whether the LED of a position (before handedness) is on in the current state.
    bool isLit(int string, int fret) const;
    /// Banks waiting to be sent, in sending order.
    const std::vector<int>& pendingBanks() const { return pending_; }

    // ---- Flashing ----
    void addFlashingLED(int string, int fret);
    bool isFlashing(int string, int fret) const;
    void clearSchedulers();

    // ---- Text ----
    /// Draws the text from fret 21 down (mirrored for a left-handed player); returns the
    /// positions lit, for the drawn fretboard. Stops scrolling.
    std::vector<Position> showText(const std::string& text);
    std::vector<Position> showText(const std::string& text, int startFret, int offset);
    /// Scrolls the text along the neck, one step every `delayMs` (at least 20 ms). An empty text
    /// only clears the guitar.
    void animateText(const std::string& text, int delayMs);
    void stopScrolling();
    bool scrolling() const { return scrolling_; }
    /// Told the positions lit at every scroll step (the canvas mirrors them on the fretboard).
    void setTextListener(std::function<void(const std::vector<Position>&)> listener) {
        textListener_ = std::move(listener);
    }

    /// One tick of the sender (its own timer calls it; tests may too).
    void tick();

private:
    struct TextAnimationData {
        std::string text;
        int fret = 21;
        int textOffset = 0;
    };
    void setLedBits(int state, int string, int fret);
    void queueBank(int bank);
    void resetFrames(std::uint8_t fill);
    std::vector<Position> drawText(const std::string& text, int startFret, int offset);
    void scheduleTextScroll(std::uint64_t generation);
    void showScheduledText(std::uint64_t generation);
    bool leftHanded() const;
    bool flashingWanted() const;
    void ensureTicking(double after = kTick);
    FretLightLEDFlashGroup& getFlashGroup(double on, double off);
    FretLightLEDFlashGroup::SetLed ledSetter();

    Environment env_;
    std::array<fretlight::Frame, fretlight::kBanks> banks_{};
    std::array<bool, fretlight::kBanks> dirty_{};
    std::vector<int> pending_; // banks in sending order, each once
    std::array<std::array<int, 24>, fretlight::kStrings> flashTable_{};
    std::map<std::pair<int, int>, std::unique_ptr<FretLightLEDFlashGroup>> groups_; // by ms
    std::vector<FretLightLEDFlashGroup*> flashingLedGroups_;
    TextAnimationData scroll_;
    bool scrolling_ = false;
    std::uint64_t scrollGeneration_ = 0;
    int animationDelayMS_ = 200;
    double nextScrollTime_ = 0; // s on the main queue's clock
    std::function<void(const std::vector<Position>&)> textListener_;
    bool ticking_ = false;
    double lastSend_ = -1; // s on the main queue's clock
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace veltano
