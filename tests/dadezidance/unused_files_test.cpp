/*
 * Checks the stored bytes of TUnusedFileList against bytes built by hand: 32-bit integers and an
 * 8-byte date in host order, 44 zero spare bytes per 56-byte record, and each name as a count of
 * UTF-16 units written low byte first. The current form starts with the negated count and version
 * 1; the old form has a positive count, no version and no names. Loading goes through
 * ReadFromStream on a memory stream rewound to the start, and the damaged cases patch counts at
 * fixed offsets into a good form. The last test covers case-blind lookup, sorting and Clear.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dadezidance/kwicker_base2_unused.h"
#include "platform/vcl/Classes.h"
#include "tests/runtime/record_bytes.h"

using namespace cv;
using Bytes = std::vector<uint8_t>;

namespace {

// Appends the four bytes of v in host order.
void Put32(Bytes& b, int32_t v) {
    const auto* p = reinterpret_cast<const uint8_t*>(&v);
    b.insert(b.end(), p, p + 4);
}

// One stored record: date, words, zero spare.
void PutRecord(Bytes& b, double date, int32_t words) {
    const auto* p = reinterpret_cast<const uint8_t*>(&date);
    b.insert(b.end(), p, p + 8);
    Put32(b, words);
    b.insert(b.end(), 44, 0);
}

// A count of UTF-16 units, then each unit low byte first, two bytes per unit.
void PutName(Bytes& b, const std::u16string& s) {
    Put32(b, static_cast<int32_t>(s.size()));
    for (char16_t c : s) {
        b.push_back(static_cast<uint8_t>(c & 0xFF));
        b.push_back(static_cast<uint8_t>(c >> 8));
    }
}

struct StoredItem {
    double date;
    int32_t words;
    std::u16string name;
};

// The current form: minus the count, version 1, records with names.
Bytes NewForm(const std::vector<StoredItem>& items) {
    Bytes b;
    Put32(b, -static_cast<int32_t>(items.size()));
    Put32(b, 1);
    for (const StoredItem& item : items) {
        PutRecord(b, item.date, item.words);
        PutName(b, item.name);
    }
    return b;
}

Bytes Saved(TUnusedFileList& list) {
    TMemoryStream stream;
    EXPECT_TRUE(list.SaveToStream(stream));
    return rectest::StreamBytes(stream);
}

// Empty bytes skip the write; the position is reset so reading starts at byte 0.
bool Load(TUnusedFileList& list, const Bytes& bytes) {
    TMemoryStream stream;
    if (!bytes.empty()) stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    stream.SetPosition(0);
    return list.ReadFromStream(stream, true);
}

TUnusedFileRec Rec(double date, int32_t words, const std::u16string& name) {
    TUnusedFileRec r;
    r.old.Juliandate = date;
    r.old.wordcount = words;
    r.filename = name;
    return r;
}

TEST(UnusedFileList, EmptyListIsTheMarkerAndTheVersion) {
    TUnusedFileList list;
    // An empty list stores 0x7FFFFFFF read little-endian, not a negated zero, then version 1.
    const Bytes want = {0xFF, 0xFF, 0xFF, 0x7F, 0x01, 0x00, 0x00, 0x00};
    EXPECT_EQ(Saved(list), want);
    EXPECT_EQ(list.fversion_num, 1);

    TUnusedFileList back;
    // The item added before loading is dropped: loading the empty form leaves no items.
    back.Add(Rec(1, 1, u"x"));
    ASSERT_TRUE(Load(back, want));
    EXPECT_EQ(back.Count(), 0);
    EXPECT_EQ(back.fversion_num, 1);
}

TEST(UnusedFileList, ItemsAreStoredByteExact) {
    const Bytes want = NewForm({{40000.25, 120, u"/t/\u00e9t\u00e9.txt"}, {0, 0, u""}});

    TUnusedFileList list;
    list.Add(Rec(40000.25, 120, u"/t/\u00e9t\u00e9.txt"));
    list.Add(Rec(0, 0, u""));
    EXPECT_EQ(Saved(list), want);

    TUnusedFileList back;
    ASSERT_TRUE(Load(back, want));
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(back.GetUnusedFile(0).filename, u"/t/\u00e9t\u00e9.txt");
    EXPECT_EQ(back.GetUnusedFile(0).old.wordcount, 120);
    EXPECT_DOUBLE_EQ(back.GetUnusedFile(0).old.Juliandate, 40000.25);
    EXPECT_EQ(Saved(back), want);
    // Indexes past either end, 2 and -1, give an empty record.
    EXPECT_EQ(back.GetUnusedFile(2).filename, u"");
    EXPECT_EQ(back.GetUnusedFile(-1).old.wordcount, 0);
}

// The old form: a positive count, no version, records without names.
TEST(UnusedFileList, OldPositiveCountFormIsRead) {
    // Old form: a positive count, no version, and 56-byte records without names.
    Bytes old;
    Put32(old, 2);
    PutRecord(old, 38000, 5);
    PutRecord(old, 38001, 6);
    TUnusedFileList list;
    ASSERT_TRUE(Load(list, old));
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.fversion_num, 0);
    EXPECT_EQ(list.GetUnusedFile(1).old.wordcount, 6);
    EXPECT_EQ(list.GetUnusedFile(1).filename, u"");

    // Saving writes the current form, with empty names for the old records.
    EXPECT_EQ(Saved(list), NewForm({{38000, 5, u""}, {38001, 6, u""}}));
}

TEST(UnusedFileList, DamagedStreamsFail) {
    const Bytes good = NewForm({{1, 1, u"a.txt"}, {2, 2, u"b.txt"}});

    const struct {
        const char* what;
        int32_t count;
        int32_t version;
    } huge[] = {
        {"negated huge", -2147483647, 1},
        {"lowest", INT32_MIN, 1},
        {"old form huge", 2147483646, 0},
        {"three for two", -3, 1},
    };
    for (const auto& c : huge) {
        SCOPED_TRACE(c.what);
        Bytes bad = good;
        std::memcpy(bad.data(), &c.count, 4);
        TUnusedFileList list;
        EXPECT_FALSE(Load(list, bad));
        EXPECT_EQ(list.Count(), 0);
    }
    // A name count beyond the bytes left.
    Bytes bad_name = good;
    const int32_t big = 1 << 30;
    // Offset 8 for the header plus 56 for the first record reaches the first name's count.
    std::memcpy(bad_name.data() + 8 + 56, &big, 4);
    TUnusedFileList list;
    EXPECT_FALSE(Load(list, bad_name));
    EXPECT_EQ(list.Count(), 0);
    // Truncated: the count no longer fits, or a name runs past the end;
    // nothing is read beyond the bytes there.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        TUnusedFileList part;
        EXPECT_FALSE(Load(part, Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut)))) << cut;
        EXPECT_LE(part.Count(), 1) << cut;
    }
    // The second name's count beyond the bytes left: the first item stays.
    Bytes bad_second = good;
    // Header 8, record 56, count 4, "a.txt" as 10 bytes, record 56: the second name's count.
    std::memcpy(bad_second.data() + 8 + 56 + 4 + 10 + 56, &big, 4);
    TUnusedFileList first_only;
    EXPECT_FALSE(Load(first_only, bad_second));
    ASSERT_EQ(first_only.Count(), 1);
    EXPECT_EQ(first_only.GetUnusedFile(0).filename, u"a.txt");
}

TEST(UnusedFileList, LookUpSortAndClear) {
    TUnusedFileList list;
    list.Add(Rec(0, 0, u"/t/b.txt"));
    list.Add(Rec(0, 0, u"/t/A.txt"));
    list.Add(Rec(0, 0, u"/t/a.txt"));
    // Lookup ignores case and returns the first match, "/t/A.txt" at index 1; a missing name gives
    // -1.
    EXPECT_EQ(list.IndexOfAFilename(u"/T/A.TXT"), 1);
    EXPECT_EQ(list.IndexOfAFilename(u"/t/c.txt"), -1);
    list.SortAlphabetically();
    EXPECT_EQ(list.GetUnusedFile(0).filename, u"/t/A.txt");
    EXPECT_EQ(list.GetUnusedFile(1).filename, u"/t/a.txt");
    EXPECT_EQ(list.GetUnusedFile(2).filename, u"/t/b.txt");
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    // Clear empties the list and keeps version 1.
    EXPECT_EQ(list.fversion_num, 1);
}

}  // namespace
