// Reading the data tables: XML and binary property lists, file order kept, damaged input refused.

#include "platform/PropertyList.h"

#include <plist/plist.h>

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <locale.h>
#include <sstream>

using namespace veltano;

namespace {
// The keys are not in alphabetical order, so a reader that sorted them would fail the order check.
// Some strings hold non-ASCII characters.
const char* kTable = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>Ukulele</key>
  <dict>
    <key>Strings</key><integer>4</integer>
    <key>StringNotes</key><array><integer>67</integer><integer>60</integer><integer>64</integer><integer>69</integer></array>
    <key>Visible</key><true/>
    <key>Reverb</key><real>0.25</real>
  </dict>
  <key>Banjo</key><dict><key>Name</key><string>B♭ and F♯</string></dict>
  <key>Alpha</key><integer>-1</integer>
</dict>
</plist>)";

// An empty optional means fromMemory refused the input.
std::optional<Value> parse(const std::string& s) {
    return PropertyList::fromMemory(s.data(), s.size());
}
} // namespace

TEST(PropertyList, ReadsXmlKeepingFileOrderAndUnicode) {
    auto v = parse(kTable);
    ASSERT_TRUE(v && v->isDict());
    // Keys come back as written (Ukulele, Banjo, Alpha), not sorted.
    EXPECT_EQ(v->dictPtr()->keys(), (std::vector<std::string>{"Ukulele", "Banjo", "Alpha"}));
    const Value& uke = (*v)["Ukulele"];
    EXPECT_EQ(uke["Strings"].toInt(), 4);
    EXPECT_EQ(intList(uke["StringNotes"]), (std::vector<int>{67, 60, 64, 69}));
    EXPECT_TRUE(uke["Visible"].isBool());
    EXPECT_DOUBLE_EQ(uke["Reverb"].toDouble(), 0.25);
    EXPECT_EQ((*v)["Banjo"]["Name"].toString(), "B♭ and F♯");
    EXPECT_EQ((*v)["Alpha"].toInt(), -1);
}

TEST(PropertyList, ReadsBinaryAndStreams) {
    auto xml = parse(kTable);
    ASSERT_TRUE(xml);
    plist_t root = nullptr;
    // The library's own XML reader follows the process's locale: the binary is made from the
    // table as written, with a decimal point, whatever the locale of the run.
    const locale_t classic = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    const locale_t previous = uselocale(classic);
    // The library builds the binary from the same table, so the binary must read back equal to
    // what our XML reader produced.
    plist_from_xml(kTable, static_cast<uint32_t>(std::strlen(kTable)), &root);
    uselocale(previous);
    freelocale(classic);
    char* bin = nullptr;
    uint32_t len = 0;
    plist_to_bin(root, &bin, &len);
    plist_free(root);
    ASSERT_NE(bin, nullptr);
    auto fromBinary = PropertyList::fromMemory(bin, len);
    // The stream gets its own copy of the bytes, and both reads finish before the buffer is freed
    // below.
    std::istringstream stream(std::string(bin, len));
    auto fromStream = PropertyList::fromStream(stream);
    plist_to_bin_free(bin);
    ASSERT_TRUE(fromBinary);
    EXPECT_EQ(*fromBinary, *xml);
    ASSERT_TRUE(fromStream);
    EXPECT_EQ(*fromStream, *xml);
}

TEST(PropertyList, WritesXmlThatReadsBackEqual) {
    Dict record;
    record.set("Strings", 4);
    record.set("Visible", false);
    record.set("Tuning", Value(Value::Array{Value(-2), Value(0), Value(3)}));
    record.set("Material", "Koa ♯");
    record.set("Reverb", 0.5);
    const std::string xml = PropertyList::toXml(Value(record));
    EXPECT_NE(xml.find("<false/>"), std::string::npos);
    auto back = parse(xml);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, Value(record));
    // A null Value writes as empty text.
    EXPECT_EQ(PropertyList::toXml(Value()), "");
}

TEST(PropertyList, DamagedInputGivesNothing) {
    const std::string full = kTable;
    // The inputs are empty, plain text, half the table, a cut binary header and an unclosed dict.
    // Each may be refused or read partly, but only as null, a dict or a string.
    for (const std::string& bad :
         {std::string(), std::string("garbage"), full.substr(0, full.size() / 2),
          std::string("bplist00\x01\x02", 10), std::string("<plist><dict><key>a</key>")}) {
        auto v = parse(bad);
        EXPECT_TRUE(!v || v->isNull() || v->isDict() || v->isString()) << bad;
    }
    // A file that does not exist gives nothing.
    EXPECT_FALSE(PropertyList::fromFile("/nonexistent/table.plist"));
    // Text with a NUL inside is refused whole (the library would abort reading it).
    const std::string withNul = std::string("<plist><array><string>B\xE2\x99\xAD"
                                            "6") +
                                std::string(4, '\0') + "</string></array></plist>";
    // A string with four NULs after its text must be refused outright.
    EXPECT_FALSE(parse(withNul));
}

TEST(PropertyList, ReadsAndWritesRealsAlikeInADecimalCommaLocale) {
    // This thread alone switches, so the suite's other threads never see the change.
    const locale_t german = newlocale(LC_ALL_MASK, "de_DE.UTF-8", static_cast<locale_t>(nullptr));
    // newlocale returns null when the locale is missing, and the test is then skipped.
    if (!german) {
        GTEST_SKIP() << "de_DE.UTF-8 is not installed (scripts/install-deps.sh makes it)";
    }
    const locale_t previous = uselocale(german);
    const auto table = parse(kTable);
    Dict record;
    record.set("Reverb", 0.5);
    record.set("Alpha", 1.25e-3);
    const std::string xml = PropertyList::toXml(Value(record));
    const auto back = parse(xml);
    // The locale is restored before any ASSERT, so a failing check cannot return early and leave
    // the thread in the comma locale.
    uselocale(previous);
    freelocale(german);
    ASSERT_TRUE(table);
    EXPECT_DOUBLE_EQ((*table)["Ukulele"]["Reverb"].toDouble(), 0.25);
    EXPECT_EQ(xml.find(','), std::string::npos) << xml;
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, Value(record));
}
