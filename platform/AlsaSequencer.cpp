// The ALSA sequencer behind the Sequencer interface.

#include "platform/AlsaErrors.h"
#include "platform/Log.h"
#include "platform/Sequencer.h"

#include <alsa/asoundlib.h>

#include <cerrno>

namespace veltano {

namespace {

// Owns a sequencer handle and a MIDI byte encoder, both made by open(); every method other than
// clientId() uses them as they are, so open() has to succeed first.
class AlsaSequencer : public Sequencer {
public:
    AlsaSequencer() = default;
    // Both pointers stay null when open() failed early, so each is released only when set.
    ~AlsaSequencer() override {
        if (encoder_) {
            snd_midi_event_free(encoder_);
        }
        if (seq_) {
            snd_seq_close(seq_);
        }
    }
    // Copies are deleted because both would release the same handle and encoder.
    AlsaSequencer(const AlsaSequencer&) = delete;
    AlsaSequencer& operator=(const AlsaSequencer&) = delete;

    bool open(const std::string& clientName, std::string* error) override {
        // Called before the first ALSA call so that messages from opening the sequencer already go
        // to the log.
        routeAlsaErrorsToLog();
        // Non-blocking mode makes event input return at once when nothing is waiting, which is
        // what ends the loop in takeAnnouncements().
        if (const int e = snd_seq_open(&seq_, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK);
            e < 0) {
            seq_ = nullptr;
            if (error) {
                *error = std::string("no ALSA sequencer: ") + snd_strerror(e);
            }
            return false;
        }
        snd_seq_set_client_name(seq_, clientName.c_str());
        // If only the encoder fails, the sequencer handle stays open and the destructor closes it.
        if (const int e = snd_midi_event_new(kEncoderBuffer, &encoder_); e < 0) {
            encoder_ = nullptr;
            if (error) {
                *error = std::string("MIDI encoder: ") + snd_strerror(e);
            }
            return false;
        }
        return true;
    }

    int clientId() const override { return seq_ ? snd_seq_client_id(seq_) : -1; }

    int createOutputPort(const std::string& name) override {
        // Readable by subscribers: an output. Writable, but not by subscription, so that only the
        // announcements this client connects itself arrive.
        const int port = snd_seq_create_simple_port(
            seq_, name.c_str(),
            SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ | SND_SEQ_PORT_CAP_WRITE,
            SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
        // A negative result is an ALSA error code, turned into text before -1 is returned.
        if (port < 0) {
            qCWarning(lcPlatform) << "MIDI: cannot create the output port:" << snd_strerror(port);
            return -1;
        }
        return port;
    }

    std::vector<SequencerPort> ports() override {
        std::vector<SequencerPort> out;
        snd_seq_client_info_t* client = nullptr;
        snd_seq_port_info_t* port = nullptr;
        // The info structures live on the stack and are freed when the function returns.
        snd_seq_client_info_alloca(&client);
        snd_seq_port_info_alloca(&port);
        // A client or port of -1 makes the next query return the first one; the port is reset for
        // each client so each client's ports are listed from the start.
        snd_seq_client_info_set_client(client, -1);
        while (snd_seq_query_next_client(seq_, client) >= 0) {
            const int id = snd_seq_client_info_get_client(client);
            snd_seq_port_info_set_client(port, id);
            snd_seq_port_info_set_port(port, -1);
            while (snd_seq_query_next_port(seq_, port) >= 0) {
                const unsigned caps = snd_seq_port_info_get_capability(port);
                const unsigned type = snd_seq_port_info_get_type(port);
                const unsigned subscribable = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;
                SequencerPort p;
                p.address = {id, snd_seq_port_info_get_port(port)};
                p.clientName = snd_seq_client_info_get_name(client);
                p.name = snd_seq_port_info_get_name(port);
                // A port takes subscribers only with both write capabilities and without the
                // no-export flag.
                p.acceptsSubscribers = (caps & subscribable) == subscribable &&
                                       (caps & SND_SEQ_PORT_CAP_NO_EXPORT) == 0;
                p.midi = (type & (SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_SYNTH |
                                  SND_SEQ_PORT_TYPE_APPLICATION)) != 0;
                out.push_back(std::move(p));
            }
        }
        return out;
    }

    Connection connectTo(int port, SequencerAddress destination) override {
        // -EBUSY means the connection is already there, which counts as success rather than
        // failure.
        const int e = snd_seq_connect_to(seq_, port, destination.client, destination.port);
        if (e == 0) {
            return Connection::Made;
        }
        if (e == -EBUSY) {
            return Connection::Existing;
        }
        qCWarning(lcPlatform) << "MIDI: cannot connect to" << destination.client << ":"
                              << destination.port << snd_strerror(e);
        return Connection::Failed;
    }

    bool subscribeAnnouncements(int port) override {
        // Connecting from the system announce port makes port and client start, exit and change
        // events arrive on this client.
        const int e =
            snd_seq_connect_from(seq_, port, SND_SEQ_CLIENT_SYSTEM, SND_SEQ_PORT_SYSTEM_ANNOUNCE);
        if (e < 0) {
            qCWarning(lcPlatform) << "MIDI: no announcements of new ports:" << snd_strerror(e);
        }
        return e >= 0;
    }

    bool takeAnnouncements() override {
        bool changed = false;
        for (;;) {
            snd_seq_event_t* ev = nullptr;
            const int e = snd_seq_event_input(seq_, &ev);
            // -ENOSPC reports that the input queue overflowed and events were lost; reading goes
            // on.
            if (e == -ENOSPC) {
                changed = true; // some were lost: the caller looks at everything again
                continue;
            }
            // Any other error, including an empty queue in non-blocking mode, ends the loop.
            if (e < 0 || !ev) {
                break;
            }
            switch (ev->type) {
            case SND_SEQ_EVENT_CLIENT_START:
            case SND_SEQ_EVENT_CLIENT_EXIT:
            case SND_SEQ_EVENT_CLIENT_CHANGE:
            case SND_SEQ_EVENT_PORT_START:
            case SND_SEQ_EVENT_PORT_EXIT:
            case SND_SEQ_EVENT_PORT_CHANGE:
                changed = true;
                break;
            default:
                break;
            }
        }
        return changed;
    }

    bool send(int port, const std::uint8_t* bytes, std::size_t size) override {
        bool ok = true;
        // The reset clears any partial message left from an earlier call, so bytes are never
        // joined to an old status byte.
        snd_midi_event_reset_encode(encoder_);
        std::size_t done = 0;
        while (done < size) {
            snd_seq_event_t ev;
            snd_seq_ev_clear(&ev);
            const long used =
                snd_midi_event_encode(encoder_, bytes + done, static_cast<long>(size - done), &ev);
            // A result of zero or less means an encoder error or no progress; returning stops an
            // endless loop.
            if (used <= 0) {
                return false;
            }
            done += static_cast<std::size_t>(used);
            if (ev.type == SND_SEQ_EVENT_NONE) {
                continue; // an incomplete message so far
            }
            // Each event is sent from the given port to all its subscribers at once, without a
            // scheduling queue.
            snd_seq_ev_set_source(&ev, static_cast<unsigned char>(port));
            snd_seq_ev_set_subs(&ev);
            snd_seq_ev_set_direct(&ev);
            // A failed event is logged and the rest are still sent; the call then returns false.
            if (const int e = snd_seq_event_output_direct(seq_, &ev); e < 0) {
                qCWarning(lcPlatform) << "MIDI send failed:" << snd_strerror(e);
                ok = false;
            }
        }
        return ok;
    }

private:
    static constexpr std::size_t kEncoderBuffer = 256; // bytes of one message (system exclusive)
    snd_seq_t* seq_ = nullptr;
    snd_midi_event_t* encoder_ = nullptr;
};

} // namespace

// Returns an unopened sequencer; the caller has to call open() before using it.
std::unique_ptr<Sequencer> makeAlsaSequencer() {
    return std::make_unique<AlsaSequencer>();
}

} // namespace veltano
