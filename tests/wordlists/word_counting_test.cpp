// The counting tree: tokens of hand-made chunks, filters, statistics and the
// rows of the walk.
#include <gtest/gtest.h>

#include "tests/wordlists/counting_support.h"

namespace {

using namespace wctest;
using cv::TWordlistTree;

TEST(WordCountingTree, CountsWordsAndTextsInOrdinalOrder) {
    TCountingHolder h;
    TWordlistTree tree(&h, cv::TOne_text_stats_rec{}, {});
    StartText(tree, 0);
    TChunkA().Plain("the cat saw the Dog").CountInto(tree);
    StartText(tree, 1);
    TChunkA().Plain("the dog").CountInto(tree);
    EXPECT_EQ(tree.Count(), 5);
    tree.Traverse();
    EXPECT_EQ(Rows(*h.list), (std::vector<std::string>{"Dog 1 1", "cat 1 1", "dog 1 1", "saw 1 1", "the 3 2"}));
    EXPECT_EQ(h.counts.full_token_count, 7);
}

}  // namespace
