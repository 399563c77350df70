/*
 * Tests the join, zap, delete, mark, category and random-reduce operations of TCVBaseDataClass
 * through TMarkList, whose rows are TMarkRows holding one word each. Every TMarkRow adds itself to
 * g_live_rows when built and removes itself when destroyed, so CheckConsistent can tell whether a
 * pointer held by the row array or a join list still names a live row. MakeList builds a list with
 * one row per character, and tests find rows by their letter through IndexOfWord and read results
 * back as concatenated letters through Words and JoinedWords. The parameterised suite replays
 * operation strings and runs CheckConsistent after each step.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "corpus/results/work_CV_base.h"
#include "corpus/results/work_CV_base_entry.h"
#include "platform/vcl/StringLists.h"
#include "runtime/lists/Useful_Classes.h"

using namespace cv;

namespace {

// Every row alive, so a test can tell a dangling reference from a live one.
std::set<const TCVBaseListObject*> g_live_rows;

class TMarkRow : public TCVBaseListObject {
public:
    // Insertion in the constructor and erasure in the destructor keep g_live_rows equal to the
    // TMarkRows not yet destroyed, which both the aliveness checks and the copy-destruction checks
    // read.
    TMarkRow(TCVBaseDataClass* list, bool unicode) : TCVBaseListObject(list, unicode) { g_live_rows.insert(this); }
    ~TMarkRow() override { g_live_rows.erase(this); }
    std::u16string word;
    int32_t freq = 0;
    // All three word accessors ignore their index and flag arguments and read or write the single
    // word, so a row has one spelling whatever column is asked for.
    std::u16string MainWordOnly(bool) override { return word; }
    std::u16string GetAWordAsString(int32_t, int32_t, bool) override { return word; }
    void SetAWordAsString(int32_t, int32_t, const std::u16string& w, bool) override { word = w; }
    int32_t GetFreq() override { return freq; }
};

class TMarkList : public TCVBaseDataClass {
public:
    // Rows come from EntriesClassOf<TMarkRow>, so every row this list makes, including the loose
    // ones from NewLooseRow, is a TMarkRow and is tracked in g_live_rows.
    TMarkList() : TCVBaseDataClass(nullptr, EntriesClassOf<TMarkRow>, grid_alph_order, lt_word_list, true, 1252, 0x0409, 1) {}
    std::set<int32_t> refused;  // rows MayRemoveEntry refuses
    bool refuse_all = false;
    // Takes an index, not a row: refuse_all refuses every row, otherwise only indexes in refused
    // are refused, so refused = {5} pins f in a list built from "abcdefghij".
    bool MayRemoveEntry(int32_t row) override { return !refuse_all && !refused.contains(row); }

    // A row of the list's class that is in no array (as a saved list's reader makes them).
    TMarkRow* NewLooseRow(const std::u16string& w) {
        // The row comes from the list's class factory but is never added, so Count does not
        // change; the caller hands it to a join list with AddPrivateJoinInstance.
        auto* r = static_cast<TMarkRow*>(fEntriesClass(this, true));
        r->word = w;
        return r;
    }
    // A linear scan that answers -1 when no row holds the word; the sequence test passes that -1
    // straight on once a row has left the array.
    int32_t IndexOfWord(const std::u16string& w) const {
        for (int32_t i = 0; i < Count(); ++i)
            if (static_cast<TMarkRow*>(GetADataEntry(i))->word == w) return i;
        return -1;
    }
    std::u16string Words() const {
        std::u16string s;
        // Concatenation in array order, so "abcdef" with b and d removed reads "acef".
        for (int32_t i = 0; i < Count(); ++i) s += static_cast<TMarkRow*>(GetADataEntry(i))->word;
        return s;
    }
    std::u16string JoinedWords(int32_t row) const {
        std::u16string s;
        // A row without its own join list gives an empty string; otherwise it gives the joined
        // rows' words in join-list order, such as "bc" after Jab then Jac.
        if (const TJoinlist* j = GetADataEntry(row)->OwnJoinlist())
            for (int32_t i = 0; i < j->Count(); ++i) s += static_cast<TMarkRow*>(j->Item(i))->word;
        return s;
    }
};

TCVListPtr<TMarkList> MakeList(const std::u16string& words) {
    auto list = CreateList<TMarkList>();
    // Each character becomes its own row, so MakeList(u"abc") starts with a, b and c at indexes 0,
    // 1 and 2.
    for (char16_t c : words) list->AddAWordEntry(std::u16string(1, c));
    return list;
}

// Every row the array or a join list names is alive, each is named once, and
// a row of the array is flagged joined elsewhere exactly when a join list
// names it. Answers how many rows are named.
int32_t CheckConsistent(const TMarkList& list) {
    // named gathers each distinct row seen from either source, while in_array and in_joins keep
    // the two sources apart for the flag check at the end.
    std::set<const TCVBaseListObject*> named, in_array, in_joins;
    for (int32_t i = 0; i < list.Count(); ++i) {
        const TCVBaseListObject* r = list.GetADataEntry(i);
        EXPECT_TRUE(g_live_rows.contains(r)) << "array row " << i << " is not alive";
        EXPECT_TRUE(named.insert(r).second) << "row named twice";
        in_array.insert(r);
    }
    for (int32_t i = 0; i < list.Count(); ++i)
        if (const TJoinlist* j = list.GetADataEntry(i)->OwnJoinlist())
            for (int32_t k = 0; k < j->Count(); ++k) {
                const TCVBaseListObject* r = j->Item(k);
                EXPECT_TRUE(g_live_rows.contains(r)) << "joined row of " << i << " is not alive";
                // A row in two join lists, or twice in one, fails here; a row both in the array
                // and a join list is allowed, since the array pass never fills in_joins.
                EXPECT_TRUE(in_joins.insert(r).second) << "row joined twice";
                // A row named by both the array and a join list counts once, so the size returned
                // is the number of distinct rows, the figure compared with KeptRowCount.
                named.insert(r);
            }
    // Only array rows are checked: the JoinedElsewhere flag must be set exactly when some join
    // list names the row.
    for (const TCVBaseListObject* r : in_array)
        EXPECT_EQ(r->JoinedElsewhere(), in_joins.contains(r));
    return static_cast<int32_t>(named.size());
}

TEST(ResultListMarks, JoinRefusals) {
    auto list = MakeList(u"abcde");
    // Joining a row to itself, an index past the five rows and -1 are each refused with false.
    EXPECT_FALSE(list->Join(3, 3, false));
    EXPECT_FALSE(list->Join(3, 7, false));
    EXPECT_FALSE(list->Join(-1, 2, false));
    // Even with only refused joins so far, ListModified already holds mod_lemmatising.
    EXPECT_TRUE(list->ListModified.Contains(mod_lemmatising));
    EXPECT_TRUE(list->Join(0, 1, false));
    EXPECT_FALSE(list->Join(2, 1, false)) << "b is already joined under a";
    EXPECT_FALSE(list->Join(1, 2, false)) << "a joined row is not a head";
    EXPECT_FALSE(list->JoinRows(TCVLongintList()));
    CheckConsistent(*list);
}

// Joining a row that heads joins of its own moves those joins to the new head: after b heads e,
// joining b under a gives a the join list "be", b keeps no joins of its own, and both b and e
// carry the joined-elsewhere flag.
TEST(ResultListMarks, JoinMovesJoinedRowsBehindTheirHead) {
    auto list = MakeList(u"abcde");
    ASSERT_TRUE(list->Join(1, 4, false));
    ASSERT_TRUE(list->Join(0, 1, false));
    EXPECT_EQ(list->JoinedWords(0), u"be");
    EXPECT_EQ(list->EntryJoinCount(1), 0);
    EXPECT_TRUE(list->EntryJoinedElsewhere(1));
    EXPECT_TRUE(list->EntryJoinedElsewhere(4));
    const auto data = list->JoinedWordData(0);
    ASSERT_EQ(data.size(), 2u);
    EXPECT_EQ(data[1].wd, u"e");
    TPrivateDetailsRec3 details;
    // c at index 2 has no joins, so GetEntryJoinInfo answers nullptr rather than an empty list.
    EXPECT_EQ(list->GetEntryJoinInfo(2, details), nullptr);
    EXPECT_EQ(list->GetEntryJoinInfo(0, details)->Count(), 2);
    CheckConsistent(*list);
}

TEST(ResultListMarks, JoinWithUndoRecordsOneAction) {
    auto list = MakeList(u"abc");
    // With the undo argument true, the join records one a_joining action, found at index 0 of
    // Actions.
    EXPECT_TRUE(list->Join(0, 2, true));
    EXPECT_TRUE(list->CanUnDo());
    EXPECT_EQ(list->UndoList->Actions().Item(0)->action, a_joining);
    EXPECT_EQ(list->JoinedWords(0), u"c");
}

// Operation sequences on "abcdef": Jxy joins y under x, Ux unjoins x, A
// unjoins all, Dx marks x deleted, Z / z zaps with / without undo data, R3
// reduces at random to 1 row, C clears the undo list. After each step every
// named row is alive and the flags agree; at the end, once the undo list is
// cleared, a list zapped without undo data keeps no row that nothing names.
struct SeqCase {
    // Read character by character: a letter after J, U or D names a row by its word, and the digit
    // after R is the target row count.
    const char* ops;
    const char16_t* rows;    // rows left, in order
    const char16_t* joined;  // joined rows of the first row
};

class JoinZapSequences : public ::testing::TestWithParam<SeqCase> {};

TEST_P(JoinZapSequences, LeaveConsistentRows) {
    const SeqCase& c = GetParam();
    auto list = MakeList(u"abcdef");
    const std::string ops = c.ops;
    for (size_t i = 0; i < ops.size(); ++i) {
        // Rows are looked up by word at each step, because zaps and reductions shift indexes; a
        // word no longer in the array gives -1.
        const auto idx = [&](char w) { return list->IndexOfWord(std::u16string(1, static_cast<char16_t>(w))); };
        switch (ops[i]) {
            case 'J':
                // J uses the next two letters, head first, then the row joined under it; i += 2
                // plus the loop's ++i moves past both. The result is not checked, so a refused
                // join is a legal step.
                list->Join(idx(ops[i + 1]), idx(ops[i + 2]), false);
                i += 2;
                break;
            case 'U':
                list->UnJoin(idx(ops[++i]));
                break;
            case 'A':
                list->UnJoinAll();
                break;
            case 'D':
                list->SetEntryDeleted(idx(ops[++i]), true);
                break;
            case 'Z':
                list->Zap(true);
                break;
            case 'z':
                list->Zap(false);
                break;
            case 'R':
                // Subtracting '0' turns the digit into the count, so R1 asks for one row; the seed
                // is always 7, so a sequence always reduces the same way.
                list->RandomReduceTo(ops[++i] - '0', 7);
                break;
            case 'C':
                list->UndoList->Clear();
                break;
        }
        CheckConsistent(*list);
    }
    EXPECT_EQ(list->Words(), c.rows);
    if (list->Count() > 0) {
        EXPECT_EQ(list->JoinedWords(0), c.joined);
    }
    list->UndoList->Clear();
    // A head dropped with its zap's undo data leaves the rows joined under it
    // to the list, which keeps them until it is cleared.
    if (ops.find('Z') == std::string::npos)
        EXPECT_EQ(list->KeptRowCount(), CheckConsistent(*list)) << "rows kept that nothing names";
    else
        EXPECT_GE(list->KeptRowCount(), CheckConsistent(*list));
}

// Traces: "JabJacz" zaps b and c out of the array though neither was marked, leaving "adef" with a
// heading "bc"; "JabDaz" marks the head a and the zap takes a and b, leaving "cdef"; "JabDbz"
// marks only b, which leaves the array but stays in a's join list; in "DbDczDaZJdeR1Ud" the
// reduction to one row keeps both d and its joined e, so "de" is left.
INSTANTIATE_TEST_SUITE_P(
    ResultListMarks, JoinZapSequences,
    ::testing::Values(SeqCase{"JabJacz", u"adef", u"bc"}, SeqCase{"JabJaczUa", u"adef", u""},
                      SeqCase{"JabJacZUa", u"adef", u""}, SeqCase{"JabJacZUaC", u"adef", u""},
                      SeqCase{"JabZCUa", u"acdef", u""}, SeqCase{"JabDaz", u"cdef", u""},
                      SeqCase{"JabDaZC", u"cdef", u""}, SeqCase{"JabDbz", u"acdef", u"b"},
                      SeqCase{"JabJcdzA", u"acef", u""}, SeqCase{"JabUaz", u"abcdef", u""},
                      SeqCase{"JabJaczR1", u"a", u"bc"}, SeqCase{"DbDczDaZJdeR1Ud", u"de", u""},
                      SeqCase{"JabJacJadJaeJafz", u"a", u"bcdef"}, SeqCase{"JbaJbcDbzA", u"def", u""}));

TEST(ResultListMarks, ZapWithUndoCountsAndRecords) {
    auto list = MakeList(u"abcdef");
    EXPECT_FALSE(list->Zap(true)) << "nothing marked";
    EXPECT_FALSE(list->CanUnDo());
    list->SetEntryDeleted(1, true);
    list->SetEntryDeleted(3, true);
    list->SetEntryDeleted(5, true);
    // lifetimezaps starts at 10, and the three zapped rows b, d and f raise it to 13.
    list->StoredListInfo->data.lifetimezaps = 10;
    EXPECT_TRUE(list->Zap(true));
    EXPECT_EQ(list->StoredListInfo->data.lifetimezaps, 13);
    EXPECT_EQ(list->UndoList->Actions().Count(), 1);
    EXPECT_EQ(list->UndoList->Actions().Item(0)->action, a_zapping);
    // b, d and f at indexes 1, 3 and 5 are gone, leaving "ace", and the list is not left busy.
    EXPECT_EQ(list->Words(), u"ace");
    EXPECT_FALSE(list->ListBusy());
}

// a's join list holds the loose copies B and c while the array rows b and c carry only the
// joined-elsewhere flag; d is then joined at run time. Unjoining a must destroy just the two
// copies, keep d alive in the array, clear every flag and reset join_created_in_load.
TEST(ResultListMarks, UnjoiningALoadedHeadFreesOnlyTheRowsTheLoadMade) {
    auto list = MakeList(u"abcd");
    // As a load leaves it: b and c of the array are joined under a, and a's
    // join list holds copies the reader made.
    TCVBaseListObject* a = list->GetADataEntry(0);
    a->EnsurePrivateObjExists();
    TMarkRow* b_copy = list->NewLooseRow(u"B");
    TMarkRow* c_copy = list->NewLooseRow(u"c");
    a->AddPrivateJoinInstance(b_copy);
    a->AddPrivateJoinInstance(c_copy);
    list->GetADataEntry(1)->EnsurePrivateObjExists().SetJoinedElsewhere(true);
    list->GetADataEntry(2)->EnsurePrivateObjExists().SetJoinedElsewhere(true);
    // d joined later, at run time.
    TCVBaseListObject* d = list->GetADataEntry(3);
    ASSERT_TRUE(list->Join(0, 3, false));
    EXPECT_EQ(list->EntryJoinCount(0), 3);

    EXPECT_TRUE(list->UnJoin(0));
    // Leaving g_live_rows shows the copies' destructors ran.
    EXPECT_FALSE(g_live_rows.contains(b_copy));
    EXPECT_FALSE(g_live_rows.contains(c_copy));
    ASSERT_TRUE(g_live_rows.contains(d));
    EXPECT_EQ(list->Words(), u"abcd");
    for (int32_t i = 0; i < 4; ++i) EXPECT_FALSE(list->EntryJoinedElsewhere(i)) << i;
    EXPECT_FALSE(a->PrivateDetails().join_created_in_load);
    EXPECT_EQ(list->KeptRowCount(), CheckConsistent(*list));
}

// b holds the loose copy x in its join list before b is joined under a; the join carries x along
// with b, giving a the join list "bx", and UnJoinAll afterwards destroys x.
TEST(ResultListMarks, LoadMadeRowsFollowTheirHeadIntoAnotherJoin) {
    auto list = MakeList(u"abc");
    TCVBaseListObject* b = list->GetADataEntry(1);
    b->EnsurePrivateObjExists();
    TMarkRow* copy = list->NewLooseRow(u"x");
    b->AddPrivateJoinInstance(copy);
    ASSERT_TRUE(list->Join(0, 1, false));
    EXPECT_EQ(list->JoinedWords(0), u"bx");
    list->UnJoinAll();
    EXPECT_FALSE(g_live_rows.contains(copy));
    EXPECT_EQ(list->KeptRowCount(), CheckConsistent(*list));
}

TEST(ResultListMarks, RandomReduceEndsAndSparesJoinsAndRefusedRows) {
    auto list = MakeList(u"abcdefghij");
    ASSERT_TRUE(list->Join(0, 1, false));  // a heads b
    list->refused = {5};                   // f
    // f is refused and a heads b, so reducing ten rows to three with seed 42 leaves exactly a, b
    // and f.
    list->RandomReduceTo(3, 42);
    EXPECT_EQ(list->Count(), 3);
    EXPECT_NE(list->IndexOfWord(u"a"), -1);
    EXPECT_NE(list->IndexOfWord(u"b"), -1);
    EXPECT_NE(list->IndexOfWord(u"f"), -1);
    EXPECT_TRUE(list->ListModified.Contains(mod_deleting));
    EXPECT_FALSE(list->ListBusy());
    EXPECT_EQ(list->KeptRowCount(), CheckConsistent(*list));

    // The same seed gives the same rows.
    auto again = MakeList(u"abcdefghij");
    // Two fresh lists reduced with the same target and seed 9 must end with the same five words.
    again->RandomReduceTo(5, 9);
    auto third = MakeList(u"abcdefghij");
    third->RandomReduceTo(5, 9);
    EXPECT_EQ(again->Words(), third->Words());
    EXPECT_EQ(again->Count(), 5);
}

// With refuse_all, asking for two rows removes nothing and the call still returns.
TEST(ResultListMarks, RandomReduceEndsWhenEveryRowIsRefused) {
    auto list = MakeList(u"abcdef");
    list->refuse_all = true;
    list->RandomReduceTo(2, 1);
    EXPECT_EQ(list->Count(), 6);
    // Targets of 0, of the row count 6 and of 9 each leave all six rows, even with no row refused.
    for (int32_t n : {0, 6, 9}) {
        auto l = MakeList(u"abcdef");
        l->RandomReduceTo(n, 1);
        EXPECT_EQ(l->Count(), 6) << n;
    }
}

// Each step is a row, the value written to it and the MarcacoesExistentes expected afterwards.
TEST(ResultListMarks, MarksCountRealChanges) {
    auto list = MakeList(u"abc");
    struct Step {
        int32_t row;
        uint8_t value;
        int32_t count;
    };
    // Trace: rows 0 and 1 set to 1 give 2; changing row 1 to 2 and back keeps 2 since it stays
    // nonzero; zeroing the unmarked row 2 keeps 2; zeroing row 0 gives 1, and again keeps 1; row
    // 7, outside the three rows, changes nothing.
    const Step steps[] = {{0, 1, 1}, {1, 1, 2}, {1, 2, 2}, {1, 1, 2}, {2, 0, 2}, {0, 0, 1}, {0, 0, 1}, {7, 1, 1}};
    for (const Step& s : steps) {
        list->SetEntryMarcacao(s.row, s.value);
        EXPECT_EQ(list->MarcacoesExistentes, s.count) << s.row << " " << int(s.value);
    }
    EXPECT_EQ(list->EntryMarcacao(1), 1);
    // Reading row 3 of a three-row list throws EAssertionFailed, unlike the out-of-range write to
    // row 7 above.
    EXPECT_THROW(list->EntryMarcacao(3), EAssertionFailed);
    list->UnmarkAll();
    EXPECT_EQ(list->MarcacoesExistentes, 0);
    list->SetEntryMarcacao(2, 2);
    // ClearMarcacao zeroes the counter and also sets row 2's value back to 0.
    list->ClearMarcacao();
    EXPECT_EQ(list->MarcacoesExistentes, 0);
    EXPECT_EQ(list->EntryMarcacao(2), 0);
}

TEST(ResultListMarks, FlagsAndIndexLists) {
    auto list = MakeList(u"abcd");
    EXPECT_FALSE(list->EntryIsDeleted(0));
    EXPECT_FALSE(list->GetADataEntry(0)->PrivateObjExists()) << "queries create nothing";
    TCVLongintList rows;
    EXPECT_FALSE(list->DeleteARange(rows, true, true));
    rows.AddOne(1);
    rows.AddOne(3);
    EXPECT_TRUE(list->DeleteARange(rows, true, true));
    EXPECT_TRUE(list->EntryIsDeleted(1));
    EXPECT_TRUE(list->EntryIsDeleted(3));
    EXPECT_TRUE(list->MatchARange(rows, false, true));
    EXPECT_FALSE(list->MatchRows(nullptr, true));
    EXPECT_TRUE(list->EntryIsMatched(3));
    list->UnmatchAll();
    EXPECT_FALSE(list->EntryIsMatched(3));
    // Of the range calls above, exactly one left an undo action.
    EXPECT_EQ(list->UndoList->Actions().Count(), 1);
    // Deleting with undo puts an a_deleting action at the front of Actions.
    list->SetEntryDeletedWithUndo(0, true);
    EXPECT_EQ(list->UndoList->Actions().Item(0)->action, a_deleting);
    EXPECT_THROW(list->EntryIsDeleted(4), EAssertionFailed);
}

TEST(ResultListMarks, Categories) {
    auto list = MakeList(u"ab");
    // A category set with its colour marks mod_computation, while a category string set alone
    // below marks mod_edited.
    list->SetACategoryAndColour(0, TStringTrueColumnAndColourRec{2, 255, u"noun"});
    EXPECT_TRUE(list->ListModified.Contains(mod_computation));
    EXPECT_EQ(list->GetACategoryString(0, 2), u"noun");
    EXPECT_EQ(list->GetACategoryColour(0, 2), 255);
    // String and colour come back joined as text, "noun" followed by 255.
    EXPECT_EQ(list->GetACategoryStringAndColour(0, 2), u"noun255");
    list->SetACategoryString(1, 3, u"verb");
    EXPECT_TRUE(list->ListModified.Contains(mod_edited));
    EXPECT_EQ(list->GetACategoryString(1, 3), u"verb");
    list->ClearColourCategoryColours();
    EXPECT_EQ(list->GetACategoryString(0, 2), u"noun");
    // ClearCategories(2) empties column 2 only; row 1's column 3 category survives.
    list->ClearCategories(2);
    EXPECT_EQ(list->GetACategoryString(0, 2), u"");
    EXPECT_EQ(list->GetACategoryString(1, 3), u"verb");
    list->ClearACategory(1, 9);  // no category there: nothing happens
    EXPECT_THROW(list->GetACategoryRec(2, 0), EAssertionFailed);
}

TEST(ResultListMarks, LemmaInfoAndMergeChecks) {
    auto list = MakeList(u"ab");
    static_cast<TMarkRow*>(list->GetADataEntry(1))->freq = 7;
    TStringList strings;
    int32_t called = -1;
    // Row 1 yields one string, its word "b", with its GetFreq value 7 as the object, and the
    // callback receives row 1.
    list->PopulateAStringlistWithLemmaInfo(strings, 1, [&](int32_t row, TStrings&) { called = row; }, true);
    ASSERT_EQ(strings.Count(), 1);
    EXPECT_EQ(strings.Get(0), u"b");
    EXPECT_EQ(strings.ObjectAsInt(0), 7);
    EXPECT_EQ(called, 1);

    auto other = MakeList(u"cd");
    // After the merge checks against a two-row list, capacity covers at least both lists' four
    // rows.
    EXPECT_TRUE(list->DonePreMergeChecks(*other));
    EXPECT_GE(list->Capacity(), 4);
}

}  // namespace
