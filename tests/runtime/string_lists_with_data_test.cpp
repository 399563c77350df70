/*
 * Tests string lists that attach data to each string: lists holding an int, a float, an
 * int-and-float pair, two ints or a frequency in each slot; lists owning holder objects; a list
 * stored in a byte-exact binary form; search-word lists loaded from text; and a file list that
 * stores each folder once. The numeric lists read "word<TAB>number" lines through the base list's
 * text, file and stream readers, splitting off the number and leaving -1 where none parses. Each
 * test builds its own lists. TempDir gives file tests a fresh folder, and Lines and U8 turn lists
 * into UTF-8 vectors so failures print readably.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/SysUtils.h"
#include "runtime/lists/Useful_Classes.h"
#include "useful_test_support.h"

using namespace cv;
using namespace cv::testing_support;
namespace fs = std::filesystem;

namespace {

std::string U8(std::u16string_view s) { return UTF8Encode(s); }

// Uses only Count and Get from the base TStrings, so it works for every list type here.
std::vector<std::string> Lines(const TStrings& list) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < list.Count(); ++i) out.push_back(U8(list.Get(i)));
    return out;
}

class TempDir {
public:
    // The folder name includes the suite and test names, so no two tests share a folder. Removing
    // it before creating it clears anything an earlier, interrupted run left behind.
    TempDir() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() / (std::string("cv_attached_") + info->test_suite_name() + "_" +
                                            info->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    ~TempDir() { fs::remove_all(dir_); }
    std::u16string Write(const std::string& name, const std::string& bytes) const {
        // The bytes are written unchanged in binary mode. The ofstream temporary is closed at the
        // end of this statement, so the file is complete before its path is returned.
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
        return FromPath(dir_ / name);
    }
    // Names a file in the folder without creating it.
    std::u16string Name(const std::string& name) const { return FromPath(dir_ / name); }

private:
    fs::path dir_;
};

}  // namespace

// ===================== bases =====================

TEST(IndexCheckStringlist, IndexAssignedAndReverse) {
    // IndexAssignedOK is true only for indices 0 to Count-1. ReverseTheSort copes with empty and
    // one-item lists, moves each slot along with its string, and throws EListError on a sorted
    // list.
    TIndexCheckStringlist list;
    EXPECT_FALSE(list.IndexAssignedOK(0));
    list.ReverseTheSort();  // empty: nothing
    list.Add(u"solo");
    list.ReverseTheSort();
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"solo"}));

    list.Clear();
    for (int i = 0; i < 5; ++i) list.AddObjectInt(std::u16string(1, char16_t(u'a' + i)), i);
    EXPECT_TRUE(list.IndexAssignedOK(0));
    EXPECT_TRUE(list.IndexAssignedOK(4));
    EXPECT_FALSE(list.IndexAssignedOK(5));
    EXPECT_FALSE(list.IndexAssignedOK(-1));
    list.ReverseTheSort();
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"e", "d", "c", "b", "a"}));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(list.ObjectAsInt(i), 4 - i);  // slots move with their strings

    // A sorted list cannot hold a reversed order.
    list.SetSorted(true);
    EXPECT_THROW(list.ReverseTheSort(), EListError);
}

// ===================== lists carrying numbers =====================

TEST(StringListWithALongint, ValuesBadIndicesAndHighest) {
    TStringListWithALongint list;
    // A string added without a value reads as 0, as does any index outside the list.
    // HighestFrequency starts from 0, so a list holding only negative values reports 0.
    EXPECT_EQ(list.HighestFrequency(), 0);
    list.AddOne(u"a", -7);
    EXPECT_EQ(list.HighestFrequency(), 0);  // only values above 0 count
    list.AddOne(u"b", 3);
    list.AddOne(u"c", INT32_MAX);
    list.Add(u"plain");  // no value attached
    EXPECT_EQ(list.GetOne(0), -7);
    EXPECT_EQ(list.ObjectAsInt(0), -7);  // the slot's number is the value itself
    EXPECT_EQ(list.GetOne(2), INT32_MAX);
    EXPECT_EQ(list.GetOne(3), 0);
    EXPECT_EQ(list.GetOne(4), 0);
    EXPECT_EQ(list.GetOne(-1), 0);
    EXPECT_EQ(list.HighestFrequency(), INT32_MAX);

    list.SetOne(1, 9);
    list.SetOne(4, 5);   // ignored
    list.SetOne(-1, 5);  // ignored
    EXPECT_EQ(list.GetOne(1), 9);
    EXPECT_EQ(list.Count(), 4);

    // After SetOne the values are a -7, b 9, c INT32_MAX and plain 0. Sorting by value, largest
    // first, gives c, b, plain, a.
    list.SortOnFreq();
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"c", "b", "plain", "a"}));
    EXPECT_EQ(list.GetOne(3), -7);
}

TEST(StringListWithALongint, TextLoading) {
    struct Case {
        const char* what;
        std::u16string line;
        std::string word;
        int32_t value;
    };
    // A line gives a value only when it is a non-empty word, one tab, and an integer that fits in
    // 32 bits; blanks before the number are allowed. Otherwise the whole line, tab included,
    // becomes the string and the value is -1. For example, a tab at the very start leaves the word
    // empty, so "\t5" is kept whole.
    const Case cases[] = {
        {"word, tab, number", u"word\t12", "word", 12},
        {"negative", u"w\t-3", "w", -3},
        {"tab at position 2", u"a\t5", "a", 5},
        {"blank before the number", u"w\t 7", "w", 7},
        {"no tab", u"plain", "plain", -1},
        {"leading tab", u"\t5", "\t5", -1},
        {"not an integer", u"w\t12x", "w\t12x", -1},
        {"empty after tab", u"w\t", "w\t", -1},
        {"second tab", u"w\t1\t2", "w\t1\t2", -1},
        {"too large", u"w\t2147483648", "w\t2147483648", -1},
    };
    std::u16string text;
    for (const Case& c : cases) text += c.line + u"\r\n";

    TStringListWithALongint list;
    list.AddOne(u"old", 1);
    // SetText replaces the earlier "old" item, as the count check after it shows.
    list.SetText(text);
    ASSERT_EQ(list.Count(), static_cast<int32_t>(std::size(cases)));
    for (int32_t i = 0; i < list.Count(); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(U8(list.Get(i)), cases[i].word);
        EXPECT_EQ(list.GetOne(i), cases[i].value);
    }
}

TEST(StringListWithALongint, TextLineBreaksAndFiles) {
    TStringListWithALongint list;
    // CR, LF and CR LF each end a line, and a last line without a break is still read.
    list.SetText(u"a\t1\rb\t2\nc\t3\r\nd");
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(list.GetOne(2), 3);
    EXPECT_EQ(list.GetOne(3), -1);

    // The list's own line break.
    list.SetLineBreak(u"|");
    // With '|' set, only '|' splits lines. The LF stays inside the second string, and that string
    // has no tab, so it gets -1.
    list.SetText(u"x\t4|y\nz");
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"x", "y\nz"}));
    EXPECT_EQ(list.GetOne(0), 4);
    EXPECT_EQ(list.GetOne(1), -1);

    // Files go through the same reading: UTF-16 with its mark, and plain bytes.
    TempDir dir;
    // FF FE marks little-endian UTF-16. The 18-byte length is given so that the embedded zero
    // bytes are kept.
    const std::string utf16("\xFF\xFE" "c\0a\0f\0\xE9\0\t\0" "9\0\r\0\n\0", 18);
    TStringListWithALongint fromFile;
    fromFile.LoadFromFile(dir.Write("w16.txt", utf16));
    EXPECT_EQ(fromFile.Get(0), u"caf\u00e9");
    EXPECT_EQ(fromFile.GetOne(0), 9);
    // Loading again into the same object replaces its items with the new file's.
    fromFile.LoadFromFile(dir.Write("plain.txt", "the\t100\nof\t50\n"));
    EXPECT_EQ(Lines(fromFile), (std::vector<std::string>{"the", "of"}));
    EXPECT_EQ(fromFile.GetOne(1), 50);

    TMemoryStream m;
    // A stream whose last line has no break still gives that line's value.
    Fill(m, Bytes{'z', '\t', '8'});
    fromFile.LoadFromStream(m);
    EXPECT_EQ(Lines(fromFile), (std::vector<std::string>{"z"}));
    EXPECT_EQ(fromFile.GetOne(0), 8);
}

// Reached through the platform's list: the text setter and the Load calls
// still split off the values.
TEST(StringListWithALongint, ThroughABaseReference) {
    TStringListWithALongint list;
    // The calls go through TStrings& and TStringList& and still split off the values, so callers
    // get the same result whichever type they hold.
    TStrings& base = list;
    base.SetText(u"word\t12\r\nplain");
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"word", "plain"}));
    EXPECT_EQ(list.GetOne(0), 12);
    EXPECT_EQ(list.GetOne(1), -1);

    TMemoryStream m;
    Fill(m, Bytes{'z', '\t', '8', '\n', 'y'});
    static_cast<TStringList&>(list).LoadFromStream(m);
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"z", "y"}));
    EXPECT_EQ(list.GetOne(0), 8);
    EXPECT_EQ(list.GetOne(1), -1);
}

TEST(StringListWithASingle, ValuesAndSort) {
    TStringListWithASingle list;
    list.AddOne(u"a", 0.5f);
    list.AddOne(u"b", -1.25f);
    list.AddOne(u"c", 3.0e30f);
    list.AddOne(u"d", 2.0f);
    EXPECT_EQ(list.GetOne(1), -1.25f);
    // Reading outside the list gives 0.0. SortOnFreq sorts by the float, largest first.
    EXPECT_EQ(list.GetOne(9), 0.0f);
    list.SetOne(0, 1.5f);
    list.SortOnFreq();
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"c", "d", "a", "b"}));
    EXPECT_EQ(list.GetOne(0), 3.0e30f);
}

TEST(StringListWithIntAndSingle, Sorts) {
    // Rows chosen so that every sort meets ties on its first key.
    struct Row {
        std::u16string s;
        int32_t i;
        float f;
    };
    const Row rows[] = {{u"b", 2, 0.5f}, {u"a", 1, 0.5f}, {u"c", 2, 1.5f}, {u"b", 3, 0.25f}, {u"B", 1, 9.0f}};
    TStringListWithIntAndSingle list;
    for (const Row& r : rows) list.AddOne(r.s, TIntegerAndSingleRec{r.i, r.f});
    EXPECT_EQ(list.GetOne(2).int_, 2);
    EXPECT_EQ(list.GetOne(2).s, 1.5f);
    EXPECT_EQ(list.GetOne(5).int_, 0);

    // Lists the (int, float) pairs in list order, so each sort's tie-breaking can be seen.
    auto order = [&list] {
        std::vector<std::pair<int32_t, float>> out;
        for (int32_t i = 0; i < list.Count(); ++i) out.emplace_back(list.GetOne(i).int_, list.GetOne(i).s);
        return out;
    };
    using V = std::vector<std::pair<int32_t, float>>;

    list.SortOnInt(true);  // int up, ties single down
    EXPECT_EQ(order(), (V{{1, 9.0f}, {1, 0.5f}, {2, 1.5f}, {2, 0.5f}, {3, 0.25f}}));
    list.SortOnInt(false);  // int down, ties single up
    EXPECT_EQ(order(), (V{{3, 0.25f}, {2, 0.5f}, {2, 1.5f}, {1, 0.5f}, {1, 9.0f}}));
    list.SortOnSingle(true);  // single up, ties int down
    EXPECT_EQ(order(), (V{{3, 0.25f}, {2, 0.5f}, {1, 0.5f}, {2, 1.5f}, {1, 9.0f}}));
    list.SortOnSingle(false);  // single down, ties int up
    EXPECT_EQ(order(), (V{{1, 9.0f}, {2, 1.5f}, {1, 0.5f}, {2, 0.5f}, {3, 0.25f}}));

    // Ordinal: "B" comes before "a"; ties by the single the same way.
    list.SortOnStrings(false);
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"B", "a", "b", "b", "c"}));
    EXPECT_EQ(list.GetOne(2).s, 0.25f);
    EXPECT_EQ(list.GetOne(3).s, 0.5f);
    // Descending also reverses the tie order, so 0.5 now comes before 0.25.
    list.SortOnStrings(true);
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"c", "b", "b", "a", "B"}));
    EXPECT_EQ(list.GetOne(1).s, 0.5f);
    EXPECT_EQ(list.GetOne(2).s, 0.25f);
}

TEST(StringListWith2LongintList, CountsRepeatedsAndSort) {
    TStringListWith2LongintList list;
    list.AddOne(u"w", T2_longint_rec{0, 0});
    list.AddOne(u"x", T2_longint_rec{1, 7});
    list.AddOne(u"y", T2_longint_rec{2, -1});
    list.AddOne(u"z", T2_longint_rec{5, 1});
    EXPECT_EQ(list.GetOne(2).long1, -1);  // a negative field survives the slot

    // Repeateds counts entries whose field is above 1, so a field of exactly 1 does not count.
    // long0 holds 0, 1, 2 and 5, giving 2; long1 holds only 7 above 1.
    EXPECT_EQ(list.Repeateds(t2_long0), 2);  // 2 and 5, not 1
    EXPECT_EQ(list.Repeateds(t2_long1), 1);

    list.IncOne(1, t2_long0);
    list.AddToOneFreq(0, 5, t2_long1);
    list.AddToOneFreq(3, INT32_MAX, t2_long0);  // wraps
    list.IncOne(9, t2_long0);                   // ignored
    EXPECT_EQ(list.GetOne(1).long0, 2);
    EXPECT_EQ(list.GetOne(0).long1, 5);
    // 5 + 2147483647 goes past the 32-bit range by 5 and lands at -2147483648 + 4.
    EXPECT_EQ(list.GetOne(3).long0, INT32_MIN + 4);
    EXPECT_EQ(list.GetOne(9).long0, 0);
    // long0 is now 0, 2, 2 and a large negative value, so there are still two entries above 1.
    EXPECT_EQ(list.Repeateds(t2_long0), 2);

    list.SetOne(3, T2_longint_rec{2, 3});
    list.SortOnFreq();  // long0 down, ties long1 up
    // After SetOne the records are w{0,5}, x{2,7}, y{2,-1} and z{2,3}. The three with long0 = 2
    // come first, ordered by long1 rising: y, z, x. w comes last.
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"y", "z", "x", "w"}));
}

TEST(StringListWithFreqPointers, SortOnFrequencyThenOrdinalString) {
    // Ties on frequency are broken by ordinal string order, so "B" comes before "a" and "b". A
    // negative frequency sorts below a bare string's 0, and reading outside the list gives 0.
    TStringListWithFreqPointers list;
    list.AddObjectInt(u"b", 3);
    list.AddObjectInt(u"a", 3);
    list.AddObjectInt(u"B", 3);
    list.AddObjectInt(u"neg", -2);
    list.AddObjectInt(u"top", 10);
    list.Add(u"none");  // no number: frequency 0
    list.SortOnFreq();
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"top", "B", "a", "b", "none", "neg"}));
    EXPECT_EQ(list.Frequency(0), 10);
    EXPECT_EQ(list.Frequency(5), -2);
    EXPECT_EQ(list.Frequency(6), 0);
}

// ===================== lists owning holders =====================

TEST(StringListWithStringAndMeanAndSD_rec, ValuesAndSortOnMeans) {
    TStringListWithStringAndMeanAndSD_rec list;
    // Each record pairs a mean-and-SD score with an extra string. A bare string reads as a zeroed
    // record with an empty extra.
    list.AddOne(u"t1", {{1.0f, 0.5f}, u"one"});
    list.AddOne(u"t2", {{3.0f, 0.9f}, u"two"});
    list.AddOne(u"t3", {{3.0f, 0.1f}, u"three"});
    list.AddOne(u"t4", {{-1.0f, 0.0f}, u"four"});
    list.Add(u"bare");
    EXPECT_EQ(U8(list.GetOne(1).extra), "two");
    EXPECT_EQ(list.GetOne(4).score.mean, 0.0f);
    EXPECT_EQ(U8(list.GetOne(9).extra), "");

    list.SetOne(9, {{7.0f, 0.0f}, u"x"});  // ignored
    list.SetOne(4, {{2.0f, 0.0f}, u"now"});  // a bare string gets a holder
    EXPECT_EQ(U8(list.GetOne(4).extra), "now");

    list.SortOnMeans();  // mean down, ties sd up
    // t2 and t3 share mean 3, so t3, with SD 0.1, comes first. "bare", now with mean 2, sorts
    // above t1's 1 and t4's -1.
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"t3", "t2", "bare", "t1", "t4"}));
    list.Delete(0);
    list.Clear();  // holders freed (the sanitizer checks for leaks)
    EXPECT_EQ(list.Count(), 0);
}

TEST(StringListWithLongintList, AddOrIncOne) {
    TStringListWithLongintList list;
    // Returns the size of the string's value list after the call. A new string starts a list of
    // one; a new value is appended; a value already present leaves the count alone. Strings are
    // matched ignoring case, so "CAT" finds "cat".
    EXPECT_EQ(list.AddOrIncOne(u"cat", 5), 1);
    EXPECT_EQ(list.AddOrIncOne(u"cat", 2), 2);
    EXPECT_EQ(list.AddOrIncOne(u"CAT", 5), 2);  // matched ignoring case; 5 already there
    EXPECT_EQ(list.AddOrIncOne(u"dog", 5), 1);
    ASSERT_EQ(list.Count(), 2);
    TCVLongintList* values = list.GetOne(0);
    ASSERT_NE(values, nullptr);
    EXPECT_EQ(values->Count(), 2);
    EXPECT_EQ(values->GetAValue(0), 5);
    EXPECT_EQ(values->GetAValue(1), 2);
    // Index 2 is past the end here, so the result is null.
    EXPECT_EQ(list.GetOne(2), nullptr);

    list.Add(u"bare");
    EXPECT_EQ(list.GetOne(2), nullptr);
    EXPECT_EQ(list.AddOrIncOne(u"bare", 4), 1);  // a string without a list gets one
    list.Delete(1);
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"cat", "bare"}));
    EXPECT_THROW(list.Delete(5), EListError);
}

TEST(MySimpleSearchRecHolderStringlist, LookUps) {
    TMySimpleSearchRecHolderStringlist list;
    list.AddObject(u"a.txt", new TMySimpleSearchRecHolder({45000.0, 12, 3, u"a.txt"}));
    list.Add(u"bare");
    EXPECT_EQ(U8(list.GetShortName(0)), "a.txt");
    EXPECT_EQ(list.GetASimpleSearchRec(0).Size, 12);
    EXPECT_EQ(list.GetAFolderNumber(0), 3);
    // Looking up -1, the bare string's index 1, or past the end gives an empty name, a zeroed
    // record and folder 0.
    for (int32_t bad : {-1, 1, 2}) {
        EXPECT_EQ(U8(list.GetShortName(bad)), "");
        EXPECT_EQ(list.GetASimpleSearchRec(bad).DateTime, 0.0);
        EXPECT_EQ(list.GetAFolderNumber(bad), 0);
    }
    EXPECT_THROW(list.Delete(2), EListError);
    list.Delete(0);
    EXPECT_EQ(list.Count(), 1);
}

// ===================== stored string list =====================

TEST(MySaveStringList, ByteExactLayoutAndRoundTrip) {
    struct Case {
        const char* what;
        bool objects;
        Bytes bytes;
    };
    // The stored form is a 32-bit count, then for each string its 32-bit number (only when numbers
    // are kept), its 32-bit length in units, and its UTF-16 units. The empty second string is
    // stored as length 0 with no units.
    const Case cases[] = {
        {"strings only", false,
         Concat({Le32(2), Le32(2), {'h', 0, 'i', 0}, Le32(0)})},
        {"with numbers", true,
         Concat({Le32(2), Le32(-5), Le32(2), {'h', 0, 'i', 0}, Le32(0), Le32(0)})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TMySaveStringList list(c.objects);
        list.AddObjectInt(u"hi", -5);
        list.Add(u"");
        TMemoryStream m;
        list.SaveToStream(m);
        EXPECT_EQ(BytesOf(m), c.bytes);

        // Loading replaces the existing "previous" item and reads the stream to its end, and
        // saving again gives the same bytes.
        TMySaveStringList back(c.objects);
        back.Add(u"previous");
        m.SetPosition(0);
        back.LoadFromStream(m);
        EXPECT_EQ(m.Position(), m.Size());
        EXPECT_EQ(Lines(back), (std::vector<std::string>{"hi", ""}));
        // Without numbers the slot is not restored, so it reads 0.
        EXPECT_EQ(back.ObjectAsInt(0), c.objects ? -5 : 0);
        TMemoryStream again;
        back.SaveToStream(again);
        EXPECT_EQ(BytesOf(again), c.bytes);
    }
}

TEST(MySaveStringList, DamagedStreamsFailAndKeepTheList) {
    struct Case {
        const char* what;
        bool objects;
        Bytes bytes;
    };
    // Each stream is cut short or does not agree with itself: counts that run past the bytes, a
    // negative count or length, or a number only two bytes long. Every case must throw EReadError
    // and leave the existing item and its number, so a failed load leaves the list as it was.
    const Case cases[] = {
        {"no count", false, {1, 0}},
        {"negative count", false, Le32(-1)},
        {"count beyond the bytes", false, Concat({Le32(INT32_MAX), Le32(0)})},
        {"count beyond the bytes with numbers", true, Concat({Le32(2), Le32(1), Le32(0), Le32(2)})},
        {"short number", true, Concat({Le32(2), Le32(1), Le32(4), {'a', 0, 'b', 0, 'c', 0, 'd', 0}, {1, 0}})},
        {"short string", false, Concat({Le32(2), Le32(0), Le32(3), {'a', 0}})},
        {"negative string count", false, Concat({Le32(1), Le32(-4)})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TMySaveStringList list(c.objects);
        list.AddObjectInt(u"kept", 4);
        TMemoryStream m;
        Fill(m, c.bytes);
        EXPECT_THROW(list.LoadFromStream(m), EReadError);
        EXPECT_EQ(Lines(list), (std::vector<std::string>{"kept"}));
        EXPECT_EQ(list.ObjectAsInt(0), 4);
    }

    TMySaveStringList list(false);
    TMemoryStream m;
    Fill(m, Le32(-1));
    try {
        list.LoadFromStream(m);
        FAIL() << "no error";
    } catch (const EReadError& e) {
        // The exception text is checked word for word.
        EXPECT_EQ(U8(e.Message()), "file read error : TMySaveStringList");
    }
}

TEST(MySaveStringList, SlotsThatAreNotNumbers) {
    TObject object;
    TMySaveStringList list(true);
    // With numbers kept, a slot holding an object pointer or a value outside 32 bits cannot be
    // written. The save throws EWriteError before any byte reaches the stream, and INT32_MIN still
    // fits.
    list.AddObjectInt(u"ok", 1);
    list.AddObject(u"object", &object);
    TMemoryStream m;
    EXPECT_THROW(list.SaveToStream(m), EWriteError);
    EXPECT_EQ(m.Size(), 0);

    list.SetObjectInt(1, int64_t{1} << 40);
    EXPECT_THROW(list.SaveToStream(m), EWriteError);
    list.SetObjectInt(1, INT32_MIN);
    list.SaveToStream(m);
    // 4 bytes for the count, two 4-byte numbers, then "ok" as a 4-byte length and 4 bytes of
    // units, then "object" as 4 + 12: 36 bytes.
    EXPECT_EQ(m.Size(), 4 + 2 * 4 + (4 + 4) + (4 + 12));

    // Without numbers the slots are not looked at.
    TMySaveStringList plain(false);
    plain.AddObject(u"object", &object);
    TMemoryStream p;
    plain.SaveToStream(p);
    EXPECT_EQ(BytesOf(p), Concat({Le32(1), Le32(6), {'o', 0, 'b', 0, 'j', 0, 'e', 0, 'c', 0, 't', 0}}));

    CappedStream capped(6);
    EXPECT_THROW(plain.SaveToStream(capped), EWriteError);
}

TEST(MySaveStringList, Files) {
    TempDir dir;
    TMySaveStringList list(true);
    list.AddObjectInt(u"alpha", 7);
    list.AddObjectInt(u"beta", -1);
    const std::u16string name = dir.Name("saved.bin");
    list.SaveToFile(name);
    TMySaveStringList back(true);
    back.LoadFromFile(name);
    EXPECT_EQ(Lines(back), (std::vector<std::string>{"alpha", "beta"}));
    EXPECT_EQ(back.ObjectAsInt(1), -1);

    // A failed save leaves the previous file.
    TObject object;
    list.AddObject(u"bad", &object);
    // The pointer slot makes this save throw, and reading the file again still finds the two
    // earlier items.
    EXPECT_THROW(list.SaveToFile(name), EWriteError);
    back.LoadFromFile(name);
    EXPECT_EQ(back.Count(), 2);
}

// ===================== simple search lists =====================

TEST(SearchWordHelpers, TypedFormKeysAndValues) {
    struct Flagged {
        int bits;  // 1 left, 2 right, 4 case
        std::u16string typed;
    };
    // With no bound the word is "*w*". A left bound drops the leading asterisk and a right bound
    // the trailing one. Case sensitivity wraps the word in "==" pairs, so all three flags give
    // "==w==".
    const Flagged flagged[] = {
        {0, u"*w*"}, {1, u"w*"}, {2, u"*w"}, {3, u"w"}, {7, u"==w=="}, {4, u"==*w*=="}, {5, u"==w*=="},
    };
    for (const Flagged& f : flagged) {
        TMySearchFlags flags;
        if (f.bits & 1) flags.Include(myLeftBounded);
        if (f.bits & 2) flags.Include(myRightBounded);
        if (f.bits & 4) flags.Include(myCaseIsSensitive);
        EXPECT_EQ(U8(SWStringPlusFlags(u"w", flags)), U8(f.typed));
        // The typed form reads back to the word and its flags, except that the
        // case pairs take the place of the leading asterisk's test.
        if (f.bits == 4) continue;
        std::u16string back = f.typed;
        EXPECT_EQ(FlagsFromSW(back), flags);
        EXPECT_EQ(U8(back), "w");
    }

    struct KV {
        std::u16string s;
        std::string key;
        int32_t value;
    };
    // The key and value split at '=' and are trimmed. No '=' gives an empty key and 0; a second
    // '=' or a number too large for 32 bits gives value 0; '$' reads hex, so $10 is 16.
    const KV kvs[] = {
        {u"cat=3", "cat", 3},       {u"  cat  =  7 ", "cat", 7}, {u"dog", "", 0},
        {u"a=b=4", "a", 0},         {u"=5", "", 5},              {u"k=", "k", 0},
        {u"k=$10", "k", 16},        {u"k=-2", "k", -2},          {u"k=99999999999", "k", 0},
    };
    for (const KV& kv : kvs) {
        SCOPED_TRACE(U8(kv.s));
        EXPECT_EQ(U8(KeyOfKeyPlusValue(kv.s)), kv.key);
        EXPECT_EQ(ValueOfKeyPlusValue(kv.s), kv.value);
    }
}

namespace {

// Flattens a search record so that whole lists compare in one assertion. The flags field packs the
// four search flags into the bits listed.
struct Item {
    std::string seek;
    int32_t n_wanted;
    int flags;  // 1 left, 2 right, 4 case, 8 avoid
};

std::vector<Item> Items(const TSimpleSearchlist& list) {
    std::vector<Item> out;
    for (int32_t i = 0; i < list.Count(); ++i) {
        const TSimpleSearch_rec r = list.GetAValue(i);
        const int bits = (r.flags.Contains(myLeftBounded) ? 1 : 0) | (r.flags.Contains(myRightBounded) ? 2 : 0) |
                         (r.flags.Contains(myCaseIsSensitive) ? 4 : 0) | (r.flags.Contains(mySW_To_Avoid) ? 8 : 0);
        out.push_back({U8(r.seek), r.n_wanted, bits});
    }
    return out;
}

bool operator==(const Item& a, const Item& b) {
    return a.seek == b.seek && a.n_wanted == b.n_wanted && a.flags == b.flags;
}

// gtest finds PrintTo through argument-dependent lookup, so a failed comparison prints items as
// fields rather than raw bytes.
void PrintTo(const Item& i, std::ostream* os) { *os << "{" << i.seek << ", " << i.n_wanted << ", " << i.flags << "}"; }

}  // namespace

TEST(SimpleSearchlist, LoaderTable) {
    struct Case {
        const char* what;
        std::vector<std::u16string> lines;
        bool keys;
        std::vector<Item> items;
    };
    // Lines split at commas and "->", and each part is trimmed and upper-cased. A plain word gets
    // both bounds (flags 3) and 1 wanted. With keys, only parts holding '=' are kept and their
    // number is the wanted count, raised to at least 1. Only ';' or '//' at column 0 marks a
    // comment line. An asterisk removes the bound on its side, '~' adds the avoid bit 8, and
    // "==...==" keeps the case.
    const Case cases[] = {
        {"keys: parts without = are dropped", {u"cat=3, dog -> bird"}, true, {{"CAT", 3, 3}}},
        {"whole parts", {u"cat=3, dog -> bird"}, false, {{"CAT=3", 3, 3}, {"DOG", 1, 3}, {"BIRD", 1, 3}}},
        {"arrow before comma", {u"cat=3 -> dog, bird"}, false, {{"CAT=3", 3, 3}, {"DOG", 1, 3}, {"BIRD", 1, 3}}},
        {"several arrows", {u"a -> b -> c"}, false, {{"A", 1, 3}, {"B", 1, 3}, {"C", 1, 3}}},
        {"comments and empty lines",
         {u";cat", u"//dog", u"", u" ;x", u"/y", u"e// f"},
         false,
         {{";X", 1, 3}, {"/Y", 1, 3}, {"E// F", 1, 3}}},
        {"empty parts", {u"a,, b ,", u" , "}, false, {{"A", 1, 3}, {"B", 1, 3}}},
        {"markers", {u"*walk*, ~stop, ==Walk==, ~go*"}, false,
         {{"WALK", 1, 0}, {"STOP", 1, 11}, {"Walk", 1, 7}, {"GO", 1, 9}}},
        {"marker alone is dropped", {u"*, ==, ~"}, false, {}},
        {"wanted is at least 1", {u"a=0, b=-4, c=x, d = 12"}, true,
         {{"A", 1, 3}, {"B", 1, 3}, {"C", 1, 3}, {"D", 12, 3}}},
        {"key markers", {u"*pre=2, ~no=1"}, true, {{"PRE", 2, 2}, {"NO", 1, 11}}},
        {"upper-cased in the locale", {u"caf\u00e9"}, false, {{"CAF\xC3\x89", 1, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TStringList lines;
        for (const auto& l : c.lines) lines.Add(l);
        TSimpleSearchlist list(DefaultSimpleSearchSettings());
        YieldCounter yields;
        list.LoadFromAStringlist(lines, c.keys);
        // One yield is expected per source line, comment and empty lines included.
        EXPECT_EQ(yields.calls, lines.Count());
        EXPECT_EQ(Items(list), c.items);
    }
}

TEST(SimpleSearchlist, ItemsCopiesAndTexts) {
    const TSimpleSearchSettings defaults = DefaultSimpleSearchSettings();
    EXPECT_EQ(defaults.spare_wordcount_multiplier, 1000);
    EXPECT_EQ(defaults.markup_search_span, 200);

    TSimpleSearchlist list(defaults);
    TSimpleSearch_rec rec;
    rec.seek = u"WALK";
    rec.n_wanted = 2;
    rec.flags = {myLeftBounded};
    EXPECT_EQ(list.AddOne(rec), 0);
    rec.seek = u"Run";
    rec.flags = {myLeftBounded, myRightBounded, myCaseIsSensitive};
    EXPECT_EQ(list.AddOne(rec), 1);

    EXPECT_EQ(U8(list.GetATypedInSW(0)), "WALK*");
    EXPECT_EQ(U8(list.GetATypedInSW(1)), "==Run==");
    // Reading past the end gives an empty typed form, and index -1 gives a zeroed record.
    EXPECT_EQ(U8(list.GetATypedInSW(2)), "");
    EXPECT_EQ(U8(list.AsText(u" / ")), "WALK / Run");
    const TSimpleSearch_rec zero = list.GetAValue(-1);
    EXPECT_EQ(U8(zero.seek), "");
    EXPECT_EQ(zero.n_wanted, 0);
    EXPECT_TRUE(zero.flags.Empty());

    // {5, 6} gives settings unlike the defaults. Reading 1000 after AddAll shows that the settings
    // were taken from the other list along with its items.
    TSimpleSearchlist other({5, 6});
    other.AddOne(rec);
    other.AddAll(list);
    EXPECT_EQ(other.Settings.spare_wordcount_multiplier, 1000);
    EXPECT_EQ(U8(other.AsText(u",")), "Run,WALK,Run");
    other.AddAll(other);  // its own items, once
    EXPECT_EQ(other.Count(), 6);
    other.Delete(0);
    EXPECT_THROW(other.Delete(9), EListError);
    EXPECT_EQ(other.Count(), 5);
    other.Clear();
    EXPECT_EQ(other.Count(), 0);
    EXPECT_EQ(U8(list.AsText(u",")), "WALK,Run");  // copies, not shared
}

TEST(SimpleSearchlist, LoadFromFile) {
    TempDir dir;
    TSimpleSearchlist list(DefaultSimpleSearchSettings());
    list.AddOne({u"OLD", 1, {}});
    // A missing file returns false and still leaves the list empty.
    EXPECT_FALSE(list.LoadFromFile(dir.Name("missing.txt"), false));
    EXPECT_EQ(list.Count(), 0);

    // UTF-8 with its mark; plain bytes.
    const std::u16string utf8 = dir.Write("u8.txt", "\xEF\xBB\xBF; words\r\ncaf\xC3\xA9=4\r\ntea\r\n");
    // The second argument selects keys, so only "café=4" is kept. The BOM is passed over, the line
    // after it starts with ';' as a comment, and "tea" has no '='.
    EXPECT_TRUE(list.LoadFromFile(utf8, true));
    EXPECT_EQ(Items(list), (std::vector<Item>{{"CAF\xC3\x89", 4, 3}}));
    EXPECT_TRUE(list.LoadFromFile(dir.Write("plain.txt", "a, b\n"), false));
    EXPECT_EQ(Items(list), (std::vector<Item>{{"A", 1, 3}, {"B", 1, 3}}));
}

// ===================== folder-efficient file list =====================

TEST(FolderEfficientFileStringlist, SameShortNameInTwoFolders) {
    TFolderEfficientFileStringlist list;
    // Each folder is stored once in folders, and each file keeps a short name and a folder number
    // from which the full name is rebuilt. A path given to Add or AddOne is split, and the
    // record's folder and short name come from the path, so the 7 and "ignored" passed here do not
    // survive.
    EXPECT_EQ(list.Add(u"/data/one/text.txt"), 0);
    EXPECT_EQ(list.AddOne(u"/data/two/text.txt"), 1);
    EXPECT_EQ(list.AddOne(u"/data/one/other.txt", TMySimpleSearchRec{45000.5, 99, 7, u"ignored"}), 2);
    EXPECT_EQ(list.folders.Count(), 2);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(U8(list.GetFullFilename(0)), "/data/one/text.txt");
    EXPECT_EQ(U8(list.GetFullFilename(1)), "/data/two/text.txt");
    EXPECT_EQ(U8(list.GetFullFilename(2)), "/data/one/other.txt");
    EXPECT_EQ(U8(list.GetFullFilename(3)), "");

    const TMySimpleSearchRec rec = list.GetASimpleSearchRec(2);
    EXPECT_EQ(rec.DateTime, 45000.5);
    EXPECT_EQ(rec.Size, 99);
    EXPECT_EQ(rec.folder_number, 0);
    EXPECT_EQ(U8(rec.ShortName), "other.txt");
    // A file added without a record reads size 0.
    EXPECT_EQ(list.GetASimpleSearchRec(1).Size, 0);

    EXPECT_EQ(list.IndexOfFullName(u"/data/one/text.txt"), 0);
    EXPECT_EQ(list.IndexOfFullName(u"/data/two/text.txt"), 1);
    EXPECT_EQ(list.IndexOfFullName(u"/DATA/TWO/TEXT.TXT"), 1);  // ignoring case, as the platform's lists
    EXPECT_EQ(list.IndexOfFullName(u"/data/two/other.txt"), -1);
    EXPECT_EQ(list.IndexOfFullName(u"/data/three/text.txt"), -1);
    // The first file with a matching short name is returned.
    EXPECT_EQ(list.IndexOfShortName(u"text.txt"), 0);
    EXPECT_EQ(list.IndexOfShortName(u"nothing"), -1);

    std::unique_ptr<TStringList> all = list.GetAsStringlist();
    EXPECT_EQ(Lines(*all), (std::vector<std::string>{"/data/one/text.txt", "/data/two/text.txt",
                                                    "/data/one/other.txt"}));

    EXPECT_THROW(list.Delete(3), EListError);
    list.Delete(0);
    // After Delete the later items move down one index.
    EXPECT_EQ(list.IndexOfFullName(u"/data/two/text.txt"), 0);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    // Clear empties the folder list as well as the files.
    EXPECT_EQ(list.folders.Count(), 0);
}

TEST(FolderEfficientFileStringlist, FoldersByNumberAndNames) {
    TFolderEfficientFileStringlist list;
    list.folders.Add(u"/no/delimiter");
    // A folder stored without a trailing delimiter still gets one when joined. The folder number
    // passed in replaces the record's own, and a number with no folder behind it gives the short
    // name alone.
    EXPECT_EQ(list.AddOne(0, TMySimpleSearchRec{1.0, 2, 5, u"a.txt"}), 0);
    EXPECT_EQ(list.AddOne(7, TMySimpleSearchRec{1.0, 2, 0, u"b.txt"}), 1);
    EXPECT_EQ(list.GetASimpleSearchRec(0).folder_number, 0);
    EXPECT_EQ(U8(list.GetFullFilename(0)), "/no/delimiter/a.txt");
    EXPECT_EQ(U8(list.GetFullFilename(1)), "b.txt");  // folder 7 does not exist

    // A bare name has no folder and comes back as it was.
    EXPECT_EQ(list.AddOne(u"bare.txt"), 2);
    EXPECT_EQ(U8(list.GetFullFilename(2)), "bare.txt");
    EXPECT_EQ(list.IndexOfFullName(u"bare.txt"), 2);

    // Renaming: within the folder, into another folder, and by a bare name.
    list.Add(u"/x/old.txt");
    list.SetFullFilename(3, u"/x/new.txt");
    EXPECT_EQ(U8(list.GetFullFilename(3)), "/x/new.txt");
    EXPECT_EQ(U8(list.GetASimpleSearchRec(3).ShortName), "new.txt");
    EXPECT_EQ(list.IndexOfShortName(u"new.txt"), 3);
    list.SetFullFilename(3, u"/y/moved.txt");
    EXPECT_EQ(U8(list.GetFullFilename(3)), "/y/moved.txt");
    EXPECT_EQ(list.IndexOfFullName(u"/y/moved.txt"), 3);
    // A bare name keeps the item's current folder, so "last.txt" lands in /y.
    list.SetFullFilename(3, u"last.txt");
    EXPECT_EQ(U8(list.GetFullFilename(3)), "/y/last.txt");
    list.SetFullFilename(9, u"/z/ignored.txt");
    EXPECT_EQ(list.Count(), 4);
}

TEST(FolderEfficientFileStringlist, DoASort) {
    struct File {
        const char16_t* name;
        double date;
        int32_t size;
    };
    const File files[] = {
        {u"/b/c.txt", 3.0, 10}, {u"/a/a.txt", 1.0, 30}, {u"/b/b.txt", 2.0, 10}, {u"/a/d.txt", 3.0, -5},
    };
    struct Case {
        TMySimpleSearchRecSort key1, key2;
        bool ascending;
        std::vector<std::string> names;
        TMySimpleSearchRecSort sort_2;
    };
    // Traced for date with ascending true: c and d, both at 3.0, come first in short-name order,
    // then b at 2.0 and a at 1.0. With ss_none as the first key the added order stays. A second
    // key equal to the first is kept as ss_none in sort_2.
    const Case cases[] = {
        {ss_none, ss_size, false, {"c.txt", "a.txt", "b.txt", "d.txt"}, ss_size},
        {ss_date, ss_shortname, true, {"c.txt", "d.txt", "b.txt", "a.txt"}, ss_shortname},
        {ss_date, ss_shortname, false, {"a.txt", "b.txt", "d.txt", "c.txt"}, ss_shortname},
        {ss_size, ss_date, true, {"d.txt", "c.txt", "b.txt", "a.txt"}, ss_date},
        {ss_size, ss_shortname, true, {"d.txt", "b.txt", "c.txt", "a.txt"}, ss_shortname},
        {ss_folder, ss_date, true, {"c.txt", "b.txt", "d.txt", "a.txt"}, ss_date},
        {ss_shortname, ss_shortname, false, {"d.txt", "c.txt", "b.txt", "a.txt"}, ss_none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.key1) << "/" << int(c.key2) << "/" << c.ascending);
        TFolderEfficientFileStringlist list;
        // The folder number 0 in each record is replaced by the path's folder: /b gets 0 and /a
        // gets 1, which sets the order for ss_folder.
        for (const File& f : files) list.AddOne(f.name, TMySimpleSearchRec{f.date, f.size, 0, u""});
        list.DoASort(c.key1, c.key2, c.ascending);
        EXPECT_EQ(Lines(list.files), c.names);
        EXPECT_EQ(list.sort_1, c.key1);
        EXPECT_EQ(list.sort_2, c.sort_2);
    }
}
