// The small value types every musical computation uses: the integer containers, the tuner's
// running median, the fingering record, chord and scale records, the note finder's notes.

#include "theory/Chord.h"
#include "theory/ChordPatterns.h"
#include "theory/FastDoubleArray.h"
#include "theory/FingeringPriority.h"
#include "theory/MidiNote.h"
#include "theory/MutableIntArray.h"
#include "theory/NoteFinderNotes.h"
#include "theory/NoteToBePlayed.h"
#include "theory/Scale.h"
#include "theory/tests/FakeTheoryContext.h"

#include <gtest/gtest.h>

using namespace veltano;

TEST(MutableIntArray, AddsUpToCapacityAndReadsMinusOneElsewhere) {
    MutableIntArray a(4);
    a.addIntWithValue(60);
    a.addIntWithValue(64);
    EXPECT_EQ(a.count(), 2);
    // Index 3 lies within capacity but past the count, so it reads -1 just like out-of-range
    // indices.
    EXPECT_EQ(a.intAtIndexWithIndex(3), -1);
    EXPECT_EQ(a.intAtIndexWithIndex(4), -1);
    EXPECT_EQ(a.intAtIndexWithIndex(-1), -1);
    a.addIntWithValue(67);
    a.addIntWithValue(72);
    a.addIntWithValue(76); // dropped: full
    EXPECT_EQ(a.count(), 4);
    EXPECT_FALSE(a.containsIntWithValue(76));
}

TEST(MutableIntArray, SetPastCountExtendsCountAndLeavesGaps) {
    MutableIntArray a(6);
    // Writing index 3 into an empty array raises the count to 4 and leaves slots 0 to 2 reading
    // -1.
    a.setIntAtIndexWithIndex(3, 60);
    EXPECT_EQ(a.count(), 4);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(a.intAtIndexWithIndex(i), -1);
    }
    a.setIntAtIndexWithIndex(6, 1); // beyond capacity: ignored
    a.setIntAtIndexWithIndex(-2, 1);
    EXPECT_EQ(a.count(), 4);
    EXPECT_TRUE(a.containsIntWithValue(-1)); // unwritten slots count
}

TEST(MutableIntArray, RemoveShrinksCapacityButNeverCountBelowZero) {
    MutableIntArray a(3);
    // Even on an empty array a removal shrinks arraySize from 3 to 2, while the count stays at 0.
    a.removeIntAtIndexWithIndex(0); // empty array: count stays 0
    EXPECT_EQ(a.count(), 0);
    EXPECT_EQ(a.arraySize(), 2);
    MutableIntArray b = MutableIntArray::filled(3, 7);
    b.setIntAtIndexWithIndex(1, 9);
    // Later elements shift down: 7 9 7 becomes 9 7.
    b.removeIntAtIndexWithIndex(0);
    EXPECT_EQ(b.count(), 2);
    EXPECT_EQ(b.intAtIndexWithIndex(0), 9);
    b.removeIntAtIndexWithIndex(5);
    EXPECT_EQ(b.count(), 2);
    // With these two arguments the array holds one element, 5.
    MutableIntArray c(1, 5);
    EXPECT_EQ(c.count(), 1);
    EXPECT_EQ(c.intAtIndexWithIndex(0), 5);
}

TEST(MutableIntSet, KeepsInsertionOrderWithoutDuplicates) {
    MutableIntSet s;
    s.addIntWithValue(60);
    s.addIntWithValue(64);
    s.addIntWithValue(60);
    EXPECT_EQ(s.count(), 2);
    EXPECT_EQ(s.intAtIndexWithIndex(0), 60);
    EXPECT_EQ(s.intAtIndexWithIndex(1), 64);
    EXPECT_EQ(s.intAtIndexWithIndex(2), -1);
}

// There are two records of four fields each. The write to record 2 and the one to field 4 lie
// outside and are ignored; reading record 2 gives 0.
TEST(ChordPatterns, StoresFourFieldsPerRecordAndIgnoresOutOfRange) {
    ChordPatterns p(2);
    p.setRecord(1, 3, 5);
    p.setRecord(2, 0, 9);
    p.setRecord(0, 4, 9);
    EXPECT_EQ(p.count(), 2);
    EXPECT_EQ(p.recordAt(1, 3), 5);
    EXPECT_EQ(p.recordAt(2, 0), 0);
}

TEST(FastDoubleArray, MedianOfOddAndEvenCountsIgnoringNonReadings) {
    FastDoubleArray a(5);
    for (double x : {3.0, 1.0, 2.0}) {
        a.addNumber(x);
    }
    EXPECT_DOUBLE_EQ(a.median(), 2.0);
    // Readings of zero or below are not stored, so filled stays at 3. After 4 is added the sorted
    // readings are 1 2 3 4, and the median averages the middle two to 2.5.
    a.addNumber(0.0);
    a.addNumber(-4.0);
    EXPECT_EQ(a.filled(), 3);
    a.addNumber(4.0);
    EXPECT_DOUBLE_EQ(a.median(), 2.5);
    FastDoubleArray one(5);
    one.addNumber(440.0);
    EXPECT_DOUBLE_EQ(one.median(), 440.0);
}

TEST(FastDoubleArray, FullRingOverwritesTheOldestReading) {
    FastDoubleArray a(3);
    // With a capacity of 3, the fourth reading overwrites the first, leaving 1 20 30 with median
    // 20.
    for (double x : {10.0, 20.0, 30.0, 1.0}) { // 1 replaces 10
        a.addNumber(x);
    }
    EXPECT_EQ(a.filled(), 3);
    EXPECT_DOUBLE_EQ(a.median(), 20.0);
    a.clear();
    EXPECT_EQ(a.filled(), 0);
}

TEST(FingeringPriority, FingersStartUnusedAndOutOfRangeFingersAreIgnored) {
    FingeringPriority f;
    EXPECT_FALSE(f.fingerisUsed(1));
    f.setFingeringForFinger(2, 3, 1, 4);
    // Finger 5 is out of range, so this write is ignored and its fret reads -1.
    f.setFingeringForFinger(5, 7, 0, 0);
    EXPECT_TRUE(f.fingerisUsed(2));
    EXPECT_EQ(f.fretForFinger(2), 3);
    EXPECT_EQ(f.startForFinger(2), 1);
    EXPECT_EQ(f.endForFinger(2), 4);
    EXPECT_EQ(f.fretForFinger(5), -1);
    EXPECT_EQ(FingeringPriority::translateFinger(3), 3);
    EXPECT_EQ(FingeringPriority::translateFinger(7), 4);
    // Setting a fingering leaves the priority at 0.
    EXPECT_EQ(f.priority(), 0);
}

TEST(Chord, AddingNotesSetsKeyAndChecksumAndReadsPastTheEndAsNotPlayed) {
    Chord c(4);
    EXPECT_EQ(c.keyNote(), -1);
    for (int fret : {0, 0, 0, 3}) {
        c.addNote(fret);
    }
    EXPECT_EQ(c.keyNote(), -1); // the first fret 0 sets fret - 1
    EXPECT_EQ(c.count(), 4);
    EXPECT_EQ(c.noteAtIndex(4), Chord::kNotPlayed);
    // Open frets add nothing to the checksum. The fret 3 at index 3 weighs 154, and the
    // replacement below shows that index 0 weighs 151.
    EXPECT_EQ(c.checksum(), 3u * 154u);
    c.replaceNoteAtIndex(0, 2);
    EXPECT_EQ(c.checksum(), 2u * 151u + 3u * 154u);
    c.replaceNoteAtIndex(9, 5); // beyond the count: ignored
    EXPECT_EQ(c.count(), 4);
}

TEST(Chord, CopiesAreIndependentAndCompareByFretsAndPriority) {
    Chord a(7, MutableIntArray::filled(4, 2));
    a.setRootName("G");
    a.setPriority(110);
    Chord b = a;
    b.setRootName("A");
    b.replaceNoteAtIndex(0, 4);
    b.setPriority(120);
    EXPECT_EQ(a.rootName(), "G");
    // isEqual ignores the first constructor argument, the name and the priority: a matches a fresh
    // chord that shares only its frets. comparePriority orders the lower priority first.
    EXPECT_FALSE(a.isEqual(b));
    EXPECT_EQ(a.comparePriority(b), -1);
    EXPECT_EQ(b.comparePriority(a), 1);
    EXPECT_TRUE(a.isEqual(Chord(0, MutableIntArray::filled(4, 2))));
    // removeNote removes every fret equal to the value: 4 2 2 2 becomes 4.
    b.removeNote(2);
    EXPECT_EQ(b.count(), 1);
    EXPECT_EQ(b.noteAtIndex(0), 4);
}

TEST(Chord, ChecksumsOfDifferentFretListsCanCollide) {
    // Why the search tells voicings apart by their frets and not by this fingerprint.
    Chord a(0, MutableIntArray(4));
    Chord b(0, MutableIntArray(4));
    for (int f : {2, 2, 2, Chord::kNotPlayed}) {
        a.addNote(f);
    }
    for (int f : {3, 0, 3, Chord::kNotPlayed}) {
        b.addNote(f);
    }
    // With weights 151, 152 and 153, both fret lists sum to 912: 2·151+2·152+2·153 and
    // 3·151+0+3·153.
    EXPECT_EQ(a.checksum(), b.checksum());
    EXPECT_FALSE(a.isEqual(b));
}

TEST(NotesToPlay, CarryNoteStringAndOpaqueViews) {
    NoteToBePlayed n(64, 2, nullptr, nullptr);
    EXPECT_EQ(n.note(), 64);
    EXPECT_EQ(n.string(), 2);
    EXPECT_EQ(n.fretboard(), nullptr);
    MidiNote m(60);
    // A MidiNote built from a note alone reports string -1.
    EXPECT_EQ(m.string(), -1);
}

TEST(Scale, LayoutValuesEncodeFretRootAndSign) {
    EXPECT_EQ(Scale::fretOf(10003), 3);
    EXPECT_TRUE(Scale::isRoot(10003));
    EXPECT_EQ(Scale::fretOf(-10005), 5);
    EXPECT_TRUE(Scale::isRoot(-10005));
    EXPECT_FALSE(Scale::isRoot(7));
    Scale s(0, 0, {MutableIntSet(10000), MutableIntSet(2)}, 1);
    EXPECT_EQ(s.count(), 2);
    EXPECT_EQ(s.scaleDefinition().count(), 0); // none set: an empty definition
    Scale t = s;
    t.setName("copy");
    // isEqual ignores the name, so the renamed copy still matches.
    EXPECT_TRUE(s.isEqual(t));
}

TEST(NoteFinderNotes, PitchClassesNamesAndBoundedButtons) {
    fake::FakeTheoryContext ctx;
    const auto minor = ctx.getScaleDefinition("Minor");
    NoteFinderNotes notes(9, minor, ctx); // A minor
    EXPECT_EQ(notes.key(), 9);
    EXPECT_EQ(notes.notes().intAtIndexWithIndex(0), 9);
    // Pitch classes count from C = 0, so A is 9 and its minor third is C.
    EXPECT_EQ(notes.notes().intAtIndexWithIndex(2), 0); // ♭3 of A is C
    EXPECT_EQ(notes.noteName(2), "C");
    EXPECT_EQ(notes.degreeName(2), "♭3");
    // Indexes past the seven notes, or below zero, give empty text.
    EXPECT_EQ(notes.noteName(7), "");
    EXPECT_EQ(notes.degreeName(-1), "");
    EXPECT_EQ(NoteFinderNotes().notes().count(), 7);

    EXPECT_TRUE(NoteFinderNotes::show(0));
    EXPECT_FALSE(NoteFinderNotes::show(7));
    NoteFinderNotes::showForIndex(9, true); // ignored
    NoteFinderNotes::setReference(3, 5);
    EXPECT_STREQ(NoteFinderNotes::getColour(3), "amberNoteColour");
    EXPECT_STREQ(NoteFinderNotes::getColour(4), "rootNoteColour");
    // The reference is static state shared across tests, so it is reset with -1 before the test
    // ends.
    NoteFinderNotes::setReference(3, -1);
}
