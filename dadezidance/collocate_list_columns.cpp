// The collocate list's cells, sort keys, display and word-cloud data.
#include <algorithm>
#include <cmath>

#include "dadezidance/collocate_list.h"
#include "corpus/input/corv_minimal_progress.h"
#include "dadezidance/kwicker_base_holder.h"
#include "runtime/lists/Useful_Classes.h"
#include "runtime/strings/WinGenOk.h"
#include "runtime/strings/my_string_functions_sortorder.h"
#include "suite/runtimepack2/Base_headingsu.h"
#include "suite/runtimepack2/Corv_error_dlgs_1.h"
#include "suite/tokenpool/TOKENPOOL7.h"
#include "suite/tokenpool/TOKENPOOL7_colours.h"
#include "wordlists/lists/CVWordList.h"

namespace cv {

namespace {

using CL = TCollocateList;

TCollocateEntry* CE(TCVBaseListObject* row) { return static_cast<TCollocateEntry*>(row); }

// The value at i of a frequency array; 0 outside it.
int32_t FrequencyAt(const Tarray_of_colloc_freqs& f, int32_t i) {
    return i >= 0 && static_cast<size_t>(i) < f.size() ? f[static_cast<size_t>(i)] : 0;
}

bool IsAssociationKey(int32_t key) { return key >= CL::colloc_sort_first_association && key < CL::colloc_sort_set; }

// The keys whose comparer orders by a number (KeyValue).
bool IsNumericKey(int32_t key) {
    return key == CL::colloc_sort_capital || IsAssociationKey(key) ||
           (key >= CL::colloc_sort_texts && key <= CL::colloc_sort_position) || key == CL::colloc_sort_word_length;
}

// value as a share of base (raw when base is 0).
float ShareOf(int32_t value, int32_t base) {
    return base == 0 ? static_cast<float>(value) : static_cast<float>(value) * 100.0f / static_cast<float>(base);
}

}  // namespace

// ---------------------------------------------------------------------------
// Cells

int32_t TCollocateList::PositionColumnCount() {
    const Tdouble_colloc_span_type s = CollocSpan(Settings().colloc_horizons);
    return std::max(1, s.rightmost - s.leftmost + 1);
}

TCollocateEntry& TCollocateList::CheckedEntry(int32_t row) const {
    TCollocateEntry* e = Entry(row);
    if (!e) throw EAssertionFailed(u"no collocate row " + IntToStr(row));
    return *e;
}

float TCollocateList::NumericalData(int32_t col, int32_t row) {
    return CellValue(col, row, false);
}

float TCollocateList::LemmaFrequencies(int32_t col, int32_t row) { return CellValue(col, row, true); }

float TCollocateList::CellValue(int32_t col, int32_t row, bool lemma) {
    TCollocateSettings& cs = CollocateSettings;
    cs.setting_of_showing_percentage = false;
    cs.current_most_frequent = false;
    const TCollocateEntryRec32& d = CheckedEntry(row).data;
    const TCollocateEntryRecToAug2010& m = d.main;
    const TCollocateLemmaData& l = d.lemma_data;
    if (col == 0) return static_cast<float>(row + 1);
    if (col >= kFirstAssociationColumn && col <= kLastAssociationColumn)
        return d.further_data.association_values[static_cast<size_t>(col - kFirstAssociationColumn)];
    const int32_t positions = PositionColumnCount();
    if (col > kSetColumn && col < kFirstPositionColumn + positions) {
        const bool percent = !lemma && static_cast<bool>(Settings().show_percents_not_raw_numbers);
        if (!lemma) cs.setting_of_showing_percentage = percent;
        const int32_t lines = DadezidanceLineCount();
        int32_t value = 0;
        switch (col) {
            case kTextsColumn:
                value = lemma ? l.lemma_n_texts : m.n_texts;
                return percent ? ShareOf(value, TextsWithHitsCount()) : static_cast<float>(value);
            case kTotalColumn: value = lemma ? l.lemma_total : m.total; break;
            case kTotalLeftColumn: value = lemma ? l.lemma_total_left : m.total_left; break;
            case kTotalRightColumn: value = lemma ? l.lemma_total_right : m.total_right; break;
            default: {
                const int32_t i = col - kFirstPositionColumn;
                const Tarray_of_colloc_freqs& f = lemma ? l.lemma_freqs : m.freqs;
                if (static_cast<size_t>(i) >= f.size()) {
                    // Beyond the row's own positions: its lemma positions, else nothing.
                    if (lemma || static_cast<size_t>(i) >= l.lemma_freqs.size()) return 1.0f;
                    return static_cast<float>(l.lemma_freqs[static_cast<size_t>(i)]);
                }
                value = f[static_cast<size_t>(i)];
                cs.current_most_frequent = value == (lemma ? l.lemma_most_frequent : m.most_frequent);
                break;
            }
        }
        return percent ? ShareOf(value, lines) : static_cast<float>(value);
    }
    if (col >= kFirstPositionColumn + positions) {
        const auto standard = static_cast<int32_t>(StandardHeadingTable(fList_type).size());
        return static_cast<float>(GetParsedValue(col - standard - positions, row));
    }
    return 1.0f;
}

int32_t TCollocateList::ColToSpan(int32_t col, int32_t row, bool isPositionColumn) {
    const int32_t i = col - kFirstPositionColumn;
    if (isPositionColumn && i >= 0 && static_cast<size_t>(i) < CheckedEntry(row).data.main.freqs.size())
        return CollocateSettings.setting_of_spans.leftmost + i;
    return span_R51 + 1;
}

std::u16string TCollocateList::NodeCellText(int32_t row) {
    const TCollocateEntryRec32& d = CheckedEntry(row).data;
    if (d.main.searchw_number == kCollocLemmaAtCentre) return {};
    if (d.main.searchw_number >= 0 && !static_cast<bool>(d.further_data.is_lemmatised_collocate))
        return Lowercase(fLCID, d.main.node_search_word);
    std::u16string text = u"(";
    const int32_t n = fHolder && fHolder->fSWs ? fHolder->fSWs->Count() : 0;
    for (int32_t i = 0; i < n; ++i) {
        if (i > 0) text += u'/';
        text += Lowercase(fLCID, fHolder->SearchWord(i));
    }
    return text + u')';
}

void TCollocateList::DrawgridDataRec(int32_t col, int32_t& row, drawgrid_data_rec& rec, grid_alternatives grid_kind) {
    TCVBaseLemmaMatchCapableList::DrawgridDataRec(col, row, rec, grid_kind);
    if (!rec.DataOK || rec.IsEdgeData || row >= fCount) return;
    const TGrid_head32& h = rec.GridHeading;
    if (h.numerical) {
        SetDDT_Type(rec);
        rec.n = rec.hasjoined ? LemmaFrequencies(col, row) : NumericalData(col, row);
        rec.ShowAsPercent = CollocateSettings.setting_of_showing_percentage;
        if (h.percent_data && GetShouldColourPercentages())
            rec.GridHeading.show_as_percent_colour = GetAPercentageColour(static_cast<int32_t>(std::nearbyint(rec.n)));
        return;
    }
    rec.data_type = ddt_string;
    if (col == kWordColumn) {
        textsett_rec32 settings;
        GetTextSettings(settings);
        FormatDrawGridDataRecPrefixEtcForTagTreatment(rec, row, static_cast<int32_t>(settings.tag_treatment_displaying));
        if (static_cast<bool>(Entry(row)->data.further_data.is_lemmatised_collocate)) rec.hasjoined = true;
    } else if (col == kNodeColumn) {
        rec.base_str = NodeCellText(row);
    } else if (IsASetColumnColumn(col)) {
        rec.base_str = GetACategoryString(row, col);
    }
}

// ---------------------------------------------------------------------------
// Word cloud

bool TCollocateList::CloudDataNeedsSorting() { return cloudData.frequency_column != kTotalColumn; }

TWordCloudDatum TCollocateList::GetNextCloudDatum() {
    TWordCloudDatum datum;
    const int32_t row = cloudData.nextWordCloudNum;
    if (row >= 0 && row < fCount) {
        const TCollocateEntry& e = CheckedEntry(row);
        const TCollocateEntryRecToAug2010& m = e.data.main;
        const int32_t col = cloudData.frequency_column;
        datum.word = e.EntryStringText(m.w);
        switch (col) {
            case kTotalColumn: datum.value = m.total; break;
            case kTotalLeftColumn: datum.value = m.total_left; break;
            case kTotalRightColumn: datum.value = m.total_right; break;
            default: {
                const float v = NumericalData(col, row);
                const float scale = col == kFirstAssociationColumn ? 100.0f
                                    : col > kFirstAssociationColumn && col <= kLastAssociationColumn ? 40.0f
                                                                                                      : 1.0f;
                datum.value = static_cast<int32_t>(std::nearbyint(v * scale));
                break;
            }
        }
        datum.number = row + 1;
    }
    ++cloudData.nextWordCloudNum;
    return datum;
}

// ---------------------------------------------------------------------------
// Sort keys

bool TCollocateList::AssociationComputed() const {
    return CollocateSettings.saved_relationships_computed || (fHolder && fHolder->work_done.Association_computed);
}

int32_t TCollocateList::HeaderColumnToSortNeeded(TSortLevel level, int32_t column) {
    if (column == kWordColumn) {
        switch (AlphabeticalSort) {
            case sort_case_sensitively: return colloc_sort_capital;
            case sort_reverse_word: return colloc_sort_reversed;
            case sort_word_length: return colloc_sort_word_length;
            default: return colloc_sort_word;
        }
    }
    if (column == kNodeColumn) return colloc_sort_node;
    if (column >= kFirstAssociationColumn && column <= kLastAssociationColumn) {
        if (AssociationComputed()) return column;
        CollocateAssociationNotComputed(0);
        return TCVBaseLemmaMatchCapableList::HeaderColumnToSortNeeded(level, column);
    }
    if (column == kSetColumn || IsASetColumnColumn(column)) {
        true_current_sort_column = column;
        return colloc_sort_set;
    }
    if (column >= kTextsColumn && column <= kTotalRightColumn) return column;
    CollocateSettings.Current_CollocFreqnum = column - kFirstPositionColumn;
    return colloc_sort_position;
}

double TCollocateList::KeyValue(TCollocateEntry& e, int32_t key) {
    const TCollocateEntryRecToAug2010& m = e.data.main;
    const TCollocateLemmaData& l = e.data.lemma_data;
    const bool lemma = static_cast<bool>(Settings().there_are_lemmatised_collocs) && l.lemma_total >= 1;
    switch (key) {
        case colloc_sort_capital: return FirstLetterIsUpper(m.w) ? 1 : 0;
        case colloc_sort_texts: return lemma ? l.lemma_n_texts : m.n_texts;
        case colloc_sort_total: return lemma ? l.lemma_total : m.total;
        case colloc_sort_total_left: return lemma ? l.lemma_total_left : m.total_left;
        case colloc_sort_total_right: return lemma ? l.lemma_total_right : m.total_right;
        case colloc_sort_position:
            return FrequencyAt(lemma ? l.lemma_freqs : m.freqs, CollocateSettings.Current_CollocFreqnum);
        case colloc_sort_word_length: return e.WordLength(fOperatingInUnicode);
        default: break;
    }
    if (IsAssociationKey(key))
        return e.data.further_data.association_values[static_cast<size_t>(key - colloc_sort_first_association)];
    return 0;
}

std::u16string TCollocateList::CustomForm(const TCollocateEntry& e) const {
    const std::u16string word = e.EntryStringText(e.data.main.w);
    return CustomSortStringList ? NormalisedLineForCustomSort(word, *CustomSortStringList) : word;
}

int32_t TCollocateList::CompareKeyValues(TCVBaseListObject* Item, TCVBaseListObject* Base) {
    const int32_t key = CVSortSettings.true_column_sort_nums[FSortStage];
    const double a = KeyValue(*CE(Item), key);
    const double b = KeyValue(*CE(Base), key);
    return (a > b) - (a < b);
}

void TCollocateList::Set1Sort(TSortLevel level, int16_t key) {
    TCVBaseLemmaMatchCapableList::Set1Sort(level, key);
    if (level > third_sort) return;
    const int32_t n = key >= 0 ? key : CVSortSettings.true_column_sort_nums[level];
    TCVBaseListSortCompare c = nullptr;
    if (IsNumericKey(n)) {
        c = static_cast<TCVBaseListSortCompare>(&TCollocateList::CompareKeyValues);
    } else {
        switch (n) {
            case colloc_sort_word: c = static_cast<TCVBaseListSortCompare>(&TCollocateList::CompareWords); break;
            case colloc_sort_node: c = static_cast<TCVBaseListSortCompare>(&TCollocateList::CompareNodeWord); break;
            case colloc_sort_set: c = &TCVBaseDataClass::CompareCategoryString; break;
            case colloc_sort_custom: c = static_cast<TCVBaseListSortCompare>(&TCollocateList::CompareCustom); break;
            case colloc_sort_reversed:
                c = static_cast<TCVBaseListSortCompare>(&TCollocateList::CompareReversed);
                break;
            default: break;
        }
    }
    CVSortSettings.mainsorts[level] = c;
    if (level == main_sort && (n == colloc_sort_word || n == colloc_sort_custom))
        CVSortSettings.main_sort_is_alphabetical = true;
}

void TCollocateList::PrepareSortLevels() {
    TCVBaseLemmaMatchCapableList::PrepareSortLevels();
    if (!CustomSortStringList || CustomSortStringList->Count() == 0) return;
    for (int32_t level = main_sort; level <= third_sort; ++level)
        if (CVSortSettings.true_column_sort_nums[level] == colloc_sort_word) {
            CVSortSettings.true_column_sort_nums[level] = colloc_sort_custom;
            CVSortSettings.mainsorts[level] = static_cast<TCVBaseListSortCompare>(&TCollocateList::CompareCustom);
        }
}

TSortKeyKind TCollocateList::SortKeyKind(TSortLevel level) {
    if (CVSortSettings.SortIsPrivate[level]) return sk_comparer;
    const int32_t key = CVSortSettings.true_column_sort_nums[level];
    if (IsNumericKey(key)) return sk_number;
    if (key == colloc_sort_node) return sk_ordinal_text;
    // The collated key orders as the UTF-16 comparison does; typed searches
    // reverse the word comparer, so they keep it.
    if ((key == colloc_sort_word || key == colloc_sort_reversed) && fOperatingInUnicode && !typed_search)
        return sk_collated_text;
    return sk_comparer;
}

void TCollocateList::GetSortKey(TSortLevel level, TCVBaseListObject* row, TSortKey& key) {
    TCollocateEntry& e = *CE(row);
    const int32_t k = CVSortSettings.true_column_sort_nums[level];
    if (IsNumericKey(k)) {
        key.number = KeyValue(e, k);
        return;
    }
    switch (k) {
        case colloc_sort_node: key.text = e.data.main.node_search_word; break;
        case colloc_sort_word: key.text = e.EntryStringText(e.data.main.w); break;
        case colloc_sort_reversed:
            key.text = e.EntryStringText(e.data.main.w);
            std::reverse(key.text.begin(), key.text.end());
            break;
        default: break;
    }
}

void TCollocateList::SetBase(TCVBaseListObject* row, TSortLevel level) {
    TCollocateEntry& e = *CE(row);
    base_compare_pointer = e.data.main.w;
    if (level > third_sort) return;
    const int32_t key = CVSortSettings.true_column_sort_nums[level];
    if (IsAssociationKey(key)) {
        base_compare_float = static_cast<float>(KeyValue(e, key));
    } else if (IsNumericKey(key)) {
        base_compare_int = static_cast<int32_t>(KeyValue(e, key));
        if (key == colloc_sort_word_length) base_compare_wordlength = base_compare_int;
    } else if (key == colloc_sort_node) {
        base_compare_string = e.data.main.node_search_word;
    } else if (key == colloc_sort_custom) {
        base_compare_string = CustomForm(e);
    } else if (key == colloc_sort_reversed) {
        SetReversedBaseWord(e.data.main.w);
    } else if (key == colloc_sort_set) {
        base_compare_string = GetACategoryStringAndColour(IndexOf(row), true_current_sort_column);
    }
}

void TCollocateList::SetSortSettingsToDefault(bool reset) {
    TCVBaseLemmaMatchCapableList::SetSortSettingsToDefault(reset);
    Set1Sort(main_sort, colloc_sort_word);
    CVSortSettings.ascending_orders[main_sort] = true;
}

void TCollocateList::SetAlphabeticalMainSort() { Set1Sort(second_sort, colloc_sort_word); }

void TCollocateList::EnsureAlphabeticalAscendingSort() {
    SetSortAlphabetical(0, true);
    Set1Sort(main_sort, colloc_sort_word);
    ToggleMainSortAscendsUntilAscending();
}

void TCollocateList::CompleteResort(uint32_t locale, int32_t start, int32_t finish) {
    SetLCID(locale);
    DoASort(-1, start, finish, false);
    if (GlobalProgress) GlobalProgress->ClearBarsOnly();
}

int32_t TCollocateList::CompareReversedWord(const void* s) { return TCVBaseLemmaMatchCapableList::CompareReversedWord(s); }

int32_t TCollocateList::Find_PosWord(const void* word, bool case_sensitive, bool at_start, bool at_end,
                                     bool is_number, int32_t from_row) {
    FindWordPosFunct = &TCVBaseDataClass::DefaultFindWordPos;
    return TCVBaseLemmaMatchCapableList::Find_PosWord(word, case_sensitive, at_start, at_end, is_number, from_row);
}

// ---------------------------------------------------------------------------
// Comparers

int32_t TCollocateList::CompareWords(TCVBaseListObject* Item, TCVBaseListObject* Base) {
    const int32_t r = comparefunct(fLCID, OrEmptyString(CE(Item)->data.main.w), OrEmptyString(CE(Base)->data.main.w));
    return typed_search && !CVSortSettings.ascending_orders[main_sort] ? -r : r;
}

int32_t TCollocateList::CompareNodeWord(TCVBaseListObject* Item, TCVBaseListObject* Base) {
    return Compare2Strings(CE(Item)->data.main.node_search_word, CE(Base)->data.main.node_search_word);
}

int32_t TCollocateList::CompareCustom(TCVBaseListObject* Item, TCVBaseListObject* Base) {
    const std::u16string a = CustomForm(*CE(Item));
    const std::u16string b = CustomForm(*CE(Base));
    return CustomCompareFunct ? CustomCompareFunct(a, b) : Compare2Strings(a, b);
}

int32_t TCollocateList::CompareReversed(TCVBaseListObject* Item, TCVBaseListObject* Base) {
    SetReversedBaseWord(OrEmptyString(CE(Base)->data.main.w));
    return CompareReversedWord(OrEmptyString(CE(Item)->data.main.w));
}

}  // namespace cv
