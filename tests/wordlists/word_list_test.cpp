/*
 * Checks sorting, the frequency order, column values, cell edits and further list operations of
 * the word list. Most sort numbers are tested by sorting a fixed nine-row list under two locales,
 * in both directions, with and without affixes, and then checking each neighbouring pair against a
 * reference comparison written independently of the list. After every sort the frequency order
 * must still run from highest frequency down, with ties broken by ascending row. Other tests cover
 * header clicks that map columns to sort numbers, NumericalData and DrawgridDataRec per column,
 * text edits in both encodings, merging equal strings, tagged deletion, word-cloud iteration and
 * lemma joins.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "corpus/results/GridHeadingsU.h"
#include "platform/vcl/StringLists.h"
#include "platform/win/CodePages.h"
#include "runtime/lists/Useful_Classes.h"
#include "suite/runtimepack2/Base_headingsu.h"
#include "suite/tokenpool/TOKENPOOL7.h"
#include "suite/tokenpool/TOKENPOOL7_values.h"
#include "tests/wordlists/word_list_support.h"
#include "wordlists/lists/CVWordList.h"

using namespace cv;
using namespace wltest;

namespace {

// ---------------------------------------------------------------------------
// Frequency order

TEST(WordListFrequencyOrder, FrequencyDescendingThenRowAscending) {
    auto list = NewWordList();
    for (auto [w, f] : std::vector<std::pair<std::u16string, int32_t>>{
             {u"ant", 3}, {u"bee", 7}, {u"cat", 3}, {u"dog", 9}, {u"emu", 3}, {u"fox", 0}})
        list->AddWord(w, f);
    list->DoAlphabeticalAscendingSort();
    // dog (9) and bee (7) lead. ant, cat and emu tie at 3 and follow in row order 0, 2, 4, and fox
    // (0) comes last.
    EXPECT_EQ(list->FrequencyNums(), (std::vector<int32_t>{3, 1, 0, 2, 4, 5}));
}

// Within one spelling, lower case comes before capitalised and capitalised before all capitals.
// "co-op" precedes "coop", and unaccented "eclair" forms precede "éclair", in both the Unicode and
// the 8-bit list.
TEST(WordListAlphabeticalOrder, SpellingsThatDifferInCaseOrAccentKeepTheirOwnPlaces) {
    for (const bool unicode : {true, false}) {
        auto list = NewWordList(unicode);
        for (const char16_t* w : {u"Zebra", u"\u00e9clair", u"APPLE", u"eclair", u"apple", u"Eclair", u"zebra",
                                  u"Apple", u"coop", u"co-op"})
            list->AddWord(w, 1);
        list->DoAlphabeticalAscendingSort();
        std::vector<std::u16string> words;
        for (int32_t i = 0; i < list->Count(); ++i) words.push_back(list->Entry(i)->MainWordOnly(unicode));
        EXPECT_EQ(words, (std::vector<std::u16string>{u"apple", u"Apple", u"APPLE", u"co-op", u"coop", u"eclair",
                                                      u"Eclair", u"\u00e9clair", u"zebra", u"Zebra"}))
            << "unicode " << unicode;
    }
}

// The main level is descending by length (7, 7, 6, 5, 4, 4, 4), but words of equal length stay
// alphabetical ascending: brannon before macklin, and door, hank, rain.
TEST(WordListSortTies, EqualLengthsGoToTheWordsAscending) {
    auto list = NewWordList();
    for (const char16_t* w : {u"rain", u"macklin", u"door", u"hogan", u"hank", u"little", u"brannon"})
        list->AddWord(w, 1);
    list->Set1Sort(main_sort, TCVWordList::sn_word_length);
    list->SetSortLevelAscending(main_sort, false);
    list->DoASort(-1, 0, list->Count() - 1, false);
    std::vector<std::u16string> words;
    for (int32_t i = 0; i < list->Count(); ++i) words.push_back(list->Entry(i)->MainWordOnly(true));
    EXPECT_EQ(words, (std::vector<std::u16string>{u"brannon", u"macklin", u"little", u"hogan", u"door", u"hank",
                                                  u"rain"}));
}

TEST(WordListFrequencyOrder, JoinedFormsCountAndAddedRowsExtendIt) {
    auto list = NewWordList();
    list->AddWord(u"go", 2);
    list->AddWord(u"goes", 3);
    list->AddWord(u"went", 4);
    EXPECT_EQ(list->FrequencyNums(), (std::vector<int32_t>{0, 1, 2}));
    // Join(0, 1) makes "goes" a form of "go", so the recomputed order counts go as 2 + 3.
    ASSERT_TRUE(list->Join(0, 1, false));
    list->ComputeFrequencyOrder();
    // go: 2 + 3 = 5 ahead of went (4) and goes (3).
    EXPECT_EQ(list->FrequencyNums(), (std::vector<int32_t>{0, 2, 1}));
    // An added row is appended to the existing order; gone, at 1, is the lowest frequency and
    // takes the last place.
    list->AddWord(u"gone", 1);
    EXPECT_EQ(list->FrequencyNums().back(), 3);
}

TEST(WordListFrequencyOrder, EmptyListHasNoOrder) {
    auto list = NewWordList();
    list->ComputeFrequencyOrder();
    EXPECT_TRUE(list->FrequencyNums().empty());
}

// ---------------------------------------------------------------------------
// Sort numbers against reference orders

struct TRowSpec {
    std::u16string w, prefix, suffix;
    int32_t f, n_files;
    float dispersion;
};

// Rows are chosen to tie on some keys: two "ox" rows differ only in suffix, Apple and apple differ
// in case and prefix, zebra and östen share frequency 5, and Éclair and östen test accent
// placement.
const std::vector<TRowSpec> kRows = {
    {u"zebra", u"", u"", 5, 2, 0.5f},   {u"Apple", u"", u"", 3, 1, 0.1f},  {u"östen", u"", u"", 5, 3, 0.9f},
    {u"apple", u"<N>", u"", 1, 1, 0.1f}, {u"ox", u"", u"s", 7, 3, 0.0f},    {u"Éclair", u"", u"", 2, 2, 0.3f},
    {u"ox", u"", u"", 4, 2, 0.2f},       {u"banana", u"", u"", 3, 2, 0.7f}, {u"Zulu", u"", u"", 1, 1, 0.5f},
};

// Without affixes the two "ox" rows become identical words, and "apple" loses its prefix.
void Fill(TCVWordList& list, bool with_affixes = true) {
    for (const TRowSpec& r : kRows)
        list.AddWord(r.w, r.f, r.n_files, r.dispersion, with_affixes ? r.prefix : u"", with_affixes ? r.suffix : u"");
}

// The set column of a word list.
constexpr int32_t kSetColumn = 8;

// A copy of each row's sort-relevant fields, taken after a sort, that the reference comparisons
// read.
struct TRowView {
    std::u16string w, prefix, suffix;
    int32_t n_files;
    float dispersion;
    int32_t joins;
    std::u16string set;           // category text then colour number, in the set column
    std::vector<int32_t> lemma;   // the row's frequency, then its joined forms' (empty without forms)
};

// Widens each character of std::to_string's output, which holds only digits and a minus sign, so a
// plain widening is enough.
std::u16string Decimal(int32_t v) {
    const std::string digits = std::to_string(v);
    return std::u16string(digits.begin(), digits.end());
}

// Reads the rows in their current order. set becomes text followed by colour, such as "noun5".
// lemma stays empty for rows without joined forms, which LemmaEntropy scores as 0.
std::vector<TRowView> Rows(TCVWordList& list) {
    std::vector<TRowView> out;
    for (int32_t i = 0; i < list.Count(); ++i) {
        TWordlistEntry* e = list.Entry(i);
        const TStringTrueColumnAndColourRec category = e->GetCategory(kSetColumn);
        std::vector<int32_t> lemma;
        if (e->JoinCount() > 0) {
            lemma.push_back(e->data.f);
            for (int32_t j = 0; j < e->JoinCount(); ++j)
                lemma.push_back(static_cast<TWordlistEntry*>(e->OwnJoinlist()->Item(j))->data.f);
        }
        out.push_back({e->MainWordOnly(true), e->MainWordPrefix(true), e->MainWordSuffix(true), e->data.n_files,
                       e->data.dispersion, e->JoinCount(), category.s + Decimal(category.background_colour),
                       lemma});
    }
    return out;
}

// The holder's relative-entropy basis in the sort by relative entropy.
constexpr int32_t kEntropyBasis = 3;

class TBasisHolder : public TCVBaseHolder {
public:
    int32_t GetRelativeEntropyBasis() override { return kEntropyBasis; }
};

// Shannon entropy of the basis largest frequencies of a lemma (zeros filling
// up to the basis) over log2 of their number; 0 without joined forms.
double LemmaEntropy(std::vector<int32_t> f) {
    if (f.empty()) return 0;
    std::sort(f.begin(), f.end(), std::greater<>());
    // The first resize pads short lemmas with zeros and the second keeps the largest three, so the
    // divisor is always log2 3. Example: {4, 2} becomes {4, 2, 0} with sum 6; h ≈ 0.918, and 0.918
    // / 1.585 ≈ 0.579.
    f.resize(std::max<size_t>(f.size(), kEntropyBasis), 0);
    f.resize(kEntropyBasis);
    double sum = 0, h = 0;
    for (const int32_t v : f) sum += v;
    for (const int32_t v : f)
        if (v > 0) h -= v / sum * std::log2(v / sum);
    return h / std::log2(static_cast<double>(f.size()));
}

// Reference comparisons of two rows, each written from what the sort number
// means, not through the list.
using TRef = int (*)(uint32_t lcid, const TRowView& a, const TRowView& b);

// Indexed by sort number. Entries 10 and 11 are null, and those numbers are not among the
// instantiated values, so they are never called.
const TRef kReference[] = {
    /* 0 */ [](uint32_t l, const TRowView& a, const TRowView& b) {
        int r = Coll(l, a.w, b.w);
        // Prefix and then suffix break ties between equal words, such as the two "ox" rows.
        if (r == 0) r = Coll(l, a.prefix, b.prefix);
        if (r == 0) r = Coll(l, a.suffix, b.suffix);
        return r;
    },
    /* 1 */ [](uint32_t, const TRowView& a, const TRowView& b) { return Sign(int{Upper(a.w)} - int{Upper(b.w)}); },
    /* 2 */ [](uint32_t l, const TRowView& a, const TRowView& b) { return Coll(l, Reversed(a.w), Reversed(b.w)); },
    /* 3 */
    [](uint32_t, const TRowView& a, const TRowView& b) {
        // Length counts UTF-16 units of prefix, word and suffix together, so "<N>" adds 3 to
        // "apple".
        return Sign(static_cast<int64_t>((a.prefix + a.w + a.suffix).size()) -
                    static_cast<int64_t>((b.prefix + b.w + b.suffix).size()));
    },
    /* 4 */ [](uint32_t l, const TRowView& a, const TRowView& b) { return Coll(l, a.prefix, b.prefix); },
    /* 5 */ [](uint32_t l, const TRowView& a, const TRowView& b) { return Coll(l, a.suffix, b.suffix); },
    /* 6 */ [](uint32_t, const TRowView& a, const TRowView& b) { return Sign(int64_t{a.n_files} - b.n_files); },
    /* 7 */
    [](uint32_t, const TRowView& a, const TRowView& b) {
        // Compares floats directly, giving -1, 0 or 1.
        return (a.dispersion > b.dispersion) - (a.dispersion < b.dispersion);
    },
    // Ordinal order of the set texts, the last first: an ascending sort puts
    // rows without a category after those with one.
    /* 8 */ [](uint32_t, const TRowView& a, const TRowView& b) { return Sign(b.set.compare(a.set)); },
    /* 9 */ [](uint32_t, const TRowView& a, const TRowView& b) { return Sign(int64_t{a.joins} - b.joins); },
    /* 10 */ nullptr,
    /* 11 */ nullptr,
    /* 12 */
    [](uint32_t, const TRowView& a, const TRowView& b) {
        const double ea = LemmaEntropy(a.lemma), eb = LemmaEntropy(b.lemma);
        // Entropies within 1e-6 count as equal, so rounding differences between the list's value
        // and this one do not report a false disorder.
        return std::abs(ea - eb) < 1e-6 ? 0 : (ea > eb) - (ea < eb);
    },
};

// Swedish collation puts ö after z, while German puts it among the o words;
// TheLocaleDecidesWhereAccentedLettersGo shows both orders.
constexpr uint32_t kSwedish = 0x041D;
constexpr uint32_t kGerman = 0x0407;

// Parameters are the sort number, the LCID, the direction and whether rows carry affixes.
class WordListSortNumbers : public ::testing::TestWithParam<std::tuple<int32_t, uint32_t, bool, bool>> {};

TEST_P(WordListSortNumbers, RowsFollowTheReferenceOrder) {
    const auto [number, lcid, ascending, affixes] = GetParam();
    // The holder supplies the relative-entropy basis of 3 that sort number 12 needs.
    TBasisHolder holder;
    auto list = CreateList<TCVWordList>(&holder, 1, lt_word_list, true, 1252, lcid);
    Fill(*list, affixes);
    if (number == 9) {
        // Makes apple (row 3) a form of Apple (row 1), so one row has a join count of 1 and the
        // others 0.
        ASSERT_TRUE(list->Join(1, 3, false));
    }
    if (number == 8) {
        // Rows 3, 6 and 8 have no category; 0 and 7 share one.
        const std::vector<std::pair<int32_t, TStringTrueColumnAndColourRec>> categories = {
            {0, {kSetColumn, 5, u"noun"}}, {1, {kSetColumn, 5, u"verb"}}, {2, {kSetColumn, 12, u"noun"}},
            {4, {kSetColumn, 7, u"adj"}},  {5, {kSetColumn, 5, u"Noun"}}, {7, {kSetColumn, 5, u"noun"}}};
        for (const auto& [row, category] : categories) list->SetACategoryAndColour(row, category);
    }
    if (number == 12) {
        // Lemmas of two and three forms, some below the basis; the forms themselves have none.
        for (const auto& [head, form] : std::vector<std::pair<int32_t, int32_t>>{{6, 4}, {1, 3}, {0, 8}, {0, 5}, {2, 7}})
            ASSERT_TRUE(list->Join(head, form, false));
    }
    list->Set1Sort(main_sort, static_cast<int16_t>(number));
    list->SetSortLevelAscending(main_sort, ascending);
    // The set sort is told which column holds the categories; the other sorts pass -1.
    list->DoASort(number == 8 ? kSetColumn : -1, 0, list->Count() - 1, false);
    const std::vector<TRowView> rows = Rows(*list);
    ASSERT_EQ(rows.size(), kRows.size());
    // Checks each neighbouring pair in the sorted list, not the whole order, so any valid tie
    // arrangement passes.
    for (size_t i = 1; i < rows.size(); ++i) {
        const int r = kReference[number](lcid, rows[i - 1], rows[i]);
        EXPECT_LE(ascending ? r : -r, 0) << "sort number " << number << " rows " << i - 1 << ", " << i;
    }
    // The frequency order follows every sort.
    ASSERT_EQ(list->FrequencyNums().size(), rows.size());
    // Sorting moves rows, so the order must be rebuilt from the corrected frequencies, higher
    // first and ties by lower row index.
    for (size_t k = 1; k < rows.size(); ++k) {
        const int32_t a = list->FrequencyNums()[k - 1], b = list->FrequencyNums()[k];
        const int32_t fa = list->CorrectFreq(a, true), fb = list->CorrectFreq(b, true);
        EXPECT_TRUE(fa > fb || (fa == fb && a < b));
    }
}

// 11 sort numbers × 2 locales × 2 directions × 2 affix settings give 88 cases.
INSTANTIATE_TEST_SUITE_P(All, WordListSortNumbers,
                         ::testing::Combine(::testing::Values(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12),
                                            ::testing::Values(kSwedish, kGerman), ::testing::Bool(),
                                            ::testing::Bool()));

std::vector<std::u16string> Words(TCVWordList& list) {
    std::vector<std::u16string> out;
    for (int32_t i = 0; i < list.Count(); ++i) out.push_back(list.Entry(i)->MainWordOnly(true));
    return out;
}

// A prefix on zebra must not change its place. In German "östen" precedes "oxe" because ö counts
// with o and s comes before x.
TEST(WordListSort, TheLocaleDecidesWhereAccentedLettersGo) {
    for (const bool affixes : {false, true}) {
        auto sv = NewWordList(true, 1252, kSwedish);
        auto de = NewWordList(true, 1252, kGerman);
        for (TCVWordList* l : {sv.get(), de.get()}) {
            l->AddWord(u"zebra", 1, 0, 0, affixes ? u"<a>" : u"");
            l->AddWord(u"östen", 1);
            l->AddWord(u"oxe", 1);
            l->DoAlphabeticalAscendingSort();
        }
        EXPECT_EQ(Words(*sv), (std::vector<std::u16string>{u"oxe", u"zebra", u"östen"}));
        EXPECT_EQ(Words(*de), (std::vector<std::u16string>{u"östen", u"oxe", u"zebra"}));
    }
}

// With code page 1252 the 8-bit Swedish list gives the same order as the Unicode one.
TEST(WordListSort, EightBitListSortsThroughItsCodePage) {
    auto list = NewWordList(false, 1252, kSwedish);
    list->AddWord(u"östen", 1);
    list->AddWord(u"zebra", 1);
    list->AddWord(u"oxe", 1);
    list->DoAlphabeticalAscendingSort();
    EXPECT_EQ(Words(*list), (std::vector<std::u16string>{u"oxe", u"zebra", u"östen"}));
    list->Set1Sort(main_sort, TCVWordList::sn_reverse_alphabetical);
    list->DoASort(-1, 0, 2, false);
    // Reversed: "arbez", "exo", "netsö".
    EXPECT_EQ(Words(*list), (std::vector<std::u16string>{u"zebra", u"oxe", u"östen"}));
}

// A custom order turns the main sort number into sn_custom. The exact result is not asserted, only
// that sorting again leaves it unchanged.
TEST(WordListSort, CustomSortOrderReplacesAlphabetical) {
    auto list = NewWordList();
    list->AddWord(u"b", 1);
    list->AddWord(u"c", 1);
    list->AddWord(u"a", 1);
    list->SetCustomSorting(u"c b a");
    list->DoAlphabeticalAscendingSort();
    EXPECT_EQ(list->CVSortSettings.true_column_sort_nums[main_sort], TCVWordList::sn_custom);
    const std::vector<std::u16string> w = Words(*list);
    ASSERT_EQ(w.size(), 3u);
    // Whatever the prepared order, the result is sorted by it: re-sorting changes nothing.
    list->DoASort(-1, 0, 2, false);
    EXPECT_EQ(Words(*list), w);
}

TEST(WordListSort, ComputedColumnSortsByItsValue) {
    auto list = NewWordList();
    list->SetGridHeadings(NewStandardGridHeaderList(lt_word_list));
    // The formula gives b's row the value -9.0, its frequency 9 times -1.
    ASSERT_TRUE(list->NewParseStringAdded(u"Rel(\"#2#\")*-1"));
    TGrid_head32 h;
    h.heading = u"minus f";
    h.extra_computed = true;
    h.numerical = true;
    h.extra_column_type = tnc_parsed_float;
    list->GridHeadings()->AddOne(h);
    const int32_t col = list->GridHeadings()->Count() - 1;
    for (auto [w, f] : std::vector<std::pair<std::u16string, int32_t>>{{u"a", 2}, {u"b", 9}, {u"c", 5}})
        list->AddWord(w, f);
    // Asking for the sort of a computed column also records that column in
    // parse_compute_sort_column.
    EXPECT_EQ(list->HeaderColumnToSortNeeded(main_sort, col), TCVWordList::sn_computed);
    EXPECT_EQ(list->parse_compute_sort_column, col);
    EXPECT_FLOAT_EQ(list->NumericalData(col, 1), -9.0f);
    list->Set1Sort(main_sort, TCVWordList::sn_computed);
    list->DoASort(col, 0, 2, false);
    // Ascending by computed value puts the largest frequency first: b (9), c (5), a (2).
    EXPECT_EQ(Words(*list), (std::vector<std::u16string>{u"b", u"c", u"a"}));
}

// ---------------------------------------------------------------------------
// Header clicks

TEST(WordListHeaderClicks, ColumnsGiveSortNumbers) {
    auto list = NewWordList();
    list->SetGridHeadings(NewStandardGridHeaderList(lt_word_list));
    TGrid_head32 h;
    h.extra_computed = true;
    h.extra_column_type = tnc_relative_entropy;
    list->GridHeadings()->AddOne(h);
    const int32_t entropy_col = list->GridHeadings()->Count() - 1;
    // kind is a TSortLevel value, column a grid header column, alph the list's alphabetical
    // setting and expected the sort number.
    struct TCase {
        int kind;
        int32_t column;
        Talphabetical_sort alph;
        int32_t expected;
    };
    // The frequency column's number is taken from the base list class, so the word list must agree
    // with it rather than with a fixed value.
    const int32_t base = TCVBaseLemmaMatchCapableList(nullptr, nullptr, 1, true, 1252, 0x409, lt_word_list,
                                                      grid_alph_order)
                             .HeaderColumnToSortNeeded(main_sort, 2);
    // Column 1 follows the alphabetical setting; for example sort_reverse_word gives 2 and
    // sort_on_suffix gives 5. Columns 4 and 5 both give 6, and column 7 gives 9 at both kind 0 and
    // kind 2.
    const TCase cases[] = {
        {1, 1, sort_alphabetically, 0}, {2, 7, sort_alphabetically, 9}, {1, 8, sort_alphabetically, 8},
        {2, 4, sort_alphabetically, 0}, {0, 8, sort_alphabetically, 8}, {0, 1, sort_alphabetically, 0},
        {0, 1, sort_reverse_word, 2},   {0, 1, sort_word_length, 3},    {0, 1, sort_case_sensitively, 1},
        {0, 1, sort_on_prefix, 4},      {0, 1, sort_on_suffix, 5},      {0, 4, sort_alphabetically, 6},
        {0, 5, sort_alphabetically, 6}, {0, 6, sort_alphabetically, 7}, {0, 7, sort_alphabetically, 9},
        {0, 2, sort_alphabetically, base}, {0, entropy_col, sort_alphabetically, 12},
    };
    for (const TCase& c : cases) {
        list->AlphabeticalSort = c.alph;
        EXPECT_EQ(list->HeaderColumnToSortNeeded(static_cast<TSortLevel>(c.kind), c.column), c.expected)
            << "kind " << c.kind << " column " << c.column;
    }
}

// ---------------------------------------------------------------------------
// Numerical data and cells

TEST(WordListNumericalData, EveryColumn) {
    // The holder reports 200 tokens over 4 texts, which the percentage columns divide by.
    TFakeHolder holder;
    holder.stats.base.overall_token_count = 200;
    holder.texts = 4;
    auto list = NewWordList();
    list->HolderLink = &holder;
    list->SetGridHeadings(NewStandardGridHeaderList(lt_word_list));
    list->AddWord(u"cat", 10, 2, 0.25f);
    list->AddWord(u"cats", 6, 0, 0);
    list->AddWord(u"dog", -1, 1, 0);
    list->AddWord(u"hot dog*", 3, 1, 0);
    // cats becomes a form of cat, and dog a form of "hot dog*".
    ASSERT_TRUE(list->Join(0, 1, false));
    ASSERT_TRUE(list->Join(3, 2, false));
    SetDisplayWordsPerMillion(0);
    SetLemmaHeadWordFreqOnly(false);
    struct TCase {
        int32_t col, row;
        float expected;
    };
    // Worked values: column 3 gives 10 of 200 tokens as 5 percent, column 5 gives 2 of 4 texts as
    // 50, and column 7 gives cat's lemma as 10 + 6 = 16.
    const TCase cases[] = {
        {0, 0, 1.0f}, {0, 3, 4.0f},  {2, 0, 10.0f}, {2, 2, -1.0f}, {3, 0, 5.0f},  {4, 0, 2.0f},
        {4, 1, 0.0f}, {5, 0, 50.0f}, {6, 0, 0.25f}, {7, 0, 16.0f}, {7, 1, 6.0f}, {7, 3, -1.0f}, {8, 0, 1.0f},
    };
    for (const TCase& c : cases)
        EXPECT_FLOAT_EQ(list->NumericalData(c.col, c.row), c.expected) << "column " << c.col << " row " << c.row;
    SetLemmaHeadWordFreqOnly(true);
    // With only the head word counted, cat's lemma column shows its own 10.
    EXPECT_FLOAT_EQ(list->NumericalData(7, 0), 10.0f);
    // These settings are global, so they are reset to keep later tests unaffected.
    SetLemmaHeadWordFreqOnly(false);

    // One text: a row without a text count counts one; no statistics: the raw frequency.
    holder.texts = 1;
    // A row with no text count counts one text here, so with one text it shows 1 and 100 percent.
    EXPECT_FLOAT_EQ(list->NumericalData(4, 1), 1.0f);
    EXPECT_FLOAT_EQ(list->NumericalData(5, 1), 100.0f);
    list->HolderLink = nullptr;
    // Without a holder the percentage column falls back to the raw frequency of 10.
    EXPECT_FLOAT_EQ(list->NumericalData(3, 0), 10.0f);

    // No dispersion: -4575.0, also for an index word list.
    list->has_dispersion_data = false;
    // The same value is expected when the flag is off and for an index word list even with the
    // flag on.
    EXPECT_FLOAT_EQ(list->NumericalData(6, 0), -4575.0f);
    auto index_list = NewWordList(true, 1252, 0x0409, lt_wordlist_index_list);
    index_list->AddWord(u"x", 1, 1, 0.5f);
    index_list->has_dispersion_data = true;
    EXPECT_FLOAT_EQ(index_list->NumericalData(6, 0), -4575.0f);
    // Outside the list and the frequency view.
    EXPECT_FLOAT_EQ(list->NumericalData(2, 99), 1.0f);
    // In the frequency view, row 0 means the first row of the order.
    list->BaseGridKind = grid_freq_order;
    EXPECT_FLOAT_EQ(list->NumericalData(2, 0), static_cast<float>(list->Entry(list->FrequencyNums()[0])->data.f));
}

TEST(WordListCells, TextAndEdits) {
    auto list = NewWordList();
    list->AddWord(u"cat", 10, 2, 0, u"<N>", u"s");
    list->AddWord(u"dog", 30, 1);
    TWordlistEntry* cat = list->Entry(0);
    // The first argument is a view row resolved through the list, not this entry, which is why cat
    // reads "dog" in the frequency view below.
    EXPECT_EQ(cat->GetAWordAsString(0, 1, true), u"cat");
    EXPECT_EQ(cat->GetAWordAsString(0, 2, true), u"10");
    EXPECT_EQ(cat->GetAWordAsString(0, 4, true), u"2");
    EXPECT_EQ(cat->GetAWordPlusAffixesAsString(0, 1, true), u"<N>cats");
    EXPECT_EQ(cat->GetAWordPlusAffixesAsString(0, 2, true), u"10");
    EXPECT_EQ(cat->GetAPrefixAsString(1), u"<N>");
    EXPECT_EQ(cat->GetASuffixAsString(1), u"s");
    EXPECT_EQ(cat->GetAPrefixAsString(2), u"");
    // 7 is "<N>" (3) + "cat" (3) + "s" (1).
    EXPECT_EQ(cat->WordLength(true), 7);

    cat->SetAWordAsString(0, 2, u"12x", true);
    // "12x" is rejected and f keeps 10, yet the list is still marked as edited.
    EXPECT_EQ(cat->data.f, 10);
    EXPECT_TRUE(list->ListModified.Contains(mod_edited));
    cat->SetAWordAsString(0, 2, u"14", true);
    cat->SetAWordAsString(0, 4, u"5", true);
    cat->SetAWordAsString(0, 1, u"kitten", true);
    cat->SetAWordAsString(0, 8, u"animal", true);
    EXPECT_EQ(cat->data.f, 14);
    EXPECT_EQ(cat->data.n_files, 5);
    EXPECT_EQ(cat->GetAWordAsString(0, 1, true), u"kitten");
    EXPECT_EQ(cat->GetAWordAsString(0, 8, true), u"animal");
    list->ListModified.Clear();
    cat->SetAPrefixAsString(0, 1, u"", true);
    EXPECT_EQ(cat->GetAPrefixAsString(1), u"");
    // Clearing an already empty prefix does not mark the list as edited.
    EXPECT_FALSE(list->ListModified.Contains(mod_edited));

    // The frequency view goes through the order: row 0 is dog; beyond it nothing.
    list->ComputeFrequencyOrder();
    list->BaseGridKind = grid_freq_order;
    EXPECT_EQ(cat->GetAWordAsString(0, 1, true), u"dog");
    EXPECT_EQ(cat->GetAWordAsString(5, 1, true), u"");
    cat->SetAWordAsString(5, 2, u"99", true);
    // A write past the last row changes nothing: 14 + 30 is still 44.
    EXPECT_EQ(list->Entry(0)->data.f + list->Entry(1)->data.f, 44);
    cat->SetAWordAsString(0, 2, u"31", true);
    // Row 0 of the frequency view is dog (30 against 14), which is list row 1.
    EXPECT_EQ(list->Entry(1)->data.f, 31);
}

TEST(WordListCells, EightBitEditsUseTheListsCodePage) {
    auto list = NewWordList(false, 1251, 0x0419);
    list->AddWord(u"кот", 1);
    TWordlistEntry* e = list->Entry(0);
    // The word is kept as 8-bit bytes of code page 1251, one byte per letter.
    EXPECT_EQ(std::string(static_cast<const char*>(e->data.w)), "\xEA\xEE\xF2");
    e->SetAWordAsString(0, 1, u"пёс", false);
    e->SetASuffixAsString(0, 1, u"ы", false);
    EXPECT_EQ(e->GetAWordAsString(0, 1, false), u"пёс");
    EXPECT_EQ(std::string(static_cast<const char*>(e->data.suffix)), "\xFB");
}

TEST(WordListCells, WordlistDataResolvesThroughTheOrder) {
    auto list = NewWordList();
    list->AddWord(u"a", 1);
    list->AddWord(u"b", 5);
    list->ComputeFrequencyOrder();
    int32_t row = 0;
    TWordlist_entry_rec d;
    // In the frequency view row 0 is resolved to list row 1, and row is written back through the
    // reference.
    ASSERT_TRUE(list->WordlistData(true, row, d));
    EXPECT_EQ(row, 1);
    EXPECT_EQ(d.f, 5);
    row = 7;
    EXPECT_FALSE(list->WordlistData(false, row, d));
    // An out-of-range row returns false with a zeroed record.
    EXPECT_EQ(d.f, 0);
}

// ---------------------------------------------------------------------------
// Further operations

TEST(WordListOperations, EqualStringsTaggedWordsAndSpaces) {
    auto list = NewWordList();
    list->AddWord(u"Cat", 2);
    list->AddWord(u"cat", 5);
    list->AddWord(u"dog", 1, 0, 0, u"<N>");
    list->AddWord(u"emu", 1);
    const uint32_t kept = my_default_sort;
    my_default_sort = 1;  // case ignored
    const auto pairs = list->CheckForEqualStrings();
    // The global is restored before any assertion, so a failing check cannot leave it changed.
    my_default_sort = kept;
    ASSERT_EQ(pairs.size(), 1u);
    EXPECT_EQ(pairs[0].int1, 0);
    EXPECT_EQ(pairs[0].int2, 1);
    list->MergeEqualWords(pairs[0]);
    EXPECT_TRUE(list->EntryIsDeleted(0));
    // Merging deletes Cat (row 0) and adds its 2 to cat: 5 + 2 = 7.
    EXPECT_EQ(list->Entry(1)->data.f, 7);

    list->DeleteAllTaggedWords(false);
    EXPECT_FALSE(list->EntryIsDeleted(2));
    EXPECT_TRUE(list->EntryIsDeleted(3));
    list->DeleteAllTaggedWords(true);
    EXPECT_TRUE(list->EntryIsDeleted(2));
    // Each call sets the deletion marks anew: false deletes the untagged emu, and true deletes the
    // tagged dog while emu's mark is cleared.
    EXPECT_FALSE(list->EntryIsDeleted(3));

    list->AddASpaceToWordNumber(3);
    // A zero-width space (U+200B) is appended to the word.
    EXPECT_EQ(list->Entry(3)->MainWordOnly(true), u"emu\u200B");
    // An out-of-range row number must be handled without a crash.
    list->AddASpaceToWordNumber(9);
}

TEST(WordListOperations, CloudDataFollowsTheView) {
    auto list = NewWordList();
    list->AddWord(u"a", 1);
    list->AddWord(u"b", 5);
    list->ComputeFrequencyOrder();
    list->BaseGridKind = grid_freq_order;
    list->cloudData.nextWordCloudNum = 0;
    TWordCloudDatum d = list->GetNextCloudDatum();
    // The frequency view gives b (5) first, and its number is its list row, 1.
    EXPECT_EQ(d.word, u"b");
    EXPECT_EQ(d.value, 5);
    EXPECT_EQ(d.number, 1);
    d = list->GetNextCloudDatum();
    EXPECT_EQ(d.word, u"a");
    d = list->GetNextCloudDatum();
    // Past the end the datum is empty with number 0, and the counter keeps advancing.
    EXPECT_EQ(d.word, u"");
    EXPECT_EQ(d.number, 0);
    EXPECT_EQ(list->cloudData.nextWordCloudNum, 3);
}

TEST(WordListOperations, LemmaListText) {
    auto list = NewWordList();
    list->AddWord(u"go", 1);
    list->AddWord(u"goes", 1);
    list->AddWord(u"went", 1);
    ASSERT_TRUE(list->Join(0, 1, false));
    ASSERT_TRUE(list->Join(0, 2, false));
    auto text = list->LemmaListFromThisList();
    ASSERT_GE(text->Count(), 1);
    // The last line reads head, arrow, then the joined forms separated by commas.
    EXPECT_EQ(text->Get(text->Count() - 1), u"go -> goes,went");
}

}  // namespace

namespace {

TEST(WordListOperations, JoinClustersBySubstring) {
    for (const bool small_to_large : {false, true}) {
        auto list = NewWordList();
        list->AddWord(u"of the", 5);
        list->AddWord(u"one of the", 2);
        list->AddWord(u"the end", 1);
        list->JoinClusters(small_to_large);
        // "of the" is contained in "one of the", and the head of the pair depends on
        // small_to_large. "the end" shares only "the" and stays unjoined.
        const int32_t head = small_to_large ? 1 : 0;
        EXPECT_EQ(list->EntryJoinCount(head), 1) << small_to_large;
        EXPECT_TRUE(list->EntryJoinedElsewhere(1 - head));
        EXPECT_FALSE(list->EntryHasJoined(2));
    }
}

TEST(WordListDisplay, TheNumberColumnCountsTheRowsAsShownInEitherView) {
    TFakeHolder holder;
    auto list = NewWordList();
    list->HolderLink = &holder;
    list->SetGridHeadings(NewStandardGridHeaderList(lt_word_list));
    for (auto [w, f] : std::vector<std::pair<std::u16string, int32_t>>{
             {u"ant", 1}, {u"bee", 7}, {u"cat", 3}, {u"go", 2}, {u"goes", 4}})
        list->AddWord(w, f);
    // bee (7) still leads go's 6, so the frequency view's first row is not row 0 and the two views
    // really differ.
    ASSERT_TRUE(list->Join(3, 4, false));  // go: 6 with its form
    list->ComputeFrequencyOrder();
    ASSERT_NE(list->FrequencyNums()[0], 0);
    ASSERT_TRUE(list->GridHeadings()->GetAGridHeading(0).numerical);
    for (const grid_alternatives view : {grid_alph_order, grid_freq_order})
        for (int32_t r = 0; r < list->Count(); ++r) {
            drawgrid_data_rec rec;
            // Grid rows here are one past list rows, and the number cell must show 1 to n in
            // display order in either view.
            int32_t row = r + 1;
            list->DrawgridDataRec(0, row, rec, view);
            EXPECT_FLOAT_EQ(rec.n, static_cast<float>(r + 1)) << "view " << view << " row " << r;
            EXPECT_FLOAT_EQ(list->NumericalData(0, r), static_cast<float>(r + 1)) << "view " << view << " row " << r;
        }
}

TEST(WordListDisplay, JoinedRowsShowTheirLemmaTotals) {
    TFakeHolder holder;
    // The holder reports 100 tokens over 2 texts.
    holder.texts = 2;
    holder.stats.base.overall_token_count = 100;
    auto list = NewWordList();
    list->HolderLink = &holder;
    list->SetGridHeadings(NewStandardGridHeaderList(lt_word_list));
    list->AddWord(u"go", 4, 1);
    list->AddWord(u"goes", 6, 1);
    list->AddWord(u"went", 3, 1);
    ASSERT_TRUE(list->Join(0, 1, false));
    SetLemmaOmitHeadWordInWordlist(false);
    SetDisplayWordsPerMillion(0);
    auto cell = [&](int32_t col, int32_t list_row) {
        drawgrid_data_rec rec;
        int32_t row = list_row + 1;
        list->DrawgridDataRec(col, row, rec, grid_alph_order);
        return rec;
    };
    if (!list->GridHeadings()->GetAGridHeading(2).numerical) GTEST_SKIP() << "no numerical frequency heading";
    // go's lemma total is 4 + 6 = 10, shown both as a count and, over 100 tokens, as 10 percent;
    // went (row 2) keeps its own 3.
    EXPECT_FLOAT_EQ(cell(2, 0).n, 10.0f);
    EXPECT_FLOAT_EQ(cell(3, 0).n, 10.0f);
    EXPECT_FLOAT_EQ(cell(2, 2).n, 3.0f);
    EXPECT_FLOAT_EQ(cell(4, 0).n, -4575.0f);
    list->SetLemma_texts_checked(true);
    // The texts column shows the placeholder value until lemma texts are checked, and then shows
    // 1.
    EXPECT_FLOAT_EQ(cell(4, 0).n, 1.0f);
    // A numerical lemma column shows the base's value in a row with joined
    // forms; shown as text it lists the forms with their frequencies.
    EXPECT_FLOAT_EQ(cell(7, 0).n, 0.0f);
    TGrid_head32 h7 = list->GridHeadings()->GetAGridHeading(7);
    h7.numerical = false;
    // Switching column 7 to text turns the same cell into a list of forms with their frequencies.
    list->GridHeadings()->PutAGridHeading(7, h7);
    const drawgrid_data_rec lemmas = cell(7, 0);
    EXPECT_NE(lemmas.base_str.find(u"goes"), std::u16string::npos);
    EXPECT_NE(lemmas.base_str.find(u"[6]"), std::u16string::npos);
}

}  // namespace
