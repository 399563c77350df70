/*
 * Checks TCVBaseDataClass through TTestList, a small subclass whose TTestRow rows hold a word, two
 * affixes and a frequency. The tests cover the virtual steps run at creation, capacity growth,
 * index checks, insertion, removal and packing, and which rows the list keeps and destroys. They
 * also cover 8-bit and UTF-16 entry strings, merging lists, formulas read through
 * ParseFormulaHandler, row private data (joins and categories), and headings. g_rows_destroyed
 * counts row destructions so that ownership can be checked after a list or row goes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "corpus/results/GridHeadingsU.h"
#include "corpus/results/Parser.h"
#include "corpus/results/work_CV_base.h"
#include "corpus/results/work_CV_base_entry.h"
#include "platform/vcl/SysUtils.h"
#include "runtime/identity/my_types_mini.h"
#include "runtime/records/wdef.h"
#include "runtime/strings/WinGenOk.h"
#include "runtime/styles/MyTMSStyleBase.h"
#include "runtime/styles/TMS_utils.h"

using namespace cv;

namespace {

// Counts TTestRow destructions and is set back to 0 before each fixture test.
int g_rows_destroyed = 0;

// A row with a word, its affixes and a frequency, in the list's string mode.
class TTestRow : public TCVBaseListObject {
public:
    using TCVBaseListObject::TCVBaseListObject;
    // Each destruction is counted. The three strings are handed to DeleteEntryString only while
    // the row has a Parent.
    ~TTestRow() override {
        ++g_rows_destroyed;
        if (Parent) {
            DeleteEntryString(word);
            DeleteEntryString(prefix);
            DeleteEntryString(suffix);
        }
    }

    TEntryString word = nullptr;
    TEntryString prefix = nullptr;
    TEntryString suffix = nullptr;
    int32_t freq = 0;

    // Each of the three strings is replaced by what BaseConvertedToUnicode returns, so the affixes
    // change mode along with the word.
    void ConvertToUnicode(int32_t code_page) override {
        word = BaseConvertedToUnicode(code_page, word);
        prefix = BaseConvertedToUnicode(code_page, prefix);
        suffix = BaseConvertedToUnicode(code_page, suffix);
    }
    std::u16string MainWordOnly(bool) override { return EntryStringText(word); }
    std::u16string MainWordPrefix(bool) override { return EntryStringText(prefix); }
    std::u16string MainWordSuffix(bool) override { return EntryStringText(suffix); }
    // The row and column arguments are ignored, and the setter replaces the stored word. The
    // prefix and suffix setters below work the same way.
    void SetAWordAsString(int32_t, int32_t, const std::u16string& w, bool) override { ReplaceEntryString(word, w); }
    void SetAPrefixAsString(int32_t, int32_t, const std::u16string& t, bool) override {
        ReplaceEntryString(prefix, t);
    }
    void SetASuffixAsString(int32_t, int32_t, const std::u16string& t, bool) override {
        ReplaceEntryString(suffix, t);
    }
    int32_t GetFreq() override { return freq; }
    int32_t WordFrequency() override { return freq; }
    // Returns the stored pointer itself, in whichever mode the row holds it.
    TEntryString ThisListsMainWord() override { return word; }
};

// LCIDs used to check SetLCID and to build lists.
constexpr uint32_t kEnglishUS = 0x0409;
constexpr uint32_t kRussian = 0x0419;

// Column 1: the frequency; column 2: the word's length; column 3: 2 x freq.
class TTestList : public TCVBaseDataClass {
public:
    // EntriesClassOf<TTestRow> is the row maker, which the tests below also call directly. 12345
    // is the signature the creation test reads back from fSignature.
    explicit TTestList(bool unicode, uint16_t code_page = 1252)
        : TCVBaseDataClass(nullptr, EntriesClassOf<TTestRow>, grid_alph_order, lt_word_list, unicode, code_page,
                           kEnglishUS, 12345) {}

    // The cast holds because every row in these lists is made as a TTestRow.
    TTestRow* Row(int32_t i) const { return static_cast<TTestRow*>(GetADataEntry(i)); }
    // The word is read in the list's current mode, which changes after a conversion or a merge.
    std::u16string Word(int32_t i) const { return Row(i)->MainWordOnly(fOperatingInUnicode); }

    // AddAWordEntry returns the new row's index, and the frequency is set on that row afterwards.
    int32_t AddWord(const std::u16string& w, int32_t freq) {
        const int32_t i = AddAWordEntry(w);
        Row(i)->freq = freq;
        return i;
    }

    // The numbers the formulas and the base cell text read. A column other than 1, 2 or 3 gives 0.
    float NumericalData(int32_t col, int32_t row) override {
        TTestRow* r = Row(row);
        switch (col) {
            case 1: return static_cast<float>(r->freq);
            case 2: return static_cast<float>(r->MainWordOnly(true).size());
            case 3: return 2.0f * static_cast<float>(r->freq);
            default: return 0.0f;
        }
    }

    // -1 means no predefined set column, so Init adds none.
    int32_t predefined_set_column = -1;
    int32_t PredefinedSetColumnNumber() override { return predefined_set_column; }
    int init_defaults = 0;
    // The base defaults are set first and then sort number 0 is overwritten with 7. The creation
    // test can then tell that the override ran, and that LastCVSortSettings was copied after it.
    void SetSortSettingsToDefault(bool reset) override {
        TCVBaseDataClass::SetSortSettingsToDefault(reset);
        ++init_defaults;
        CVSortSettings.true_column_sort_nums[0] = 7;
    }
};

using TTestListPtr = TCVListPtr<TTestList>;

// Goes through CreateList, which runs Init, unlike constructing the list directly.
TTestListPtr NewList(bool unicode, uint16_t code_page = 1252) { return CreateList<TTestList>(unicode, code_page); }

// Returns the Exception's message, or "(no error)" when nothing is raised, so that a missing raise
// shows up in the comparison.
std::u16string MessageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const Exception& e) {
        return e.Message();
    }
    return u"(no error)";
}

// Messages are compared by prefix because some of them carry more text after the fixed part.
std::u16string Prefix(const std::u16string& s, size_t n) { return s.substr(0, n); }

class ResultListBaseTest : public ::testing::Test {
protected:
    // wdef_initialization runs once for the suite, before any list is made.
    static void SetUpTestSuite() { wdef_initialization(); }
    void SetUp() override { g_rows_destroyed = 0; }
};

// ---- creation ----

TEST_F(ResultListBaseTest, CreationRunsTheOverriddenSteps) {
    // CreateList runs the steps in order: init_defaults is 1, and the 7 reaches both sort
    // settings.
    auto list = CreateList<TTestList>(true);
    EXPECT_EQ(list->init_defaults, 1);  // the override ran, not the base
    EXPECT_EQ(list->CVSortSettings.true_column_sort_nums[0], 7);
    EXPECT_EQ(list->LastCVSortSettings.true_column_sort_nums[0], 7);
    EXPECT_EQ(list->fColumnSetnums->Count(), 0);  // -1: no predefined set column
    EXPECT_EQ(list->Count(), 0);
    EXPECT_EQ(list->Capacity(), 0);
    EXPECT_EQ(list->CurrentList, nullptr);
    EXPECT_EQ(list->decimal_places_string, u"00");
    EXPECT_EQ(list->cloudData.word_column, 1);
    EXPECT_EQ(list->cloudData.lowest_frequency, 2147483647);
    EXPECT_EQ(list->fColumnBeingEdited, -1);
    EXPECT_TRUE(list->allow_freq_conversion);
    EXPECT_EQ(list->VersionNumber(), 0);
    EXPECT_FALSE(list->CanUnDo());
    // The default compare and find functions answer -1 even for a nil argument.
    EXPECT_EQ((list.get()->*(list->CompareWordsFunct))(nullptr), -1);
    EXPECT_EQ((list.get()->*(list->FindWordPosFunct))(nullptr, true, false, false), -1);
    EXPECT_EQ(list->fSignature, 12345);
    EXPECT_EQ(list->ListType(), lt_word_list);
}

TEST_F(ResultListBaseTest, PredefinedSetColumnIsAddedAndCurrent) {
    // Constructed directly, the column number can be set before Init runs, and Init then adds it
    // as the current item.
    TCVListPtr<TTestList> list(new TTestList(true));
    list->predefined_set_column = 12;
    list->Init();
    ASSERT_EQ(list->fColumnSetnums->Count(), 1);
    EXPECT_EQ(list->fColumnSetnums->CurrentItemValue(), 12);
}

// Bytes 24 to 47 of the stored form must be zero even after a comparer is set, so no function
// binding is written out.
TEST(SortSettingsLayout, StoredBytesHoldNoBindings) {
    TSortSettings s;
    s.mainsorts[0] = &TCVBaseDataClass::CompareJoinCount;
    s.true_column_sort_nums[1] = 3;
    TSortSettingsStored stored = s.stored();
    const auto* bytes = reinterpret_cast<const uint8_t*>(&stored);
    for (int i = 24; i < 48; ++i) EXPECT_EQ(bytes[i], 0) << i;
    // A record read from a file with garbage in the comparer places.
    std::memset(stored.mainsorts_placeholder, 0xAB, sizeof stored.mainsorts_placeholder);
    TSortSettings loaded;
    loaded.AssignStored(stored);
    EXPECT_EQ(loaded.true_column_sort_nums[1], 3);
    EXPECT_EQ(loaded.mainsorts[0], nullptr);
    EXPECT_EQ(loaded.mainsorts_placeholder[0][0], 0);
}

// ---- storage and growth ----

TEST_F(ResultListBaseTest, GrowthFollowsTheCapacityRule) {
    struct Step {
        int32_t appends;
        int32_t capacity;
    };
    // The capacity step is 4 while the capacity is at most 8 and 16 while it is at most 64; beyond
    // that it is a quarter of the capacity. So 8 grows to 12, 12 to 28, 76 to 95 and 95 to 118.
    const Step steps[] = {{1, 4},   {4, 4},   {5, 8},   {8, 8},   {9, 12},  {12, 12}, {13, 28}, {28, 28},
                          {29, 44}, {45, 60}, {61, 76}, {76, 76}, {77, 95}, {96, 118}};
    auto list = NewList(true);
    int32_t n = 0;
    for (const Step& s : steps) {
        while (n < s.appends) {
            list->AddWord(u"w", n);
            ++n;
        }
        EXPECT_EQ(list->Capacity(), s.capacity) << s.appends;
    }
    // Every row must keep its frequency through each reallocation.
    for (int32_t i = 0; i < n; ++i) ASSERT_EQ(list->Row(i)->freq, i);
}

TEST_F(ResultListBaseTest, CapacityLimits) {
    auto list = NewList(true);
    for (int i = 0; i < 3; ++i) list->AddWord(u"x", i);
    // Capacities below Count, or as large as 134217728, raise "NewCapacity" with the value and
    // leave the capacity at 4.
    EXPECT_EQ(MessageOf([&] { list->SetDataCapacity(2); }), u"NewCapacity 2");
    EXPECT_EQ(MessageOf([&] { list->SetDataCapacity(134217728); }), u"NewCapacity 134217728");
    EXPECT_EQ(list->Capacity(), 4);
    list->SetDataCapacity(3);  // exactly Count
    EXPECT_EQ(list->Capacity(), 3);
    EXPECT_EQ(list->Word(2), u"x");

    // Shrinking an empty list to 0 frees the array and leaves CurrentList nil.
    auto empty = NewList(true);
    empty->SetDataCapacity(10);
    empty->SetDataCapacity(0);
    EXPECT_EQ(empty->CurrentList, nullptr);
    EXPECT_EQ(empty->Capacity(), 0);
}

// ---- index checks ----

TEST_F(ResultListBaseTest, BadIndexesRaiseNamingIndexAndCount) {
    auto list = NewList(true);
    // A list that never allocated its array.
    const std::u16string never = MessageOf([&] { list->GetADataEntry(0); });
    const std::u16string expected = u"trying to get data index 0 (Count = 0)";
    EXPECT_EQ(Prefix(never, expected.size()), expected);
    EXPECT_NE(never.find(u"work_CV_base"), std::u16string::npos);

    for (int i = 0; i < 3; ++i) list->AddWord(u"w" + std::u16string(1, char16_t(u'0' + i)), i);
    struct Case {
        std::function<void()> call;
        std::u16string message;
        bool assertion;
    };
    TCVBaseListObject* row = list->GetADataEntry(1);
    // GetADataEntry and PutADataEntry raise EAssertionFailed with a source line, while Insert and
    // Remove raise a plain Exception. Insert at Count appends, so 4 is the first bad index for
    // Insert, but 3 is already bad for Remove.
    const Case cases[] = {
        {[&] { list->GetADataEntry(-1); }, u"trying to get data index -1 (Count = 3)", true},
        {[&] { list->GetADataEntry(3); }, u"trying to get data index 3 (Count = 3)", true},
        {[&] { list->PutADataEntry(3, row); }, u"Putting entry 3 (Count = 3)", true},
        {[&] { list->PutADataEntry(-1, row); }, u"Putting entry -1 (Count = 3)", true},
        {[&] { list->Insert(4, row); }, u"Inserting entry 4 (Count=3)", false},
        {[&] { list->Insert(-1, row); }, u"Inserting entry -1 (Count=3)", false},
        {[&] { list->Remove(3); }, u"Removing entry 3 (Count=3)", false},
        {[&] { list->Remove(-1); }, u"Removing entry -1 (Count=3)", false},
    };
    for (const Case& c : cases) {
        bool caught_assertion = false;
        std::u16string message;
        try {
            c.call();
        } catch (const EAssertionFailed& e) {
            caught_assertion = true;
            message = e.Message();
        } catch (const Exception& e) {
            message = e.Message();
        }
        EXPECT_EQ(caught_assertion, c.assertion) << UTF8Encode(c.message);
        EXPECT_EQ(Prefix(message, c.message.size()), c.message);
        if (c.assertion) {
            EXPECT_NE(message.find(u"(work_CV_base, line "), std::u16string::npos);
        }
    }
    // Unchanged.
    ASSERT_EQ(list->Count(), 3);
    EXPECT_EQ(list->Word(0), u"w0");
    EXPECT_EQ(list->Word(1), u"w1");
    EXPECT_EQ(list->Word(2), u"w2");
}

// ---- insertion, removal, packing ----

TEST_F(ResultListBaseTest, InsertAtEndAppendsAndAtStartShifts) {
    auto list = NewList(true);
    for (int i = 0; i < 3; ++i) list->AddWord(u"abc", i);
    // Rows made by the list's maker are not yet in the array until Insert or Add places them.
    auto* a = static_cast<TTestRow*>(EntriesClassOf<TTestRow>(list.get(), true));
    a->freq = 100;
    EXPECT_EQ(list->Insert(3, a), 3);
    auto* b = static_cast<TTestRow*>(EntriesClassOf<TTestRow>(list.get(), true));
    b->freq = 200;
    EXPECT_EQ(list->Insert(0, b), 4);  // the index Add gave
    std::vector<int32_t> freqs;
    for (int32_t i = 0; i < list->Count(); ++i) freqs.push_back(list->Row(i)->freq);
    EXPECT_EQ(freqs, (std::vector<int32_t>{200, 0, 1, 2, 100}));
    // The row inserted at 3 has moved up to 4 after the insert at 0, and nil is never found.
    EXPECT_EQ(list->IndexOf(a), 4);
    EXPECT_EQ(list->IndexOf(nullptr), -1);
}

// Remove takes the row out of the array without destroying it, and the list still keeps it. Clear
// then destroys all four, including the removed one.
TEST_F(ResultListBaseTest, RemoveTakesOutWithoutDestroying) {
    auto list = NewList(true);
    for (int i = 0; i < 4; ++i) list->AddWord(u"w", i);
    TTestRow* second = list->Row(1);
    list->Remove(1);
    EXPECT_EQ(g_rows_destroyed, 0);
    EXPECT_EQ(list->Count(), 3);
    EXPECT_EQ(list->Row(1)->freq, 2);
    EXPECT_EQ(second->MainWordOnly(true), u"w");  // still alive, still kept
    EXPECT_EQ(list->KeptRowCount(), 4);
    list->Clear();
    EXPECT_EQ(g_rows_destroyed, 4);
    EXPECT_EQ(list->KeptRowCount(), 0);
    EXPECT_EQ(list->Count(), 0);
    EXPECT_EQ(list->CurrentList, nullptr);
}

// Nil slots are dropped, and the remaining rows keep their order.
TEST_F(ResultListBaseTest, PackKeepsTheRowsInOrder) {
    auto list = NewList(true);
    for (int i = 0; i < 7; ++i) list->AddWord(u"w", i);
    for (int32_t i : {0, 3, 6}) list->PutADataEntry(i, nullptr);
    list->Pack();
    std::vector<int32_t> freqs;
    for (int32_t i = 0; i < list->Count(); ++i) freqs.push_back(list->Row(i)->freq);
    EXPECT_EQ(freqs, (std::vector<int32_t>{1, 2, 4, 5}));
}

// Five rows come from AddWord and one join-only row from the maker, six in all. The removed row
// and the joined row are still kept; the row deleted by hand leaves the keeping, so five are kept.
// When the list goes it destroys the five, bringing the count to six.
TEST_F(ResultListBaseTest, ListDestroysEveryRowItKeeps) {
    {
        auto list = NewList(false);
        for (int i = 0; i < 5; ++i) list->AddWord(u"w", i);
        list->Remove(0);  // out of the array, still the list's
        // A row that lives only in a join list.
        auto* joined = EntriesClassOf<TTestRow>(list.get(), false);
        list->Row(0)->EnsurePrivateObjExists();
        list->Row(0)->AddPrivateJoinInstance(joined);
        // A row deleted early leaves the keeping.
        TTestRow* early = list->Row(3);
        list->Remove(3);
        delete early;
        EXPECT_EQ(g_rows_destroyed, 1);
        EXPECT_EQ(list->KeptRowCount(), 5);
    }
    EXPECT_EQ(g_rows_destroyed, 6);
}

// ---- string modes ----

TEST_F(ResultListBaseTest, EightBitRowsHoldTheCodePagesBytes) {
    // In 8-bit mode the row holds code page 1252 bytes ending in zero. The é becomes one byte, so
    // LengthFunct gives 4.
    auto list = NewList(false, 1252);
    const int32_t i = list->AddWord(u"caf\u00E9", 3);
    EXPECT_EQ(i, 0);
    TTestRow* row = list->Row(0);
    EXPECT_FALSE(row->RowInUnicode());
    const auto* bytes = static_cast<const uint8_t*>(row->word);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes)), "caf\xE9");
    EXPECT_EQ(list->LengthFunct(row->word), 4);
    EXPECT_EQ(list->PointerToWideString(row->word), u"caf\u00E9");
    EXPECT_EQ(row->MainWordPlusPrefixAndSuffix(false), u"caf\u00E9");
    // Each word entry added is counted in lemma_entries_added.
    EXPECT_EQ(list->lemma_entries_added, 1);
    // Empty affixes.
    EXPECT_EQ(row->MainWordPrefix(false), u"");
    EXPECT_EQ(row->MainWordSuffix(false), u"");
}

TEST_F(ResultListBaseTest, ConvertToUnicodeConvertsRowsOfBothModes) {
    // Row 0 holds code page 1251 bytes, row 1 is already UTF-16, and row 2 holds 8-bit ASCII.
    // After ConvertToUnicode every row is UTF-16 with the same text. The freed 8-bit strings show
    // in ReleasedBytes.
    auto list = NewList(false, 1251);
    list->AddWord(u"\u043C\u0438\u0440", 1);  // in code page 1251
    // A row already in UTF-16 in the same list.
    auto* wide = static_cast<TTestRow*>(EntriesClassOf<TTestRow>(list.get(), true));
    wide->SetAWordAsString(0, 1, u"\u4E16\u754C", true);
    list->Add(wide);
    list->AddWord(u"abc", 2);
    list->PutADataEntry(2, list->GetADataEntry(2));  // same reference: nothing

    list->ConvertToUnicode();
    EXPECT_TRUE(list->OperatingInUnicode());
    for (int32_t i = 0; i < list->Count(); ++i) EXPECT_TRUE(list->Row(i)->RowInUnicode()) << i;
    EXPECT_EQ(list->Word(0), u"\u043C\u0438\u0440");
    EXPECT_EQ(list->Word(1), u"\u4E16\u754C");
    EXPECT_EQ(list->Word(2), u"abc");
    EXPECT_EQ(list->PointerToWideString(list->Row(0)->word), u"\u043C\u0438\u0440");
    EXPECT_GT(list->EntryStrings().ReleasedBytes(), 0);  // the 8-bit strings went back
    // New rows follow the list's new mode.
    list->AddWord(u"\u00E9t\u00E9", 4);
    EXPECT_TRUE(list->Row(3)->RowInUnicode());
}

// Setting the same LCID marks nothing. A new one marks mod_language, and LCID reports the new
// value while fCodepage keeps the code page of the old one.
TEST_F(ResultListBaseTest, SetLCIDRecordsTheOldCodePage) {
    auto list = NewList(true);
    list->SetLCID(kEnglishUS);
    EXPECT_TRUE(list->ListModified.Empty());
    list->SetLCID(kRussian);
    EXPECT_TRUE(list->ListModified.Contains(mod_language));
    EXPECT_EQ(list->fCodepage, LCIDToCodePage(kEnglishUS));
    EXPECT_EQ(list->LCID(), kRussian);
}

TEST(EntryStrings, MatchAtPositionTable) {
    struct Case {
        const char16_t* text;
        const char16_t* pattern;
        bool at_start, at_end, is_number;
        int32_t expected;
    };
    // 0 means a match and 1 no match. A nil text or pattern never matches. at_start needs a
    // prefix, at_end a suffix, both the whole text and neither any position, and a pattern longer
    // than the text fails. With an empty pattern and is_number set, "ab3" matches and "abc" does
    // not.
    const Case cases[] = {
        {nullptr, u"a", false, false, false, 1},  {u"abc", nullptr, false, false, false, 1},
        {u"ab3", u"", false, false, true, 0},     {u"abc", u"", false, false, true, 1},
        {u"abcd", u"ab", true, false, false, 0},  {u"abcd", u"bc", true, false, false, 1},
        {u"abcd", u"cd", false, true, false, 0},  {u"cd", u"bcd", false, true, false, 1},
        {u"abcd", u"bc", false, false, false, 0}, {u"abcd", u"ce", false, false, false, 1},
        {u"ab", u"ab", true, true, false, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MatchAtPositionW(0, c.text, c.pattern, c.at_start, c.at_end, c.is_number), c.expected)
            << (c.text ? UTF8Encode(c.text) : "nil") << " / " << (c.pattern ? UTF8Encode(c.pattern) : "nil");
        std::string t8 = c.text ? UTF8Encode(c.text) : "";
        std::string p8 = c.pattern ? UTF8Encode(c.pattern) : "";
        // The 8-bit form must answer the same on the UTF-8 bytes of each case.
        EXPECT_EQ(MatchAtPositionA(0, c.text ? reinterpret_cast<const uint8_t*>(t8.c_str()) : nullptr,
                                   c.pattern ? reinterpret_cast<const uint8_t*>(p8.c_str()) : nullptr, c.at_start,
                                   c.at_end, c.is_number),
                  c.expected);
    }
}

TEST(EntryStrings, ArenaKeepsOtherListsStrings) {
    auto keeper = std::make_unique<TEntryStringArena>();
    void* s;
    {
        TEntryStringArena giver;
        s = NewEntryStringFrom(giver, true, u"survivor", 0);
        // KeepStringsOf lets the keeper hold the giver's strings, so s stays readable after giver
        // is destroyed.
        keeper->KeepStringsOf(giver);
    }
    EXPECT_EQ(EntryStringToWide(s, true, 0), u"survivor");
    // Strings longer than a quarter block get a block of their own.
    const std::u16string big(TEntryStringArena::kBlockSize, u'x');
    void* b = NewEntryStringFrom(*keeper, true, big, 0);
    EXPECT_EQ(EntryStringToWide(b, true, 0), big);
}

// ---- merging ----

TEST_F(ResultListBaseTest, MergeWithMovesRowsAndStrings) {
    // Merging moves other's rows, its join-only row and their strings into list, and leaves other
    // empty with nothing kept. When other is destroyed no row is destroyed, and the 8-bit rows
    // read back as UTF-16 in list.
    auto list = NewList(true);
    list->AddWord(u"one", 1);
    {
        auto other = NewList(false, 1252);
        other->AddWord(u"na\u00EFve", 2);
        other->AddWord(u"two", 3);
        // A row that lives only in the join list of other's first row.
        auto* joined = static_cast<TTestRow*>(EntriesClassOf<TTestRow>(other.get(), false));
        joined->SetAWordAsString(0, 1, u"joined", false);
        other->Row(0)->EnsurePrivateObjExists();
        other->Row(0)->AddPrivateJoinInstance(joined);

        EXPECT_TRUE(list->MergeWith(*other));
        EXPECT_EQ(other->Count(), 0);
        EXPECT_EQ(other->KeptRowCount(), 0);
        EXPECT_EQ(joined->Parent, list.get());
    }  // other is gone: the merged rows and their strings must not be
    EXPECT_EQ(g_rows_destroyed, 0);
    ASSERT_EQ(list->Count(), 3);
    EXPECT_EQ(list->Word(0), u"one");
    EXPECT_EQ(list->Word(1), u"na\u00EFve");
    EXPECT_EQ(list->Word(2), u"two");
    EXPECT_TRUE(list->Row(1)->RowInUnicode());
    EXPECT_EQ(list->Row(1)->Parent, list.get());
    auto* joined = static_cast<TTestRow*>(list->Row(1)->OwnJoinlist()->Item(0));
    EXPECT_EQ(joined->MainWordOnly(true), u"joined");
    // Three rows in the array plus the joined row make four kept.
    EXPECT_EQ(list->KeptRowCount(), 4);
    // An edit after the merge must work on the moved strings.
    list->Row(2)->SetAWordAsString(2, 1, u"edited", true);
    EXPECT_EQ(list->Word(2), u"edited");
}

// Merging UTF-16 rows into an 8-bit list switches the whole list to UTF-16, and the old row keeps
// its text.
TEST_F(ResultListBaseTest, MergeIntoAnEightBitListConvertsIt) {
    auto list = NewList(false, 1252);
    list->AddWord(u"caf\u00E9", 1);
    auto other = NewList(true);
    other->AddWord(u"\u4E16", 2);
    list->MergeWith(*other);
    EXPECT_TRUE(list->OperatingInUnicode());
    EXPECT_EQ(list->Word(0), u"caf\u00E9");
    EXPECT_EQ(list->Word(1), u"\u4E16");
}

TEST_F(ResultListBaseTest, MergingEightBitListsOfOtherCodePagesReEncodesTheRows) {
    struct Case {
        const char* what;
        uint16_t target_page;
        std::vector<std::u16string> target;
        uint16_t other_page;
        std::vector<std::u16string> other;
        bool unicode;  // the merged list is UTF-16
    };
    // When the target page holds other's characters, the rows are re-encoded and the list stays
    // 8-bit. When it does not, the list becomes UTF-16. In every case the list's code page stays
    // the target's.
    const Case cases[] = {
        {"held: re-encoded into 1251", 1251, {u"\u0434\u043E\u043C"}, 1252, {u"\u20ACuro", u"plain"}, false},
        {"not held: 1252 into 1251", 1251, {u"\u0434\u043E\u043C"}, 1252, {u"caf\u00E9", u"plain"}, true},
        {"not held: 1251 into 1252", 1252, {u"caf\u00E9"}, 1251, {u"\u0434\u043E\u043C"}, true},
        {"one code page", 1252, {u"a"}, 1252, {u"na\u00EFve"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto list = NewList(false, c.target_page);
        for (const std::u16string& w : c.target) list->AddWord(w, 1);
        {
            auto other = NewList(false, c.other_page);
            for (const std::u16string& w : c.other) other->AddWord(w, 1);
            // A row that lives only in the join list of other's first row.
            auto* joined = static_cast<TTestRow*>(EntriesClassOf<TTestRow>(other.get(), false));
            joined->SetAWordAsString(0, 1, u"\u20ACj", false);
            other->Row(0)->EnsurePrivateObjExists();
            other->Row(0)->AddPrivateJoinInstance(joined);
            EXPECT_TRUE(list->MergeWith(*other));
        }
        EXPECT_EQ(list->OperatingInUnicode(), c.unicode);
        EXPECT_EQ(list->Codepage, c.target_page);
        std::vector<std::u16string> words;
        for (int32_t i = 0; i < list->Count(); ++i) words.push_back(list->Word(i));
        std::vector<std::u16string> expected = c.target;
        expected.insert(expected.end(), c.other.begin(), c.other.end());
        EXPECT_EQ(words, expected);
        // The joined row sits in the join list of the first merged row, whose index is the number
        // of target rows.
        auto* joined = static_cast<TTestRow*>(list->Row(static_cast<int32_t>(c.target.size()))->OwnJoinlist()->Item(0));
        EXPECT_EQ(joined->MainWordOnly(c.unicode), u"\u20ACj");
    }
}

// ---- formulas through the list ----

TEST_F(ResultListBaseTest, ComputedColumnsReadTheListsCells) {
    // Rel(n) reads column n of the asked row, RelC(n) the running total of column n down to that
    // row, and Rel(1;0) column 1 of row 0. For row 1 of formula 0 that is 20 over the 3 letters of
    // "bbb". Row 2 of formula 2 gives 60 - 10 = 50.
    auto list = NewList(true);
    list->AddWord(u"a", 10);
    list->AddWord(u"bbb", 20);
    list->AddWord(u"cc", 30);
    TParseFormulaHandler& h = *list->ParseFormulaHandler();
    std::vector<TGrid_head32> headings;
    ASSERT_TRUE(h.Translate_A_String(u"Rel(1)/Rel(2)", headings));
    ASSERT_TRUE(h.Translate_A_String(u"RelC(1)", headings));
    ASSERT_TRUE(h.Translate_A_String(u"Rel(3)-Rel(1;0)", headings));
    EXPECT_DOUBLE_EQ(static_cast<double>(h.GetComputedValue(0, *list, TGeneralValueClass, 1)), 20.0 / 3.0);
    EXPECT_DOUBLE_EQ(static_cast<double>(h.GetComputedValue(1, *list, TGeneralValueClass, 0)), 10.0);
    EXPECT_DOUBLE_EQ(static_cast<double>(h.GetComputedValue(1, *list, TGeneralValueClass, 2)), 60.0);
    EXPECT_DOUBLE_EQ(static_cast<double>(h.GetComputedValue(2, *list, TGeneralValueClass, 2)), 50.0);

    // OnNumericalData, when set, is what the formulas read.
    list->fOnNumericalData = [](int32_t col, int32_t row) { return static_cast<float>(col * 100 + row); };
    EXPECT_DOUBLE_EQ(static_cast<double>(h.GetComputedValue(0, *list, TGeneralValueClass, 1)), 101.0 / 201.0);
}

TEST_F(ResultListBaseTest, RunningTotalsFollowRowChanges) {
    auto list = NewList(true);
    for (int i = 1; i <= 250; ++i) list->AddWord(u"w", i);  // block numbers beyond 111
    TParseFormulaHandler& h = *list->ParseFormulaHandler();
    std::vector<TGrid_head32> headings;
    ASSERT_TRUE(h.Translate_A_String(u"RelC(1)", headings));
    auto total = [&](int32_t row) {
        return static_cast<double>(h.GetComputedValue(0, *list, TGeneralValueClass, row));
    };
    // Running totals: 1 at row 0, 55 at row 9, and 250 × 251 / 2 = 31375 at row 249.
    EXPECT_DOUBLE_EQ(total(0), 1.0);
    EXPECT_DOUBLE_EQ(total(249), 250.0 * 251 / 2);
    EXPECT_DOUBLE_EQ(total(9), 55.0);

    // Swap rows 0 and 9 (same count): the running totals must follow.
    TCVBaseListObject* r0 = list->GetADataEntry(0);
    TCVBaseListObject* r9 = list->GetADataEntry(9);
    // Swapping rows 0 and 9 keeps the count but changes the totals, so cached totals must be
    // dropped on PutADataEntry.
    list->PutADataEntry(0, r9);
    list->PutADataEntry(9, r0);
    EXPECT_DOUBLE_EQ(total(0), 10.0);
    EXPECT_DOUBLE_EQ(total(8), 10.0 + (2 + 3 + 4 + 5 + 6 + 7 + 8 + 9));
    // Remove then add a row of another value: same count, new totals.
    list->Remove(0);
    list->AddWord(u"z", 1000);
    // The count is unchanged, but the total loses the removed 10 and gains 1000.
    EXPECT_DOUBLE_EQ(total(249), 250.0 * 251 / 2 - 10 + 1000);
    // An edit the list cannot see is announced with BumpGeneration.
    list->Row(0)->freq = 0;  // was 2
    list->BumpGeneration();
    EXPECT_DOUBLE_EQ(total(249), 250.0 * 251 / 2 - 10 + 1000 - 2);
}

// ---- the row base ----

TEST_F(ResultListBaseTest, NewRowAnswersWithoutPrivateData) {
    // A new row answers every flag and count query without making its private object; even
    // PrivateDetails reads without making it. SetNotForSaving is the first call that makes one.
    auto list = NewList(true);
    TCVBaseListObject* row = list->GetADataEntry(list->AddWord(u"w", 1));
    EXPECT_FALSE(row->IsDeleted());
    EXPECT_FALSE(row->IsMatched());
    EXPECT_FALSE(row->IsMarked());
    EXPECT_FALSE(row->JoinedElsewhere());
    EXPECT_FALSE(row->HasJoined());
    EXPECT_EQ(row->JoinCount(), 0);
    EXPECT_EQ(row->OwnJoinlist(), nullptr);
    EXPECT_EQ(row->PrivateDetails().marcacao, 0);
    EXPECT_FALSE(row->PrivateObjExists());
    row->SetNotForSaving(true);
    EXPECT_TRUE(row->PrivateObjExists());
    EXPECT_TRUE(row->PrivateDetails().not_for_saving);
}

// JoinFrom takes the other row, then the rows joined to it, into head's join list in that order.
// The other row's own list is emptied and it is marked JoinedElsewhere, while all five rows stay
// in the array.
TEST_F(ResultListBaseTest, JoinFromGathersTheOtherRowsJoins) {
    auto list = NewList(true);
    std::vector<TCVBaseListObject*> rows;
    for (int i = 0; i < 5; ++i) rows.push_back(list->GetADataEntry(list->AddWord(u"w", i + 1)));
    TCVBaseListObject* head = rows[0];
    TCVBaseListObject* other = rows[1];
    for (int i = 2; i < 5; ++i) other->JoinFrom(rows[static_cast<size_t>(i)]);
    ASSERT_EQ(other->JoinCount(), 3);
    head->JoinFrom(other);
    ASSERT_EQ(head->JoinCount(), 4);
    EXPECT_EQ(head->OwnJoinlist()->Item(0), other);
    for (int i = 1; i < 4; ++i) EXPECT_EQ(head->OwnJoinlist()->Item(i), rows[static_cast<size_t>(i + 1)]);
    EXPECT_EQ(other->JoinCount(), 0);
    EXPECT_TRUE(other->JoinedElsewhere());
    EXPECT_EQ(list->Count(), 5);  // all still in the array

    std::vector<int32_t> values;
    head->OwnJoinlist()->AsArrayOfIntegers(10, 0, values);
    EXPECT_EQ(values, (std::vector<int32_t>{10, 2, 3, 4, 5}));
    head->OwnJoinlist()->AsArrayOfIntegers(0, 6, values);
    EXPECT_EQ(values, (std::vector<int32_t>{2, 3, 4, 5, 0, 0}));
    head->OwnJoinlist()->AsArrayOfIntegers(10, 2, values);
    EXPECT_EQ(values, (std::vector<int32_t>{10, 5}));
}

TEST_F(ResultListBaseTest, JoinListAsArrayForTwoJoinedRows) {
    auto list = NewList(true);
    TCVBaseListObject* head = list->GetADataEntry(list->AddWord(u"h", 1));
    head->JoinFrom(list->GetADataEntry(list->AddWord(u"a", 3)));
    head->JoinFrom(list->GetADataEntry(list->AddWord(u"b", 4)));
    std::vector<int32_t> values;
    head->OwnJoinlist()->AsArrayOfIntegers(10, 0, values);
    EXPECT_EQ(values, (std::vector<int32_t>{10, 3, 4}));
    head->OwnJoinlist()->AsArrayOfIntegers(10, 2, values);
    EXPECT_EQ(values.size(), 2u);
    // ClearJoinList empties the joins and also clears join_created_in_load.
    head->EnsurePrivateObjExists().fdetails.join_created_in_load = true;
    head->EnsurePrivateObjExists().ClearJoinList();
    EXPECT_FALSE(head->HasJoined());
    EXPECT_FALSE(head->PrivateDetails().join_created_in_load);
}

TEST_F(ResultListBaseTest, Categories) {
    auto list = NewList(true);
    TCVBaseListObject* row = list->GetADataEntry(list->AddWord(u"w", 1));
    // No annotation: column 0, empty text, the default background.
    TStringTrueColumnAndColourRec none = row->GetCategory(2);
    EXPECT_EQ(none.true_column_number, 0);
    EXPECT_EQ(none.s, u"");
    EXPECT_EQ(none.background_colour, BogStandardColours().colours[tct_background]);
    EXPECT_FALSE(row->PrivateObjExists());

    // An empty string is ignored and still makes no private object.
    row->SetCategoryString(u"", 2);  // ignored
    EXPECT_FALSE(row->PrivateObjExists());
    row->SetCategoryString(u"noun", 2);
    TStringTrueColumnAndColourRec c2 = row->GetCategory(2);
    EXPECT_EQ(c2.true_column_number, 2);
    EXPECT_EQ(c2.s, u"noun");
    // A new annotation starts with colour 0, which GetCategory shows as the base TMS background.
    EXPECT_EQ(c2.background_colour, GetABaseTMSBackgroundColour(GlobalTMSStyle));  // colour 0
    row->SetCategoryColour(0x123456, 2);
    // Colour annotations are kept per column, so column 4's colour has no text and leaves column 2
    // alone.
    row->SetCategoryColour(0x654321, 4);
    EXPECT_EQ(row->GetCategory(2).background_colour, 0x123456);
    EXPECT_EQ(row->GetCategory(2).s, u"noun");
    EXPECT_EQ(row->GetCategory(4).s, u"");
    row->ClearCategoryColour(5);  // no annotation for 5: nothing changes
    EXPECT_EQ(row->GetCategory(2).background_colour, 0x123456);
    // Clearing column 4 zeroes the colour of the second annotation and leaves column 2's colour as
    // it was.
    row->ClearCategoryColour(4);
    EXPECT_EQ(row->EnsurePrivateObjExists().annotations.GetABackgroundColour(1), 0);
    EXPECT_EQ(row->GetCategory(2).background_colour, 0x123456);
    // With -1, the first annotation's colour reads 0 as well.
    row->ClearCategoryColour(-1);
    EXPECT_EQ(row->EnsurePrivateObjExists().annotations.GetABackgroundColour(0), 0);
    // SetCategory for column 2 replaces its text in place, so there are still two annotations.
    row->SetCategory(TStringTrueColumnAndColourRec{2, 7, u"verb"});
    EXPECT_EQ(row->GetCategory(2).s, u"verb");
    EXPECT_EQ(row->EnsurePrivateObjExists().annotations.Count(), 2);
}

// The base row formats NumericalData with the list's decimal places. Column 3 of row 0 is 2 × 3,
// shown as "6.00". After the change, column 2, the length 4 of "abcd", is shown as "4.0".
TEST_F(ResultListBaseTest, BaseCellTextFormatsTheNumericalData) {
    auto list = NewList(true);
    list->AddWord(u"abcd", 3);
    TCVBaseListObject base(list.get(), true);  // the base row's cells
    EXPECT_EQ(base.GetAWordAsString(0, 3, true), u"6.00");
    list->decimal_places_string = u"0";
    EXPECT_EQ(base.GetAWordPlusAffixesAsString(0, 2, true), u"4.0");
    TWord_entry_String_rec datum = list->Row(0)->JoinedWordDatum();
    EXPECT_EQ(datum.wd, u"abcd");
    EXPECT_EQ(datum.freq, 3);
}

// TopRowDataRec turns the record into edge string data holding the heading.
// FirstEntryMainWordColumn is -1 while the list is empty and 1 once it has a row.
TEST_F(ResultListBaseTest, TopRowShowsTheHeading) {
    auto list = NewList(true);
    drawgrid_data_rec rec;
    rec.GridHeading.heading = u"Word";
    rec.data_type = ddt_integer;
    list->TopRowDataRec(1, rec);
    EXPECT_TRUE(rec.IsEdgeData);
    EXPECT_EQ(rec.data_type, ddt_string);
    EXPECT_EQ(rec.base_str, u"Word");
    EXPECT_EQ(list->FirstEntryMainWordColumn(), -1);
    list->AddWord(u"x", 1);
    EXPECT_EQ(list->FirstEntryMainWordColumn(), 1);
}

TEST_F(ResultListBaseTest, HeadingQueriesReadTheListsHeadings) {
    auto list = NewList(true);
    ASSERT_NE(list->GridHeadings(), nullptr);
    EXPECT_EQ(list->GridHeadings()->ListType(), lt_none_in_use);
    // GetAllowCaseChange reads the heading at cloudData.word_column, which is 1 and has no heading
    // yet.
    EXPECT_FALSE(list->GetAllowCaseChange());  // no heading for column 1
    TGrid_head32 h;
    h.heading = u"N";
    list->GridHeadings()->AddOne(h);
    h.heading = u"Word";
    h.allow_case_change = true;
    list->GridHeadings()->AddOne(h);
    h.heading = u"Freq.";
    h.allow_case_change = false;
    h.numerical = true;
    list->GridHeadings()->AddOne(h);
    EXPECT_TRUE(list->GetAllowCaseChange());
    // A fColumnBeingEdited of -1 means no column. Index 2 is the numerical "Freq." heading, and 3
    // is past the last heading.
    EXPECT_FALSE(list->ColumnBeingEditedIsNumerical());  // no column edited
    list->fColumnBeingEdited = 2;
    EXPECT_TRUE(list->ColumnBeingEditedIsNumerical());
    list->fColumnBeingEdited = 3;
    EXPECT_FALSE(list->ColumnBeingEditedIsNumerical());
    list->cloudData.word_column = -1;
    EXPECT_FALSE(list->GetAllowCaseChange());

    // Clear empties the headings; ClearButNotGridHeadings keeps them.
    list->AddWord(u"w", 1);
    // After Clear, GridHeadings is emptied but still not nil.
    list->ClearButNotGridHeadings();
    EXPECT_EQ(list->GridHeadings()->Count(), 3);
    list->Clear();
    EXPECT_EQ(list->GridHeadings()->Count(), 0);
    EXPECT_NE(list->GridHeadings(), nullptr);

    // A formula naming a column by its heading.
    list->AddWord(u"abc", 5);
    list->GridHeadings()->AddOne(h);
    std::vector<TGrid_head32> named(1, h);
    named[0].original_column = 1;
    TParseFormulaHandler& f = *list->ParseFormulaHandler();
    // The heading name resolves through original_column 1 to the frequency 5, so the formula gives
    // 10.
    ASSERT_TRUE(f.Translate_A_String(u"Rel(\"Freq.\")*2", named));
    EXPECT_DOUBLE_EQ(static_cast<double>(f.GetComputedValue(0, *list, TGeneralValueClass, 0)), 10.0);
}

// Each chunk gets an extras entry whose IsATag records how it was added, and Clear also empties
// the extras.
TEST(WordsAndTags, ChunksAndFormats) {
    TWordsAndTagsDisplayer d{TWordsAndTagsRec{}};
    d.AddAChunk(u"the", false);
    d.AddAChunk(u"<b>", true);
    ASSERT_EQ(d.data.wordchunks->Count(), 2);
    EXPECT_EQ(d.data.wordchunks->Get(1), u"<b>");
    EXPECT_TRUE(d.data.extras->Item(1)->data.IsATag);
    EXPECT_FALSE(d.data.extras->Item(0)->data.IsATag);
    d.Clear();
    EXPECT_EQ(d.data.extras->Count(), 0);
}

}  // namespace
