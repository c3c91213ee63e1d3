#pragma once
// The process's one audio output: a single render callback mixes every attached node (the synths of
// the note players, the percussion voices) into one stereo stream. Events carry a media-clock time
// and are applied at the frame that time falls on, so their spacing survives the period size.
//
// Threads: attach, detach and send may be called from any thread except the render callback; they
// hand their work to the callback through a ring, and the callback never allocates, locks or does
// I/O. The same graph renders offline into a buffer (tests, the command line), with a clock that
// advances by the frames rendered.
//
// A running stream costs a wake-up of this process and of the sound server every period, sound or
// not. So once every node has been silent for kIdleSeconds the periodic checkDevice closes the
// stream, and the next event opens it again (on the sender's thread, its events a little later
// than usual, so that the first frames a new stream may drop carry nothing).

#include "platform/MediaClock.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace veltano {

class AudioDevice;

/// A message to one node, applied on the render thread at its frame.
struct AudioEvent {
    enum class Type : std::uint8_t {
        NoteOn,
        NoteOff,
        AllNotesOff,
        AllSoundsOff,
        Parameter,
        Trigger
    };
    Type type = Type::NoteOn;
    int key = 0;      // note number, sample slot or parameter id
    int value = 0;    // velocity 1-127
    float amount = 0; // parameter value or volume
};

/// Something the render callback mixes. render and handle run on the render thread only.
class AudioNode {
public:
    virtual ~AudioNode() = default;
    /// Adds `frames` stereo frames to left and right (never more than AudioEngine::kMaxFrames).
    virtual void render(float* left, float* right, int frames) = 0;
    virtual void handle(const AudioEvent& event) = 0;
    /// True while the node adds nothing to the output until its next event (render thread).
    virtual bool isSilent() const { return false; }
};

class AudioEngine {
public:
    static constexpr int kSampleRate = 44100; // Hz
    static constexpr int kPeriodFrames = 256; // frames asked of the device
    static constexpr int kMaxFrames = 4096;   // frames rendered in one piece
    static constexpr int kMaxNodes = 64;
    static constexpr int kMaxPendingEvents = 4096;
    using NodeId = std::uint32_t;

    /// An engine that renders only when asked (renderOffline); its clock starts at `startTime`
    /// (s) and advances by the frames rendered.
    static std::shared_ptr<AudioEngine> offline(double startTime = 0.0);
    /// An engine that plays through the device, with events timed on `clock`. The stream is opened
    /// at once and plays silence until something is attached. Without a device the engine is
    /// silent; isRunning() says so.
    static std::shared_ptr<AudioEngine> withDevice(std::unique_ptr<AudioDevice> device,
                                                   const MediaClock& clock);
    ~AudioEngine();
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    /// True when something can be heard: an open stream, a stream closed while idle (the next
    /// event opens it), or an offline engine.
    bool isRunning() const;
    /// True while the stream is closed for being idle.
    bool isIdle() const { return idle_.load(); }
    bool isOffline() const { return device_ == nullptr; }
    /// The device in use, or why there is none ("no audio device").
    std::string status() const;
    /// The clock that event times are read on.
    const MediaClock& clock() const { return *clock_; }

    NodeId attach(std::shared_ptr<AudioNode> node);
    /// The node stops being rendered; it is released once the render thread has let go of it.
    void detach(NodeId id);
    /// Applies the event at media time `time` (s); a time already past means as soon as possible.
    /// An event whose tag is below the node's drop mark (dropBefore) is discarded when due. Tag 0
    /// belongs to no generation: such an event (a note-off, a parameter, a note played at once)
    /// is never discarded by a drop mark.
    void send(NodeId id, const AudioEvent& event, double time = 0.0, std::uint32_t tag = 0);
    /// Pending events of the node with a non-zero tag below `tag` are dropped for good.
    void dropBefore(NodeId id, std::uint32_t tag);

    /// Offline engines only: renders `frames` interleaved stereo frames into `out`.
    void renderOffline(float* out, int frames);
    /// Convenience: renders `seconds` and returns the interleaved frames.
    std::vector<float> renderOffline(double seconds);

    /// Called (on the thread that notices) when the device went away or came back; the stream is
    /// reopened by checkDevice.
    void setConfigurationChangeHandler(std::function<void()> handler);

    /// Who asks checkDevice: a note the user waits to hear may try again sooner than the
    /// periodic check.
    enum class DeviceCheck : std::uint8_t { Periodic, Note };
    /// A stream that stopped (device lost or changed) or never opened is opened again. A failed
    /// attempt backs off: the periodic check waits kRetryFirstSeconds and then twice as long
    /// each time, up to kRetryMaxSeconds; a note waits kNoteRetrySeconds. So a missing device
    /// costs next to nothing, and sound comes back once the device does. Non-real-time threads
    /// only. Returns isRunning().
    bool checkDevice(DeviceCheck who = DeviceCheck::Periodic);
    static constexpr double kRetryFirstSeconds = 0.5; // s
    static constexpr double kRetryMaxSeconds = 8.0;   // s
    static constexpr double kNoteRetrySeconds = 1.0;  // s
    static constexpr double kIdleSeconds = 10.0;      // s of silence before the stream closes
    static constexpr double kWakeLeadSeconds = 0.03;  // s events wait on a stream that reopens

    /// Events dropped because the pending list or the ring was full (never expected).
    std::uint64_t droppedEvents() const { return dropped_.load(); }
    /// Frames rendered since the engine was made.
    std::uint64_t framesRendered() const { return frames_.load(); }

private:
    struct Command {
        enum class Kind : std::uint8_t { Attach, Detach, Event, DropBefore } kind = Kind::Event;
        NodeId id = 0;
        AudioNode* node = nullptr;
        double time = 0;
        std::uint32_t tag = 0;
        std::uint64_t sequence = 0;
        AudioEvent event;
    };
    struct Slot {
        NodeId id = 0;
        AudioNode* node = nullptr;
        std::uint32_t minTag = 0;
    };
    struct Pending {
        NodeId id = 0;
        double time = 0;
        std::uint32_t tag = 0;
        std::uint64_t sequence = 0;
        AudioEvent event;
    };
    class OfflineClock;

    AudioEngine(std::unique_ptr<AudioDevice> device, const MediaClock* clock);
    bool push(const Command& c);
    void collectGarbage();
    /// Opens the stream; true when it runs. Called with control_ held.
    bool startStream();
    /// Opens the stream closed for being idle, keeping what waits in the ring. Called with
    /// control_ held.
    bool wakeLocked();
    /// Notes when a device stream has been silent (render thread).
    void noteSilence(int frames);
    /// The render cycle: commands, then the frames split at event times. `anchor` is the media
    /// time of the first frame, `lead` the scheduling delay added to event times (s).
    void process(float* out, int frames, double anchor, double lead);
    void drainCommands();
    void renderNodes(float* out, int offset, int frames);
    void deviceCallback(float* out, int frames, double outputDelay);

    std::unique_ptr<AudioDevice> device_;
    std::unique_ptr<OfflineClock> offlineClock_;
    const MediaClock* clock_ = nullptr;

    // Producer side, guarded by control_.
    mutable std::mutex control_;
    NodeId nextId_ = 1;
    std::uint64_t nextSequence_ = 1;
    std::vector<std::pair<NodeId, std::shared_ptr<AudioNode>>> attached_;
    struct Released {
        std::uint64_t sequence;
        std::shared_ptr<AudioNode> node;
    };
    std::vector<Released> released_;
    std::function<void()> configurationChanged_;
    std::string status_;
    bool statusLogged_ = false;
    int failedAttempts_ = 0; // since the stream last ran
    double lastAttempt_ = 0; // s on clock_, of the last failed attempt

    // Single-producer (under control_) single-consumer ring of commands.
    std::vector<Command> ring_;
    std::atomic<std::size_t> ringHead_{0}; // next to read (consumer)
    std::atomic<std::size_t> ringTail_{0}; // next to write (producer)
    std::atomic<std::uint64_t> consumedSequence_{0};
    std::atomic<int> consumers_{0};
    std::atomic<bool> streamActive_{false};
    std::atomic<bool> idle_{false};
    std::atomic<std::uint64_t> silentFrames_{0}; // since something last sounded or was pending

    // Render side.
    std::vector<Slot> slots_;
    std::vector<Pending> pending_;
    std::size_t pendingCount_ = 0;
    std::vector<float> left_, right_;
    float limiterGain_ = 1.0f; // output gain that keeps peaks under the ceiling
    std::atomic<std::uint64_t> frames_{0};
    std::atomic<std::uint64_t> dropped_{0};
    double anchor_ = 0; // s, media time of the next device frame (smoothed)
    bool anchorValid_ = false;
    bool wakeLead_ = false;    // the next anchor starts kWakeLeadSeconds early
    double lastDelay_ = -1;    // s, the device's delay at the last callback
    int holdCallbacks_ = 0;    // callbacks left that apply no event (after a stall)
    std::mutex offlineRender_; // one offline render at a time
};

} // namespace veltano
