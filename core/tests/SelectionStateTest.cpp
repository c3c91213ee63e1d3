// The shared selection: current instruments with their fall-backs, the flat rule, chord and scale
// type rules, engines and players per instrument, the display tick and play-note pulse, the
// Fretlight switch and MIDI.

#include "SharedDataFixture.h"
#include "core/NotificationNames.h"

using namespace veltano;
using namespace veltano::test;

using SelectionState = SharedDataFixture;

TEST_F(SelectionState, StoredInstrumentsMissingFromTheTableFallBackToFirstAndLast) {
    auto& inst = *tables["Instruments"].dictPtr();
    inst.remove("Electric Guitar");
    {
        VeltanoSharedData& s = start();
        s.settings().setCurrentInstrument2("Harp");
    }
    VeltanoSharedData& s = start();
    // With Electric Guitar gone from the table, the stored first instrument resolves to Ukulele
    // and the stored Harp to Piano, while the stored setting itself is left untouched.
    EXPECT_EQ(s.currentInstrument(), "Ukulele");
    EXPECT_EQ(s.currentInstrument2(), "Piano");
    EXPECT_EQ(s.settings().currentInstrument(), "Electric Guitar"); // not written back
    // A name missing from the table is refused and the current instrument stays.
    s.setCurrentInstrument("Harp");
    EXPECT_EQ(s.currentInstrument(), "Ukulele");
    s.setCurrentInstrument("Acoustic Guitar");
    // Switching to a table instrument moves the engine along with it, and the string count follows
    // that record: six.
    EXPECT_EQ(s.instrumentModel()->currentInstrument(), "Acoustic Guitar");
    EXPECT_EQ(s.numberOfStrings(), 6);
}

TEST_F(SelectionState, FlatRuleFollowsKeyAndMinorness) {
    VeltanoSharedData& s = start();
    struct Case {
        const char* key;
        bool major, minor;
    };
    // In major, B♭, F and C count as flat; in minor, G, D and A also do; E and F♯ never do.
    const Case cases[] = {{"B♭", true, true},  {"F", true, true},   {"C", true, true},
                          {"G", false, true},  {"D", false, true},  {"A", false, true},
                          {"E", false, false}, {"F♯", false, false}};
    for (const auto& c : cases) {
        // checkKeyIsFlat takes only a key, so minorness is set on the object before each check.
        s.setIsCurrentlyMinor(false);
        EXPECT_EQ(s.checkKeyIsFlat(c.key), c.major) << c.key;
        s.setIsCurrentlyMinor(true);
        EXPECT_EQ(s.checkKeyIsFlat(c.key), c.minor) << c.key;
    }
}

TEST_F(SelectionState, ChordAndScaleTypesDriveMinornessAndTheStoredScale) {
    VeltanoSharedData& s = start();
    s.setCurrentKey("D");
    EXPECT_FALSE(s.currentKeyIsFlat());
    // Minor 7th makes the selection minor, sets the scale type to Minor and stores Minor as the
    // scale setting.
    s.setChordType("Minor 7th");
    EXPECT_TRUE(s.isCurrentlyMinor());
    EXPECT_EQ(s.scaleType(), "Minor");
    // D turns flat once minor, matching the D row of the flat rule.
    EXPECT_TRUE(s.currentKeyIsFlat());
    EXPECT_EQ(s.settings().currentScale(), "Minor");

    s.setChordType("7th"); // neither: the stored setting stays
    EXPECT_FALSE(s.isCurrentlyMinor());
    EXPECT_EQ(s.settings().currentScale(), "Minor");

    s.setChordType("Major 7th");
    s.setScaleType("Blues"); // neither: chord type kept and stored as the scale setting
    EXPECT_EQ(s.chordType(), "Major 7th");
    EXPECT_FALSE(s.isCurrentlyMinor());
    EXPECT_EQ(s.settings().currentScale(), "Major 7th");

    // Harmonic Minor switches the chord type back to plain Minor and stores Minor.
    s.setScaleType("Harmonic Minor");
    EXPECT_EQ(s.chordType(), "Minor");
    EXPECT_EQ(s.settings().currentScale(), "Minor");

    s.setCurrentKey(std::nullopt); // ignored
    EXPECT_EQ(s.currentKey(), "D");
    // A fresh start still reads D, so the accepted key was written through to the settings file.
    EXPECT_EQ(start().currentKey(), "D");
}

// A chord type stored as the scale setting must still show a scale after a restart: the chord type
// comes back as Major 7th, while scaleType falls back to Major.
TEST_F(SelectionState, StoredScaleTypeThatIsNoScaleShowsMajor) {
    {
        VeltanoSharedData& s = start();
        s.setChordType("Major 7th");
        s.setScaleType("Blues"); // stores "Major 7th"
    }
    VeltanoSharedData& s = start();
    EXPECT_EQ(s.chordType(), "Major 7th");
    EXPECT_EQ(s.scaleType(), "Major");
}

TEST_F(SelectionState, PlayersAreSharedBySoundAndPianoSoundWins) {
    VeltanoSharedData& s = start();
    auto electric = s.getAudioPlayer("Electric Guitar");
    // Electric and Acoustic Guitar share the SoundIdentifier "Electric", so one player serves
    // both; the fixture records it under that id.
    EXPECT_EQ(s.getAudioPlayer("Acoustic Guitar"), electric); // same "SoundIdentifier"
    EXPECT_EQ(players.at("Electric")->identifier, "Electric");
    // Marking Ukulele for piano sound gives it the Piano player, although its own SoundIdentifier
    // is Ukulele.
    s.catalog().setPianoSound("Ukulele", true);
    s.setCurrentInstrument("Ukulele");
    EXPECT_EQ(s.audioPlayer(), players.at("Piano"));

    // Leaving an instrument through the settings silences its player.
    s.settings().setCurrentInstrument("Electric Guitar");
    // Moving the setting from Electric Guitar to Ukulele calls allNotesOff once on the Electric
    // player; setting Ukulele again changes nothing, so the Piano player is never silenced.
    s.settings().setCurrentInstrument("Ukulele");
    EXPECT_EQ(players.at("Electric")->silenced, 1);
    s.settings().setCurrentInstrument("Ukulele");
    EXPECT_EQ(players.at("Piano")->silenced, 0);

    auto engine = s.getInstrumentModel("Ukulele");
    const auto voicings = engine->chordsForNoteName("C", "Major", 0, 4);
    ASSERT_TRUE(voicings && !voicings->empty());
    // One lookup leaves exactly one entry in the engine's chord cache; clearUnused empties it and
    // calls clearPlayers on the Electric player.
    ASSERT_EQ(engine->chordArrayCacheSize(), 1u);
    s.clearUnused();
    EXPECT_EQ(players.at("Electric")->cleared, 1);
    EXPECT_EQ(engine->chordArrayCacheSize(), 0u);
}

TEST_F(SelectionState, LowestOpenNoteDropsTheUkuleleAnOctave) {
    VeltanoSharedData& s = start();
    // The ukulele's lowest table note is 60, on its second string, and the result sits an octave
    // below it; low G mode takes the first string down to 55, giving 43.
    s.setCurrentInstrument("Ukulele");
    EXPECT_EQ(s.baseNoteForCurrentInstrument(), 48); // C4 - 12
    s.settings().setLowGMode(true);
    EXPECT_EQ(s.baseNoteForCurrentInstrument(), 43); // low G3 - 12
    s.settings().setLowGMode(false);
    // No octave drop for the guitar: its lowest open note is 40 on string 0, and a modifier of -2
    // lowers it to 38.
    s.setCurrentInstrument("Electric Guitar");
    s.instrumentModel()->setStringNoteModifierForString(0, -2); // drop D
    EXPECT_EQ(s.baseNoteForCurrentInstrument(), 38);
}

TEST_F(SelectionState, AnOlderSingleRetuningAppliesOnlyWhereTheStringsMatch) {
    VeltanoSharedData& s = start();
    // A single retuning array with four values, stored without naming an instrument.
    s.settings().setAlternateTuning(Value::Array{Value(0), Value(2), Value(0), Value(0)});
    const auto uke = s.getInstrumentModel("Ukulele");
    // loadStringNoteModifiers reports whether the array was applied; the four-string ukulele takes
    // it, so string 1 is raised by 2.
    EXPECT_TRUE(uke->loadStringNoteModifiers());
    EXPECT_EQ(uke->stringNoteModifierForString(1), 2);
    const auto guitar = s.getInstrumentModel("Electric Guitar"); // six strings
    // The six-string guitar rejects the four-value array and keeps 0 on every string checked.
    EXPECT_FALSE(guitar->loadStringNoteModifiers());
    EXPECT_EQ(guitar->stringNoteModifierForString(1), 0);
}

TEST_F(SelectionState, PlayNotePulsesFollowTheIntervalAndStopWhilePaused) {
    VeltanoSharedData& s = start();
    int ticks = 0;
    std::vector<double> pulses;
    auto tickToken =
        center.addObserver(notify::kDisplayTick, [&](const Notification&) { ++ticks; });
    auto pulseToken = center.addObserver(
        notify::kPlayNote, [&](const Notification&) { pulses.push_back(clock.now()); });
    ASSERT_NE(timer, nullptr);
    EXPECT_FALSE(timer->isPaused());
    const double start = clock.now();
    // Each frame fires the timer and drains both queues before the clock moves, so every pulse
    // time is a frame boundary; 60 frames span one second, room for pulses near 0, 0.4 and 0.8.
    for (int frame = 0; frame < 60; ++frame) { // one second at 60 frames a second
        timer->fire();
        mainQueue->runPending();
        playQueue->runPending();
        clock.advance(1.0 / 60);
    }
    EXPECT_GE(ticks, 60);
    ASSERT_EQ(pulses.size(), 3u);
    EXPECT_NEAR(pulses[0], start, 1e-9);
    // The gap tolerance is one frame because pulses can only land on frame boundaries.
    EXPECT_NEAR(pulses[1] - pulses[0], 0.4, 1.0 / 60 + 1e-9);
    EXPECT_NEAR(pulses[2] - pulses[1], 0.4, 1.0 / 60 + 1e-9);

    s.pauseDisplayLink(true);
    const std::size_t before = pulses.size();
    // While paused the timer keeps firing and the play queue keeps advancing, yet no pulse is
    // added.
    for (int frame = 0; frame < 60; ++frame) {
        timer->fire();
        playQueue->advance(1.0 / 60);
    }
    EXPECT_EQ(pulses.size(), before);
}

TEST_F(SelectionState, DisplayTimerSleepsWhileNobodyListensAndWakesForAListener) {
    VeltanoSharedData& s = start();
    ASSERT_FALSE(timer->isPaused());
    // A tick with no display-tick listener makes the timer pause itself.
    timer->fire(); // nobody listens
    EXPECT_TRUE(timer->isPaused());
    int ticks = 0;
    auto token = center.addObserver(notify::kDisplayTick, [&](const Notification&) { ++ticks; });
    mainQueue->runPending();
    // Adding a listener and draining the main queue wakes the timer again.
    EXPECT_FALSE(timer->isPaused());
    timer->fire();
    mainQueue->runPending();
    EXPECT_GE(ticks, 1);
    s.pauseDisplayLink(true); // a screen's pause outlasts any listener
    auto other = center.addObserver(notify::kPlayNote, [](const Notification&) {});
    mainQueue->runPending();
    EXPECT_TRUE(timer->isPaused());
}

TEST_F(SelectionState, OrientationTransformMirrorsAndRotates) {
    struct Case {
        bool mirrored, flipped;
        double a, d;
    };
    // At scale 2 the plain case scales by 2 on both axes; mirroring alone gives -4 and 4, flipping
    // alone gives -2 and -2 (a half turn), and both give 4 and -4; b and c stay 0, so there is
    // never a shear or a quarter turn.
    const Case cases[] = {
        {false, false, 2, 2}, {true, false, -4, 4}, {false, true, -2, -2}, {true, true, 4, -4}};
    for (const auto& c : cases) {
        const auto t = VeltanoSharedData::getOrientationTransform(2.0, c.mirrored, c.flipped);
        EXPECT_NEAR(t.a, c.a, 1e-12);
        EXPECT_NEAR(t.d, c.d, 1e-12);
        EXPECT_NEAR(t.b, 0, 1e-12);
        EXPECT_NEAR(t.c, 0, 1e-12);
    }
    VeltanoSharedData& s = start();
    std::vector<std::string> titles;
    EXPECT_EQ(s.colourSchemeLightOnDark().rootNoteColour, (Rgba{255, 60, 61, 1.0}));
    EXPECT_EQ(s.colourSchemeLightOnDark().mode, "Light");
}

TEST_F(SelectionState, ChangesArePostedOnceAndOnlyWhenSomethingChanged) {
    VeltanoSharedData& s = start();
    std::vector<std::string> seen;
    std::vector<NotificationCenter::Token> tokens;
    for (const char* name :
         {notify::kInstrumentChanged, notify::kKeyChanged, notify::kChordTypeChanged,
          notify::kScaleTypeChanged, notify::kCapoChanged}) {
        // Each observer records the name and object; a capo notification carries the position as
        // an int and a "second" entry telling the first instrument's capo from the second's.
        tokens.push_back(center.addObserver(name, [&](const Notification& n) {
            std::string entry = n.name;
            if (n.name == notify::kCapoChanged) {
                entry += " " + std::to_string(std::any_cast<int>(n.object)) + " " +
                         n.userInfo.at("second");
            } else {
                entry += " " + std::any_cast<std::string>(n.object);
            }
            seen.push_back(entry);
        }));
    }
    // Each repeated value posts nothing, so a setter posts only when the value changes.
    s.setCurrentInstrument("Ukulele");
    s.setCurrentInstrument("Ukulele"); // no change
    s.setCapoPosition(2);
    s.setCapoPosition(2); // no change
    s.setCapoPosition2(3);
    s.setCurrentKey("E♭");
    s.setChordType("Minor");
    s.setScaleType("Blues");
    // One notification per real change, in call order, with the second capo marked by "1".
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "veltano.InstrumentChanged Ukulele", "veltano.CapoChanged 2 0",
                        "veltano.CapoChanged 3 1", "veltano.KeyChanged E♭",
                        "veltano.ChordTypeChanged Minor", "veltano.ScaleTypeChanged Blues"}));
    // Whoever follows an instrument change finds its engine and player already in place.
    s.setCurrentInstrument("Electric Guitar");
    // Both are read right after the setter, with no queue drained in between.
    EXPECT_EQ(s.instrumentModel()->currentInstrument(), "Electric Guitar");
    EXPECT_EQ(s.audioPlayer(), players.at("Electric"));
}
