/*
 * Drives a MetronomeModel against an offline audio engine, using a private manual clock, main
 * queue and notification center in place of the app's own. Each pass posts a display tick, runs
 * the queued main-thread work, renders one slice of frames, and then moves the clock to the
 * engine's clock. The result holds the rendered samples along with the interval, pattern and beat
 * count the model reports.
 */
#include "metronome/MetronomeRender.h"
#include "core/NotificationNames.h"

#include "core/PlayerRegistry.h"
#include "metronome/MetronomeModel.h"
#include "platform/ManualMainQueue.h"

#include <algorithm>
#include <cmath>

namespace veltano {

namespace {
// 44100 / 60 = 735 frames per slice.
constexpr int kTickFrames = AudioEngine::kSampleRate / 60; // a display frame at 60 Hz
} // namespace

MetronomeRenderResult renderMetronome(const MetronomeRenderRequest& request, AudioEngine& engine,
                                      std::shared_ptr<MetronomeClickOutput> clicks) {
    // Starting at the engine's time keeps the model's times and the engine's frames on one time
    // base.
    ManualClock clock(engine.clock().now());
    ManualMainQueue main(clock);
    NotificationCenter center;
    PlayerRegistry players({}, {});
    // Only the first three names are used, one for each of tick types 0, 1 and 2.
    for (std::size_t i = 0; i < request.sounds.size() && i < 3; ++i) {
        players.setMetronomeSoundName(static_cast<int>(i), request.sounds[i]);
    }
    MetronomeModel::Environment env;
    env.center = &center;
    env.clock = &clock;
    env.mainQueue = &main;
    env.players = &players;
    env.clicks = std::move(clicks);
    const float volume = request.volume;
    env.volume = [volume] { return volume; };
    MetronomeModel model(std::move(env));
    model.setBeatsPerBar(request.beatsPerBar);
    model.setNoteDuration(request.noteDuration);
    model.setBPM(request.bpm);
    if (!request.pattern.empty()) {
        model.setTickTypeArray(request.pattern);
    }
    model.start();

    MetronomeRenderResult result;
    result.interval = model.timePerItem();
    result.pattern = model.tickTypeArray();
    // For example, 10 s gives 441000 frames and a buffer of 882000 floats, two per frame.
    const auto total =
        static_cast<std::int64_t>(std::llround(request.seconds * AudioEngine::kSampleRate));
    result.stereo.resize(static_cast<std::size_t>(total) * 2);
    for (std::int64_t done = 0; done < total;) {
        center.post(notify::kDisplayTick);
        main.runPending();
        // The last slice is cut to the frames that remain. For example, 0.01 s gives 441 frames in
        // a single slice.
        const int n = static_cast<int>(std::min<std::int64_t>(kTickFrames, total - done));
        engine.renderOffline(result.stereo.data() + 2 * done, n);
        done += n;
        clock.set(engine.clock().now());
    }
    // Runs the work posted after the last slice. The beat count is read before stop, because
    // stopping resets it to 0.
    main.runPending();
    result.beats = model.beatCount();
    model.stop();
    return result;
}

} // namespace veltano
