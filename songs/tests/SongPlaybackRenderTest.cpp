// A recorded song played back through the sound engine, rendered offline: each event's onset in
// the rendered sound lies within 5 ms of its recorded distance from the first event. Each onset is
// found as the first frame where the song differs from the same song without that event.

#include "SongTestKit.h"

#include "audio/tests/SoundTestKit.h"
#include "songs/SongMidiExport.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace veltano;
using namespace veltano::test;

namespace {

/// Sounds the song's events on a note player, leaving one event out when asked.
struct SoundingDelegate : SongWriterDelegate {
    SoundingDelegate(VeltanoAudioPlayer& p, InstrumentToolsModel& e, int skipped)
        : player(p), engine(e), skip(skipped) {}
    void songPositionChanged(int position) override { current = position; }
    void songPlayChord(const std::string& name) override {
        if (current != skip) {
            for (int note : SongMidiExport::chordMidiNotes(engine, name)) {
                player.playSoundByNote(note);
            }
        }
    }
    void songPlayNote(int, int note) override {
        if (current != skip) {
            player.playSoundByNote(note);
        }
    }
    void songPlayTick() override {}
    VeltanoAudioPlayer& player;
    InstrumentToolsModel& engine;
    int skip;
    int current = -1;
};

} // namespace

TEST(SongPlaybackRender, OnsetsFollowTheRecordedTimingWithinFiveMilliseconds) {
    // Recorded against a 100 bpm beat, a little off the beat as players are.
    SongWorld w;
    w.model->startRecording("Ukulele", "C", "Major", 0);
    const std::vector<std::pair<int, Value>> taps{
        {0, Value("C")}, {613, Value(2064)}, {1203, Value("Am")}, {1797, Value(1067)}};
    w.recordAt(taps);
    w.model->stopRecording();
    const Song_Unmanaged song = w.model->currentSong();
    ASSERT_EQ(song.notes.size(), taps.size());
    auto engine = w.engine("Ukulele");

    auto render = [&](int skip) {
        OfflineSound s;
        auto player = std::make_shared<VeltanoAudioPlayer>("Ukulele", s.context);
        player->player();
        s.render(0.1);
        SoundingDelegate sounding(*player, *engine, skip);
        SongWriterModel::Environment env = w.environment(*w.store);
        env.clock = &s.context->clock;
        env.main = &s.context->mainQ;
        SongWriterModel model(env, &sounding);
        model.songSelected(song);
        model.playback();
        return s.render(2.4, 0.001);
    };
    const auto all = render(-1);
    std::vector<double> onsets; // ms into the render
    for (std::size_t i = 0; i < taps.size(); ++i) {
        const auto at = firstDifference(all, render(static_cast<int>(i)));
        ASSERT_TRUE(at) << "event " << i << " made no sound";
        onsets.push_back(static_cast<double>(*at) * 1000.0 / kRate);
    }
    double worst = 0;
    for (std::size_t i = 1; i < taps.size(); ++i) {
        const double expected = (song.intervals[i] - song.intervals[0]) * 1000.0;
        const double error = std::fabs((onsets[i] - onsets[0]) - expected);
        worst = std::max(worst, error);
        EXPECT_LE(error, 5.0) << "event " << i << " at " << onsets[i] - onsets[0] << " ms, "
                              << expected << " ms recorded";
    }
    RecordProperty("worstOnsetErrorMs", std::to_string(worst));
    std::printf("playback onsets: first at %.2f ms, worst error %.3f ms\n", onsets[0], worst);
}
