// The jam player's clock, sequence player and General MIDI voices: pulses from media time, due
// events dispatched once and in order, seeking without a burst, voices chosen per note,
// transposition (never of drums) and its note-offs, and offline renders of a shipped piece and of a
// piece with tempo changes through the whole jam path, whose notes must land within 1 ms of the
// tempo map, transposed when asked, and repeat when looped.

#include "jam/ImproviserPlayer.h"
#include "midi/AudioManager.h"
#include "midi/BChannelEvent.h"
#include "midi/BMidiManager.h"
#include "midi/BMidiNote.h"
#include "midi/BNoteEventHandler.h"
#include "midi/BSequencePlayer.h"
#include "midi/BTempoEvent.h"
#include "midi/BTempoEventHandler.h"
#include "midi/tests/SmfBytes.h"
#include "platform/ManualMainQueue.h"
#include "platform/SoundFontNode.h"
#include "platform/WorkerQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace veltano {
namespace {

using namespace smfbytes;

// The General MIDI bank used by the tests with a real synth. Those tests are skipped when it is
// absent.
constexpr const char* kBank = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// ---- clock ----

TEST(MidiClock, CountsPulsesFromMediaTime) {
    ManualClock clock;
    BMidiClock c(clock); // 120 bpm, 96 per quarter: 1/192 s a pulse
    EXPECT_DOUBLE_EQ(c.tickDuration(), 1.0 / 192);
    clock.advance(1.0);
    // At 192 pulses a second, one second counts 192 pulses.
    EXPECT_EQ(c.update(), 192);
    clock.advance(2.5 / 192);
    EXPECT_EQ(c.update(), 194); // half a pulse pending
    clock.advance(0.5 / 192 + 1e-9);
    EXPECT_EQ(c.update(), 195);
    c.pause();
    clock.advance(1.0);
    // While paused, update returns 0, but the pulse count stays at 195, and media time that passes
    // is not counted.
    EXPECT_EQ(c.update(), 0);
    EXPECT_EQ(c.numberOfPulses(), 195);
    c.resume();
    clock.advance(1.0 / 192 + 1e-9);
    EXPECT_EQ(c.update(), 196);
    // setPulses moves the count without waiting for media time. The next pulse, 481, follows one
    // pulse length later.
    c.setPulses(480);
    clock.advance(1.0 / 192 + 1e-9);
    EXPECT_EQ(c.update(), 481);
    // At 192 pulses a second, pulse 481 + 192 falls one second after now.
    EXPECT_NEAR(c.timeOfPulse(481 + 192), clock.now() + 1.0, 1e-6);
}

TEST(MidiClock, RefusesTempiAndResolutionsThatAreNotPositive) {
    ManualClock clock;
    BMidiClock c(clock);
    // Zero, a negative, an infinity and a NaN are each refused by both setters. The lines below
    // check that the clock keeps 120 bpm and 96 per quarter.
    for (double bpm : {0.0, -10.0, std::numeric_limits<double>::infinity(), std::nan("")}) {
        EXPECT_FALSE(c.setBPM(bpm)) << bpm;
        EXPECT_FALSE(c.setBPMAt(0, bpm)) << bpm;
    }
    EXPECT_FALSE(c.setPPQN(0));
    EXPECT_FALSE(c.setPPQN(-96));
    EXPECT_DOUBLE_EQ(c.BPM(), 120.0);
    EXPECT_EQ(c.PPQN(), 96);
    EXPECT_TRUE(std::isfinite(c.tickDuration()));
}

TEST(MidiClock, ATempoChangeNoticedLateStillStartsAtItsPulse) {
    ManualClock clock;
    BMidiClock c(clock);
    clock.advance(100.5 / 192);
    // 100.5 pulses of time have passed, and update counts whole pulses only.
    EXPECT_EQ(c.update(), 100);
    // The change belonged at pulse 96: pulses after it are twice as long from there.
    ASSERT_TRUE(c.setBPMAt(96, 60.0));
    // Pulse 96 stays at 96/192 s, which is now minus 4.5/192. At 60 bpm each pulse lasts 2/192 s,
    // so pulse 98 falls 4/192 s later.
    EXPECT_NEAR(c.timeOfPulse(96), clock.now() - 4.5 / 192, 1e-9);
    EXPECT_NEAR(c.timeOfPulse(98), clock.now() - 4.5 / 192 + 4.0 / 192, 1e-9);
}

// ---- sequence player ----

struct Recorder : BNoteEventHandler, BTempoEventHandler {
    std::vector<std::int64_t> seen;
    // Records 0 for a note and 1 for a tempo event, in dispatch order.
    std::vector<int> kinds;
    void handleNoteEvent(const std::shared_ptr<BMidiNote>& n) override {
        seen.push_back(n->startTime);
        kinds.push_back(0);
    }
    void handleTempoEvent(const BTempoEvent& e) override {
        seen.push_back(e.startTime);
        kinds.push_back(1);
    }
};

// Holds notes at 0, 0, 96 and 200, a tempo change and a channel event at 0, and a marker at 150.
// Sorting puts the inserted events into start-time order.
std::shared_ptr<BSequence> smallSequence() {
    auto s = std::make_shared<BSequence>(1);
    for (std::int64_t t : {0, 0, 96, 200}) {
        auto n = std::make_shared<BMidiNote>(t);
        n->note = 60 + static_cast<int>(t % 12);
        n->duration = 10;
        s->sequenceArray.push_back(n);
    }
    s->sequenceArray.insert(s->sequenceArray.begin() + 1,
                            std::make_shared<BTempoEvent>(0, BTempoEvent::TempoChange));
    s->sequenceArray.insert(s->sequenceArray.begin() + 2,
                            std::make_shared<BChannelEvent>(0, 0xB0, 7, 100));
    s->sequenceArray.push_back(std::make_shared<BTempoEvent>(150, BTempoEvent::Marker));
    s->sort();
    return s;
}

TEST(SequencePlayer, DispatchesDueEventsOnceInOrderAndPassesChannelEventsOver) {
    ManualClock clock;
    BSequencePlayer player(clock);
    Recorder r;
    player.setNoteHandler(&r);
    player.setTempoHandler(&r);
    player.setSequence(smallSequence()); // notes 0, 0, 96, 200; tempo 0; channel 0; marker 150
    player.restart();
    player.midiClock().setPulses(100);
    player.update();
    // At pulse 100, everything at 0 and the note at 96 are due. The channel event counts toward
    // the five events but reaches neither handler.
    EXPECT_EQ(r.seen, (std::vector<std::int64_t>{0, 0, 0, 96}));
    EXPECT_EQ(player.eventCounter(), 5u); // the channel event counted, not delivered
    // With the clock unchanged, a second update dispatches nothing again.
    player.update();
    EXPECT_EQ(r.seen.size(), 4u);
    player.midiClock().setPulses(200);
    player.update();
    EXPECT_EQ(r.seen, (std::vector<std::int64_t>{0, 0, 0, 96, 150, 200}));
    player.restart();
    EXPECT_EQ(player.eventCounter(), 0u);
    EXPECT_EQ(player.midiClock().numberOfPulses(), 0);
}

TEST(SequencePlayer, SeekingAppliesTempoAndMarkersButNeverBurstsSkippedNotes) {
    ManualClock clock;
    BSequencePlayer player(clock);
    Recorder r;
    player.setNoteHandler(&r);
    player.setTempoHandler(&r);
    player.setSequence(smallSequence());
    player.restart();
    // The seek replays the tempo event at 0 and the marker at 150. The notes at 0, 0 and 96 are
    // skipped, not sounded late.
    player.seek(180);
    EXPECT_EQ(r.kinds, (std::vector<int>{1, 1})); // tempo at 0, marker at 150; no notes
    EXPECT_EQ(player.midiClock().numberOfPulses(), 180);
    player.midiClock().setPulses(200);
    player.update();
    EXPECT_EQ(r.seen.back(), 200);
    EXPECT_EQ(r.kinds.back(), 0);
    // Only the note at 200 was delivered as a note.
    EXPECT_EQ(std::count(r.kinds.begin(), r.kinds.end(), 0), 1);
}

// ---- voices ----

/// A voice that notes the frame each event reached it at (and renders a real synth beneath).
class RecordingNode : public AudioNode {
public:
    struct Event {
        std::int64_t frame;
        AudioEvent::Type type;
        int key;
    };
    explicit RecordingNode(VoiceDef def, std::shared_ptr<AudioNode> inner = nullptr)
        : def(std::move(def)), inner_(std::move(inner)) {}
    void render(float* l, float* r, int frames) override {
        if (inner_) {
            inner_->render(l, r, frames);
        }
        // frame_ counts rendered frames, so each event is stamped with the frame at which the next
        // render block starts.
        frame_ += frames;
    }
    void handle(const AudioEvent& e) override {
        events.push_back({frame_, e.type, e.key});
        if (inner_) {
            inner_->handle(e);
        }
    }
    VoiceDef def;
    std::vector<Event> events;

private:
    std::shared_ptr<AudioNode> inner_;
    std::int64_t frame_ = 0;
};

struct VoiceLab {
    // The offline engine's frame 0 is media time 1000, matching the ManualClock(1000.0) in the
    // tests below.
    std::shared_ptr<AudioEngine> engine = AudioEngine::offline(1000.0);
    std::vector<std::shared_ptr<RecordingNode>> nodes;
    bool realSynth = false;
    AudioManager::LoadVoice loader() {
        // Every voice the manager loads is kept in nodes, in load order. With realSynth, each
        // wraps a SoundFont voice from kBank.
        return [this](const VoiceDef& def) -> std::shared_ptr<AudioNode> {
            std::shared_ptr<AudioNode> inner;
            if (realSynth) {
                inner = AudioManager::soundFontVoices([] { return std::string(kBank); })(def);
            }
            nodes.push_back(std::make_shared<RecordingNode>(def, inner));
            return nodes.back();
        };
    }
};

std::shared_ptr<BSequence> programSequence() {
    auto s = std::make_shared<BSequence>(4);
    // Program 25 on channel 0, program 0 on channel 1, program 40 on channel 10 (status 0xC9), and
    // program 25 again on channel 2.
    s->sequenceArray = {std::make_shared<BChannelEvent>(0, 0xC0, 25, 0),
                        std::make_shared<BChannelEvent>(0, 0xC1, 0, 0),
                        std::make_shared<BChannelEvent>(0, 0xC9, 40, 0),
                        std::make_shared<BChannelEvent>(0, 0xC2, 25, 0)};
    return s;
}

TEST(MidiVoices, OneVoicePerProgramDrumsOnTheKitAndSharedPrograms) {
    VoiceLab lab;
    AudioManager voices(lab.engine, lab.loader());
    voices.setup();
    voices.configureForGeneralMidi("GM", *programSequence());
    voices.enablePercussion("GM", 0, 1.0f);
    voices.addDefaultVoice("GM", 0, 1.0f);
    voices.startAudioGraph();
    std::vector<std::tuple<std::string, int, int>> defs;
    for (const auto& d : voices.voiceDefs()) {
        defs.emplace_back(d.name, d.patch, d.bank);
    }
    // Program 0 on channel 1 and the default share one piano; channel 2 shares channel 0's
    // guitar; channel 10 has no voice of its own but the kit.
    EXPECT_EQ(defs, (std::vector<std::tuple<std::string, int, int>>{
                        {"c0", 25, 0}, {"c1", 0, 0}, {"percussion", 0, 128}}));
    BMidiNote note(0);
    for (auto [channel, expected] : std::vector<std::pair<int, std::string>>{
             {0, "c0"}, {1, "c1"}, {2, "c0"}, {9, "percussion"}, {5, "c1"}}) {
        note.channel = channel;
        note.channelString = "c" + std::to_string(channel);
        note.trackString = "t0";
        EXPECT_EQ(voices.getSamplerForNote(note), voices.voiceNamed(expected)) << channel;
    }
    EXPECT_EQ(voices.voiceNamed("default"), voices.voiceNamed("c1"));
}

TEST(MidiVoices, TransposesPitchedNotesOnlyAndEndsTheNoteThatSounds) {
    VoiceLab lab;
    ManualClock clock(1000.0);
    BMidiClock midiClock(clock);
    AudioManager voices(lab.engine, lab.loader());
    voices.setup();
    voices.configureForGeneralMidi("GM", *programSequence());
    voices.enablePercussion("GM", 0, 1.0f);
    voices.addDefaultVoice("GM", 0, 1.0f);
    voices.startAudioGraph();
    // At -2, the channel-3 note 60 (default voice, c1) sounds as 58. The drum note 38 is left
    // alone, and note 1 would become -1.
    voices.setNoteModifier(-2);
    auto make = [&](int channel, int key, std::int64_t end) {
        auto n = std::make_shared<BMidiNote>(0);
        n->channel = channel;
        n->note = key;
        n->velocity = 90;
        n->duration = end;
        n->channelString = "c" + std::to_string(channel);
        n->sampler.store(voices.getSamplerForNote(*n));
        return n;
    };
    voices.queueNoteForPlay(make(3, 60, 200), 1000.0);
    voices.queueNoteForPlay(make(9, 38, 200), 1000.0);
    voices.queueNoteForPlay(make(3, 1, 200), 1000.0); // below 0 once transposed: dropped
    // Only the two notes in range start.
    voices.update(0, midiClock);
    EXPECT_EQ(voices.playingCount(), 2u);
    voices.setNoteModifier(0); // changing it later must not change the note-offs
    voices.update(150, midiClock);
    EXPECT_EQ(voices.playingCount(), 2u);
    // A note ends once the pulse plus one reaches its end. It ends at the pitch it started with,
    // 58, even though the modifier is now 0.
    voices.update(199, midiClock); // 199 + 1 >= 200
    EXPECT_EQ(voices.playingCount(), 0u);
    lab.engine->renderOffline(2.0);
    std::map<std::string, std::vector<std::pair<AudioEvent::Type, int>>> got;
    for (const auto& node : lab.nodes) {
        for (const auto& e : node->events) {
            got[node->def.name].emplace_back(e.type, e.key);
        }
    }
    using T = AudioEvent::Type;
    EXPECT_EQ(got["c1"], (std::vector<std::pair<T, int>>{{T::NoteOn, 58}, {T::NoteOff, 58}}));
    EXPECT_EQ(got["percussion"],
              (std::vector<std::pair<T, int>>{{T::NoteOn, 38}, {T::NoteOff, 38}}));
}

TEST(MidiVoices, AFlushDropsQueuedAndScheduledNotesAndANewSetupDetachesTheOldVoices) {
    VoiceLab lab;
    ManualClock clock(1000.0);
    BMidiClock midiClock(clock);
    AudioManager voices(lab.engine, lab.loader());
    voices.addDefaultVoice("GM", 0, 1.0f);
    voices.startAudioGraph();
    auto n = std::make_shared<BMidiNote>(0);
    n->note = 60;
    n->velocity = 80;
    n->duration = 1000;
    n->sampler.store(0);
    // Queued half a second ahead. update moves it into the scheduled set, and the second call
    // leaves a copy in the queue. The flush must drop both.
    voices.queueNoteForPlay(n, 1000.5); // scheduled half a second ahead
    voices.update(0, midiClock);
    voices.queueNoteForPlay(n, 1000.5);
    voices.flushAudio();
    EXPECT_EQ(voices.playingCount(), 0u);
    EXPECT_EQ(voices.queuedCount(), 0u);
    // One second of render runs past the scheduled time, so a surviving note would show a NoteOn.
    lab.engine->renderOffline(1.0);
    ASSERT_EQ(lab.nodes.size(), 1u);
    for (const auto& e : lab.nodes[0]->events) {
        EXPECT_NE(e.type, AudioEvent::Type::NoteOn); // the scheduled note never started
    }
    // Rebuilding creates a second voice. The old one is now held only by lab.nodes.
    voices.setup();
    voices.addDefaultVoice("GM", 0, 1.0f);
    voices.startAudioGraph();
    lab.engine->renderOffline(0.1);
    EXPECT_EQ(lab.nodes.size(), 2u);
    EXPECT_EQ(lab.nodes[0].use_count(), 1); // the engine let go of the old voice
}

// ---- offline renders through the jam path ----

struct Render {
    ManualClock clock{1000.0};
    // Both queues run only when runPending is called, which makes the interleaving of ticks,
    // renders and listener calls the same on every run.
    ManualMainQueue tick{clock};
    ManualMainQueue main{clock};
    VoiceLab lab;
    std::shared_ptr<ImproviserPlayer> player;
    std::vector<float> audio;
    double startTime = 0;

    explicit Render(bool realSynth) {
        lab.realSynth = realSynth;
        player = ImproviserPlayer::create(clock, tick, main,
                                          std::make_unique<AudioManager>(lab.engine, lab.loader()));
    }
    void load(std::shared_ptr<BSequence> s) {
        player->setSequence(std::move(s));
        // Runs the setSequence task, so voices and samplers exist before playback.
        tick.runPending();
    }
    void play(double seconds) {
        player->play();
        // startTime is taken at the moment startPlaying runs, which is the zero that noteOns
        // measures from.
        startTime = clock.now();
        tick.runPending();
        constexpr int kFrame = AudioEngine::kSampleRate / 60; // frames of one display frame
        // Each step advances the clock one display frame, posts the tick and runs it, renders that
        // many frames, and then delivers the listener calls.
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            clock.advance(static_cast<double>(kFrame) / AudioEngine::kSampleRate);
            player->tick();
            tick.runPending();
            std::vector<float> out(static_cast<std::size_t>(kFrame) * 2);
            lab.engine->renderOffline(out.data(), kFrame);
            audio.insert(audio.end(), out.begin(), out.end());
            main.runPending();
        }
    }
    /// (seconds after the start of playback, key) of every note-on per voice name.
    std::map<std::string, std::vector<std::pair<double, int>>> noteOns() const {
        std::map<std::string, std::vector<std::pair<double, int>>> out;
        for (const auto& node : lab.nodes) {
            for (const auto& e : node->events) {
                if (e.type == AudioEvent::Type::NoteOn) {
                    // The engine's frame 0 is media time 1000; notes sound a fixed lead after
                    // their pulse.
                    const double t = 1000.0 +
                                     static_cast<double>(e.frame) / AudioEngine::kSampleRate -
                                     startTime - AudioManager::kScheduleLead;
                    out[node->def.name].emplace_back(t, e.key);
                }
            }
        }
        return out;
    }
    /// What the tempo map says: (seconds, key) per voice for the notes starting before `until`.
    std::map<std::string, std::vector<std::pair<double, int>>> expected(double until,
                                                                        int modifier) const {
        std::map<std::string, std::vector<std::pair<double, int>>> out;
        const auto& s = *player->sequence();
        for (const auto& e : s.sequenceArray) {
            if (e->eventType != BMidiEvent::Note) {
                continue;
            }
            const auto& n = static_cast<const BMidiNote&>(*e);
            const double t = s.secondsAtTick(n.startTime);
            if (t < until && s.checkTrack(n.track)) {
                // The note's sampler index is the voice's position in lab.nodes, because voices
                // are recorded in load order.
                const int voice = n.sampler.load();
                // Drums are expected at their written key. Every other note is shifted by the
                // modifier.
                out[lab.nodes[static_cast<std::size_t>(voice)]->def.name].emplace_back(
                    t, n.isDrum() ? n.note : n.note + modifier);
            }
        }
        return out;
    }
};

std::shared_ptr<BSequence> shippedPiece(const std::string& name) {
    BMidiManager reader(nullptr, {});
    std::string error;
    auto s =
        reader.processMidiFile(std::string(VELTANO_IMPROVISER_DIR) + "/" + name + ".fli", &error);
    // A failed read is reported here, and the null sequence makes the calling test fail when it is
    // loaded.
    EXPECT_TRUE(s) << error;
    return s;
}

void expectSameTimes(const std::map<std::string, std::vector<std::pair<double, int>>>& got,
                     const std::map<std::string, std::vector<std::pair<double, int>>>& want,
                     double* worst) {
    // Both maps must name the same voices. Notes are sorted per voice so equal start times may
    // arrive in any order. Keys must match exactly and times within 1 ms, while worst keeps the
    // largest error.
    ASSERT_EQ(got.size(), want.size());
    for (const auto& [voice, notes] : want) {
        auto a = got.at(voice);
        auto b = notes;
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        ASSERT_EQ(a.size(), b.size()) << voice;
        for (std::size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(a[i].second, b[i].second) << voice << " note " << i;
            EXPECT_NEAR(a[i].first, b[i].first, 0.001) << voice << " note " << i;
            *worst = std::max(*worst, std::abs(a[i].first - b[i].first));
        }
    }
}

TEST(JamRender, AShippedPieceSoundsOnTheTempoMapTransposedWithoutItsDrums) {
    if (!SoundFontNode::isSoundFont(kBank)) {
        GTEST_SKIP() << "no General MIDI bank at " << kBank;
    }
    Render r(true);
    r.load(shippedPiece("Jazz ii-V-I in Bb"));
    // The modifier's flush task runs before play, so the whole render is transposed by 5.
    r.player->setNoteModifier(5);
    r.tick.runPending();
    r.play(4.0);
    double worst = 0;
    // Notes dispatched in the last frame may still wait for their lead: compare what had time.
    expectSameTimes(r.noteOns(), r.expected(4.0 - 1.0 / 60 - AudioManager::kScheduleLead, 5),
                    &worst);
    std::printf("worst timing error %.3f ms\n", worst * 1000);
    float peak = 0;
    for (float v : r.audio) {
        peak = std::max(peak, std::abs(v));
    }
    // A peak above 0.05 shows the SoundFont voices produced sound, not just recorded events.
    EXPECT_GT(peak, 0.05f); // the General MIDI voices really sound
    EXPECT_FALSE(r.noteOns()["percussion"].empty());
}

TEST(JamRender, EveryShippedPieceIsAsLoudAsAStrum) {
    if (!SoundFontNode::isSoundFont(kBank)) {
        GTEST_SKIP() << "no General MIDI bank at " << kBank;
    }
    // A strummed chord peaks between -8 and -4.5 dBFS on every instrument sound; a piece played
    // along with must sit in the same place, and the pieces within 3 dB of each other.
    const char* pieces[] = {"Blues in A",        "Pop I-V-vi-IV in C", "Minor Ballad in D",
                            "Jazz ii-V-I in Bb", "Waltz in G",         "Reggae in D",
                            "Folk Tune in F",    "Dorian Vamp in E"};
    for (const char* name : pieces) {
        // Each piece gets a fresh engine and player, so one piece's voices do not add to another's
        // peak.
        Render r(true);
        r.load(shippedPiece(name));
        r.play(16.0);
        float peak = 0;
        for (float v : r.audio) {
            peak = std::max(peak, std::abs(v));
        }
        // The floor of 1e-9 keeps a silent render from taking the log of 0. It reads as about -180
        // dBFS and fails the bounds.
        const double dbfs = 20 * std::log10(std::max(peak, 1e-9f));
        std::printf("%-20s peak %6.1f dBFS\n", name, dbfs);
        EXPECT_GE(dbfs, -8.0) << name;
        EXPECT_LE(dbfs, -5.0) << name;
    }
}

TEST(JamRender, TempoChangesAreFollowedToTheMillisecond) {
    // 480 per quarter: 120 bpm, 75 bpm from tick 1920, 200 bpm from 2880; a note every eighth.
    SmfData body = at(0, tempo(500000));
    for (int i = 0; i < 16; ++i) {
        if (i == 4) {
            body = body + at(0, tempo(800000));
        }
        if (i == 6) {
            body = body + at(0, tempo(300000));
        }
        body = body + at(0, {0x90, static_cast<std::uint8_t>(60 + i), 90}) +
               at(240, {0x80, static_cast<std::uint8_t>(60 + i), 0});
    }
    body = body + at(0, endOfTrack());
    BMidiManager reader(nullptr, {});
    auto s = reader.sequenceFromBytes(str(header(0, 1, 480) + track(body)), "x", false, nullptr);
    ASSERT_TRUE(s);
    // No SoundFont is needed: timing is judged from the recorded events alone.
    Render r(false);
    r.load(s);
    r.play(5.0);
    double worst = 0;
    // The cutoff of 10 s takes every note in the file. Every note must therefore have sounded
    // within the 5 s played.
    expectSameTimes(r.noteOns(), r.expected(10.0, 0), &worst);
    std::printf("worst timing error with tempo changes %.3f ms\n", worst * 1000);
}

TEST(JamRender, ALoopRepeatsItsMeasures) {
    Render r(false);
    r.load(shippedPiece("Waltz in G")); // 3/4 at 144 bpm: a measure is 1.25 s
    const auto total = static_cast<double>(r.player->totalLength());
    const double measures = total / static_cast<double>(r.player->pulsesPerMeasure());
    // Shares of two and four measures give loopStart = 2 measures and loopEnd = 4 measures, which
    // are measures 3 and 4 counted from 1.
    r.player->setLoop(2.0 / measures, 4.0 / measures); // measures 3 and 4
    r.player->setRepeat(true);
    EXPECT_EQ(r.player->loopStart(), 2 * r.player->pulsesPerMeasure());
    r.play(7.0); // two measures last 2.5 s: the loop runs twice and starts a third time
    const auto got = r.noteOns()["percussion"];
    ASSERT_FALSE(got.empty());
    // The kick starts every measure: at 0, 1.25, 2.5 (measure 3 again), 3.75 ... after the jumps.
    int kicks = 0;
    for (const auto& [t, key] : got) {
        // Key 36 is the kick. A loop of 2.5 s played for 7 s covers about 5.6 measures, so at
        // least 5 kicks are expected.
        kicks += key == 36;
        EXPECT_LT(t, 7.0);
    }
    EXPECT_GE(kicks, 5);
    // Because repeat is on, reaching the loop end seeks back rather than stopping.
    EXPECT_TRUE(r.player->playing());
    // Starting at the loop start means no notes from the skipped measures sound before it.
    EXPECT_NEAR(got.front().first, 0.0, 0.001); // the loop's first beat, not a burst before it
}

TEST(JamPlayerThreads, TheMainThreadAndTheTickQueueShareOnlyWhatIsSafe) {
    // The tick queue is a real thread here, as in the application; the main thread plays,
    // seeks, loops, changes tempo and key and switches tracks while the ticks run and the
    // engine renders. ThreadSanitizer watches this suite.
    auto engine = AudioEngine::offline(1000.0);
    auto tick = WorkerQueue::serial("tick");
    ManualClock mainClock;
    ManualMainQueue main(mainClock);
    VoiceLab lab;
    lab.engine = engine;
    // The engine's own clock drives the player, so ticks on the worker thread race with the
    // renders on this one.
    auto player = ImproviserPlayer::create(engine->clock(), *tick, main,
                                           std::make_unique<AudioManager>(engine, lab.loader()));
    auto listener = std::make_shared<ImproviserPlayer::Listener>();
    int positions = 0;
    listener->position = [&positions](int, int, double, double) { ++positions; };
    player->setListener(listener);
    auto sequence = shippedPiece("Reggae in D");
    player->setSequence(sequence);
    player->play();
    std::vector<float> out(2 * AudioEngine::kSampleRate / 60);
    for (int frame = 0; frame < 240; ++frame) {
        engine->renderOffline(out.data(), AudioEngine::kSampleRate / 60);
        player->tick();
        // The same set of changes runs every 40 frames, six times in 240 frames.
        switch (frame % 40) {
        case 5:
            player->forward();
            break;
        case 10:
            player->setTempoFactor(0.8);
            break;
        case 15:
            // frame % 3 - 1 gives -1, 0 or 1 as the frame cycles.
            player->setNoteModifier(frame % 3 - 1);
            break;
        case 20:
            player->setLoop(0.25, 0.5);
            player->setRepeat(true);
            break;
        case 25:
            // Track selection changes from the main thread while the tick queue calls checkTrack.
            sequence->deselectRow(1);
            break;
        case 30:
            player->playPause();
            break;
        case 32:
            // Resumes the pause from two frames earlier.
            player->playPause();
            break;
        case 35:
            sequence->selectRow(1);
            player->rewind();
            break;
        default:
            break;
        }
        main.runPending();
        (void)player->position();
        (void)player->durationSeconds();
    }
    player->stop();
    // drain waits for the stop task, so the voice counts below are final. runPending then delivers
    // the stopped call and the last position calls.
    player->drain();
    main.runPending();
    EXPECT_FALSE(player->playing());
    EXPECT_GT(positions, 0);
    EXPECT_EQ(player->voices().playingCount(), 0u);
    EXPECT_EQ(player->voices().queuedCount(), 0u);
}

} // namespace
} // namespace veltano
