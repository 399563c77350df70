/*
 * Builds and reads back the link-cluster texts, and keeps the cluster list that holds them.
 * ClusterFormattedByDistance writes a pair of words with its gap, and ClusterAsDadezidanceSW turns
 * such a text into a search word with one "*" per full stop of the gap. Each row stores its text
 * and its frequency. Rows answer numeric grid values through their parent list's NumericalData,
 * which the constructor also hooks up as the list's numeric source. Set1Sort picks a comparer for
 * each sort level, and PrepareSortLevels swaps text levels for the custom order when custom sort
 * strings exist.
 */
#include "keywords/keyword_link_clusters.h"

#include <exception>
#include <utility>

#include "keywords/keyword_derived_lists.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/SysUtils.h"
#include "runtime/lists/Useful_Classes.h"
#include "runtime/strings/my_string_functions_editing.h"
#include "wordlists/lists/CVWordList.h"

namespace cv {

std::u16string ClusterFormattedByDistance(std::u16string_view first, std::u16string_view second, int32_t distance) {
    std::u16string text;
    // Full stops stand for the words skipped: distance 3 gives 2 stops. At distance 0 or below no
    // stops are written, so the text reads "cat [] dog".
    const size_t dots = distance > 1 ? static_cast<size_t>(distance - 1) : 0;
    text.reserve(first.size() + second.size() + dots + 4);
    text.append(first);
    if (distance == 1) {
        text += u' ';
    } else {
        text.append(kClusterGapOpen);
        text.append(dots, u'.');
        text.append(kClusterGapClose);
    }
    text.append(second);
    return text;
}

std::u16string ClusterAsDadezidanceSW(std::u16string_view cluster) {
    const size_t a = cluster.find(kClusterGapOpen);
    // A text without an opening marker, or without a closing marker after it, is returned as it
    // stands.
    if (a == std::u16string_view::npos) return std::u16string(cluster);
    // The closing marker after the opening one, so that a word holding "] "
    // before the gap cannot turn the gap around.
    const size_t b = cluster.find(kClusterGapClose, a);
    if (b == std::u16string_view::npos) return std::u16string(cluster);
    std::u16string sw = Trim(cluster.substr(0, a));
    // Trace for "cat [..] dog": each of the two stops adds " * ", giving "cat *  * ", and "dog"
    // follows. StrippedDoubleSpaces then folds the doubled blank to give "cat * * dog".
    for (size_t i = a; i < b; ++i)
        if (cluster[i] == u'.') sw += u" * ";
    sw.append(cluster.substr(b + kClusterGapClose.size()));
    return StrippedDoubleSpaces(sw);
}

// ---- rows ----

bool TKWLinkClusterEntry::ReadFromStream(TStream& stream, bool) {
    // Any stream exception turns into false. If the text was read but the frequency was not, the
    // row holds the new text and its old frequency.
    try {
        data.cluster = ReadAString(stream);
        stream.ReadValue(data.freq);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TKWLinkClusterEntry::SaveToStream(TStream& stream, bool) {
    try {
        // A failed string write returns before the frequency is written.
        if (!WriteAString(stream, data.cluster)) return false;
        stream.WriteValue(data.freq);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::u16string TKWLinkClusterEntry::GetAWordAsString(int32_t, int32_t col, bool) {
    return col == 1 ? data.cluster : std::u16string();
}

void TKWLinkClusterEntry::SetAWordAsString(int32_t, int32_t col, const std::u16string& word, bool) {
    if (col == 1) data.cluster = word;
}

float TKWLinkClusterEntry::GetAValueAsSingle(int32_t row, int32_t col) {
    // Numbers come from the list so that column 0 can be computed from the row index; a row
    // without a parent reads 0 everywhere.
    return Parent ? Parent->NumericalData(col, row) : 0.0f;
}

// ---- the list ----

TKWClusterList::TKWClusterList(TCVBaseHolder* holder)
    : TCVBaseLemmaMatchCapableList(holder, EntriesClassOf<TKWLinkClusterEntry>, 0, true, KeywordsCodePageOf(holder),
                                   KeywordsLCIDOf(holder), lt_kw_cluster_list, grid_kw_Clusters) {
    // The grid and the entries ask the list for numbers through this hook.
    fOnNumericalData = [this](int32_t col, int32_t row) { return NumericalData(col, row); };
}

TKWLinkClusterEntry* TKWClusterList::AddCluster(std::u16string cluster, int32_t freq) {
    // The list's entry factory makes the row in the list's current string mode. The row is
    // appended at the end, so its place holds only until the next sort.
    auto* row = static_cast<TKWLinkClusterEntry*>(fEntriesClass(this, fOperatingInUnicode));
    row->data.cluster = std::move(cluster);
    row->data.freq = freq;
    Add(row);
    return row;
}

// There is no range check, so row must lie within the list.
TKWLinkClusterRec TKWClusterList::ClusterData(int32_t row) const { return Entry(row)->data; }

float TKWClusterList::NumericalData(int32_t col, int32_t row) {
    // Out-of-range rows read 0, and so does every column other than 0 and 2. Column 0 is the
    // 1-based row number, so row 4 shows 5.
    if (row < 0 || row >= fCount) return 0.0f;
    switch (col) {
        case 0: return static_cast<float>(row + 1);
        case 2: return static_cast<float>(Entry(row)->data.freq);
        default: return 0.0f;
    }
}

int32_t TKWClusterList::HeaderColumnToSortNeeded(TSortLevel, int32_t column) {
    switch (column) {
        case 1: return kw_cluster_sort_text;
        case 2: return kw_cluster_sort_freq;
        // Columns past 2 sort on set data. Column 0 and negative columns give -1, meaning no sort.
        default: return column > 2 ? kw_cluster_sort_set : -1;
    }
}

void TKWClusterList::Set1Sort(TSortLevel level, int16_t key) {
    TCVBaseLemmaMatchCapableList::Set1Sort(level, key);
    // The base settings are applied first; only levels up to third_sort get a comparer of this
    // list.
    if (level > third_sort) return;
    // A negative key reuses the column kind already stored for the level.
    const int32_t n = key >= 0 ? key : CVSortSettings.true_column_sort_nums[level];
    TCVBaseListSortCompare c = nullptr;
    switch (n) {
        case kw_cluster_sort_text: c = static_cast<TCVBaseListSortCompare>(&TKWClusterList::CompareClusters); break;
        case kw_cluster_sort_freq: c = static_cast<TCVBaseListSortCompare>(&TKWClusterList::CompareFreqs); break;
        case kw_cluster_sort_custom: c = static_cast<TCVBaseListSortCompare>(&TKWClusterList::CompareCustom); break;
        // Kinds without a comparer of their own, the set column among them, fall back to category
        // strings.
        default: c = &TCVBaseDataClass::CompareCategoryString; break;
    }
    CVSortSettings.mainsorts[level] = c;
    // Only a text or custom main level sets the alphabetical flag here; other kinds leave it as
    // the base set it.
    if (level == main_sort && (n == kw_cluster_sort_text || n == kw_cluster_sort_custom))
        CVSortSettings.main_sort_is_alphabetical = true;
}

void TKWClusterList::SetSortSettingsToDefault(bool reset) {
    TCVBaseLemmaMatchCapableList::SetSortSettingsToDefault(reset);
    Set1Sort(main_sort, kw_cluster_sort_text);
    CVSortSettings.ascending_orders[main_sort] = true;
}

void TKWClusterList::EnsureAlphabeticalAscendingSort() {
    SetSortSettingsToDefault(true);
    SetSortAlphabetical(0, true);
    Set1Sort(main_sort, kw_cluster_sort_text);
    CVSortSettings.ascending_orders[main_sort] = true;
}

void TKWClusterList::PrepareSortLevels() {
    TCVBaseLemmaMatchCapableList::PrepareSortLevels();
    // Without custom sort strings, or with an empty list of them, the levels stay as the base
    // prepared them.
    if (!CustomSortStringList || CustomSortStringList->Count() == 0) return;
    for (int32_t level = main_sort; level <= third_sort; ++level)
        if (CVSortSettings.true_column_sort_nums[level] == kw_cluster_sort_text && CVSortSettings.mainsorts[level]) {
            CVSortSettings.true_column_sort_nums[level] = kw_cluster_sort_custom;
            CVSortSettings.mainsorts[level] = static_cast<TCVBaseListSortCompare>(&TKWClusterList::CompareCustom);
        }
}

namespace {
// Every row of this list is a TKWLinkClusterEntry, so the cast yields the cluster text to compare.
const std::u16string& CT(TCVBaseListObject* row) { return static_cast<TKWLinkClusterEntry*>(row)->data.cluster; }
}  // namespace

int32_t TKWClusterList::CompareClusters(TCVBaseListObject* Item, TCVBaseListObject* Base) {
    return CompareWideWords(*this, CT(Item), CT(Base));
}
int32_t TKWClusterList::CompareFreqs(TCVBaseListObject* Item, TCVBaseListObject* Base) {
    return CompareLongints(static_cast<TKWLinkClusterEntry*>(Item)->data.freq,
                           static_cast<TKWLinkClusterEntry*>(Base)->data.freq);
}
int32_t TKWClusterList::CompareCustom(TCVBaseListObject* Item, TCVBaseListObject* Base) {
    // Each text is first mapped to its custom sort form, and the two forms are then compared.
    return CompareCustomForms(*this, CustomSortForm(*this, CT(Item)), CustomSortForm(*this, CT(Base)));
}

}  // namespace cv
