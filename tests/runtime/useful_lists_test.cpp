/*
 * Exercises the typed value lists and the owned-object lists. It covers their stream layout: a
 * little-endian 32-bit count, a sorted byte for the lists that keep one, then each item. It also
 * covers appending on read, bounded handling of damaged and short streams, refused writes, one
 * yield call per item, and saving to and loading from files. The rest tests sorted insertion,
 * searching, freeing and packing. The helpers at the top save a list to bytes and read bytes into
 * a list through memory streams, so most checks compare exact byte vectors.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "runtime/lists/Useful_Classes.h"
#include "useful_test_support.h"

using namespace cv;
using namespace cv::testing_support;

namespace {

// Goes through GetAValue, so an empty slot shows up as -1 rather than being skipped.
std::vector<int32_t> ValuesOf(const TCVLongintList& l) {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < l.Count(); ++i) out.push_back(l.GetAValue(i));
    return out;
}

// Appends with AddOne, which in a sorted list inserts in order instead of at the end.
TCVLongintList& Holding(TCVLongintList& l, std::initializer_list<int32_t> values) {
    for (int32_t v : values) l.AddOne(v);
    return l;
}

// Fails the test if saving is refused, then returns what was written.
Bytes Saved(TUsefulBaseList& l) {
    TMemoryStream m;
    EXPECT_TRUE(l.SaveToStream(m));
    return BytesOf(m);
}

// Reads from a fresh stream holding the bytes and returns the list's own success flag.
bool ReadFrom(TUsefulBaseList& l, const Bytes& bytes) {
    TMemoryStream m;
    Fill(m, bytes);
    return l.ReadFromStream(m);
}

}  // namespace

// ---------------- stream layout ----------------

TEST(ValueListStream, SortedLongintsByteExact) {
    TCVLongintList l;
    Holding(l, {5, 1, 3});
    l.SortAscendingDefault();
    // Count 3, sorted byte 1, then 1, 3 and 5 as 4-byte little-endian values: 4 + 1 + 12 = 17
    // bytes.
    const Bytes expected = {3, 0, 0, 0, 1, 1, 0, 0, 0, 3, 0, 0, 0, 5, 0, 0, 0};
    EXPECT_EQ(Saved(l), expected);

    TCVLongintList back;
    ASSERT_TRUE(ReadFrom(back, expected));
    EXPECT_TRUE(back.sorted);
    EXPECT_EQ(ValuesOf(back), (std::vector<int32_t>{1, 3, 5}));
    // Find trusts the restored sorted flag and halves the list to land on index 1.
    EXPECT_EQ(back.Find(3), 1);

    TCVLongintList unsorted;
    Holding(unsorted, {-2, 7});
    // An unsorted list writes 0 as its sorted byte.
    EXPECT_EQ(Saved(unsorted), Concat({Le32(2), {0}, Le32(-2), Le32(7)}));
}

TEST(ValueListStream, ReadingAppendsAndOnlyAnEmptyListTakesTheSortedFlag) {
    TCVLongintList sorted_source;
    Holding(sorted_source, {1, 2, 3});
    sorted_source.SortAscendingDefault();
    const Bytes stored = Saved(sorted_source);

    TCVLongintList l;
    l.SortAscendingDefault();
    Holding(l, {10, 20});
    ASSERT_TRUE(l.sorted);
    // The stored flag is 1, but the list already held items, so the read items are appended after
    // them.
    ASSERT_TRUE(ReadFrom(l, stored));
    EXPECT_EQ(ValuesOf(l), (std::vector<int32_t>{10, 20, 1, 2, 3}));
    // 10, 20, 1, 2, 3 is not in order: searches must not halve it.
    EXPECT_FALSE(l.sorted);
    EXPECT_EQ(l.IndexOf(2), 3);
}

TEST(ValueListStream, ItemLayoutOfEachHolder) {
    TIntegerAndSingleRec is{};
    is.int_ = -1;
    is.s = 1.0f;
    T2LongintAndSingleRec l2s{};
    l2s.t2 = {1, 2};
    l2s.s = 2.0f;
    T3LongintAndSingleRec l3s{};
    l3s.t3 = {1, 2, 3};
    l3s.s = -2.0f;
    TIntegerAnd3CardinalsRec i3c{};
    i3c.freq = 7;
    i3c.value = {1, 0xFFFFFFFF, 2};
    TStringTrueColumnAndColourRec scc;
    scc.true_column_number = 4;
    scc.background_colour = 0x1FFFFFFF;
    scc.s = u"Hi";
    T2StringsAnd2IntegersRec s2i;
    s2i.int1 = 1;
    s2i.int2 = 2;
    s2i.s1 = u"a";

    // Count 1 and a sorted byte of 0; lists without a sorted byte start with the count alone.
    const Bytes one_sorted = {1, 0, 0, 0, 0};
    const Bytes one = {1, 0, 0, 0};
    // Floats are stored as their IEEE 754 bits in little-endian order: 1.0f is 0x3F800000, giving
    // bytes 0, 0, 0x80, 0x3F, while 2.0f ends in 0x40 and -2.0f in 0xC0. Strings are a 32-bit
    // count of UTF-16 units followed by the units, so "Hi" is 2 then H 0 i 0, and an unset second
    // string is a count of 0.
    const struct {
        const char* what;
        std::function<std::unique_ptr<TUsefulBaseList>()> make;
        Bytes bytes;
    } cases[] = {
        {"TCVLongintList", [] { auto l = std::make_unique<TCVLongintList>(); l->AddOne(-2); return l; },
         Concat({one_sorted, {0xFE, 0xFF, 0xFF, 0xFF}})},
        {"TCardinalList", [] { auto l = std::make_unique<TCardinalList>(); l->AddOne(0xFFFFFFFE); return l; },
         Concat({one_sorted, {0xFE, 0xFF, 0xFF, 0xFF}})},
        {"TCVInt64List", [] { auto l = std::make_unique<TCVInt64List>(); l->AddOne(int64_t{1} << 32); return l; },
         Concat({one_sorted, {0, 0, 0, 0, 1, 0, 0, 0}})},
        {"TIntegerAndSingleList", [&] { auto l = std::make_unique<TIntegerAndSingleList>(); l->AddOne(is); return l; },
         Concat({one_sorted, Le32(-1), {0, 0, 0x80, 0x3F}})},
        {"TCardinalAndFreqList",
         [] { auto l = std::make_unique<TCardinalAndFreqList>(); l->AddOneOrIncFreq({9, 3}); return l; },
         Concat({one_sorted, Le32(9), Le32(3)})},
        {"T2LongintAndSingleList",
         [&] { auto l = std::make_unique<T2LongintAndSingleList>(); l->AddOne(l2s); return l; },
         Concat({one_sorted, Le32(1), Le32(2), {0, 0, 0, 0x40}})},
        {"T3LongintAndSingleList",
         [&] { auto l = std::make_unique<T3LongintAndSingleList>(); l->AddOne(l3s); return l; },
         Concat({one_sorted, Le32(1), Le32(2), Le32(3), {0, 0, 0, 0xC0}})},
        {"TIntegerAnd3CardinalsList (no sorted byte)",
         [&] { auto l = std::make_unique<TIntegerAnd3CardinalsList>(); l->AddOne(i3c); return l; },
         Concat({one, Le32(7), Le32(1), Le32(-1), Le32(2)})},
        {"TStringColumnAndColourList",
         [&] { auto l = std::make_unique<TStringColumnAndColourList>(); l->AddOne(scc); return l; },
         Concat({one, Le32(4), Le32(0x1FFFFFFF), Le32(2), {'H', 0, 'i', 0}})},
        {"T2StringsAnd2IntegersList",
         [&] { auto l = std::make_unique<T2StringsAnd2IntegersList>(); l->AddOne(s2i); return l; },
         Concat({one, Le32(1), Le32(2), Le32(1), {'a', 0}, Le32(0)})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto list = c.make();
        EXPECT_EQ(Saved(*list), c.bytes);
        // Read back and stored again: the same bytes.
        auto back = c.make();
        back->Clear();
        ASSERT_TRUE(ReadFrom(*back, c.bytes));
        EXPECT_EQ(back->Count(), 1);
        EXPECT_EQ(Saved(*back), c.bytes);
    }
}

TEST(ValueListStream, RoundTripKeepsRecordsWithStrings) {
    TStringColumnAndColourList l;
    for (int i = 0; i < 3; ++i) {
        TStringTrueColumnAndColourRec r;
        r.true_column_number = i;
        r.background_colour = 100 + i;
        // Item 0 has an empty string, item 1 a single é, and item 2 an emoji stored as a surrogate
        // pair of two UTF-16 units.
        r.s = i == 2 ? u"\U0001F600" : std::u16string(static_cast<size_t>(i), u'\u00E9');
        l.AddOne(r);
    }
    TStringColumnAndColourList back;
    TStringTrueColumnAndColourRec existing;
    existing.s = u"kept";
    // Two existing items, so the read items must land at indexes 2 to 4 while these stay first.
    back.AddOne(existing);
    back.AddOne(existing);
    ASSERT_TRUE(ReadFrom(back, Saved(l)));
    ASSERT_EQ(back.Count(), 5);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(back.GetATrueColumn(2 + i), i);
        EXPECT_EQ(back.GetABackgroundColour(2 + i), 100 + i);
        EXPECT_EQ(back.GetAString(2 + i), l.GetAString(i));
    }
    EXPECT_EQ(back.GetAString(0), u"kept");
}

// ---------------- damaged and short streams ----------------

TEST(ValueListStream, DamagedCountFailsFastWithoutAllocating) {
    const Bytes tail = {1, 2, 3};
    YieldCounter yields;

    TCVLongintList sorts;
    const auto start = std::chrono::steady_clock::now();
    // 0x7FFFFFFF items cannot fit in the few bytes left, so reading must refuse at once. The time
    // check and the zero yield count show that no item loop ran.
    EXPECT_FALSE(ReadFrom(sorts, Concat({Le32(0x7FFFFFFF), {1}, tail})));
    EXPECT_EQ(sorts.Count(), 0);

    TIntegerAnd3CardinalsList plain;
    EXPECT_FALSE(ReadFrom(plain, Concat({Le32(0x7FFFFFFF), tail})));
    EXPECT_EQ(plain.Count(), 0);

    // Strings: the count is bounded by the smallest item (8 bytes and an empty string).
    TStringColumnAndColourList strings;
    // Each string item needs at least 8 fixed bytes and a 4-byte length, 12 in all; 2 items need
    // 24, and only 23 follow.
    EXPECT_FALSE(ReadFrom(strings, Concat({Le32(2), Bytes(23, 0)})));
    EXPECT_EQ(strings.Count(), 0);

    // Items that store nothing: a fixed limit.
    T2LongintList unstored;
    // T2LongintList stores no bytes per item, so the stream cannot bound its count; a fixed limit
    // does instead.
    EXPECT_FALSE(ReadFrom(unstored, Concat({Le32(kMaxItemsWithoutStoredBytes + 1), {0}})));
    EXPECT_EQ(unstored.Count(), 0);

    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(yields.calls, 0);
}

// Fixed-size lists check the count against the bytes left before reading anything, so they keep no
// item on failure. String lists cannot know each item's size ahead of time, so items read before
// the failing one are kept.
TEST(ValueListStream, StopsAtTheFirstShortItem) {
    // 4 + 4 + 4 + 8 = 20 bytes: column 1, colour 1, then "abcd"; item2 is 12 bytes with an empty
    // string.
    const Bytes item1 = Concat({Le32(1), Le32(1), Le32(4), {'a', 0, 'b', 0, 'c', 0, 'd', 0}});
    const Bytes item2 = Concat({Le32(2), Le32(2), Le32(0)});
    // In the damaged row the 36 bytes after the count meet the 3 * 12 lower bound, but the second
    // item's length 99999 runs past the end, so one item is kept. The cut rows also pass the bound
    // with 36 bytes. In the first, 20 + 12 + 4 leaves the third item's fixed part short. In the
    // second, 20 + 12 + 4 gives the second item a 3-unit string needing 6 bytes where only 4
    // remain.
    const struct {
        const char* what;
        std::function<std::unique_ptr<TUsefulBaseList>()> make;
        Bytes bytes;
        bool ok;
        int32_t read;
    } cases[] = {
        {"head shorter than the count", [] { return std::make_unique<TCVLongintList>(); }, {3, 0, 0}, false, 0},
        {"no sorted byte", [] { return std::make_unique<TCVLongintList>(); }, Le32(0), false, 0},
        {"complete", [] { return std::make_unique<TCVLongintList>(); },
         Concat({Le32(3), {0}, Le32(1), Le32(2), Le32(3)}), true, 3},
        // Fixed-size items: one byte short is a count the bytes cannot hold.
        {"one byte short", [] { return std::make_unique<TCVLongintList>(); },
         Concat({Le32(3), {0}, Le32(1), Le32(2), {3, 0, 0}}), false, 0},
        {"negative count", [] { return std::make_unique<TCVLongintList>(); }, Concat({Le32(-4), {0}}), true, 0},
        // The bytes could hold 3 items, but the second one's string is damaged.
        {"damaged string", [] { return std::make_unique<TStringColumnAndColourList>(); },
         Concat({Le32(3), Le32(1), Le32(1), Le32(0), Le32(2), Le32(2), Le32(99999), Bytes(12, 0)}), false, 1},
        // The 8 fixed bytes of the third item are cut.
        {"cut fixed part", [] { return std::make_unique<TStringColumnAndColourList>(); },
         Concat({Le32(3), item1, item2, Le32(3)}), false, 2},
        {"cut string", [] { return std::make_unique<TStringColumnAndColourList>(); },
         Concat({Le32(2), item1, Le32(2), Le32(2), Le32(3), Bytes(4, 0)}), false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto list = c.make();
        EXPECT_EQ(ReadFrom(*list, c.bytes), c.ok);
        EXPECT_EQ(list->Count(), c.read);
    }
}

TEST(ValueListStream, StringErrorsInTheTwoStringHolderGoToTheCaller) {
    T2StringsAnd2IntegersList l;
    // A count above the limit in s2.
    EXPECT_THROW(ReadFrom(l, Concat({Le32(1), Le32(1), Le32(2), Le32(0), Le32(5001), Bytes(10002, 0)})),
                 EReadError);
    // The item whose string failed is not kept.
    EXPECT_EQ(l.Count(), 0);
}

TEST(ValueListStream, ShortWritesReportFalse) {
    TCVLongintList l;
    Holding(l, {1, 2});
    // Two items need 4 + 1 + 8 = 13 bytes; rooms of 0, 4, 5 and 12 bytes cut the count, the sorted
    // byte, the first item and the second item.
    for (int64_t room : {0, 4, 5, 12}) {
        SCOPED_TRACE(room);
        CappedStream s(room);
        EXPECT_FALSE(l.SaveToStream(s));
    }
    CappedStream exact(13);
    EXPECT_TRUE(l.SaveToStream(exact));

    TStringColumnAndColourList strings;
    TStringTrueColumnAndColourRec r;
    r.s = u"abc";
    strings.AddOne(r);
    // One item with "abc" needs 4 + 8 + 4 + 6 = 22 bytes; 21 bytes of room leaves the last unit
    // out.
    CappedStream cut(4 + 8 + 4 + 5);
    EXPECT_FALSE(strings.SaveToStream(cut));
}

TEST(ValueListStream, OneYieldPerItem) {
    TCVLongintList l;
    Holding(l, {4, 5, 6, 7});
    TMemoryStream m;
    {
        YieldCounter yields;
        ASSERT_TRUE(l.SaveToStream(m));
        // One yield call for each of the 4 items saved; reading them back below must also yield 4
        // times.
        EXPECT_EQ(yields.calls, 4);
    }
    m.SetPosition(0);
    TCVLongintList back;
    YieldCounter yields;
    ASSERT_TRUE(back.ReadFromStream(m));
    EXPECT_EQ(yields.calls, 4);
}

TEST(ValueListStream, ValuesWithoutStoredFormAreNotSaved) {
    // Such a list's stored form is its count alone: reading gives zero values.
    T2LongintList l;
    // Count 3 and sorted byte 1, with no item bytes after them.
    ASSERT_TRUE(ReadFrom(l, Concat({Le32(3), {1}})));
    ASSERT_EQ(l.Count(), 3);
    EXPECT_TRUE(l.sorted);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(l.GetADouble(i).long0, 0);
        EXPECT_EQ(l.GetADouble(i).long1, 0);
    }
    // Saving values it cannot store is refused, writing nothing.
    TMemoryStream m;
    EXPECT_FALSE(l.SaveToStream(m));
    // The refusal comes before even the count is written.
    EXPECT_EQ(m.Size(), 0);

    // Pointers, word records and four-integer records are refused the same way.
    TDoublePointerList pointers;
    int x = 0;
    pointers.AddOne({&x, &x});
    EXPECT_FALSE(pointers.SaveToStream(m));
    TWordFreqAndSourceNumList words;
    words.AddOne({u"w", 1, 2});
    EXPECT_FALSE(words.SaveToStream(m));
    T4LongintList quads;
    quads.AddOne({1, 2, 3, 4});
    EXPECT_FALSE(quads.SaveToStream(m));
    // Still empty after all three refusals, so none of them wrote a partial head.
    EXPECT_EQ(m.Size(), 0);

    // An empty one loses nothing.
    T3LongintList empty;
    // Count 0 and sorted byte 0: with no items nothing is lost, so saving succeeds.
    EXPECT_EQ(Saved(empty), Concat({Le32(0), {0}}));
}

TEST(ValueListFile, SaveAndLoad) {
    // The process id keeps concurrent runs from sharing a directory.
    const auto dir = std::filesystem::temp_directory_path() / ("cv_lists_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::u16string name = FromPath(dir / "values.lst");

    TCVLongintList l;
    Holding(l, {3, 1, 2});
    ASSERT_TRUE(l.SaveToFile(name));
    TCVLongintList back;
    ASSERT_TRUE(back.LoadFromFile(name));
    // An unsorted list keeps its order through the file.
    EXPECT_EQ(ValuesOf(back), (std::vector<int32_t>{3, 1, 2}));

    // A refused save leaves the previous file as it was, with no temporary beside it.
    T2LongintList unstored;
    unstored.AddOne({1, 1});
    EXPECT_FALSE(unstored.SaveToFile(name));
    TCVLongintList again;
    ASSERT_TRUE(again.LoadFromFile(name));
    EXPECT_EQ(again.Count(), 3);
    // The directory holds only the earlier file, so the refused save left no temporary file
    // behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);

    // A missing file throws EFOpenError instead of returning false.
    EXPECT_THROW(back.LoadFromFile(FromPath(dir / "missing.lst")), EFOpenError);
    std::filesystem::remove_all(dir);
}

// ---------------- TCVLongintList ----------------

TEST(CVLongintList, SortedInsertionKeepsOrder) {
    // Inserts into the sorted 1, 3, 5: within the list, before the first value, after the last,
    // and a duplicate, which goes beside its equal.
    const struct {
        int32_t value;
        std::vector<int32_t> after;
    } cases[] = {
        {4, {1, 3, 4, 5}},
        {0, {0, 1, 3, 5}},
        {9, {1, 3, 5, 9}},
        {3, {1, 3, 3, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        TCVLongintList l;
        Holding(l, {5, 1, 3});
        l.SortAscendingDefault();
        l.AddOne(c.value);
        EXPECT_EQ(ValuesOf(l), c.after);
        EXPECT_TRUE(l.sorted);
    }
    // An empty list marked as sorted takes its first value plainly.
    TCVLongintList empty;
    empty.SortAscendingDefault();
    empty.AddOne(8);
    EXPECT_EQ(ValuesOf(empty), (std::vector<int32_t>{8}));
}

TEST(CVLongintList, UnsortedAppendsAndScansWithYields) {
    TCVLongintList l;
    Holding(l, {5, 1, 5, -3});
    EXPECT_EQ(ValuesOf(l), (std::vector<int32_t>{5, 1, 5, -3}));
    EXPECT_EQ(l.IndexOf(5), 0);
    {
        YieldCounter yields;
        // The unsorted scan visits indexes 0 to 3 to find -3 and yields once per visit: 4 calls.
        EXPECT_EQ(l.IndexOf(-3), 3);
        EXPECT_EQ(yields.calls, 4);
    }
    EXPECT_EQ(l.IndexOf(2), -1);
    // 1 is already held and is skipped; 2 is appended, giving 5 items.
    l.AddOneIfNotInAlready(1);
    l.AddOneIfNotInAlready(2);
    EXPECT_EQ(l.Count(), 5);
    // Indexes at Count or below zero give -1.
    EXPECT_EQ(l.GetAValue(l.Count()), -1);
    EXPECT_EQ(l.GetAValue(-1), -1);
}

TEST(CVLongintList, BinarySearchAfterSortAndAfterReverse) {
    // A fixed seed makes the values repeatable.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int32_t> any(INT_MIN, INT_MAX);
    TCVLongintList l;
    std::vector<int32_t> values;
    for (int i = 0; i < 2000; ++i) {
        // Two of every three values are divided by 2^20, bringing them to about ±2048 so that
        // equal values are common; Find must still land on some index holding the value.
        values.push_back(any(rng) / (i % 3 == 0 ? 1 : 1 << 20));  // many repeats near 0
        l.AddOne(values.back());
    }
    l.SortAscendingDefault();
    ASSERT_TRUE(l.sorted);
    for (int32_t v : values) {
        const int32_t at = l.Find(v);
        ASSERT_GE(at, 0);
        EXPECT_EQ(l.GetAValue(at), v);
    }
    // INT_MAX - 1 is found exactly when one of the random values equals it.
    EXPECT_EQ(l.Find(INT_MAX - 1) >= 0, std::count(values.begin(), values.end(), INT_MAX - 1) > 0);
    for (int32_t i = 1; i < l.Count(); ++i) ASSERT_LE(l.GetAValue(i - 1), l.GetAValue(i));

    // Reversed, the list is descending: it is no longer searched by halving.
    l.ReverseTheSort();
    EXPECT_FALSE(l.sorted);
    for (int32_t i = 1; i < l.Count(); ++i) ASSERT_GE(l.GetAValue(i - 1), l.GetAValue(i));
    for (int k = 0; k < 50; ++k) {
        const int32_t v = values[static_cast<size_t>(k) * 37];
        const int32_t at = l.IndexOf(v);
        ASSERT_GE(at, 0);
        EXPECT_EQ(l.GetAValue(at), v);
    }
    // Byte 4, right after the count, is the sorted byte, written as 0 for the reversed list.
    EXPECT_EQ(Saved(l)[4], 0);  // the stored flag

    // Adding appends, leaving the reversed order alone.
    const int32_t last = l.Count();
    // The list is not sorted, so 0 goes at the end even though the descending order would place it
    // elsewhere.
    l.AddOne(0);
    EXPECT_EQ(l.GetAValue(last), 0);
}

TEST(CVLongintList, InsertOneOutOfOrderUnsorts) {
    TCVLongintList l;
    Holding(l, {1, 3, 5});
    l.SortAscendingDefault();
    // 2 between 1 and 3 keeps the order, so the list stays sorted.
    l.InsertOne(1, 2);
    EXPECT_TRUE(l.sorted);
    // 9 before 1 breaks the order, so the flag is cleared and later searches scan.
    l.InsertOne(0, 9);
    EXPECT_FALSE(l.sorted);
    EXPECT_EQ(ValuesOf(l), (std::vector<int32_t>{9, 1, 2, 3, 5}));
    EXPECT_EQ(l.IndexOf(5), 4);
    // Index 6 is past Count 5, beyond the last place an insert may go, so InsertOne throws
    // EListError.
    EXPECT_THROW(l.InsertOne(6, 0), EListError);
}

TEST(CVLongintList, FindAndFreeLeavesAnEmptySlotNoAccessorSees) {
    TCVLongintList l;
    Holding(l, {10, 20, 30, 20, 40});
    l.SortAscendingDefault();  // 10 20 20 30 40
    // 30 sits at index 3 in 10 20 20 30 40.
    const int32_t freed = l.FindAndFree(30);
    EXPECT_EQ(freed, 3);
    // Freeing empties the slot without removing it, so Count stays 5 and later items keep their
    // indexes.
    EXPECT_EQ(l.Count(), 5);
    EXPECT_FALSE(l.IndexAssignedOK(freed));
    EXPECT_FALSE(l.IndexAssignedOK(-1));
    EXPECT_FALSE(l.IndexAssignedOK(5));
    EXPECT_TRUE(l.IndexAssignedOK(4));
    EXPECT_EQ(l.AssignedCount(), 4);
    EXPECT_EQ(l.GetAValue(freed), -1);
    // The halving search steps over the empty slot: 30 is gone while 40 and 10 are still found at
    // their indexes.
    EXPECT_EQ(l.Find(30), -1);
    EXPECT_EQ(l.IndexOf(30), -1);
    EXPECT_EQ(l.FindAndFree(30), -1);
    EXPECT_EQ(l.Find(40), 4);
    EXPECT_EQ(l.Find(10), 0);
    // An empty slot compares as -1 against a filled one.
    EXPECT_EQ(l.ComparedValues(freed, 0), -1);

    // Both 20s can be found and freed; then only the ends are left.
    EXPECT_GE(l.FindAndFree(20), 1);
    EXPECT_GE(l.FindAndFree(20), 1);
    EXPECT_EQ(l.Find(20), -1);
    EXPECT_EQ(l.Find(40), 4);

    // Sorted insertion among empty slots keeps the order of the filled ones.
    l.AddOne(25);
    std::vector<int32_t> filled;
    for (int32_t i = 0; i < l.Count(); ++i)
        if (l.IndexAssignedOK(i)) filled.push_back(l.GetAValue(i));
    EXPECT_EQ(filled, (std::vector<int32_t>{10, 25, 40}));

    // Saved: the filled slots only, counted as such.
    EXPECT_EQ(Saved(l), Concat({Le32(3), {1}, Le32(10), Le32(25), Le32(40)}));

    // Pack drops the empty slots, so Count falls to the assigned count.
    l.Pack();
    EXPECT_EQ(ValuesOf(l), (std::vector<int32_t>{10, 25, 40}));
    EXPECT_EQ(l.AssignedCount(), 3);
}

TEST(CVLongintList, FindAndFreeOnAnUnsortedListFindsByScanning) {
    TCVLongintList l;
    Holding(l, {9, 1, 5});
    // The list is unsorted, so 1 is found by scanning, at index 1.
    EXPECT_EQ(l.FindAndFree(1), 1);
    EXPECT_EQ(l.FindAndFree(7), -1);
    l.FreeAndNilOne(1);  // already empty: nothing
    // Index 3 is past the end and is ignored, so 9 and 5 remain assigned.
    l.FreeAndNilOne(3);
    EXPECT_EQ(l.AssignedCount(), 2);
    l.Clear();
    EXPECT_EQ(l.Count(), 0);
    // Clear also clears the sorted flag.
    EXPECT_FALSE(l.sorted);
}

TEST(CVLongintList, RemoveDuplicates) {
    TCVLongintList l;
    Holding(l, {2, 1, 2, 3, 1, 2});
    l.SortAscendingDefault();
    // Equal neighbours are merged: sorted as 1, 1, 2, 2, 2, 3, they become 1, 2, 3.
    l.RemoveDuplicates();
    EXPECT_EQ(ValuesOf(l), (std::vector<int32_t>{1, 2, 3}));

    TCVLongintList unsorted;
    Holding(unsorted, {1, 2, 1});
    // Repeats that are not neighbours stay, so 1, 2, 1 is unchanged.
    unsorted.RemoveDuplicates();
    EXPECT_EQ(ValuesOf(unsorted), (std::vector<int32_t>{1, 2, 1}));

    // Empty slots are not compared and are gone afterwards.
    TCVLongintList holes;
    Holding(holes, {4, 4, 6, 6});
    // Freeing index 1 leaves 4, empty, 6, 6: the adjacent 6s become one and the empty slot is
    // dropped.
    holes.FreeAndNilOne(1);
    holes.RemoveDuplicates();
    EXPECT_EQ(ValuesOf(holes), (std::vector<int32_t>{4, 6}));
}

TEST(CVActiveLongintList, CurrentItemFollowsFreedItems) {
    TCVActiveLongintList l;
    // A new empty list reports current item 0 and, with no value there, -1.
    EXPECT_EQ(l.GetCurrentItem(), 0);
    EXPECT_EQ(l.CurrentItemValue(), -1);
    Holding(l, {7, 8, 9});
    EXPECT_EQ(l.CurrentItemValue(), 7);

    l.FindAndFree(7);  // current 0 freed: the last index becomes current
    EXPECT_EQ(l.GetCurrentItem(), 2);
    EXPECT_EQ(l.CurrentItemValue(), 9);
    l.FindAndFree(9);  // current 2 freed: the one before it
    EXPECT_EQ(l.GetCurrentItem(), 1);
    // A value that is not held frees nothing and leaves the current item where it was.
    l.FindAndFree(42);
    EXPECT_EQ(l.GetCurrentItem(), 1);
    l.SetCurrentItem(0);
    EXPECT_EQ(l.CurrentItemValue(), -1);  // an empty slot

    l.Clear();
    // Clear resets the current item to -1.
    EXPECT_EQ(l.GetCurrentItem(), -1);
    l.SortAscendingDefault();
    l.AddOneAndSetCountCurrent(5);
    l.AddOneAndSetCountCurrent(1);  // placed first, but the last index is current
    EXPECT_EQ(l.GetCurrentItem(), 1);
    // Current is index 1, the last one, which holds 5 because 1 was inserted before it.
    EXPECT_EQ(l.CurrentItemValue(), 5);
}

// ---------------- the other typed lists ----------------

TEST(TypedLists, BadIndexValues) {
    TCardinalList cards;
    cards.AddOne(4000000000u);
    EXPECT_EQ(cards.GetAValue(0), 4000000000u);
    // Out of range gives 0 for unsigned values, and so does a freed slot.
    EXPECT_EQ(cards.GetAValue(1), 0u);
    cards.FreeAndNilOne(0);
    EXPECT_EQ(cards.GetAValue(0), 0u);

    TCVInt64List longs;
    longs.AddOne(-5);
    // Signed 64-bit lists give -1 on either side of the range.
    EXPECT_EQ(longs.GetAValue(1), -1);
    EXPECT_EQ(longs.GetAValue(-1), -1);

    TIntegerAndSingleList singles;
    singles.AddOne({3, 1.5f});
    // SetOne past the end is ignored, and GetOne there gives a zeroed record.
    singles.SetOne(4, {9, 9.0f});
    EXPECT_EQ(singles.GetOne(4).int_, 0);
    EXPECT_EQ(singles.GetOne(0).s, 1.5f);

    TStringColumnAndColourList columns;
    EXPECT_EQ(columns.GetAString(0), u"");
    EXPECT_EQ(columns.GetATrueColumn(0), -1);
    EXPECT_EQ(columns.GetABackgroundColour(0), -1);
    EXPECT_EQ(columns.GetAStringColumnAndColour(0).true_column_number, 0);
    // Setting a string at an index that does not exist does not grow the list.
    columns.SetAString(0, u"x");
    EXPECT_EQ(columns.Count(), 0);

    TIntegerAnd3CardinalsList triples;
    TIntegerAnd3CardinalsRec kept{};
    kept.freq = 77;
    // On failure the out record is left as passed in, so freq keeps 77.
    EXPECT_FALSE(triples.GetAValue(0, kept));
    EXPECT_EQ(kept.freq, 77);

    TDoublePointerList pointers;
    int a = 0, b = 0;
    T2_Pointer p{&a, &b};
    pointers.AddOne(p);
    pointers.FreeAndNilOne(0);
    T2_Pointer out{&b, &a};
    // A freed slot reports false and leaves out unchanged.
    EXPECT_FALSE(pointers.GetADoublePointer(0, out));
    EXPECT_EQ(out.p1, &b);

    T3LongintList l3;
    // Every field of a triple read from an empty list is -1.
    const T3_longint_rec bad = l3.GetATriple(0);
    EXPECT_EQ(bad.long0, -1);
    EXPECT_EQ(bad.long1, -1);
    EXPECT_EQ(bad.long2, -1);
}

TEST(TypedLists, CardinalListSearchesUnsigned) {
    TCardinalList l;
    // 3000000000 and 2147483648 are negative as signed 32-bit values; sorting them unsigned puts
    // them after 1 and 7.
    for (uint32_t v : {3000000000u, 1u, 2147483648u, 7u}) l.AddOne(v);
    l.SortAscendingDefault();
    EXPECT_EQ(l.GetAValue(0), 1u);
    EXPECT_EQ(l.GetAValue(3), 3000000000u);
    EXPECT_EQ(l.Find(2147483648u), 2);
    EXPECT_EQ(l.IndexOf(3000000000u), 3);
    EXPECT_EQ(l.Find(5), -1);
    // Appending below the last value unsorts; at or above keeps the order.
    l.AddOne(3000000000u);
    EXPECT_TRUE(l.sorted);
    l.AddOne(2);
    EXPECT_FALSE(l.sorted);
    // 2 was appended at the end, at index 5, not inserted in order.
    EXPECT_EQ(l.IndexOf(2), 5);
}

TEST(TypedLists, Int64ListInsertsInOrder) {
    TCVInt64List l;
    l.SortAscendingDefault();
    // Values from 2^33 up need all 64 bits; the sorted list inserts each in place.
    for (int64_t v : {int64_t{1} << 40, int64_t{-1}, int64_t{5}, int64_t{1} << 33}) l.AddOne(v);
    std::vector<int64_t> got;
    for (int32_t i = 0; i < l.Count(); ++i) got.push_back(l.GetAValue(i));
    EXPECT_EQ(got, (std::vector<int64_t>{-1, 5, int64_t{1} << 33, int64_t{1} << 40}));
    EXPECT_EQ(l.FindInSorted(int64_t{1} << 33), 2);
    // FindInSorted needs an exact match, so one above 2^33 is not found.
    EXPECT_EQ(l.FindInSorted((int64_t{1} << 33) + 1), -1);
}

TEST(TypedLists, SingleKeyedListsSortAndSearchOnTheSingle) {
    T2LongintAndSingleList l;
    for (float s : {2.5f, -1.0f, 10.0f, 0.0f}) {
        T2LongintAndSingleRec r{};
        // long0 is twice the single: 2.5 gives 5, which ends at index 2 after sorting on the
        // singles -1, 0, 2.5, 10.
        r.t2 = {static_cast<int32_t>(s * 2), 9};
        r.s = s;
        l.AddOne(r);
    }
    l.SortAscendingDefault();
    EXPECT_EQ(l.GetOne(0).s, -1.0f);
    EXPECT_EQ(l.Find(2.5f), 2);
    EXPECT_EQ(l.Find(3.0f), -1);
    EXPECT_EQ(l.IndexOfSingle(10.0f), 3);
    EXPECT_EQ(l.IndexOfInteger0(5), 2);
    EXPECT_EQ(l.IndexOfInteger1(9), 0);
    EXPECT_EQ(l.IndexOfInteger1(8), -1);
    // Changing a key out of order unsorts.
    T2LongintAndSingleRec moved = l.GetOne(0);
    moved.s = 50.0f;
    // 50 at index 0, ahead of 0, 2.5 and 10, breaks the order, so the flag is cleared.
    l.SetOne(0, moved);
    EXPECT_FALSE(l.sorted);
}

TEST(TypedLists, CardinalAndFreqCountsRepeats) {
    TCardinalAndFreqList l;
    // Sorted on the cardinal, so each new value is inserted in unsigned order.
    l.SortOnCardinals();
    l.AddOneOrIncFreq({7, 5});
    // A repeat adds one to the stored frequency rather than its own, so 5 becomes 6.
    l.AddOneOrIncFreq({7, 5});
    ASSERT_EQ(l.Count(), 1);
    EXPECT_EQ(l.GetACardAndFreq(0).c, 7u);
    EXPECT_EQ(l.GetACardAndFreq(0).f, 6);

    for (uint32_t c : {4000000000u, 3u, 9u, 3u}) l.AddOneOrIncFreq({c, 1});
    std::vector<uint32_t> cs;
    for (int32_t i = 0; i < l.Count(); ++i) cs.push_back(l.GetACardAndFreq(i).c);
    EXPECT_EQ(cs, (std::vector<uint32_t>{3, 7, 9, 4000000000u}));
    // 3 came twice, each time with frequency 1, so its frequency is 2.
    EXPECT_EQ(l.GetACardAndFreq(0).f, 2);

    // Sorted on frequencies the list is no longer in the order of c; adding
    // still finds existing values.
    l.SortOnFrequencies(true);
    // true sorts frequencies descending, so 7, with 6, comes first.
    EXPECT_EQ(l.GetACardAndFreq(0).f, 6);
    EXPECT_FALSE(l.sorted);
    // Although the list is no longer in the order of c, 9 is still found, and its frequency goes
    // from 1 to 2 without a new item.
    l.AddOneOrIncFreq({9, 1});
    EXPECT_EQ(l.Count(), 4);
    EXPECT_EQ(l.GetACardAndFreq(l.IndexOf(9)).f, 2);
    l.SortOnFrequencies(false);
    // false sorts ascending, so the 6 ends at index 3.
    EXPECT_EQ(l.GetACardAndFreq(3).f, 6);
}

TEST(TypedLists, IntegerAnd3CardinalsSortsOnUnsignedFreq) {
    TIntegerAnd3CardinalsList l;
    for (int32_t f : {5, -1, 0}) {
        TIntegerAnd3CardinalsRec r{};
        r.freq = f;
        l.AddOne(r);
    }
    // Sorting compares freq as unsigned, so -1, stored as 0xFFFFFFFF, is the largest.
    l.SortAscendingDefault();
    TIntegerAnd3CardinalsRec r{};
    ASSERT_TRUE(l.GetAValue(2, r));
    EXPECT_EQ(r.freq, -1);  // 0xFFFFFFFF comes last
    l.SetAFreq(0, 42);
    ASSERT_TRUE(l.GetAValue(0, r));
    EXPECT_EQ(r.freq, 42);
}

TEST(TypedLists, StringColumnAndColourEdits) {
    TStringColumnAndColourList l;
    TStringTrueColumnAndColourRec r;
    r.true_column_number = 3;
    r.s = u"first";
    l.AddOne(r);
    // AddOne copied the record, so later changes to r do not reach the list.
    r.s = u"changed after adding";
    EXPECT_EQ(l.GetAString(0), u"first");
    r.true_column_number = 8;
    l.AddOne(r);
    l.SetATrueColumn(0, 5);
    l.SetABackgroundColour(1, 255);
    l.SetAString(1, u"second");
    EXPECT_EQ(l.IndexOfTrueColumn(5), 0);
    // Column 3 at index 0 was replaced by 5, so 3 is no longer found.
    EXPECT_EQ(l.IndexOfTrueColumn(3), -1);
    EXPECT_EQ(l.GetABackgroundColour(1), 255);
    EXPECT_EQ(l.GetAStringColumnAndColour(1).s, u"second");
}

TEST(TypedLists, MultiFieldSortsAndKeys) {
    T3LongintList l;
    const std::vector<T3_longint_rec> recs = {{3, 1, 9}, {1, 2, 8}, {2, 1, 7}, {1, 1, 5}};
    for (const auto& r : recs) l.AddOne(r);
    auto fields = [&l](int k) {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < l.Count(); ++i) {
            const T3_longint_rec r = l.GetATriple(i);
            out.push_back(k == 0 ? r.long0 : k == 1 ? r.long1 : r.long2);
        }
        return out;
    };

    // On long2 alone the records come out as {1,1,5}, {2,1,7}, {1,2,8}, {3,1,9}.
    l.SortDefault(t3_long2);
    EXPECT_EQ(fields(2), (std::vector<int32_t>{5, 7, 8, 9}));
    EXPECT_TRUE(l.sorted);
    // On long1 then long0: the three records with long1 = 1 in long0 order 1, 2, 3, then {1,2,8}.
    l.DoubleSort(t3_long1, t3_long0);
    EXPECT_EQ(fields(0), (std::vector<int32_t>{1, 2, 3, 1}));
    l.DoubleSort(t3_long1, t3_long1);  // as SortDefault(t3_long1)
    EXPECT_EQ(fields(1), (std::vector<int32_t>{1, 1, 1, 2}));
    // key1 = key2: on key1, then key3.
    l.TripleSort(t3_long1, t3_long1, t3_long2);
    EXPECT_EQ(fields(2), (std::vector<int32_t>{5, 7, 9, 8}));
    // key3 repeating key1: DoubleSort(key1, key2).
    l.TripleSort(t3_long0, t3_long1, t3_long0);
    EXPECT_EQ(fields(0), (std::vector<int32_t>{1, 1, 2, 3}));
    EXPECT_EQ(fields(1), (std::vector<int32_t>{1, 2, 1, 1}));

    T4LongintList q;
    for (const T4_longint_rec& r : std::vector<T4_longint_rec>{{1, 2, 2, 0}, {1, 1, 3, 0}, {1, 1, 2, 9}, {0, 5, 5, 5}})
        q.AddOne(r);
    // On long0, long1, then long2 the order is {0,5,5,5}, {1,1,2,9}, {1,1,3,0}, {1,2,2,0}, so
    // long3 reads 5, 9, 0, 0.
    q.TripleSort(t4_long0, t4_long1, t4_long2);
    std::vector<int32_t> l3;
    for (int32_t i = 0; i < q.Count(); ++i) l3.push_back(q.GetAQuad(i).long3);
    EXPECT_EQ(l3, (std::vector<int32_t>{5, 9, 0, 0}));
    q.TripleSort(t4_long2, t4_long2, t4_long0);  // on long2 alone
    for (int32_t i = 1; i < q.Count(); ++i) EXPECT_LE(q.GetAQuad(i - 1).long2, q.GetAQuad(i).long2);

    // After the last sort of l, {1,2,8} sits at index 1.
    EXPECT_EQ(l.LongIndexOf(8, t3_long2), 1);
    EXPECT_EQ(l.LongIndexOf(4, t3_long2), -1);
}

TEST(TypedLists, FrequenciesWrapAndTotalsAreExact) {
    T2LongintList l;
    l.AddOne({INT_MAX, 1});
    l.AddOne({INT_MAX, 2});
    l.AddOne({INT_MAX, 3});
    // TotalOf sums into 64 bits: 3 * 2147483647 = 6442450941, which a 32-bit sum could not hold.
    EXPECT_EQ(l.TotalOf(t2_long0), 3 * int64_t{INT_MAX});
    EXPECT_EQ(l.TotalOf(t2_long1), 6);
    l.FreeAndNilOne(2);
    // The freed slot's value is left out of the total.
    EXPECT_EQ(l.TotalOf(t2_long0), 2 * int64_t{INT_MAX});

    l.IncOne(0, t2_long1);
    l.AddToOneFreq(0, 10, t2_long1);
    // long1 started at 1; adding 1 and then 10 gives 12.
    EXPECT_EQ(l.GetADouble(0).long1, 12);
    l.IncOne(1, t2_long0);  // wraps at 32 bits
    EXPECT_EQ(l.GetADouble(1).long0, INT_MIN);
    l.IncOne(2, t2_long0);  // an empty slot: nothing
    // Slot 2 is empty, so the search in long1 skips it and finds 2 at index 1.
    EXPECT_EQ(l.LongIndexOf(2, t2_long1), 1);
    // The empty slot reads as -1.
    EXPECT_EQ(l.GetADouble(2).long0, -1);
    l.SetADouble(0, {4, 4});
    EXPECT_EQ(l.GetADouble(0).long0, 4);
}

TEST(TypedLists, WordFreqCursorAndHighest) {
    TWordFreqAndSourceNumList l;
    // An empty list's highest frequency is 0.
    EXPECT_EQ(l.HighestFrequency(), 0);
    l.AddOne({u"b", 3, 1});
    l.AddOne({u"a", 8, 2});
    l.AddOne({u"c", -4, 3});
    EXPECT_EQ(l.HighestFrequency(), 8);
    // Sorting on frequencies puts them highest first, 8, 3, -4, as the reads below show.
    l.SortOnFreqs();
    EXPECT_EQ(l.GetNext().w, u"a");
    EXPECT_EQ(l.GetNext().w, u"b");
    EXPECT_EQ(l.GetNext().f, -4);
    // Past the end, GetNext gives an empty record but still advances this_, to 4.
    EXPECT_EQ(l.GetNext().w, u"");
    EXPECT_EQ(l.this_, 4);
    l.Clear();
    EXPECT_EQ(l.this_, 0);
    // Clear resets the cursor, and GetOne on the empty list gives a zeroed record.
    EXPECT_EQ(l.GetOne(0).source_num, 0);
}

TEST(TypedLists, SmallintListHasNoCount) {
    TSmallintList l;
    l.AddOne(-2);
    l.AddOne(300);
    TMemoryStream m;
    ASSERT_TRUE(l.SaveToStream(m));
    // There is no count: each value is two little-endian bytes, -2 as FE FF and 300 (0x012C) as 2C
    // 01.
    EXPECT_EQ(BytesOf(m), (Bytes{0xFE, 0xFF, 0x2C, 0x01}));

    m.SetPosition(0);
    TSmallintList back;
    {
        YieldCounter yields;
        // The caller supplies the count, and each item read yields once.
        ASSERT_TRUE(back.ReadFromStream(2, m));
        EXPECT_EQ(yields.calls, 2);
    }
    EXPECT_EQ(back.GetOne(0), -2);
    EXPECT_EQ(back.GetOne(1), 300);
    // Past the end, GetOne gives 0.
    EXPECT_EQ(back.GetOne(2), 0);

    m.SetPosition(0);
    EXPECT_FALSE(back.ReadFromStream(3, m));  // 4 bytes left
    // A negative count and a count of 32768 are refused as well.
    EXPECT_FALSE(back.ReadFromStream(-1, m));
    EXPECT_FALSE(back.ReadFromStream(32768, m));
    // None of the failed reads added an item.
    EXPECT_EQ(back.Count(), 2);
    {
        YieldCounter yields;
        back.Clear();
        // Clear also yields once per item.
        EXPECT_EQ(yields.calls, 2);
    }
    EXPECT_EQ(back.Count(), 0);

    CappedStream cut(3);
    // Two values need 4 bytes, so 3 bytes of room fails.
    EXPECT_FALSE(l.SaveToStream(cut));
}

// ---------------- lists of owned objects ----------------

namespace {

// An item storing a string and counting live instances.
class TTestItem : public TUsefulBaseListObject {
public:
    // The smallest stored item is a string's 4-byte length with no units; the list uses it to
    // bound a damaged count.
    static constexpr int64_t kMinStoredSize = 4;
    TTestItem() { ++alive; }
    explicit TTestItem(std::u16string t) : text(std::move(t)) { ++alive; }
    ~TTestItem() override { --alive; }
    // Reading "bad" reports failure, to test how the list treats an item that fails.
    bool ReadFromStream(TStream& stream) override {
        text = ReadAString(stream);
        return text != u"bad";
    }
    bool SaveToStream(TStream& stream) override { return WriteAString(stream, text); }
    std::u16string text;
    // Counts live items, so the tests can see the list destroy what it owns.
    static int alive;
};
int TTestItem::alive = 0;

// An item of another class, which a list made for TTestItem must refuse.
class TOtherItem : public TUsefulBaseListObject {};

std::u16string TextAt(const TUsefulObjectList& l, int32_t i) {
    const auto* item = static_cast<const TTestItem*>(l.Items(i));
    return item ? item->text : u"<none>";
}

}  // namespace

TEST(ObjectList, ItemsAreMadeByTheItemClassAndOwned) {
    {
        // The list is given the item class it will create when reading and accept when adding.
        TUsefulObjectList l(ClassOf<TTestItem>());
        EXPECT_EQ(&l.EntriesClass(), &ClassOf<TTestItem>());
        for (const char16_t* t : {u"one", u"two", u"three"}) l.Add(std::make_unique<TTestItem>(t));
        // Adding an item of another class throws EInvalidCast, and the item is not kept.
        EXPECT_THROW(l.Add(std::make_unique<TOtherItem>()), EInvalidCast);
        EXPECT_EQ(l.Count(), 3);
        EXPECT_EQ(TTestItem::alive, 3);

        l.FreeAndNilOne(1);
        // Freeing a slot destroys its item at once.
        EXPECT_EQ(TTestItem::alive, 2);
        EXPECT_FALSE(l.IndexAssignedOK(1));
        EXPECT_EQ(l.Items(1), nullptr);
        // The freed slot is skipped: the count written is 2, then "one" and "three", each as a
        // length followed by its UTF-16 units.
        const Bytes stored = Saved(l);
        EXPECT_EQ(stored, Concat({Le32(2), Le32(3), {'o', 0, 'n', 0, 'e', 0}, Le32(5),
                                  {'t', 0, 'h', 0, 'r', 0, 'e', 0, 'e', 0}}));
        // After saving, AnInstance refers to the last item stored.
        EXPECT_EQ(static_cast<TTestItem*>(l.AnInstance)->text, u"three");

        TUsefulObjectList back(ClassOf<TTestItem>());
        back.Add(std::make_unique<TTestItem>(u"zero"));
        // Read items are created from the item class and appended after "zero".
        ASSERT_TRUE(ReadFrom(back, stored));
        EXPECT_EQ(back.Count(), 3);
        EXPECT_EQ(TextAt(back, 1), u"one");
        EXPECT_EQ(TextAt(back, 2), u"three");

        // An item that reports failure is not kept.
        TUsefulObjectList failing(ClassOf<TTestItem>());
        // "a" reads, then "bad" fails and is not kept, so reading stops with one item and "c" is
        // never read.
        EXPECT_FALSE(ReadFrom(failing, Concat({Le32(3), Le32(1), {'a', 0}, Le32(3), {'b', 0, 'a', 0, 'd', 0},
                                               Le32(1), {'c', 0}})));
        EXPECT_EQ(failing.Count(), 1);
        // A damaged count is bounded by the item class's smallest stored size.
        EXPECT_FALSE(ReadFrom(failing, Concat({Le32(3), Bytes(11, 0)})));
        EXPECT_EQ(failing.Count(), 1);
        failing.Clear();
        EXPECT_EQ(failing.Count(), 0);
    }
    // Leaving the scope destroys the lists and every item they still own.
    EXPECT_EQ(TTestItem::alive, 0);
}

TEST(ObjectList, SortsWithTheItemComparisons) {
    TUsefulObjectListSorts l(ClassOf<TLongIntHolder>());
    for (int32_t v : {5, -7, 3, 5}) l.Add(std::make_unique<TLongIntHolder>(v));
    l.FreeAndNilOne(2);
    // Sorting drops the freed slot, leaving 3 items.
    l.Sort(SortLongints);
    EXPECT_TRUE(l.sorted);
    ASSERT_EQ(l.Count(), 3);
    std::vector<int32_t> got;
    for (int32_t i = 0; i < l.Count(); ++i) got.push_back(static_cast<TLongIntHolder*>(l.Items(i))->data);
    EXPECT_EQ(got, (std::vector<int32_t>{-7, 5, 5}));
    l.RemoveDuplicates();  // the base comparison finds nothing equal
    EXPECT_EQ(l.Count(), 3);

    TUsefulObjectListSorts cards(ClassOf<TCardinalHolder>());
    for (uint32_t v : {1u, 4000000000u, 2u}) cards.Add(std::make_unique<TCardinalHolder>(v));
    // TCardinalHolder compares unsigned, so 4000000000 sorts last.
    cards.Sort(SortCardinals);
    EXPECT_EQ(static_cast<TCardinalHolder*>(cards.Items(2))->data, 4000000000u);

    // Holders read through the list's class reference.
    TUsefulObjectListSorts read(ClassOf<TLongIntHolder>());
    // This list class stores a sorted byte, here 1, which is restored into sorted.
    ASSERT_TRUE(ReadFrom(read, Concat({Le32(2), {1}, Le32(-7), Le32(5)})));
    EXPECT_TRUE(read.sorted);
    EXPECT_EQ(static_cast<TLongIntHolder*>(read.Items(1))->data, 5);
}

TEST(Holders, FixedSizeHoldersFailOnShortReads) {
    TMemoryStream m;
    // Seven bytes, one short of the 8 that a cardinal and frequency pair needs.
    Fill(m, {1, 2, 3, 4, 5, 6, 7});
    TCardinalAndFreqHolder pair;
    EXPECT_FALSE(pair.ReadFromStream(m));

    // The column holder's 8 bytes, then its string.
    TStringTrueColumnAndColourHolder column;
    // 7 bytes cut the column holder's 8 fixed bytes.
    Fill(m, {1, 0, 0, 0, 2, 0, 0});
    EXPECT_FALSE(column.ReadFromStream(m));
    // A string length of -5 fails the read.
    Fill(m, Concat({Le32(1), Le32(2), Le32(-5)}));
    EXPECT_FALSE(column.ReadFromStream(m));  // the string error is reported as failure
    Fill(m, Concat({Le32(1), Le32(2), Le32(1), {'z', 0}}));
    EXPECT_TRUE(column.ReadFromStream(m));
    EXPECT_EQ(column.data.s, u"z");
    // The fixed bytes are read as true column then background colour, so the colour is 2.
    EXPECT_EQ(column.data.background_colour, 2);

    T2StringsAnd2IntegersHolder two;
    Fill(m, {1, 0, 0, 0, 2, 0, 0});
    // The two-integer head is cut in the same way.
    EXPECT_FALSE(two.ReadFromStream(m));

    T2LongIntHolder unstored({1, 2});
    // A holder with no stored form refuses to save.
    EXPECT_FALSE(unstored.SaveToStream(m));
    TPublicIntegerHolder pub(12);
    EXPECT_EQ(pub.data, 12);
}
