/*
 * Sends MIDI through RtMidi on ALSA by holding one open output connection per system port. A probe
 * output, made once, only lists ports. Every destinations or sendToAll call lists them again under
 * the mutex and rebuilds the connections when the names changed. The index of a name in names_ is
 * the index of its connection in outs_, and it is the number that destinations hands out.
 */
#include "platform/Log.h"
#include "platform/MidiPorts.h"

#include <RtMidi.h>

#include <mutex>

namespace veltano {

namespace {

class RtMidiPorts : public MidiPorts {
public:
    explicit RtMidiPorts(std::string clientName) : client_(std::move(clientName)) {
        try {
            probe_ = std::make_unique<RtMidiOut>(RtMidi::LINUX_ALSA, client_);
            probe_->setErrorCallback(&RtMidiPorts::onError, this);
        } catch (const RtMidiError& e) {
            reason_ = e.getMessage();
        } catch (const std::exception& e) {
            reason_ = e.what();
        }
        // Any failure leaves probe_ null, which marks the whole object unavailable; refresh then
        // does nothing.
        if (!probe_) {
            if (reason_.empty()) {
                reason_ = "no MIDI service";
            }
            qCInfo(lcPlatform) << "MIDI output unavailable:" << QString::fromStdString(reason_);
        }
    }

    bool isAvailable() const override { return probe_ != nullptr; }
    std::string unavailableReason() const override { return reason_; }

    std::vector<MidiEndpoint> destinations() override {
        std::lock_guard lock(mutex_);
        refresh();
        std::vector<MidiEndpoint> out;
        for (std::size_t i = 0; i < names_.size(); ++i) {
            // The endpoint's number is the port's index in the current list, which shifts when
            // ports come or go.
            out.push_back({names_[i], static_cast<int>(i)});
        }
        return out;
    }

    int sendToAll(const std::vector<std::uint8_t>& message) override {
        std::lock_guard lock(mutex_);
        refresh();
        int delivered = 0;
        // Slots whose port failed to open hold null and are skipped; the count covers only sends
        // that did not throw.
        for (std::size_t i = 0; i < outs_.size(); ++i) {
            if (!outs_[i]) {
                continue;
            }
            try {
                outs_[i]->sendMessage(message.data(), message.size());
                ++delivered;
            } catch (const RtMidiError& e) {
                qCWarning(lcPlatform) << "MIDI send failed:" << QString::fromStdString(names_[i])
                                      << QString::fromStdString(e.getMessage());
            }
        }
        return delivered;
    }

private:
    static void onError(RtMidiError::Type, const std::string& text, void*) {
        qCWarning(lcPlatform) << "MIDI:" << QString::fromStdString(text);
    }

    // Keeps one open connection per destination, remade when the system's list changes.
    void refresh() {
        if (!probe_) {
            return;
        }
        std::vector<std::string> names;
        try {
            const unsigned count = probe_->getPortCount();
            for (unsigned i = 0; i < count; ++i) {
                names.push_back(probe_->getPortName(i));
            }
        } catch (const RtMidiError& e) {
            qCWarning(lcPlatform) << "MIDI:" << QString::fromStdString(e.getMessage());
            // A failed listing keeps the previous names and connections.
            return;
        }
        // Same names in the same order: the open connections are kept, so steady use opens
        // nothing.
        if (names == names_) {
            return;
        }
        names_ = names;
        // Every connection is dropped and reopened, even for ports that stayed.
        outs_.clear();
        for (unsigned i = 0; i < names_.size(); ++i) {
            try {
                // Each port gets its own RtMidiOut, since one object opens a single port.
                auto out = std::make_unique<RtMidiOut>(RtMidi::LINUX_ALSA, client_);
                out->setErrorCallback(&RtMidiPorts::onError, this);
                out->openPort(i, "Output");
                outs_.push_back(std::move(out));
            } catch (const RtMidiError& e) {
                qCWarning(lcPlatform) << "MIDI: cannot open" << QString::fromStdString(names_[i])
                                      << QString::fromStdString(e.getMessage());
                // Null keeps outs_ aligned with names_.
                outs_.push_back(nullptr);
            }
        }
    }

    std::string client_;
    std::string reason_;
    std::mutex mutex_;
    std::unique_ptr<RtMidiOut> probe_;
    std::vector<std::string> names_;
    std::vector<std::unique_ptr<RtMidiOut>> outs_;
};

} // namespace

std::unique_ptr<MidiPorts> makeRtMidiPorts(const std::string& clientName) {
    return std::make_unique<RtMidiPorts>(clientName);
}

} // namespace veltano
