// The collocate list's cells, sort keys, display and word-cloud data: the
// first working set (word, node string, counts, positions), to be completed
// with percentages, lemma values, the association keys, custom sorting and
// the grid cell.
#include <algorithm>
#include <cmath>

#include "dadezidance/collocate_list.h"
#include "runtime/lists/Useful_Classes.h"

namespace cv {

namespace {

TCollocateEntry* CE(TCVBaseListObject* row) { return static_cast<TCollocateEntry*>(row); }

int32_t PositionFrequency(const TCollocateEntry* e, int32_t i) {
    const Tarray_of_colloc_freqs& f = e->data.main.freqs;
    return i >= 0 && static_cast<size_t>(i) < f.size() ? f[static_cast<size_t>(i)] : 0;
}

}  // namespace

void TCollocateList::PrepareSortLevels() { TCVBaseLemmaMatchCapableList::PrepareSortLevels(); }

int32_t TCollocateList::CompareReversedWord(const void* s) { return TCVBaseLemmaMatchCapableList::CompareReversedWord(s); }

// The alphabetical order is placed on the second sort level, leaving the main level as it was.
void TCollocateList::SetAlphabeticalMainSort() { Set1Sort(second_sort, colloc_sort_word); }

// Init sets the cloud to the total column, so sorting is needed only after another column is
// chosen.
bool TCollocateList::CloudDataNeedsSorting() { return cloudData.frequency_column != kTotalColumn; }

TWordCloudDatum TCollocateList::GetNextCloudDatum() { return TCVBaseLemmaMatchCapableList::GetNextCloudDatum(); }

// The level is not used; the column alone picks the key.
int32_t TCollocateList::HeaderColumnToSortNeeded(TSortLevel, int32_t column) {
    switch (column) {
        case kWordColumn: return colloc_sort_word;
        case kNodeColumn: return colloc_sort_node;
        case kTextsColumn: return colloc_sort_texts;
        case kTotalColumn: return colloc_sort_total;
        case kTotalLeftColumn: return colloc_sort_total_left;
        case kTotalRightColumn: return colloc_sort_total_right;
        default: break;
    }
    // Only columns 15 and up move Current_CollocFreqnum, e.g. column 17 sets it to 2, the third
    // position; other unlisted columns such as 0 or 3-10 keep the previous index and still return
    // the position key.
    if (column >= kFirstPositionColumn) CollocateSettings.Current_CollocFreqnum = column - kFirstPositionColumn;
    return colloc_sort_position;
}

void TCollocateList::DrawgridDataRec(int32_t col, int32_t& row, drawgrid_data_rec& rec, grid_alternatives grid_kind) {
    TCVBaseLemmaMatchCapableList::DrawgridDataRec(col, row, rec, grid_kind);
}

void TCollocateList::EnsureAlphabeticalAscendingSort() {
    // Alphabetical first, then the word key on the main level, then the direction toggled until it
    // ascends.
    SetSortAlphabetical(0, true);
    Set1Sort(main_sort, colloc_sort_word);
    ToggleMainSortAscendsUntilAscending();
}

int32_t TCollocateList::Find_PosWord(const void* word, bool case_sensitive, bool at_start, bool at_end,
                                     bool is_number, int32_t from_row) {
    return TCVBaseLemmaMatchCapableList::Find_PosWord(word, case_sensitive, at_start, at_end, is_number, from_row);
}

float TCollocateList::NumericalData(int32_t col, int32_t row) {
    const TCollocateEntry* e = Entry(row);
    const TCollocateEntryRecToAug2010& m = e->data.main;
    switch (col) {
        // Column 0 is the 1-based row number: row 0 shows 1.
        case 0: return static_cast<float>(row + 1);
        case kTextsColumn: return static_cast<float>(m.n_texts);
        case kTotalColumn: return static_cast<float>(m.total);
        case kTotalLeftColumn: return static_cast<float>(m.total_left);
        case kTotalRightColumn: return static_cast<float>(m.total_right);
        default: break;
    }
    // Columns 3-9 map to measures 0-6, so column 5 reads association_values[2].
    if (col >= kFirstAssociationColumn && col <= kLastAssociationColumn)
        return e->data.further_data.association_values[static_cast<size_t>(col - kFirstAssociationColumn)];
    // A position column past the row's array falls through to the default below.
    if (col >= kFirstPositionColumn && static_cast<size_t>(col - kFirstPositionColumn) < m.freqs.size())
        return static_cast<float>(m.freqs[static_cast<size_t>(col - kFirstPositionColumn)]);
    // Every other column, such as the set column 10 or a computed column, gives 1.
    return 1.0f;
}

void TCollocateList::Set1Sort(TSortLevel level, int16_t key) {
    // The base runs first; only levels up to third_sort get a comparer from this list.
    TCVBaseLemmaMatchCapableList::Set1Sort(level, key);
    if (level > third_sort) return;
    // A negative key takes the level's sort number from true_column_sort_nums instead.
    const int32_t n = key >= 0 ? key : CVSortSettings.true_column_sort_nums[level];
    TCVBaseListSortCompare c = nullptr;
    switch (n) {
        case colloc_sort_word: c = static_cast<TCVBaseListSortCompare>(&TCollocateList::CompareWords); break;
        case colloc_sort_node: c = static_cast<TCVBaseListSortCompare>(&TCollocateList::CompareNodeWord); break;
        case colloc_sort_texts: c = static_cast<TCVBaseListSortCompare>(&TCollocateList::CompareNTexts); break;
        case colloc_sort_total: c = static_cast<TCVBaseListSortCompare>(&TCollocateList::CompareTotal); break;
        case colloc_sort_total_left: c = static_cast<TCVBaseListSortCompare>(&TCollocateList::CompareTotalLeft); break;
        case colloc_sort_total_right:
            c = static_cast<TCVBaseListSortCompare>(&TCollocateList::CompareTotalRight);
            break;
        case colloc_sort_position:
            c = static_cast<TCVBaseListSortCompare>(&TCollocateList::ComparePositionFrequency);
            break;
        // Keys without a case here, such as capital, association, set, custom, reversed and word
        // length, leave the level's comparer null.
        default: break;
    }
    CVSortSettings.mainsorts[level] = c;
    // The alphabetical flag is only ever set here, never cleared.
    if (n == colloc_sort_word) CVSortSettings.main_sort_is_alphabetical = true;
}

void TCollocateList::SetBase(TCVBaseListObject* row, TSortLevel level) {
    TCollocateEntry* e = CE(row);
    // Only the row's word string is kept as the base pointer; the level plays no part.
    base_compare_pointer = e->data.main.w;
    (void)level;
}

void TCollocateList::SetSortSettingsToDefault(bool reset) {
    TCVBaseLemmaMatchCapableList::SetSortSettingsToDefault(reset);
    Set1Sort(main_sort, colloc_sort_word);
    // The default is the word key on the main level, ascending.
    CVSortSettings.ascending_orders[main_sort] = true;
}

float TCollocateList::LemmaFrequencies(int32_t col, int32_t row) { return NumericalData(col, row); }

int32_t TCollocateList::ColToSpan(int32_t col, int32_t row, bool isPositionColumn) {
    const TCollocateEntry* e = Entry(row);
    const int32_t i = col - kFirstPositionColumn;
    if (isPositionColumn && i >= 0 && static_cast<size_t>(i) < e->data.main.freqs.size())
        return CollocateSettings.setting_of_spans.leftmost + i;
    // Any other column, or a position past the row's array, returns span_R51 + 1.
    return span_R51 + 1;
}

void TCollocateList::CompleteResort(uint32_t locale, int32_t start, int32_t finish) {
    // The locale is set before sorting so the comparisons of the whole range use it.
    SetLCID(locale);
    DoASort(-1, start, finish, false);
}

int32_t TCollocateList::CompareWords(TCVBaseListObject* Item, TCVBaseListObject* Base) {
    // A null word string compares as the empty string through this one-character zero buffer.
    static const char16_t none[1] = {0};
    const void* a = CE(Item)->data.main.w;
    const void* b = CE(Base)->data.main.w;
    return comparefunct(fLCID, a ? a : none, b ? b : none);
}

int32_t TCollocateList::CompareCapital(TCVBaseListObject* Item, TCVBaseListObject* Base) {
    // Rows compare by whether their word starts with a capital, as numbers.
    return CompareLongints(FirstLetterIsUpper(CE(Item)->data.main.w), FirstLetterIsUpper(CE(Base)->data.main.w));
}

int32_t TCollocateList::CompareNodeWord(TCVBaseListObject* Item, TCVBaseListObject* Base) {
    return Compare2Strings(CE(Item)->data.main.node_search_word, CE(Base)->data.main.node_search_word);
}

// Treats every pair of rows as equal.
int32_t TCollocateList::CompareAssociation(TCVBaseListObject*, TCVBaseListObject*) { return 0; }

int32_t TCollocateList::CompareNTexts(TCVBaseListObject* Item, TCVBaseListObject* Base) {
    return CompareLongints(CE(Item)->data.main.n_texts, CE(Base)->data.main.n_texts);
}

int32_t TCollocateList::CompareTotal(TCVBaseListObject* Item, TCVBaseListObject* Base) {
    return CompareLongints(CE(Item)->data.main.total, CE(Base)->data.main.total);
}

int32_t TCollocateList::CompareTotalLeft(TCVBaseListObject* Item, TCVBaseListObject* Base) {
    return CompareLongints(CE(Item)->data.main.total_left, CE(Base)->data.main.total_left);
}

int32_t TCollocateList::CompareTotalRight(TCVBaseListObject* Item, TCVBaseListObject* Base) {
    return CompareLongints(CE(Item)->data.main.total_right, CE(Base)->data.main.total_right);
}

int32_t TCollocateList::ComparePositionFrequency(TCVBaseListObject* Item, TCVBaseListObject* Base) {
    // The position index is the one HeaderColumnToSortNeeded last stored; a row whose array is too
    // short compares as 0 there.
    const int32_t i = CollocateSettings.Current_CollocFreqnum;
    return CompareLongints(PositionFrequency(CE(Item), i), PositionFrequency(CE(Base), i));
}

// Orders the same way as the word key.
int32_t TCollocateList::CompareCustom(TCVBaseListObject* Item, TCVBaseListObject* Base) {
    return CompareWords(Item, Base);
}

// Orders the same way as the word key.
int32_t TCollocateList::CompareReversed(TCVBaseListObject* Item, TCVBaseListObject* Base) {
    return CompareWords(Item, Base);
}

}  // namespace cv
