// The detailed consistency list and its row: numerical data, cells, sorting.
#include "wordlists/lists/DetailedConsistency.h"

#include <algorithm>
#include <cmath>

#include "corpus/input/corv_minimal_progress.h"
#include "corpus/results/GridHeadingsU.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/StringLists.h"
#include "runtime/lists/Useful_Classes.h"
#include "runtime/strings/my_string_functions_sortorder.h"
#include "suite/runtimepack2/Base_headingsu.h"
#include "suite/tokenpool/TOKENPOOL7_colours.h"
#include "wordlists/lists/CVWordList.h"
#include "wordlists/lists/ListRows.h"

namespace cv {

namespace {

// The value NumericalData returns for column 3 when lemma texts have not been checked.
constexpr float kNoValue = -4575.0f;
// Sorts of more rows than this report progress.
constexpr int32_t kProgressRows = 2048;

}  // namespace

// ---------------------------------------------------------------------------
// Row

TDetailedConsistencyEntry::TDetailedConsistencyEntry(TCVBaseDataClass* AParent, bool using_Unicode)
    : TCVBaseListObject(AParent, using_Unicode) {}

TDetailedConsistencyEntry* TDetailedConsistencyEntry::Create(TDetailedConsistencyList* AParent,
                                                             TDetailedConsistency_rec d) {
    // The row is built through the EntriesClassOf factory with the parent's Unicode setting, and
    // the record is then moved in.
    auto* row = static_cast<TDetailedConsistencyEntry*>(
        EntriesClassOf<TDetailedConsistencyEntry>(AParent, AParent->OperatingInUnicode()));
    row->data = std::move(d);
    return row;
}

TDetailedConsistencyEntry::~TDetailedConsistencyEntry() {
    // The word's entry string is released only while the row still has a parent.
    if (Parent) DeleteEntryString(data.w);
}

void TDetailedConsistencyEntry::OnEntryCreated() {
    TCVBaseListObject::OnEntryCreated();
    // Every new row starts from a default record after the base set-up.
    data = TDetailedConsistency_rec{};
}

void TDetailedConsistencyEntry::ConvertToUnicode(int32_t code_page) {
    data.w = BaseConvertedToUnicode(code_page, data.w);
}

float TDetailedConsistencyEntry::GetAValueAsSingle(int32_t row, int32_t col) {
    // Cells are read through the parent's NumericalData, whose arguments come column first. A row
    // without a parent reads as 0.
    return Parent ? Parent->NumericalData(col, row) : 0.0f;
}

std::u16string TDetailedConsistencyEntry::MainWordOnly(bool) { return EntryStringText(data.w); }

int32_t TDetailedConsistencyEntry::WordLength(bool) { return static_cast<int32_t>(EntryStringText(data.w).size()); }

// Column 1 shows the word and column 5 the category; all other columns go to the base class.
std::u16string TDetailedConsistencyEntry::GetAWordAsString(int32_t row, int32_t col, bool unicode) {
    switch (col) {
        case 1: return EntryStringText(data.w);
        case 5: return GetCategory(5).s;
        default: return TCVBaseListObject::GetAWordAsString(row, col, unicode);
    }
}

// Editing the word marks the parent as edited, and column 5 sets the category. Writes to any other
// column are ignored.
void TDetailedConsistencyEntry::SetAWordAsString(int32_t, int32_t col, const std::u16string& word, bool) {
    if (col == 1) {
        ReplaceEntryString(data.w, word);
        if (Parent) Parent->ListModified.Include(mod_edited);
    } else if (col == 5) {
        SetCategoryString(word, 5);
    }
}

// ---------------------------------------------------------------------------
// List

TDetailedConsistencyList::TDetailedConsistencyList(TCVBaseHolder* APatrao, int32_t signature, list_type ListType,
                                                   uint16_t code_page, uint32_t a_LCID)
    : TCVBaseLemmaMatchCapableList(APatrao, EntriesClassOf<TDetailedConsistencyEntry>, signature, false, code_page,
                                   a_LCID, ListType, grid_detailed_consist),
      dudfiles(std::make_unique<TStringList>()) {
    // The base class obtains cell numbers through this callback, which routes to NumericalData.
    fOnNumericalData = [this](int32_t col, int32_t row) { return NumericalData(col, row); };
    CompareWordsFunct = static_cast<TCVBaseListWordCompare>(&TDetailedConsistencyList::CompareWordWithBase);
    fDetailedConsistencyRelationsList = CreateList<TDetailedConsistencyRelationsList>(
        APatrao, signature, true, code_page, a_LCID, lt_detailed_consistency_relations_list, 0);
}

TDetailedConsistencyList::~TDetailedConsistencyList() = default;

int32_t TDetailedConsistencyList::AddEntry(TDetailedConsistency_rec d) {
    return Add(TDetailedConsistencyEntry::Create(this, std::move(d)));
}

void TDetailedConsistencyList::Remove(int32_t index) {
    // The row is cleared through DeleteRowAt before the base removes its slot.
    DeleteRowAt(*this, index);
    TCVBaseLemmaMatchCapableList::Remove(index);
}

bool TDetailedConsistencyList::DetailedConsistencyData(int32_t row, TDetailedConsistency_rec& d) const {
    // The record is reset first, so a false return always leaves d at its defaults.
    d = TDetailedConsistency_rec{};
    if (row < 0 || row >= fCount || !CurrentList[static_cast<size_t>(row)]) return false;
    d = Entry(row)->data;
    return true;
}

// For each row, sums the first n frequencies into total, clamped to the int32 range. It also picks
// most_frequent_column: the column with the highest frequency relative to its column total, or the
// raw frequency where no total is known. With frequencies 10 and 20 and totals 100 and 400, column
// 0 wins at 10% against 5%. Ties keep the earlier column, and a negative n gives total 0.
void TDetailedConsistencyList::FinalUpdate(int32_t n) {
    n = std::max(n, 0);
    for (int32_t r = 0; r < fCount; ++r) {
        TDetailedConsistencyEntry* e = Entry(r);
        if (!e) continue;
        int64_t total = 0;
        int32_t best_k = 0;
        double best = 0;
        for (int32_t k = 0; k < n; ++k) {
            const int32_t f = e->Freq(k);
            total += f;
            const int32_t column_total =
                static_cast<size_t>(k) < Column_totals.size() ? Column_totals[static_cast<size_t>(k)] : 0;
            const double v = column_total > 0 ? static_cast<double>(f) * 100 / column_total : static_cast<double>(f);
            if (k == 0 || v > best) {
                best = v;
                best_k = k;
            }
        }
        e->data.total = static_cast<int32_t>(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
        e->data.most_frequent_column = best_k;
        MyYieldProcess();
    }
}

void TDetailedConsistencyList::SetDecimalPlacesForRawOrPercent() {
    if (!fGridHeadings) return;
    // Frequency columns, from column 6 on, show 2 decimals as percentages or 0 as raw counts. Only
    // visible headings change.
    const uint8_t decimals = DetConsistSettings.ShowAsPercent ? 2 : 0;
    for (int32_t c = 6; c < fGridHeadings->Count(); ++c)
        if (fGridHeadings->GetAGridHeading(c).heading_visible) fGridHeadings->SetHeadingDecimals(c, decimals);
}

// Column_totals is zeroed first. After the base computes the heading descriptives, each frequency
// column's first descriptive, which begins after the standard headings, is rounded and clamped
// into Column_totals. FinalUpdate then runs, so most_frequent_column is always based on the fresh
// totals.
void TDetailedConsistencyList::ComputeColumnTotals(int32_t parts) {
    const int32_t n = std::max(DetConsistSettings.BasedOnNFiles, 0);
    // Totals of raw (or row-percentage) values: none relative to old totals.
    Column_totals.assign(static_cast<size_t>(n), 0);
    TCVBaseLemmaMatchCapableList::ComputeColumnTotals(parts);
    SetDecimalPlacesForRawOrPercent();
    const auto standard = static_cast<int32_t>(StandardHeadingTable(fList_type).size());
    if (fGridHeadings && fColumnTotalsComputed)
        for (int32_t k = 0; k < n && standard + k < fGridHeadings->Count(); ++k) {
            const double t = std::nearbyint(double{fGridHeadings->GetHeadingColumnData(standard + k).descriptives[0]});
            Column_totals[static_cast<size_t>(k)] = static_cast<int32_t>(std::clamp<double>(t, INT32_MIN, INT32_MAX));
        }
    FinalUpdate(n);
}

float TDetailedConsistencyList::NumericalData(int32_t col, int32_t row) {
    // These flags are reset on every call and describe only the most recent cell; DrawgridDataRec
    // reads has_col_totals straight after calling this.
    has_col_totals = false;
    most_frequent = false;
    if (col < 0 || row < 0 || row >= fCount || !CurrentList[static_cast<size_t>(row)]) return 1.0f;
    TDetailedConsistencyEntry* e = Entry(row);
    const TDetailedConsistency_rec& d = e->data;
    // Invalid rows and rows with a zero total read as 1.0 in every column.
    if (d.total == 0) return 1.0f;
    switch (col) {
        case 0: return static_cast<float>(row + 1);
        case 2: return static_cast<float>(d.total);
        case 3:
            return StoredListInfo->data.OverSpillData.lemma_texts_checked ? static_cast<float>(d.n_files) : kNoValue;
        case 4: return static_cast<float>(e->JoinCount() + d.lemma_count);
        default: break;
    }
    if (col < 6) return 1.0f;
    const auto standard = static_cast<int32_t>(StandardHeadingTable(fList_type).size());
    const int32_t k = col - standard;
    const int32_t n = DetConsistSettings.BasedOnNFiles;
    if (k < 0) return 1.0f;
    // Frequency column k may first become a percentage of the row total and is then taken relative
    // to the column total when one is known. Example: f 5, total 20 with ShowAsPercent gives 25;
    // with a column total of 200 it becomes 25 * 100 / 200 = 12.5.
    if (k < n) {
        double v = e->Freq(k);
        if (DetConsistSettings.ShowAsPercent) v = v * 100 / d.total;
        const int32_t column_total =
            static_cast<size_t>(k) < Column_totals.size() ? Column_totals[static_cast<size_t>(k)] : 0;
        if (column_total > 0) {
            v = v * 100 / column_total;
            has_col_totals = true;
        }
        most_frequent = k == d.most_frequent_column;
        return static_cast<float>(v);
    }
    // Columns after the n frequency columns come from the parsed values, counted from 0.
    return static_cast<float>(GetParsedValue(k - n, row));
}

void TDetailedConsistencyList::DrawgridDataRec(int32_t col, int32_t& row, drawgrid_data_rec& rec,
                                               grid_alternatives grid_kind) {
    TCVBaseLemmaMatchCapableList::DrawgridDataRec(col, row, rec, grid_kind);
    // The base class fills the record first; only valid body cells are refined here.
    if (!rec.DataOK || rec.IsEdgeData) return;
    if (row < 0 || row >= fCount) return;
    const TGrid_head32& h = rec.GridHeading;
    if (h.numerical) {
        // Numbers are shown as integers when the heading has no decimals. ShowAsPercent follows
        // the flag that the NumericalData call just set.
        rec.data_type = h.decimals > 0 ? ddt_single : ddt_integer;
        rec.n = NumericalData(col, row);
        rec.ShowAsPercent = has_col_totals;
        if (h.percent_data && GetShouldColourPercentages())
            rec.GridHeading.show_as_percent_colour = GetAPercentageColour(static_cast<int32_t>(std::nearbyint(rec.n)));
        return;
    }
    rec.data_type = ddt_string;
    if (col == 1)
        rec.base_str = GetCellString(row, 1);
    else if (col == 5 || IsASetColumnColumn(col))
        rec.base_str = GetACategoryString(row, col);
}

TWordCloudDatum TDetailedConsistencyList::GetNextCloudDatum() {
    TWordCloudDatum datum;
    const int32_t row = cloudData.nextWordCloudNum;
    // Rows are taken in stored order, whatever the grid kind, and the value is the row total. The
    // cursor advances on every call.
    if (row >= 0 && row < fCount && CurrentList[static_cast<size_t>(row)]) {
        TDetailedConsistencyEntry* e = Entry(row);
        datum.word = e->EntryStringText(e->data.w);
        datum.value = e->data.total;
        datum.number = row + 1;
    }
    ++cloudData.nextWordCloudNum;
    return datum;
}

// ---------------------------------------------------------------------------
// Sorting

int32_t TDetailedConsistencyList::IntegerToDCSort(int32_t column, int32_t level) {
    // Columns 0 to 5 map to fixed sorts, and any later column maps to dc_freq. A frequency column
    // within range also records its index k for that level. A column past the last file keeps
    // whatever index was recorded before.
    switch (column) {
        case 0:
        case 1: return dc_alphabetical;
        case 2: return dc_total;
        case 3: return dc_n_files;
        case 4: return dc_lemmas;
        case 5: return dc_category;
        default: break;
    }
    const int32_t k = column - 6;
    if (k >= 0 && k < DetConsistSettings.BasedOnNFiles && level >= 0 && level <= third_sort)
        current_dc_freqnum[level] = k;
    return dc_freq;
}

int32_t TDetailedConsistencyList::HeaderColumnToSortNeeded(TSortLevel kind, int32_t column) {
    return IntegerToDCSort(column, kind);
}

// Unknown sort numbers give nullptr.
TCVBaseListSortCompare TDetailedConsistencyList::ComparerOf(int32_t sort_number) {
    using L = TDetailedConsistencyList;
    switch (sort_number) {
        case dc_alphabetical: return static_cast<TCVBaseListSortCompare>(&L::CompareWords);
        case dc_case_sensitive: return static_cast<TCVBaseListSortCompare>(&L::CompareCaseSensitive);
        case dc_reverse_alphabetical: return static_cast<TCVBaseListSortCompare>(&L::CompareReversed);
        case dc_word_length: return &TCVBaseDataClass::CompareWordLength;
        case dc_n_files: return static_cast<TCVBaseListSortCompare>(&L::CompareNFiles);
        case dc_total: return static_cast<TCVBaseListSortCompare>(&L::CompareTotal);
        case dc_freq: return static_cast<TCVBaseListSortCompare>(&L::CompareFreq);
        case dc_category: return &TCVBaseDataClass::CompareCategoryString;
        case dc_lemmas: return &TCVBaseDataClass::CompareJoinCount;
        case dc_customsort: return static_cast<TCVBaseListSortCompare>(&L::CompareCustom);
        default: return nullptr;
    }
}

void TDetailedConsistencyList::Set1Sort(TSortLevel level, int16_t column) {
    TCVBaseLemmaMatchCapableList::Set1Sort(level, column);
    if (level > third_sort) return;
    // A negative column reuses the level's stored column sort number.
    const int32_t n = column >= 0 ? column : CVSortSettings.true_column_sort_nums[level];
    CVSortSettings.mainsorts[level] = ComparerOf(n);
    if (level == main_sort && (n == dc_alphabetical || n == dc_customsort))
        CVSortSettings.main_sort_is_alphabetical = true;
}

// For levels set to dc_alphabetical, alph_kind 1, 2 or 3 swaps in the reversed, word-length or
// case-sensitive comparer. The level's number stays dc_alphabetical, so SortKeyKind falls back to
// calling the comparer.
void TDetailedConsistencyList::SetThreeSorts(int32_t alph_kind, int32_t s0, int32_t s1, int32_t s2) {
    const int32_t numbers[3] = {s0, s1, s2};
    for (int32_t level = main_sort; level <= third_sort; ++level) {
        const auto l = static_cast<TSortLevel>(level);
        Set1Sort(l, static_cast<int16_t>(numbers[level]));
        if (numbers[level] != dc_alphabetical) continue;
        switch (alph_kind) {
            case 1: CVSortSettings.mainsorts[level] = ComparerOf(dc_reverse_alphabetical); break;
            case 2: CVSortSettings.mainsorts[level] = ComparerOf(dc_word_length); break;
            case 3: CVSortSettings.mainsorts[level] = ComparerOf(dc_case_sensitive); break;
            default: break;
        }
    }
}

void TDetailedConsistencyList::SetSortSettingsToDefault(bool reset) {
    TCVBaseLemmaMatchCapableList::SetSortSettingsToDefault(reset);
    Set1Sort(main_sort, dc_alphabetical);
    CVSortSettings.ascending_orders[main_sort] = true;
}

void TDetailedConsistencyList::EnsureAlphabeticalAscendingSort() {
    SetSortSettingsToDefault(true);
    CVSortSettings.main_sort_is_alphabetical = true;
    CVSortSettings.ascending_orders[main_sort] = true;
}

void TDetailedConsistencyList::PrepareSortLevels() {
    // Custom sorting applies only when the custom list has lines. Each level that is plain
    // alphabetical, both by number and by comparer, is switched to custom sort.
    if (!CustomSortStringList || CustomSortStringList->Count() == 0) return;
    for (int32_t level = main_sort; level <= third_sort; ++level)
        if (CVSortSettings.true_column_sort_nums[level] == dc_alphabetical &&
            CVSortSettings.mainsorts[level] == ComparerOf(dc_alphabetical)) {
            CVSortSettings.true_column_sort_nums[level] = dc_customsort;
            CVSortSettings.mainsorts[level] = ComparerOf(dc_customsort);
        }
}

double TDetailedConsistencyList::FreqSortValue(TDetailedConsistencyEntry* e, int32_t level) const {
    // A level out of range uses frequency column 0. For percentages the row total is floored at 1,
    // so a zero total cannot divide by zero: f 3 with total 12 gives 25.
    const int32_t k = level >= 0 && level <= third_sort ? current_dc_freqnum[level] : 0;
    const double f = e->Freq(k);
    if (!DetConsistSettings.ShowAsPercent) return f;
    return f * 100 / std::max(e->data.total, 1);
}

TSortKeyKind TDetailedConsistencyList::SortKeyKind(TSortLevel level) {
    // Private sorts, category and custom sorts always call their comparer. Alphabetical keys are
    // collated text only in Unicode mode, and the other kinds compare as numbers.
    if (CVSortSettings.SortIsPrivate[level]) return sk_comparer;
    const int32_t n = CVSortSettings.true_column_sort_nums[level];
    // A comparer other than the number's own (three sorts) is called.
    if (CVSortSettings.mainsorts[level] != ComparerOf(n)) return sk_comparer;
    switch (n) {
        case dc_alphabetical:
        case dc_reverse_alphabetical: return fOperatingInUnicode ? sk_collated_text : sk_comparer;
        case dc_case_sensitive:
        case dc_word_length:
        case dc_n_files:
        case dc_total:
        case dc_freq:
        case dc_lemmas: return sk_number;
        default: return sk_comparer;
    }
}

// Fills only the part of the key that SortKeyKind says is used. The reversed text reverses the
// string's code units, and case-sensitive sorting keys on whether the first letter is upper case.
void TDetailedConsistencyList::GetSortKey(TSortLevel level, TCVBaseListObject* row, TSortKey& key) {
    auto* e = static_cast<TDetailedConsistencyEntry*>(row);
    switch (CVSortSettings.true_column_sort_nums[level]) {
        case dc_alphabetical: key.text = e->EntryStringText(e->data.w); break;
        case dc_reverse_alphabetical:
            key.text = e->EntryStringText(e->data.w);
            std::reverse(key.text.begin(), key.text.end());
            break;
        case dc_case_sensitive: key.number = FirstLetterIsUpper(e->data.w) ? 1 : 0; break;
        case dc_word_length: key.number = e->WordLength(fOperatingInUnicode); break;
        case dc_n_files: key.number = e->data.n_files; break;
        case dc_total: key.number = e->data.total; break;
        case dc_freq: key.number = FreqSortValue(e, level); break;
        case dc_lemmas: key.number = e->JoinCount(); break;
        default: break;
    }
}

int32_t TDetailedConsistencyList::CompareWords(TCVBaseListObject* Item, TCVBaseListObject* Base) {
    return comparefunct(fLCID, OrEmptyString(static_cast<TDetailedConsistencyEntry*>(Item)->data.w),
                        OrEmptyString(static_cast<TDetailedConsistencyEntry*>(Base)->data.w));
}

int32_t TDetailedConsistencyList::CompareCaseSensitive(TCVBaseListObject* Item, TCVBaseListObject* Base) {
    return CompareLongints(FirstLetterIsUpper(static_cast<TDetailedConsistencyEntry*>(Item)->data.w) ? 1 : 0,
                           FirstLetterIsUpper(static_cast<TDetailedConsistencyEntry*>(Base)->data.w) ? 1 : 0);
}

int32_t TDetailedConsistencyList::CompareReversed(TCVBaseListObject* Item, TCVBaseListObject* Base) {
    return CompareReversedTexts(*this, Item->MainWordOnly(fOperatingInUnicode), Base->MainWordOnly(fOperatingInUnicode));
}

int32_t TDetailedConsistencyList::CompareNFiles(TCVBaseListObject* Item, TCVBaseListObject* Base) {
    return CompareLongints(static_cast<TDetailedConsistencyEntry*>(Item)->data.n_files,
                           static_cast<TDetailedConsistencyEntry*>(Base)->data.n_files);
}

int32_t TDetailedConsistencyList::CompareTotal(TCVBaseListObject* Item, TCVBaseListObject* Base) {
    return CompareLongints(static_cast<TDetailedConsistencyEntry*>(Item)->data.total,
                           static_cast<TDetailedConsistencyEntry*>(Base)->data.total);
}

int32_t TDetailedConsistencyList::CompareFreq(TCVBaseListObject* Item, TCVBaseListObject* Base) {
    // The current sort stage selects the frequency column, and the result is the sign of a - b.
    const double a = FreqSortValue(static_cast<TDetailedConsistencyEntry*>(Item), FSortStage);
    const double b = FreqSortValue(static_cast<TDetailedConsistencyEntry*>(Base), FSortStage);
    return (a > b) - (a < b);
}

std::u16string TDetailedConsistencyList::CustomForm(TDetailedConsistencyEntry* e) {
    const std::u16string w = e->EntryStringText(e->data.w);
    if (!CustomSortStringList) return w;
    return NormalisedLineForCustomSort(w, *CustomSortStringList);
}

int32_t TDetailedConsistencyList::CompareCustom(TCVBaseListObject* Item, TCVBaseListObject* Base) {
    const std::u16string a = CustomForm(static_cast<TDetailedConsistencyEntry*>(Item));
    const std::u16string b = CustomForm(static_cast<TDetailedConsistencyEntry*>(Base));
    // Without a custom compare function, the normalised texts are compared with Compare2Strings.
    return CustomCompareFunct ? CustomCompareFunct(a, b) : Compare2Strings(a, b);
}

int32_t TDetailedConsistencyList::CompareWordWithBase(TCVBaseListObject* Item) {
    int32_t r = comparefunct(fLCID, OrEmptyString(static_cast<TDetailedConsistencyEntry*>(Item)->data.w),
                             OrEmptyString(base_compare_pointer));
    // For typed searches in a descending main sort the sign is flipped, so the search runs in the
    // same direction as the rows.
    if (typed_search && !CVSortSettings.ascending_orders[main_sort]) r = -r;
    return r;
}

int32_t TDetailedConsistencyList::Find_Word(const void* word) {
    // CompareWordsFunct is pointed back at the base-word comparer before every search.
    CompareWordsFunct = static_cast<TCVBaseListWordCompare>(&TDetailedConsistencyList::CompareWordWithBase);
    return TCVBaseLemmaMatchCapableList::Find_Word(word);
}

void TDetailedConsistencyList::SetBase(TCVBaseListObject* row, TSortLevel level) {
    auto* e = static_cast<TDetailedConsistencyEntry*>(row);
    // The word pointer is stored for every level, even past the third; the per-kind values below
    // are stored only for sort levels.
    base_compare_pointer = e->data.w;
    if (level > third_sort) return;
    switch (CVSortSettings.true_column_sort_nums[level]) {
        case dc_case_sensitive: base_compare_int = FirstLetterIsUpper(e->data.w) ? 1 : 0; break;
        case dc_reverse_alphabetical: SetReversedBaseWord(OrEmptyString(e->data.w)); break;
        case dc_word_length: base_compare_int = e->WordLength(fOperatingInUnicode); break;
        case dc_n_files: base_compare_int = e->data.n_files; break;
        case dc_total: base_compare_int = e->data.total; break;
        case dc_freq:
            base_compare_int = e->Freq(current_dc_freqnum[level]);
            base_compare_float = static_cast<float>(FreqSortValue(e, level));
            break;
        case dc_category: base_compare_string = GetACategoryStringAndColour(IndexOf(row), true_current_sort_column); break;
        case dc_lemmas: base_compare_int = e->JoinCount(); break;
        case dc_customsort: base_compare_string = CustomForm(e); break;
        default: break;
    }
}

void TDetailedConsistencyList::CompleteResort(uint32_t locale, int32_t start, int32_t finish) {
    SetLCID(locale);
    // Progress shows only for more than kProgressRows rows and a visible progress window; the sort
    // itself uses the locale set just above.
    const bool report = fCount > kProgressRows && GlobalProgress && !GlobalProgress->Hidden;
    if (report) ShowProgressMessage(u"Sort (" + ProgressLanguageName() + u")");
    TCVBaseLemmaMatchCapableList::DoASort(-1, start, finish, false);
    if (report) GlobalProgress->ClearBarsOnly();
}

}  // namespace cv
