/*
 * Tests DoASort and the sort-settings operations of TCVBaseDataClass through TKeyList, whose
 * TKeyRows carry three integer keys, a word and a creation id. TKeyList's Set1Sort binds its own
 * comparers per column, the key and word comparers count their calls, and the key comparers check
 * that compare_ID_with and compare_ID_base name the rows compared; setting keyed makes levels use
 * keys from GetSortKey instead. Results are checked against Reference, a std::stable_sort of the
 * same keys, through Project, which keeps only the sorted levels' keys since rows equal there may
 * come in any order. The fixture gives each test a fresh list and resets AYieldProcessProc after
 * it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "corpus/results/GridHeadingsU.h"
#include "corpus/results/work_CV_base.h"
#include "corpus/results/work_CV_base_entry.h"
#include "platform/vcl/StringLists.h"
#include "platform/win/Locale.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/lists/Useful_Classes.h"
#include "runtime/records/wdef.h"

using namespace cv;

namespace {

// A row with three integer keys and a word.
class TKeyRow : public TCVBaseListObject {
public:
    using TCVBaseListObject::TCVBaseListObject;
    // Columns 1 to 3 read key[0] to key[2], both through the comparers and through GetSortKey.
    std::array<int32_t, 3> key{};
    std::u16string word;
    int32_t id = 0;  // the order of creation
    int32_t WordFrequency() override { return key[0]; }
    std::u16string MainWordOnly(bool) override { return word; }
};

using TKeys = std::array<int32_t, 3>;

// Columns 1 .. 3: key 0 .. 2, compared through the comparers; column 4: the
// word, through the list's locale comparison; with `keyed` the levels are
// keyed ahead (numbers and collated text) instead.
class TKeyList : public TCVBaseDataClass {
public:
    TKeyList()
        : TCVBaseDataClass(nullptr, EntriesClassOf<TKeyRow>, grid_alph_order, lt_word_list, true, 1252, 0x0409,
                           1) {}

    TKeyRow* Row(int32_t i) const { return static_cast<TKeyRow*>(GetADataEntry(i)); }
    void AddRow(TKeys k, std::u16string word = {}) {
        auto* row = static_cast<TKeyRow*>(EntriesClass()(this, true));
        row->key = k;
        row->word = std::move(word);
        // Count is taken before Add, so ids run 0, 1, 2 and so on in insertion order; the tests
        // later check that a sort only permutes them.
        row->id = Count();
        Add(row);
    }
    std::vector<TKeys> Keys() const {
        std::vector<TKeys> out;
        for (int32_t i = 0; i < Count(); ++i) out.push_back(Row(i)->key);
        return out;
    }
    std::vector<std::u16string> Words() const {
        std::vector<std::u16string> out;
        for (int32_t i = 0; i < Count(); ++i) out.push_back(Row(i)->word);
        return out;
    }
    std::vector<int32_t> Ids() const {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < Count(); ++i) out.push_back(Row(i)->id);
        return out;
    }

    int32_t Key0(TCVBaseListObject* a, TCVBaseListObject* b) { return Cmp(a, b, 0); }
    int32_t Key1(TCVBaseListObject* a, TCVBaseListObject* b) { return Cmp(a, b, 1); }
    int32_t Key2(TCVBaseListObject* a, TCVBaseListObject* b) { return Cmp(a, b, 2); }
    int32_t Word(TCVBaseListObject* a, TCVBaseListObject* b) {
        // Counted in calls[3] so the keyed tests can show the word comparer never ran.
        ++calls[3];
        return comparefunct(fLCID, static_cast<TKeyRow*>(a)->word.c_str(), static_cast<TKeyRow*>(b)->word.c_str());
    }
    // Throws on the first comparison it is given, to test a sort that fails partway.
    int32_t Throws(TCVBaseListObject*, TCVBaseListObject*) { throw Exception(u"comparer failed"); }

    // Maps columns 1 to 4 to the member comparers; any other column gives nullptr. Tests use it
    // both to bind levels and as the expected value after rebinding.
    static TCVBaseListSortCompare ComparerOf(int32_t column) {
        switch (column) {
            case 1: return static_cast<TCVBaseListSortCompare>(&TKeyList::Key0);
            case 2: return static_cast<TCVBaseListSortCompare>(&TKeyList::Key1);
            case 3: return static_cast<TCVBaseListSortCompare>(&TKeyList::Key2);
            case 4: return static_cast<TCVBaseListSortCompare>(&TKeyList::Word);
            default: return nullptr;
        }
    }

    int set1sort_calls = 0;
    // The base Set1Sort runs first, then for levels up to third_sort its comparer is replaced with
    // this list's own, so sorts on those levels use the counted comparers unless a test overwrites
    // them.
    void Set1Sort(TSortLevel level, int16_t column) override {
        ++set1sort_calls;
        TCVBaseDataClass::Set1Sort(level, column);
        if (level <= third_sort) CVSortSettings.mainsorts[level] = ComparerOf(column);
    }

    bool keyed = false;
    uint32_t word_flags = 0;  // of the keyed word level
    bool ties_by_word = false;
    uint32_t SortKeyCompareFlags(TSortLevel) override { return word_flags; }
    bool SortTiesByWord() override { return ties_by_word; }
    // Unkeyed, each level uses its comparer; keyed, column 4 becomes collated text and every other
    // column a number.
    TSortKeyKind SortKeyKind(TSortLevel level) override {
        if (!keyed) return sk_comparer;
        return CVSortSettings.true_column_sort_nums[level] == 4 ? sk_collated_text : sk_number;
    }
    void GetSortKey(TSortLevel level, TCVBaseListObject* row, TSortKey& key) override {
        auto* r = static_cast<TKeyRow*>(row);
        // column is 1-based, so column 2 reads key[1]; column 4 fills text instead of a number.
        const int32_t column = CVSortSettings.true_column_sort_nums[level];
        if (column == 4)
            key.text = r->word;
        else
            key.number = r->key[static_cast<size_t>(column - 1)];
    }

    std::vector<std::u16string> messages;
    std::vector<int32_t> percents;
    // Progress messages and percents are collected for the large-sort test; ShowProgressPercent
    // always returns true.
    void ShowProgressMessage(const std::u16string& text) override { messages.push_back(text); }
    bool ShowProgressPercent(int32_t percent) override {
        percents.push_back(percent);
        return true;
    }
    int prepare_calls = 0, done_calls = 0;
    void PrepareSortLevels() override { ++prepare_calls; }
    void SortDone() override { ++done_calls; }

    // calls[0] to calls[2] count Key0 to Key2, and calls[3] counts Word.
    std::array<int64_t, 4> calls{};

private:
    int32_t Cmp(TCVBaseListObject* a, TCVBaseListObject* b, size_t k) {
        ++calls[k];
        // The indexes handed with the call name these very rows.
        EXPECT_EQ(GetADataEntry(compare_ID_with), a);
        EXPECT_EQ(GetADataEntry(compare_ID_base), b);
        // The result is CompareLongints on key k alone; the checks above rely on compare_ID_with
        // and compare_ID_base being set for each call.
        return CompareLongints(static_cast<TKeyRow*>(a)->key[k], static_cast<TKeyRow*>(b)->key[k]);
    }
};

using TKeyListPtr = TCVListPtr<TKeyList>;

class ResultListSortTest : public ::testing::Test {
protected:
    // wdef_initialization runs once for the whole suite, before its first test.
    static void SetUpTestSuite() { wdef_initialization(); }
    void SetUp() override { list = CreateList<TKeyList>(); }
    // Reset after each test so a yield procedure installed by one test never runs in another.
    void TearDown() override { AYieldProcessProc = {}; }

    // n rows with keys in small ranges (many ties).
    void Fill(int n, uint32_t seed = 7) {
        // Fixed seed: the same n and seed always give the same rows; with ranges of 4, 3 and 5
        // values there are 60 key triples, so 3000 rows repeat each about 50 times.
        std::mt19937 gen(seed);
        for (int i = 0; i < n; ++i)
            list->AddRow({static_cast<int32_t>(gen() % 4), static_cast<int32_t>(gen() % 3),
                          static_cast<int32_t>(gen() % 5)});
    }
    // Levels 0 .. columns.size() - 1 on the given columns and directions.
    void Levels(const std::vector<int16_t>& columns, const std::vector<bool>& ascending) {
        // columns and ascending must be the same length; level l gets columns[l] and its
        // direction.
        for (size_t l = 0; l < columns.size(); ++l) {
            list->Set1Sort(static_cast<TSortLevel>(l), columns[l]);
            list->SetSortLevelAscending(static_cast<int32_t>(l), ascending[l]);
        }
    }

    TKeyListPtr list;
};

// The reference order: a stable sort of the keys on the levels' key indexes.
std::vector<TKeys> Reference(std::vector<TKeys> keys, const std::vector<size_t>& index,
                             const std::vector<bool>& ascending) {
    // The first level whose keys differ decides, in that level's direction; rows equal on every
    // level compare false, so stable_sort keeps them in input order.
    std::stable_sort(keys.begin(), keys.end(), [&](const TKeys& a, const TKeys& b) {
        for (size_t l = 0; l < index.size(); ++l) {
            const int32_t x = a[index[l]], y = b[index[l]];
            if (x != y) return ascending[l] ? x < y : x > y;
        }
        return false;
    });
    return keys;
}

// The keys of the sorted levels only (other keys of equal rows may come in
// any order).
std::vector<std::vector<int32_t>> Project(const std::vector<TKeys>& keys, const std::vector<size_t>& index) {
    std::vector<std::vector<int32_t>> out;
    for (const TKeys& k : keys) {
        // Only the keys at the sorted levels' indexes are kept, in level order.
        std::vector<int32_t>& v = out.emplace_back();
        for (size_t i : index) v.push_back(k[i]);
    }
    return out;
}

struct LevelCase {
    // columns are 1-based; the test converts each to the key index column - 1.
    std::vector<int16_t> columns;
    std::vector<bool> ascending;
};

TEST_F(ResultListSortTest, OneTwoAndThreeLevelsInEachDirectionMatchTheReference) {
    const std::vector<LevelCase> cases = {
        {{1}, {true}},
        {{1}, {false}},
        {{2, 1}, {true, true}},
        {{2, 1}, {false, true}},
        {{1, 3}, {true, false}},
        {{1, 2, 3}, {true, true, true}},
        {{1, 2, 3}, {false, false, false}},
        {{3, 1, 2}, {true, false, true}},
        {{2, 3, 1}, {false, true, false}},
    };
    // Every case runs once through the comparers and once through keyed levels.
    for (const bool keyed : {false, true}) {
        for (const LevelCase& c : cases) {
            // A fresh list per case, so counters and settings from the previous case never carry
            // over.
            list = CreateList<TKeyList>();
            list->keyed = keyed;
            // The seed depends on the level count and the first column, so columns {2, 1} give 21.
            Fill(3000, static_cast<uint32_t>(c.columns.size() * 10 + c.columns[0]));
            std::vector<size_t> index;
            for (int16_t col : c.columns) index.push_back(static_cast<size_t>(col - 1));
            // The reference is taken from the insertion order, before the list is sorted.
            const auto expected = Reference(list->Keys(), index, c.ascending);
            Levels(c.columns, c.ascending);
            // The first argument -1 names no column, the range covers every row and false records
            // no undo.
            list->DoASort(-1, 0, list->Count() - 1, false);
            SCOPED_TRACE(testing::Message() << "keyed " << keyed << " levels " << c.columns.size() << " first column "
                                            << c.columns[0] << " first ascending " << c.ascending[0]);
            EXPECT_EQ(Project(list->Keys(), index), Project(expected, index));
            // Every row is still there once.
            auto ids = list->Ids();
            std::sort(ids.begin(), ids.end());
            // After sorting, the ids are exactly 0 to Count - 1, so no row was lost or duplicated.
            for (int32_t i = 0; i < list->Count(); ++i) ASSERT_EQ(ids[static_cast<size_t>(i)], i);
            EXPECT_TRUE(list->ListModified.Contains(mod_sorting));
        }
    }
}

TEST_F(ResultListSortTest, AThirdLevelNeverMovesRowsAcrossTheMainLevelsRuns) {
    // Key 1 is all equal: the third level orders each run of key 0 on its own.
    for (int i = 0; i < 400; ++i) list->AddRow({i % 3, 0, (i * 7919) % 101});
    // Key 0 cycles 0, 1, 2, key 1 is always 0 and key 2 is (i * 7919) mod 101; the main level runs
    // descending.
    Levels({1, 2, 3}, {false, true, true});
    list->DoASort(-1, 0, list->Count() - 1, false);
    // Reference on the already sorted keys returns them unchanged only if they are in order;
    // comparing whole triples is enough because rows equal on all keys look the same.
    EXPECT_EQ(list->Keys(), Reference(list->Keys(), {0, 1, 2}, {false, true, true}));
}

TEST_F(ResultListSortTest, ALevelOnTheColumnOfTheLevelAboveIsSkipped) {
    Fill(500);
    list->Set1Sort(main_sort, 1);
    list->Set1Sort(second_sort, 2);
    list->Set1Sort(third_sort, 3);
    for (int32_t l = 0; l < 3; ++l) list->SetSortLevelAscending(l, true);
    // The second level names the main level's column (with another comparer).
    list->CVSortSettings.true_column_sort_nums[second_sort] = 1;
    // The expected order uses key 0 then key 2, the main and third levels.
    const auto expected = Reference(list->Keys(), {0, 2}, {true, true});
    list->DoASort(-1, 0, list->Count() - 1, false);
    EXPECT_EQ(Project(list->Keys(), {0, 2}), Project(expected, {0, 2}));
    EXPECT_EQ(list->calls[1], 0);
}

TEST_F(ResultListSortTest, ALevelWithoutAComparerEndsTheLevels) {
    Fill(500);
    Levels({1, 2, 3}, {true, true, true});
    // With no comparer at the second level the levels end there: key 0 is sorted and the third
    // level's comparer is never called.
    list->CVSortSettings.mainsorts[second_sort] = nullptr;
    list->DoASort(-1, 0, list->Count() - 1, false);
    const auto keys = list->Keys();
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end(), [](const TKeys& a, const TKeys& b) { return a[0] < b[0]; }));
    EXPECT_EQ(list->calls[2], 0);  // the third level did not run

    // Without a main comparer nothing moves.
    auto other = CreateList<TKeyList>();
    // Keys 50 down to 1; with no main comparer the first row still holds 50 and the last 1.
    for (int i = 0; i < 50; ++i) other->AddRow({50 - i, 0, 0});
    other->Set1Sort(main_sort, 1);
    other->CVSortSettings.mainsorts[main_sort] = nullptr;
    other->DoASort(-1, 0, other->Count() - 1, false);
    EXPECT_EQ(other->Row(0)->key[0], 50);
    EXPECT_EQ(other->Row(49)->key[0], 1);
}

TEST_F(ResultListSortTest, SortLevelsAvailableBoundsTheLevels) {
    Fill(500);
    Levels({1, 2, 3}, {true, true, true});
    // Only the main level is available, so the second and third comparers are never called.
    list->SetSortLevelsAvailable(main_sort);
    list->DoASort(-1, 0, list->Count() - 1, false);
    EXPECT_EQ(list->calls[1] + list->calls[2], 0);
    // A stored value past the third level counts as the third.
    list->SetSortLevelsAvailable(static_cast<TSortLevel>(9));
    list->DoASort(-1, 0, list->Count() - 1, false);
    EXPECT_EQ(list->Keys(), Reference(list->Keys(), {0, 1, 2}, {true, true, true}));
}

// The main level's column is 1, but marked private it uses the private comparer, Key2, so the rows
// end sorted by key 2.
TEST_F(ResultListSortTest, PrivateComparersServeLevelsMarkedPrivate) {
    Fill(300);
    list->Set1Sort(main_sort, 1);
    list->CVSortSettings.mainsorts[main_sort] = nullptr;
    list->CVSortSettings.privatesorts[main_sort] = TKeyList::ComparerOf(3);
    list->CVSortSettings.SortIsPrivate[main_sort] = true;
    list->SetSortLevelAscending(main_sort, true);
    list->DoASort(-1, 0, list->Count() - 1, false);
    EXPECT_EQ(Project(list->Keys(), {2}), Project(Reference(list->Keys(), {2}, {true}), {2}));
}

TEST_F(ResultListSortTest, TheRangeIsClampedAndRowsOutsideItStay) {
    // Keys 10 down to 1 with ids 0 to 9; sorting rows 3 to 6, which hold keys 7, 6, 5 and 4,
    // reverses just those ids to 6, 5, 4, 3.
    for (int i = 0; i < 10; ++i) list->AddRow({10 - i, 0, 0});
    Levels({1}, {true});
    list->DoASort(-1, 3, 6, false);
    const std::vector<int32_t> ids = list->Ids();
    EXPECT_EQ(ids, (std::vector<int32_t>{0, 1, 2, 6, 5, 4, 3, 7, 8, 9}));
    EXPECT_EQ(list->fSort_start, 3);
    EXPECT_EQ(list->fSort_Finish, 6);

    // -5 to 100 is clamped to 0 to 9, the whole list, which then ends with key i + 1 at row i.
    list->DoASort(-1, -5, 100, false);
    EXPECT_EQ(list->fSort_start, 0);
    EXPECT_EQ(list->fSort_Finish, 9);
    for (int32_t i = 0; i < 10; ++i) EXPECT_EQ(list->Row(i)->key[0], i + 1);
}

TEST_F(ResultListSortTest, OneRowOrAnInvertedRangeSortsNothing) {
    for (int i = 0; i < 5; ++i) list->AddRow({5 - i, 0, 0});
    Levels({1}, {true});
    // A single row, an inverted range and a range past the five rows each leave the order alone
    // and add no mod_sorting.
    for (auto [first, last] : {std::pair{2, 2}, std::pair{4, 1}, std::pair{7, 9}}) {
        list->ListModified = {};
        list->DoASort(-1, first, last, false);
        EXPECT_FALSE(list->ListModified.Contains(mod_sorting)) << first << ".." << last;
        EXPECT_EQ(list->Row(0)->key[0], 5);
    }
    auto empty = CreateList<TKeyList>();
    empty->Set1Sort(main_sort, 1);
    empty->DoASort(-1, 0, -1, true);
    EXPECT_FALSE(empty->ListModified.Contains(mod_sorting));
}

TEST_F(ResultListSortTest, ABusyListIsNotSortedAndNothingIsRecorded) {
    for (int i = 0; i < 20; ++i) list->AddRow({20 - i, 0, 0});
    Levels({1}, {true});
    // While busy, DoASort changes no row, records no undo and never calls SortDone.
    list->SetListBusy(true);
    list->DoASort(2, 0, list->Count() - 1, true);
    EXPECT_EQ(list->Row(0)->key[0], 20);
    EXPECT_FALSE(list->CanUnDo());
    EXPECT_EQ(list->done_calls, 0);
    list->SetListBusy(false);

    // A sort asked for from the yield procedure while a sort runs.
    struct Ctx {
        TKeyList* list;
        int nested = 0;
        bool was_busy = true;
    } ctx{list.get()};
    // was_busy starts true and is ANDed at every yield, so it stays true only if the list was busy
    // each time; nested counts the yields.
    AYieldProcessProc.data = &ctx;
    AYieldProcessProc.code = [](void* d) {
        auto* c = static_cast<Ctx*>(d);
        c->was_busy = c->was_busy && c->list->ListBusy();
        // Only the first yield asks for a nested sort, with undo, while the outer sort runs;
        // afterwards no undo action exists although the nested call asked for one.
        if (c->nested++ == 0) c->list->DoASort(-1, 0, c->list->Count() - 1, true);
    };
    list->DoASort(-1, 0, list->Count() - 1, false);
    AYieldProcessProc = {};
    EXPECT_TRUE(ctx.was_busy);
    EXPECT_GT(ctx.nested, 0);
    EXPECT_FALSE(list->CanUnDo());
    EXPECT_FALSE(list->ListBusy());
    // The outer sort still completes: keys 1 to 20 in order.
    for (int32_t i = 0; i < list->Count(); ++i) EXPECT_EQ(list->Row(i)->key[0], i + 1);
}

TEST_F(ResultListSortTest, AFailingComparerLeavesTheRowsAndFreesTheList) {
    for (int i = 0; i < 20; ++i) list->AddRow({20 - i, 0, 0});
    list->Set1Sort(main_sort, 1);
    list->CVSortSettings.mainsorts[main_sort] = static_cast<TCVBaseListSortCompare>(&TKeyList::Throws);
    // The exception leaves DoASort, the busy flag is cleared and row 0 still holds key 20.
    EXPECT_THROW(list->DoASort(-1, 0, list->Count() - 1, false), Exception);
    EXPECT_FALSE(list->ListBusy());
    EXPECT_EQ(list->Row(0)->key[0], 20);
}

TEST_F(ResultListSortTest, TheUndoRecordHoldsBothSettingsAndTheRange) {
    for (int i = 0; i < 20; ++i) list->AddRow({i % 4, i % 3, 0});
    Levels({1}, {true});
    list->DoASort(-1, 0, list->Count() - 1, false);  // no record
    EXPECT_FALSE(list->CanUnDo());
    // A snapshot before the levels change, to compare with the record's oldsettings.
    const TSortSettings before = list->LastCVSortSettings;
    Levels({2, 1}, {false, true});
    list->DoASort(-1, 2, 50, true);
    ASSERT_TRUE(list->CanUnDo());
    TUndoActionHolder* holder = list->UndoList->Actions().Item(0);
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->action, a_sorting);
    EXPECT_TRUE(holder->must_free_p);
    ASSERT_NE(holder->SortInfo(), nullptr);
    const TWorkBaseSortInfoRec& rec = holder->SortInfo()->data;
    EXPECT_EQ(rec.start, 2);
    EXPECT_EQ(rec.finish, 50);  // as asked, before clamping
    // The stored bytes and the main comparer pointer are checked separately.
    EXPECT_EQ(std::memcmp(&rec.oldsettings.stored(), &before.stored(), sizeof(TSortSettingsStored)), 0);
    EXPECT_EQ(rec.oldsettings.mainsorts[0], before.mainsorts[0]);
    EXPECT_EQ(rec.newsettings.true_column_sort_nums[0], 2);
    EXPECT_FALSE(rec.newsettings.ascending_orders[0]);
    // After the recorded sort, LastCVSortSettings holds the same stored settings as
    // CVSortSettings.
    EXPECT_EQ(std::memcmp(&list->LastCVSortSettings.stored(), &list->CVSortSettings.stored(),
                          sizeof(TSortSettingsStored)),
              0);
    // A second recorded sort comes first.
    list->DoASort(-1, 0, 5, true);
    ASSERT_EQ(list->UndoList->Actions().Count(), 2);
    EXPECT_EQ(list->UndoList->Actions().Item(0)->SortInfo()->data.finish, 5);
}

TEST_F(ResultListSortTest, AlphabeticalAscendingOnlyForAWholeAscendingAlphabeticalSort) {
    for (int i = 0; i < 10; ++i) list->AddRow({10 - i, 0, 0});
    struct Case {
        bool alphabetical;
        bool ascending;
        int32_t first, last;
        bool expected;
    };
    // Only an alphabetical, ascending sort over the whole list sets sort_is_alph_ascending; -3 to
    // 40 counts as whole, while 1 to 9 and 0 to 8 each miss a row.
    for (const Case c : {Case{true, true, 0, 9, true}, Case{true, true, -3, 40, true}, Case{true, true, 1, 9, false},
                         Case{true, true, 0, 8, false}, Case{true, false, 0, 9, false},
                         Case{false, true, 0, 9, false}}) {
        Levels({1}, {c.ascending});
        list->SetSortAlphabetical(0, c.alphabetical);
        list->DoASort(-1, c.first, c.last, false);
        EXPECT_EQ(static_cast<bool>(list->CVSortSettings.sort_is_alph_ascending), c.expected)
            << c.alphabetical << c.ascending << c.first << ".." << c.last;
        // In every case the sort leaves knows_whether_alph_ascending set.
        EXPECT_TRUE(list->CVSortSettings.knows_whether_alph_ascending);
    }
}

TEST_F(ResultListSortTest, TheHooksAndTheHeadingListHearOfTheSort) {
    for (int i = 0; i < 10; ++i) list->AddRow({10 - i, 0, 0});
    Levels({1}, {false});
    // The first argument 3 becomes true_current_sort_column, and PrepareSortLevels and SortDone
    // each run once.
    list->DoASort(3, 0, 9, false);
    EXPECT_EQ(list->prepare_calls, 1);
    EXPECT_EQ(list->done_calls, 1);
    EXPECT_EQ(list->true_current_sort_column, 3);
    list->DoASort(-1, 0, 9, false);
    EXPECT_EQ(list->true_current_sort_column, 3);  // -1 names no column
}

TEST_F(ResultListSortTest, LargeRangesReportTheirLevelsAndProgress) {
    // 6000 rows on three levels report one "Sort : n" message per level.
    Fill(6000);
    Levels({1, 2, 3}, {true, true, true});
    list->DoASort(-1, 0, list->Count() - 1, false);
    EXPECT_EQ(list->messages, (std::vector<std::u16string>{u"Sort : 1", u"Sort : 2", u"Sort : 3"}));
    for (int32_t p : list->percents) {
        EXPECT_GE(p, 0);
        EXPECT_LE(p, 100);
    }
    list->messages.clear();
    // A range of 4001 rows reports no level messages.
    list->DoASort(-1, 0, 4000, false);
    EXPECT_TRUE(list->messages.empty());
}

TEST_F(ResultListSortTest, CollatedKeysOrderWordsAsTheLocaleComparison) {
    // Mixed case, accents, a hyphen, an empty word and a duplicate "apple".
    const std::vector<std::u16string> words = {u"zebra", u"Zebra", u"\u00e9clair", u"eclair", u"apple",
                                               u"Apple", u"co-op", u"coop", u"", u"\u00c5ngstr\u00f6m",
                                               u"angst", u"b", u"B", u"apple"};
    for (const bool keyed : {false, true}) {
        list = CreateList<TKeyList>();
        list->keyed = keyed;
        for (size_t i = 0; i < words.size(); ++i) list->AddRow({0, 0, 0}, words[i]);
        Levels({4}, {true});
        list->DoASort(-1, 0, list->Count() - 1, false);
        // Adjacent words must never be out of order under ComparePWidechar.
        for (int32_t i = 1; i < list->Count(); ++i)
            EXPECT_LE(ComparePWidechar(0x0409, list->Row(i - 1)->word.c_str(), list->Row(i)->word.c_str()), 0)
                << "keyed " << keyed << " at " << i;
        if (keyed) {
            EXPECT_EQ(list->calls[3], 0);  // the keys replaced the comparer
        }
    }
}

TEST_F(ResultListSortTest, AWordLevelIgnoringCaseLeavesSpellingsThatDifferInCaseToTheNextLevel) {
    // The keyed word level, then key 0.
    const std::vector<std::pair<std::u16string, int32_t>> rows = {
        {u"jury", 2}, {u"Zebra", 0}, {u"JURY", 3}, {u"apple", 9}, {u"Jury", 1}};
    // Each case pairs the keyed word level's compare flags with the expected word order.
    struct TCase {
        uint32_t flags;
        std::vector<std::u16string> expected;
    };
    // With NORM_IGNORECASE the three spellings of jury tie on the word level and key 0 orders
    // them: Jury (1), jury (2), JURY (3); with flags 0 the word level alone orders them, against
    // keys 2, 1, 3.
    const TCase cases[] = {
        {NORM_IGNORECASE, {u"apple", u"Jury", u"jury", u"JURY", u"Zebra"}},
        // Case significant: the spellings stay apart, small letters first.
        {0, {u"apple", u"jury", u"Jury", u"JURY", u"Zebra"}},
    };
    for (const TCase& c : cases) {
        list = CreateList<TKeyList>();
        list->keyed = true;
        list->word_flags = c.flags;
        for (const auto& [word, k] : rows) list->AddRow({k, 0, 0}, word);
        Levels({4, 1}, {true, true});
        list->DoASort(-1, 0, list->Count() - 1, false);
        EXPECT_EQ(list->Words(), c.expected) << "flags " << c.flags;
    }
}

TEST_F(ResultListSortTest, TiesFollowTheWordsInEitherDirectionWhenTheListAsks) {
    // Key 0 has four values; every word is distinct, added in a scrambled order.
    constexpr int kRows = 400;
    // 7919 is prime and shares no factor with 400, so n takes each value from 0 to 399 once; i = 1
    // gives n = 319 = 12 * 26 + 7, the word "mh".
    auto word_of = [](int i) {
        const int n = (i * 7919) % kRows;
        return std::u16string{static_cast<char16_t>(u'a' + n / 26), static_cast<char16_t>(u'a' + n % 26)};
    };
    // Every combination of comparer or keyed levels, direction and a row count of 400, 37 or 9.
    for (const bool keyed : {false, true})
        for (const bool ascending : {true, false})
            for (const int32_t rows : {kRows, 37, 9}) {
                SCOPED_TRACE(testing::Message() << "keyed " << keyed << " ascending " << ascending << " rows " << rows);
                list = CreateList<TKeyList>();
                list->keyed = keyed;
                // With ties_by_word, rows equal on the main level are ordered by word.
                list->ties_by_word = true;
                for (int i = 0; i < rows; ++i) list->AddRow({i % 4, 0, 0}, word_of(i));
                Levels({1}, {ascending});
                list->DoASort(-1, 0, list->Count() - 1, false);
                for (int32_t i = 1; i < list->Count(); ++i) {
                    const TKeyRow& a = *list->Row(i - 1);
                    const TKeyRow& b = *list->Row(i);
                    // Different keys follow the level's direction; equal keys must have strictly
                    // rising words in either direction, which distinct words make possible.
                    if (a.key[0] != b.key[0])
                        EXPECT_EQ(a.key[0] < b.key[0], ascending) << i;
                    else
                        EXPECT_LT(ComparePWidechar(0x0409, a.word.c_str(), b.word.c_str()), 0) << i;
                }
            }
}

TEST_F(ResultListSortTest, TopIdenticallySorted) {
    EXPECT_EQ(list->TopIdenticallySorted(0), -1);  // no comparer
    list->Set1Sort(main_sort, 1);
    EXPECT_EQ(list->TopIdenticallySorted(0), -1);  // empty
    for (int k : {3, 3, 3, 1, 3}) list->AddRow({k, 0, 0});
    // Keys 3, 3, 3, 1, 3: rows 0 to 2 share row 0's key, so the answer from 0 is 2; from row 1,
    // and from 7 past the five rows, it is -1.
    EXPECT_EQ(list->TopIdenticallySorted(0), 2);
    EXPECT_EQ(list->TopIdenticallySorted(1), -1);
    EXPECT_EQ(list->TopIdenticallySorted(7), -1);
    list->Row(1)->key[0] = 9;
    // Row 1 now differs from row 0, so the run from 0 ends at 0.
    EXPECT_EQ(list->TopIdenticallySorted(0), 0);
}

TEST_F(ResultListSortTest, DirectionOperations) {
    list->SetSortLevelAscending(1, true);
    EXPECT_TRUE(list->GetSortLevelAscending(1));
    list->ToggleASortAscends(1);
    EXPECT_FALSE(list->GetSortLevelAscending(1));
    list->SetSortLevelAscending(5, true);  // out of range: nothing
    // Level 5 does not exist, so the set is ignored and the read gives false.
    EXPECT_FALSE(list->GetSortLevelAscending(5));
    list->SetSortLevelAscending(0, false);
    list->ToggleMainSortAscendsUntilAscending();
    EXPECT_TRUE(list->GetSortLevelAscending(0));
    // Asking again when already ascending leaves it ascending; ToggleMainSortAscends then flips
    // it.
    list->ToggleMainSortAscendsUntilAscending();
    EXPECT_TRUE(list->GetSortLevelAscending(0));
    list->ToggleMainSortAscends();
    EXPECT_FALSE(list->GetSortLevelAscending(0));
}

TEST_F(ResultListSortTest, Set1SortAndTheAlphabeticalMarks) {
    // Marks the main level alphabetical and records that its direction is known.
    list->SortAlphabeticallyAscending();
    EXPECT_TRUE(list->CVSortSettings.main_sort_is_alphabetical);
    EXPECT_TRUE(list->CVSortSettings.knows_whether_alph_ascending);
    // Setting the second level keeps the alphabetical mark and raises the available levels to
    // second_sort.
    list->Set1Sort(second_sort, 2);
    EXPECT_TRUE(list->CVSortSettings.main_sort_is_alphabetical);
    EXPECT_EQ(list->SortLevelsAvailable(), second_sort);
    // Resetting the main level to column 3 drops the mark, brings the available levels back to
    // main_sort and clears the lower levels' comparers.
    list->Set1Sort(main_sort, 3);
    EXPECT_FALSE(list->CVSortSettings.main_sort_is_alphabetical);
    EXPECT_EQ(list->SortLevelsAvailable(), main_sort);
    EXPECT_EQ(list->CVSortSettings.mainsorts[second_sort], nullptr);  // the main level clears them all
    list->Set1Sort(main_sort, -1);                                      // keeps the column
    EXPECT_EQ(list->CVSortSettings.true_column_sort_nums[0], 3);
}

TEST_F(ResultListSortTest, ComparersAreBoundAgainAfterAStoredRoundTripWithTheBytesUnchanged) {
    Fill(400);
    Levels({2, 3, 1}, {false, true, false});
    list->SortAlphabeticallyAscending();  // main_sort_is_alphabetical survives rebinding
    list->CVSortSettings.Version_Num = 1;
    list->CVSortSettings.FurtherDetails[1].wanted = true;
    list->CVSortSettings.SortIsPrivate[2] = false;
    TSortSettingsStored stored = list->CVSortSettings.stored();
    const auto* written = reinterpret_cast<const uint8_t*>(&stored);
    // Both checked byte ranges of the stored settings are written as zeros.
    for (int i = 24; i < 48; ++i) ASSERT_EQ(written[i], 0);
    for (int i = 72; i < 96; ++i) ASSERT_EQ(written[i], 0);

    // Read back by another list, with garbage where an old writer left
    // process pointers.
    std::memset(stored.mainsorts_placeholder, 0xCD, sizeof stored.mainsorts_placeholder);
    std::memset(stored.privatesorts_placeholder, 0xCD, sizeof stored.privatesorts_placeholder);
    auto loaded = CreateList<TKeyList>();
    // The loaded list gets the same keys in the same unsorted order, so its sort can be checked
    // against the original list's keys.
    for (int32_t i = 0; i < list->Count(); ++i) loaded->AddRow(list->Row(i)->key);
    loaded->CVSortSettings.AssignStored(stored);
    const TSortSettingsStored as_read = loaded->CVSortSettings.stored();
    loaded->RebindSortComparers();
    // Rebinding changes no stored byte, the 0xCD filler included.
    EXPECT_EQ(std::memcmp(&loaded->CVSortSettings.stored(), &as_read, sizeof as_read), 0);
    EXPECT_TRUE(loaded->CVSortSettings.main_sort_is_alphabetical);
    EXPECT_EQ(loaded->SortLevelsAvailable(), third_sort);
    // Columns 2, 3 and 1 bind Key1, Key2 and Key0 at levels 0, 1 and 2.
    EXPECT_EQ(loaded->CVSortSettings.mainsorts[0], TKeyList::ComparerOf(2));
    EXPECT_EQ(loaded->CVSortSettings.mainsorts[1], TKeyList::ComparerOf(3));
    EXPECT_EQ(loaded->CVSortSettings.mainsorts[2], TKeyList::ComparerOf(1));

    loaded->DoASort(-1, 0, loaded->Count() - 1, false);
    // The order matches key indexes 1, 2, 0 in the directions descending, ascending, descending.
    EXPECT_EQ(loaded->Keys(), Reference(list->Keys(), {1, 2, 0}, {false, true, false}));

    // Levels below SortLevelsAvailable stay unbound; a column outside the
    // 16-bit range binds nothing.
    stored.SortLevelsAvailable = main_sort;
    // 70000 does not fit in 16 bits.
    stored.true_column_sort_nums[0] = 70000;
    loaded->CVSortSettings.AssignStored(stored);
    loaded->RebindSortComparers();
    EXPECT_EQ(loaded->CVSortSettings.mainsorts[0], nullptr);
    EXPECT_EQ(loaded->CVSortSettings.mainsorts[1], nullptr);
    EXPECT_EQ(loaded->CVSortSettings.true_column_sort_nums[0], 70000);
}

TEST_F(ResultListSortTest, SortOnCategoryUsesTheFirstSetColumn) {
    struct TCatList : TKeyList {
        // Answers column 1 for the main level and 2 for every other level.
        int32_t HeaderColumnToSortNeeded(TSortLevel level, int32_t) override { return level == main_sort ? 1 : 2; }
    };
    auto cat = CreateList<TCatList>();
    // Column 3 is not yet a set column, so nothing is sorted or recorded.
    cat->SortOnCategory(3);  // no set column: nothing
    EXPECT_FALSE(cat->CanUnDo());
    for (int i = 0; i < 30; ++i) cat->AddRow({i % 3, 30 - i, 0});
    // Adding 3 to fColumnSetnums makes column 3 a set column.
    cat->fColumnSetnums->AddOneAndSetCountCurrent(3);
    cat->SortOnCategory(3);
    EXPECT_EQ(cat->true_current_sort_column, 3);
    EXPECT_TRUE(cat->CanUnDo());
    // The rows end descending on key 0, then key 1.
    EXPECT_EQ(cat->Keys(), Reference(cat->Keys(), {0, 1}, {false, false}));
}

TEST_F(ResultListSortTest, BaseComparersAndHelpers) {
    EXPECT_EQ(TCVBaseDataClass::IntegerComparisonSwapped(5), -5);
    EXPECT_EQ(TCVBaseDataClass::IntegerComparisonSwapped(-5), 5);
    list->base_compare_int = 4;
    // IntegerComparison gives the sign of the argument against base_compare_int: 9 against 4 gives
    // 1.
    EXPECT_EQ(list->IntegerComparison(4), 0);
    EXPECT_EQ(list->IntegerComparison(9), 1);
    EXPECT_EQ(list->IntegerComparison(-9), -1);
    list->base_compare_float = 1.5f;
    EXPECT_EQ(list->FloatComparison(2.0f), 1);
    EXPECT_EQ(list->FloatComparison(1.0f), -1);
    EXPECT_EQ(list->FloatComparison(std::numeric_limits<float>::quiet_NaN()), 0);
    list->base_compare_string = u"m";
    // CompareWithBaseString puts the argument first and CompareBaseStringWith the base first, so
    // "a" against base "m" gives -1 and 1.
    EXPECT_EQ(list->CompareWithBaseString(u"a"), -1);
    EXPECT_EQ(list->CompareBaseStringWith(u"a"), 1);
    EXPECT_EQ(list->CompareBaseStringWith(u"m"), 0);

    // freverse_word receives the reversed word, "cba".
    list->SetReversedBaseWord(u"abc");
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(list->freverse_word)), u"cba");
    // The argument is reversed too: "abc" becomes "cba" and matches, while the palindrome "aba"
    // stays "aba".
    EXPECT_EQ(list->CompareReversedWord(u"abc"), 0);
    EXPECT_LT(list->CompareReversedWord(u"aba"), 0);  // "aba" before "cba"
    list->SetReversedBaseWord(u"xy");                  // the previous copy is replaced
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(list->freverse_word)), u"yx");

    list->AddRow({0, 0, 0});
    list->AddRow({0, 0, 0});
    // Row 0 is joined under row 1, so row 1 with one joined row compares above row 0 with none.
    list->Row(1)->JoinFrom(list->Row(0));
    EXPECT_GT(list->CompareJoinCount(list->Row(1), list->Row(0)), 0);
}

TEST_F(ResultListSortTest, AnAscendingCategorySortPutsTheLastCategoryFirstAndRowsWithoutOneLast) {
    struct TCatList : TKeyList {
        // Column 5 on the main level gets CompareCategoryString after the base binding, since
        // ComparerOf has nothing for column 5.
        void Set1Sort(TSortLevel level, int16_t column) override {
            TKeyList::Set1Sort(level, column);
            if (level == main_sort && column == 5)
                CVSortSettings.mainsorts[level] = &TCVBaseDataClass::CompareCategoryString;
        }
    };
    auto cat = CreateList<TCatList>();
    const std::u16string categories[] = {u"b", u"", u"c", u"a", u"b"};
    for (const std::u16string& c : categories) {
        cat->AddRow({0, 0, 0});
        if (!c.empty()) cat->Row(cat->Count() - 1)->SetCategoryString(c, 5);
    }
    cat->Set1Sort(main_sort, 5);
    cat->SetSortLevelAscending(main_sort, true);
    cat->DoASort(5, 0, cat->Count() - 1, false);
    std::vector<std::u16string> order;
    for (int32_t i = 0; i < cat->Count(); ++i) order.push_back(cat->Row(i)->GetCategory(5).s);
    // The ascending sort gives c, b, b, a, then the row with no category.
    EXPECT_EQ(order, (std::vector<std::u16string>{u"c", u"b", u"b", u"a", u""}));
}

TEST_F(ResultListSortTest, LemmasCompareByTheRelativeEntropyOfTheirJoinedRows) {
    // Head 0 (10) with an even lemma (10, 10); head 1 (10) with a skewed one (10, 1).
    for (const int32_t f : {10, 10, 10, 1}) list->AddRow({f, 0, 0});
    // Row 2 (10) joins under row 0 and row 3 (1) under row 1.
    list->Row(0)->JoinFrom(list->Row(2));
    list->Row(1)->JoinFrom(list->Row(3));
    // compare_ID_with and compare_ID_base are set to the indexes of the rows passed, as a sort
    // sets them.
    list->compare_ID_with = 0;
    list->compare_ID_base = 1;
    // The even lemma compares above the skewed one, the swap gives the opposite sign, and a row
    // against itself gives 0.
    EXPECT_GT(list->CompareLemmasRelativeEntropy(list->Row(0), list->Row(1)), 0);
    list->compare_ID_with = 1;
    list->compare_ID_base = 0;
    EXPECT_LT(list->CompareLemmasRelativeEntropy(list->Row(1), list->Row(0)), 0);
    list->compare_ID_base = 1;
    EXPECT_EQ(list->CompareLemmasRelativeEntropy(list->Row(1), list->Row(1)), 0);
}

TEST_F(ResultListSortTest, CustomSortingReplacesTheOrderOnlyWhenGiven) {
    list->SetCustomSorting(u"b,a");
    ASSERT_EQ(list->CustomSortStringList->Count(), 2);
    // An empty string leaves the two entries in place.
    list->SetCustomSorting(u"");
    EXPECT_EQ(list->CustomSortStringList->Count(), 2);
}

}  // namespace
