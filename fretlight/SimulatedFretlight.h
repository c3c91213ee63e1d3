#pragma once
// A Fretlight guitar in the same process: the peer side of the link behind the same transport as
// the real central. It advertises, connects, offers the LED service and characteristic, and
// decodes every frame written to it into its 6 × 22 LEDs, keeping the time of each write on the
// media clock. Tests read it; with --simulate-fretlight a window shows it to a user without a
// guitar.
//
// Events go out on the queue it is given (the main queue), never inside the call that caused them.
// Writes arrive on the Fretlight queue's thread; the LED state is guarded by a mutex.

#include "fretlight/FretlightProtocol.h"
#include "fretlight/FretlightTransport.h"

#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace veltano {

class MediaClock;
class TaskQueue;

class SimulatedFretlight : public FretlightTransport {
public:
    /// LED rows by string position (0 to 5), each fret 0 to 21.
    using Grid = std::array<std::array<bool, fretlight::kFrets>, fretlight::kStrings>;
    struct Write {
        double time; // s on the media clock
        fretlight::Frame frame;
    };
    static constexpr const char* kPeripheralId = "SIMULATED-FRETLIGHT";

    SimulatedFretlight(TaskQueue& events, const MediaClock& clock,
                       std::string advertisedName = "Fretlight Guitar");
    ~SimulatedFretlight() override;

    // ---- The transport ----
    void setListener(FretlightTransportListener* listener) override;
    void openCentral() override;
    void closeCentral() override;
    void startScan(const std::string& serviceFilter) override;
    void stopScan() override;
    void connectPeripheral(const std::string& id) override;
    void disconnectPeripheral(const std::string& id) override;
    void discoverServices(const std::string& id) override;
    void discoverCharacteristics(const std::string& id, const std::string& service) override;
    bool writeWithoutResponse(const std::string& id, const std::string& service,
                              const std::string& characteristic,
                              const std::vector<std::uint8_t>& value) override;

    // ---- The world around it ----
    /// Without an adapter the central is unavailable at once.
    void setAdapterPresent(bool present) { adapterPresent_ = present; }
    /// Switching the guitar off drops its connection; switched off it does not advertise.
    void setGuitarOn(bool on);
    /// The guitar sends bytes (a foot switch, say).
    void sendFromGuitar(const std::vector<std::uint8_t>& bytes);
    /// Called after every write that changed the LEDs, on the writing thread.
    void setChangeListener(std::function<void()> listener);

    // ---- What it shows ----
    Grid grid() const;
    bool lit(int stringPosition, int fret) const;
    int litCount() const;
    std::vector<Write> writes() const;
    void clearWrites();
    bool connected() const;
    int connections() const;

private:
    void emit(std::function<void(FretlightTransportListener&)> event);

    TaskQueue& events_;
    const MediaClock& clock_;
    std::string name_;
    FretlightTransportListener* listener_ = nullptr;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    bool adapterPresent_ = true;
    bool guitarOn_ = true;
    bool centralOpen_ = false;
    bool scanning_ = false;

    mutable std::mutex mutex_; // the connection and LED state, reached from the writing thread
    bool connected_ = false;
    int connections_ = 0;
    Grid grid_{};
    std::vector<Write> writes_;
    std::function<void()> changed_;
};

} // namespace veltano
