// Link clusters: the cluster text of a pair at a distance, its search word,
// and the rows' stream.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keywords/keyword_link_clusters.h"
#include "platform/vcl/Classes.h"
#include "tests/keywords/list_stream_bytes.h"

namespace cv {
namespace {

TEST(KeyWordLinkClusters, TextByDistanceAndItsSearchWord) {
    struct Case {
        int32_t distance;
        const char16_t* text;
        const char16_t* search_word;
    } cases[] = {
        {1, u"cat dog", u"cat dog"},
        {2, u"cat [.] dog", u"cat * dog"},
        {3, u"cat [..] dog", u"cat * * dog"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        // Distance 1 means adjacent words with no marker; each further step adds one dot inside
        // the brackets, so 3 gives "[..]".
        const std::u16string text = ClusterFormattedByDistance(u"cat", u"dog", c.distance);
        EXPECT_EQ(text, c.text);
        // The search word swaps the bracketed marker for one asterisk per dot, so "cat [..] dog"
        // becomes "cat * * dog".
        EXPECT_EQ(ClusterAsDadezidanceSW(text), c.search_word);
    }
    // Texts without both markers are their own search words.
    for (const char16_t* text : {u"cat dog", u"cat [.. dog", u"cat ..] dog", u""})
        EXPECT_EQ(ClusterAsDadezidanceSW(text), text);
}

// Both stream tests below read these same saved bytes of two clusters.
std::vector<uint8_t> SavedClusters() {
    auto list = CreateList<TKWClusterList>(nullptr);
    list->AddCluster(u"cat [..] dog", 3);
    list->AddCluster(u"sea whale", 12);
    return SavedListBytes(*list);
}

TEST(KeyWordLinkClusters, StreamRoundTripAndTruncation) {
    const std::vector<uint8_t> bytes = SavedClusters();
    auto back = CreateList<TKWClusterList>(nullptr);
    // Reading back restores each row's text and frequency; column 1 gives the cluster text and
    // column 2 the frequency as a float.
    ASSERT_TRUE(ReadListBytes(bytes, *back));
    ASSERT_EQ(back->Count(), 2);
    EXPECT_EQ(back->ClusterData(0).cluster, u"cat [..] dog");
    EXPECT_EQ(back->ClusterData(0).freq, 3);
    EXPECT_EQ(back->ClusterData(1).cluster, u"sea whale");
    EXPECT_EQ(back->ClusterData(1).freq, 12);
    EXPECT_EQ(back->GetCellString(1, 1), u"sea whale");
    EXPECT_FLOAT_EQ(back->NumericalData(2, 1), 12.0f);

    // A stream that ends inside the last row's frequency is a failure.
    const std::vector<uint8_t> cut(bytes.begin(), bytes.end() - 2);
    // Dropping the last 2 bytes leaves the second row's frequency incomplete, so the read fails
    // with fewer than two rows made.
    auto truncated = CreateList<TKWClusterList>(nullptr);
    EXPECT_FALSE(ReadListBytes(cut, *truncated));
    EXPECT_LT(truncated->Count(), 2);

    // A row read on its own reports whether its bytes arrived.
    auto list = CreateList<TKWClusterList>(nullptr);
    TKWLinkClusterEntry row(list.get(), true);
    row.data = {u"cat dog", 7};
    TMemoryStream whole;
    ASSERT_TRUE(row.SaveToStream(whole, true));
    // Only the full size reads back; one byte short, 6 bytes or 2 bytes each cut the row, and
    // ReadFromStream must report false.
    for (int64_t keep : {whole.Size(), whole.Size() - 1, int64_t{6}, int64_t{2}}) {
        SCOPED_TRACE(keep);
        TMemoryStream part;
        whole.SetPosition(0);
        part.CopyFrom(whole, keep);
        part.SetPosition(0);
        TKWLinkClusterEntry back(list.get(), true);
        EXPECT_EQ(back.ReadFromStream(part, true), keep == whole.Size());
    }
}

TEST(KeyWordLinkClusters, DefaultOrderIsAlphabeticalAscending) {
    auto list = CreateList<TKWClusterList>(nullptr);
    for (const char16_t* text : {u"sea whale", u"cat dog", u"moby [.] dick"}) list->AddCluster(text, 1);
    // The default settings sort by cluster text, ascending, and DoASort applies them over rows 0
    // to Count-1.
    list->SetSortSettingsToDefault(true);
    list->DoASort(-1, 0, list->Count() - 1, false);
    EXPECT_EQ(list->ClusterData(0).cluster, u"cat dog");
    EXPECT_EQ(list->ClusterData(1).cluster, u"moby [.] dick");
    EXPECT_EQ(list->ClusterData(2).cluster, u"sea whale");
    // Frequency, descending.
    list->Entry(0)->data.freq = 5;
    // With frequency descending as the main level, "cat dog" (5) moves ahead of the two rows with
    // 1.
    list->Set1Sort(main_sort, TKWClusterList::kw_cluster_sort_freq);
    list->SetSortLevelAscending(main_sort, false);
    list->DoASort(-1, 0, list->Count() - 1, false);
    EXPECT_EQ(list->ClusterData(0).cluster, u"cat dog");
}

}  // namespace
}  // namespace cv
