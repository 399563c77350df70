// The key-words database's associates, related clusters, follow-up words,
// clumps per text, text centrality, base-word look-ups and grid slots, over
// small hand-filled databases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "corpus/results/GridHeadingsU.h"
#include "corpus/results/stats_unit.h"
#include "keywords/keyword_database.h"
#include "runtime/identity/myKpSmall.h"
#include "suite/runtimepack2/runtimepack2_statistics.h"
#include "suite/tokenpool/TOKENPOOL7_records.h"

namespace cv {
namespace {

class KWDBAssociates : public testing::Test {
protected:
    void SetUp() override { GetKeywordsDatabaseSettings(saved_settings); }
    void TearDown() override {
        SetKeywordsDatabaseSettings(saved_settings);
        panic_mode = panic_no_panic;
    }

    struct Row {
        std::u16string word;
        std::vector<int32_t> texts, freqs;
    };
    // Texts with their token counts (file names "/t/<n>.txt"), then rows.
    void Fill(const std::vector<int32_t>& tokens, const std::vector<Row>& rows) {
        for (size_t k = 0; k < tokens.size(); ++k) {
            TOne_text_stats_rec rec;
            rec.filename = u"/t/" + std::u16string(1, static_cast<char16_t>(u'1' + k)) + u".txt";
            rec.base.overall_token_count = tokens[k];
            stats->AddEntry(rec);
        }
        db->database_total_text_files = static_cast<int32_t>(tokens.size());
        for (const Row& r : rows) {
            auto* e = new TKWDBEntry(db.get(), true);
            e->data.base_word_entry_number = db->BaseWords.Add(r.word);
            e->data.n_files = static_cast<int32_t>(r.texts.size());
            for (int32_t f : r.freqs) e->data.overall_tokenfreq += f;
            e->KWDB_file_numbers_1Based = r.texts;
            e->KW_freqs_0Based = r.freqs;
            e->associates = CreateList<TKWDBAssociateList>(nullptr, db.get());
            db->Add(e);
        }
    }
    // Settings go through the settings buffer, which ComputeAssociates reloads.
    void Settings(TMutualInfoStats stat, int32_t min_texts, float min_strength, int32_t clump_percent = 0) {
        TKeyWord_Database_settings s{};
        s.association_statistic = stat;
        s.associate_min_texts = min_texts;
        s.min_association_strength = min_strength;
        s.clump_match_percent = clump_percent;
        SetKeywordsDatabaseSettings(s);
        db->UpdateSettingsFromTextbuf();
    }
    int32_t RowOf(const std::u16string& word) const {
        for (int32_t i = 0; i < db->Count(); ++i)
            if (db->BaseWord(db->Entry(i)->data.base_word_entry_number) == word) return i;
        return -1;
    }
    TKWDBEntry& E(const std::u16string& word) const { return *db->Entry(RowOf(word)); }
    // Hand-made associate rows: (word, strength, shared texts).
    void Associate(const std::u16string& word, const std::vector<std::tuple<std::u16string, float, int32_t>>& rows) {
        TKWDBAssociateList& list = *E(word).associates;
        for (const auto& [other, strength, shared] : rows) {
            auto* a = new TKWDBAssociateEntry(&list, false);
            a->data.parent_base_word_entry_number = E(other).data.base_word_entry_number;
            a->data.association_strength = strength;
            a->data.n_text_files = shared;
            list.Add(a);
        }
    }
    // word -> (strength, shared texts) of an associate list.
    std::map<std::u16string, std::pair<float, std::vector<int32_t>>> AssociatesOf(const std::u16string& word) {
        std::map<std::u16string, std::pair<float, std::vector<int32_t>>> out;
        const TKWDBAssociateList& list = *E(word).associates;
        for (int32_t k = 0; k < list.Count(); ++k) {
            const TKWDBAssociate_rec& a = list.Entry(k)->data;
            EXPECT_EQ(a.n_text_files, static_cast<int32_t>(a.linked_file_numbers.size()));
            out[db->BaseWord(a.parent_base_word_entry_number)] = {a.association_strength, a.linked_file_numbers};
        }
        return out;
    }

    TKeyWord_Database_settings saved_settings{};
    TCVListPtr<TCVStatsList> stats = CreateList<TCVStatsList>();
    TCVListPtr<TKWDBList> db = CreateList<TKWDBList>(nullptr, stats.get());
};

// Four texts, five words: cat {1,2,3}, pet cat {2,3}, catfish {4},
// cat food {1,3,4}, dog {3}.
class KWDBFiveWords : public KWDBAssociates {
protected:
    void SetUp() override {
        KWDBAssociates::SetUp();
        Fill({100, 200, 0, 50}, {{u"cat", {1, 2, 3}, {5, 3, 2}},
                                 {u"pet cat", {2, 3}, {1, 1}},
                                 {u"catfish", {4}, {7}},
                                 {u"cat food", {1, 3, 4}, {2, 2, 2}},
                                 {u"dog", {3}, {4}}});
    }
    // A fake statistic that names its inputs: 10 per shared text plus both
    // text counts; each call is recorded.
    void FakeStatistic() {
        db->AssociationStatistic = [this](TMutualInfoStats, int32_t a, int32_t b, int32_t shared, int32_t total) {
            calls.push_back({a, b, shared, total});
            return static_cast<float>(10 * shared + a + b);
        };
    }
    std::vector<std::vector<int32_t>> calls;
};

TEST_F(KWDBFiveWords, AssociatesAreMirroredWithSharedTextsAscending) {
    Settings(MI_MI, 1, 0.0f);
    FakeStatistic();
    db->ComputeAssociates(4);

    using A = std::map<std::u16string, std::pair<float, std::vector<int32_t>>>;
    EXPECT_EQ(AssociatesOf(u"cat"), (A{{u"pet cat", {25, {2, 3}}}, {u"cat food", {26, {1, 3}}}, {u"dog", {14, {3}}}}));
    EXPECT_EQ(AssociatesOf(u"pet cat"), (A{{u"cat", {25, {2, 3}}}, {u"cat food", {15, {3}}}, {u"dog", {13, {3}}}}));
    EXPECT_EQ(AssociatesOf(u"catfish"), (A{{u"cat food", {14, {4}}}}));
    EXPECT_EQ(AssociatesOf(u"cat food"),
              (A{{u"cat", {26, {1, 3}}}, {u"pet cat", {15, {3}}}, {u"catfish", {14, {4}}}, {u"dog", {14, {3}}}}));
    EXPECT_EQ(AssociatesOf(u"dog"), (A{{u"cat", {14, {3}}}, {u"pet cat", {13, {3}}}, {u"cat food", {14, {3}}}}));
    // One statistic per pair sharing a text, over the database's 4 texts.
    EXPECT_EQ(calls.size(), 7u);
    for (const auto& c : calls) EXPECT_EQ(c[3], 4);

    // Each list on strength, descending; the database on texts, descending.
    for (int32_t i = 0; i < db->Count(); ++i) {
        const TKWDBAssociateList& list = *db->Entry(i)->associates;
        for (int32_t k = 1; k < list.Count(); ++k)
            EXPECT_GE(list.Entry(k - 1)->data.association_strength, list.Entry(k)->data.association_strength);
        if (i > 0) {
            EXPECT_GE(db->Entry(i - 1)->data.n_files, db->Entry(i)->data.n_files);
        }
    }
}

// An associate shows its database word upper-cased in column 1; editing that
// cell renames the word for every row naming it.
TEST_F(KWDBFiveWords, AnAssociatesWordIsTheDatabaseWord) {
    Settings(MI_MI, 1, 0.0f);
    FakeStatistic();
    db->ComputeAssociates(4);
    TKWDBAssociateList& list = *E(u"dog").associates;
    int32_t k = 0;
    while (k < list.Count() && db->BaseWord(list.Entry(k)->data.parent_base_word_entry_number) != u"pet cat") ++k;
    ASSERT_LT(k, list.Count());
    TKWDBAssociateEntry& pet = *list.Entry(k);
    EXPECT_EQ(pet.GetAWordAsString(k, 1, true), u"PET CAT");
    EXPECT_EQ(pet.WordLength(true), 7);
    pet.SetAWordAsString(k, 1, u"pet cats", true);
    EXPECT_EQ(db->BaseWord(pet.data.parent_base_word_entry_number), u"pet cats");
    EXPECT_EQ(AssociatesOf(u"cat").count(u"pet cats"), 1u);  // the other rows follow
}

TEST_F(KWDBFiveWords, PackageStatisticsAndTheThreeThatGiveZero) {
    struct Case {
        TMutualInfoStats stat;
        float expected;  // strength of cat with pet cat (3 and 2 texts, 2 shared, 4 in all)
    };
    const Case cases[] = {
        {MI_MI, SpecificMutualInformation(3, 2, 2, 4)},
        {MI_MI3, MI3(3, 2, 2, 4)},
        {MI_log_likelihood, Log_Likelihood(3, 2, 2, 4)},
        {MI_T_Score, T_Score(3, 2, 2, 4)},
        {MI_Dice, 0.0f},
        {MI_Z, 0.0f},
        {MI_Log_Ratio, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.stat));
        Settings(c.stat, 1, 0.0f);
        db->ComputeAssociates(4);
        EXPECT_FLOAT_EQ(AssociatesOf(u"cat")[u"pet cat"].first, c.expected);
        if (c.expected == 0.0f) {
            // Not above a minimum of 0: nothing is displayable.
            EXPECT_EQ(db->FillAListOfAssociatesOf_KKWDnumber(RowOf(u"cat")), 0);
        }
    }
}

TEST_F(KWDBFiveWords, WorthyOfDisplayAtItsBoundaries) {
    struct Case {
        int32_t shared;
        float strength;
        bool worthy;
    };
    // At least 2 shared texts and a strength above 25.
    const Case cases[] = {{2, 26.0f, true}, {1, 26.0f, false}, {2, 25.0f, false}, {3, 25.5f, true}};
    Settings(MI_MI, 2, 25.0f);
    for (const Case& c : cases) {
        TKWDBAssociateEntry a(E(u"cat").associates.get(), false);
        a.data.n_text_files = c.shared;
        a.data.association_strength = c.strength;
        EXPECT_EQ(a.WorthyOfDisplay(), c.worthy) << c.shared << " " << c.strength;
    }

    // The shown list takes the displayable ones only, in the list's order.
    FakeStatistic();
    db->ComputeAssociates(4);
    ASSERT_EQ(db->FillAListOfAssociatesOf_KKWDnumber(RowOf(u"cat")), 1);
    const TKWDBAssociateList& shown = *db->fShowingAssociatesList;
    EXPECT_EQ(db->BaseWord(shown.AssociateData(0).parent_base_word_entry_number), u"cat food");
    EXPECT_EQ(shown.RelevantFilenumbers(0), (std::vector<int32_t>{1, 3}));
    EXPECT_TRUE(shown.RelevantFilenumbers(1).empty());
    EXPECT_EQ(shown.order_in_ParentList, RowOf(u"cat"));
    // Grid values: strength, shared texts, and those as a whole percentage
    // of cat's 3 texts (2 * 100 div 3).
    TKWDBAssociateList& grid = *db->fShowingAssociatesList;
    EXPECT_FLOAT_EQ(grid.NumericalData(2, 0), 26.0f);
    EXPECT_FLOAT_EQ(grid.NumericalData(3, 0), 2.0f);
    EXPECT_FLOAT_EQ(grid.NumericalData(4, 0), 66.0f);
    grid.cloudData.nextWordCloudNum = 0;
    const TWordCloudDatum datum = grid.GetNextCloudDatum();
    EXPECT_EQ(datum.word, u"cat food");
    EXPECT_EQ(datum.value, 2);
    EXPECT_EQ(datum.number, 1);
    EXPECT_TRUE(grid.GetNextCloudDatum().word.empty());
    // Out of range: -1 and the shown list unchanged.
    EXPECT_EQ(db->FillAListOfAssociatesOf_KKWDnumber(db->Count()), -1);
    EXPECT_EQ(shown.Count(), 1);
}

// The text index gives what a walk of every pair in alphabetical order gives,
// on a larger pseudo-random database with distinct strengths per pair.
TEST_F(KWDBAssociates, TextIndexMatchesThePairWalk) {
    const int32_t words = 60, texts = 12;
    uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7fff;
    };
    std::vector<Row> rows;
    for (int32_t w = 0; w < words; ++w) {
        Row r;
        r.word = u"w" + std::u16string(1, static_cast<char16_t>(u'A' + w / 26)) +
                 std::u16string(1, static_cast<char16_t>(u'a' + w % 26));
        for (int32_t t = 1; t <= texts; ++t)
            if (next() % 4 == 0) {
                r.texts.push_back(t);
                r.freqs.push_back(1 + static_cast<int32_t>(next() % 9));
            }
        rows.push_back(r);
    }
    Fill(std::vector<int32_t>(texts, 100), rows);
    Settings(MI_MI, 1, 0.0f);
    // Distinct per pair: both text lists decide it.
    const auto strength = [](int32_t a, int32_t b, int32_t shared) {
        return static_cast<float>(shared * 10000 + std::min(a, b) * 100 + std::max(a, b));
    };
    db->AssociationStatistic = [&](TMutualInfoStats, int32_t a, int32_t b, int32_t shared, int32_t) {
        return strength(a, b, shared);
    };
    db->ComputeAssociates(texts);

    // The reference: the shared texts of every pair.
    std::map<std::pair<std::u16string, std::u16string>, std::pair<float, std::vector<int32_t>>> expected;
    for (int32_t x = 0; x < words; ++x)
        for (int32_t y = x + 1; y < words; ++y) {
            const Row& a = rows[static_cast<size_t>(x)];
            const Row& b = rows[static_cast<size_t>(y)];
            std::vector<int32_t> shared;
            std::set_intersection(a.texts.begin(), a.texts.end(), b.texts.begin(), b.texts.end(),
                                  std::back_inserter(shared));
            if (shared.empty()) continue;
            const float s = strength(static_cast<int32_t>(a.texts.size()), static_cast<int32_t>(b.texts.size()),
                                     static_cast<int32_t>(shared.size()));
            expected[{a.word, b.word}] = {s, shared};
            expected[{b.word, a.word}] = {s, shared};
        }
    std::map<std::pair<std::u16string, std::u16string>, std::pair<float, std::vector<int32_t>>> got;
    for (const Row& r : rows)
        for (const auto& [other, v] : AssociatesOf(r.word)) got[{r.word, other}] = v;
    EXPECT_EQ(got, expected);
    EXPECT_GT(got.size(), 100u);

    // The single-pair operation over every pair gives the same rows.
    for (int32_t i = 0; i < db->Count(); ++i) db->Entry(i)->associates->ClearButNotGridHeadings();
    for (int32_t i = 0; i < db->Count(); ++i)
        for (int32_t j = i + 1; j < db->Count(); ++j) db->Entry(i)->ComputeAssociateMatchesIn(*db->Entry(j));
    got.clear();
    for (const Row& r : rows)
        for (const auto& [other, v] : AssociatesOf(r.word)) got[{r.word, other}] = v;
    EXPECT_EQ(got, expected);
}

TEST_F(KWDBAssociates, RelatedClustersOnlyFromLaterEntries) {
    // The first occurrence decides: "concat food" holds "cat" first inside a
    // word, so its later "cat " does not count.
    Fill({10}, {{u"cat", {1}, {1}},
                {u"catfish", {1}, {1}},
                {u"cat food", {1}, {3}},
                {u"pet cat", {1}, {2}},
                {u"concat food", {1}, {1}}});
    const auto clusters = [this](const std::u16string& word) {
        std::vector<std::u16string> out;
        const TMySaveStringList& list = *E(word).related_clusters;
        for (int32_t k = 0; k < list.Count(); ++k) out.push_back(list[k]);
        return out;
    };
    db->ComputeRelatedClusters();
    EXPECT_EQ(clusters(u"cat"), (std::vector<std::u16string>{u"cat food", u"pet cat"}));
    EXPECT_TRUE(clusters(u"catfish").empty());
    EXPECT_EQ(db->fSettings.related_clusters, 2);
    EXPECT_TRUE(db->fSettings.show_related_clusters);
    EXPECT_EQ(db->AssociatesText(RowOf(u"cat")), u"cat food\u00B7pet cat");

    // On frequency, descending, the longer words come first: "cat" finds nothing.
    db->SetSortSettingsToDefault(true);
    db->Set1Sort(main_sort, TKWDBList::kwdb_sort_freq);
    db->CVSortSettings.ascending_orders[main_sort] = false;
    db->SortAll();
    ASSERT_LT(RowOf(u"pet cat"), RowOf(u"cat"));
    ASSERT_LT(RowOf(u"cat food"), RowOf(u"cat"));
    db->ComputeRelatedClusters();
    EXPECT_TRUE(clusters(u"cat").empty());
    EXPECT_EQ(db->fSettings.related_clusters, 0);
    EXPECT_FALSE(db->fSettings.show_related_clusters);
}

// Words 0 cat, 1 dog, 2 pet, 3 food, 4 bowl, 5 fish over four texts.
class KWDBFollowUp : public KWDBAssociates {
protected:
    void SetUp() override {
        KWDBAssociates::SetUp();
        Fill({100, 200, 0, 50}, {{u"cat", {1}, {1}},
                                 {u"dog", {1, 2}, {4, 6}},
                                 {u"pet", {2, 4}, {1, 5}},
                                 {u"food", {2, 3, 9}, {10, 3, 1}},
                                 {u"bowl", {4}, {1}},
                                 {u"fish", {4}, {1}}});
        Associate(u"cat", {{u"dog", 10, 1}, {u"pet", 9, 1}, {u"food", 6, 1}, {u"bowl", 5, 1}, {u"fish", 1, 1}});
        Associate(u"dog", {{u"cat", 10, 1}, {u"pet", 9, 1}, {u"food", 8.5f, 1}, {u"bowl", 2, 1}});
        Associate(u"pet", {{u"cat", 9, 1}, {u"dog", 9, 1}, {u"bowl", 8.2f, 1}, {u"fish", 8.1f, 1}});
    }
    // cat is shown with a minimum of 4 (dog, pet, food, bowl); the follow-up
    // then runs with a minimum of 8, so its strong words are dog and pet.
    std::vector<std::u16string> FollowUp(int32_t clump_percent, TIntegerAndSingleList& result) {
        Settings(MI_MI, 1, 4.0f, clump_percent);
        EXPECT_EQ(db->FillAListOfAssociatesOf_KKWDnumber(RowOf(u"cat")), 4);
        db->fSettings.min_association_strength = 8.0f;
        db->GenerateAssocFollowupWords(result);
        std::vector<std::u16string> words;
        for (int32_t k = 0; k < result.Count(); ++k) words.push_back(db->BaseWord(result.GetOne(k).int_));
        return words;
    }
};

TEST_F(KWDBFollowUp, ClumpWordsJoinAtTheMatchThreshold) {
    struct Case {
        int32_t percent;
        std::vector<std::u16string> words;
    };
    // dog's displayable associates (cat, pet, food) hold 1 of 2 strong words:
    // 33%; pet's (cat, dog, bowl, fish) 25%. fish is never shown with cat.
    const Case cases[] = {
        {34, {u"dog", u"pet"}},
        {33, {u"dog", u"pet", u"food"}},
        {25, {u"dog", u"pet", u"food", u"bowl"}},
    };
    for (const Case& c : cases) {
        TIntegerAndSingleList result;
        EXPECT_EQ(FollowUp(c.percent, result), c.words) << c.percent;
    }
    TIntegerAndSingleList result;
    FollowUp(25, result);
    EXPECT_FLOAT_EQ(result.GetOne(2).s, 8.5f);  // food's strength with dog
    const auto names = db->WordNumbersToStringList(result);
    std::vector<std::u16string> words;
    for (int32_t k = 0; k < names->Count(); ++k) words.push_back((*names)[k]);
    EXPECT_EQ(words, (std::vector<std::u16string>{u"dog", u"pet", u"food", u"bowl"}));
}

TEST_F(KWDBFollowUp, NoShownWordGivesNothing) {
    TIntegerAndSingleList result;
    db->GenerateAssocFollowupWords(result);
    EXPECT_EQ(result.Count(), 0);
}

TEST_F(KWDBFollowUp, ClumpPerText) {
    Settings(MI_MI, 1, 4.0f, 33);
    ASSERT_EQ(db->FillAListOfAssociatesOf_KKWDnumber(RowOf(u"cat")), 4);
    db->fSettings.min_association_strength = 8.0f;
    TIntegerAndSingleList words;
    T3LongintAndSingleList per_text;
    db->ComputeFilenumbersOfAssocClump(words, per_text);
    ASSERT_EQ(words.Count(), 3);  // dog, pet, food
    ASSERT_EQ(per_text.Count(), 4);
    struct Expected {
        int32_t text, kw_types, tokens;
        float percent;
    };
    // food's text 9 lies outside the four texts; text 3 has no tokens.
    const Expected expected[] = {{1, 2, 4, 4.0f}, {2, 7, 17, 8.5f}, {3, 3, 3, 0.0f}, {4, 2, 5, 10.0f}};
    for (int32_t k = 0; k < 4; ++k) {
        const T3LongintAndSingleRec r = per_text.GetOne(k);
        EXPECT_EQ(r.t3.long0, expected[k].text);
        EXPECT_EQ(r.t3.long1, expected[k].kw_types) << k;
        EXPECT_EQ(r.t3.long2, expected[k].tokens) << k;
        EXPECT_FLOAT_EQ(r.s, expected[k].percent) << k;
    }
}

TEST_F(KWDBAssociates, CentralityListsMeansAboveTen) {
    // Words key in more than one text count: a (30), c (10), d (10); b not.
    Fill({100, 100, 100}, {{u"a", {1, 2}, {20, 10}},
                           {u"b", {1}, {50}},
                           {u"c", {1, 2, 5}, {4, 4, 2}},
                           {u"d", {2, 3}, {5, 5}}});
    Settings(MI_MI, 1, 0.0f);
    const std::vector<TTextFileCentralityRec> scores = db->GenerateTextCentralityScores();
    ASSERT_EQ(scores.size(), 3u);
    EXPECT_EQ(scores[0].KW_Numbers, (std::vector<int32_t>{0, 2}));
    EXPECT_FLOAT_EQ(scores[0].score.mean, 20.0f);
    EXPECT_NEAR(scores[0].score.sd, 14.142136f, 1e-4);
    EXPECT_FLOAT_EQ(scores[1].score.mean, 50.0f / 3.0f);
    // A single value: mean 10, SD 0, stored with the text.
    EXPECT_FLOAT_EQ(scores[2].score.mean, 10.0f);
    EXPECT_FLOAT_EQ(scores[2].score.sd, 0.0f);
    EXPECT_FLOAT_EQ(stats->GetCentralityScore(2).mean, 10.0f);

    auto list = db->TextCentralityScoresAsStringlist(scores);
    ASSERT_EQ(list->Count(), 2);  // exactly 10.0 is not listed
    EXPECT_EQ((*list)[0], stats->FullFilenameOfEntry(1));
    EXPECT_EQ(list->GetOne(0).extra, u"a,c,d");
    EXPECT_EQ((*list)[1], stats->FullFilenameOfEntry(0));
    EXPECT_EQ(list->GetOne(1).extra, u"a,c");
}

TEST_F(KWDBAssociates, BaseWordLookUpsFollowTheRows) {
    Fill({10, 10}, {{u"x", {1}, {3}}, {u"y", {1, 2}, {1, 2}}});
    db->Entry(1)->data.base_word_entry_number = 0;  // two rows of word 0
    db->BaseWordIndexChanged();
    EXPECT_EQ(db->DataOfABaseWordnumber(0).overall_tokenfreq, 3);  // the first row
    EXPECT_EQ(db->DataOfABaseWordnumber(1).n_files, 0);
    EXPECT_EQ(db->DataOfABaseWordnumber(-1).n_files, 0);
    db->SetSortSettingsToDefault(true);
    db->SortAll();  // texts, descending: the second row comes first
    EXPECT_EQ(db->DataOfABaseWordnumber(0).overall_tokenfreq, 3);
    EXPECT_EQ(db->RowOfBaseWord(0), 0);
    EXPECT_EQ(db->FileNumbersAndFreqOfABaseWordNumber(0).size(), 2u);
    db->Remove(0);
    EXPECT_EQ(db->DataOfABaseWordnumber(0).overall_tokenfreq, 3);
    EXPECT_EQ(db->FileNumbersAndFreqOfABaseWordNumber(0).size(), 1u);
}

TEST_F(KWDBAssociates, GridCellsSortsAndCloud) {
    Fill({10, 10, 10, 10}, {{u"beta", {1}, {3}}, {u"alpha", {1, 2, 3}, {1, 1, 1}}, {u"Gamma", {2, 4}, {5, 5}}});
    // Nine displayable associates of alpha: the column shows the first 8.
    Settings(MI_MI, 1, 0.0f);
    for (int32_t k = 0; k < 9; ++k) {
        auto* a = new TKWDBAssociateEntry(E(u"alpha").associates.get(), false);
        a->data.parent_base_word_entry_number = k % 2 == 0 ? 0 : 2;
        a->data.association_strength = 1.0f;
        a->data.n_text_files = 1;
        E(u"alpha").associates->Add(a);
    }
    EXPECT_EQ(db->AssociatesText(RowOf(u"alpha")),
              u"beta\u00B7gamma\u00B7beta\u00B7gamma\u00B7beta\u00B7gamma\u00B7beta\u00B7gamma");
    const int32_t alpha = RowOf(u"alpha");
    EXPECT_FLOAT_EQ(db->NumericalData(2, alpha), 3.0f);
    EXPECT_FLOAT_EQ(db->NumericalData(3, alpha), 75.0f);
    EXPECT_FLOAT_EQ(db->NumericalData(4, alpha), 3.0f);
    EXPECT_FLOAT_EQ(db->NumericalData(5, alpha), 9.0f);

    db->SetGridHeadings(KeywordListsHeadings(lt_KW_database_list));
    drawgrid_data_rec rec;
    int32_t grid_row = alpha + 1;
    db->DrawgridDataRec(1, grid_row, rec, db->BaseGridKind);
    EXPECT_EQ(grid_row, alpha);
    EXPECT_EQ(rec.base_str, u"alpha");

    // Alphabetical ascending is set up, not done; sorting then follows it.
    db->EnsureAlphabeticalAscendingSort();
    EXPECT_EQ(RowOf(u"alpha"), alpha);
    db->SortAll();
    EXPECT_EQ(RowOf(u"alpha"), 0);
    EXPECT_EQ(RowOf(u"beta"), 1);
    EXPECT_EQ(RowOf(u"Gamma"), 2);
    // Searches compare the rows' words: a binary search on the alphabetical order...
    EXPECT_EQ(db->Find_WordStr(u"beta", u"", u"", false), 1);
    EXPECT_EQ(db->Find_WordStr(u"delta", u"", u"", false), -1);
    // Frequency, descending.
    db->Set1Sort(main_sort, TKWDBList::kwdb_sort_freq);
    db->CVSortSettings.ascending_orders[main_sort] = false;
    db->SortAll();
    EXPECT_EQ(RowOf(u"Gamma"), 0);
    // ...and a walk on any other order.
    EXPECT_EQ(db->Find_WordStr(u"alpha", u"", u"", false), RowOf(u"alpha"));
    // A typed search with the main sort descending turns the comparison round.
    const std::u16string sought = u"beta";
    db->base_compare_pointer = const_cast<char16_t*>(sought.c_str());
    const int32_t plain = db->CompareWordWithBase(db->Entry(RowOf(u"alpha")));
    db->typed_search = true;
    EXPECT_LT(plain, 0);
    EXPECT_EQ(db->CompareWordWithBase(db->Entry(RowOf(u"alpha"))), -plain);
    db->typed_search = false;
    db->base_compare_pointer = nullptr;
    EXPECT_EQ(db->HeaderColumnToSortNeeded(main_sort, 3), TKWDBList::kwdb_sort_texts);

    db->cloudData.nextWordCloudNum = 0;
    const TWordCloudDatum first = db->GetNextCloudDatum();
    EXPECT_EQ(first.word, u"Gamma");
    EXPECT_EQ(first.value, 10);
    EXPECT_EQ(first.number, 1);
    db->GetNextCloudDatum();
    db->GetNextCloudDatum();
    const TWordCloudDatum past = db->GetNextCloudDatum();
    EXPECT_TRUE(past.word.empty());
    EXPECT_EQ(past.value, 0);
    EXPECT_EQ(past.number, 0);
}

}  // namespace
}  // namespace cv
