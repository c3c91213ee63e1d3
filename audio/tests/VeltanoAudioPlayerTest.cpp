// The note player's rules: gains and programs by sound identity, the HiHat fallback, when its
// sampler is made, what the fretboard is told and when, and the MIDI echo's bytes and timing.

#include "SoundTestKit.h"

#include "midi/MIDI.h"
#include "platform/FakeMidiPorts.h"

namespace veltano::test {
namespace {

// Records each feedback call with the time of the clock it is given. The tests pass the context's
// manual clock, which OfflineSound::render moves to the engine time after each chunk (10 ms by
// default) before running the queues, so recorded times fall on chunk ends.
struct RecordingFretboard : FretboardFeedback {
    struct Call {
        std::string what;
        int value;
        double time; // s
    };
    explicit RecordingFretboard(const MediaClock& c) : clock(c) {}
    void strumString(int string) override { calls.push_back({"strum", string, clock.now()}); }
    void playKeyboardNote(int note, double seconds) override {
        calls.push_back({"key", note, clock.now()});
        // Only the duration of the last keyboard note is kept.
        keySeconds = seconds;
    }
    void flashButton(ButtonHandle* button) override {
        calls.push_back({"flash", 0, clock.now()});
        // Only the last button is kept, and it is compared only by address.
        flashed = button;
    }
    // Held by reference, so the clock must outlive the recorder.
    const MediaClock& clock;
    std::vector<Call> calls;
    double keySeconds = 0;
    ButtonHandle* flashed = nullptr;
};

// Each identifier maps to a sound ID and a default gain: the bass sounds get 0.8 and the others
// 0.5, and "Overdrive" plays the "Electric" sound ID. A newly made player reports stillPlaying()
// as true.
TEST(VeltanoAudioPlayerRules, IdentityChoosesGainAndProgram) {
    OfflineSound s;
    const struct {
        const char* identifier;
        const char* soundID;
        float gain;
    } rows[] = {{"Ukulele", "Ukulele", 0.5f},
                {"Bass", "Bass", 0.8f},
                {"Fretless Bass", "Fretless Bass", 0.8f},
                {"Overdrive", "Electric", 0.5f},
                {"Overdrive Bass", "Overdrive Bass", 0.8f}};
    for (const auto& row : rows) {
        VeltanoAudioPlayer p(row.identifier, s.context);
        EXPECT_EQ(p.soundID(), row.soundID) << row.identifier;
        EXPECT_FLOAT_EQ(p.defaultGain(), row.gain) << row.identifier;
        EXPECT_TRUE(p.stillPlaying());
    }
}

// Numbers above 128 and below 0 go to the context as the "HiHat" sound without making a sampler.
TEST(VeltanoAudioPlayerRules, NumbersBeyond128PlayTheHiHat) {
    OfflineSound s;
    auto p = std::make_shared<VeltanoAudioPlayer>("Ukulele", s.context);
    p->playSoundByNote(129);
    p->playSoundByNote(-1);
    EXPECT_EQ(s.context->sounds, (std::vector<std::string>{"HiHat", "HiHat"}));
    EXPECT_EQ(p->existingPlayer(), nullptr);
    // 128 still goes to the sampler: no third HiHat is recorded, and a sampler now exists.
    p->playSoundByNote(128);
    EXPECT_EQ(s.context->sounds.size(), 2u);
    EXPECT_NE(p->existingPlayer(), nullptr);
}

// allNotesOff() does not make a sampler; player() does. The sampler reads the settings when it is
// made: reverb 0.3 becomes 30, distortion 1.0 becomes 20, and the reference of 445 Hz is passed as
// it is.
TEST(VeltanoAudioPlayerRules, SamplerIsMadeOnFirstUseWithTheSettingsOfThatMoment) {
    OfflineSound s;
    auto p = std::make_shared<VeltanoAudioPlayer>("Ukulele", s.context);
    p->allNotesOff();
    EXPECT_EQ(p->existingPlayer(), nullptr);
    s.context->reverb = 0.3f;
    s.context->distortion = 1.0f;
    s.context->reference = 445;
    auto first = p->player();
    EXPECT_FLOAT_EQ(first->reverbValue(), 30.0f);
    EXPECT_FLOAT_EQ(first->distortionValue(), 20.0f);
    EXPECT_FLOAT_EQ(first->referenceFrequency(), 445.0f);
    // A second call returns the same sampler, so the settings are read only once.
    EXPECT_EQ(p->player(), first);
    // After clearPlayers(), the next note makes a new sampler from the current settings: reverb
    // 0.6 gives 60.
    p->clearPlayers();
    EXPECT_FALSE(p->stillPlaying());
    EXPECT_EQ(p->existingPlayer(), nullptr);
    s.context->reverb = 0.6f;
    p->playSoundByNote(60);
    EXPECT_FLOAT_EQ(p->existingPlayer()->reverbValue(), 60.0f);
}

// A bank path in the store replaces the default bank. With a missing file, the sampler's engine is
// not running, the status has text, and 0.1 s of render is exactly silent.
TEST(VeltanoAudioPlayerRules, BankFileSettingReplacesTheDefaultBank) {
    OfflineSound s;
    s.context->store_.setString(VeltanoAudioPlayer::kSoundBankFileKey, "/nonexistent/Other.sf2");
    auto p = std::make_shared<VeltanoAudioPlayer>("Ukulele", s.context);
    p->playSoundByNote(69);
    EXPECT_EQ(s.system->bankPath(), "/nonexistent/Other.sf2");
    EXPECT_FALSE(p->player()->isEngineRunning());
    EXPECT_FALSE(s.system->bankStatus().empty());
    EXPECT_EQ(rms(leftOf(s.render(0.1))), 0.0);
    // The key is emptied before clearPlayers(), so the sampler made by the next note plays audibly
    // (RMS above 0.001 over 0.2 s).
    s.context->store_.setString(VeltanoAudioPlayer::kSoundBankFileKey, "");
    p->clearPlayers();
    p->playSoundByNote(69);
    EXPECT_GT(rms(leftOf(s.render(0.2))), 0.001);
}

TEST(VeltanoAudioPlayerRules, ScheduledNotesShowOnTheFretboardWhenTheySound) {
    OfflineSound s;
    RecordingFretboard board(s.context->clock);
    auto p = std::make_shared<VeltanoAudioPlayer>("Ukulele", s.context);
    const double start = s.now();
    for (int i = 0; i < 4; ++i) {
        // The second argument is a delay in ms, so i * 100 puts the notes 0.1 s apart.
        p->scheduleNotetoBePlayed(ScheduledNote{60 + i, i, &board, nullptr}, i * 100);
    }
    s.render(0.25);
    p->stopAllNotes(); // strings 3 and 4 were still pending
    p->scheduleNotetoBePlayed(ScheduledNote{72, 0, &board, reinterpret_cast<ButtonHandle*>(&board)},
                              50);
    s.render(0.5);
    // Three strums from the first round, then one strum and one flash for the note scheduled after
    // the stop.
    ASSERT_EQ(board.calls.size(), 5u);
    const double expected[] = {0.0, 0.1, 0.2, 0.3}; // s after the start
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(board.calls[static_cast<std::size_t>(i)].what, "strum");
        EXPECT_EQ(board.calls[static_cast<std::size_t>(i)].value, i);
        // 0.011 allows for one 10 ms render chunk plus a little margin.
        EXPECT_NEAR(board.calls[static_cast<std::size_t>(i)].time - start, expected[i], 0.011);
    }
    // The note scheduled after the stop, with its button.
    EXPECT_EQ(board.calls[3].what, "strum");
    EXPECT_EQ(board.calls[4].what, "flash");
    // The render stopped 0.25 s after start, and the note was scheduled 50 ms after that, so it
    // sounds at 0.30 s.
    EXPECT_NEAR(board.calls[3].time - start, 0.25 + 0.05, 0.011);
    // When the instrument is "Piano", an immediate note reaches playKeyboardNote with its MIDI
    // number and a 0.4 s length instead of a strum.
    s.context->instrument = "Piano";
    p->playNote(ScheduledNote{64, 2, &board, nullptr});
    s.render(0.02);
    EXPECT_EQ(board.calls.back().what, "key");
    EXPECT_EQ(board.calls.back().value, 64);
    EXPECT_DOUBLE_EQ(board.keySeconds, 0.4);
}

// For a note with a button, the flash comes after its strum. A note with no fretboard makes no
// call, even when it is due at the same moment.
TEST(VeltanoAudioPlayerRules, FlashesTheButtonOfAScheduledNote) {
    OfflineSound s;
    RecordingFretboard board(s.context->clock);
    auto p = std::make_shared<VeltanoAudioPlayer>("Ukulele", s.context);
    p->scheduleNotetoBePlayed(ScheduledNote{72, 3, &board, reinterpret_cast<ButtonHandle*>(&board)},
                              0);
    p->scheduleNotetoBePlayed(ScheduledNote{74, 1, nullptr, nullptr},
                              0); // no fretboard: sound only
    s.render(0.05);
    ASSERT_EQ(board.calls.size(), 2u);
    EXPECT_EQ(board.calls[0].what, "strum");
    EXPECT_EQ(board.calls[0].value, 3);
    EXPECT_EQ(board.calls[1].what, "flash");
}

TEST(VeltanoAudioPlayerRules, NotesReachTheirFretboardWithTheirButtonUnopened) {
    OfflineSound s;
    RecordingFretboard board(s.context->clock);
    // Any address will do: the player only hands the handle back.
    int place = 0;
    auto* button = reinterpret_cast<ButtonHandle*>(&place);
    auto p = std::make_shared<VeltanoAudioPlayer>("Ukulele", s.context);
    p->scheduleNotetoBePlayed(ScheduledNote{60, 1, nullptr, button}, 0);
    s.render(0.02);
    EXPECT_TRUE(board.calls.empty()); // no fretboard: sound only
    // The immediate note (string 3) is recorded before the note scheduled 10 ms later (string 2).
    // That note's flash then hands back the very pointer it was given.
    p->scheduleNotetoBePlayed(ScheduledNote{62, 2, &board, button}, 10);
    p->playNote(ScheduledNote{64, 3, &board, nullptr});
    s.render(0.05);
    ASSERT_EQ(board.calls.size(), 3u);
    EXPECT_EQ(board.calls[0].value, 3);
    EXPECT_EQ(board.calls[1].value, 2);
    EXPECT_EQ(board.calls[2].what, "flash");
    EXPECT_EQ(board.flashed, button);
}

// The note-on and note-off messages expected for a given channel and note.
struct MidiEchoCase {
    int channel;
    int note;
    std::vector<std::uint8_t> on, off;
};

TEST(VeltanoAudioPlayerMidi, EchoSendsNoteOnAndNoteOff400msLater) {
    const MidiEchoCase rows[] = {
        {10, 60, {0x99, 0x3C, 0x40}, {0x89, 0x3C, 0x40}},
        {1, 69, {0x90, 0x45, 0x40}, {0x80, 0x45, 0x40}},
        {16, 0, {0x9F, 0x00, 0x40}, {0x8F, 0x00, 0x40}},
    };
    for (const auto& row : rows) {
        OfflineSound s;
        // The fake ports read the context clock, so each send carries the manual time. The raw
        // pointer is taken before ownership moves into MIDI.
        auto ports =
            std::make_unique<FakeMidiPorts>(s.context->clock, std::vector<std::string>{"A", "B"});
        auto* fake = ports.get();
        s.context->midiConnection = std::make_shared<MIDI>(std::move(ports));
        s.context->midiOn = true;
        s.context->channel = row.channel;
        auto p = std::make_shared<VeltanoAudioPlayer>("Piano", s.context);
        const double t0 = s.context->clock.now();
        // The note-on is only queued on playQueue: it goes out when that queue runs, once to each
        // of the two destinations.
        p->playNoteToMidi(row.note);
        s.context->playQueue.runPending();
        s.context->channel = 3; // a change after the note-on does not move its note-off
        // At 0.399 s only the two note-ons have gone out. One more ms reaches 0.4 s and sends both
        // note-offs.
        s.context->clock.advance(0.399);
        s.context->playQueue.runPending();
        ASSERT_EQ(fake->sent().size(), 2u);
        s.context->clock.advance(0.001);
        s.context->playQueue.runPending();
        const auto sent = fake->sent();
        ASSERT_EQ(sent.size(), 4u);
        EXPECT_EQ(sent[0].bytes, row.on);
        EXPECT_EQ(sent[0].destination, "A");
        EXPECT_EQ(sent[1].destination, "B");
        EXPECT_DOUBLE_EQ(sent[0].time, t0);
        EXPECT_EQ(sent[2].bytes, row.off);
        EXPECT_NEAR(sent[2].time - t0, 0.4, 1e-9);
    }
}

// With MIDI off, note 60 sends nothing. With MIDI on, 128 and -1 are out of range here, although
// playSoundByNote accepts 128. Advancing 1 s shows that no note-off comes later either.
TEST(VeltanoAudioPlayerMidi, NothingGoesOutWithMidiOffOrForNotesOutOfRange) {
    OfflineSound s;
    auto fake = std::make_shared<FakeMidiConnection>();
    s.context->midiConnection = fake;
    auto p = std::make_shared<VeltanoAudioPlayer>("Piano", s.context);
    p->playNoteToMidi(60);
    s.context->midiOn = true;
    p->playNoteToMidi(128);
    p->playNoteToMidi(-1);
    s.context->clock.advance(1.0);
    s.context->playQueue.runPending();
    EXPECT_TRUE(fake->sent.empty());
}

} // namespace
} // namespace veltano::test
