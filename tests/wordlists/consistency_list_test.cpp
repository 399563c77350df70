/*
 * Exercises the detailed consistency list, which holds each word's counts side by side over
 * several texts, together with its list of text-pair relations. Build reproduces a run:
 * PreparePairs, then one word list per text fed row by row into a TDetailedConsistencyTree, the
 * tree's walk, CompletePairs with each text's row count and name, zeroed column totals and
 * FinalUpdate. Later tests cover several areas: the grid's numerical cells, header clicks mapped
 * to sort numbers, and every sort number against an independent reference key. Others check column
 * totals that make text columns relative, custom sorting, word search and the relation cells.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "corpus/results/GridHeadingsU.h"
#include "corpus/results/work_CV_base_undo.h"
#include "runtime/records/wdef.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/SysUtils.h"
#include "tests/wordlists/word_list_support.h"
#include "wordlists/lists/DetailedConsistency.h"

using namespace cv;

namespace {

// Every list here comes from this call with the same code page and locale arguments, and later
// calls pass the same 1252 and 0x0409 again.
TCVListPtr<TDetailedConsistencyList> NewList() {
    return CreateList<TDetailedConsistencyList>(nullptr, 1, lt_detailed_consistency_list, 1252, 0x0409);
}

// A word and its token count within one text.
struct TWordFreq {
    std::u16string word;
    int32_t f;
};

// Builds the consistency list of the texts' word lists as a run does: one
// word list per text, every row added to the tree, then the walk, the pairs
// and the final update.
void Build(TDetailedConsistencyList& list, const std::vector<std::vector<TWordFreq>>& texts, int32_t min_freq,
           int32_t min_texts) {
    const auto n = static_cast<int32_t>(texts.size());
    list.DetConsistSettings.BasedOnNFiles = n;
    list.DetConsistSettings.min_freq = min_freq;
    list.DetConsistSettings.min_texts = min_texts;
    // BasedOnNFiles sets the number of text columns. The relations list is sized for n texts
    // before the tree adds any word.
    list.Relations().PreparePairs(n);
    std::vector<int32_t> rows;
    std::vector<std::u16string> names;
    {
        TDetailedConsistencyTree tree(&list, &list.Relations(), n);
        for (int32_t t = 0; t < n; ++t) {
            auto words = wltest::NewWordList();
            for (const TWordFreq& w : texts[static_cast<size_t>(t)]) words->AddWord(w.word, w.f, 1);
            // Each row of the text's word list goes to the tree under the 0-based text index t,
            // with its frequency and file count.
            for (int32_t r = 0; r < words->Count(); ++r) {
                const TWordlist_entry_rec& d = words->Entry(r)->data;
                tree.AddWord(words->Entry(r)->EntryStringText(d.w), t, d.f, d.n_files, 0);
            }
            // The per-text row counts become the pair totals; with kTexts they are 3, 3 and 4, as
            // the pair cases expect.
            rows.push_back(words->Count());
            // Text names are numbered from 1: text1, text2, text3.
            names.push_back(u"text" + IntToStr(t + 1));
        }
        // The walk writes the rows into the list, applying min_freq and min_texts. The tree's
        // scope ends right after, before CompletePairs runs.
        tree.Traverse();
    }
    list.Relations().CompletePairs(rows, names);
    // One zero total per text before FinalUpdate; with zero totals, most_frequent_column follows
    // the raw counts.
    list.Column_totals.assign(static_cast<size_t>(n), 0);
    list.FinalUpdate(n);
}

// zoo is in all three texts, apple in texts 1 and 3, and cat in texts 1 and 2. dog, emu and éclair
// are each in only one.
const std::vector<std::vector<TWordFreq>> kTexts = {
    {{u"apple", 2}, {u"cat", 1}, {u"zoo", 1}},
    {{u"cat", 4}, {u"zoo", 1}, {u"dog", 3}},
    {{u"apple", 1}, {u"zoo", 5}, {u"emu", 1}, {u"éclair", 2}},
};

struct TBuiltRow {
    std::u16string word;
    std::vector<int32_t> freqs;
    int32_t n_files, total, most_frequent_column;
};

struct TBuildCase {
    const char* what;
    int32_t min_freq, min_texts;
    std::vector<TBuiltRow> rows;
};

// Each expected row gives per-text counts, number of texts, total and 0-based most frequent
// column. For example, zoo's {1, 1, 5} totals 7, with text 3 highest.
const TBuiltRow kApple{u"apple", {2, 0, 1}, 2, 3, 0}, kCat{u"cat", {1, 4, 0}, 2, 5, 1},
    kDog{u"dog", {0, 3, 0}, 1, 3, 1}, kEmu{u"emu", {0, 0, 1}, 1, 1, 2}, kZoo{u"zoo", {1, 1, 5}, 3, 7, 2},
    kEclair{u"éclair", {0, 0, 2}, 1, 2, 2};

// min_texts 2 keeps only words found in two texts or more. min_freq 4 keeps cat and zoo: apple and
// dog total 3, and their best single-text counts are 2 and 3.
const TBuildCase kBuildCases[] = {
    {"every word", 1, 1, {kApple, kCat, kDog, kEmu, kZoo, kEclair}},
    {"in two texts at least", 1, 2, {kApple, kCat, kZoo}},
    {"four tokens at least", 4, 1, {kCat, kZoo}},
};

TEST(ConsistencyTree, BuildsRowsAndPairsFromSeveralWordLists) {
    for (const TBuildCase& c : kBuildCases) {
        auto list = NewList();
        Build(*list, kTexts, c.min_freq, c.min_texts);
        // Tree order is ordinal: the 8-bit "é" (0xE9) after "z".
        ASSERT_EQ(list->Count(), static_cast<int32_t>(c.rows.size())) << c.what;
        for (int32_t i = 0; i < list->Count(); ++i) {
            const TBuiltRow& e = c.rows[static_cast<size_t>(i)];
            const TDetailedConsistency_rec& d = list->Entry(i)->data;
            EXPECT_EQ(list->GetCellString(i, 1), e.word) << c.what << i;
            EXPECT_EQ(d.freqs, e.freqs) << c.what << i;
            EXPECT_EQ(d.n_files, e.n_files) << c.what << i;
            EXPECT_EQ(d.total, e.total) << c.what << i;
            EXPECT_EQ(d.most_frequent_column, e.most_frequent_column) << c.what << i;
        }
        // Every pair of texts, words left out included: (1,2) cat zoo,
        // (1,3) apple zoo, (2,3) zoo.
        TDetailedConsistencyRelationsList& rel = list->Relations();
        // Three texts always give three pairs, whatever the thresholds removed from the rows.
        ASSERT_EQ(rel.Count(), 3) << c.what;
        struct TPair {
            int32_t x, y, shared, t1, t2;
            const char16_t *n1, *n2;
        };
        for (const TPair& p : {TPair{0, 1, 2, 3, 3, u"text1", u"text2"}, TPair{0, 2, 2, 3, 4, u"text1", u"text3"},
                               TPair{1, 2, 1, 3, 4, u"text2", u"text3"}}) {
            // PairEntry takes 0-based text indices.
            const TInterFileRelation& d = rel.PairEntry(p.x, p.y)->dcr_data;
            EXPECT_EQ(d.word_type_matches, p.shared) << c.what << p.x << p.y;
            EXPECT_EQ(d.file1_Total, p.t1);
            EXPECT_EQ(d.file2_total, p.t2);
            EXPECT_EQ(d.file1_name, p.n1);
            EXPECT_EQ(d.file2_name, p.n2);
            // For texts 1 and 3 this is 2 × 2 / (3 + 4) ≈ 0.571.
            EXPECT_FLOAT_EQ(d.relation, 2.0f * p.shared / static_cast<float>(p.t1 + p.t2));
        }
    }
}

TEST(ConsistencyTree, TiesGoToTheEarlierTextAndColumnTotalsDecide) {
    auto list = NewList();
    Build(*list, {{{u"tie", 2}, {u"x", 8}}, {{u"tie", 2}}}, 1, 1);
    ASSERT_EQ(list->Count(), 2);
    // The raw counts tie at 2 each, and the tie goes to the earlier text, column 0.
    EXPECT_EQ(list->Entry(0)->data.most_frequent_column, 0);
    // Relative to the column totals: 2 of 10 against 2 of 5.
    list->Column_totals = {10, 5};
    // FinalUpdate recomputes the most frequent column from the new totals: 0.2 against 0.4 gives
    // text 2. x, found only in text 1, keeps column 0.
    list->FinalUpdate(2);
    EXPECT_EQ(list->Entry(0)->data.most_frequent_column, 1);
    EXPECT_EQ(list->Entry(1)->data.most_frequent_column, 0);
    // Equal totals make the tie exact again, so column 0 wins.
    list->Column_totals = {10, 10};
    list->FinalUpdate(2);
    EXPECT_EQ(list->Entry(0)->data.most_frequent_column, 0);
}

TEST(ConsistencyTree, ManyWordsDescendingWalkAndFree) {
    auto list = NewList();
    list->DetConsistSettings.BasedOnNFiles = 2;
    list->Relations().PreparePairs(2);
    {
        TDetailedConsistencyTree tree(list.get(), &list->Relations(), 2);
        // Words go in descending order, odd i into text 1 and even i into text 0. The second loop
        // then adds every odd word to text 0 as well, with count 3.
        for (int32_t i = 20000; i > 0; --i) tree.AddWord(u"w" + IntToStr(100000 + i), i % 2, 1, 1, 0);
        for (int32_t i = 1; i <= 20000; i += 2) tree.AddWord(u"w" + IntToStr(100000 + i), 0, 3, 1, 0);
        tree.Traverse();
    }
    ASSERT_EQ(list->Count(), 20000);
    // The walk still yields ascending order: w100001 comes first, with 3 in text 0 and 1 in text
    // 1.
    EXPECT_EQ(list->GetCellString(0, 1), u"w100001");
    EXPECT_EQ(list->Entry(0)->data.freqs, (std::vector<int32_t>{3, 1}));
    // The 10000 odd words occur in both texts. The walk alone fills the pair's match count, with
    // no CompletePairs call.
    EXPECT_EQ(list->Relations().Entry(0)->dcr_data.word_type_matches, 10000);
}

// ---- numerical data ----

struct TValueCase {
    const char* what;
    bool show_as_percent;
    std::vector<int32_t> column_totals;
    bool lemma_texts_checked;
    int32_t col;
    float value;
    bool has_col_totals, most_frequent;
};

// The row below has counts {2, 0, 6}, total 8, two texts and one lemma. The columns are: 0 row
// number (1 for row 0), 2 total, 3 texts, 4 lemmas, 5 set, 6 to 8 the three texts, 9 past the last
// text. Text 1 is 2 / 8 = 25 percent of the row's total and 2 / 4 = 50 percent of its column
// total. Text 3 against both totals gives 6 × 10000 / (12 × 8) = 625.
const TValueCase kValues[] = {
    {"row number", false, {}, false, 0, 1, false, false},
    {"total", false, {}, false, 2, 8, false, false},
    {"texts before lemma texts are checked", false, {}, false, 3, -4575.0f, false, false},
    {"texts", false, {}, true, 3, 2, false, false},
    {"lemmas", false, {}, false, 4, 1, false, false},
    {"set", false, {}, false, 5, 1, false, false},
    {"text 1", false, {}, false, 6, 2, false, false},
    {"text 3, the most frequent", false, {}, false, 8, 6, false, true},
    {"text 1 of the row's total", true, {}, false, 6, 25, false, false},
    {"text 1 of its column total", false, {4, 0, 12}, false, 6, 50, true, false},
    {"text 2 with no column total", false, {4, 0, 12}, false, 7, 0, false, false},
    {"text 3 of row and column totals", true, {4, 0, 12}, false, 8, 625, true, true},
    {"a computed column without formulas", false, {}, false, 9, 1, false, false},
};

TEST(ConsistencyList, NumericalData) {
    for (const TValueCase& c : kValues) {
        auto list = NewList();
        list->DetConsistSettings.BasedOnNFiles = 3;
        list->DetConsistSettings.ShowAsPercent = c.show_as_percent;
        list->Column_totals = c.column_totals;
        list->StoredListInfo->data.OverSpillData.lemma_texts_checked = c.lemma_texts_checked;
        TDetailedConsistency_rec d;
        d.freqs = {2, 0, 6};
        d.total = 8;
        d.n_files = 2;
        d.lemma_count = 1;
        d.most_frequent_column = 2;
        d.w = NewEntryStringFrom(list->EntryStrings(), false, u"w", 1252);
        list->AddEntry(std::move(d));
        // Each call also sets has_col_totals and most_frequent for the cell asked. In these cases
        // totals count only where the column's total is nonzero, and most_frequent marks column 8,
        // the row's most frequent text.
        EXPECT_FLOAT_EQ(list->NumericalData(c.col, 0), c.value) << c.what;
        EXPECT_EQ(list->has_col_totals, c.has_col_totals) << c.what;
        EXPECT_EQ(list->most_frequent, c.most_frequent) << c.what;
        // The entry's own value getter has to agree with NumericalData for each column.
        EXPECT_FLOAT_EQ(list->Entry(0)->GetAValueAsSingle(0, c.col), c.value) << c.what;
    }
    // A row whose total is 0 has no values.
    auto list = NewList();
    list->DetConsistSettings.BasedOnNFiles = 1;
    TDetailedConsistency_rec d;
    d.freqs = {0};
    list->AddEntry(std::move(d));
    EXPECT_FLOAT_EQ(list->NumericalData(2, 0), 1.0f);
    EXPECT_FLOAT_EQ(list->NumericalData(6, 0), 1.0f);
}

TEST(ConsistencyList, CellsAndCloud) {
    auto list = NewList();
    Build(*list, kTexts, 1, 2);
    // With min_texts 2 the rows are apple, cat and zoo, so row 1 is cat.
    EXPECT_EQ(list->GetCellString(1, 1), u"cat");
    list->SetCellString(1, 1, u"chat");
    EXPECT_EQ(list->GetCellString(1, 1), u"chat");
    // Column 5 is the set column and takes free text.
    list->SetCellString(1, 5, u"animal");
    EXPECT_EQ(list->GetCellString(1, 5), u"animal");
    std::vector<std::u16string> words;
    std::vector<int32_t> values;
    for (int i = 0; i < 4; ++i) {
        // Cloud data come in row order, numbered from 1, with each row's total as value (3, 5, 7).
        // After the last row comes an empty datum numbered 0, and the renamed word shows up.
        const TWordCloudDatum d = list->GetNextCloudDatum();
        words.push_back(d.word);
        values.push_back(d.value);
        EXPECT_EQ(d.number, i < 3 ? i + 1 : 0);
    }
    EXPECT_EQ(words, (std::vector<std::u16string>{u"apple", u"chat", u"zoo", u""}));
    EXPECT_EQ(values, (std::vector<int32_t>{3, 5, 7, 0}));
}

// ---- header clicks ----

TEST(ConsistencyList, HeaderClicksToSortNumbers) {
    const struct {
        int32_t column, sort_number, freqnum;  // freqnum -1: unchanged
    } kClicks[] = {{0, dc_alphabetical, -1}, {1, dc_alphabetical, -1}, {2, dc_total, -1}, {3, dc_n_files, -1},
                   {4, dc_lemmas, -1},       {5, dc_category, -1},     {6, dc_freq, 0},     {7, dc_freq, 1},
                   {8, dc_freq, 2},          {9, dc_freq, -1}};
    // At each sort level, columns 0 and 1 both sort alphabetically. A text column 6 to 8 sorts by
    // frequency and sets current_dc_freqnum to the column minus 6. Column 9, past the three texts,
    // gives dc_freq and leaves the preset 7 in place.
    for (int32_t kind = 0; kind <= 2; ++kind)
        for (const auto& c : kClicks) {
            auto list = NewList();
            list->DetConsistSettings.BasedOnNFiles = 3;
            list->current_dc_freqnum[kind] = 7;
            EXPECT_EQ(list->HeaderColumnToSortNeeded(static_cast<TSortLevel>(kind), c.column), c.sort_number)
                << kind << " " << c.column;
            EXPECT_EQ(list->current_dc_freqnum[kind], c.freqnum < 0 ? 7 : c.freqnum) << kind << " " << c.column;
        }
    const struct {
        int32_t column, sort_number;
    } kRelationClicks[] = {{0, dcr_relation}, {1, dcr_file1_name}, {2, dcr_file1_total}, {3, dcr_file2_name},
                           {4, dcr_file2_total}, {5, dcr_matches}, {6, dcr_relation}, {7, dcr_category}};
    auto list = NewList();
    for (const auto& c : kRelationClicks)
        EXPECT_EQ(list->Relations().HeaderColumnToSortNeeded(main_sort, c.column), c.sort_number) << c.column;
}

// ---- sort numbers against a reference order ----

struct TSortRow {
    std::u16string word;
    std::vector<int32_t> freqs;
    int32_t n_files;
};

// Ties on every key but the word.
const std::vector<TSortRow> kSortRows = {
    {u"dog", {1, 3}, 2}, {u"Ant", {2, 2}, 1},  {u"eels", {0, 4}, 2}, {u"bee", {4, 0}, 1},
    {u"Cats", {1, 1}, 2}, {u"fly", {3, 1}, 1}, {u"gnu", {0, 2}, 2},
};

// Lower-cases only ASCII characters; é and other non-ASCII characters stay as they are.
std::u16string Lower(std::u16string s) {
    for (char16_t& c : s)
        if (c < 128) c = static_cast<char16_t>(std::tolower(c));
    return s;
}

using TReference = std::function<double(TDetailedConsistencyEntry&, std::u16string&)>;

struct TSortCase {
    int32_t sort_number;
    bool show_as_percent;
    // The reference key: a number, or (when it sets text) a text.
    TReference key;
};

// dc_case_sensitive only asks whether the first character sorts below 'a', so ascending puts
// lower-case starts first. dc_lemmas gives 0 for every row and so accepts any order.
// dc_customsort, with no custom order set, compares the exact words.
const TSortCase kSorts[] = {
    {dc_alphabetical, false, [](TDetailedConsistencyEntry& e, std::u16string& t) { t = Lower(e.MainWordOnly(false)); return 0.0; }},
    {dc_case_sensitive, false,
     [](TDetailedConsistencyEntry& e, std::u16string&) { return e.MainWordOnly(false)[0] < u'a' ? 1.0 : 0.0; }},
    {dc_reverse_alphabetical, false,
     [](TDetailedConsistencyEntry& e, std::u16string& t) {
         t = Lower(e.MainWordOnly(false));
         std::reverse(t.begin(), t.end());
         return 0.0;
     }},
    {dc_word_length, false,
     [](TDetailedConsistencyEntry& e, std::u16string&) { return static_cast<double>(e.MainWordOnly(false).size()); }},
    {dc_n_files, false, [](TDetailedConsistencyEntry& e, std::u16string&) { return double{1.0} * e.data.n_files; }},
    {dc_total, false, [](TDetailedConsistencyEntry& e, std::u16string&) { return double{1.0} * e.data.total; }},
    // Text 2 (current_dc_freqnum 1), raw and as a percentage of the total.
    {dc_freq, false, [](TDetailedConsistencyEntry& e, std::u16string&) { return double{1.0} * e.data.freqs[1]; }},
    {dc_freq, true,
     [](TDetailedConsistencyEntry& e, std::u16string&) { return 100.0 * e.data.freqs[1] / e.data.total; }},
    {dc_lemmas, false, [](TDetailedConsistencyEntry&, std::u16string&) { return 0.0; }},
    {dc_customsort, false,
     [](TDetailedConsistencyEntry& e, std::u16string& t) { t = e.MainWordOnly(false); return 0.0; }},
};

// Rows are added directly, without a tree. The keys read each total, which is 4 or 2 for these
// rows, so the percentage key never divides by zero.
TCVListPtr<TDetailedConsistencyList> SortList(bool unicode) {
    auto list = NewList();
    list->DetConsistSettings.BasedOnNFiles = 2;
    for (const TSortRow& r : kSortRows) {
        TDetailedConsistency_rec d;
        d.freqs = r.freqs;
        d.n_files = r.n_files;
        d.w = NewEntryStringFrom(list->EntryStrings(), false, r.word, 1252);
        list->AddEntry(std::move(d));
    }
    list->FinalUpdate(2);
    // The unicode variant converts the stored words, so each sort is tried on both string forms.
    if (unicode) list->ConvertToUnicode();
    return list;
}

// -1, 0 or 1: how row a orders against row b under the reference.
int32_t ReferenceOrder(const TReference& key, TDetailedConsistencyEntry& a, TDetailedConsistencyEntry& b) {
    std::u16string ta, tb;
    // A text key set by either side decides by ordinal comparison of the u16strings; otherwise the
    // numbers decide.
    const double ka = key(a, ta), kb = key(b, tb);
    if (!ta.empty() || !tb.empty()) return (ta > tb) - (ta < tb);
    return (ka > kb) - (ka < kb);
}

TEST(ConsistencyList, EverySortNumberAgainstAReferenceOrder) {
    for (const bool unicode : {false, true})
        for (const TSortCase& c : kSorts)
            for (const bool ascending : {true, false}) {
                auto list = SortList(unicode);
                list->DetConsistSettings.ShowAsPercent = c.show_as_percent;
                list->current_dc_freqnum[main_sort] = 1;
                list->Set1Sort(main_sort, static_cast<int16_t>(c.sort_number));
                list->CVSortSettings.ascending_orders[main_sort] = ascending;
                list->CompleteResort(0x0409, 0, list->Count() - 1);
                ASSERT_EQ(list->Count(), static_cast<int32_t>(kSortRows.size()));
                for (int32_t i = 1; i < list->Count(); ++i) {
                    const int32_t r = ReferenceOrder(c.key, *list->Entry(i - 1), *list->Entry(i));
                    // Adjacent rows must never be out of order under the reference. Equal keys
                    // pass either way, and descending flips the sign.
                    EXPECT_LE(ascending ? r : -r, 0) << "sort number " << c.sort_number << " unicode " << unicode
                                                     << " ascending " << ascending << " row " << i;
                }
            }
}

TEST(ConsistencyList, EqualValuesGoToTheWordsAscending) {
    // The order is descending by number, with equal values in ascending word order regardless of
    // case. n_files 2 puts Cats, dog, eels, gnu before the rows with 1; total 4 puts Ant, bee,
    // dog, eels, fly before Cats and gnu with 2.
    const std::pair<int32_t, std::vector<std::u16string>> cases[] = {
        {dc_n_files, {u"Cats", u"dog", u"eels", u"gnu", u"Ant", u"bee", u"fly"}},
        {dc_total, {u"Ant", u"bee", u"dog", u"eels", u"fly", u"Cats", u"gnu"}},
    };
    for (const auto& [number, expected] : cases) {
        auto list = SortList(true);
        list->Set1Sort(main_sort, static_cast<int16_t>(number));
        list->CVSortSettings.ascending_orders[main_sort] = false;
        list->CompleteResort(0x0409, 0, list->Count() - 1);
        std::vector<std::u16string> words;
        for (int32_t i = 0; i < list->Count(); ++i) words.push_back(list->Entry(i)->MainWordOnly(true));
        EXPECT_EQ(words, expected) << "sort number " << number;
    }
}

TEST(ConsistencyList, LevelsNeverCrossAHigherLevel) {
    auto list = SortList(true);
    // The second level reads text 1's counts.
    list->current_dc_freqnum[second_sort] = 0;
    list->Set1Sort(main_sort, dc_n_files);
    list->Set1Sort(second_sort, dc_freq);
    list->CVSortSettings.ascending_orders[main_sort] = true;
    list->CVSortSettings.ascending_orders[second_sort] = false;
    list->CompleteResort(0x0409, 0, list->Count() - 1);
    for (int32_t i = 1; i < list->Count(); ++i) {
        const TDetailedConsistency_rec& a = list->Entry(i - 1)->data;
        const TDetailedConsistency_rec& b = list->Entry(i)->data;
        ASSERT_LE(a.n_files, b.n_files) << i;
        // The second level only orders rows within equal n_files, descending by text 1's count.
        if (a.n_files == b.n_files) {
            EXPECT_GE(a.freqs[0], b.freqs[0]) << i;
        }
    }
}

TEST(ConsistencyList, ThreeSortsTakeTheAlphabeticalKind) {
    // Kind 1: sort number 0 compares reversed words.
    auto list = SortList(false);
    list->SetThreeSorts(1, dc_alphabetical, dc_total, dc_n_files);
    EXPECT_EQ(list->CVSortSettings.true_column_sort_nums[0], dc_alphabetical);
    EXPECT_EQ(list->CVSortSettings.true_column_sort_nums[1], dc_total);
    EXPECT_EQ(list->CVSortSettings.true_column_sort_nums[2], dc_n_files);
    list->CVSortSettings.ascending_orders[main_sort] = true;
    list->CompleteResort(0x0409, 0, list->Count() - 1);
    // kSorts[2] is the reverse-alphabetical reference key, matching what sort number 0 means for
    // kind 1.
    const TReference reversed = kSorts[2].key;
    for (int32_t i = 1; i < list->Count(); ++i)
        EXPECT_LE(ReferenceOrder(reversed, *list->Entry(i - 1), *list->Entry(i)), 0) << i;
}

TEST(ConsistencyRelations, SortNumbersAgainstAReferenceOrder) {
    const struct {
        float relation;
        int32_t shared, t1, t2;
        const char16_t *n1, *n2;
    } kRows[] = {{0.5f, 3, 10, 20, u"b", u"c"}, {0.25f, 3, 30, 20, u"a", u"d"}, {0.5f, 1, 10, 40, u"a", u"c"},
                 {0.75f, 2, 30, 10, u"c", u"b"}};
    for (int32_t n = dcr_relation; n <= dcr_file2_name; ++n)
        for (const bool ascending : {true, false}) {
            auto list = NewList();
            TDetailedConsistencyRelationsList& rel = list->Relations();
            rel.PreparePairs(3);
            // PreparePairs(3) makes three pair rows, and one more is added to hold the fourth
            // reference row.
            rel.Add(rel.EntriesClass()(&rel, true));
            for (int32_t i = 0; i < 4; ++i) {
                TInterFileRelation& d = rel.Entry(i)->dcr_data;
                d = {kRows[i].relation, kRows[i].shared, kRows[i].t1, kRows[i].t2, kRows[i].n1, kRows[i].n2};
            }
            rel.Set1Sort(main_sort, static_cast<int16_t>(n));
            rel.CVSortSettings.ascending_orders[main_sort] = ascending;
            // Sorts the whole relations list in place at the main level.
            rel.DoASort(-1, 0, rel.Count() - 1, false);
            for (int32_t i = 1; i < rel.Count(); ++i) {
                const TInterFileRelation& a = rel.Entry(i - 1)->dcr_data;
                const TInterFileRelation& b = rel.Entry(i)->dcr_data;
                int32_t r = 0;
                switch (n) {
                    case dcr_relation: r = (a.relation > b.relation) - (a.relation < b.relation); break;
                    case dcr_matches: r = (a.word_type_matches > b.word_type_matches) - (a.word_type_matches < b.word_type_matches); break;
                    case dcr_file1_total: r = (a.file1_Total > b.file1_Total) - (a.file1_Total < b.file1_Total); break;
                    case dcr_file2_total: r = (a.file2_total > b.file2_total) - (a.file2_total < b.file2_total); break;
                    case dcr_file1_name: r = (a.file1_name > b.file1_name) - (a.file1_name < b.file1_name); break;
                    default: r = (a.file2_name > b.file2_name) - (a.file2_name < b.file2_name); break;
                }
                EXPECT_LE(ascending ? r : -r, 0) << "sort number " << n << " ascending " << ascending << " row " << i;
            }
        }
    // The default: relation, descending.
    auto list = NewList();
    EXPECT_EQ(list->Relations().CVSortSettings.true_column_sort_nums[0], dcr_relation);
    EXPECT_FALSE(list->Relations().CVSortSettings.ascending_orders[0]);
}

}  // namespace

namespace {

TEST(ConsistencyList, ColumnTotalsMakeTextColumnsRelative) {
    auto list = NewList();
    Build(*list, kTexts, 1, 1);
    // The global text count is set to the three texts, so the standard headings have 9 columns:
    // row number, word, total, texts, lemmas, set and one per text.
    global_DetailedConsistency_files = 3;
    list->SetGridHeadings(NewStandardGridHeaderList(lt_detailed_consistency_list));
    ASSERT_EQ(list->GridHeadings()->Count(), 9);
    list->ComputeColumnTotals(1);
    // Sums per text: text 1 is 2 + 1 + 1 = 4, text 2 is 4 + 1 + 3 = 8, and text 3 is 1 + 5 + 1 + 2
    // = 9.
    EXPECT_EQ(list->Column_totals, (std::vector<int32_t>{4, 8, 9}));
    // apple 2/4 in text 1; cat 4/8 in text 2; zoo 5/9 in text 3.
    const int32_t most[] = {0, 1, 1, 2, 2, 2};
    // The rows run apple, cat, dog, emu, zoo, éclair. zoo's shares of 1/4, 1/8 and 5/9 put it in
    // text 3, and single-text words stay in their own text.
    for (int32_t i = 0; i < list->Count(); ++i) EXPECT_EQ(list->Entry(i)->data.most_frequent_column, most[i]) << i;
    // apple's 2 of text 1's total of 4 reads 50.
    EXPECT_FLOAT_EQ(list->NumericalData(6, 0), 50.0f);
    EXPECT_TRUE(list->has_col_totals);

    drawgrid_data_rec rec;
    int32_t row = 1;  // the grid's first data row
    // row goes in as a grid row and comes back as the data row, 1 becoming 0.
    list->DrawgridDataRec(6, row, rec, grid_detailed_consist);
    ASSERT_TRUE(rec.DataOK);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(rec.data_type, ddt_integer);
    EXPECT_FLOAT_EQ(rec.n, 50.0f);
    EXPECT_TRUE(rec.ShowAsPercent);
    drawgrid_data_rec word;
    row = 1;
    list->DrawgridDataRec(1, row, word, grid_detailed_consist);
    ASSERT_TRUE(word.DataOK);
    EXPECT_EQ(word.data_type, ddt_string);
    EXPECT_EQ(word.base_str, u"apple");

    // As percentages of the rows' totals: two decimals in the text columns.
    list->DetConsistSettings.ShowAsPercent = true;
    list->ComputeColumnTotals(1);
    // The text columns show two decimals, while the total column stays whole.
    EXPECT_EQ(list->GridHeadings()->GetAGridHeading(6).decimals, 2);
    EXPECT_EQ(list->GridHeadings()->GetAGridHeading(2).decimals, 0);
}

}  // namespace

namespace {

TEST(ConsistencyList, CustomSortOrderReplacesAlphabetical) {
    auto list = SortList(true);
    // A custom order makes the alphabetical ascending sort use dc_customsort, while the main sort
    // still counts as alphabetical.
    list->SetCustomSorting(u"c b a");
    list->DoAlphabeticalAscendingSort();
    EXPECT_EQ(list->CVSortSettings.true_column_sort_nums[main_sort], dc_customsort);
    EXPECT_TRUE(list->CVSortSettings.main_sort_is_alphabetical);
    std::vector<std::u16string> before;
    for (int32_t i = 0; i < list->Count(); ++i) before.push_back(list->GetCellString(i, 1));
    // Sorting again with the same settings leaves every row where it was.
    list->DoASort(-1, 0, list->Count() - 1, false);
    for (int32_t i = 0; i < list->Count(); ++i) EXPECT_EQ(list->GetCellString(i, 1), before[static_cast<size_t>(i)]);
}

TEST(ConsistencyList, FindsAWordInEitherDirection) {
    for (const bool ascending : {true, false}) {
        auto list = SortList(false);
        list->Set1Sort(main_sort, dc_alphabetical);
        list->CVSortSettings.ascending_orders[main_sort] = ascending;
        list->CompleteResort(0x0409, 0, list->Count() - 1);
        list->typed_search = true;
        // eels is found whether the list is sorted ascending or descending.
        const int32_t row = list->Find_WordStr(u"eels", false);
        ASSERT_GE(row, 0) << ascending;
        EXPECT_EQ(list->GetCellString(row, 1), u"eels");
    }
}

TEST(ConsistencyRelations, CellsShowTheTextNames) {
    auto list = NewList();
    TDetailedConsistencyRelationsList& rel = list->Relations();
    rel.PreparePairs(2);
    // Two texts make one pair, with totals 5 and 7 and names one.txt and two.txt.
    rel.CompletePairs({5, 7}, {u"one.txt", u"two.txt"});
    ASSERT_EQ(rel.Count(), 1);
    rel.Entry(0)->dcr_data.word_type_matches = 3;
    EXPECT_EQ(rel.GetCellString(0, 1), u"one.txt");
    EXPECT_EQ(rel.GetCellString(0, 3), u"two.txt");
    // Column 5 holds a number, so its string is empty.
    EXPECT_EQ(rel.GetCellString(0, 5), u"");
    const struct {
        int32_t col;
        float value;
    } kValues[] = {{0, 1}, {2, 5}, {4, 7}, {5, 3}, {6, 0}, {7, 1}};
    for (const auto& v : kValues) EXPECT_FLOAT_EQ(rel.NumericalData(v.col, 0), v.value) << v.col;
    rel.SetGridHeadings(NewStandardGridHeaderList(lt_detailed_consistency_relations_list));
    drawgrid_data_rec rec;
    int32_t row = 1;
    // Grid row 1 in column 3 draws the second text's name as a string.
    rel.DrawgridDataRec(3, row, rec, grid_detailed_consist_relations);
    ASSERT_TRUE(rec.DataOK);
    EXPECT_EQ(rec.data_type, ddt_string);
    EXPECT_EQ(rec.base_str, u"two.txt");
}

}  // namespace
