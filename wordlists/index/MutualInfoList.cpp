// The relationship list: rows, sort keys, numerical data and cells.
#include "wordlists/index/MutualInfoList.h"

#include <utility>

#include "corpus/input/corv_minimal_progress.h"
#include "runtime/lists/Useful_Classes.h"
#include "suite/runtimepack2/Base_headingsu.h"
#include "wordlists/lists/CVWordList.h"
#include "wordlists/lists/ListRows.h"

namespace cv {

namespace {

// Lists longer than this many rows show a progress message while they are re-sorted.
constexpr int32_t kProgressRows = 2048;

TMutualInfoEntry* MI(TCVBaseListObject* row) { return static_cast<TMutualInfoEntry*>(row); }

// Numeric keys are 1 to 13 except key 2 (word 2): f1, f2, texts, gap, joint and the seven scores.
bool IsNumericKey(int32_t key) { return key >= TMutualInfoList::mi_f1 && key <= TMutualInfoList::mi_log_ratio && key != TMutualInfoList::mi_word2; }

}  // namespace

TMutualInfoList::TMutualInfoList(TCVBaseHolder* holder, list_type type, int32_t signature, uint32_t a_LCID,
                                 uint16_t code_page, const TMutual_info_settings32& settings,
                                 std::u16string source_index_filename, TCVBaseListObjectClass entry_class,
                                 TIndexHandler* handler)
    : TCVBaseLemmaMatchCapableList(holder, entry_class, signature, false, code_page, a_LCID, type, grid_relations),
      TheIndexHandler(handler),
      fSourceIndexFilename(std::move(source_index_filename)),
      fSettings(settings) {
    // Grid numbers come from NumericalData. SetCompareFunct(0) makes the word searches compare
    // word 1 until it is called again.
    fOnNumericalData = [this](int32_t col, int32_t row) { return NumericalData(col, row); };
    SetCompareFunct(0);
}

TMutualInfoList::~TMutualInfoList() = default;

// ---------------------------------------------------------------------------
// Rows

int32_t TMutualInfoList::AddPair(const TMutualInfo_recFeb2016& d, std::u16string_view word1,
                                 std::u16string_view word2) {
    // The entry class builds the row in the list's mode. Only the stored counts and scores and w1,
    // w2 come from d, and the words become the row's own new strings.
    auto* row = static_cast<TMutualInfoEntry*>(fEntriesClass(this, fOperatingInUnicode));
    row->data.stored() = d.stored();
    row->data.w1 = d.w1;
    row->data.w2 = d.w2;
    row->data.p1 = row->NewEntryString(word1);
    row->data.p2 = row->NewEntryString(word2);
    return Add(row);
}

void TMutualInfoList::Remove(int32_t index) {
    // DeleteRowAt runs while the row is still at index, then the base class takes it out of the
    // list.
    DeleteRowAt(*this, index);
    TCVBaseLemmaMatchCapableList::Remove(index);
}

void TMutualInfoList::Clear() { ClearButNotGridHeadings(); }

void TMutualInfoList::MIData(int32_t row, TMutualInfo_recFeb2016& rec) const { rec = Entry(row)->data; }

// ---------------------------------------------------------------------------
// Columns and sort keys

int32_t TMutualInfoList::TrueColumnToMISort(int32_t column) {
    // High bits are masked off: column 130 becomes 2, giving key 1 (f1). Column 0, or 16 and
    // above, maps to word 1.
    column &= 127;
    return column >= 1 && column <= kSetColumn ? column - 1 : mi_word1;
}

double TMutualInfoList::KeyValue(const TMutualInfo_recFeb2016& d, int32_t key) {
    switch (key) {
        case mi_f1: return d.f1;
        case mi_f2: return d.f2;
        case mi_texts: return d.n_files;
        case mi_gap: return d.commonest_gap_size;
        case mi_joint: return d.joint;
        default: break;
    }
    // Scores are stored in a different order. Key 8 (Z) gives index 1 into kMIScoreOfKey, which
    // selects the stored MI_Z slot.
    if (key >= mi_MI && key <= mi_log_ratio) return d.scores[kMIScoreOfKey[static_cast<size_t>(key - mi_MI)]];
    return 0;
}

int32_t TMutualInfoList::HeaderColumnToSortNeeded(TSortLevel, int32_t column) { return TrueColumnToMISort(column); }

int32_t TMutualInfoList::CompareRows(TCVBaseListObject* Item, TCVBaseListObject* Base) {
    const TMutualInfo_recFeb2016& a = MI(Item)->data;
    const TMutualInfo_recFeb2016& b = MI(Base)->data;
    const int32_t key = CVSortSettings.true_column_sort_nums[FSortStage];
    switch (key) {
        // Missing words compare as empty strings, using the list's comparison function and locale.
        case mi_word1: return comparefunct(fLCID, OrEmptyString(a.p1), OrEmptyString(b.p1));
        case mi_word2: return comparefunct(fLCID, OrEmptyString(a.p2), OrEmptyString(b.p2));
        default: break;
    }
    const double x = KeyValue(a, key);
    const double y = KeyValue(b, key);
    // Gives -1, 0 or 1 without subtracting doubles; a NaN on either side compares as 0.
    return (x > y) - (x < y);
}

void TMutualInfoList::Set1Sort(TSortLevel level, int16_t column) {
    TCVBaseLemmaMatchCapableList::Set1Sort(level, column);
    // Levels after the third keep only the inherited setup.
    if (level > third_sort) return;
    // A negative column keeps the key already stored for this level.
    const int32_t key = column >= 0 ? column : CVSortSettings.true_column_sort_nums[level];
    // The set column sorts by category text, keys 0 to 13 sort through CompareRows, and any other
    // key gets no comparer.
    if (key == mi_set)
        CVSortSettings.mainsorts[level] = &TCVBaseDataClass::CompareCategoryString;
    else if (key >= mi_word1 && key < mi_set)
        CVSortSettings.mainsorts[level] = static_cast<TCVBaseListSortCompare>(&TMutualInfoList::CompareRows);
    else
        CVSortSettings.mainsorts[level] = nullptr;
}

void TMutualInfoList::SetBase(TCVBaseListObject* row, TSortLevel level) {
    const TMutualInfo_recFeb2016& d = MI(row)->data;
    // Word 1 is the default base; word 2 and f2 switch it to word 2.
    base_compare_pointer = d.p1;
    if (level > third_sort) return;
    const int32_t key = CVSortSettings.true_column_sort_nums[level];
    if (key == mi_word2 || key == mi_f2) base_compare_pointer = d.p2;
    // f1 and keys 3 to 6 (f2, texts, gap, joint) are truncated to an int base; the scores become a
    // float base.
    if (key == mi_f1 || (key >= mi_f2 && key <= mi_joint)) base_compare_int = static_cast<int32_t>(KeyValue(d, key));
    if (key >= mi_MI && key <= mi_log_ratio) base_compare_float = static_cast<float>(KeyValue(d, key));
    // The set key's base is the row's category string in the current sort column.
    if (key == mi_set) base_compare_string = GetACategoryStringAndColour(IndexOf(row), true_current_sort_column);
}

TSortKeyKind TMutualInfoList::SortKeyKind(TSortLevel level) {
    // A private sort always goes through the comparer.
    if (CVSortSettings.SortIsPrivate[level]) return sk_comparer;
    const int32_t key = CVSortSettings.true_column_sort_nums[level];
    if (IsNumericKey(key)) return sk_number;
    // The UTF-16 comparison is the collation the keyed sort applies.
    if ((key == mi_word1 || key == mi_word2) && fOperatingInUnicode) return sk_collated_text;
    return sk_comparer;
}

void TMutualInfoList::GetSortKey(TSortLevel level, TCVBaseListObject* row, TSortKey& key) {
    const TMutualInfoEntry* e = MI(row);
    const int32_t k = CVSortSettings.true_column_sort_nums[level];
    // Word keys give the row's word text; every other key gives KeyValue, which is 0 for keys that
    // are not numeric.
    if (k == mi_word1)
        key.text = e->EntryStringText(e->data.p1);
    else if (k == mi_word2)
        key.text = e->EntryStringText(e->data.p2);
    else
        key.number = KeyValue(e->data, k);
}

void TMutualInfoList::SetSortSettingsToDefault(bool reset) {
    // Only the main level is forced ascending; the second and third levels keep the direction the
    // inherited step set.
    TCVBaseLemmaMatchCapableList::SetSortSettingsToDefault(reset);
    Set1Sort(main_sort, mi_word1);
    CVSortSettings.ascending_orders[main_sort] = true;
    Set1Sort(second_sort, mi_MI);
    Set1Sort(third_sort, mi_texts);
}

void TMutualInfoList::SetThreeSorts(int32_t, int16_t key0, int16_t key1, int16_t key2) {
    Set1Sort(main_sort, key0);
    Set1Sort(second_sort, key1);
    Set1Sort(third_sort, key2);
}

void TMutualInfoList::DefaultSortAndSort() {
    SetThreeSorts(0, mi_word1, mi_MI, mi_texts);
    // Column -1 with rows 0 to fCount - 1 sorts the whole list on the three levels just set.
    DoASort(-1, 0, fCount - 1, false);
}

void TMutualInfoList::CompleteResort(uint32_t locale, int32_t column, int32_t first, int32_t last,
                                     bool record_undo) {
    SetLCID(locale);
    // The message appears only for lists of over 2048 rows with a visible progress display; the
    // bars are cleared whenever a progress display exists.
    const bool report = fCount > kProgressRows && GlobalProgress && !GlobalProgress->Hidden;
    if (report) GlobalProgress->ProgressLongMessage(u"sort (" + ProgressLanguageName() + u")");
    DoASort(column, first, last, record_undo);
    if (GlobalProgress) GlobalProgress->ClearBarsOnly();
}

// ---------------------------------------------------------------------------
// Word searches

void TMutualInfoList::SetCompareFunct(int32_t which) {
    // Any value other than 1 selects word 1.
    CompareWordsFunct = which == 1 ? static_cast<TCVBaseListWordCompare>(&TMutualInfoList::CompareWord2WithBase)
                                   : static_cast<TCVBaseListWordCompare>(&TMutualInfoList::CompareWord1WithBase);
}

int32_t TMutualInfoList::CompareWord1WithBase(TCVBaseListObject* Item) {
    return comparefunct(fLCID, OrEmptyString(MI(Item)->data.p1), OrEmptyString(base_compare_pointer));
}

int32_t TMutualInfoList::CompareWord2WithBase(TCVBaseListObject* Item) {
    return comparefunct(fLCID, OrEmptyString(MI(Item)->data.p2), OrEmptyString(base_compare_pointer));
}

// ---------------------------------------------------------------------------
// Numerical data and cells

float TMutualInfoList::NumericalData(int32_t col, int32_t row) {
    // The row is fetched before the column is checked, so a row outside the list fails for every
    // column.
    const TMutualInfo_recFeb2016& d = Entry(row)->data;
    // Column 0 shows the row number counted from 1: row 4 gives 5.
    if (col == 0) return static_cast<float>(row + 1);
    if (col > kSetColumn) {
        const auto standard = static_cast<int32_t>(StandardHeadingTable(fList_type).size());
        // Computed columns are indexed past the standard headings: with 16 standard headings,
        // column 16 reads parsed value 0.
        return static_cast<float>(GetParsedValue(col - standard, row));
    }
    const int32_t key = TrueColumnToMISort(col);
    // Word columns and the set column (key 14, not numeric) give 1.0.
    return col > 0 && IsNumericKey(key) ? static_cast<float>(KeyValue(d, key)) : 1.0f;
}

void TMutualInfoList::DrawgridDataRec(int32_t col, int32_t& row, drawgrid_data_rec& rec, grid_alternatives grid_kind) {
    TCVBaseLemmaMatchCapableList::DrawgridDataRec(col, row, rec, grid_kind);
    // The inherited step fills the cell first, then the two-word filler fills it, with 15 as the
    // set column.
    FillTwoWordListCell(*this, col, row, rec, kSetColumn);
}

}  // namespace cv
