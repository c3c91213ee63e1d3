// The property-list value tree: ordered dictionaries, lenient number reading, safe lookups.

#include "theory/Value.h"

#include <gtest/gtest.h>

using namespace veltano;

TEST(Value, DictionaryKeepsInsertionOrderAndReplacesInPlace) {
    Dict d;
    d.set("Ukulele", 1);
    d.set("Banjo", 2);
    d.set("Bass Guitar", 3);
    // Setting "Banjo" again replaces its value but keeps its second place, so the key order below
    // stays as first inserted.
    d.set("Banjo", 4);
    EXPECT_EQ(d.keys(), (std::vector<std::string>{"Ukulele", "Banjo", "Bass Guitar"}));
    EXPECT_EQ(d.find("Banjo")->toInt(), 4);
    EXPECT_EQ(d.front().first, "Ukulele");
    EXPECT_EQ(d.back().first, "Bass Guitar");
    EXPECT_TRUE(d.remove("Ukulele"));
    EXPECT_FALSE(d.remove("Ukulele"));
    EXPECT_EQ(d.front().first, "Banjo");
}

TEST(Value, NumbersReadFromEveryScalarKind) {
    struct Case {
        Value v;
        std::int64_t asInt;
        double asDouble;
    };
    // A leading number is read after blanks (" 7 frets" gives 7), a double truncates for the
    // integer (2.9 gives 2), and 1e300 clamps to INT64_MAX; text without a number, null and arrays
    // give the -5 default.
    const Case cases[] = {
        {Value(12), 12, 12.0},
        {Value("12"), 12, 12.0},
        {Value(" 7 frets"), 7, 7.0},
        {Value(2.9), 2, 2.9},
        {Value("440.5"), 440, 440.5},
        {Value(true), 1, 1.0},
        {Value("garbage"), -5, -5.0},
        {Value(), -5, -5.0},
        {Value(Value::Array{}), -5, -5.0},
        {Value(1e300), INT64_MAX, 1e300},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.v.toInt(-5), c.asInt);
        EXPECT_DOUBLE_EQ(c.v.toDouble(-5), c.asDouble);
    }
}

TEST(Value, LookupsOnTheWrongShapeGiveNull) {
    const Value s("text");
    EXPECT_TRUE(s["key"].isNull());
    EXPECT_TRUE(s.at(3).isNull());
    Value::Array arr{Value(1), Value("x"), Value(3)};
    const Value a(arr);
    EXPECT_TRUE(a.at(3).isNull());
    // intList keeps all three positions, with 0 for "x"; stringList keeps only the string entries.
    EXPECT_EQ(intList(a), (std::vector<int>{1, 0, 3}));
    EXPECT_EQ(stringList(a), (std::vector<std::string>{"x"}));
}

TEST(Value, RecordsCompareByContentNotOrder) {
    Dict a;
    a.set("Strings", 4);
    a.set("Visible", true);
    Dict b;
    b.set("Visible", true);
    b.set("Strings", 4);
    // The keys were set in opposite orders, yet the values compare equal; only a changed value
    // makes them differ.
    EXPECT_EQ(Value(a), Value(b));
    b.set("Strings", 5);
    EXPECT_FALSE(Value(a) == Value(b));
}
