// The relations list of a detailed consistency list: one row per pair of texts.
#include <algorithm>

#include "corpus/results/GridHeadingsU.h"
#include "runtime/lists/Useful_Classes.h"
#include "suite/runtimepack2/Base_headingsu.h"
#include "suite/runtimepack2/runtimepack2_statistics.h"
#include "wordlists/lists/DetailedConsistency.h"
#include "wordlists/lists/ListRows.h"

namespace cv {

TDetailedConsistencyRelationsEntry::TDetailedConsistencyRelationsEntry(TCVBaseDataClass* AParent,
                                                                       bool using_Unicode)
    : TCVBaseListObject(AParent, using_Unicode) {}

// Runs the base set-up first, then resets the pair data, so every new row starts with relation 0,
// zero counts and two empty names.
void TDetailedConsistencyRelationsEntry::OnEntryCreated() {
    TCVBaseListObject::OnEntryCreated();
    dcr_data = TInterFileRelation{};
}

// Numbers come from the owning list's NumericalData (note its column-then-row order); a row with
// no parent list reads as 0.
float TDetailedConsistencyRelationsEntry::GetAValueAsSingle(int32_t row, int32_t col) {
    return Parent ? Parent->NumericalData(col, row) : 0.0f;
}

// Only the two name columns are text; every numeric column, the set column included, reaches the
// grid through GetAValueAsSingle instead.
std::u16string TDetailedConsistencyRelationsEntry::GetAWordAsString(int32_t, int32_t col, bool) {
    if (col == 1) return dcr_data.file1_name;
    if (col == 3) return dcr_data.file2_name;
    return {};
}

TDetailedConsistencyRelationsList::TDetailedConsistencyRelationsList(TCVBaseHolder* APatrao, int32_t signature,
                                                                     bool in_UNicode, uint16_t codepg,
                                                                     uint32_t anLCID, list_type AlistType,
                                                                     int32_t Asquare_n)
    : TCVBaseLemmaMatchCapableList(APatrao, EntriesClassOf<TDetailedConsistencyRelationsEntry>, signature,
                                   in_UNicode, codepg, anLCID, AlistType, grid_detailed_consist_relations),
      square_n(Asquare_n) {}

void TDetailedConsistencyRelationsList::Remove(int32_t index) {
    DeleteRowAt(*this, index);
    TCVBaseLemmaMatchCapableList::Remove(index);
}

// Any position outside 0 .. fCount-1, negative ones included, gives nullptr rather than an
// out-of-range read, so a pair whose rows were never prepared reads as absent.
TDetailedConsistencyRelationsEntry* TDetailedConsistencyRelationsList::PairEntry(int32_t x, int32_t y) const {
    const int32_t pos = SingleArrayPosForXYValue(x, y, square_n);
    if (pos < 0 || pos >= fCount) return nullptr;
    return Entry(pos);
}

// n is clamped to 0 .. kMaxConsistencyTexts, and fewer than two texts make no pair and so no rows.
// The empty rows are appended after any rows already in the list.
void TDetailedConsistencyRelationsList::PreparePairs(int32_t n) {
    square_n = std::clamp(n, 0, kMaxConsistencyTexts);
    const int32_t rows = square_n > 1 ? SingleArrayLengthForXInterRelationships(square_n - 1) : 0;
    // Capacity is raised once before the loop and never lowered, so adding the pair rows does not
    // regrow the storage row by row.
    SetDataCapacity(std::max(Capacity(), fCount + rows));
    for (int32_t i = 0; i < rows; ++i) Add(fEntriesClass(this, fOperatingInUnicode));
}

void TDetailedConsistencyRelationsList::CompletePairs(const std::vector<int32_t>& totals,
                                                      const std::vector<std::u16string>& names) {
    // A negative k cast to size_t becomes huge, so it also falls outside the vector and counts 0
    // (or no name) like an index past the end.
    const auto total = [&](int32_t k) { return static_cast<size_t>(k) < totals.size() ? totals[static_cast<size_t>(k)] : 0; };
    const auto name = [&](int32_t k) {
        return static_cast<size_t>(k) < names.size() ? names[static_cast<size_t>(k)] : std::u16string();
    };
    // Only i < j is visited, so each unordered pair is filled once. For example, square_n 3 visits
    // (0,1), (0,2) and (1,2).
    for (int32_t i = 0; i < square_n; ++i)
        for (int32_t j = i + 1; j < square_n; ++j) {
            TDetailedConsistencyRelationsEntry* e = PairEntry(i, j);
            // A pair whose row is missing is skipped rather than failing.
            if (!e) continue;
            TInterFileRelation& d = e->dcr_data;
            d.file1_Total = total(i);
            d.file2_total = total(j);
            d.file1_name = name(i);
            d.file2_name = name(j);
            // word_type_matches is not set here; it must already hold the shared word types when
            // this runs, and the relation is derived from it and the two totals.
            d.relation = Dice_Coefficient(d.word_type_matches, d.file1_Total, d.file2_total);
        }
}

// A set column is tested before the switch, so it sorts by category whatever its number. Column 0
// (row number), 6 and any unknown column sort by relation.
int32_t TDetailedConsistencyRelationsList::HeaderColumnToSortNeeded(TSortLevel, int32_t column) {
    if (IsASetColumnColumn(column)) return dcr_category;
    switch (column) {
        case 1: return dcr_file1_name;
        case 2: return dcr_file1_total;
        case 3: return dcr_file2_name;
        case 4: return dcr_file2_total;
        case 5: return dcr_matches;
        default: return dcr_relation;
    }
}

// A row out of range or empty in CurrentList gives 1.0f, as do the name columns 1 and 3 and the
// set column 7. Column 0 is the 1-based row number.
float TDetailedConsistencyRelationsList::NumericalData(int32_t col, int32_t row) {
    if (row < 0 || row >= fCount || !CurrentList[static_cast<size_t>(row)]) return 1.0f;
    const TInterFileRelation& d = Entry(row)->dcr_data;
    switch (col) {
        case 0: return static_cast<float>(row + 1);
        case 2: return static_cast<float>(d.file1_Total);
        case 4: return static_cast<float>(d.file2_total);
        case 5: return static_cast<float>(d.word_type_matches);
        case 6: return d.relation;
        default: break;
    }
    // Columns above 7 are computed ones: their index into the parsed values is col minus the
    // number of standard headings for this list type.
    if (col > 7) {
        const auto standard = static_cast<int32_t>(StandardHeadingTable(fList_type).size());
        return static_cast<float>(GetParsedValue(col - standard, row));
    }
    return 1.0f;
}

void TDetailedConsistencyRelationsList::DrawgridDataRec(int32_t col, int32_t& row, drawgrid_data_rec& rec,
                                                        grid_alternatives grid_kind) {
    // The base class fills the cell first; the two-word-list helper then writes this list's
    // contents over it, with 7 as the set column.
    TCVBaseLemmaMatchCapableList::DrawgridDataRec(col, row, rec, grid_kind);
    FillTwoWordListCell(*this, col, row, rec, PredefinedSetColumnNumber());
}

// Sort numbers 0 to 5 all share CompareRows, which picks the field from the current stage's sort
// number. Category uses the base class comparer, and any other number gives nullptr.
TCVBaseListSortCompare TDetailedConsistencyRelationsList::ComparerOf(int32_t sort_number) {
    if (sort_number == dcr_category) return &TCVBaseDataClass::CompareCategoryString;
    if (sort_number >= 0 && sort_number < dcr_category)
        return static_cast<TCVBaseListSortCompare>(&TDetailedConsistencyRelationsList::CompareRows);
    return nullptr;
}

// The field compared is not passed in; it comes from true_column_sort_nums at FSortStage. That
// entry must already be set for the stage being sorted, and an unknown number makes every pair
// equal.
int32_t TDetailedConsistencyRelationsList::CompareRows(TCVBaseListObject* Item, TCVBaseListObject* Base) {
    const TInterFileRelation& a = static_cast<TDetailedConsistencyRelationsEntry*>(Item)->dcr_data;
    const TInterFileRelation& b = static_cast<TDetailedConsistencyRelationsEntry*>(Base)->dcr_data;
    switch (CVSortSettings.true_column_sort_nums[FSortStage]) {
        case dcr_relation: return CompareSingles(a.relation, b.relation);
        case dcr_matches: return CompareLongints(a.word_type_matches, b.word_type_matches);
        case dcr_file1_total: return CompareLongints(a.file1_Total, b.file1_Total);
        case dcr_file2_total: return CompareLongints(a.file2_total, b.file2_total);
        case dcr_file1_name: return Compare2Strings(a.file1_name, b.file1_name);
        case dcr_file2_name: return Compare2Strings(a.file2_name, b.file2_name);
        default: return 0;
    }
}

void TDetailedConsistencyRelationsList::Set1Sort(TSortLevel level, int16_t column) {
    TCVBaseLemmaMatchCapableList::Set1Sort(level, column);
    // Levels past third_sort keep only what the base class set and get no comparer from here.
    if (level > third_sort) return;
    // A negative column means the level keeps its stored sort number and only its comparer is
    // refreshed.
    const int32_t n = column >= 0 ? column : CVSortSettings.true_column_sort_nums[level];
    CVSortSettings.mainsorts[level] = ComparerOf(n);
}

void TDetailedConsistencyRelationsList::SetSortSettingsToDefault(bool reset) {
    TCVBaseLemmaMatchCapableList::SetSortSettingsToDefault(reset);
    // By default the strongest relations come first: main sort on relation, descending.
    Set1Sort(main_sort, dcr_relation);
    CVSortSettings.ascending_orders[main_sort] = false;
}

// A private sort always uses the comparer. Numbers and names get direct keys, and category or
// unknown numbers fall back to the comparer.
TSortKeyKind TDetailedConsistencyRelationsList::SortKeyKind(TSortLevel level) {
    if (CVSortSettings.SortIsPrivate[level]) return sk_comparer;
    switch (CVSortSettings.true_column_sort_nums[level]) {
        case dcr_relation:
        case dcr_matches:
        case dcr_file1_total:
        case dcr_file2_total: return sk_number;
        case dcr_file1_name:
        case dcr_file2_name: return sk_ordinal_text;
        default: return sk_comparer;
    }
}

// Only the key field that SortKeyKind announces is filled; category leaves the key untouched,
// because it sorts through the comparer.
void TDetailedConsistencyRelationsList::GetSortKey(TSortLevel level, TCVBaseListObject* row, TSortKey& key) {
    const TInterFileRelation& d = static_cast<TDetailedConsistencyRelationsEntry*>(row)->dcr_data;
    switch (CVSortSettings.true_column_sort_nums[level]) {
        case dcr_relation: key.number = d.relation; break;
        case dcr_matches: key.number = d.word_type_matches; break;
        case dcr_file1_total: key.number = d.file1_Total; break;
        case dcr_file2_total: key.number = d.file2_total; break;
        case dcr_file1_name: key.text = d.file1_name; break;
        case dcr_file2_name: key.text = d.file2_name; break;
        default: break;
    }
}

void TDetailedConsistencyRelationsList::SetBase(TCVBaseListObject* row, TSortLevel level) {
    const TInterFileRelation& d = static_cast<TDetailedConsistencyRelationsEntry*>(row)->dcr_data;
    // The first text's name is set whatever the level, so a string search has a base even beyond
    // third_sort or on a numeric column.
    base_compare_string = d.file1_name;
    if (level > third_sort) return;
    switch (CVSortSettings.true_column_sort_nums[level]) {
        case dcr_relation: base_compare_float = d.relation; break;
        case dcr_matches: base_compare_int = d.word_type_matches; break;
        case dcr_file1_total: base_compare_int = d.file1_Total; break;
        case dcr_file2_total: base_compare_int = d.file2_total; break;
        case dcr_file1_name: base_compare_string = d.file1_name; break;
        case dcr_file2_name: base_compare_string = d.file2_name; break;
        case dcr_category:
            // The category string is taken by the row's current index in the current sort column,
            // so it depends on the row's present position.
            base_compare_string = GetACategoryStringAndColour(IndexOf(row), true_current_sort_column);
            break;
        default: break;
    }
}

}  // namespace cv
