/*
 * Tests saving a result list to a byte stream and reading it back, using a small row type and list
 * defined here. The helpers build a fully populated list with `Fill`, turn it into bytes with
 * `Saved` and read bytes into a fresh list with `Load`. They then compare fields, join lists and
 * the re-saved bytes. Some tests patch 32-bit values at fixed byte offsets, either in freshly
 * saved bytes or in a hand-made fixture file. This checks version handling, truncated input and
 * out-of-range counts. `ResultListStreamTest` initialises the shared record definitions once,
 * before any test in the suite runs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "corpus/results/GridHeadingsU.h"
#include "corpus/results/Parser.h"
#include "corpus/results/work_CV_base.h"
#include "corpus/results/work_CV_base_entry.h"
#include "corpus/results/work_CV_base_lemma.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/SysUtils.h"
#include "runtime/files/myFileStreamU.h"
#include "runtime/records/file_result_display_records.h"
#include "runtime/records/wdef.h"
#include "tests/runtime/record_bytes.h"
#include "tests/support/temp_folder.h"

using namespace cv;

namespace {

using rectest::Bytes;

// A row with a word (stored as tool rows store their strings) and a frequency.
class TStreamRow : public TCVBaseListObject {
public:
    using TCVBaseListObject::TCVBaseListObject;
    // Frees the stored word only when the row has a `Parent` list.
    ~TStreamRow() override {
        if (Parent) DeleteEntryString(word);
    }

    TEntryString word = nullptr;
    int32_t freq = 0;

    std::u16string Word() const { return EntryStringText(word); }
    std::u16string MainWordOnly(bool) override { return Word(); }
    int32_t WordFrequency() override { return freq; }

    // Writes the word first and then the frequency as an int32. `ReadFromStream` must read them
    // back in the same order.
    bool SaveToStream(TStream& stream, bool unicode) override {
        if (!SaveEntryStringToStream(stream, word, unicode)) return false;
        stream.WriteValue<int32_t>(freq);
        return true;
    }
    bool ReadFromStream(TStream& stream, bool unicode) override {
        // Releases any word already held before reading, so reading into a row that has a word
        // replaces it rather than keeping both.
        DeleteEntryString(word);
        word = ReadEntryStringFromStream(stream, unicode);
        freq = stream.ReadValue<int32_t>();
        return true;
    }
};

// Column used for row categories. `PredefinedSetColumnNumber` returns it, and the tests pass the
// same number to the category calls.
constexpr int32_t kSetColumn = 3;

class TStreamList : public TCVBaseLemmaMatchCapableList {
public:
    // The unicode flag picks UTF-16 or 8-bit storage, and code_page is the page the 8-bit rows are
    // stored in. The list type lets tests choose between word, database and statistics lists.
    explicit TStreamList(bool unicode, uint16_t code_page = 1252, list_type type = lt_word_list)
        : TCVBaseLemmaMatchCapableList(nullptr, EntriesClassOf<TStreamRow>, grid_alph_order, type, unicode,
                                       code_page, 0x0409, 1) {}

    TStreamRow* Row(int32_t i) const { return static_cast<TStreamRow*>(GetADataEntry(i)); }
    // Makes the row through the list's entry factory so it carries the list's unicode mode. It
    // stores the word in the list's own string form and returns the index from `Add`.
    int32_t AddWord(const std::u16string& w, int32_t freq) {
        auto* row = static_cast<TStreamRow*>(fEntriesClass(this, fOperatingInUnicode));
        row->word = row->NewEntryString(w);
        row->freq = freq;
        return Add(row);
    }
    std::vector<std::u16string> Words() const {
        std::vector<std::u16string> out;
        for (int32_t i = 0; i < Count(); ++i) out.push_back(Row(i)->Word());
        return out;
    }
    int32_t PredefinedSetColumnNumber() override { return kSetColumn; }
    // Counts `DoASort` calls without sorting anything, so tests can tell whether loading asked for
    // a re-sort.
    int sorts = 0;
    void DoASort(int32_t, int32_t, int32_t, bool) override { ++sorts; }
};

using TStreamListPtr = TCVListPtr<TStreamList>;

TStreamListPtr NewList(bool unicode, uint16_t code_page = 1252, list_type type = lt_word_list) {
    return CreateList<TStreamList>(unicode, code_page, type);
}

// A failed save is reported through `EXPECT_TRUE` with the list's `LastStreamError`, but the bytes
// written so far are still returned.
Bytes Saved(TCVBaseDataClass& list) {
    TMemoryStream stream;
    EXPECT_TRUE(list.SaveToStream(stream)) << UTF8Encode(list.LastStreamError);
    return rectest::StreamBytes(stream);
}

// Reads bytes into list; the stream position after the read in `position`.
bool Load(TCVBaseDataClass& list, const Bytes& bytes, int64_t* position = nullptr) {
    TMemoryStream stream;
    // Empty input skips the write, so the list reads from a zero-length stream.
    if (!bytes.empty()) stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    // `WriteBuffer` leaves the position at the end, so the stream is rewound before the list reads
    // it.
    stream.SetPosition(0);
    const bool ok = list.ReadFromStream(stream);
    if (position) *position = stream.Position();
    return ok;
}

// Loads the fixture from the directory given by the `CV_FIXTURES_DIR` definition.
Bytes Fixture() {
    const std::filesystem::path p =
        std::filesystem::path(CV_FIXTURES_DIR) / "result_lists" / "small_saved_list.bin";
    return testing_support::ReadFileBytes(p);
}

// Overwrites four bytes at `at` with `v` in host byte order. The hostile and version tests use it
// to patch counts and markers.
void PutInt32(Bytes& b, size_t at, int32_t v) { std::memcpy(b.data() + at, &v, 4); }
int32_t GetInt32(const Bytes& b, size_t at) { return static_cast<int32_t>(rectest::U32At(b, at)); }

// Places in the fixture (see make_small_saved_list.py).
constexpr size_t kFormulaCount = 0;
// A saved list starts with the 4-byte formula block and the 13-byte heading block, so the
// information block starts at 17. That is why `kInfoNotSaved` is 17 + 4 and `kInfoEntries` is 17 +
// 12.
constexpr size_t kHeadingCount = 13;
constexpr size_t kInfoNotSaved = 21;
constexpr size_t kInfoEntries = 29;
constexpr size_t kEndMarkerAt = 257;
constexpr size_t kFirstWordCount = 367;
constexpr size_t kFirstFontCount = 382;
constexpr size_t kFirstAnnotationCount = 425;
constexpr size_t kFirstJoinedCount = 430;
constexpr size_t kFixtureSize = 529;

// A list with all the parts a saved list holds.
void Fill(TStreamList& list, const std::vector<std::u16string>& words) {
    // Needs at least five words, because rows 0 to 4 are changed below. Headings, formula, stored
    // information and two sort levels are set before any rows are added.
    TGridHeaderList& headings = *list.GridHeadings();
    for (const char16_t* text : {u"N", u"Word", u"Freq."}) {
        TGrid_head32 h;
        h.heading = text;
        h.heading_visible = true;
        headings.AddOne(h);
    }
    list.ParseFormulaHandler()->Original_Strings.Add(u"\"Freq.\"*2");
    list.ParseFormulaHandler()->Translated_Strings.Add(u"[2]*2");
    TStoredListInfo& info = list.StoredListInfo->data;
    info.info_derives_from_filename = u"C:\\texts\\source.txt";
    info.matchlist_filename = u"match.txt";
    info.lifetimezaps = 4;
    info.has_affixes = true;
    info.OverSpillData.NodeSearchWordsCount = 9;
    info.OverSpillData.lemma_texts_checked = true;
    list.CVSortSettings.true_column_sort_nums[0] = 2;
    list.CVSortSettings.true_column_sort_nums[1] = 1;
    list.CVSortSettings.ascending_orders[1] = true;
    list.CVSortSettings.SortLevelsAvailable = second_sort;
    // Row i gets frequency 10 * (i + 1). For example, the third word (i = 2) gets 30, which the
    // round-trip test checks.
    for (size_t i = 0; i < words.size(); ++i) list.AddWord(words[i], static_cast<int32_t>(10 * (i + 1)));

    // Row 0: marked, a category and an extra font; rows 1 to 3 joined under it.
    TStreamRow* head = list.Row(0);
    head->EnsurePrivateObjExists().SetMarcacao(1);
    head->SetCategoryString(u"noun", kSetColumn);
    head->SetCategoryColour(0x123456, kSetColumn);
    TExtraFontRec font{};
    font.basics.switch_on_at_char = 2;
    font.basics.switch_off_at_char = 5;
    head->privateobj->ExtraFontList.AddOne(font);
    // Joins rows 1, 2 and 3 into the head row. After a load these come back as separate row
    // objects held only by the head's join list.
    for (int32_t i = 1; i <= 3; ++i) head->JoinFrom(list.Row(i));
    list.Row(4)->EnsurePrivateObjExists().SetDeleted(true);
    list.Row(4)->privateobj->SetMatched(true);
}

class ResultListStreamTest : public ::testing::Test {
protected:
    // Record definitions must be initialised before any list is built or read.
    static void SetUpTestSuite() { wdef_initialization(); }
};

// ---- round trips ----

struct ModeCase {
    const char* name;
    bool unicode;
    uint16_t code_page;
    std::vector<std::u16string> words;
};

class ResultListStreamModes : public ResultListStreamTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ResultListStreamModes, SavedListReadsBackAndSavesAgainByteIdentical) {
    const ModeCase& c = GetParam();
    auto list = NewList(c.unicode, c.code_page);
    Fill(*list, c.words);
    const Bytes first = Saved(*list);

    // Opening the reader in the opposite mode shows that the mode stored in the bytes replaces the
    // list's own.
    auto read = NewList(!c.unicode, c.code_page);  // the stored mode wins
    ASSERT_TRUE(Load(*read, first)) << UTF8Encode(read->LastStreamError);
    EXPECT_EQ(read->OperatingInUnicode(), c.unicode);
    EXPECT_EQ(read->Words(), c.words);
    EXPECT_EQ(read->Row(2)->freq, 30);
    EXPECT_EQ(read->GridHeadings()->Count(), 3);
    EXPECT_EQ(read->GridHeadings()->GetHeadingText(2), u"Freq.");
    ASSERT_EQ(read->ParseFormulaHandler()->Original_Strings.Count(), 1);
    EXPECT_EQ(read->ParseFormulaHandler()->Translated_Strings[0], u"[2]*2");
    const TStoredListInfo& info = read->StoredListInfo->data;
    // The saved information block carries version 21, whatever version the writing list started
    // with.
    EXPECT_EQ(info.version_number, 21);
    EXPECT_EQ(info.entries, static_cast<int32_t>(c.words.size()));
    EXPECT_EQ(info.info_derives_from_filename, u"C:\\texts\\source.txt");
    EXPECT_EQ(info.matchlist_filename, u"match.txt");
    EXPECT_EQ(info.lifetimezaps, 4);
    EXPECT_TRUE(info.has_affixes);
    EXPECT_EQ(info.OverSpillData.NodeSearchWordsCount, 9);
    EXPECT_TRUE(info.OverSpillData.lemma_texts_checked);
    EXPECT_EQ(read->CVSortSettings.true_column_sort_nums[0], 2);
    EXPECT_TRUE(read->CVSortSettings.ascending_orders[1]);
    EXPECT_EQ(read->CVSortSettings.SortLevelsAvailable, second_sort);
    // The stored settings say whether the order is known, so loading them calls no sort (`sorts`
    // stays 0).
    EXPECT_TRUE(read->CVSortSettings.knows_whether_alph_ascending);
    EXPECT_EQ(read->sorts, 0);

    TStreamRow* head = read->Row(0);
    EXPECT_EQ(read->MarcacoesExistentes, 1);
    EXPECT_TRUE(head->IsMarked());
    EXPECT_EQ(head->GetCategory(kSetColumn).s, u"noun");
    EXPECT_EQ(head->GetCategory(kSetColumn).background_colour, 0x123456);
    EXPECT_EQ(head->privateobj->ExtraFontList.GetAFontFrec(0).basics.switch_off_at_char, 5);
    EXPECT_TRUE(read->Row(4)->IsDeleted());
    EXPECT_TRUE(read->Row(4)->IsMatched());
    // Row 1 is still an ordinary list row, but it is flagged as joined into row 0.
    EXPECT_TRUE(read->Row(1)->JoinedElsewhere());

    // The joined rows are new rows that only the head's join list names.
    ASSERT_EQ(head->JoinCount(), 3);
    const std::vector<TCVBaseListObject*>& made = head->privateobj->join_rows_created_in_load;
    ASSERT_EQ(made.size(), 3u);
    for (int32_t j = 0; j < 3; ++j) {
        auto* joined = static_cast<TStreamRow*>(head->OwnJoinlist()->Item(j));
        EXPECT_EQ(joined, made[static_cast<size_t>(j)]);
        EXPECT_EQ(read->IndexOf(joined), -1);
        EXPECT_EQ(joined->Word(), c.words[static_cast<size_t>(j + 1)]);
        EXPECT_EQ(joined->Parent, read.get());
    }
    // `KeptRowCount` counts the list rows plus the three join copies made during the load.
    EXPECT_EQ(read->KeptRowCount(), read->Count() + 3);

    // Saving the loaded list must give exactly the first bytes.
    EXPECT_EQ(Saved(*read), first);
}

// One case keeps UTF-16 rows in mixed scripts. The other stores Cyrillic rows as 8-bit code page
// 1251, where case variants such as "cat" and "Cat" are left out.
INSTANTIATE_TEST_SUITE_P(Modes, ResultListStreamModes,
                         ::testing::Values(ModeCase{"Utf16", true, 1252, {u"ἀγάπη", u"cat", u"cats", u"Cat", u"мир"}},
                                           ModeCase{"Cp1251", false, 1251, {u"мир", u"миру", u"мира", u"дом", u"кот"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ResultListStreamTest, EightBitRowsStoreTheListsCodePageBytes) {
    auto list = NewList(false, 1251);
    list->AddWord(u"мир", 1);
    const Bytes bytes = Saved(*list);
    // The expected bytes follow `SaveToStream`'s order: the word's count and its code-page bytes,
    // then the frequency 1 as four bytes.
    const Bytes expected = {3, 0, 0, 0, 0xEC, 0xE8, 0xF0, 1, 0, 0, 0};
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), expected.begin(), expected.end()), bytes.end());
}

TEST_F(ResultListStreamTest, EmptyListWritesTheBlocksAndReadsBackEmpty) {
    auto list = NewList(true);
    const Bytes bytes = Saved(*list);
    // Formulas (4), headings (13), information (20 + 3 + 212), marker (4),
    // settings (104), the flag and the reserved byte.
    EXPECT_EQ(bytes.size(), 4u + 13 + 235 + 4 + 104 + 2);
    // The end marker sits right after the information block, at offset 17 + 235 = 252.
    EXPECT_EQ(GetInt32(bytes, 17 + 235), 6789);
    EXPECT_EQ(bytes[bytes.size() - 1], 0);
    auto read = NewList(true);
    // The old row must be dropped by the load, so reading replaces the contents rather than
    // appending to them.
    read->AddWord(u"old", 1);
    int64_t end = 0;
    ASSERT_TRUE(Load(*read, bytes, &end));
    EXPECT_EQ(read->Count(), 0);
    // The read must consume every byte, trailing flag and reserved byte included.
    EXPECT_EQ(end, static_cast<int64_t>(bytes.size()));
    EXPECT_TRUE(read->ListModified.Empty());
}

TEST_F(ResultListStreamTest, NoProcessPointersOrGapBytesAreStored) {
    auto list = NewList(true);
    list->CVSortSettings.mainsorts[0] = &TCVBaseDataClass::CompareWordLength;
    list->CVSortSettings.mainsorts_placeholder[0][3] = 0x77;
    list->CVSortSettings.privatesorts_placeholder[2][7] = 0x77;
    list->CVSortSettings.padding1[1] = 0x77;
    list->CVSortSettings.padding2 = 0x77;
    list->AddWord(u"a", 1);
    list->Row(0)->EnsurePrivateObjExists().fdetails.spare[3] = 0x77;
    list->Row(0)->privateobj->fdetails.join_created_in_load = true;
    const Bytes bytes = Saved(*list);
    // Each field set to 0x77 above is either not written or written as zero, so no 0x77 byte may
    // appear anywhere.
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 0x77), 0);
    // Settings start after the header (17), the information block (235) and the marker (4). The
    // two 24-byte spans checked below must stay zero.
    const size_t settings = 17 + 235 + 4;
    for (size_t k = 24; k < 48; ++k) EXPECT_EQ(bytes[settings + k], 0) << k;
    for (size_t k = 72; k < 96; ++k) EXPECT_EQ(bytes[settings + k], 0) << k;
}

TEST_F(ResultListStreamTest, RowsNotForSavingAreSkippedAndTheCountPatched) {
    auto list = NewList(true);
    for (const char16_t* w : {u"a", u"b", u"c", u"d"}) list->AddWord(w, 1);
    list->Row(1)->SetNotForSaving(true);
    list->Row(3)->SetNotForSaving(true);
    const Bytes bytes = Saved(*list);
    EXPECT_EQ(list->StoredListInfo->data.entries, 2);
    // The entry count is patched to 2 both in the list's stored information and in the bytes at
    // offset 17 + 12.
    EXPECT_EQ(GetInt32(bytes, 17 + 12), 2);
    auto read = NewList(true);
    ASSERT_TRUE(Load(*read, bytes));
    EXPECT_EQ(read->Words(), (std::vector<std::u16string>{u"a", u"c"}));
}

TEST_F(ResultListStreamTest, OldSettingsSortTheListUnlessDatabaseOrStatistics) {
    auto list = NewList(true);
    list->AddWord(u"b", 1);
    Bytes bytes = Saved(*list);
    // Offset 17 + 235 + 4 + 17 is the settings byte named in the comment. Clearing it makes the
    // bytes look like older settings that do not know the order.
    bytes[17 + 235 + 4 + 17] = 0;  // knows_whether_alph_ascending
    // With old settings a word list is sorted once on load, while database and statistics lists
    // are left unsorted.
    for (const auto& [type, sorts] : {std::pair{lt_word_list, 1}, std::pair{lt_KW_database_list, 0},
                                      std::pair{lt_statistics_list, 0}}) {
        auto read = NewList(true, 1252, type);
        ASSERT_TRUE(Load(*read, bytes));
        EXPECT_EQ(read->sorts, sorts) << static_cast<int>(type);
    }
}

TEST_F(ResultListStreamTest, EndMarkerIsReadFromVersionTenOn) {
    auto list = NewList(true);
    const Bytes bytes = Saved(*list);
    const size_t marker = 17 + 235;
    Bytes v9 = bytes;
    // Version 9 files have no end marker, so the four marker bytes are cut out after the version
    // number is set to 9.
    PutInt32(v9, 17, 9);
    v9.erase(v9.begin() + static_cast<std::ptrdiff_t>(marker), v9.begin() + static_cast<std::ptrdiff_t>(marker + 4));
    auto read = NewList(true);
    EXPECT_TRUE(Load(*read, v9)) << UTF8Encode(read->LastStreamError);

    Bytes wrong = bytes;
    PutInt32(wrong, 17, 10);
    PutInt32(wrong, marker, 6788);
    int64_t end = 0;
    // From version 10 the marker is checked. A wrong value 6788 stops the read right after the
    // marker, and the error text quotes the value read.
    EXPECT_FALSE(Load(*read, wrong, &end));
    EXPECT_EQ(end, static_cast<int64_t>(marker + 4));  // nothing read after the marker
    EXPECT_NE(read->LastStreamError.find(u"6788"), std::u16string::npos);
}

TEST_F(ResultListStreamTest, RowStringsLongerThanTheReaderTakesAreNotWritten) {
    auto list = NewList(true);
    // 50001 characters is above the row string length the reader accepts. The hostile `WordLength`
    // case shows the same limit refused on reading.
    list->AddWord(std::u16string(50001, u'x'), 1);
    TMemoryStream stream;
    EXPECT_FALSE(list->SaveToStream(stream));
    EXPECT_FALSE(list->LastStreamError.empty());
}

// ---- the hand-made fixture ----

TEST_F(ResultListStreamTest, FixtureOfEveryPrivateFormReads) {
    const Bytes bytes = Fixture();
    ASSERT_EQ(bytes.size(), kFixtureSize);
    // The list is opened in 8-bit mode, but the fixture's stored unicode mode wins, as the next
    // checks show.
    auto list = NewList(false);
    int64_t end = 0;
    ASSERT_TRUE(Load(*list, bytes, &end)) << UTF8Encode(list->LastStreamError);
    EXPECT_EQ(end, static_cast<int64_t>(kFixtureSize));
    EXPECT_TRUE(list->OperatingInUnicode());
    EXPECT_EQ(list->Words(), (std::vector<std::u16string>{u"cat", u"dog", u"emu"}));
    EXPECT_EQ(list->StoredListInfo->data.info_derives_from_filename, u"a.txt");
    EXPECT_EQ(list->StoredListInfo->data.OverSpillData.NodeSearchWordsCount, 7);
    // Only "cat" is marked, so the list's mark count comes back as 1.
    EXPECT_EQ(list->MarcacoesExistentes, 1);

    TStreamRow* cat = list->Row(0);  // current form
    EXPECT_TRUE(cat->IsMarked());
    EXPECT_TRUE(cat->IsMatched());
    ASSERT_EQ(cat->JoinCount(), 1);
    EXPECT_EQ(static_cast<TStreamRow*>(cat->OwnJoinlist()->Item(0))->Word(), u"cats");

    TStreamRow* dog = list->Row(1);  // marker 'A': the category text itself
    EXPECT_EQ(dog->GetCategory(kSetColumn).s, u"A");
    EXPECT_TRUE(dog->IsDeleted());
    EXPECT_TRUE(dog->IsMatched());
    EXPECT_EQ(dog->PrivateDetails().version, 0);

    TStreamRow* emu = list->Row(2);  // marker 254, version 2: short details and a counted category
    EXPECT_EQ(emu->PrivateDetails().version, 2);
    EXPECT_EQ(emu->GetCategory(kSetColumn).s, u"noun");
    EXPECT_FALSE(emu->IsMatched());

    // Saved again in the current form, it reads back the same.
    const Bytes resaved = Saved(*list);
    auto again = NewList(true);
    ASSERT_TRUE(Load(*again, resaved));
    EXPECT_EQ(again->Words(), list->Words());
    EXPECT_EQ(again->Row(1)->GetCategory(kSetColumn).s, u"A");
    EXPECT_EQ(Saved(*again), resaved);
}

TEST_F(ResultListStreamTest, EveryTruncatedFixtureFailsCleanly) {
    const Bytes bytes = Fixture();
    ASSERT_EQ(bytes.size(), kFixtureSize);
    const std::vector<std::u16string> words = {u"cat", u"dog", u"emu"};
    // Every prefix, from 0 bytes up to one byte short of the full 529, must fail. Whatever rows
    // were read before the cut must still match the start of the full word list.
    for (size_t n = 0; n < bytes.size(); ++n) {
        SCOPED_TRACE(n);
        auto list = NewList(true);
        const Bytes cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
        ASSERT_FALSE(Load(*list, cut));
        EXPECT_FALSE(list->LastStreamError.empty());
        // Only whole rows stay, in order, and each keeps what belongs to it.
        const std::vector<std::u16string> got = list->Words();
        ASSERT_LT(got.size(), words.size());
        for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], words[i]);
        if (!got.empty()) {
            // "cat" is the first row, so whenever it survives it keeps its one joined row
            // ("cats").
            EXPECT_EQ(list->Row(0)->JoinCount(), 1);
        }
        const int32_t joined = got.empty() ? 0 : 1;
        // The one join copy is counted in `KeptRowCount` only once "cat" has been read.
        EXPECT_EQ(list->KeptRowCount(), list->Count() + joined);
        EXPECT_EQ(list->MarcacoesExistentes, got.empty() ? 0 : 1);
    }
}

// One overwrite of the fixture: the byte offset `at` and the int32 `value` written there.
struct HostileCase {
    const char* name;
    size_t at;
    int32_t value;
};

class ResultListStreamHostile : public ResultListStreamTest, public ::testing::WithParamInterface<HostileCase> {};

// Each case writes one out-of-range count into an otherwise complete fixture. The load must fail
// and leave neither list rows nor kept join rows behind.
TEST_P(ResultListStreamHostile, CountIsRefusedBeforeAnythingIsMade) {
    const HostileCase& c = GetParam();
    Bytes bytes = Fixture();
    ASSERT_EQ(bytes.size(), kFixtureSize);
    PutInt32(bytes, c.at, c.value);
    auto list = NewList(true);
    EXPECT_FALSE(Load(*list, bytes));
    EXPECT_FALSE(list->LastStreamError.empty());
    EXPECT_EQ(list->Count(), 0);
    EXPECT_EQ(list->KeptRowCount(), 0);
}

// Counts are pushed past their limits: huge values, negative values, a not-saved count larger than
// the fixture's three rows, a word length of 50001, and an end marker of 0.
INSTANTIATE_TEST_SUITE_P(
    Counts, ResultListStreamHostile,
    ::testing::Values(HostileCase{"Formulas", kFormulaCount, 0x7FFFFFFF}, HostileCase{"Headings", kHeadingCount, 0x40000000},
                      HostileCase{"NegativeHeadings", kHeadingCount, -5},
                      HostileCase{"Entries", kInfoEntries, 0x7FFFFFFF}, HostileCase{"NegativeEntries", kInfoEntries, -1},
                      HostileCase{"NotSavedAboveEntries", kInfoNotSaved, 4},
                      HostileCase{"NegativeNotSaved", kInfoNotSaved, -0x7FFFFFFF},
                      HostileCase{"WordLength", kFirstWordCount, 50001}, HostileCase{"NegativeWord", kFirstWordCount, -3},
                      HostileCase{"Fonts", kFirstFontCount, 0x10000000},
                      HostileCase{"Annotations", kFirstAnnotationCount, 0x7FFFFFF0},
                      HostileCase{"Joined", kFirstJoinedCount, 0x7FFFFFFF}, HostileCase{"NegativeJoined", kFirstJoinedCount, -1},
                      HostileCase{"EndMarker", kEndMarkerAt, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
