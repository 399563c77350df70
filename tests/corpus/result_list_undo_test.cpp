/*
 * Tests that a result list's undo list reverses and replays zaps, deletions, matches, joins, edits
 * and sorts. It also tests that each row held for undo is destroyed exactly once, and then tests
 * the stored-list information block and a string list that owns attached integer lists.
 * TUndoList_TestList records each sort request instead of sorting. Its ZapKeepingUndo moves
 * deleted or joined-elsewhere rows into a holder that becomes an a_zapping action. TUndoRow bumps
 * g_destroyed in its destructor, so tests compare that count with the rows they expect freed. Each
 * ResultListUndoTest starts from five rows "a" to "e" with the counter at zero.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "corpus/results/work_CV_base.h"
#include "corpus/results/work_CV_base_entry.h"
#include "corpus/results/work_CV_base_undo.h"
#include "platform/vcl/Classes.h"
#include "tests/runtime/useful_test_support.h"

using namespace cv;
using cv::testing_support::Bytes;
using cv::testing_support::BytesOf;
using cv::testing_support::CappedStream;
using cv::testing_support::Fill;

namespace {

// Shared destruction counter; a row freed twice or never shows up as a wrong total here.
int g_destroyed = 0;

// A row with a word kept in the row itself.
class TUndoRow : public TCVBaseListObject {
public:
    using TCVBaseListObject::TCVBaseListObject;
    // Counting here lets every test check how many rows really died.
    ~TUndoRow() override { ++g_destroyed; }
    std::u16string word;
    // The flag is ignored; the word stored in the row is the whole answer.
    std::u16string MainWordOnly(bool) override { return word; }
};

// One recorded DoASort call; main_column is read from CVSortSettings at the moment of the call,
// which is how the sort test tells old settings from new.
struct SortCall {
    int32_t start, finish;
    int32_t main_column;
    bool list_busy;
};

// Records the sorts it is asked for instead of sorting.
class TUndoList_TestList : public TCVBaseDataClass {
public:
    TUndoList_TestList()
        : TCVBaseDataClass(nullptr, EntriesClassOf<TUndoRow>, grid_alph_order, lt_word_list, true, 1252, 0x0409, 1) {}

    // Records the range and current main sort column instead of sorting, so row order is left
    // exactly as the undo code leaves it.
    void DoASort(int32_t, int32_t first, int32_t last, bool) override {
        sorts.push_back({first, last, CVSortSettings.true_column_sort_nums[0], ListBusy()});
    }

    // The cast holds because every row in these lists is made by AddWord or by the tests as a
    // TUndoRow.
    TUndoRow* Row(int32_t i) const { return static_cast<TUndoRow*>(GetADataEntry(i)); }
    void AddWord(const std::u16string& w) {
        // The factory given by EntriesClassOf<TUndoRow> makes the row, so it is a TUndoRow whose
        // destruction is counted.
        auto* row = static_cast<TUndoRow*>(EntriesClass()(this, true));
        row->word = w;
        Add(row);
    }
    // Joins the words in array order, so position changes show directly: after undoing a zap of b,
    // d and e the result is "acbde".
    std::u16string Words() const {
        std::u16string s;
        for (int32_t i = 0; i < Count(); ++i) s += Row(i)->word;
        return s;
    }
    bool Deleted(int32_t i) const { return Row(i)->IsDeleted(); }
    bool Matched(int32_t i) const { return Row(i)->IsMatched(); }
    // ZapKeepingUndo adds one per row taken out, and undoing the zap brings it back down (3 to 0
    // in the zap test).
    int32_t LifetimeZaps() const { return StoredListInfo->data.lifetimezaps; }

    // A zap that keeps its rows for undo: every deleted or joined-elsewhere
    // row leaves the array for the recorded holder list.
    bool ZapKeepingUndo() {
        auto held = std::make_unique<TZapHolderList>();
        for (int32_t i = 0; i < Count(); ++i) {
            TCVBaseListObject* row = GetADataEntry(i);
            if (row->IsDeleted() || row->JoinedElsewhere()) {
                held->Add(row);
                // Nulling the slot ends the array's hold on the row before Pack closes the gaps,
                // so the row now lives only in the holder.
                PutADataEntry(i, nullptr);
                ++StoredListInfo->data.lifetimezaps;
            }
        }
        Pack();
        // When no row qualified nothing is recorded and the empty holder is freed by its
        // unique_ptr.
        if (held->Count() == 0) return false;
        // The undo list takes ownership of the holder and its rows.
        UndoList->InsertOne(a_zapping, std::move(held));
        return true;
    }

    std::vector<SortCall> sorts;
};

using ListPtr = TCVListPtr<TUndoList_TestList>;

// Builds the index-list payload used by deleting, matching and joining actions.
std::unique_ptr<TCVLongintList> Indexes(std::initializer_list<int32_t> values) {
    auto list = std::make_unique<TCVLongintList>();
    for (int32_t v : values) list->AddOne(v);
    return list;
}

class ResultListUndoTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_destroyed = 0;
        // A fresh list per test; SetUp zeroes g_destroyed first so later counts include only this
        // test's rows.
        list = CreateList<TUndoList_TestList>();
        for (const char16_t* w : {u"a", u"b", u"c", u"d", u"e"}) list->AddWord(w);
    }
    ListPtr list;
};

// With nothing recorded, both directions answer false and give empty captions.
TEST_F(ResultListUndoTest, EmptyListsAnswerFalseAndNoCaption) {
    EXPECT_FALSE(list->CanUnDo());
    EXPECT_FALSE(list->CanReDo());
    EXPECT_FALSE(list->Undo());
    EXPECT_FALSE(list->Redo());
    EXPECT_EQ(list->LastUndoAction(), u"");
    EXPECT_EQ(list->LastRedoAction(), u"");
}

// Captions depend only on the action kind, whatever the payload.
TEST_F(ResultListUndoTest, CaptionsNameEachAction) {
    struct Case {
        TUndoActions action;
        const char16_t* undo;
        const char16_t* redo;
    } cases[] = {
        {a_zapping, u"UnZap", u"ReZap"},       {a_joining, u"UnJoin", u"ReJoin"},
        {a_matching, u"UnMatch", u"ReMatch"},  {a_deleting, u"UnDelete", u"ReDelete"},
        {a_editing, u"UnEdit", u"ReEdit"},     {a_sorting, u"UnSort", u"ReSort"},
    };
    for (const Case& c : cases) {
        // Index -1 names no row, so Undo does nothing to the rows but still moves the action to
        // the redo side, where its caption is read.
        list->UndoList->InsertOne(c.action, -1);
        EXPECT_EQ(list->LastUndoAction(), c.undo);
        list->Undo();
        EXPECT_EQ(list->LastRedoAction(), c.redo);
    }
}

TEST_F(ResultListUndoTest, SortUndoUsesTheOldSettingsAndKeepsTheNewOnes) {
    TWorkBaseSortInfoRec rec;
    rec.oldsettings.true_column_sort_nums[0] = 4;
    rec.newsettings.true_column_sort_nums[0] = 9;
    rec.start = 1;
    rec.finish = 3;
    // The list's current settings are the new ones, as after a real sort that was recorded.
    list->CVSortSettings = rec.newsettings;
    list->UndoList->InsertOne(a_sorting, std::make_unique<TWorkBaseSortInfo>(rec));
    EXPECT_TRUE(list->CanUnDo());
    EXPECT_EQ(list->LastUndoAction(), u"UnSort");

    // Undo sorts rows 1..3 under the old column 4, yet the list's settings read 9 afterwards, so
    // the old settings are in force only during the sort call.
    EXPECT_TRUE(list->Undo());
    ASSERT_EQ(list->sorts.size(), 1u);
    EXPECT_EQ(list->sorts[0].main_column, 4);
    EXPECT_EQ(list->sorts[0].start, 1);
    EXPECT_EQ(list->sorts[0].finish, 3);
    EXPECT_EQ(list->CVSortSettings.true_column_sort_nums[0], 9);
    EXPECT_FALSE(list->CanUnDo());
    EXPECT_TRUE(list->CanReDo());
    EXPECT_EQ(list->LastRedoAction(), u"ReSort");

    // Redo sorts the same range again, this time under the new column 9.
    EXPECT_TRUE(list->Redo());
    ASSERT_EQ(list->sorts.size(), 2u);
    EXPECT_EQ(list->sorts[1].main_column, 9);
    EXPECT_EQ(list->sorts[1].start, 1);
    EXPECT_TRUE(list->CanUnDo());
    EXPECT_FALSE(list->CanReDo());
}

TEST_F(ResultListUndoTest, ZapUndoAppendsTheRowsAndRedoTakesThemOutAgain) {
    // Marks b, d and e deleted; the zap leaves "ac" and raises lifetimezaps to 3.
    for (int32_t i : {1, 3, 4}) list->Row(i)->EnsurePrivateObjExists().SetDeleted(true);
    ASSERT_TRUE(list->ZapKeepingUndo());
    EXPECT_EQ(list->Words(), u"ac");
    EXPECT_EQ(list->LifetimeZaps(), 3);

    // Undo appends the held rows after the remaining ones rather than at their old positions: "ac"
    // plus "bde". They stay flagged deleted at 2..4 and lifetimezaps drops back to 0.
    EXPECT_TRUE(list->Undo());
    EXPECT_EQ(list->Words(), u"acbde");
    EXPECT_EQ(list->LifetimeZaps(), 0);
    EXPECT_TRUE(list->Deleted(2) && list->Deleted(3) && list->Deleted(4));
    EXPECT_FALSE(list->ListBusy());

    // Cleared so that only the sort asked for by the redo is seen.
    list->sorts.clear();
    // Redo takes the three rows out again and asks for one sort over rows 0..1, the two left,
    // while the list is not busy.
    EXPECT_TRUE(list->Redo());
    EXPECT_EQ(list->Words(), u"ac");
    EXPECT_EQ(list->LifetimeZaps(), 3);
    ASSERT_EQ(list->sorts.size(), 1u);
    EXPECT_EQ(list->sorts[0].finish, 1);
    EXPECT_FALSE(list->sorts[0].list_busy);

    // Rows only move between list and holder, so nothing has been destroyed. Resetting the list
    // destroys all five exactly once, even though the redo side still names a holder.
    EXPECT_TRUE(list->Undo());
    EXPECT_EQ(list->Words(), u"acbde");
    EXPECT_EQ(g_destroyed, 0);
    list.reset();
    EXPECT_EQ(g_destroyed, 5);
}

TEST_F(ResultListUndoTest, RedoOfAZapTakesOutOnlyRowsStillInTheList) {
    list->Row(4)->EnsurePrivateObjExists().SetDeleted(true);
    ASSERT_TRUE(list->ZapKeepingUndo());
    list->Undo();
    // The row leaves the list without a recorded action.
    TCVBaseListObject* e = list->GetADataEntry(4);
    // Remove takes e out of the array without freeing it, so the test frees it itself; the
    // recorded zap now names a row the list no longer has.
    list->Remove(4);
    delete e;
    // Redo finds its row gone, takes nothing out, returns false and leaves lifetimezaps at 0.
    EXPECT_FALSE(list->Redo());
    EXPECT_EQ(list->Words(), u"abcd");
    EXPECT_EQ(list->LifetimeZaps(), 0);
    list.reset();
    // Five in total: e by the explicit delete and a..d with the list, so the redo payload does not
    // free e a second time.
    EXPECT_EQ(g_destroyed, 5);
}

TEST_F(ResultListUndoTest, DroppingAZapActionDestroysItsRowsButNotJoinedOnes) {
    // Joining c under a makes c joined elsewhere, so the zap takes it out of the array together
    // with the deleted e, leaving "abd".
    list->Row(0)->JoinFrom(list->Row(2));  // c under a
    list->Row(4)->EnsurePrivateObjExists().SetDeleted(true);
    ASSERT_TRUE(list->ZapKeepingUndo());
    EXPECT_EQ(list->Words(), u"abd");
    const int32_t kept_before = list->KeptRowCount();

    // Dropping the zap action destroys only e; c survives because a's join list still holds it,
    // and the kept-row count falls by one.
    list->UndoList->Clear();
    EXPECT_EQ(g_destroyed, 1);  // e
    EXPECT_EQ(list->KeptRowCount(), kept_before - 1);
    // c is still named by its head and alive.
    TJoinlist* joined = list->Row(0)->OwnJoinlist();
    ASSERT_EQ(joined->Count(), 1);
    EXPECT_EQ(static_cast<TUndoRow*>(joined->Item(0))->word, u"c");
    // The remaining four, c included, die once with the list.
    list.reset();
    EXPECT_EQ(g_destroyed, 5);
}

TEST_F(ResultListUndoTest, RecordingClearsTheRedoListWithoutFreeingRowsBackInTheList) {
    for (int32_t i : {0, 2}) list->Row(i)->EnsurePrivateObjExists().SetDeleted(true);
    ASSERT_TRUE(list->ZapKeepingUndo());
    // Recorded after the zap, so index 0 here is b.
    list->UndoList->InsertOne(a_matching, Indexes({0}));
    list->Row(0)->EnsurePrivateObjExists().SetMatched(true);
    EXPECT_TRUE(list->Undo());   // the match
    // Undoing the zap appends a and c, giving "bdeac" with two actions waiting to be redone.
    EXPECT_TRUE(list->Undo());   // the zap: a and c are back
    EXPECT_EQ(list->UndoList->RedoActions().Count(), 2);

    // Recording a new action empties the redo side; the zap holder there names a and c, which are
    // back in the list, so they must not be freed and the count stays 0.
    list->UndoList->InsertOne(a_deleting, 1);
    EXPECT_FALSE(list->CanReDo());
    EXPECT_FALSE(list->Redo());
    EXPECT_EQ(g_destroyed, 0);
    EXPECT_EQ(list->Words(), u"bdeac");
    list.reset();
    EXPECT_EQ(g_destroyed, 5);
}

// Three kinds of payload sit on the redo side when the list dies: an index list, a sort record and
// a zap holder whose row d is back in the list.
TEST_F(ResultListUndoTest, DestroyingTheListFreesRedoPayloads) {
    // Leaks of the payloads would be reported by the leak checker.
    list->UndoList->InsertOne(a_deleting, Indexes({1, 2}));
    list->UndoList->InsertOne(a_sorting, std::make_unique<TWorkBaseSortInfo>(TWorkBaseSortInfoRec{}));
    list->Row(3)->EnsurePrivateObjExists().SetDeleted(true);
    ASSERT_TRUE(list->ZapKeepingUndo());
    list->Undo();
    list->Undo();
    // After three undos all three actions are on the redo side.
    list->Undo();
    EXPECT_EQ(list->UndoList->RedoActions().Count(), 3);
    list.reset();
    EXPECT_EQ(g_destroyed, 5);
}

namespace {

// Marks b and d deleted and zaps them; an ASSERT failure returns from this helper only, not from
// the calling test.
void ZapBAndD(TUndoList_TestList& list) {
    for (int32_t i : {1, 3}) list.Row(i)->EnsurePrivateObjExists().SetDeleted(true);
    ASSERT_TRUE(list.ZapKeepingUndo());
}

}  // namespace

// Whichever way a row goes (undo payload dropped, list destroyed or cleared
// with rows in undo, row taken by another list, deleted early), it is
// destroyed once, and what is still named stays readable (ASan reports a use
// of a destroyed row).
TEST_F(ResultListUndoTest, RowsAreDestroyedOnceWhateverTakesThem) {
    // destroyed_before_end counts rows freed by the action alone; words is null when the action
    // destroyed the list itself.
    struct Case {
        const char* what;
        void (*act)(ListPtr& list, ListPtr& other);
        int destroyed_before_end;
        const char16_t* words;
        const char16_t* other_words;
    };
    static const Case cases[] = {
        {"undo payload dropped", [](ListPtr& l, ListPtr&) {
             ZapBAndD(*l);
             // Only b and d die, leaving "ace".
             l->UndoList->Clear();
         }, 2, u"ace", u""},
        {"zap undone then redone then dropped", [](ListPtr& l, ListPtr&) {
             ZapBAndD(*l);
             l->Undo();
             // Undo and redo move the rows back into the holder, so clearing still frees each
             // exactly once.
             l->Redo();
             l->UndoList->Clear();
         }, 2, u"ace", u""},
        {"list cleared with rows in undo", [](ListPtr& l, ListPtr&) {
             ZapBAndD(*l);
             // Clearing frees the three rows in the array and the two held for undo, five in all;
             // the added "x" shows the list is still usable.
             l->Clear();
             l->AddWord(u"x");
         }, 5, u"x", u""},
        {"rows taken by another list, their list destroyed", [](ListPtr& l, ListPtr& o) {
             for (int32_t i : {0, 4}) {
                 TCVBaseListObject* row = l->GetADataEntry(i);
                 // Nulling the slot before adding the row to the other list keeps l from
                 // destroying it; resetting l then frees only b, c and d.
                 l->PutADataEntry(i, nullptr);
                 o->Add(row);
             }
             l.reset();
         }, 3, nullptr, u"ae"},
        {"rows deleted early", [](ListPtr& l, ListPtr&) {
             // A sixth row at index 5, made directly with new to check rows freed by hand as well
             // as those made by the factory.
             auto* heap = new TUndoRow(l.get(), true);
             heap->word = u"h";
             l->Add(heap);
             delete l->Row(0);
             l->PutADataEntry(0, nullptr);
             delete l->Row(5);
             l->PutADataEntry(5, nullptr);
             // Pack removes the two nulled slots, leaving "bcde" after two destructions.
             l->Pack();
         }, 2, u"bcde", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Replacing the list here destroys the previous one, which is why the counter is zeroed
        // only afterwards, at the next reset of g_destroyed.
        list = CreateList<TUndoList_TestList>();
        for (const char16_t* w : {u"a", u"b", u"c", u"d", u"e"}) list->AddWord(w);
        ListPtr other = CreateList<TUndoList_TestList>();
        g_destroyed = 0;
        c.act(list, other);
        EXPECT_EQ(g_destroyed, c.destroyed_before_end);
        if (list) {
            EXPECT_EQ(list->Words(), c.words);
            // No row may stay counted as kept once it has left the array.
            EXPECT_EQ(list->KeptRowCount(), list->Count());
        }
        EXPECT_EQ(other->Words(), c.other_words);
        // Whatever still sits in either list is expected to die when both are reset.
        const int destroyed_with_lists = (list ? list->Count() : 0) + other->Count();
        list.reset();
        other.reset();
        EXPECT_EQ(g_destroyed, c.destroyed_before_end + destroyed_with_lists);
    }
}

TEST_F(ResultListUndoTest, DeletionUndoAndRedoBySingleIndexAndByList) {
    list->Row(2)->EnsurePrivateObjExists().SetDeleted(true);
    // A single-index payload: undo clears the deleted flag of row 2, redo sets it again.
    list->UndoList->InsertOne(a_deleting, 2);
    EXPECT_TRUE(list->Undo());
    EXPECT_FALSE(list->Deleted(2));
    EXPECT_TRUE(list->Redo());
    EXPECT_TRUE(list->Deleted(2));

    for (int32_t i : {0, 3}) list->Row(i)->EnsurePrivateObjExists().SetDeleted(true);
    list->UndoList->InsertOne(a_deleting, Indexes({0, 3}));
    EXPECT_TRUE(list->Undo());
    EXPECT_FALSE(list->Deleted(0));
    EXPECT_FALSE(list->Deleted(3));
    // Undoing the list payload touches only rows 0 and 3; row 2's earlier deletion stays, and the
    // list is marked as modified by deleting.
    EXPECT_TRUE(list->Deleted(2));
    EXPECT_TRUE(list->ListModified.Contains(mod_deleting));
    EXPECT_TRUE(list->Redo());
    EXPECT_TRUE(list->Deleted(0) && list->Deleted(3));
}

TEST_F(ResultListUndoTest, IndexesTheListNoLongerHasAreSkipped) {
    // Indexes 7 and -2 are outside the five rows and are skipped; only row 1 is acted on.
    list->UndoList->InsertOne(a_deleting, Indexes({1, 7, -2}));
    list->UndoList->InsertOne(a_deleting, 9);
    // Index 9 is out of range, so Undo returns false, but the action still moves to the redo side.
    EXPECT_FALSE(list->Undo());  // the single index 9
    EXPECT_TRUE(list->Undo());
    EXPECT_FALSE(list->Deleted(1));
    EXPECT_TRUE(list->Redo());
    EXPECT_TRUE(list->Deleted(1));
    // This redo is the out-of-range 9 again; the undo list is back to both actions afterwards.
    EXPECT_FALSE(list->Redo());
    EXPECT_EQ(list->UndoList->Actions().Count(), 2);
}

TEST_F(ResultListUndoTest, MatchUndoClearsTheFlagsAndResorts) {
    for (int32_t i : {1, 2}) list->Row(i)->EnsurePrivateObjExists().SetMatched(true);
    list->UndoList->InsertOne(a_matching, Indexes({1, 2}));
    // Undo clears both match flags and asks for one sort of the whole list, rows 0..4.
    EXPECT_TRUE(list->Undo());
    EXPECT_FALSE(list->Matched(1));
    EXPECT_FALSE(list->Matched(2));
    ASSERT_EQ(list->sorts.size(), 1u);
    EXPECT_EQ(list->sorts[0].start, 0);
    EXPECT_EQ(list->sorts[0].finish, 4);
    EXPECT_TRUE(list->Redo());
    EXPECT_TRUE(list->Matched(1) && list->Matched(2));
}

TEST_F(ResultListUndoTest, JoinUndoReleasesTheHeadAndRedoJoinsAgain) {
    list->Row(0)->JoinFrom(list->Row(2));
    list->Row(0)->JoinFrom(list->Row(3));
    list->UndoList->InsertOne(a_joining, Indexes({0, 2, 3}));
    // Payload lists the head first and then its joined rows; undo frees all of them and marks the
    // list modified by lemmatising.
    EXPECT_TRUE(list->Undo());
    EXPECT_FALSE(list->Row(0)->HasJoined());
    EXPECT_FALSE(list->Row(2)->JoinedElsewhere());
    EXPECT_FALSE(list->Row(3)->JoinedElsewhere());
    EXPECT_TRUE(list->ListModified.Contains(mod_lemmatising));

    // Redo joins 2 and 3 under 0 again, in payload order.
    EXPECT_TRUE(list->Redo());
    ASSERT_EQ(list->Row(0)->JoinCount(), 2);
    EXPECT_EQ(list->Row(0)->OwnJoinlist()->Item(0), list->Row(2));
    EXPECT_TRUE(list->Row(3)->JoinedElsewhere());
}

TEST_F(ResultListUndoTest, RedoOfAJoinStopsAtARowJoinedElsewhere) {
    // Row 3 is already under row 1, so the later redo of joining it under row 0 must fail.
    list->Row(1)->JoinFrom(list->Row(3));
    list->UndoList->InsertOne(a_joining, Indexes({0, 3}));
    list->Undo();  // row 0 has nothing joined: nothing to release
    // Redo gives up at row 3 and row 0 ends with nothing joined.
    EXPECT_FALSE(list->Redo());
    EXPECT_FALSE(list->Row(0)->HasJoined());
}

TEST_F(ResultListUndoTest, EditsAndMissingPayloadsDoNothingButMove) {
    // Edit actions carry nothing to apply: both directions return false but the action still
    // changes sides.
    list->UndoList->InsertOne(a_editing, 0);
    EXPECT_FALSE(list->Undo());
    EXPECT_TRUE(list->CanReDo());
    EXPECT_EQ(list->LastRedoAction(), u"ReEdit");
    EXPECT_FALSE(list->Redo());
    EXPECT_TRUE(list->CanUnDo());

    list->UndoList->InsertOne(a_joining, std::unique_ptr<TCVLongintList>());
    list->UndoList->InsertOne(a_zapping, std::unique_ptr<TZapHolderList>());
    list->UndoList->InsertOne(a_sorting, std::unique_ptr<TWorkBaseSortInfo>());
    // Each null payload makes Undo return false, yet all three still reach the redo side and the
    // rows stay unchanged.
    for (int k = 0; k < 3; ++k) EXPECT_FALSE(list->Undo());
    EXPECT_EQ(list->UndoList->RedoActions().Count(), 3);
    for (int k = 0; k < 3; ++k) EXPECT_FALSE(list->Redo());
    EXPECT_EQ(list->Words(), u"abcde");
}

TEST_F(ResultListUndoTest, ASequenceUndoesBackwardsAndRedoesForwards) {
    list->Row(1)->EnsurePrivateObjExists().SetDeleted(true);
    ASSERT_TRUE(list->ZapKeepingUndo());  // b
    EXPECT_EQ(list->Words(), u"acde");
    // After the zap, index 1 is c.
    list->Row(1)->EnsurePrivateObjExists().SetDeleted(true);  // c
    list->UndoList->InsertOne(a_deleting, 1);
    // Index 2 is now d.
    list->Row(0)->JoinFrom(list->Row(2));  // d under a
    list->UndoList->InsertOne(a_joining, Indexes({0, 2}));
    // Index 3 is e.
    list->Row(3)->EnsurePrivateObjExists().SetMatched(true);  // e
    list->UndoList->InsertOne(a_matching, Indexes({3}));
    TWorkBaseSortInfoRec sort;
    sort.oldsettings.true_column_sort_nums[0] = 1;
    sort.finish = 3;
    list->UndoList->InsertOne(a_sorting, std::make_unique<TWorkBaseSortInfo>(sort));
    EXPECT_EQ(list->UndoList->Actions().Count(), 5);

    // Undo walks the five actions in reverse order of recording.
    const char16_t* undo_captions[] = {u"UnSort", u"UnMatch", u"UnJoin", u"UnDelete", u"UnZap"};
    for (const char16_t* caption : undo_captions) {
        EXPECT_EQ(list->LastUndoAction(), caption);
        EXPECT_TRUE(list->Undo());
    }
    EXPECT_FALSE(list->CanUnDo());
    // Undoing the zap appends b last: "acdeb"; the four rows before it carry no flags or joins.
    EXPECT_EQ(list->Words(), u"acdeb");
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_FALSE(list->Deleted(i));
        EXPECT_FALSE(list->Matched(i));
        EXPECT_FALSE(list->Row(i)->JoinedElsewhere());
    }
    EXPECT_EQ(list->LifetimeZaps(), 0);

    // Redo replays them in the order recorded.
    const char16_t* redo_captions[] = {u"ReZap", u"ReDelete", u"ReJoin", u"ReMatch", u"ReSort"};
    for (const char16_t* caption : redo_captions) {
        EXPECT_EQ(list->LastRedoAction(), caption);
        EXPECT_TRUE(list->Redo());
    }
    // Every effect is back: b zapped again, c deleted, d under a, e matched, one lifetime zap, and
    // all five actions undoable once more.
    EXPECT_EQ(list->Words(), u"acde");
    EXPECT_TRUE(list->Deleted(1));
    EXPECT_TRUE(list->Row(2)->JoinedElsewhere());
    EXPECT_EQ(list->Row(0)->OwnJoinlist()->Item(0), list->Row(2));
    EXPECT_TRUE(list->Matched(3));
    EXPECT_EQ(list->LifetimeZaps(), 1);
    EXPECT_EQ(list->UndoList->Actions().Count(), 5);
    list.reset();
    EXPECT_EQ(g_destroyed, 5);
}

// ---------------------------------------------------------------------------
// Stored-list information

TStoredListInfo SampleInfo() {
    // The é in the name, the empty match-list name and the marks in the first and last spare bytes
    // check how names and spare areas are stored.
    TStoredListInfo rec;
    rec.version_number = 21;
    rec.not_for_saving_entries = 1;
    rec.has_affixes = true;
    rec.spareB3 = 0x7F;
    rec.entries = 4;
    rec.lifetimezaps = 9;
    rec.info_derives_from_filename = u"C:\\data\\caf\u00e9.lst";
    rec.matchlist_filename = u"";
    rec.stoplist_filename = u"stop.txt";
    rec.OverSpillData.NodeSearchWordsCount = 3;
    rec.OverSpillData.lemma_texts_checked = true;
    rec.OverSpillData.spare[0] = 0xAB;
    rec.OverSpillData.spareB[39] = 0xCD;
    return rec;
}

// The stored block of SampleInfo followed by `tail` bytes for its rows.
Bytes SampleBytes(size_t tail = 6) {
    TStoredListInfoHolder h(SampleInfo());
    TMemoryStream m;
    EXPECT_TRUE(h.SaveToStream(m));
    Bytes b = BytesOf(m);
    // Zero bytes standing for the rows that follow the block; their number decides whether the
    // entries counts can fit.
    b.insert(b.end(), tail, 0);
    return b;
}

TEST(StoredListInfoTest, BlankHasVersionZeroAndNoNames) {
    TStoredListInfoHolder h;
    EXPECT_EQ(h.VersionNumber(), 0);
    EXPECT_EQ(h.data.info_derives_from_filename, u"");
    EXPECT_EQ(h.data.stoplist_filename, u"");
    EXPECT_EQ(h.data.entries, 0);
}

TEST(StoredListInfoTest, StoredFormIsExact) {
    TStoredListInfoHolder h(SampleInfo());
    TMemoryStream m;
    // Three leading bytes show that SavedPosition records where the block itself starts.
    m.WriteBuffer("xyz", 3);
    ASSERT_TRUE(h.SaveToStream(m));
    EXPECT_EQ(h.SavedPosition, 3);
    const Bytes b = BytesOf(m);
    // A 20-byte head: version 21 and not_for_saving_entries 1 as little-endian int32s, four single
    // bytes ending in spareB3 0x7F, then entries 4 and lifetimezaps 9.
    const Bytes head = {21, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 0x7F, 4, 0, 0, 0, 9, 0, 0, 0};
    // 3 leading bytes, the 20-byte head, a length byte plus 16 characters for the first name, one
    // zero length byte for the empty match-list name, 1 plus 8 for "stop.txt", and 212 overspill
    // bytes.
    ASSERT_EQ(b.size(), 3 + 20 + (1 + 16) + 1 + (1 + 8) + 212u);
    EXPECT_EQ(Bytes(b.begin() + 3, b.begin() + 23), head);
    // Each character is stored as one byte, so é becomes 0xE9 and the 16-character name takes 16
    // bytes after its length.
    const std::string name1 = "C:\\data\\caf\xe9.lst";
    EXPECT_EQ(b[23], name1.size());
    EXPECT_EQ(std::string(b.begin() + 24, b.begin() + 40), name1);
    EXPECT_EQ(b[40], 0);
    EXPECT_EQ(b[41], 8);
    EXPECT_EQ(std::string(b.begin() + 42, b.begin() + 50), "stop.txt");
    // The overspill starts at 50: the count at +0, spare[0] at +4, lemma_texts_checked at +168 and
    // spareB[39] in the last byte, +211.
    const size_t over = 50;
    EXPECT_EQ(b[over], 3);
    EXPECT_EQ(b[over + 4], 0xAB);
    EXPECT_EQ(b[over + 168], 1);
    EXPECT_EQ(b[over + 211], 0xCD);
}

TEST(StoredListInfoTest, ReadAndSavedAgainIsByteIdentical) {
    Bytes stored = SampleBytes(0);
    stored[9] = 2;  // has_affixes: a true byte other than 1 is kept as read
    stored[4] = 0;      // not_for_saving_entries 0: all four rows must fit
    // With entries 4 and none kept back, four rows must fit; at two bytes each, as the cases below
    // require, that is 8 bytes. The read stops before them.
    stored.insert(stored.end(), 8, 0);
    TMemoryStream in;
    Fill(in, stored);
    TStoredListInfoHolder h;
    ASSERT_TRUE(h.ReadFromStream(in));
    EXPECT_EQ(in.Position(), static_cast<int64_t>(stored.size() - 8));
    EXPECT_EQ(h.data.info_derives_from_filename, u"C:\\data\\caf\u00e9.lst");
    EXPECT_TRUE(h.data.OverSpillData.lemma_texts_checked);
    TMemoryStream out;
    ASSERT_TRUE(h.SaveToStream(out));
    EXPECT_EQ(BytesOf(out), Bytes(stored.begin(), stored.end() - 8));
}

TEST(StoredListInfoTest, ABlockWithoutOverspillDataEndsAfterTheNames) {
    // Version 21, entries 0, lifetimezaps 2, the name "x", two empty names and a trailing 0x55
    // that must not be consumed.
    Bytes stored = {21, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 1, 'x', 0, 0, 0x55};
    TMemoryStream in;
    Fill(in, stored);
    TStoredListInfoHolder h;
    ASSERT_TRUE(h.ReadFromStream(in));
    EXPECT_EQ(in.Position(), 24);
    EXPECT_EQ(h.data.info_derives_from_filename, u"x");
    EXPECT_EQ(h.data.lifetimezaps, 2);
    EXPECT_EQ(h.data.OverSpillData.NodeSearchWordsCount, 0);
}

TEST(StoredListInfoTest, ResaveEntriesPatchesTheHeadInPlace) {
    TStoredListInfoHolder h(SampleInfo());
    TMemoryStream m;
    m.WriteBuffer("ab", 2);
    ASSERT_TRUE(h.SaveToStream(m));
    m.WriteBuffer("tail", 4);
    const int64_t end = m.Position();
    h.data.entries = 3;
    // Only the entries field at block offset 12 is rewritten; the neighbouring byte, the trailing
    // "tail" and the stream end position are left as they were.
    ASSERT_TRUE(h.ResaveEntries(m));
    EXPECT_EQ(m.Position(), end);
    const Bytes b = BytesOf(m);
    EXPECT_EQ(b[2 + 12], 3);
    EXPECT_EQ(b[2 + 10], 1);
    EXPECT_EQ(std::string(b.end() - 4, b.end()), "tail");
}

TEST(StoredListInfoTest, DamagedStreamsFailCleanly) {
    const Bytes good = SampleBytes();
    // Every cut inside the block.
    for (size_t n = 0; n < good.size() - 6; ++n) {
        TMemoryStream in;
        Fill(in, Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n)));
        TStoredListInfoHolder h(SampleInfo());
        EXPECT_FALSE(h.ReadFromStream(in)) << n;
        EXPECT_EQ(h.data.entries, 0) << n;
        EXPECT_EQ(h.data.stoplist_filename, u"") << n;
    }
    struct Case {
        const char* what;
        size_t offset;
        int32_t value;
        size_t tail;
        bool ok;
    } cases[] = {
        {"three rows in six bytes", 12, 4, 6, true},
        {"three rows in five bytes", 12, 4, 5, false},
        {"negative entries", 12, -1, 6, false},
        {"negative rows not saved", 4, -1, 6, false},
        {"more rows not saved than entries", 4, 5, 6, false},
        {"huge entries", 12, 0x7FFFFFFF, 6, false},
    };
    for (const Case& c : cases) {
        Bytes b = SampleBytes(c.tail);
        // Overwrites the 4-byte field in place with the native byte order.
        std::memcpy(b.data() + c.offset, &c.value, 4);
        TMemoryStream in;
        Fill(in, b);
        TStoredListInfoHolder h;
        EXPECT_EQ(h.ReadFromStream(in), c.ok) << c.what;
    }
    // A name longer than the bytes left.
    Bytes b(good.begin(), good.begin() + 20);
    // A length of 200 with only 50 bytes behind it.
    b.push_back(200);
    b.insert(b.end(), 50, 'n');
    TMemoryStream in;
    Fill(in, b);
    TStoredListInfoHolder h;
    EXPECT_FALSE(h.ReadFromStream(in));
}

TEST(StoredListInfoTest, SavingFailsWithoutWritingANameTooLongOrIntoAFullStream) {
    TStoredListInfoHolder h(SampleInfo());
    // 256 characters cannot fit the one-byte length, so the save fails and writes nothing.
    h.data.stoplist_filename = std::u16string(256, u'n');
    TMemoryStream m;
    EXPECT_FALSE(h.SaveToStream(m));
    EXPECT_EQ(m.Size(), 0);

    TStoredListInfoHolder full(SampleInfo());
    // 100 bytes is short of the 259-byte block, so the write itself fails.
    CappedStream capped(100);
    EXPECT_FALSE(full.SaveToStream(capped));
}

TEST(StringlistWithIntegerListTest, OwnsItsAttachedLists) {
    TStringlistWithIntegerList s;
    auto attached = std::make_unique<TAttachedLongintList>();
    attached->AddOne(7);
    EXPECT_EQ(s.AddWithList(u"head", std::move(attached)), 0);
    s.Add(u"plain");
    ASSERT_NE(s.IntegerList(0), nullptr);
    EXPECT_EQ(s.IntegerList(0)->GetAValue(0), 7);
    // Rows without an attached list and indexes past the end both give nullptr.
    EXPECT_EQ(s.IntegerList(1), nullptr);
    EXPECT_EQ(s.IntegerList(2), nullptr);
    s.Clear();  // the leak checker sees the list freed
    EXPECT_EQ(s.Count(), 0);
}

}  // namespace
