// The integer containers every musical computation uses.

#include "theory/ChordPatterns.h"
#include "theory/MutableIntArray.h"

#include <gtest/gtest.h>

using namespace veltano;

TEST(MutableIntArray, AddsUpToCapacityAndReadsMinusOneElsewhere) {
    MutableIntArray a(4);
    a.addIntWithValue(60);
    a.addIntWithValue(64);
    EXPECT_EQ(a.count(), 2);
    EXPECT_EQ(a.intAtIndexWithIndex(3), -1);
    EXPECT_EQ(a.intAtIndexWithIndex(4), -1);
    EXPECT_EQ(a.intAtIndexWithIndex(-1), -1);
    a.addIntWithValue(67);
    a.addIntWithValue(72);
    a.addIntWithValue(76);  // dropped: full
    EXPECT_EQ(a.count(), 4);
    EXPECT_FALSE(a.containsIntWithValue(76));
}

TEST(MutableIntArray, SetPastCountExtendsCountAndLeavesGaps) {
    MutableIntArray a(6);
    a.setIntAtIndexWithIndex(3, 60);
    EXPECT_EQ(a.count(), 4);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(a.intAtIndexWithIndex(i), -1);
    }
    a.setIntAtIndexWithIndex(6, 1);  // beyond capacity: ignored
    a.setIntAtIndexWithIndex(-2, 1);
    EXPECT_EQ(a.count(), 4);
    EXPECT_TRUE(a.containsIntWithValue(-1));  // unwritten slots count
}

TEST(MutableIntArray, RemoveShrinksCapacityButNeverCountBelowZero) {
    MutableIntArray a(3);
    a.removeIntAtIndexWithIndex(0);  // empty array: count stays 0
    EXPECT_EQ(a.count(), 0);
    EXPECT_EQ(a.arraySize(), 2);
    MutableIntArray b = MutableIntArray::filled(3, 7);
    b.setIntAtIndexWithIndex(1, 9);
    b.removeIntAtIndexWithIndex(0);
    EXPECT_EQ(b.count(), 2);
    EXPECT_EQ(b.intAtIndexWithIndex(0), 9);
    b.removeIntAtIndexWithIndex(5);
    EXPECT_EQ(b.count(), 2);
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

TEST(ChordPatterns, StoresFourFieldsPerRecordAndIgnoresOutOfRange) {
    ChordPatterns p(2);
    p.setRecord(1, 3, 5);
    p.setRecord(2, 0, 9);
    p.setRecord(0, 4, 9);
    EXPECT_EQ(p.count(), 2);
    EXPECT_EQ(p.recordAt(1, 3), 5);
    EXPECT_EQ(p.recordAt(2, 0), 0);
}
