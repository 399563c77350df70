/*
 * Tests how a base result list runs its lemma, match, stop-word and duplicate passes. The list is
 * a small word list whose rows hold a word, a source-text name and a frequency. TLemmaRow and
 * TLemmaList give the base list a main word column, an alphabetical sort over that word, a
 * duplicate rule, and helpers that read back live, matched and joined words. LemmaListTest writes
 * each word file as UTF-16 and loads it into the word-list tool as a lemma, match or stop list
 * before the pass is called. The parameterised tests repeat each case with a UTF-16 list and an
 * 8-bit code page 1251 list, both in the Russian locale.
 */
#include "corpus/results/work_CV_base_lemma.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "corpus/results/work_CV_base_entry.h"
#include "platform/vcl/SysUtils.h"
#include "runtime/identity/my_types.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/records/lemma_list_texts.h"
#include "runtime/search/search_items.h"
#include "suite/lemmatiser/CV7CorvaneLemmatiser.h"
#include "suite/tokenpool/TOKENPOOL7.h"
#include "tests/support/lemmatiser_folder_test.h"

using namespace cv;

namespace {

// Locale identifiers passed both as a list's lcid and with each loaded word file.
constexpr uint32_t kEnglishUS = 0x0409;
constexpr uint32_t kRussian = 0x0419;

// A row with a word (column 1), the text it came from (column 2) and a
// frequency; duplicates have the same word and text.
class TLemmaRow : public TCVBaseListObject {
public:
    using TCVBaseListObject::TCVBaseListObject;
    // Both entry strings are released only for a row that has a Parent.
    ~TLemmaRow() override {
        if (Parent) {
            DeleteEntryString(word);
            DeleteEntryString(prefix);
        }
    }

    // word is column 1 and the key for sorting, look-up and duplicates; prefix holds affix text
    // such as "<un>" and is not compared by Duplicates.
    TEntryString word = nullptr;
    TEntryString prefix = nullptr;
    std::u16string text;
    int32_t freq = 0;

    // Column 1 yields the word and column 2 the source text; any other column falls back to the
    // base row.
    std::u16string GetAWordAsString(int32_t row, int32_t col, bool unicode) override {
        if (col == 1) return EntryStringText(word);
        if (col == 2) return text;
        return TCVBaseListObject::GetAWordAsString(row, col, unicode);
    }
    // Row, column and the unicode flag are ignored: any call replaces word.
    void SetAWordAsString(int32_t, int32_t, const std::u16string& w, bool) override { ReplaceEntryString(word, w); }
    void SetAPrefixAsString(int32_t, int32_t, const std::u16string& t, bool) override {
        ReplaceEntryString(prefix, t);
    }
    int32_t WordFrequency() override { return freq; }
    int32_t ThisListsMainWordColumn() override { return 1; }
    TEntryString ThisListsMainWord() override { return word; }
    // Two rows count as duplicates only when both word and text match, so "b" from t1 and "b" from
    // t2 stay distinct; frequency and prefix play no part.
    bool Duplicates(TCVBaseListObject* other, bool) override {
        auto* o = static_cast<TLemmaRow*>(other);
        return EntryStringText(word) == o->EntryStringText(o->word) && text == o->text;
    }
};

class TLemmaList : public TCVBaseLemmaMatchCapableList {
public:
    // The list has no owner and one column and starts in alphabetical grid order. CompareWord is
    // installed so that the default word-position search can compare rows with the word being
    // sought.
    TLemmaList(bool unicode, uint16_t code_page, uint32_t lcid)
        : TCVBaseLemmaMatchCapableList(nullptr, EntriesClassOf<TLemmaRow>, 1, unicode, code_page, lcid, lt_word_list,
                                       grid_alph_order) {
        CompareWordsFunct = static_cast<decltype(CompareWordsFunct)>(&TLemmaList::CompareWord);
        FindWordPosFunct = &TCVBaseDataClass::DefaultFindWordPos;
    }

    TLemmaRow* Row(int32_t i) const { return static_cast<TLemmaRow*>(GetADataEntry(i)); }
    std::u16string Word(int32_t i) const { return Row(i)->EntryStringText(Row(i)->word); }
    // Linear scan that returns the first row holding the word, or -1; with duplicates, later
    // copies are never reported.
    int32_t RowOf(const std::u16string& w) const {
        for (int32_t i = 0; i < Count(); ++i)
            if (Word(i) == w) return i;
        return -1;
    }
    void AddRows(const std::vector<std::u16string>& words) {
        for (const auto& w : words) AddRow(w, 1);
    }
    // freq and text are set on whatever index AddAWordEntry reports, not on the last row.
    int32_t AddRow(const std::u16string& w, int32_t freq, const std::u16string& text = {}) {
        const int32_t i = AddAWordEntry(w);
        Row(i)->freq = freq;
        Row(i)->text = text;
        return i;
    }
    // The words of the rows not marked deleted, in list order.
    std::vector<std::u16string> LiveWords() const {
        std::vector<std::u16string> out;
        for (int32_t i = 0; i < Count(); ++i)
            if (!Row(i)->IsDeleted()) out.push_back(Word(i));
        return out;
    }
    std::set<std::u16string> MatchedWords() const {
        std::set<std::u16string> out;
        for (int32_t i = 0; i < Count(); ++i)
            if (Row(i)->IsMatched()) out.insert(Word(i));
        return out;
    }
    // Returns an empty set when the headword has no row or the row owns no join list; otherwise it
    // returns the words of the rows in that list.
    std::set<std::u16string> JoinedUnder(const std::u16string& head) const {
        std::set<std::u16string> out;
        const int32_t h = RowOf(head);
        if (h < 0 || !Row(h)->OwnJoinlist()) return out;
        const TJoinlist& joined = *Row(h)->OwnJoinlist();
        for (int32_t i = 0; i < joined.Count(); ++i) {
            auto* r = static_cast<TLemmaRow*>(joined.Item(i));
            out.insert(r->EntryStringText(r->word));
        }
        return out;
    }

    // The alphabetical order the runs sort into, so look-ups halve.
    void EnsureAlphabeticalAscendingSort() override {
        // Sorts on column 1 with CompareRows and flags the order as alphabetical and ascending,
        // which the lemma test later reads back through sort_is_alph_ascending.
        Set1Sort(main_sort, 1);
        CVSortSettings.mainsorts[main_sort] = static_cast<TCVBaseListSortCompare>(&TLemmaList::CompareRows);
        CVSortSettings.main_sort_is_alphabetical = true;
        CVSortSettings.ascending_orders[main_sort] = true;
    }
    int32_t CompareRows(TCVBaseListObject* a, TCVBaseListObject* b) {
        return comparefunct(fLCID, static_cast<TLemmaRow*>(a)->word, static_cast<TLemmaRow*>(b)->word);
    }
    // Compares a row's word with base_compare_pointer, the word currently being sought, under the
    // list's own LCID.
    int32_t CompareWord(TCVBaseListObject* item) {
        return comparefunct(fLCID, static_cast<TLemmaRow*>(item)->word, base_compare_pointer);
    }
    // Tallies each removed stop word by length, with every length of 50 or more sharing slot 50.
    // For example, removing "в" and then "и" leaves slot 1 at 2.
    void AdjustStopListWordLengths(TCVBaseListObject* row) override {
        const auto length = Word(IndexOf(row)).size();
        ++stoplist_wordlengths[length < 50 ? length : 50];
    }
};

using TLemmaListPtr = TCVListPtr<TLemmaList>;

// One list configuration: the name becomes the test-name suffix, and the other fields go straight
// to the TLemmaList constructor.
struct ListMode {
    const char* name;
    bool unicode;
    uint16_t code_page;
    uint32_t lcid;
};

class LemmaListTest : public testing_support::LemmatiserFolderTest {
protected:
    LemmaListTest() : LemmatiserFolderTest("lemma_list_") {}
    // Writes the lines as a UTF-16 file and loads it as the word-list tool's
    // list of that kind.
    void LoadList(const std::u16string& lines, uint8_t kind, uint32_t lcid = kEnglishUS) {
        // The counter gives every load in a test its own file (list0.txt, list1.txt, …), so an
        // earlier file is never overwritten.
        const std::string name = "list" + std::to_string(files_++) + ".txt";
        testing_support::WriteFileBytes(PathOf(name), testing_support::MarkedUtf16Bytes(lines, false));
        // The load must report -1; on failure, the offending lines are printed in UTF-8.
        ASSERT_EQ(LoadedOne(tt_wordlist, NameOf(name).c_str(), kind, {}, {}, lcid), -1) << UTF8Encode(lines);
    }
    static TLemmaListPtr NewList(const ListMode& mode) {
        return CreateList<TLemmaList>(mode.unicode, mode.code_page, mode.lcid);
    }

private:
    int files_ = 0;
};

// The same Russian words in a UTF-16 list and in an 8-bit list of code page
// 1251 (not the process default): every look-up must convert through the
// list's own code page.
const ListMode kModes[] = {
    {"utf16", true, 1251, kRussian},
    {"cp1251", false, 1251, kRussian},
};

class LemmaListModeTest : public LemmaListTest, public testing::WithParamInterface<ListMode> {};

// Names each instance after its mode, so the tests appear as …/utf16 and …/cp1251.
INSTANTIATE_TEST_SUITE_P(Modes, LemmaListModeTest, testing::ValuesIn(kModes),
                         [](const testing::TestParamInfo<ListMode>& info) { return std::string(info.param.name); });

TEST_P(LemmaListModeTest, LemmaFormsJoinUnderPresentAndNewHeadwords) {
    auto list = NewList(GetParam());
    // Six rows; the lemma file then joins forms under "бежать" and adds "идти", giving seven rows.
    list->AddRows({u"шёл", u"бежать", u"дом", u"бегу", u"иду", u"бежал"});
    // "Бегу" in another case; "идти" is no row; "летать" has no form in the list.
    LoadList(u"бежать -> бежал, Бегу\nидти -> шёл, иду\nлетать -> летал\n", as_lemma, kRussian);
    // "Бегу" joins in spite of its case, and "летать" adds nothing because its only form, "летал",
    // has no row.
    list->CheckLemmas();
    EXPECT_EQ(list->JoinedUnder(u"бежать"), (std::set<std::u16string>{u"бежал", u"бегу"}));
    ASSERT_GE(list->RowOf(u"идти"), 0) << "an absent headword with forms becomes one new row";
    EXPECT_EQ(list->JoinedUnder(u"идти"), (std::set<std::u16string>{u"шёл", u"иду"}));
    EXPECT_EQ(list->RowOf(u"летать"), -1);
    EXPECT_EQ(list->Count(), 7);
    EXPECT_TRUE(list->CVSortSettings.sort_is_alph_ascending);
    // Order after the re-sort: бегу, бежал, бежать, дом, идти, иду, шёл, so the new headword sits
    // at index 4.
    EXPECT_EQ(list->Word(4), u"идти") << "sorted again after the headword was added";
    EXPECT_TRUE(list->Row(list->RowOf(u"шёл"))->JoinedElsewhere());
    EXPECT_FALSE(list->Row(list->RowOf(u"дом"))->JoinedElsewhere());
    // One headword ("идти") was added by this run.
    EXPECT_EQ(list->TempLemmaAddList->Count(), 1);
    // A second run starts with an empty list of added headwords.
    UnloadOne(tt_wordlist, as_lemma);
    // With no lemma list loaded, the run adds no row, so the count stays at seven.
    list->CheckLemmas();
    EXPECT_EQ(list->TempLemmaAddList->Count(), 0);
    EXPECT_EQ(list->Count(), 7);
}

TEST_P(LemmaListModeTest, MatchPatternsSelectRows) {
    const std::vector<std::u16string> words = {u"рука", u"дома", u"ряд2", u"кот", u"окно", u"дом", u"домик"};
    struct Case {
        const char16_t* pattern;
        std::set<std::u16string> selected;
    };
    const Case cases[] = {
        {u"*ка", {u"рука"}},                     // ends with
        {u"дом*", {u"дом", u"дома", u"домик"}},  // begins with
        {u"*ок*", {u"окно"}},                    // contains
        {u"#", {u"ряд2"}},                       // holds a digit
        {u"КОТ", {u"кот"}},                      // a plain word, case ignored
        {u"собака", {}},                         // no row
    };
    // Each case starts from a fresh list, so marks from an earlier pattern cannot carry over.
    for (const Case& c : cases) {
        SCOPED_TRACE(UTF8Encode(c.pattern));
        auto list = NewList(GetParam());
        list->AddRows(words);
        LoadList(std::u16string(c.pattern) + u"\n", as_match, kRussian);
        // CheckMatches(0) marks the selected rows and returns how many there are.
        EXPECT_EQ(list->CheckMatches(0), static_cast<int32_t>(c.selected.size()));
        EXPECT_EQ(list->MatchedWords(), c.selected);
        EXPECT_EQ(list->fmatch_action, match_now);
        EXPECT_EQ(list->fmatch_basis, file_based);
    }
}

TEST_P(LemmaListModeTest, MatchActionsDeleteUndeleteAndClear) {
    auto list = NewList(GetParam());
    list->AddRows({u"дом", u"дома", u"кот", u"рука"});
    LoadList(u"дом*\nрука\n", as_match, kRussian);

    EXPECT_EQ(list->CheckMatches(156), 3);  // delete the matches
    EXPECT_EQ(list->LiveWords(), (std::vector<std::u16string>{u"кот"}));

    auto others = NewList(GetParam());
    others->AddRows({u"дом", u"дома", u"кот", u"рука"});
    // others loads no file of its own: the match list loaded above belongs to the tool, so it
    // selects the same three words here, and 157 deletes only "кот".
    EXPECT_EQ(others->CheckMatches(157), 3);  // delete what does not match
    EXPECT_EQ(others->LiveWords(), (std::vector<std::u16string>{u"дом", u"дома", u"рука"}));
    // The deletion of every row is one undo action.
    EXPECT_TRUE(others->Undo());
    EXPECT_FALSE(others->CanUnDo());
    EXPECT_EQ(others->LiveWords().size(), 4u);

    // After the undo, all four rows are live again, and the same three are marked.
    EXPECT_EQ(others->CheckMatches(0), 3);
    EXPECT_EQ(others->MatchedWords().size(), 3u);
    UnloadOne(tt_wordlist, as_match);  // clearing never needs the list
    // 209 clears every mark even with no match list loaded, and it matches nothing.
    EXPECT_EQ(others->CheckMatches(209), 0);
    EXPECT_TRUE(others->MatchedWords().empty());
    EXPECT_EQ(others->fmatch_action, remove_match_marking);
}

TEST_P(LemmaListModeTest, StopWordsAreCountedAndRemoved) {
    auto list = NewList(GetParam());
    // Frequencies 40 and 50 on the two stop words give the expected token total of 90.
    list->AddRow(u"в", 40);
    list->AddRow(u"дом", 3);
    list->AddRow(u"и", 50);
    list->AddRow(u"кот", 2);
    // "не" has no row, so it adds nothing to the counts; "И" still removes "и".
    LoadList(u"И\nв\nне\n", as_stop, kRussian);
    // This 9 must be replaced by 2, which shows that the pass resets the count rather than adding
    // to it.
    list->stoplist_types = 9;  // reset by the run
    list->CheckStops();
    EXPECT_EQ(list->LiveWords(), (std::vector<std::u16string>{u"дом", u"кот"}));
    EXPECT_EQ(list->Count(), 2) << "the stop words are zapped";
    EXPECT_TRUE(list->CanUnDo());
    EXPECT_EQ(list->stoplist_types, 2);
    EXPECT_EQ(list->stoplist_tokens, 90);
    EXPECT_EQ(list->stoplist_wordlengths[1], 2);
    EXPECT_EQ(list->stoplist_wordlengths[3], 0);
    // The loaded stop list also answers free-text look-ups: "и" in the sentence is found.
    EXPECT_TRUE(AnyWordFoundInTheList(u"кот и дом"));
    EXPECT_FALSE(AnyWordFoundInTheList(u"кот дом"));
}

TEST_F(LemmaListTest, EightBitWordsFromACallbackUseTheListsCodePage) {
    auto list = NewList(kModes[1]);
    list->AddRows({u"дом", u"кот"});
    const std::string dom_1251 = "\xE4\xEE\xEC";  // "дом" in code page 1251
    // The bytes are read through the list's code page 1251, not the process default, so they reach
    // the row "дом" and delete it.
    list->StopWordFound(dom_1251.c_str(), false, false, 1, 1);
    EXPECT_EQ(list->stoplist_types, 1);
    EXPECT_TRUE(list->Row(0)->IsDeleted());
    list->MatchFound("\xEA\xEE\xF2", false, false, 0, 0);  // "кот", no total to divide by
    EXPECT_TRUE(list->Row(1)->IsMatched());
}

TEST_F(LemmaListTest, AffixedWordsAreFoundByTheirParts) {
    auto list = NewList(kModes[0]);
    const int32_t r = list->AddRow(u"do", 1);
    // The prefix goes on the "do" row only; "undo" is a separate row without a prefix.
    list->Row(r)->SetAPrefixAsString(r, 1, u"<un>", true);
    list->AddRow(u"undo", 1);
    // The affixed form matches the "do" row by its prefix and stem, and it leaves the "undo" row
    // unmarked.
    list->MatchFound(u"<un>do", true, true, 1, 1);
    EXPECT_EQ(list->MatchedWords(), (std::set<std::u16string>{u"do"}));
}

TEST_F(LemmaListTest, ItemsWhichMatchHonoursWildcardsAndSkipsDeletedRows) {
    auto list = NewList({"en", true, 1252, kEnglishUS});
    list->AddRow(u"sleep", 1, u"a.txt");
    list->AddRow(u"talking", 1, u"b.txt");
    list->AddRow(u"walk", 1, u"a.txt");
    list->AddRow(u"walked", 1, u"b.txt");
    list->AddRow(u"walker", 1, u"a.txt");
    // walker is marked deleted directly, so the whole-list search must skip it.
    list->Row(4)->EnsurePrivateObjExists().SetDeleted(true);
    TSearchWordItems items(TIgnore_tag_type{}, kEnglishUS, false);
    TIntegerDynArray added;
    items.AddedSearchWords(u"walk*", added);
    items.AddedSearchWords(u"*ing", added);
    // "walk*" selects rows 2 and 3 (row 4 is deleted), and "*ing" selects row 1, returned in row
    // order as 1, 2, 3.
    auto rows = list->ItemsWhichMatch(items, kEnglishUS, 1, 1);
    std::vector<int32_t> found;
    for (int32_t i = 0; i < rows->Count(); ++i) found.push_back(rows->GetAValue(i));
    EXPECT_EQ(found, (std::vector<int32_t>{1, 2, 3}));

    // Among the rows of one text, deleted rows included.
    auto in_a = list->ItemsWhichMatchBreakdown(items, kEnglishUS, 1, 2, u"a.txt");
    found.clear();
    for (int32_t i = 0; i < in_a->Count(); ++i) found.push_back(in_a->GetAValue(i));
    EXPECT_EQ(found, (std::vector<int32_t>{2, 4}));
}

TEST_F(LemmaListTest, MatchTemplateMarksTheRowsItSelects) {
    auto list = NewList({"en", true, 1252, kEnglishUS});
    list->AddRows({u"sleep", u"talking", u"walk", u"walked"});
    // With a template basis, the pattern given to the tool is used in place of any loaded match
    // file.
    SetMatchBasis(tt_wordlist, template_based);
    SetMatchFiftyWidechar(tt_wordlist, u"walk*");
    EXPECT_EQ(list->CheckMatches(0), 2);
    EXPECT_EQ(list->fmatch_basis, template_based);
    EXPECT_EQ(list->MatchedWords(), (std::set<std::u16string>{u"walk", u"walked"}));
    // 156 then deletes the two marked rows, leaving the unmarked ones live.
    EXPECT_EQ(list->CheckMatches(156), 2);
    EXPECT_EQ(list->LiveWords(), (std::vector<std::u16string>{u"sleep", u"talking"}));
}

TEST_F(LemmaListTest, NothingLoadedChangesNothing) {
    auto list = NewList(kModes[0]);
    list->AddRows({u"дом", u"кот"});
    list->CheckLemmas();
    EXPECT_EQ(list->CheckMatches(0), 0);
    // With no patterns nothing matches, so "delete what does not match" deletes both rows.
    EXPECT_EQ(list->CheckMatches(157), 0);  // every row deleted, none matched back
    EXPECT_TRUE(list->LiveWords().empty());
    auto other = NewList(kModes[0]);
    other->AddRows({u"дом", u"кот"});
    // With no stop list loaded, nothing is counted or removed.
    other->CheckStops();
    EXPECT_EQ(other->stoplist_types, 0);
    EXPECT_EQ(other->LiveWords(), (std::vector<std::u16string>{u"дом", u"кот"}));
    EXPECT_EQ(other->Count(), 2);
    EXPECT_FALSE(AnyWordFoundInTheList(u"дом кот"));
    // A missing archive counts as holding zero files.
    EXPECT_EQ(CountFilesInZipArchive(NameOf("missing.zip")), 0);
}

TEST_F(LemmaListTest, RemoveDuplicatesMarksEveryRepeatOfItsRun) {
    auto list = NewList(kModes[0]);
    list->AddRow(u"a", 1, u"t1");
    list->AddRow(u"a", 1, u"t1");
    list->AddRow(u"a", 1, u"t1");
    list->AddRow(u"b", 1, u"t1");
    list->AddRow(u"b", 1, u"t2");
    // Duplicates are found within each run of one word and are not limited to neighbours: row 5
    // repeats row 3 across row 4.
    list->AddRow(u"b", 1, u"t1");  // equal to the first b, not to its neighbour
    list->AddRow(u"c", 1, u"t1");
    int32_t calls = 0;
    // Three repeats are marked: rows 1 and 2 of the "a" run, and row 5.
    EXPECT_EQ(list->RemoveDuplicates([&](int32_t, bool) { ++calls; }), 3);
    EXPECT_EQ(list->LiveWords(), (std::vector<std::u16string>{u"a", u"b", u"b", u"c"}));
    EXPECT_TRUE(list->Row(5)->IsDeleted());
    EXPECT_FALSE(list->Row(4)->IsDeleted());
    EXPECT_FALSE(list->ListBusy());
    EXPECT_EQ(calls, 0);  // fewer than 100 rows: no progress steps
    EXPECT_EQ(list->Count(), 7) << "duplicates are marked, not removed";
    // Zap(true) removes the three marked rows, and a second pass then finds no duplicates.
    EXPECT_TRUE(list->Zap(true));
    EXPECT_EQ(list->Count(), 4);
    EXPECT_EQ(list->RemoveDuplicates({}), 0);
}

TEST_F(LemmaListTest, PercentAndPerMillionFigures) {
    auto list = NewList(kModes[0]);
    struct Case {
        uint8_t how;
        int32_t total;
        float value, expected;
    };
    // With total 200 and value 5: mode 0 gives 5 × 100 / 200 = 2.5, mode 1 gives × 1000 = 25, mode
    // 2 gives × 1,000,000 = 25000, and mode 3 leaves 5. A zero total returns the value unchanged,
    // and a total of -50 in mode 0 gives -10.
    const Case cases[] = {{0, 0, 5.0f, 5.0f},     {2, 200, 5.0f, 25000.0f}, {0, 200, 5.0f, 2.5f},
                          {1, 200, 5.0f, 25.0f},  {3, 200, 5.0f, 5.0f},     {0, -50, 5.0f, -10.0f}};
    for (const Case& c : cases) {
        SetDisplayWordsPerMillion(c.how);
        EXPECT_FLOAT_EQ(list->AsPercentOrPPMOfTotal(c.total, c.value), c.expected) << int(c.how) << " " << c.total;
    }
    // A list with no source texts reports -1 from ModifySourceTexts, no existing files, and an
    // empty derived lemma list.
    EXPECT_EQ(list->ModifySourceTexts(0, u"", u"", false), -1);
    EXPECT_FALSE(list->FilesStillExisting());
    EXPECT_EQ(list->LemmaListFromThisList()->Count(), 0);
}

}  // namespace
