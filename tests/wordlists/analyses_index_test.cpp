// Relationships and clusters computed from a small hand-made index.
//
// Text 1 "a b c. d a b", text 2 "a b c #" (types a 0, b 1, c 2, d 3, # 4):
//   place 0 a   1 b   2 c (sentence end)   3 d   4 a   5 b (text end)
//   place 6 a   7 b   8 c   9 # (text end)
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "suite/runtimepack2/runtimepack2_statistics.h"
#include "tests/wordlists/index_support.h"
#include "wordlists/index/MutualInfoList.h"

namespace cv {
namespace {

using namespace index_test;

// Each record is laid out as {type with mark flags, next place of the same type or -1, text
// number, character offset}. For example, a sits at places 0, 4 and 6, so its records point
// 0→4→6→-1, and offsets 0, 2, 4, 7, 9, 11 follow "a b c. d a b". The flag on place 2 (c) is chosen
// by each test.
std::vector<TTokensFileRec> Tokens(uint32_t mark_at_2) {
    return {
        {0, 4, 1, 0},  {1, 5, 1, 2},         {2 | mark_at_2, 8, 1, 4}, {3, -1, 1, 7},
        {0, 6, 1, 9},  {1 | kTypeRecTextEnd, 7, 1, 11},
        {0, -1, 2, 0}, {1, -1, 2, 2},        {2, -1, 2, 4},            {4 | kTypeRecTextEnd, -1, 2, 6},
    };
}

// Read against the layout above, a's row gives first place 0, last place 6, one past that (7), 2
// texts and frequency 3. The place numbers for # match its single place 9.
std::vector<TypeRow> Types() {
    return {{0, 6, 7, 2, 3, u"a"}, {1, 7, 8, 2, 3, u"b"}, {2, 8, 9, 2, 2, u"c"}, {3, 3, 4, 1, 1, u"d"},
            {9, 9, 10, 1, 1, u"#"}};
}

class IndexAnalysesTest : public IndexFileTest {
protected:
    // Every index is opened with span 2, stopping at sentences, no frequency cut beyond 1, and
    // cluster sizes 2 to 3; tests change single settings after this.
    std::unique_ptr<TIndexHandler> Open(uint32_t mark_at_2 = kTypeRecSentEnd,
                                        std::vector<std::u16string> texts = {u"/t/one.txt", u"/t/two.txt"}) {
        WriteIndex(NameOf("ix"), Tokens(mark_at_2), Types(), TinySettings(true), texts);
        auto h = std::make_unique<TIndexHandler>(nullptr, ifom_read_only, NameOf("ix.tokens"), nullptr);
        EXPECT_TRUE(h->LoadedForQueries());
        h->IndexSettings.process_all = true;
        h->IndexSettings.min_show_frequency = 1;
        TMutual_info_settings32& mi = h->IndexSettings.mutual_inforec;
        mi.MI_span = 2;
        mi.stop_at = coll_stop_sentence;
        mi.MI_max_percent = 100;
        // All minima are set far below any score, so no pair is dropped for its scores unless a
        // test raises one minimum.
        const float low[kMutualInfoStatsCount] = {-1e30f, -1e30f, -1e30f, -1e30f, -1e30f, -1e30f, -1e30f};
        std::memcpy(mi.minima, low, sizeof low);
        TWordClusterSettingsRec& cs = h->IndexSettings.cluster_settings;
        cs.cluster_size_min = 2;
        cs.cluster_size_max = 3;
        cs.stop_at = coll_stop_sentence;
        cs.max_working_percent = 100;
        cs.max_seconds_per_word = 0;
        return h;
    }
};

// word 1, word 2, joint, texts, commonest gap
using Pair = std::tuple<std::u16string, std::u16string, int32_t, int32_t, int32_t>;

// Runs the relationship computation, which passes each pair to MIClusterAddToMIList, and gathers
// the pairs. Every score is checked against RelationshipComputation, using the pair's joint and
// word frequencies, the 10 places of the index, and the span on both sides.
std::multiset<Pair> PairsOf(TIndexHandler& h, bool check_scores = true) {
    const bool computed = h.ComputeMIAssociation(
        [&h](TObject* s, int32_t b, int32_t f, TPairRec& p) { h.MIClusterAddToMIList(s, b, f, p); });
    // The computation reports success exactly when at least one pair was kept.
    EXPECT_EQ(computed, h.fMutualInfoList->Count() > 0);
    std::multiset<Pair> out;
    const int16_t span = static_cast<int16_t>(h.IndexSettings.mutual_inforec.MI_span);
    for (int32_t i = 0; i < h.fMutualInfoList->Count(); ++i) {
        const TMutualInfo_recFeb2016& d = h.fMutualInfoList->Entry(i)->data;
        out.emplace(h.fMutualInfoList->Entry(i)->GetAWordAsString(i, 1, true),
                    h.fMutualInfoList->Entry(i)->GetAWordAsString(i, 3, true), d.joint, d.n_files,
                    d.commonest_gap_size);
        if (!check_scores) continue;
        for (int32_t s = 0; s < kMutualInfoStatsCount; ++s)
            EXPECT_EQ(d.scores[s], static_cast<float>(RelationshipComputation(static_cast<TMutualInfoStats>(s), d.joint,
                                                                               d.f1, d.f2, 10,
                                                                               Tdouble_smallint_type{span, span})));
    }
    return out;
}

// These are the rightward pairs within span 2. For a-b: places 0-1, 4-5 and 6-7 give joint 3 in 2
// texts with gap 1. For d-b: places 3 and 5 give gap 2. Nothing pairs across c at place 2
// (sentence end) or across the text end at place 5.
const std::multiset<Pair> kRightSentence = {
    {u"a", u"b", 3, 2, 1}, {u"a", u"c", 2, 2, 2}, {u"b", u"c", 2, 2, 1}, {u"b", u"#", 1, 1, 2},
    {u"c", u"#", 1, 1, 1}, {u"d", u"a", 1, 1, 1}, {u"d", u"b", 1, 1, 2},
};

TEST_F(IndexAnalysesTest, RelationshipsStopAtSentencesAndTextEnds) {
    struct Case {
        const char* name;
        uint32_t mark;
        Tcollocates_stop_at_type stop_at;
        std::multiset<Pair> extra;
    };
    // A paragraph mark also stops a sentence-level search. Without a stop, or when stopping only
    // at paragraphs, three pairs cross place 2: b at 1 with d at 3, c at 2 with d at 3, and c at 2
    // with a at 4.
    const Case cases[] = {
        {"sentence mark", kTypeRecSentEnd, coll_stop_sentence, {}},
        {"paragraph mark alone", kTypeRecParaHeadEnd, coll_stop_sentence, {}},
        {"punctuation stops at a sentence", kTypeRecSentEnd, coll_stop_punctuation, {}},
        {"no stop", kTypeRecSentEnd, coll_stop_none,
         {{u"b", u"d", 1, 1, 2}, {u"c", u"d", 1, 1, 1}, {u"c", u"a", 1, 1, 2}}},
        {"paragraph ignores a sentence", kTypeRecSentEnd, coll_stop_paragraph,
         {{u"b", u"d", 1, 1, 2}, {u"c", u"d", 1, 1, 1}, {u"c", u"a", 1, 1, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto h = Open(c.mark);
        h->IndexSettings.mutual_inforec.stop_at = c.stop_at;
        std::multiset<Pair> want = kRightSentence;
        want.insert(c.extra.begin(), c.extra.end());
        EXPECT_EQ(PairsOf(*h), want);
        EXPECT_TRUE(h->RelationshipsComputed);
    }
}

TEST_F(IndexAnalysesTest, RelationshipsBothWays) {
    auto h = Open();
    h->IndexSettings.mutual_inforec.two_way = true;
    // Looking left adds the reversed pairs. For example, # at 9 gives "# c" (gap 1) and "# b" (gap
    // 2).
    const std::multiset<Pair> want = {
        {u"a", u"b", 3, 2, 1}, {u"a", u"c", 2, 2, 2}, {u"a", u"d", 1, 1, 1},  // d before a; c ends a sentence
        {u"b", u"c", 2, 2, 1}, {u"b", u"#", 1, 1, 2}, {u"b", u"a", 3, 2, 1}, {u"b", u"d", 1, 1, 2},
        {u"c", u"#", 1, 1, 1}, {u"c", u"b", 2, 2, 1}, {u"c", u"a", 2, 2, 2},
        {u"d", u"a", 1, 1, 1}, {u"d", u"b", 1, 1, 2},
        {u"#", u"c", 1, 1, 1}, {u"#", u"b", 1, 1, 2},
    };
    EXPECT_EQ(PairsOf(*h), want);
}

TEST_F(IndexAnalysesTest, RelationshipFilters) {
    {
        SCOPED_TRACE("texts");
        auto h = Open();
        // Only pairs seen in both texts remain: a-b, a-c and b-c.
        h->IndexSettings.mutual_inforec.MI_min_texts = 2;
        EXPECT_EQ(PairsOf(*h), (std::multiset<Pair>{{u"a", u"b", 3, 2, 1}, {u"a", u"c", 2, 2, 2}, {u"b", u"c", 2, 2, 1}}));
    }
    {
        SCOPED_TRACE("numbers");
        auto h = Open();
        h->IndexSettings.mutual_inforec.omit_numbers = true;
        std::multiset<Pair> want = kRightSentence;
        // Omitting numbers drops exactly the pairs whose second word is "#".
        std::erase_if(want, [](const Pair& p) { return std::get<1>(p) == u"#"; });
        EXPECT_EQ(PairsOf(*h), want);
    }
    {
        SCOPED_TRACE("minimum frequency");
        auto h = Open();
        h->IndexSettings.min_show_frequency = 2;  // bases a, b, c; joint 2 or more
        EXPECT_EQ(PairsOf(*h), (std::multiset<Pair>{{u"a", u"b", 3, 2, 1}, {u"a", u"c", 2, 2, 2}, {u"b", u"c", 2, 2, 1}}));
    }
    for (const bool omit : {false, true}) {
        SCOPED_TRACE(omit ? "omit self pairs" : "self pairs");
        auto h = Open();
        TMutual_info_settings32& mi = h->IndexSettings.mutual_inforec;
        // With span 4 and no stop, a at 0 and a at 4 make the self pair {a, a, 1, 1, 4}; a at 4
        // and a at 6 lie in different texts and do not pair.
        mi.MI_span = 4;
        mi.stop_at = coll_stop_none;
        mi.omit_left_right_matches = omit;
        const auto pairs = PairsOf(*h);
        const bool self = std::any_of(pairs.begin(), pairs.end(), [](const Pair& p) { return std::get<0>(p) == std::get<1>(p); });
        EXPECT_EQ(self, !omit);
        EXPECT_EQ(pairs.count({u"a", u"a", 1, 1, 4}), omit ? 0u : 1u);
    }
    // For a-c, Dice is 2 * 2 / (3 + 2) = 0.8, below 0.9. Under AND, a pair must pass every
    // minimum; under OR, passing the other minima (set far below any score) is enough, so all
    // pairs stay.
    for (const bool use_or : {false, true}) {
        SCOPED_TRACE(use_or ? "OR" : "AND");
        auto h = Open();
        TMutual_info_settings32& mi = h->IndexSettings.mutual_inforec;
        mi.use_OR_for_minima = use_or;
        float minima[kMutualInfoStatsCount];
        std::memcpy(minima, mi.minima, sizeof minima);
        minima[MI_Dice] = 0.9f;  // only a-b: 2 * 3 / (3 + 3)
        std::memcpy(mi.minima, minima, sizeof minima);
        const auto pairs = PairsOf(*h);
        if (use_or)
            EXPECT_EQ(pairs, kRightSentence);
        else
            EXPECT_EQ(pairs, (std::multiset<Pair>{{u"a", u"b", 3, 2, 1}}));
    }
}

TEST_F(IndexAnalysesTest, PairsShownTwiceExchangeWordsAndFrequencies) {
    auto h = Open();
    // Three pairs are seen in both texts; showing each twice gives 6 entries, each matched by one
    // with the words and frequencies exchanged and the same scores.
    h->IndexSettings.mutual_inforec.show_pairs_twice = true;
    h->IndexSettings.mutual_inforec.MI_min_texts = 2;
    PairsOf(*h, false);
    TMutualInfoList& list = *h->fMutualInfoList;
    ASSERT_EQ(list.Count(), 6);
    for (int32_t i = 0; i < list.Count(); ++i) {
        const TMutualInfo_recFeb2016& d = list.Entry(i)->data;
        bool found = false;
        for (int32_t j = 0; j < list.Count(); ++j) {
            const TMutualInfo_recFeb2016& e = list.Entry(j)->data;
            if (e.w1 == d.w2 && e.w2 == d.w1 && e.f1 == d.f2 && e.f2 == d.f1 &&
                std::equal(std::begin(e.scores), std::end(e.scores), std::begin(d.scores)))
                found = true;
        }
        EXPECT_TRUE(found) << i;
    }
    // Sorted by word 1.
    EXPECT_EQ(list.Entry(0)->GetAWordAsString(0, 1, true), u"a");
    EXPECT_EQ(list.Entry(5)->GetAWordAsString(5, 1, true), u"c");
}

TEST_F(IndexAnalysesTest, SettingsText) {
    auto h = Open();
    TMutual_info_settings32& mi = h->IndexSettings.mutual_inforec;
    mi.two_way = true;
    mi.omit_numbers = true;
    mi.MI_max_percent = 2.5f;
    // The maximum percent 2.5 is written with three decimals, as 2.500.
    const std::u16string s = h->MISettingsAsString();
    const std::u16string tail = u"computed: relationships\r\n\tboth left and right\r\n\tnumbers included: False"
                                u"\r\n\tStop at = ";
    EXPECT_NE(s.find(tail), std::u16string::npos);
    EXPECT_NE(s.find(u"\r\n\texcluding any based on words whose frequency was higher than 2.500"), std::u16string::npos);
}

// base, cluster text, freq, texts, tree
using Cluster = std::tuple<std::u16string, std::u16string, int32_t, int32_t, int32_t>;

// The callbacks are replaced so that each cluster is captured together with its base word, its
// text, its frequency, its text count and the file number passed in. The done callback must fire
// exactly once for each ComputeClusters call.
std::vector<Cluster> ClustersOf(TIndexHandler& h) {
    std::vector<Cluster> out;
    int done = 0;
    h.fOnClusterAddToWordlist = [&](TObject* sender, const TIndexTypeRec* base, float, TNeighbourRec& c, int32_t,
                                    int32_t, int32_t file_number, int32_t) {
        EXPECT_EQ(sender, &h);
        out.emplace_back(h.WordAsString(*base), h.TypeRecArrayToString(c.neighbours).text, c.freq,
                         c.neighbour_n_files, file_number);
    };
    h.fOnClustersDoneFindPhrases = [&](TObject*) { ++done; };
    EXPECT_TRUE(h.ComputeClusters());
    EXPECT_EQ(done, 1);
    return out;
}

TEST_F(IndexAnalysesTest, ClustersOverTheIndex) {
    auto h = Open();
    // These are clusters of 2 to 3 types within sentences. "a b" occurs 3 times, so it is also the
    // most frequent cluster. Raising the minimum to 2 leaves only the clusters that occur twice or
    // more.
    const std::vector<Cluster> want = {
        {u"a", u"a b", 3, 2, 0},  {u"a", u"a b c", 2, 2, 0}, {u"b", u"b c", 2, 2, 0}, {u"b", u"b c #", 1, 1, 0},
        {u"c", u"c #", 1, 1, 0},  {u"d", u"d a", 1, 1, 0},   {u"d", u"d a b", 1, 1, 0},
    };
    EXPECT_EQ(ClustersOf(*h), want);
    EXPECT_EQ(h->fMost_frequent_cluster, 3);
    EXPECT_TRUE(h->ClustersComputed);

    h->IndexSettings.min_show_frequency = 2;
    EXPECT_EQ(ClustersOf(*h), (std::vector<Cluster>{{u"a", u"a b", 3, 2, 0}, {u"a", u"a b c", 2, 2, 0},
                                                    {u"b", u"b c", 2, 2, 0}}));
}

TEST_F(IndexAnalysesTest, ClustersPerTextAndOfChosenWords) {
    {
        SCOPED_TRACE("in batch");
        auto h = Open();
        h->IndexSettings.in_batch = true;
        h->IndexSettings.min_show_frequency = 2;
        // Within text 1 alone, only "a b" (places 0-1 and 4-5) reaches 2.
        EXPECT_EQ(ClustersOf(*h), (std::vector<Cluster>{{u"a", u"a b", 2, 1, 0}}));
    }
    {
        SCOPED_TRACE("chosen word: windows reaching back to it");
        auto h = Open();
        h->IndexSettings.process_all = false;
        h->AddToItemsToProcess(u"b");
        // Every cluster that contains b is reported under b. They come in size order: all clusters
        // of 2 first, then those of 3.
        const std::vector<Cluster> want = {
            {u"b", u"a b", 3, 2, 0}, {u"b", u"b c", 2, 2, 0},   {u"b", u"d a", 1, 1, 0},
            {u"b", u"a b c", 2, 2, 0}, {u"b", u"b c #", 1, 1, 0}, {u"b", u"d a b", 1, 1, 0},
        };
        EXPECT_EQ(ClustersOf(*h), want);
    }
    {
        SCOPED_TRACE("a text outside the batch");
        // The tokens name text 2, but only one text path is given; in a batch, ComputeClusters
        // then throws an Exception carrying this message.
        auto h = Open(kTypeRecSentEnd, {u"/t/one.txt"});
        h->IndexSettings.in_batch = true;
        try {
            h->ComputeClusters();
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), u"AddNGram cluster problem");
        }
    }
}

TEST_F(IndexAnalysesTest, ClusterSizesAreClamped) {
    auto h = Open();
    TWordClusterSettingsRec& cs = h->IndexSettings.cluster_settings;
    // A minimum below 1 lets single types count as clusters (a: 3 in 2 texts). A maximum of 100000
    // is not refused, and with no stop the longest cluster is the whole of text 1, places 0 to 5.
    cs.cluster_size_min = -5;
    cs.cluster_size_max = 100000;
    cs.stop_at = coll_stop_none;
    const auto clusters = ClustersOf(*h);
    // Single types are clusters of size 1; the longest runs to the text end.
    EXPECT_NE(std::find(clusters.begin(), clusters.end(), Cluster{u"a", u"a", 3, 2, 0}), clusters.end());
    EXPECT_NE(std::find(clusters.begin(), clusters.end(), Cluster{u"a", u"a b c d a b", 1, 1, 0}), clusters.end());
}

}  // namespace
}  // namespace cv
