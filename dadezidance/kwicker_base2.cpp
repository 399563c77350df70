// The cluster list of a dadezidance: rows, stored form, cells and sort keys.
#include "dadezidance/kwicker_base2.h"

#include <algorithm>
#include <cmath>

#include "dadezidance/kwicker_base.h"
#include "dadezidance/kwicker_base_holder.h"
#include "runtime/lists/Useful_Classes.h"
#include "runtime/strings/my_string_functions_sortorder.h"
#include "suite/runtimepack2/Base_headingsu.h"
#include "wordlists/lists/CVWordList.h"
#include "wordlists/lists/ListRows.h"

namespace cv {

namespace {

// The rows are cast down without a check. Rows made by AddCluster come from the entry class the
// constructor passes, TDadezidanceClusterEntry.
TDadezidanceClusterEntry* CE(TCVBaseListObject* row) { return static_cast<TDadezidanceClusterEntry*>(row); }

}  // namespace

// ---------------------------------------------------------------------------
// Row

TDadezidanceClusterEntry::TDadezidanceClusterEntry(TCVBaseDataClass* AParent, bool using_Unicode)
    : TCVBaseListObject(AParent, using_Unicode) {}

TDadezidanceClusterEntry::~TDadezidanceClusterEntry() {
    if (Parent) DeleteEntryString(data.line);
}

// The base's set-up runs first, then the record is cleared, so a new row starts with frequency 0,
// no line and an empty related line.
void TDadezidanceClusterEntry::OnEntryCreated() {
    TCVBaseListObject::OnEntryCreated();
    data = TClusterEntryRec{};
}

// The row asks its list for the value, so a cell shows whatever the list's NumericalData gives for
// that column; a row with no Parent answers 0.
float TDadezidanceClusterEntry::GetAValueAsSingle(int32_t row, int32_t col) {
    return Parent ? Parent->NumericalData(col, row) : 0.0f;
}

std::u16string TDadezidanceClusterEntry::MainWordOnly(bool) { return EntryStringText(data.line); }

// Only the cluster column is answered from the row's own text; every other column goes to the
// base.
std::u16string TDadezidanceClusterEntry::GetAWordAsString(int32_t row, int32_t col, bool unicode) {
    if (col == TDadezidanceClusterList::kClusterColumn) return EntryStringText(data.line);
    return TCVBaseListObject::GetAWordAsString(row, col, unicode);
}

// Only the cluster column can be written; a word given for any other column is dropped without
// notice.
void TDadezidanceClusterEntry::SetAWordAsString(int32_t, int32_t col, const std::u16string& word, bool) {
    if (col == TDadezidanceClusterList::kClusterColumn) ReplaceEntryString(data.line, word);
}

void TDadezidanceClusterEntry::ConvertToUnicode(int32_t code_page) {
    data.line = BaseConvertedToUnicode(code_page, data.line);
}

// The stored form is the frequency, then the line, then (only when the list's version is at least
// kLeastSavedVersion, or there is no Parent) the cluster_length and the related line. The related
// line is cut at its last whole label within global_string_safety_limit. Any exception answers
// false.
bool TDadezidanceClusterEntry::SaveToStream(TStream& stream, bool unicode) {
    try {
        stream.WriteValue<int32_t>(data.frequency);
        if (!SaveEntryStringToStream(stream, data.line, unicode)) return false;
        if (Parent && Parent->VersionNumber() < TDadezidanceClusterList::kLeastSavedVersion) return true;
        stream.WriteValue<int32_t>(data.cluster_length);
        return WriteAString(stream, RelatedLineWithin(data.related_line.Text(), global_string_safety_limit));
    } catch (...) {
        return false;
    }
}

// The record is cleared before reading, and the fields are read in the order SaveToStream writes
// them. The cluster_length and related line are read only for a Parent whose version is at least
// kLeastSavedVersion. On any exception the line is freed and the record cleared again, answering
// false.
bool TDadezidanceClusterEntry::ReadFromStream(TStream& stream, bool unicode) {
    DeleteEntryString(data.line);
    data = TClusterEntryRec{};
    try {
        stream.ReadValue(data.frequency);
        data.line = ReadEntryStringFromStream(stream, unicode);
        if (Parent) {
            TCloudDataRec& cloud = Parent->cloudData;
            // The list's ReadFromStream sets these bounds to INT32_MAX and 0 first. Rows read with
            // frequencies 5, 2 and 9 therefore leave lowest 2 and highest 9.
            cloud.lowest_frequency = std::min(cloud.lowest_frequency, data.frequency);
            cloud.highest_frequency = std::max(cloud.highest_frequency, data.frequency);
        }
        if (Parent && Parent->VersionNumber() >= TDadezidanceClusterList::kLeastSavedVersion) {
            stream.ReadValue(data.cluster_length);
            data.related_line = ReadAString(stream);
        }
    } catch (...) {
        DeleteEntryString(data.line);
        data = TClusterEntryRec{};
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Derived lists

TKwickerDerivedList::TKwickerDerivedList(T_WholeKwickerHolder* holder, TCVBaseListObjectClass entry_class,
                                         int32_t signature, bool unicode, uint16_t code_page, uint32_t a_LCID,
                                         list_type type, grid_alternatives grid, int32_t least_saved_version)
    : TCVBaseLemmaMatchCapableList(holder, entry_class, signature, unicode, code_page, a_LCID, type, grid),
      fHolder(holder),
      fLeastSavedVersion(least_saved_version) {}

// The row is freed while it still sits at index, and only then does the base take it out of the
// list.
void TKwickerDerivedList::Remove(int32_t index) {
    DeleteRowAt(*this, index);
    TCVBaseLemmaMatchCapableList::Remove(index);
}

// The version is raised to at least fLeastSavedVersion before the rows are written. Rows compare
// that version with their list's least saved version, so a list read at an older version still
// stores cluster_length and related_line.
bool TKwickerDerivedList::SaveToStream(TStream& stream) {
    SetVersionNumber(std::max(VersionNumber(), fLeastSavedVersion));
    return TCVBaseLemmaMatchCapableList::SaveToStream(stream);
}

// The bounds are reset so each row read can lower or raise them. Starting from INT32_MAX, the
// first row's frequency becomes the lowest.
bool TKwickerDerivedList::ReadFromStream(TStream& stream) {
    cloudData.lowest_frequency = INT32_MAX;
    cloudData.highest_frequency = 0;
    return TCVBaseLemmaMatchCapableList::ReadFromStream(stream);
}

// The cell is left unfilled (false) when the record is not OK, is an edge cell, or the row is out
// of range or missing. A numerical heading is filled here; any other cell is marked as a string
// with empty text for the caller to fill.
bool TKwickerDerivedList::FilledDataCell(int32_t col, int32_t row, drawgrid_data_rec& rec) {
    if (!rec.DataOK || rec.IsEdgeData || row < 0 || row >= fCount || !CurrentList[static_cast<size_t>(row)])
        return false;
    if (rec.GridHeading.numerical) {
        FillNumericalCell(col, row, rec);
        return true;
    }
    rec.data_type = ddt_string;
    rec.base_str.clear();
    return true;
}

// ---------------------------------------------------------------------------
// Cluster list

TDadezidanceClusterList::TDadezidanceClusterList(T_WholeKwickerHolder* holder, int32_t signature, bool unicode,
                                                 uint16_t code_page, uint32_t a_LCID)
    : TKwickerDerivedList(holder, EntriesClassOf<TDadezidanceClusterEntry>, signature, unicode, code_page, a_LCID,
                          lt_dadezidance_cluster_list, grid_clusters, kLeastSavedVersion) {}

TDadezidanceClusterList::~TDadezidanceClusterList() = default;

// The frequency column feeds the word cloud, and the numerical callback and word comparer point
// back at this list. The main sort then becomes the text, ascending.
void TDadezidanceClusterList::Init() {
    TCVBaseLemmaMatchCapableList::Init();
    cloudData.frequency_column = kFrequencyColumn;
    fOnNumericalData = [this](int32_t col, int32_t row) { return NumericalData(col, row); };
    CompareWordsFunct = static_cast<TCVBaseListWordCompare>(&TDadezidanceClusterList::CompareTextWithBase);
    SetSortSettingsToDefault(true);
}

// The row is made by the list's entry class, filled, and then added. The answer is whatever Add
// answers.
int32_t TDadezidanceClusterList::AddCluster(const std::u16string& text, int32_t frequency, int32_t cluster_length,
                                            TRelatedLine related_line) {
    auto* row = static_cast<TDadezidanceClusterEntry*>(fEntriesClass(this, fOperatingInUnicode));
    row->data.frequency = frequency;
    row->data.cluster_length = cluster_length;
    row->data.related_line = std::move(related_line);
    row->data.line = row->NewEntryString(text);
    return Add(row);
}

void TDadezidanceClusterList::ClusterData(int32_t i, TClusterEntryRec& rec) const { rec = Entry(i)->data; }

// A cluster's length is one more than the number of blanks in its trimmed text. For example, "at
// the end" has 2 blanks and so gets length 3, while an empty text gets 1.
void TDadezidanceClusterList::SetClusterLengths() {
    for (int32_t i = 0; i < fCount; ++i) {
        TDadezidanceClusterEntry* e = Entry(i);
        if (!e) continue;
        const std::u16string text = Trim(e->EntryStringText(e->data.line));
        e->data.cluster_length = 1 + static_cast<int32_t>(std::count(text.begin(), text.end(), u' '));
    }
}

// A datum is filled only when nextWordCloudNum lies inside the list; otherwise the default datum
// is answered. The counter moves on after every call either way, and datum.number counts from 1.
TWordCloudDatum TDadezidanceClusterList::GetNextCloudDatum() {
    TWordCloudDatum datum;
    const int32_t i = cloudData.nextWordCloudNum;
    if (i >= 0 && i < fCount) {
        const TDadezidanceClusterEntry* e = Entry(i);
        datum.word = e->EntryStringText(e->data.line);
        datum.value = e->data.frequency;
        datum.number = i + 1;
    }
    ++cloudData.nextWordCloudNum;
    return datum;
}

// Column 0 is the row's number counting from 1. Columns past the standard headings read parsed
// values at col minus that heading count, and any other column answers 1. The row is read without
// a range check, so it must lie inside the list.
float TDadezidanceClusterList::NumericalData(int32_t col, int32_t row) {
    const TClusterEntryRec& d = Entry(row)->data;
    switch (col) {
        case 0: return static_cast<float>(row + 1);
        case kFrequencyColumn: return static_cast<float>(d.frequency);
        case kLengthColumn: return static_cast<float>(d.cluster_length);
        default: break;
    }
    const auto standard = static_cast<int32_t>(StandardHeadingTable(fList_type).size());
    if (col >= standard) return static_cast<float>(GetParsedValue(col - standard, row));
    return 1.0f;
}

// The base fills the record first. Only string cells that FilledDataCell accepts get their text
// here: the cluster, the related line, or the category for the set column and set columns.
void TDadezidanceClusterList::DrawgridDataRec(int32_t col, int32_t& row, drawgrid_data_rec& rec,
                                              grid_alternatives grid_kind) {
    TCVBaseLemmaMatchCapableList::DrawgridDataRec(col, row, rec, grid_kind);
    if (!FilledDataCell(col, row, rec) || rec.data_type != ddt_string) return;
    if (col == kClusterColumn)
        rec.base_str = GetCellString(row, col);
    else if (col == kRelatedColumn)
        rec.base_str = Entry(row)->data.related_line.Text();
    else if (col == kSetColumn || IsASetColumnColumn(col))
        rec.base_str = GetACategoryString(row, col);
}

// Any column not named here sorts by set.
int32_t TDadezidanceClusterList::HeaderColumnToSortNeeded(TSortLevel, int32_t column) {
    switch (column) {
        case kClusterColumn: return cluster_sort_text;
        case kFrequencyColumn: return cluster_sort_frequency;
        case kSetColumn: return cluster_sort_set;
        case kLengthColumn: return cluster_sort_length;
        case kRelatedColumn: return cluster_sort_related;
        default: return cluster_sort_set;
    }
}

// The comparer is set again before the search, so the base search always tests rows through
// CompareTextWithBase.
int32_t TDadezidanceClusterList::Find_Word(const void* word) {
    CompareWordsFunct = static_cast<TCVBaseListWordCompare>(&TDadezidanceClusterList::CompareTextWithBase);
    return TCVBaseLemmaMatchCapableList::Find_Word(word);
}

int32_t TDadezidanceClusterList::Find_PosWord(const void* word, bool case_sensitive, bool at_start, bool at_end,
                                              bool is_number, int32_t from_row) {
    return TCVBaseLemmaMatchCapableList::Find_PosWord(word, case_sensitive, at_start, at_end, is_number, from_row);
}

// When a custom sort list has entries and the main level sorts by text, the main level is switched
// to the custom key.
void TDadezidanceClusterList::PrepareSortLevels() {
    TCVBaseLemmaMatchCapableList::PrepareSortLevels();
    if (CustomSortStringList && CustomSortStringList->Count() > 0 &&
        CVSortSettings.true_column_sort_nums[main_sort] == cluster_sort_text)
        Set1Sort(main_sort, cluster_sort_custom);
}

// A negative key means the level's stored key is used. The set key compares category strings, and
// the keys from text to custom use CompareRows. Any other key leaves the level with no comparer.
void TDadezidanceClusterList::Set1Sort(TSortLevel level, int16_t key) {
    TCVBaseLemmaMatchCapableList::Set1Sort(level, key);
    if (level > third_sort) return;
    const int32_t k = key >= 0 ? key : CVSortSettings.true_column_sort_nums[level];
    TCVBaseListSortCompare c = nullptr;
    if (k == cluster_sort_set)
        c = &TCVBaseDataClass::CompareCategoryString;
    else if (k >= cluster_sort_text && k <= cluster_sort_custom)
        c = static_cast<TCVBaseListSortCompare>(&TDadezidanceClusterList::CompareRows);
    CVSortSettings.mainsorts[level] = c;
    if (k == cluster_sort_text) CVSortSettings.main_sort_is_alphabetical = true;
}

// Each level's pivot carries its line pointer and frequency. base_compare_string is then set to
// the related line, the category, or the normalised custom text, according to the level's key.
void TDadezidanceClusterList::SetBase(TCVBaseListObject* row, TSortLevel level) {
    const TClusterEntryRec& d = CE(row)->data;
    base_compare_pointer = d.line;
    base_compare_int = d.frequency;
    // The related line is made only when a level sorts by it (no comparer
    // reads it from the base).
    const bool by_related = level <= third_sort && CVSortSettings.true_column_sort_nums[level] == cluster_sort_related;
    base_compare_string = by_related ? d.related_line.Text() : std::u16string();
    if (level > third_sort) return;
    switch (CVSortSettings.true_column_sort_nums[level]) {
        // The category is read at true_current_sort_column, not at a column derived from level.
        case cluster_sort_set: base_compare_string = GetACategoryStringAndColour(IndexOf(row), true_current_sort_column); break;
        case cluster_sort_length: base_compare_int = d.cluster_length; break;
        case cluster_sort_custom:
            if (CustomSortStringList)
                base_compare_string =
                    NormalisedLineForCustomSort(CE(row)->EntryStringText(d.line), *CustomSortStringList);
            break;
        default: break;
    }
}

// After the base reset, the main level becomes the text key and ascends.
void TDadezidanceClusterList::SetSortSettingsToDefault(bool reset) {
    TCVBaseLemmaMatchCapableList::SetSortSettingsToDefault(reset);
    Set1Sort(main_sort, cluster_sort_text);
    CVSortSettings.ascending_orders[main_sort] = true;
}

// Rows are compared on the key of the level now being sorted (FSortStage). An unknown key, or the
// custom key without a custom list, answers 0, so the rows count as equal at that level.
int32_t TDadezidanceClusterList::CompareRows(TCVBaseListObject* Item, TCVBaseListObject* Base) {
    const TClusterEntryRec& a = CE(Item)->data;
    const TClusterEntryRec& b = CE(Base)->data;
    switch (CVSortSettings.true_column_sort_nums[FSortStage]) {
        case cluster_sort_text: {
            const int32_t c = comparefunct(fLCID, OrEmptyString(a.line), OrEmptyString(b.line));
            // During a typed search on a descending main sort, the answer is negated so that it
            // agrees with the list's order.
            return typed_search && !CVSortSettings.ascending_orders[main_sort] ? -c : c;
        }
        case cluster_sort_frequency: return CompareLongints(a.frequency, b.frequency);
        case cluster_sort_length: return CompareLongints(a.cluster_length, b.cluster_length);
        case cluster_sort_related: return Compare2Strings(a.related_line.Text(), b.related_line.Text());
        case cluster_sort_custom:
            if (!CustomSortStringList) break;
            // Both texts are normalised again at every comparison; nothing is cached between
            // calls.
            return Compare2Strings(NormalisedLineForCustomSort(CE(Item)->EntryStringText(a.line), *CustomSortStringList),
                                   NormalisedLineForCustomSort(CE(Base)->EntryStringText(b.line), *CustomSortStringList));
        default: break;
    }
    return 0;
}

// Only a related-line level whose comparer is CompareRows is keyed ahead, as ordinal text. Private
// sorts, levels outside main to third, and all other keys use their comparer.
TSortKeyKind TDadezidanceClusterList::SortKeyKind(TSortLevel level) {
    if (level < main_sort || level > third_sort || CVSortSettings.SortIsPrivate[level]) return sk_comparer;
    const bool related = CVSortSettings.true_column_sort_nums[level] == cluster_sort_related &&
                         CVSortSettings.mainsorts[level] ==
                             static_cast<TCVBaseListSortCompare>(&TDadezidanceClusterList::CompareRows);
    return related ? sk_ordinal_text : sk_comparer;
}

// The related line is answered whatever the level, because SortKeyKind keys no other level ahead.
void TDadezidanceClusterList::GetSortKey(TSortLevel, TCVBaseListObject* row, TSortKey& key) {
    key.text = CE(row)->data.related_line.Text();
}

// The word searches' row test compares the row's cluster text with base_compare_pointer in the
// list's locale.
int32_t TDadezidanceClusterList::CompareTextWithBase(TCVBaseListObject* Item) {
    return comparefunct(fLCID, OrEmptyString(CE(Item)->data.line), OrEmptyString(base_compare_pointer));
}

}  // namespace cv
