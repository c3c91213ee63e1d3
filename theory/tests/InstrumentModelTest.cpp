// The instrument half of the engine: string entries and numbers, low-G mode, the banjo's short
// string, retuning kept per instrument, the tuning key, and note names.

#include "theory/InstrumentToolsModel.h"
#include "theory/tests/FakeTheoryContext.h"

#include <gtest/gtest.h>

using namespace veltano;
using veltano::fake::FakeTheoryContext;

// The model is expected to cap at 12 strings and to use no more strings than there are notes. An
// unknown name gives 0, even though the fake context itself reports 6 for it.
TEST(InstrumentModel, HoldsAtMostTwelveStringsAndNoMoreThanItHasNotes) {
    FakeTheoryContext ctx;
    ctx.instruments["Harp"] = {14, std::vector<int>(14, 60), 22};
    ctx.instruments["Short"] = {6, {40, 45, 50}, 22}; // declares six strings, lists three
    EXPECT_EQ(InstrumentToolsModel("Harp", ctx).numberOfStrings(), 12);
    EXPECT_EQ(InstrumentToolsModel("Short", ctx).numberOfStrings(), 3);
    EXPECT_EQ(InstrumentToolsModel("Nowhere", ctx).numberOfStrings(), 0);
    EXPECT_EQ(InstrumentToolsModel("", ctx).currentInstrument(), "Electric Guitar");
    InstrumentToolsModel guitar("Electric Guitar", ctx);
    // Six entries are indexed 0 to 5, so 6 and -1 both fall outside and give -1.
    EXPECT_EQ(guitar.actualStringReferenceNote(6), -1);
    EXPECT_EQ(guitar.actualStringReferenceNote(-1), -1);
}

TEST(InstrumentModel, OpenStringNumbersCountFromTheTop) {
    FakeTheoryContext ctx;
    InstrumentToolsModel guitar("Electric Guitar",
                                ctx); // 40, 45, 50, 55, 59, 64 // E2 A2 D3 G3 B3 E4
    struct Case {
        int note;
        int string;
    };
    // Strings are numbered from the last entry, so string = 6 − index: 64 at index 5 is string 1,
    // 55 at index 3 is string 3. 41 is no open string.
    for (const Case c : {Case{64, 1}, Case{40, 6}, Case{41, -1}, Case{55, 3}}) {
        EXPECT_EQ(guitar.openStringNumberForMIDINote(c.note), c.string) << c.note;
    }
}

TEST(InstrumentModel, LowGModeDropsTheFirstEntryAnOctave) {
    FakeTheoryContext ctx;
    ctx.lowG = true;
    InstrumentToolsModel uke("Ukulele", ctx); // 67, 60, 64, 69 // G4 C4 E4 A4
    // 67 − 12 = 55, and the model reports the drop as a −12 modifier on that entry.
    EXPECT_EQ(uke.actualStringReferenceNote(0), 55);
    EXPECT_EQ(uke.stringNoteForString(0), 55);
    EXPECT_EQ(uke.getStringModifier(0), -12);
    EXPECT_EQ(uke.actualStringReferenceNote(1), 60);
}

TEST(InstrumentModel, BanjoShortStringShowsFiveAboveItsStoredNote) {
    FakeTheoryContext ctx;
    InstrumentToolsModel banjo("Banjo", ctx); // 62, 50, 55, 59, 62 // (D4) D3 G3 B3 D4
    EXPECT_TRUE(banjo.isABanjo5String());
    EXPECT_EQ(banjo.stringNoteForString(0), 67);
    EXPECT_EQ(banjo.actualStringReferenceNote(0), 62);
    EXPECT_EQ(banjo.stringNoteForString(1), 50);
}

TEST(InstrumentModel, RetuningIsSavedAndLoadedPerInstrument) {
    FakeTheoryContext ctx;
    InstrumentToolsModel uke("Ukulele", ctx);
    InstrumentToolsModel guitar("Electric Guitar", ctx);
    uke.setStringNoteModifierForString(1, 2);
    uke.saveStringNoteModifiers();
    EXPECT_EQ(ctx.alternateTuning("Ukulele"), (std::vector<int>{0, 2, 0, 0}));
    EXPECT_TRUE(uke.loadStringNoteModifiers());
    // Entry 1 is 60, and the saved +2 makes it 62.
    EXPECT_EQ(uke.actualStringReferenceNote(1), 62);
    // Nothing has been saved for the guitar, so loading fails and the stock 45 stays.
    EXPECT_FALSE(guitar.loadStringNoteModifiers());
    EXPECT_EQ(guitar.actualStringReferenceNote(1), 45);

    ctx.tunings["Electric Guitar"] = {-2, 0, 0, 0, 0, 0, 0,
                                      0,  0, 0, 0, 0, 0, 0}; // drop D, over-long
    // Extra modifiers past the six strings do not stop the load; entry 0 becomes 40 − 2 = 38.
    EXPECT_TRUE(guitar.loadStringNoteModifiers());
    EXPECT_EQ(guitar.actualStringReferenceNote(0), 38);
    uke.setStringNoteModifierForString(12, 5); // no such entry: ignored
    EXPECT_EQ(uke.stringNoteModifierForString(12), 0);
}

TEST(InstrumentModel, TuningKeyTellsApartTuningsWhoseFingerprintsCollide) {
    FakeTheoryContext ctx;
    InstrumentToolsModel a("Ukulele", ctx);
    InstrumentToolsModel b("Ukulele", ctx);
    // The two modifier sets give equal hashes, so only tuningKey tells them apart.
    const int first[] = {-3, 2, -3, 0};   // 64, 62, 61, 69 // E4 D4 C♯4 A4
    const int second[] = {-2, -1, -1, 0}; // 65, 59, 63, 69 // F4 B3 E♭4 A4
    for (int i = 0; i < 4; ++i) {
        a.setStringNoteModifierForString(i, first[i]);
        b.setStringNoteModifierForString(i, second[i]);
    }
    EXPECT_EQ(a.stringNoteModifierHash(), b.stringNoteModifierHash());
    EXPECT_NE(a.tuningKey(), b.tuningKey());
    // The key lists each resulting note followed by a comma: 67−3, 60+2, 64−3, 69.
    EXPECT_EQ(a.tuningKey(), "64,62,61,69,");
}

TEST(InstrumentModel, NoteNamesToPitchClassesAndBack) {
    FakeTheoryContext ctx;
    InstrumentToolsModel uke("Ukulele", ctx);
    struct Case {
        const char* name;
        int pitchClass;
    };
    // "E♭ Major" reads as its leading note. "H" falls back to 0, but knownNoteNumberForString
    // reports it as unknown.
    for (const Case c : {Case{"C", 0}, Case{"D♭", 1}, Case{"C♯", 1}, Case{"G♭", 6}, Case{"B", 11},
                         Case{"E♭ Major", 3}, Case{"H", 0}}) {
        EXPECT_EQ(uke.noteNumberForString(c.name), c.pitchClass) << c.name;
    }
    EXPECT_FALSE(uke.knownNoteNumberForString("H"));
    EXPECT_EQ(uke.knownNoteNumberForString("D♯"), 3);

    EXPECT_EQ(InstrumentToolsModel::pitchClass(-1), 11);
    EXPECT_EQ(InstrumentToolsModel::pitchClass(60), 0);
    EXPECT_EQ(InstrumentToolsModel::pitchClass(127), 7);

    struct Spelling {
        int note;
        bool flat;
        const char* name;
    };
    for (const Spelling s :
         {Spelling{61, true, "D♭"}, Spelling{61, false, "C♯"}, Spelling{66, true, "G♭"},
          Spelling{66, false, "F♯"}, Spelling{-2, true, "B♭"}}) {
        // −2 wraps to pitch class 10, so with flats it is B♭.
        EXPECT_EQ(uke.realNoteForKey(s.note, s.flat), s.name) << s.note;
    }
    // In E the model spells 68 with a sharp; passing "F" as the key spells it with a flat.
    ctx.key = "E";
    EXPECT_EQ(uke.realNoteName(68), "G♯");
    EXPECT_EQ(uke.realNoteNameForKeyName(68, "F"), "A♭");
}
