/*
 * Exercises the tab-separated field helpers, the field comparers and sort entry points, the
 * splitting and joining helpers, the list utilities, and the two string-list classes, each through
 * expected outputs for small hand-made inputs. The anonymous-namespace helpers build lists from
 * literals, turn lists back into vectors for whole-list comparison, and swap in a fixed clock or a
 * counting yield procedure for the life of one scope. Tests that touch dates call
 * wdef_initialization first. The sort tests also read the shared descending flag back through
 * SortDescending, so they depend on the flag each sort call leaves behind.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/vcl/Classes.h"
#include "platform/vcl/DateUtils.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/Objects.h"
#include "platform/vcl/StringLists.h"
#include "platform/vcl/SysUtils.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/records/wdef.h"
#include "runtime/strings/my_string_functions.h"

using namespace cv;
namespace fs = std::filesystem;

namespace {

// gtest streams narrow text, so UTF-16 inputs are turned into UTF-8 only for the failure messages.
std::string U8(const std::u16string& s) { return UTF8Encode(s); }

// The list is returned owned, so each test can dereference it and forget it.
std::unique_ptr<TStringList> Lines(std::initializer_list<const char16_t*> lines) {
    auto list = std::make_unique<TStringList>();
    for (const char16_t* s : lines) list->Add(s);
    return list;
}

// Copies the texts out so that EXPECT_EQ compares and prints the whole list at once.
std::vector<std::u16string> Texts(const TStrings& list) {
    std::vector<std::u16string> out;
    for (int32_t i = 0; i < list.Count(); ++i) out.push_back(list[i]);
    return out;
}

using V = std::vector<std::u16string>;

// The installed clock reads this global, so FixedClock sets it before installing FixedNow.
TDateTime fixed_now = 0;
TDateTime FixedNow() { return fixed_now; }

// For its lifetime, Now returns the given moment, which makes the "falls back to now" date cases
// exact; the destructor hands the clock back by installing nullptr.
struct FixedClock {
    explicit FixedClock(TDateTime now) {
        fixed_now = now;
        SetNowFunction(FixedNow);
    }
    ~FixedClock() { SetNowFunction(nullptr); }
};

// Counts the live objects, so that an owning list's frees show.
struct Counted : TObject {
    // One counter is shared by every test, so each test that uses Counted resets it to zero before
    // adding objects.
    static inline int live = 0;
    explicit Counted(int v) : value(v) { ++live; }
    ~Counted() override { --live; }
    int value;
};

int yield_calls = 0;
void CountYield(void*) { ++yield_calls; }

// Resets the count and installs CountYield as the yield procedure; the destructor clears it again,
// so later tests run without the hook.
struct YieldCounter {
    YieldCounter() {
        yield_calls = 0;
        AYieldProcessProc = {CountYield, nullptr};
    }
    ~YieldCounter() { AYieldProcessProc = {}; }
};

}  // namespace

// ===================== fields =====================

TEST(TabFields, FieldsByNumber) {
    struct Case {
        const char16_t* line;
        int32_t n;
        const char16_t* want;
    };
    // Field numbers count from 1 after the first tab; 0, a negative number or a number past the
    // last field all give an empty string.
    const Case cases[] = {
        {u"a\tb\tc", 0, u""},   // field 0 is PreTabPart, never AfterTabPart
        {u"a\tb\tc", 1, u"b"},  // first after the tab
        {u"a\tb\tc", 2, u"c"},  // last
        {u"a\tb\tc", 3, u""},   // missing
        {u"a\tb\tc", -1, u""},
        {u"a", 1, u""},
        {u"a\t\tc", 1, u""},    // empty middle field
        {u"a\t\tc", 2, u"c"},
        {u"a\tb\t", 2, u""},    // empty last field
        {u"\t\t\t", 3, u""},
        {u"", 1, u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AfterTabPart(c.line, c.n), c.want) << U8(c.line) << " field " << c.n;
    // Without a field number, field 1 is read.
    EXPECT_EQ(AfterTabPart(u"a\tb\tc"), u"b");
    EXPECT_EQ(AfterTabPartView(u"x\tlong middle field\ty", 1), u"long middle field");

    // PreTabPart returns text only when a tab follows it, so a line with no tab has no field 0.
    EXPECT_EQ(PreTabPart(u"abc"), u"");  // no tab: no field 0
    EXPECT_EQ(PreTabPart(u"abc\tdef"), u"abc");
    EXPECT_EQ(PreTabPart(u"\tdef"), u"");
    EXPECT_EQ(PreTabPathAndFilenameOf(u"/t/a.txt\t12"), u"/t/a.txt");
}

TEST(TabFields, FileNamesOfTheFirstField) {
    // Each case reads field 0 as a path and keeps only the file name, for slash and backslash
    // paths and for a drive letter with no folder; a path ending in a separator gives an empty
    // name.
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"/home/u/b.txt\t1", u"b.txt"},
        {u"C:\\texts\\a.txt\t5", u"a.txt"},
        {u"C:a.txt\tx", u"a.txt"},
        {u"/h/12:30 notes.txt\t1", u"12:30 notes.txt"},  // a colon inside a name is kept
        {u"plain.txt\t1", u"plain.txt"},
        {u"/texts/\t1", u""},
        {u"/texts/a.txt", u""},  // no tab: no field 0
    };
    for (const auto& [line, want] : cases) EXPECT_EQ(PreTabFilenameOf(line), want) << U8(line);

    auto list = Lines({u"/t/a.txt\t1", u"/t/B.txt\t2", u"/t/b.txt\t3"});
    // The whole field 0 is compared with case taken into account, so "/t/b.txt" matches only index
    // 2 and a bare name never matches a full path.
    EXPECT_EQ(IndexOfPreTabFnameOnly(*list, u"/t/b.txt"), 2);  // case counts
    EXPECT_EQ(IndexOfPreTabFnameOnly(*list, u"/t/a.txt"), 0);
    EXPECT_EQ(IndexOfPreTabFnameOnly(*list, u"a.txt"), -1);
}

TEST(TabFields, TypedFields) {
    struct Case {
        const char16_t* line;
        int32_t n;
        int32_t integer;
        float number;
    };
    // -1 is the result for a field that cannot be read; the integer reading drops commas and dots,
    // so "12.5" reads as 125, and "$1F" reads as hexadecimal 31.
    const Case cases[] = {
        {u"x\t1,234", 1, 1234, -1},        // digits alone
        {u"x\t-5", 1, -5, -5},
        {u"x\tnone", 1, -1, -1},
        {u"x\t", 1, -1, -1},               // empty field
        {u"x", 1, -1, -1},                 // missing field
        {u"x\t12.5", 1, 125, 12.5f},       // an integer reading keeps only the digits
        {u"x\t7\t 42\t3.25", 2, 42, 42},   // middle field, leading blank
        {u"x\t7\t42\t3.25", 3, 325, 3.25f},  // last field
        {u"x\t$1F", 1, 31, -1},
        {u"x\t99999999999", 1, -1, 99999999999.0f},  // too large for an integer
        {u"x\tNAN", 1, -1, -1},
    };
    // Both typed readings run on every case, so each row also pins down how the other reading
    // treats the same text.
    for (const Case& c : cases) {
        EXPECT_EQ(AfterTabIntegerOf(c.line, c.n), c.integer) << U8(c.line);
        EXPECT_FLOAT_EQ(AfterTabFloatOf(c.line, c.n), c.number) << U8(c.line);
    }
    EXPECT_EQ(AfterTabIntegerOf(u"x\t1,234"), 1234);
    EXPECT_EQ(AfterTabIntegerOf(u"x\tnone"), -1);
}

TEST(TabFields, DateFieldsInTheStoredForm) {
    wdef_initialization();
    // Any field that is not a valid day-first date reads as this moment, for example "31/02/2020"
    // and a missing field.
    const TDateTime now = EncodeDate(2024, 1, 2) + EncodeTime(3, 4, 5, 0);
    FixedClock clock(now);
    struct Case {
        const char16_t* line;
        int32_t n;
        TDateTime want;
    };
    const Case cases[] = {
        {u"a\t25/12/2023 10:30:00", 1, EncodeDate(2023, 12, 25) + EncodeTime(10, 30, 0, 0)},
        {u"a\t1\t05/03/2020", 2, EncodeDate(2020, 3, 5)},  // day first
        {u"a\tnot a date", 1, now},
        {u"a\t31/02/2020", 1, now},
        {u"a", 1, now},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(AfterTabDateOf(c.line, c.n), c.want) << U8(c.line);
    EXPECT_DOUBLE_EQ(AfterTabDateOf(u"a\t05/03/2020"), EncodeDate(2020, 3, 5));
}

TEST(TabFields, BuildingLines) {
    // An empty first part adds no tab, but an empty second part still leaves the tab, so the field
    // count is kept.
    EXPECT_EQ(AddWithTab(u"a", u"b"), u"a\tb");
    EXPECT_EQ(AddWithTab(u"", u"b"), u"b");
    EXPECT_EQ(AddWithTab(u"a", u""), u"a\t");
    EXPECT_EQ(AddToListWithSeparatorIfNeeded(u"a,b", u"c", u","), u"a,b,c");
    EXPECT_EQ(AddToListWithSeparatorIfNeeded(u"", u"c", u","), u"c");
    EXPECT_EQ(AddToListWithSeparatorIfNeeded(u"a", u"", u"+"), u"a+");
}

// ===================== sorting by one field =====================

TEST(FieldSorts, IntegerFieldBothDirectionsAndBothRoutes) {
    // Two routes are checked: passing the comparer to SetSortDescendingAndSort, and setting the
    // flag through another comparer and then calling CustomSort, which then sorts by the flag last
    // stored.
    for (bool keyed : {true, false}) {
        for (bool descending : {true, false}) {
            auto list = Lines({u"a\t3", u"b\t1", u"c\t2"});
            if (keyed) {
                SetSortDescendingAndSort(descending, *list, StringListCompareStringsIntegerAfterTab);
            } else {
                SetSortDescendingAndSort(descending, *list, StringListCompareStringsFilenamePreTab);
                list->CustomSort(static_cast<TStringListCompareFunc>(
                    StringListCompareStringsIntegerAfterTab));  // the flag as last set
            }
            // With the flag true the integers come out 1, 2, 3; with it false they come out 3, 2,
            // 1.
            const V want = descending ? V{u"b\t1", u"c\t2", u"a\t3"} : V{u"a\t3", u"c\t2", u"b\t1"};
            EXPECT_EQ(Texts(*list), want) << "keyed " << keyed << " descending " << descending;
            // The flag stays as the last SetSortDescendingAndSort call left it.
            EXPECT_EQ(SortDescending(), descending);
        }
    }
}

TEST(FieldSorts, EveryComparerEitherWay) {
    wdef_initialization();
    struct Case {
        const char* what;
        TStringListCompareFunc compare;
        int field;                 // the keys go into this field
        const char16_t* keys[3];
        std::vector<int> order;    // of the keys with the flag False
    };
    // Each order lists key indices as they come out with the flag false; for the integer cases {2,
    // 0, 1} means 300, 20, 5, and for the floats {0, 2, 1} means 1.5, 0.75, -2.25.
    const Case cases[] = {
        {"file name", StringListCompareStringsFilenamePreTab, 0,
         {u"/t/b.txt", u"C:\\x\\C.txt", u"/u/a.txt"}, {2, 0, 1}},  // A, B, C
        {"date", static_cast<TStringListCompareFunc>(StringListCompareStringsDateAfterTab), 1,
         {u"02/01/2020", u"01/01/2021", u"15/06/2019"}, {2, 0, 1}},  // earlier first
        {"integer 1", static_cast<TStringListCompareFunc>(StringListCompareStringsIntegerAfterTab), 1,
         {u"20", u"5", u"300"}, {2, 0, 1}},  // decreasing
        {"integer 2", StringListCompareStringsIntegerAfterTab2, 2, {u"20", u"5", u"300"}, {2, 0, 1}},
        {"integer 3", StringListCompareStringsIntegerAfterTab3, 3, {u"20", u"5", u"300"}, {2, 0, 1}},
        {"float 1", StringListCompareStringsFloatAfterTab, 1, {u"1.5", u"-2.25", u"0.75"}, {0, 2, 1}},
        {"float 2", StringListCompareStringsFloatAfterTab2, 2, {u"1.5", u"-2.25", u"0.75"}, {0, 2, 1}},
        {"float 3", StringListCompareStringsFloatAfterTab3, 3, {u"1.5", u"-2.25", u"0.75"}, {0, 2, 1}},
    };
    for (const Case& c : cases) {
        // Other fields hold text that would sort the other way.
        V rows;
        for (int k = 0; k < 3; ++k) {
            std::u16string row;
            for (int f = 0; f <= 3; ++f) {
                if (f > 0) row += u'\t';
                // Fields other than the key hold 9, 8 and 7 for rows 0, 1 and 2, so a comparer
                // that read the wrong field would give the row order instead of the key order.
                row += f == c.field ? std::u16string(c.keys[k]) : IntToStr(9 - k);
            }
            rows.push_back(row);
        }
        for (bool descending : {false, true}) {
            std::vector<int> order = c.order;
            // Turning the flag on is expected to give exactly the reverse of the flag-off order
            // for every comparer.
            if (descending) std::reverse(order.begin(), order.end());
            V want;
            for (int k : order) want.push_back(rows[static_cast<size_t>(k)]);

            // This list gets the comparer itself; the next gets it wrapped in a lambda, which goes
            // through the callable overload, and both must give the same order.
            TStringList keyed;
            keyed.AddStrings(rows);
            SetSortDescendingAndSort(descending, keyed, c.compare);
            EXPECT_EQ(Texts(keyed), want) << c.what << " keyed, descending " << descending;

            TStringList direct;
            direct.AddStrings(rows);
            SetSortDescendingAndSort(descending, direct,
                                     [&c](TStringList& l, int32_t i, int32_t j) { return c.compare(l, i, j); });
            EXPECT_EQ(Texts(direct), want) << c.what << " comparer, descending " << descending;
        }
    }
}

TEST(FieldSorts, AnyFieldObjectsTravelAndSortedListsStay) {
    auto list = Lines({u"a\tx\tx\tx\t7", u"b\tx\tx\tx\t9", u"c\tx\tx\tx\t8"});
    for (int32_t i = 0; i < list->Count(); ++i) list->SetObjectInt(i, 100 + i);
    // Field 4 is read as an integer; with the flag true the keys come out 7, 8, 9, and each line's
    // object moves with it, giving objects 100, 102, 101.
    SortStringListOnTabField(true, *list, tfs_integer, 4);
    EXPECT_EQ(Texts(*list), (V{u"a\tx\tx\tx\t7", u"c\tx\tx\tx\t8", u"b\tx\tx\tx\t9"}));
    EXPECT_EQ(list->ObjectAsInt(0), 100);
    EXPECT_EQ(list->ObjectAsInt(1), 102);
    EXPECT_EQ(list->ObjectAsInt(2), 101);
    EXPECT_TRUE(SortDescending());

    // The four-argument comparer through a bound one gives the same.
    SetSortDescendingAndSort(false, *list, [](TStringList& l, int32_t i, int32_t j) {
        return StringListCompareStringsIntegerAfterTab(l, i, j, 4);
    });
    EXPECT_EQ(list->Get(0), u"b\tx\tx\tx\t9");
    EXPECT_EQ(list->ObjectAsInt(0), 101);

    // A list with Sorted set keeps its own alphabetical order, so the comparer does not reorder
    // it.
    auto sorted = Lines({u"b\t1", u"a\t2"});
    sorted->SetSorted(true);
    SetSortDescendingAndSort(true, *sorted, StringListCompareStringsIntegerAfterTab);
    EXPECT_EQ(Texts(*sorted), (V{u"a\t2", u"b\t1"}));
}

TEST(FieldSorts, LargeListByDateIsOrderedAndKeepsItsLines) {
    wdef_initialization();
    // A fixed seed makes the random dates the same on every run, and days only go up to 28 so that
    // every day, month and year combination is a valid date.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> day(1, 28), month(1, 12), year(1990, 2030);
    TStringList list;
    const int32_t kLines = 200000;
    list.SetCapacity(kLines);
    for (int32_t i = 0; i < kLines; ++i) {
        const std::u16string date = Format(u"%.2d/%.2d/%d", {day(random), month(random), year(random)});
        // Each line's object is its original index, so after sorting the text before the tab can
        // be checked against it.
        list.AddObjectInt(u"text" + IntToStr(i) + u"\t" + date, i);
    }
    SetSortDescendingAndSort(true, list, StringListCompareStringsDateAfterTab);
    ASSERT_EQ(list.Count(), kLines);
    std::vector<bool> seen(kLines);
    for (int32_t i = 0; i < kLines; ++i) {
        if (i > 0) {
            // With the flag true, each date must be no earlier than the one after it.
            ASSERT_GE(AfterTabDateOf(list[i - 1]), AfterTabDateOf(list[i])) << i;
        }
        const auto id = static_cast<int32_t>(list.ObjectAsInt(i));
        ASSERT_EQ(list[i].substr(0, list[i].find(u'\t')), u"text" + IntToStr(id));
        seen[static_cast<size_t>(id)] = true;
    }
    // With the count unchanged and every index seen, the sorted list holds each original line
    // exactly once.
    EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](bool b) { return b; }));
}

// ===================== splitting =====================

TEST(Splitting, QuoteAwareSplit) {
    struct Case {
        const char16_t* s;
        int32_t result;
        V lines;
    };
    // The result is the number of pieces, or -2 when a quote is left open; quotes are removed from
    // the pieces, yet the separator still splits inside them.
    const Case cases[] = {
        {u"a,\"b c\",d", 3, {u"a", u"b c", u"d"}},
        {u"\"x\",\"y\"", 3, {u"x", u"y", u""}},
        {u"a,\"b", -2, {u"a", u"b"}},  // quote left open
        {u"a,,b", 3, {u"a", u"", u"b"}},
        {u"a,", 2, {u"a", u""}},
        {u"\"a,b\"", 3, {u"a", u"b", u""}},  // the separator splits inside quotes too
        {u"", 0, {}},
    };
    for (const Case& c : cases) {
        // Each list starts with "old" to show that the split replaces the list rather than
        // appending to it, even for an empty input.
        auto list = Lines({u"old"});
        EXPECT_EQ(StringToStringList(u',', c.s, *list), c.result) << U8(c.s);
        EXPECT_EQ(Texts(*list), c.lines) << U8(c.s);
    }

    auto list = Lines({u"old"});
    // This variant keeps the quote marks in the pieces and also splits inside them, and a trailing
    // separator adds an empty last piece.
    EXPECT_EQ(StringToStringListAllowDoubleQuotes(u';', u"a;\"b;c\";", *list), 4);
    EXPECT_EQ(Texts(*list), (V{u"a", u"\"b", u"c\"", u""}));
    EXPECT_EQ(StringToStringListAllowDoubleQuotes(u';', u"", *list), 0);
    EXPECT_EQ(list->Count(), 0);
}

TEST(Splitting, PiecesAndHalves) {
    // A line feed right after the separator is dropped with it, so CR LF acts as one break; a
    // leading line feed with no separator before it stays in the text.
    EXPECT_EQ(Texts(*StringListFromString(u'\r', u"x\r\ny")), (V{u"x", u"y"}));
    EXPECT_EQ(Texts(*StringListFromString(u"x\r\ny\r\n")), (V{u"x", u"y", u""}));
    EXPECT_EQ(Texts(*StringListFromString(u'|', u"")), (V{u""}));
    EXPECT_EQ(Texts(*StringListFromString(u'|', u"a||\nb")), (V{u"a", u"", u"b"}));
    EXPECT_EQ(Texts(*StringListFromString(u'|', u"\nb")), (V{u"\nb"}));  // only after a separator

    YieldCounter yields;
    // Pieces are trimmed and the yield procedure runs once for each of the three pieces; a
    // trailing empty piece is dropped, but a leading blank one is kept as an empty line.
    EXPECT_EQ(Texts(*CommaSeparatedStrings(u"a, b ,c")), (V{u"a", u"b", u"c"}));
    EXPECT_EQ(yield_calls, 3);
    EXPECT_EQ(Texts(*CommaSeparatedStrings(u"a,")), (V{u"a"}));
    EXPECT_EQ(Texts(*CommaSeparatedStrings(u" ,a, ")), (V{u"", u"a"}));
    EXPECT_EQ(Texts(*CommaSeparatedStrings(u"")), V{});

    // The split is at the first mark only, so "value=more" stays whole; without a mark everything
    // goes to before.
    const TTwoStringHalves h = StringHalvesSplitAtMark(u"=", u"key=value=more");
    EXPECT_EQ(h.before, u"key");
    EXPECT_EQ(h.after, u"value=more");
    const TTwoStringHalves none = StringHalvesSplitAtMark(u"=", u"plain");
    EXPECT_EQ(none.before, u"plain");
    EXPECT_EQ(none.after, u"");
    EXPECT_EQ(StringHalvesSplitAtMark(u"->", u"a->b").after, u"b");

    auto lines = Lines({u"a,b", u"", u"\"c,d\",e"});
    // The one list placed in the array beforehand is gone afterwards, and the blank line adds no
    // list, so two lists remain, with quoted "c,d" split and unquoted.
    TArrayOfStringLists array;
    array.push_back(std::make_unique<TStringList>());
    ArrayOfStringlists(*lines, u',', array);
    ASSERT_EQ(array.size(), 2u);
    EXPECT_EQ(Texts(*array[0]), (V{u"a", u"b"}));
    EXPECT_EQ(Texts(*array[1]), (V{u"c", u"d", u"e"}));

    // The column separator is replaced by a vertical tab; the list form first breaks the text into
    // lines at CR LF.
    EXPECT_EQ(FromColumnedWidestringToVerticalTabbed(u"a|b|c", u'|'), u"a\vb\vc");
    EXPECT_EQ(Texts(*FromColumnedWidestringListToVerticalTabbed(u"a|b\r\nc", u'|')),
              (V{u"a\vb", u"c"}));
}

TEST(Splitting, ColourWords) {
    // A valid <#hex> tag colours each following word that ends in a space; each such word becomes
    // its own line with the colour as its object, while plain text and the unterminated "green"
    // get object 0.
    auto list = StringlistFromStringWithHexColourWords(u"plain <#FF0000>red words <#00FF00>green");
    EXPECT_EQ(Texts(*list), (V{u"plain ", u"red ", u"words ", u"green"}));
    EXPECT_EQ(list->ObjectAsInt(1), 0xFF0000);
    EXPECT_EQ(list->ObjectAsInt(0), 0);
    EXPECT_EQ(list->ObjectAsInt(3), 0);  // no space after it: not coloured

    EXPECT_EQ(Texts(*StringlistFromStringWithHexColourWords(u"no tags")), (V{u"no tags"}));
    EXPECT_EQ(Texts(*StringlistFromStringWithHexColourWords(u"")), (V{u""}));
    // "<#" without ">": the rest is the last plain line.
    EXPECT_EQ(Texts(*StringlistFromStringWithHexColourWords(u"a <#12 b")), (V{u"a <#12 b"}));
    // A colour that is not hexadecimal is plain text.
    EXPECT_EQ(Texts(*StringlistFromStringWithHexColourWords(u"<#zz>x ")), (V{u"<#zz>x "}));
    EXPECT_EQ(Texts(*StringlistFromStringWithHexColourWords(u"<#>x ")), (V{u"<#>x "}));
    // The tag with non-hex digits stays inside the plain text before it, while the valid <#FF>
    // colours "c " and leaves "d" plain.
    auto mixed = StringlistFromStringWithHexColourWords(u"a <#zz> b <#FF>c d");
    EXPECT_EQ(Texts(*mixed), (V{u"a <#zz> b ", u"c ", u"d"}));
    EXPECT_EQ(mixed->ObjectAsInt(1), 0xFF);
}

// ===================== joining =====================

TEST(Joining, LimitsEtcAndFormattedSlots) {
    auto list = Lines({u"a", u"", u"b", u"c"});
    EXPECT_EQ(StringListToString(u',', *list, 0, 3), u"a,b etc.");
    EXPECT_EQ(StringListToString(u',', *list, 0, 100), u"a,b,c");
    EXPECT_EQ(StringListToString(u',', *list), u"a,b,c");
    EXPECT_EQ(StringListToString(u',', *list, 2, 100), u"b,c");
    EXPECT_EQ(StringListToString(u',', *list, 0, 5), u"a,b,c");  // the last line: no etc.
    EXPECT_EQ(StringListToString(u',', *list, -4, 1), u"a etc.");
    EXPECT_EQ(StringListToString(u',', *Lines({u"", u""})), u"");

    auto counts = Lines({u"the", u"of"});
    counts->SetObjectInt(0, 1234);
    counts->SetObjectInt(1, -7);
    // The format string is applied to each line's object as an integer and appended after the
    // line.
    EXPECT_EQ(StringListAsStringWithPointersFormattedAs(*counts, u"\t%d\r\n"),
              u"the\t1234\r\nof\t-7\r\n");
    // A %s slot given an integer raises EConvertError instead of producing text.
    EXPECT_THROW(StringListAsStringWithPointersFormattedAs(*counts, u"%s"), EConvertError);

    auto singles = Lines({u"x", u"y"});
    // Each object slot holds the raw bits of a float, which FormatStringListWithPOintersAsSingles
    // reads back as a number.
    singles->SetObjectInt(0, static_cast<intptr_t>(std::bit_cast<uint32_t>(1234567.0f)));
    singles->SetObjectInt(1, static_cast<intptr_t>(std::bit_cast<uint32_t>(-2.5f)));
    FormatStringListWithPOintersAsSingles(*singles, u" = ");
    // The numbers are written with thousands separators and no decimals, and -2.5 becomes "-3".
    EXPECT_EQ(Texts(*singles), (V{u"x = 1,234,567", u"y = -3"}));

    auto folders = Lines({u"C:\\texts\\a", u"C:\\texts\\b\\", u"/corpus/c"});
    // The last folder name of each path is used, and the trailing backslash on the second path
    // gives an empty name, so the full form is "a++c"; a count of 1 gives "a+", 0 gives "a" and -1
    // gives nothing.
    EXPECT_EQ(FolderNamesAsText(*folders, 1), u"a+");
    EXPECT_EQ(FolderNamesAsText(*folders, 9), u"a++c");
    EXPECT_EQ(FolderNamesAsText(*folders, 0), u"a");
    EXPECT_EQ(FolderNamesAsText(*folders, -1), u"");
}

// ===================== list utilities =====================

TEST(ListUtilities, TrimKeepsOneBlankAndNeverLooksAtTheLastLine) {
    struct Case {
        std::initializer_list<const char16_t*> in;
        bool keep_one_blank;
        V want;
    };
    // Runs of blank or whitespace-only lines shrink to one blank line, or vanish when
    // keep_one_blank is false; the last line is never changed, and "  a  " becomes "a ".
    const Case cases[] = {
        {{u"  a  ", u"", u"", u"b", u""}, true, {u"a ", u"", u"b", u""}},
        {{u"  a  ", u"", u"", u"b", u""}, false, {u"a ", u"b", u""}},
        {{u"a", u" \t ", u"b", u"  last  "}, true, {u"a", u"", u"b", u"  last  "}},
        {{u"a", u" \t ", u"b"}, false, {u"a", u"b"}},
        {{u"", u"", u""}, true, {u""}},
        {{u"x"}, false, {u"x"}},
    };
    for (const Case& c : cases) {
        auto list = Lines(c.in);
        bool go_on = false;
        TrimAStringlist(*list, c.keep_one_blank, nullptr, go_on);
        // go_on goes in false and comes out true, so the trim sets it itself rather than reading
        // the caller's value.
        EXPECT_TRUE(go_on);
        EXPECT_EQ(Texts(*list), c.want) << U8(Lines(c.in)->CommaText()) << " keep " << c.keep_one_blank;
    }

    // Progress for each changed line; the callback stops the loop.
    auto list = Lines({u" a", u"b", u"", u" c", u"", u"end"});
    std::vector<int32_t> percents;
    bool go_on = true;
    YieldCounter yields;
    TrimAStringlist(*list, [&](int32_t percent) {
        percents.push_back(percent);
        if (percents.size() == 2) go_on = false;
        return true;
    }, go_on);
    // Progress is the changed line's index times 100 over the count: index 0 gives 0 and index 2
    // of 6 gives 33; the callback then clears go_on, so " c" and the later blank stay as they
    // were.
    EXPECT_EQ(percents, (std::vector<int32_t>{0, 33}));
    // The yield procedure runs once for each progress report.
    EXPECT_EQ(yield_calls, 2);
    EXPECT_FALSE(go_on);
    EXPECT_EQ(Texts(*list), (V{u"a ", u"b", u" c", u"", u"end"}));
}

bool StartsWithHash(const std::u16string& line) { return !line.empty() && line[0] == u'#'; }

TEST(ListUtilities, RemovingAndConvertingLines) {
    auto list = Lines({u"#a", u"b", u"#c", u"d"});
    StringListRemoveLinesMeetingCondition(list.get(), StartsWithHash);
    EXPECT_EQ(Texts(*list), (V{u"b", u"d"}));
    // A null list is accepted and nothing happens.
    StringListRemoveLinesMeetingCondition(nullptr, StartsWithHash);

    auto owning = std::make_unique<TStringList>(true);
    Counted::live = 0;
    owning->AddObject(u"#x", new Counted(1));
    owning->AddObject(u"y", new Counted(2));
    // In an owning list, removing a line frees its object, so one Counted is left alive until the
    // list itself is destroyed.
    StringListRemoveLinesMeetingCondition(owning.get(), StartsWithHash);
    EXPECT_EQ(Texts(*owning), (V{u"y"}));
    EXPECT_EQ(Counted::live, 1);
    EXPECT_EQ(static_cast<Counted*>(owning->Objects(0))->value, 2);
    owning.reset();
    EXPECT_EQ(Counted::live, 0);

    // A line marked chuck is dropped and a line marked convert_it is replaced by converted; any
    // other line is kept unchanged, even though converted is filled in for it.
    auto converted = StringListRemovingAnyLines(*Lines({u"keep", u"drop", u"change"}),
                                                [](const std::u16string& line) {
        TConvertedStringAnd2BooleansRec r;
        r.chuck = line == u"drop";
        r.convert_it = line == u"change";
        r.converted = u"changed";
        return r;
    });
    EXPECT_EQ(Texts(*converted), (V{u"keep", u"changed"}));
}

TEST(ListUtilities, ForcedItemsAndNumbers) {
    struct Case {
        std::initializer_list<const char16_t*> in;
        int32_t n;
        V want;
    };
    // The number is inserted in numeric order only when it is missing, so 3 leaves the list
    // unchanged and 0 goes in front.
    const Case cases[] = {
        {{u"1", u"3", u"5"}, 4, {u"1", u"3", u"4", u"5"}},
        {{u"1", u"3", u"5"}, 3, {u"1", u"3", u"5"}},
        {{u"1", u"3", u"5"}, 9, {u"1", u"3", u"5", u"9"}},
        {{u"1", u"3", u"5"}, 0, {u"0", u"1", u"3", u"5"}},
        {{}, 2, {u"2"}},
    };
    for (const Case& c : cases) {
        auto list = Lines(c.in);
        ForceItemsToInclude(*list, c.n);
        EXPECT_EQ(Texts(*list), c.want) << c.n;
    }
    auto bad = Lines({u"1", u"x"});
    // Items are read as integers, so a non-numeric item raises EConvertError.
    EXPECT_THROW(ForceItemsToInclude(*bad, 5), EConvertError);

    // The offset is added to each integer, and 2147483647 plus 1 is expected as "2147483648", past
    // the 32-bit range.
    EXPECT_EQ(Texts(*TArrayOfIntegersToStringlist({3, -1, 2147483647}, 1)),
              (V{u"4", u"0", u"2147483648"}));
}

TEST(ListUtilities, ReverseKeepsEachLinesObject) {
    // Sizes 0, 1, 2 and 5 cover the empty list, a single line, and both even and odd lengths.
    for (int n : {0, 1, 2, 5}) {
        TStringList list;
        for (int i = 0; i < n; ++i) list.AddObjectInt(IntToStr(i), 100 + i);
        ReverseAStringList(list);
        ASSERT_EQ(list.Count(), n);
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(list[i], IntToStr(n - 1 - i));
            EXPECT_EQ(list.ObjectAsInt(i), 100 + n - 1 - i);
        }
    }
    TStringList owning(true);
    Counted::live = 0;
    owning.AddObject(u"a", new Counted(1));
    owning.AddObject(u"b", new Counted(2));
    // Reversing an owning list moves its objects and frees none, so both stay alive.
    ReverseAStringList(owning);
    EXPECT_EQ(static_cast<Counted*>(owning.Objects(0))->value, 2);
    EXPECT_EQ(Counted::live, 2);
}

TEST(ListUtilities, RandomReduceKeepsOrder) {
    for (int round = 0; round < 20; ++round) {
        TStringList list;
        for (int i = 0; i < 10; ++i) list.Add(IntToStr(i));
        // Three random lines are kept in their original relative order, so the numbers left always
        // increase.
        RandomReduceStringlist(list, 3);
        ASSERT_EQ(list.Count(), 3);
        for (int i = 1; i < 3; ++i) EXPECT_LT(StrToInt(list[i - 1]), StrToInt(list[i]));
    }
    TStringList list;
    for (int i = 0; i < 4; ++i) list.Add(IntToStr(i));
    // Asking for more lines than exist keeps all four, while a negative count empties the list.
    RandomReduceStringlist(list, 9);
    EXPECT_EQ(list.Count(), 4);
    RandomReduceStringlist(list, -1);
    EXPECT_EQ(list.Count(), 0);

    TStringList owning(true);
    Counted::live = 0;
    for (int i = 0; i < 50; ++i) owning.AddObject(IntToStr(i), new Counted(i));
    // Dropped lines free their objects in an owning list, and each kept object still pairs with
    // its own line.
    RandomReduceStringlist(owning, 5);
    EXPECT_EQ(Counted::live, 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(IntToStr(static_cast<Counted*>(owning.Objects(i))->value), owning[i]);
}

// ===================== the two string-list classes =====================

TEST(NotifyStringlist, ReportsEvery255LinesAndTheTotal) {
    std::vector<int32_t> counts;
    TNotifyStringlist list([&counts](int32_t n) { counts.push_back(n); });
    std::u16string text;
    for (int i = 0; i < 600; ++i) text += u"line" + IntToStr(i) + u"\r\n";
    list.SetText(text);
    // For 600 lines the callback is expected to report 255 and 511 during loading and then the
    // total, 600.
    EXPECT_EQ(counts, (std::vector<int32_t>{255, 511, 600}));
    EXPECT_EQ(list.Count(), 600);
    EXPECT_EQ(list[599], u"line599");

    counts.clear();
    list.SetText(u"");
    // Empty text still reports once, with 0.
    EXPECT_EQ(counts, (std::vector<int32_t>{0}));
    EXPECT_EQ(list.Count(), 0);

    // The explicit length keeps the characters past the embedded NUL; CR, LF and CR LF each end a
    // line, and the NUL ends the text, so "e" is never read.
    list.SetText(std::u16string(u"a\rb\nc\r\n\r\nd\0e\r\n", 15));
    EXPECT_EQ(Texts(list), (V{u"a", u"b", u"c", u"", u"d"}));

    list.SetLineBreak(u"||");
    // Once the break is "||", CR LF is ordinary text; "||||" gives one empty line and the trailing
    // "||" adds none.
    list.SetText(u"a||b\r\nc||||d||");
    EXPECT_EQ(Texts(list), (V{u"a", u"b\r\nc", u"", u"d"}));

    // Without a callback the list still splits its text normally.
    TNotifyStringlist quiet;
    quiet.SetText(u"x\r\ny");
    EXPECT_EQ(quiet.Count(), 2);
}

// Reached through the platform's list, as any caller that takes a TStrings&
// or TStringList& reaches it: setting the text and loading still report.
TEST(NotifyStringlist, ReportsThroughABaseReference) {
    std::vector<int32_t> counts;
    TNotifyStringlist list([&counts](int32_t n) { counts.push_back(n); });
    std::u16string text;
    for (int i = 0; i < 600; ++i) text += u"line" + IntToStr(i) + u"\r\n";
    TStringList& base = list;
    base.SetText(text);
    EXPECT_EQ(counts, (std::vector<int32_t>{255, 511, 600}));

    counts.clear();
    const std::string bytes = UTF8Encode(text);
    TMemoryStream m;
    m.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    m.SetPosition(0);
    // The stream is rewound to 0 before loading, because LoadFromStream reads from the current
    // position.
    static_cast<TStrings&>(list).LoadFromStream(m);
    EXPECT_EQ(counts, (std::vector<int32_t>{255, 511, 600}));
    EXPECT_EQ(list.Count(), 600);
}

class FilenamesStringlist : public ::testing::Test {
protected:
    void SetUp() override {
        // Naming the folder after the process id and the test name keeps concurrent runs and
        // separate tests from sharing it, and remove_all clears anything left from an earlier run.
        dir_ = fs::temp_directory_path() /
               ("cv_fields_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "folder");
        std::ofstream(dir_ / "a.txt") << "a";
        std::ofstream(dir_ / "b.txt") << "b";
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::u16string Path(const char* rel) const { return FromPath(dir_ / rel); }
    fs::path dir_;
};

TEST_F(FilenamesStringlist, ReducesToTheNamesThatExist) {
    // Only an existing regular file counts, so a folder, a missing file and an empty name are all
    // false.
    EXPECT_TRUE(TFilenamesStringlist::IsAnExistingFilename(Path("a.txt")));
    EXPECT_FALSE(TFilenamesStringlist::IsAnExistingFilename(Path("folder")));
    EXPECT_FALSE(TFilenamesStringlist::IsAnExistingFilename(Path("missing.txt")));
    EXPECT_FALSE(TFilenamesStringlist::IsAnExistingFilename(u""));

    // The first tab field naming an existing file is returned, whatever its position; a line
    // without a tab is tested whole, and no match gives an empty string.
    EXPECT_EQ(TFilenamesStringlist::FilenameInLine(Path("a.txt") + u"\t12"), Path("a.txt"));
    EXPECT_EQ(TFilenamesStringlist::FilenameInLine(u"3\t" + Path("b.txt") + u"\tx"), Path("b.txt"));
    EXPECT_EQ(TFilenamesStringlist::FilenameInLine(Path("b.txt")), Path("b.txt"));
    EXPECT_EQ(TFilenamesStringlist::FilenameInLine(u"x\ty"), u"");

    TFilenamesStringlist list;
    list.Add(Path("a.txt") + u"\t1");
    list.Add(Path("missing.txt") + u"\t2");
    list.Add(u"words\t" + Path("b.txt"));
    list.Add(Path("folder"));
    list.Add(u"last\tline");
    // Each line is replaced by the file name found in it, and lines naming no existing file,
    // including the folder, are dropped.
    list.ReduceToExistingFilenames();
    EXPECT_EQ(Texts(list), (V{Path("a.txt"), Path("b.txt")}));
}
