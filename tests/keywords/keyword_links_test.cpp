// Key-word links from hand-made plot rows: spans, the hit limit, partner
// strength and order, row removal, the link rows' stream (current and older
// layout) and lists another computation is filling.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "keywords/keywords_base.h"
#include "platform/vcl/Classes.h"
#include "suite/tokenpool/TOKENPOOL7_records.h"
#include "tests/keywords/list_stream_bytes.h"

namespace cv {
namespace {

using Partners = std::vector<std::pair<int32_t, int32_t>>;  // (1-based plot row, freq)

class KeyWordLinks : public ::testing::Test {
protected:
    void SetUp() override {
        GetKeywordsSettings(saved_);
        h_ = std::make_unique<T_WholeKeywordsHolder>(lt_keyword_list, TGetCentreOfMainFormEvent{},
                                                     TOnMainListEntriesKnown{}, TOnFileInformation{}, false, false,
                                                     nullptr, nullptr);
        h_->fKWList->Settings.plot_computed = true;
        Limits({/*min_cluster_freq*/ 1, /*min_linked_KW_types*/ 0, /*max_links*/ 100, /*min_strength*/ 1, 0, 0});
        Spans(1, 3);
    }
    void TearDown() override { SetKeywordsSettings(saved_); }

    // The link settings of the settings buffer (the computation copies them).
    static void Limits(const TLinksMaxMinRec& limits) {
        CV_keywords_settings_type32 s;
        GetKeywordsSettings(s);
        s.links_max_min = limits;
        SetKeywordsSettings(s);
    }
    void Spans(int32_t min, int32_t max) {
        h_->fmin_link_span = min;
        h_->fmax_link_span = max;
    }
    void Plot(const char16_t* word, std::vector<uint32_t> positions) {
        TKWPlotList& plots = *h_->fPlots;
        auto* e = new TKWPlotEntry(&plots, true);
        e->w = word;
        e->data.hits = static_cast<int32_t>(positions.size());
        e->data.words_in_file = 1000;
        e->plot_positions = std::make_unique<TGeneralPlotDataList>(1000, 8);
        for (uint32_t p : positions) e->plot_positions->AddHit(p);
        plots.Add(e);
    }
    // The link rows by word, in the list's (alphabetical) order.
    std::vector<std::u16string> Words() const {
        std::vector<std::u16string> words;
        for (int32_t i = 0; i < h_->fKWLinks->Count(); ++i) words.push_back(h_->fKWLinks->LinkData(i).w);
        return words;
    }
    Partners PartnersOf(const std::u16string& word) const {
        for (int32_t i = 0; i < h_->fKWLinks->Count(); ++i) {
            const TKWLink_entry_rec r = h_->fKWLinks->LinkData(i);
            if (r.w != word) continue;
            Partners p;
            for (const auto& x : r.linked_words_info) p.emplace_back(x.link_wordtype_nums_1based, x.freq);
            return p;
        }
        ADD_FAILURE() << "no link row";
        return {};
    }
    // The cluster rows in code-unit order (the list's own order is the locale's).
    std::vector<std::pair<std::u16string, int32_t>> Clusters() const {
        std::vector<std::pair<std::u16string, int32_t>> c;
        for (int32_t i = 0; i < h_->fClusterList->Count(); ++i)
            c.emplace_back(h_->fClusterList->ClusterData(i).cluster, h_->fClusterList->ClusterData(i).freq);
        std::sort(c.begin(), c.end());
        return c;
    }
    int32_t LinkTokens(int32_t plot_row) const { return h_->fPlots->Entry(plot_row)->data.link_tokens; }

    CV_keywords_settings_type32 saved_;
    std::unique_ptr<T_WholeKeywordsHolder> h_;
};

TEST_F(KeyWordLinks, DistancesFromTheSmallestToTheLargestSpanLink) {
    Spans(2, 4);
    Plot(u"a", {100});
    Plot(u"b", {102});  // a 2 (smallest span)
    Plot(u"c", {104});  // a 4 (largest span), b 2
    Plot(u"d", {105});  // a 5 (too far), b 3, c 1 (too near)
    Plot(u"e", {95});   // a 5 before it (too far)
    h_->ComputeAllLinks();
    EXPECT_TRUE(h_->fKWList->Settings.links_computed);
    EXPECT_EQ(PartnersOf(u"a"), (Partners{{2, 1}, {3, 1}}));
    EXPECT_EQ(PartnersOf(u"b"), (Partners{{3, 1}, {4, 1}}));
    EXPECT_EQ(PartnersOf(u"c"), Partners{});
    EXPECT_EQ(PartnersOf(u"e"), Partners{});  // the last row taking part
    EXPECT_EQ(LinkTokens(0), 2);
    EXPECT_EQ(LinkTokens(1), 3);
    EXPECT_EQ(LinkTokens(2), 2);
    EXPECT_EQ(LinkTokens(3), 1);
    EXPECT_EQ(LinkTokens(4), 0);
    // The word at the smaller position comes first.
    EXPECT_EQ(Clusters(), (std::vector<std::pair<std::u16string, int32_t>>{
                              {u"a [...] c", 1}, {u"a [.] b", 1}, {u"b [..] d", 1}, {u"b [.] c", 1}}));
}

TEST_F(KeyWordLinks, AdjacentHitsAndClusterFrequencies) {
    Limits({2, 0, 100, 1, 0, 0});
    Plot(u"moby", {10, 50, 90});
    Plot(u"dick", {11, 51, 93});  // "moby dick" twice, "moby [..] dick" once
    h_->ComputeAllLinks();
    EXPECT_EQ(PartnersOf(u"moby"), (Partners{{2, 3}}));
    // Cluster texts below the least frequency are left out.
    EXPECT_EQ(Clusters(), (std::vector<std::pair<std::u16string, int32_t>>{{u"moby dick", 2}}));
}

TEST_F(KeyWordLinks, KeyWordsWithMoreHitsThanTheLinkMaximumTakeNoPart) {
    struct Case {
        int32_t max_links;
        bool limit_reached;
        std::vector<std::u16string> words;
    } cases[] = {
        {3, false, {u"a", u"b", u"c"}},
        {2, true, {u"a", u"c"}},  // b has one hit more than the maximum
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.max_links);
        SetUp();
        Limits({1, 0, c.max_links, 1, 0, 0});
        Plot(u"a", {10, 20});
        Plot(u"b", {11, 21, 31});
        Plot(u"c", {12});
        h_->ComputeAllLinks();
        EXPECT_EQ(h_->fKWLinks->links_limit_reached, c.limit_reached);
        EXPECT_EQ(Words(), c.words);
        // Partners keep their plot row numbers.
        EXPECT_EQ(PartnersOf(u"a").back().first, 3);
        EXPECT_EQ(LinkTokens(1), c.limit_reached ? 0 : 3);
    }
}

TEST_F(KeyWordLinks, PartnersAtLeastMinStrengthInDescendingCountAndRowsWithTooFewRemoved) {
    struct Case {
        int32_t min_linked_KW_types;
        std::vector<std::u16string> words;
    } cases[] = {
        {0, {u"a", u"b", u"c", u"d"}},
        {1, {u"a", u"c"}},  // b and the last row (d) have no partner
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.min_linked_KW_types);
        SetUp();
        Limits({1, c.min_linked_KW_types, 100, 2, 0, 0});
        Plot(u"a", {10, 30, 50});
        Plot(u"b", {12});          // once with a: below the least strength
        Plot(u"c", {31, 51});      // twice with a: exactly the least strength
        Plot(u"d", {9, 29, 49});   // three times with a, twice with c, once with b
        h_->ComputeAllLinks();
        EXPECT_EQ(Words(), c.words);
        EXPECT_EQ(PartnersOf(u"a"), (Partners{{4, 3}, {3, 2}}));
        EXPECT_EQ(PartnersOf(u"c"), (Partners{{4, 2}}));
        if (c.min_linked_KW_types == 0) {
            EXPECT_EQ(PartnersOf(u"b"), Partners{});
            EXPECT_EQ(PartnersOf(u"d"), Partners{});
        }
    }
}

// The place of the int32 that follows a stored UTF-16 word.
size_t AfterWord(const std::vector<uint8_t>& b, const std::u16string& word) {
    std::vector<uint8_t> pattern(4 + 2 * word.size());
    const auto n = static_cast<int32_t>(word.size());
    std::memcpy(pattern.data(), &n, 4);
    std::memcpy(pattern.data() + 4, word.data(), 2 * word.size());
    const auto it = std::search(b.begin(), b.end(), pattern.begin(), pattern.end());
    EXPECT_NE(it, b.end());
    return static_cast<size_t>(it - b.begin()) + pattern.size();
}

TEST_F(KeyWordLinks, StoredRowsKeepPositiveHitsAndOlderLayoutReadsWithoutPartners) {
    Plot(u"whale", {10, 20, 30});
    Plot(u"sea", {11, 21});
    h_->ComputeAllLinks();
    h_->fPlots->reliable_Kwlink_numbers = true;
    const std::vector<uint8_t> bytes = SavedListBytes(*h_->fKWLinks);
    // Stored as -|hits|; the row keeps its count.
    int32_t stored_hits = 0;
    std::memcpy(&stored_hits, &bytes[AfterWord(bytes, u"whale") - 18], 4);
    EXPECT_EQ(stored_hits, -3);
    EXPECT_EQ(PartnersOf(u"whale"), (Partners{{2, 2}}));

    struct Case {
        bool reliable;
        Partners whale_partners;
    } cases[] = {{true, {{2, 2}}}, {false, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reliable);
        h_->fPlots->reliable_Kwlink_numbers = c.reliable;
        TCVListPtr<TKWLinkList> back = CreateList<TKWLinkList>(h_.get(), h_->fPlots.get());
        ASSERT_TRUE(ReadListBytes(bytes, *back));
        ASSERT_EQ(back->Count(), 2);
        for (int32_t i = 0; i < 2; ++i) EXPECT_GT(back->LinkData(i).hits, 0);
        const int32_t whale = back->LinkData(0).w == u"whale" ? 0 : 1;
        EXPECT_EQ(back->LinkData(whale).hits, 3);
        Partners p;
        for (const auto& x : back->LinkData(whale).linked_words_info) p.emplace_back(x.link_wordtype_nums_1based, x.freq);
        EXPECT_EQ(p, c.whale_partners);
        EXPECT_EQ(back->GetCellString(whale, 4), c.reliable ? u"sea" : u"");

        // A pair count beyond the bytes left fails the row before anything is made.
        std::vector<uint8_t> hostile = bytes;
        const int32_t huge = INT32_MAX;
        std::memcpy(&hostile[AfterWord(bytes, u"whale")], &huge, 4);
        TCVListPtr<TKWLinkList> refused = CreateList<TKWLinkList>(h_.get(), h_->fPlots.get());
        EXPECT_FALSE(ReadListBytes(hostile, *refused));
    }
}

TEST_F(KeyWordLinks, ListsBeingFilledAreLeftUntouched) {
    Plot(u"a", {10});
    Plot(u"b", {11});
    h_->ComputeAllLinks();
    ASSERT_EQ(h_->fKWLinks->Count(), 2);
    ASSERT_EQ(h_->fClusterList->Count(), 1);
    for (TCVBaseDataClass* busy : {static_cast<TCVBaseDataClass*>(h_->fKWLinks.get()),
                                   static_cast<TCVBaseDataClass*>(h_->fClusterList.get())}) {
        h_->fKWList->Settings.links_computed = false;
        busy->SetListBusy(true);
        h_->ComputeAllLinks();
        busy->SetListBusy(false);
        EXPECT_EQ(h_->fKWLinks->Count(), 2);
        EXPECT_EQ(h_->fClusterList->Count(), 1);
        EXPECT_FALSE(h_->fKWList->Settings.links_computed);
    }
    // Without plots the lists are emptied and links_computed stays.
    h_->fKWList->Settings.plot_computed = false;
    h_->ComputeAllLinks();
    EXPECT_EQ(h_->fKWLinks->Count(), 0);
    EXPECT_EQ(h_->fClusterList->Count(), 0);
    EXPECT_FALSE(h_->fKWList->Settings.links_computed);
}


// The links of random plot rows against the pair loop written out plainly:
// every hit of every row against every hit of every later row.
TEST_F(KeyWordLinks, SameLinksAsThePlainPairLoop) {
    for (const bool repeated_words : {false, true}) {
        SCOPED_TRACE(repeated_words);
        SetUp();
        Limits({2, 0, 1000, 2, 0, 0});
        Spans(2, 6);
        std::mt19937 gen(repeated_words ? 7 : 5);
        std::vector<std::vector<uint32_t>> hits(40);
        std::vector<std::u16string> words(hits.size());
        for (size_t i = 0; i < hits.size(); ++i) {
            words[i] = repeated_words && i % 10 == 3 ? u"same" : u"w" + std::u16string(1, char16_t(u'a' + i % 26)) +
                                                                     std::u16string(1, char16_t(u'a' + i / 26));
            hits[i].resize(1 + gen() % 30);
            for (uint32_t& p : hits[i]) p = gen() % 600;
            std::sort(hits[i].begin(), hits[i].end());
            Plot(words[i].c_str(), hits[i]);
        }
        h_->ComputeAllLinks();

        const size_t n = hits.size();
        std::vector<int32_t> tokens(n), seen(n);
        std::vector<std::vector<int32_t>> counts(n, std::vector<int32_t>(n));
        std::map<std::u16string, int32_t> clusters;
        for (size_t i = 0; i < n; ++i)
            for (size_t j = i + 1; j < n; ++j)
                for (uint32_t p : hits[i])
                    for (uint32_t q : hits[j]) {
                        const int64_t d = std::abs(int64_t{p} - int64_t{q});
                        if (d < 2 || d > 6) continue;
                        if (++counts[i][j] == 1) ++seen[i], ++seen[j];
                        ++tokens[i], ++tokens[j];
                        ++clusters[q < p ? ClusterFormattedByDistance(words[j], words[i], int32_t(d))
                                         : ClusterFormattedByDistance(words[i], words[j], int32_t(d))];
                    }
        for (size_t i = 0; i < n; ++i) {
            EXPECT_EQ(LinkTokens(int32_t(i)), tokens[i]) << i;
            Partners expected;
            for (size_t j = i + 1; j < n; ++j) expected.emplace_back(int32_t(j + 1), counts[i][j]);
            std::stable_sort(expected.begin(), expected.end(),
                             [](const auto& a, const auto& b) { return a.second > b.second; });
            while (!expected.empty() && expected.back().second < 2) expected.pop_back();
            if (expected.size() > size_t(seen[i])) expected.resize(size_t(seen[i]));
            // The link rows are in word order and words may repeat: some
            // row of row i's word and hits has exactly these partners.
            bool found = false;
            for (int32_t k = 0; k < h_->fKWLinks->Count() && !found; ++k) {
                const TKWLink_entry_rec r = h_->fKWLinks->LinkData(k);
                if (r.w != words[i] || r.hits != int32_t(hits[i].size())) continue;
                Partners got;
                for (const auto& x : r.linked_words_info) got.emplace_back(x.link_wordtype_nums_1based, x.freq);
                if (got == expected) found = true;
            }
            EXPECT_TRUE(found) << i;
        }
        std::vector<std::pair<std::u16string, int32_t>> kept;
        for (const auto& [text, count] : clusters)
            if (count >= 2) kept.emplace_back(text, count);
        EXPECT_EQ(Clusters(), kept);
    }
}

}  // namespace
}  // namespace cv
