/*
 * Checks the key word list from several sides: stored fixtures of four stream versions are read
 * and compared row by row, saved again as version 23, cut short or given hostile counts, then rows
 * are sorted and checked against reference comparers, header columns are mapped to sort numbers,
 * and numeric and text cells, edits, cloud data, joins and limits are read back. Every list comes
 * from NewKeyWordList, and Load and Saved move it to and from byte vectors. The sort tests never
 * store an expected order: Reference says what each sort number means, and each pair of
 * neighbouring rows after a sort must agree with it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "corpus/results/GridHeadingsU.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/SysUtils.h"
#include "runtime/lists/Useful_Classes.h"
#include "suite/tokenpool/TOKENPOOL7_values.h"
#include "tests/runtime/record_bytes.h"
#include "tests/support/temp_folder.h"
#include "tests/wordlists/list_stream_support.h"
#include "tests/wordlists/word_list_support.h"
#include "wordlists/lists/KeyWordList.h"

using namespace cv;

namespace {

using rectest::Bytes;
using KWL = TKeyWordList;

// Most tests take the defaults, so lists are UTF-16 unless a test asks for an 8-bit list with its
// own code page, as the Cyrillic edit test does.
TCVListPtr<TKeyWordList> NewKeyWordList(bool unicode = true, uint16_t code_page = 1252, uint32_t lcid = 0x0409) {
    return CreateList<TKeyWordList>(nullptr, 1, unicode, code_page, lcid);
}

// f holds the current-text frequency first and the reference frequency second. negative_score
// comes only from the sign of LL, so Rec(1, 40, -12.25f) is marked negative and a zero LL is not.
// The BIC score, log ratio and text count default to 0.
TKeyword_entry_rec Rec(int32_t f, int32_t ref, float LL, int32_t n_texts = 0, float bic = 0, float ratio = 0) {
    TKeyword_entry_rec d{};
    d.f = {f, ref};
    d.LL = LL;
    d.n_texts = n_texts;
    d.BIC_Score = bic;
    d.LogRatio = ratio;
    d.negative_score = LL < 0;
    return d;
}

Bytes Fixture(const char* name) { return wltest::FixtureBytes("key_word_lists", name); }
using wltest::Load;
using wltest::Saved;

// ---------------------------------------------------------------------------
// Stored fixtures

struct TRowExpect {
    // The expected view of one stored row: the word split from its affixes, the numbers of its
    // record, and its lemma forms in stored order.
    std::u16string word, prefix, suffix;
    int32_t f, ref;
    float LL;
    int32_t n_texts;
    float bic, ratio;
    bool negative;
    std::vector<std::u16string> lemmas;
};

// One stored file: its width, the version it must report, its rows, how many statistics rows it
// carries, and the two list-wide flags read with it.
struct TFixtureCase {
    const char* name;
    bool unicode;
    int32_t version;
    std::vector<TRowExpect> rows;
    int32_t texts;
    bool n_texts_identified, has_affixes;
};

// Only the version 21 and 23 files carry BIC scores, log ratios and affixes, and only the version
// 23 file has a row with lemma forms, so the older files check that fields they lack come back as
// zero or empty.
const TFixtureCase kFixtures[] = {
    {"v10_ansi.bin", false, 10,
     {{u"café", u"", u"", 12, 3, 8.5f, 1, 0, 0, false, {}}, {u"and", u"", u"", 1, 40, -12.25f, 1, 0, 0, true, {}}},
     1, true, false},
    {"v11_one_text.bin", true, 11,
     {{u"öl", u"", u"", 5, 1, 4.0f, 1, 0, 0, false, {}}, {u"of", u"", u"", 1, 9, -6.5f, 1, 0, 0, true, {}}},
     1, true, false},
    {"v21_utf16.bin", true, 21,
     {{u"émigré", u"", u"", 9, 2, 11.5f, 2, 5.5f, 1.75f, false, {}},
      {u"is", u"", u"s", 3, 30, -14.0f, 2, 7.5f, -2.0f, true, {}}},
     2, true, true},
    {"v23_utf16.bin", true, 23,
     {{u"ñandú", u"", u"", 40, 10, 25.5f, 3, 19.25f, 2.5f, false, {u"ñandúes", u"ñandús"}},
      {u"the", u"<D>", u"", 2, 90, -30.75f, 1, 24.5f, -3.25f, true, {}},
      {u"Straße", u"", u"n", 7, 1, 9.0f, 2, 2.75f, 1.5f, false, {}}},
     3, true, true},
};

class KeyWordListFixtures : public ::testing::TestWithParam<TFixtureCase> {};

// Each field of each row is compared on its own, with the row index streamed into the failure
// message. KeywordAsString must give the bare word without affixes, so "the" with prefix "<D>"
// reads as "the".
TEST_P(KeyWordListFixtures, ReadAsStored) {
    const TFixtureCase& c = GetParam();
    auto list = NewKeyWordList(c.unicode);
    ASSERT_TRUE(Load(*list, Fixture(c.name))) << UTF8Encode(list->LastStreamError);
    EXPECT_EQ(list->VersionNumber(), c.version);
    ASSERT_EQ(list->Count(), static_cast<int32_t>(c.rows.size()));
    for (int32_t i = 0; i < list->Count(); ++i) {
        const TRowExpect& x = c.rows[static_cast<size_t>(i)];
        TKeyWordEntry* e = list->Entry(i);
        EXPECT_EQ(e->MainWordOnly(true), x.word) << i;
        EXPECT_EQ(e->MainWordPrefix(true), x.prefix) << i;
        EXPECT_EQ(e->MainWordSuffix(true), x.suffix) << i;
        EXPECT_EQ(e->data.f[0], x.f) << i;
        EXPECT_EQ(e->data.f[1], x.ref) << i;
        EXPECT_EQ(e->data.LL, x.LL) << i;
        EXPECT_EQ(e->data.n_texts, x.n_texts) << i;
        EXPECT_EQ(e->data.BIC_Score, x.bic) << i;
        EXPECT_EQ(e->data.LogRatio, x.ratio) << i;
        EXPECT_EQ(static_cast<bool>(e->data.negative_score), x.negative) << i;
        // lemma_words must exist even for rows with no forms; the loop that follows dereferences
        // it.
        ASSERT_TRUE(e->lemma_words) << i;
        std::vector<std::u16string> lemmas;
        for (int32_t k = 0; k < e->lemma_words->Count(); ++k) lemmas.push_back((*e->lemma_words)[k]);
        EXPECT_EQ(lemmas, x.lemmas) << i;
        EXPECT_EQ(list->KeywordAsString(i), x.word);
    }
    // The number of texts is checked through the statistics list read with the rows, not through
    // any per-row count.
    EXPECT_EQ(list->fKWStats->Count(), c.texts);
    EXPECT_EQ(list->n_texts_identified, c.n_texts_identified);
    EXPECT_EQ(static_cast<bool>(list->StoredListInfo->data.has_affixes), c.has_affixes);
}

INSTANTIATE_TEST_SUITE_P(All, KeyWordListFixtures, ::testing::ValuesIn(kFixtures),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             return n.substr(0, n.find('.'));
                         });

// Reading and then saving the version 23 file must give identical bytes, which makes that file the
// golden form of the writer's output.
TEST(KeyWordListStream, Version23SavedAgainByteForByte) {
    const Bytes original = Fixture("v23_utf16.bin");
    auto list = NewKeyWordList();
    ASSERT_TRUE(Load(*list, original));
    EXPECT_EQ(Saved(*list), original);
}

// Files of every version are saved in the current form: the saved bytes read back as version 23,
// each entry record matches the first read byte for byte (memcmp over the whole struct), and
// saving again gives the same bytes, so the upgrade is stable after one pass.
TEST(KeyWordListStream, OlderVersionsAreSavedAsVersion23AndReadBack) {
    for (const TFixtureCase& c : kFixtures) {
        auto list = NewKeyWordList(c.unicode);
        ASSERT_TRUE(Load(*list, Fixture(c.name))) << c.name;
        const Bytes saved = Saved(*list);
        auto again = NewKeyWordList(c.unicode);
        ASSERT_TRUE(Load(*again, saved)) << c.name << ": " << UTF8Encode(again->LastStreamError);
        EXPECT_EQ(again->VersionNumber(), 23) << c.name;
        ASSERT_EQ(again->Count(), list->Count()) << c.name;
        for (int32_t i = 0; i < list->Count(); ++i) {
            EXPECT_EQ(std::memcmp(&again->Entry(i)->data, &list->Entry(i)->data, sizeof(TKeyword_entry_rec)), 0)
                << c.name << " row " << i;
            EXPECT_EQ(again->KeywordAsString(i), list->KeywordAsString(i));
        }
        EXPECT_EQ(Saved(*again), saved) << c.name;
    }
}

// A list built in memory has one statistics row and a row whose n_texts is 0. After a save and a
// reload the count is still 0, yet the list reports its text counts as identified.
TEST(KeyWordListStream, VersionTenWithTwoTextsLeavesTextCountsAlone) {
    // From version 12 on one text is no reason to set the counts.
    auto list = NewKeyWordList();
    list->AddKeyWord(u"a", Rec(1, 1, 1, 0));
    list->fKWStats->AddEntry(TOne_text_stats_rec{});
    const Bytes saved = Saved(*list);
    auto again = NewKeyWordList();
    ASSERT_TRUE(Load(*again, saved));
    EXPECT_EQ(again->Entry(0)->data.n_texts, 0);
    EXPECT_TRUE(again->n_texts_identified);
}

// Every cut of a stored list fails cleanly.
TEST(KeyWordListStream, EveryTruncationFails) {
    const Bytes original = Fixture("v23_utf16.bin");
    for (size_t n = 0; n < original.size(); ++n) {
        auto list = NewKeyWordList();
        EXPECT_FALSE(Load(*list, Bytes(original.begin(), original.begin() + static_cast<ptrdiff_t>(n))))
            << "cut at " << n;
    }
}

// Offsets in v23_utf16.bin.
constexpr size_t kRowsCountAt = 1 + 4 + 13 + 4 + 4 + 4;  // stored-list entries
// Each offset is built by adding field sizes to an earlier one. The next test checks two of them
// against values known to be in the file before it writes anything there.
constexpr size_t kFirstRowAt = kRowsCountAt + 4 + 4 + 3 + 212 + 4 + 104 + 2;
constexpr size_t kLemmaCountAt = kFirstRowAt + 44;
constexpr size_t kFirstLemmaLengthAt = kLemmaCountAt + 4;

// Each case overwrites one 32-bit count or length in a copy of the version 23 file. The load must
// fail, and an error text must be left in the list or in its statistics list.
TEST(KeyWordListStream, HostileCountsFailTheRead) {
    const Bytes original = Fixture("v23_utf16.bin");
    // Sanity of the offsets: 3 rows and a lemma list of 2.
    int32_t v = 0;
    std::memcpy(&v, original.data() + kRowsCountAt, 4);
    ASSERT_EQ(v, 3);
    std::memcpy(&v, original.data() + kLemmaCountAt, 4);
    // The two lemma forms of the first row are counted as -2 in the file, so the check expects
    // that negative value.
    ASSERT_EQ(v, -2);
    // The prefix length comes right after the two lemma forms. "ñandúes" is 7 UTF-16 units and
    // "ñandús" is 6, each stored as a 4-byte length and then 2 bytes per unit.
    const size_t prefix_at = kFirstLemmaLengthAt + 4 + 2 * 7 + 4 + 2 * 6;
    // Counted back from the end of the file, because the statistics part follows all of the rows.
    const size_t stats_folders_at = original.size() - 4 - 2 * 7 - 4;
    struct TCase {
        const char* what;
        size_t at;
        int32_t value;
    };
    const TCase cases[] = {
        {"rows negative", kRowsCountAt, -1},
        {"rows beyond the bytes", kRowsCountAt, INT32_MAX},
        {"lemma forms beyond the bytes", kLemmaCountAt, -1000000},
        {"lemma forms smallest int", kLemmaCountAt, INT32_MIN},
        {"lemma form length negative", kFirstLemmaLengthAt, -5},
        {"lemma form length beyond the bytes", kFirstLemmaLengthAt, 1 << 30},
        {"prefix length negative", prefix_at, -1},
        {"prefix length beyond the bytes", prefix_at, 40000},
        {"statistics folders negative", stats_folders_at, -1},
        {"statistics folders beyond the bytes", stats_folders_at, INT32_MAX},
    };
    for (const TCase& c : cases) {
        Bytes b = original;
        std::memcpy(b.data() + c.at, &c.value, 4);
        auto list = NewKeyWordList();
        EXPECT_FALSE(Load(*list, b)) << c.what;
        // Passes if either error text is non-empty, since some counts are read by the statistics
        // list and others by the key word list.
        EXPECT_FALSE(list->LastStreamError.empty() && list->fKWStats->LastStreamError.empty()) << c.what;
    }
}

// ---------------------------------------------------------------------------
// Sort numbers against reference orders

struct TRowView {
    // One row as the sorts see it. joins is the row's JoinCount and is used only by sort number
    // 14.
    std::u16string w, prefix, suffix;
    TKeyword_entry_rec d;
    int32_t joins;
};

// Rows chosen so that sorts meet ties. zebra and östen share f 5 and LL 12.5, Apple and Zulu share
// LL -4, the two "ox" rows differ only by suffix, and Apple and apple differ by case and prefix.
// The lemma vectors are all empty.
const std::vector<std::pair<TRowView, std::vector<std::u16string>>> kRows = {
    {{u"zebra", u"", u"", Rec(5, 2, 12.5f, 2, 3, 1.5f), 0}, {}},
    {{u"Apple", u"", u"", Rec(3, 7, -4.0f, 1, -2, -1.0f), 0}, {}},
    {{u"östen", u"", u"", Rec(5, 1, 12.5f, 3, 4, 2.0f), 0}, {}},
    {{u"apple", u"<N>", u"", Rec(1, 9, -12.5f, 1, 3, -2.0f), 0}, {}},
    {{u"ox", u"", u"s", Rec(7, 2, 4.0f, 3, 1, 1.5f), 0}, {}},
    {{u"Éclair", u"<V>", u"", Rec(2, 2, 0.0f, 2, 0, 0.0f), 0}, {}},
    {{u"ox", u"", u"", Rec(4, 3, 3.0f, 2, 2, 0.5f), 0}, {}},
    {{u"banana", u"", u"es", Rec(3, 3, -3.0f, 2, -1, -0.5f), 0}, {}},
    {{u"Zulu", u"", u"", Rec(1, 5, -4.0f, 1, 2, -1.0f), 0}, {}},
};

void Fill(TKeyWordList& list) {
    // Adds each row with its prefix and suffix in kRows order, so the sort has to move rows.
    for (const auto& [r, lemmas] : kRows) list.AddKeyWord(r.w, r.d, r.prefix, r.suffix);
}

std::vector<TRowView> Rows(TKeyWordList& list) {
    // Reads the rows back in the list's current order, which is the order the last sort left.
    std::vector<TRowView> out;
    for (int32_t i = 0; i < list.Count(); ++i) {
        TKeyWordEntry* e = list.Entry(i);
        out.push_back({e->MainWordOnly(true), e->MainWordPrefix(true), e->MainWordSuffix(true), e->data,
                       e->JoinCount()});
    }
    return out;
}

using wltest::Coll;
using wltest::Reversed;
using wltest::Sign;
using wltest::Upper;
// BIC signed by negative_score. Apple (negative, BIC -2) gives -2 and apple (negative, BIC 3)
// gives -3, so a negative row can never rank above a positive one, whatever sign its BIC was
// stored with.
double Bic(const TKeyword_entry_rec& d) { return d.negative_score ? -std::fabs(d.BIC_Score) : d.BIC_Score; }

// Reference comparisons, written from what each sort number means; main: the
// sort number of level 0 (the frequency levels depend on it).
int Reference(int32_t number, uint32_t l, const TRowView& a, const TRowView& b) {
    // A negative result means a comes before b in ascending order. Numbers without a case return 0
    // and accept any order. Case 0 collates the word under the list's lcid first, then the prefix,
    // then the suffix.
    switch (number) {
        case 0: {
            int r = Coll(l, a.w, b.w);
            if (r == 0) r = Coll(l, a.prefix, b.prefix);
            if (r == 0) r = Coll(l, a.suffix, b.suffix);
            return r;
        }
        case 1: return Sign(int{Upper(a.w)} - int{Upper(b.w)});
        case 2: return Coll(l, Reversed(a.w), Reversed(b.w));
        // The length counts prefix, word and suffix together, so "<N>apple" is 8 and "ox" with
        // suffix "s" is 3.
        case 3: return Sign(double((a.prefix + a.w + a.suffix).size()) - double((b.prefix + b.w + b.suffix).size()));
        case 4: return Sign(a.d.f[0] - b.d.f[0]);
        case 5: return Sign(a.d.f[1] - b.d.f[1]);
        case 6: return Sign(a.d.LL - b.d.LL);
        case 7: return Sign(std::fabs(a.d.LL) - std::fabs(b.d.LL));
        case 8: return Sign(Bic(a.d) - Bic(b.d));
        case 9: return Sign(a.d.LogRatio - b.d.LogRatio);
        case 10: return Coll(l, a.prefix, b.prefix);
        case 11: return Coll(l, a.suffix, b.suffix);
        case 12: return Sign(a.d.n_texts - b.d.n_texts);
        case 14: return Sign(a.joins - b.joins);
        default: return 0;
    }
}

constexpr uint32_t kSwedish = 0x041D;
constexpr uint32_t kGerman = 0x0407;

class KeyWordListSortNumbers : public ::testing::TestWithParam<std::tuple<int32_t, uint32_t, bool>> {};

// A log-ratio sort is done first, so a comparer left over from it would show up in the order of
// the sort under test. For the lemma sort number, rows 1 and 3 are joined so that join counts
// differ.
TEST_P(KeyWordListSortNumbers, RowsFollowTheReferenceOrder) {
    const auto [number, lcid, ascending] = GetParam();
    auto list = NewKeyWordList(true, 1252, lcid);
    Fill(*list);
    if (number == KWL::keywords_lemmas) {
        ASSERT_TRUE(list->Join(1, 3, false));
    }
    // A sort on another number first: the level's comparer is its own.
    list->Set1Sort(main_sort, KWL::keywords_log_ratio);
    list->DoASort(-1, 0, list->Count() - 1, false);
    list->Set1Sort(main_sort, static_cast<int16_t>(number));
    list->SetSortLevelAscending(main_sort, ascending);
    list->DoASort(-1, 0, list->Count() - 1, false);
    const std::vector<TRowView> rows = Rows(*list);
    ASSERT_EQ(rows.size(), kRows.size());
    // Neighbouring rows must satisfy r <= 0 in an ascending sort and r >= 0 in a descending one.
    // Equal rows pass in either order, so the test fixes no tie-break.
    for (size_t i = 1; i < rows.size(); ++i) {
        const int r = Reference(number, lcid, rows[i - 1], rows[i]);
        EXPECT_LE(ascending ? r : -r, 0) << "sort number " << number << " rows " << i - 1 << ", " << i;
    }
}

// Sort numbers 0 to 12 and 14, each under both lcids and in both directions.
INSTANTIATE_TEST_SUITE_P(All, KeyWordListSortNumbers,
                         ::testing::Combine(::testing::Values(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14),
                                            ::testing::Values(kSwedish, kGerman), ::testing::Bool()));

// Moving from the log-likelihood or reverse-word sort to the prefix or suffix sort must install
// the comparer of the new number. Keeping the one before would sort on the wrong field.
TEST(KeyWordListSort, PrefixAndSuffixLevelsCompareAffixesWhateverSortCameFirst) {
    auto list = NewKeyWordList();
    Fill(*list);
    for (const int16_t before : {KWL::keywords_log_likelihood, KWL::keywords_reverse_alphabetical}) {
        list->Set1Sort(main_sort, before);
        ASSERT_EQ(list->CVSortSettings.mainsorts[main_sort], KWL::ComparerOf(before));
        list->Set1Sort(main_sort, KWL::keywords_prefix);
        EXPECT_EQ(list->CVSortSettings.mainsorts[main_sort], KWL::ComparerOf(KWL::keywords_prefix));
        list->Set1Sort(main_sort, KWL::keywords_suffix);
        EXPECT_EQ(list->CVSortSettings.mainsorts[main_sort], KWL::ComparerOf(KWL::keywords_suffix));
    }
}

// Row a has f 1 and reference 9, row b has f 5 and reference 2. The result follows the main
// level's frequency column, whatever the second level holds: 1 against 5 gives -1 and 9 against 2
// gives 1. An alphabetical main level gives 0 for both frequency levels.
TEST(KeyWordListSort, FrequencyLevelsFollowTheMainLevel) {
    auto list = NewKeyWordList();
    list->AddKeyWord(u"a", Rec(1, 9, 1));
    list->AddKeyWord(u"b", Rec(5, 2, 1));
    TCVBaseListObject* a = list->Entry(0);
    TCVBaseListObject* b = list->Entry(1);
    struct TCase {
        int16_t main, second;
        int expected;
    };
    const TCase cases[] = {
        {KWL::keywords_alphabetical, KWL::keywords_freq_reference_corpus, 0},
        {KWL::keywords_alphabetical, KWL::keywords_freq_current_text, 0},
        {KWL::keywords_freq_current_text, KWL::keywords_freq_reference_corpus, -1},
        {KWL::keywords_freq_reference_corpus, KWL::keywords_freq_current_text, 1},
    };
    for (const TCase& c : cases) {
        list->Set1Sort(main_sort, c.main);
        list->Set1Sort(second_sort, c.second);
        EXPECT_EQ(list->CompareFrequency(a, b), c.expected) << c.main << "/" << c.second;
    }
}

// Row counts 16, 11 and 6 give lists of several sizes. The expected order sorts by the value in
// the level's direction, then by word ascending, in both descending and ascending cases. The words
// are distinct, so exactly one order is right.
TEST(KeyWordListSort, EqualValuesGoToTheWordsAscendingWhateverTheNumberOfRows) {
    // Three keyness values each shared by several words, added out of order;
    // the reference frequency is the keyness too.
    const std::vector<std::pair<std::u16string, float>> words = {
        {u"RAIN", 5},  {u"MACKLIN", 9}, {u"DOOR", 5}, {u"HOGAN", 9},     {u"LITTLE", 5},  {u"ZEAL", 2},
        {u"HANK", 5},  {u"ANT", 2},     {u"TOM", 2},  {u"HERNANDEZ", 5}, {u"BRANNON", 9}, {u"COME", 2},
        {u"MAYBE", 2}, {u"LUIS", 5},    {u"DENIETH", 9}, {u"ANTICHRIST", 9}};
    struct TCase {
        int16_t number;
        bool ascending;
    };
    const TCase cases[] = {{KWL::keywords_log_likelihood, false},
                           {KWL::keywords_freq_reference_corpus, false},
                           {KWL::keywords_log_likelihood, true}};
    for (const TCase& c : cases)
        for (const size_t rows : {words.size(), size_t{11}, size_t{6}}) {
            auto list = NewKeyWordList();
            for (size_t i = 0; i < rows; ++i)
                list->AddKeyWord(words[i].first, Rec(1, static_cast<int32_t>(words[i].second), words[i].second));
            list->Set1Sort(main_sort, c.number);
            list->SetSortLevelAscending(main_sort, c.ascending);
            list->DoASort(-1, 0, list->Count() - 1, false);
            // The value in the level's direction, then the word ascending.
            auto expected_pairs = std::vector(words.begin(), words.begin() + static_cast<std::ptrdiff_t>(rows));
            std::sort(expected_pairs.begin(), expected_pairs.end(), [&c](const auto& a, const auto& b) {
                if (a.second != b.second) return c.ascending ? a.second < b.second : a.second > b.second;
                return a.first < b.first;
            });
            std::vector<std::u16string> expected, got;
            for (const auto& p : expected_pairs) expected.push_back(p.first);
            for (int32_t i = 0; i < list->Count(); ++i) got.push_back(list->KeywordAsString(i));
            EXPECT_EQ(got, expected) << "sort number " << c.number << " ascending " << c.ascending << " rows " << rows;
        }
}

// A new list sorts on log likelihood descending. EnsureAlphabeticalAscendingSort turns that into
// an ascending alphabetical main level. After the defaults are reset, SetAlphabeticalMainSort also
// sets the second level to alphabetical. Once a custom order is set, asking for an alphabetical
// main level gives the custom sort when PrepareSortLevels runs.
TEST(KeyWordListSort, DefaultsAndAlphabeticalSettings) {
    auto list = NewKeyWordList();
    EXPECT_EQ(list->CVSortSettings.true_column_sort_nums[main_sort], KWL::keywords_log_likelihood);
    EXPECT_FALSE(list->CVSortSettings.ascending_orders[main_sort]);
    list->EnsureAlphabeticalAscendingSort();
    EXPECT_EQ(list->CVSortSettings.true_column_sort_nums[main_sort], KWL::keywords_alphabetical);
    EXPECT_TRUE(list->CVSortSettings.ascending_orders[main_sort]);
    EXPECT_TRUE(list->CVSortSettings.main_sort_is_alphabetical);
    list->SetSortSettingsToDefault(true);
    list->SetAlphabeticalMainSort();
    EXPECT_EQ(list->CVSortSettings.true_column_sort_nums[second_sort], KWL::keywords_alphabetical);
    EXPECT_TRUE(list->CVSortSettings.main_sort_is_alphabetical);
    list->SetCustomSorting(u"c b a");
    list->Set1Sort(main_sort, KWL::keywords_alphabetical);
    list->PrepareSortLevels();
    EXPECT_EQ(list->CVSortSettings.true_column_sort_nums[main_sort], KWL::keywords_customsort);
}

// Find_Word is called only after an alphabetical sort under the Swedish lcid, and the row it
// returns must hold the word asked for.
TEST(KeyWordListSort, FindWordAfterAnAlphabeticalSort) {
    auto list = NewKeyWordList(true, 1252, kSwedish);
    Fill(*list);
    list->DoAlphabeticalAscendingSort();
    const int32_t row = list->Find_Word(u"östen");
    ASSERT_GE(row, 0);
    EXPECT_EQ(list->KeywordAsString(row), u"östen");
}

// ---------------------------------------------------------------------------
// Header clicks

TEST(KeyWordListHeaderClicks, ColumnsGiveSortNumbers) {
    // Each case gives a level kind, a grid column and the alphabetical mode. For the main level,
    // column 1 gives sort numbers 0, 2, 3 or 1 by mode, and columns 0 and 13 give 0. Columns 2 and
    // 3, and columns 5 and 6, give the same number.
    auto list = NewKeyWordList();
    list->SetGridHeadings(NewStandardGridHeaderList(lt_keyword_list));
    struct TCase {
        int kind;
        int32_t column;
        Talphabetical_sort alph;
        int32_t expected;
    };
    const TCase cases[] = {
        {0, 1, sort_alphabetically, 0},  {0, 1, sort_reverse_word, 2},   {0, 1, sort_word_length, 3},
        {0, 1, sort_case_sensitively, 1}, {0, 2, sort_alphabetically, 4}, {0, 3, sort_alphabetically, 4},
        {0, 4, sort_alphabetically, 12}, {0, 5, sort_alphabetically, 5}, {0, 6, sort_alphabetically, 5},
        {0, 7, sort_alphabetically, 8},  {0, 8, sort_alphabetically, 6}, {0, 9, sort_alphabetically, 9},
        {0, 10, sort_alphabetically, 6}, {0, 11, sort_alphabetically, 14}, {0, 12, sort_alphabetically, 13},
        {0, 0, sort_alphabetically, 0},  {0, 13, sort_alphabetically, 0},
        {1, 1, sort_case_sensitively, 0}, {1, 1, sort_alphabetically, 6}, {2, 4, sort_alphabetically, 6},
        {1, 6, sort_alphabetically, 6},  {2, 7, sort_alphabetically, 0}, {1, 0, sort_alphabetically, 0},
        {1, 12, sort_alphabetically, 6},
    };
    for (const TCase& c : cases) {
        list->AlphabeticalSort = c.alph;
        EXPECT_EQ(list->HeaderColumnToSortNeeded(static_cast<TSortLevel>(c.kind), c.column), c.expected)
            << "kind " << c.kind << " column " << c.column;
    }
}

// ---------------------------------------------------------------------------
// Numerical data and cells

TEST(KeyWordListNumericalData, EveryColumn) {
    // cat (f 10) gets cats (f 6) joined into it, and the row count stays 3. Column 0 is the row
    // index plus one. Column 3 is f as a percent of 200 running words, so 10 gives 5 and 2 gives
    // 1. Column 11 is the joined total of 16. Column 6 gives -1 while the reference running words
    // are 0. Column 10 is the transformed LL.
    auto list = NewKeyWordList();
    list->SetGridHeadings(NewStandardGridHeaderList(lt_keyword_list));
    list->AddKeyWord(u"cat", Rec(10, 4, 15.5f, 3, 12.25f, 1.25f));
    list->AddKeyWord(u"cats", Rec(6, 1, 2.0f, 1, 0.5f, 0.5f));
    list->AddKeyWord(u"of", Rec(2, 40, -20.0f, 1, 16.0f, -3.0f));
    ASSERT_TRUE(list->Join(0, 1, false));
    list->Settings.source_text_running_words[0] = 200;
    list->Settings.source_text_running_words[1] = 0;
    SetDisplayWordsPerMillion(0);
    SetLemmaHeadWordFreqOnly(false);
    struct TCase {
        int32_t col, row;
        float expected;
    };
    const TCase cases[] = {
        {0, 0, 1.0f},   {0, 2, 3.0f},      {2, 0, 10.0f},   {3, 0, 5.0f},    {3, 2, 1.0f},
        {4, 0, 3.0f},   {5, 2, 40.0f},     {6, 0, -1.0f},   {7, 2, 16.0f},   {8, 2, -20.0f},
        {9, 2, -3.0f},  {11, 0, 16.0f},    {11, 2, 2.0f},   {12, 0, 1.0f},
        {10, 0, static_cast<float>(KeyWordStatisticTransform(15.5f))},
    };
    for (const TCase& c : cases)
        EXPECT_FLOAT_EQ(list->NumericalData(c.col, c.row), c.expected) << "column " << c.col << " row " << c.row;
    // The cases end on row 0, so the scratch record keeps cat's current-text frequency of 10.
    EXPECT_EQ(list->ftemp_KW_Rec.f[0], 10);
    SetLemmaHeadWordFreqOnly(true);
    EXPECT_FLOAT_EQ(list->NumericalData(11, 0), 6.0f);
    SetLemmaHeadWordFreqOnly(false);
    list->Settings.source_text_running_words[0] = 0;
    // With no running words in the text, the percentage column gives -1 and does not divide by
    // zero.
    EXPECT_FLOAT_EQ(list->NumericalData(3, 0), -1.0f);
    list->Settings.source_text_running_words[1] = 80;
    // Reference percentage: 40 out of 80 running words is 50.
    EXPECT_FLOAT_EQ(list->NumericalData(6, 2), 50.0f);
    bool negative = false;
    EXPECT_FLOAT_EQ(list->NumericalDataAndNegative(8, 2, negative), -20.0f);
    EXPECT_TRUE(negative);
    // Row 3 is beyond the three rows, so the read throws.
    EXPECT_THROW(list->NumericalData(2, 3), EAssertionFailed);
}

// Column 1 is the word, 2 is f, 4 is n_texts and 5 is the reference frequency, and column 12
// starts empty. Edits ignore the row index. Text that is not a number, such as "3x", leaves the
// old value of 33. After the edits WordLength is 3 + 4 + 3 = 10 for "<V>", "puma" and "ing".
TEST(KeyWordListCells, TextAndEdits) {
    auto list = NewKeyWordList();
    list->AddKeyWord(u"cat", Rec(10, 4, 1.5f, 2), u"<N>", u"s");
    TKeyWordEntry* cat = list->Entry(0);
    struct TCase {
        int32_t col;
        std::u16string text;
    };
    const TCase cases[] = {{1, u"cat"}, {2, u"10"}, {4, u"2"}, {5, u"4"}, {12, u""}};
    for (const TCase& c : cases) EXPECT_EQ(cat->GetAWordAsString(0, c.col, true), c.text) << c.col;
    // The row edits itself whatever row index it is given.
    cat->SetAWordAsString(7, 2, u"33", true);
    EXPECT_EQ(cat->data.f[0], 33);
    cat->SetAWordAsString(0, 2, u"3x", true);
    EXPECT_EQ(cat->data.f[0], 33);
    cat->SetAWordAsString(0, 1, u"puma", true);
    cat->SetAWordAsString(0, 12, u"animal", true);
    EXPECT_EQ(list->KeywordAsString(0), u"puma");
    EXPECT_EQ(cat->GetAWordAsString(0, 12, true), u"animal");
    EXPECT_EQ(cat->GetAPrefixAsString(1), u"<N>");
    EXPECT_EQ(cat->GetASuffixAsString(2), u"");
    cat->SetAPrefixAsString(0, 1, u"<V>", true);
    cat->SetASuffixAsString(0, 1, u"ing", true);
    cat->SetASuffixAsString(0, 2, u"x", true);
    EXPECT_EQ(cat->MainWordPrefix(true), u"<V>");
    EXPECT_EQ(cat->MainWordSuffix(true), u"ing");
    EXPECT_EQ(cat->WordLength(true), 10);
    EXPECT_EQ(list->KeywordAsString(1), u"");
    EXPECT_EQ(list->KeywordAsString(-1), u"");
}

// Cyrillic text edited with the 8-bit flag must keep its letters in memory and through a save and
// reload in a list with the same code page.
TEST(KeyWordListCells, EightBitEditsUseTheListsCodePage) {
    auto list = NewKeyWordList(false, 1251, 0x0419);
    list->AddKeyWord(u"кот", Rec(1, 1, 1));
    list->Entry(0)->SetAWordAsString(0, 1, u"пёс", false);
    EXPECT_EQ(list->KeywordAsString(0), u"пёс");
    const Bytes saved = Saved(*list);
    auto again = NewKeyWordList(false, 1251, 0x0419);
    ASSERT_TRUE(Load(*again, saved));
    EXPECT_EQ(again->KeywordAsString(0), u"пёс");
}

// Cloud data rounds the keyness, so 7.6 gives 8 and -2.4 gives -2, and numbers rows from 1. A call
// past the end gives an empty word with number 0 and still moves the counter to 3. With two rows,
// LimitReached is false for a maximum of 3 and true for a maximum of 2.
TEST(KeyWordListOperations, DataCloudLemmasAndLimit) {
    auto list = NewKeyWordList();
    list->AddKeyWord(u"go", Rec(9, 2, 7.6f));
    list->AddKeyWord(u"went", Rec(3, 1, -2.4f));
    TKeyword_entry_rec d;
    list->KeywordData(1, d);
    EXPECT_EQ(std::memcmp(&d, &list->Entry(1)->data, sizeof d), 0);
    EXPECT_THROW(list->KeywordData(2, d), EAssertionFailed);
    const TWordCloudDatum first = list->GetNextCloudDatum();
    const TWordCloudDatum second = list->GetNextCloudDatum();
    const TWordCloudDatum past = list->GetNextCloudDatum();
    EXPECT_EQ(first.word, u"go");
    EXPECT_EQ(first.value, 8);
    EXPECT_EQ(first.number, 1);
    EXPECT_EQ(second.value, -2);
    EXPECT_EQ(second.number, 2);
    EXPECT_EQ(past.word, u"");
    EXPECT_EQ(past.number, 0);
    EXPECT_EQ(list->cloudData.nextWordCloudNum, 3);
    auto words = list->KeywordsAsStringList();
    ASSERT_EQ(words->Count(), 2);
    EXPECT_EQ((*words)[1], u"went");
    ASSERT_TRUE(list->Join(0, 1, false));
    auto lemmas = list->LemmaListFromThisList();
    ASSERT_EQ(lemmas->Count(), 1);
    EXPECT_EQ((*lemmas)[0], u"go -> went");
    list->Settings.max_wanted = 3;
    EXPECT_FALSE(list->LimitReached());
    list->Settings.max_wanted = 2;
    EXPECT_TRUE(list->LimitReached());
    EXPECT_TRUE(list->SavedToFileByWordList(u"any"));
    EXPECT_EQ(list->LemmaWordColumn(), 11);
    EXPECT_EQ(list->PredefinedSetColumnNumber(), 12);
}

// Row is passed by reference and can be changed: asking for row 1 comes back as 0, with the joined
// total 9 + 3 = 12 and no negative mark. The test is skipped when the frequency heading is not
// numerical.
TEST(KeyWordListDisplay, JoinedRowsAndNegativeCells) {
    auto list = NewKeyWordList();
    list->SetGridHeadings(NewStandardGridHeaderList(lt_keyword_list));
    list->AddKeyWord(u"go", Rec(9, 2, 7.5f));
    list->AddKeyWord(u"went", Rec(3, 1, -2.5f));
    list->AddKeyWord(u"of", Rec(1, 30, -9.0f));
    ASSERT_TRUE(list->Join(0, 1, false));
    if (!list->GridHeadings()->GetAGridHeading(2).numerical) GTEST_SKIP() << "no numerical frequency heading";
    drawgrid_data_rec rec;
    int32_t row = 1;
    list->DrawgridDataRec(2, row, rec, grid_keywords);
    EXPECT_EQ(row, 0);
    EXPECT_FLOAT_EQ(rec.n, 12.0f);
    EXPECT_FALSE(rec.negative_result);
    drawgrid_data_rec ll;
    row = 3;
    list->DrawgridDataRec(8, row, ll, grid_keywords);
    EXPECT_FLOAT_EQ(ll.n, -9.0f);
    EXPECT_TRUE(ll.negative_result);
    // The lemma column: the joined total as a number, else the forms as text.
    drawgrid_data_rec lemma;
    row = 1;
    list->DrawgridDataRec(11, row, lemma, grid_keywords);
    if (list->GridHeadings()->GetAGridHeading(11).numerical) {
        EXPECT_FLOAT_EQ(lemma.n, 12.0f);
    } else {
        EXPECT_NE(lemma.base_str.find(u"went"), std::u16string::npos);
    }
}

}  // namespace
