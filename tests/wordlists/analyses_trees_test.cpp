// The cluster, phrase-frame and pair trees: gapped combinations, counting of
// equal sequences, walk order and the thresholds of each walk.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wordlists/analyses/ClusterTrees.h"

namespace cv {
namespace {

constexpr TTypeRec G = kGapMarker;

// Expected order is longest combinations first, then by gap position, then by start. The gap never
// takes the first slot but may take the last, so {1, 2, 3} yields only {1, G, 3} and {1, 2, G},
// and fewer than three items yield nothing.
TEST(GappedCombTest, GeneratesLongestFirstByGapThenStart) {
    struct Case {
        TTypeRecArray in;
        TTypeRecArrayArray out;
    };
    const Case cases[] = {
        {{}, {}},
        {{1, 2}, {}},
        {{1, 2, 3}, {{1, G, 3}, {1, 2, G}}},
        {{1, 2, 3, 4},
         {{1, G, 3, 4}, {1, 2, G, 4}, {1, 2, 3, G}, {1, G, 3}, {2, G, 4}, {1, 2, G}, {2, 3, G}}},
    };
    // One generator serves every case, so each Generate call has to replace combis: otherwise the
    // four-item case would keep the three-item results in front.
    TGappedComb comb;
    for (const Case& c : cases) {
        comb.Generate(c.in);
        EXPECT_EQ(comb.combis, c.out) << c.in.size();
    }
}

TEST(ClusterTreeTest, CountsHitsTextsAndWalksShortestFirst) {
    TNeighbourTree tree(true, nullptr, 2, 2, 3);
    auto insert = [&](TTypeRecArray seq, int32_t text, int32_t pos) {
        tree.current_filenumber = text;
        tree.current_byte_pos = pos;
        TNeighbourRec rec;
        rec.file_number = text;
        rec.freq = 1;
        rec.neighbour_n_files = 1;
        rec.hits_info.push_back({text, pos});
        rec.neighbours = std::move(seq);
        tree.Insert(std::move(rec));
    };
    insert({5, 1, 2}, 1, 0);
    insert({5, 1, 2}, 1, 10);
    insert({5, 1, 2}, 2, 4);
    insert({9, 1}, 1, 3);
    insert({9, 1}, 2, 3);
    insert({0, 0xF0000000u}, 2, 0);  // once only: below the minimum
    // Count is 3 distinct sequences. The three {5, 1, 2} inserts merge into one, and the once-only
    // pair is still stored; only the walk leaves it out.
    EXPECT_EQ(tree.Count(), 3);
    tree.Traverse();
    ASSERT_EQ(tree.identical_neighbour_Rec_lists.size(), 2u);
    const TNeighbourRec& pair = *tree.identical_neighbour_Rec_lists[0];
    const TNeighbourRec& triple = *tree.identical_neighbour_Rec_lists[1];
    EXPECT_EQ(pair.neighbours, (TTypeRecArray{9, 1}));
    // Merged records add up: frequency 1 + 1 + 1 = 3, and texts 1 and 2 give 2 files. The hits
    // stay in insertion order, so the third is text 2 at byte 4.
    EXPECT_EQ(triple.freq, 3);
    EXPECT_EQ(triple.neighbour_n_files, 2);
    ASSERT_EQ(triple.hits_info.size(), 3u);
    EXPECT_EQ(triple.hits_info[2].long0, 2);
    EXPECT_EQ(triple.hits_info[2].long1, 4);
    EXPECT_EQ(tree.most_frequent_cluster, 3);
}

TEST(ClusterTreeTest, DispersionOverDivisions) {
    TNeighbourRec rec;
    EXPECT_EQ(ClusterDispersionOver({100, 100}, 4, rec), 0.0f);  // no hits
    // Two texts of 100 bytes in four divisions of 50: every hit in division 3.
    rec.hits_info = {{2, 60}, {2, 70}, {2, 99}};
    // With texts of 100 bytes and four divisions, each division spans 50 of the 200 bytes in all.
    // Text 2 starts at offset 100, so bytes 60, 70 and 99 land at 160, 170 and 199.
    EXPECT_EQ(ClusterDispersionOver({100, 100}, 4, rec), 0.0f);
    // One hit per division: evenly spread.
    rec.hits_info = {{1, 0}, {1, 50}, {2, 0}, {2, 50}};
    EXPECT_FLOAT_EQ(ClusterDispersionOver({100, 100}, 4, rec), 1.0f);
    // Hits of texts outside the list and beyond the total count nowhere.
    rec.hits_info = {{1, 0}, {1, 50}, {2, 0}, {2, 50}, {3, 0}, {0, 5}, {2, 500}};
    EXPECT_FLOAT_EQ(ClusterDispersionOver({100, 100}, 4, rec), 1.0f);
}

TEST(PhraseFrameTest, FramesNeedTwoClustersAndTheMinimum) {
    TPhraseFramesList list;
    EXPECT_EQ(list.lowest_inserted, 2147483647u);
    int rows[3];
    auto add = [&](int row, TTypeRecArray seq, int32_t freq) {
        TNeighbourRec rec;
        rec.freq = freq;
        rec.neighbours = std::move(seq);
        list.AddANeighbourRec(reinterpret_cast<TCVBaseListObject*>(&rows[row]), rec);
    };
    add(0, {1, 2, 3}, 4);
    add(1, {1, 7, 3}, 2);
    add(2, {8, 9, 10, 11}, 50);  // alone: its frames hold one row each
    // shortest and longest follow sequence length (3 and 4). lowest and highest follow the first
    // item of each sequence (1, 1 and 8), not the largest item 11.
    EXPECT_EQ(list.shortest_inserted, 3);
    EXPECT_EQ(list.longest_inserted, 4);
    EXPECT_EQ(list.lowest_inserted, 1u);
    EXPECT_EQ(list.highest_inserted, 8u);

    // {1, 2, 3} and {1, 7, 3} share the frame {1, G, 3} with frequency 4 + 2 = 6, so a minimum of
    // 6 keeps it and 7 drops it. Row 2's frames reach 50 but cover one row each.
    for (const int32_t min_freq : {6, 7}) {
        list.min_freq = min_freq;
        std::vector<TPhraseFrame_Rec> out;
        auto tree = list.PhraseFrames([&](TPhraseFrame_Rec& f) { out.push_back(f); });
        tree->Traverse();
        if (min_freq == 7) {
            EXPECT_TRUE(out.empty());
            continue;
        }
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].neighbour_pattern, (TTypeRecArray{1, G, 3}));
        EXPECT_EQ(out[0].frequency, 6);
        EXPECT_EQ(out[0].linked_WL_entries.size(), 2u);
        EXPECT_EQ(out[0].linked_WL_entries[0], reinterpret_cast<TCVBaseListObject*>(&rows[0]));
    }
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.shortest_inserted, 2147483647);
}

TEST(PairTreeTest, JointFrequenciesTextsAndMinimum) {
    struct Seen {
        uint32_t partner;
        int32_t joint, n_files;
        std::vector<int32_t> gaps;
    };
    std::vector<Seen> seen;
    TObject owner;
    TPairTree tree(2, 9, 4, &owner,
                   [&](TObject* sender, int32_t base, int32_t base_freq, TPairRec& r) {
                       EXPECT_EQ(sender, &owner);
                       EXPECT_EQ(base, 4);
                       EXPECT_EQ(base_freq, 9);
                       seen.push_back({r.word_type_number, r.joint_freq_over_span, r.n_files, r.gaps});
                   },
                   false, 3);
    // Add takes a partner, a text and a position. Partner 7 occurs at positions 1 and 3 in text 1
    // and at position 1 in text 2; partner 2 occurs at position 2 in texts 1 and 3.
    tree.Add(7, 1, 1);
    tree.Add(2, 1, 2);
    tree.Add(7, 1, 3);
    tree.Add(7, 2, 1);
    tree.Add(2, 3, 2);
    tree.Add(5, 3, 1);  // once: below the minimum
    tree.Add(6, 3, 4);  // beyond the span
    tree.Traverse();
    // Partners come out in ascending number. Partner 5 occurs once and is dropped, and partner 6
    // at position 4 never counts.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].partner, 2u);
    EXPECT_EQ(seen[0].joint, 2);
    EXPECT_EQ(seen[0].n_files, 2);
    // gaps holds one count per position from 0 to 3: partner 2 twice at position 2, partner 7
    // twice at 1 and once at 3.
    EXPECT_EQ(seen[0].gaps, (std::vector<int32_t>{0, 0, 2, 0}));
    EXPECT_EQ(seen[1].partner, 7u);
    EXPECT_EQ(seen[1].joint, 3);
    EXPECT_EQ(seen[1].n_files, 2);
    EXPECT_EQ(seen[1].gaps, (std::vector<int32_t>{0, 2, 0, 1}));
}

}  // namespace
}  // namespace cv
