// Link clusters: a linked pair of key words written with the gap between
// them ("cat dog", "cat [..] dog") and how often that pair at that distance
// was found. The link computation (keyword_links.cpp) fills the list.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "corpus/results/work_CV_base_lemma.h"

namespace cv {

// The markers around the gap of a cluster text.
inline constexpr std::u16string_view kClusterGapOpen = u" [";
inline constexpr std::u16string_view kClusterGapClose = u"] ";

// first, then a single blank at distance 1, otherwise " [", distance - 1
// full stops and "] ", then second.
std::u16string ClusterFormattedByDistance(std::u16string_view first, std::u16string_view second, int32_t distance);
// The dadezidance search word of a cluster text: one "*" per full stop of
// the gap ("cat [..] dog" -> "cat * * dog"); a text without both markers is
// returned unchanged.
std::u16string ClusterAsDadezidanceSW(std::u16string_view cluster);

struct TKWLinkClusterRec {
    std::u16string cluster;
    int32_t freq = 0;
};

class TKWLinkClusterEntry : public TCVBaseListObject {
public:
    using TCVBaseListObject::TCVBaseListObject;
    TKWLinkClusterRec data;

    // The cluster text (string encoding of stored strings), then int32 freq.
    // Reading answers whether every byte arrived.
    bool ReadFromStream(TStream& stream, bool unicode) override;
    bool SaveToStream(TStream& stream, bool unicode) override;
    std::u16string MainWordOnly(bool) override { return data.cluster; }
    int32_t WordLength(bool) override { return static_cast<int32_t>(data.cluster.size()); }
    std::u16string GetAWordAsString(int32_t row, int32_t col, bool unicode) override;
    void SetAWordAsString(int32_t row, int32_t col, const std::u16string& word, bool unicode) override;
    float GetAValueAsSingle(int32_t row, int32_t col) override;
    int32_t GetFreq() override { return data.freq; }
};

// Link clusters (lt_kw_cluster_list, UTF-16). Columns: 0 row number,
// 1 cluster text, 2 frequency, 3 and up computed.
class TKWClusterList : public TCVBaseLemmaMatchCapableList {
public:
    explicit TKWClusterList(TCVBaseHolder* holder);

    TKWLinkClusterEntry* Entry(int32_t i) const { return static_cast<TKWLinkClusterEntry*>(GetADataEntry(i)); }
    // A new row appended.
    TKWLinkClusterEntry* AddCluster(std::u16string cluster, int32_t freq);
    // Copy of a row's record.
    TKWLinkClusterRec ClusterData(int32_t row) const;
    float NumericalData(int32_t col, int32_t row) override;

    // ---- sorting ----
    enum : int16_t {
        kw_cluster_sort_text = 0,
        kw_cluster_sort_freq = 1,
        kw_cluster_sort_custom = 2,
        kw_cluster_sort_set = 3,
    };
    int32_t HeaderColumnToSortNeeded(TSortLevel level, int32_t column) override;
    void Set1Sort(TSortLevel level, int16_t key) override;
    // The base default with the cluster text at level 0, ascending.
    void SetSortSettingsToDefault(bool reset) override;
    bool SortTiesByWord() override { return true; }
    // Default settings, alphabetical, cluster text at level 0 ascending (no sorting).
    void EnsureAlphabeticalAscendingSort() override;
    // With custom sort strings, text levels take the custom order.
    void PrepareSortLevels() override;
    int32_t CompareClusters(TCVBaseListObject* Item, TCVBaseListObject* Base);
    int32_t CompareFreqs(TCVBaseListObject* Item, TCVBaseListObject* Base);
    int32_t CompareCustom(TCVBaseListObject* Item, TCVBaseListObject* Base);
};

}  // namespace cv
