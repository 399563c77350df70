/*
 * Supports word lists that compare UTF-16 words and swap word sort levels for a custom order, and
 * implements the key-word plot list. Each TKWPlotEntry holds a word, a fixed record and its plot
 * positions, and it stores them in a stream layout chosen by the list's version number.
 * TKWPlotList keeps an overall entry outside its rows and shows it as grid row 0. Every grid
 * lookup (values, plot data, word-cloud data) goes through EntryOfGridRow. Set1Sort maps a sort
 * key to one of the comparison methods, and EnsureAlphabeticalAscendingSort chains the sort
 * settings calls in a fixed order and then sorts.
 */
#include "keywords/keyword_derived_lists.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

#include "corpus/results/GridHeadingsU.h"
#include "corpus/results/work_CV_base_entry.h"
#include "corpus/results/work_derived.h"
#include "platform/win/CodePages.h"
#include "platform/win/Locale.h"
#include "runtime/files/myFileStreamU.h"
#include "runtime/lists/Useful_Classes.h"
#include "suite/tokenpool/TOKENPOOL7_records.h"
#include "suite/tokenpool/TOKENPOOL7_values.h"

namespace cv {

// Unicode lists use their own compare function and others ComparePWidechar, both under the list's
// LCID.
int32_t CompareWideWords(const TCVBaseDataClass& list, const std::u16string& a, const std::u16string& b) {
    return list.fOperatingInUnicode ? list.comparefunct(list.fLCID, a.c_str(), b.c_str())
                                    : ComparePWidechar(list.fLCID, a.c_str(), b.c_str());
}

void CustomOrderForWordLevels(TCVBaseDataClass& list, int32_t word_kind, int32_t custom_kind,
                              TCVBaseListSortCompare custom) {
    // Without a non-empty custom sort list the word levels keep their ordinary comparison.
    if (!list.CustomSortStringList || list.CustomSortStringList->Count() == 0) return;
    TSortSettings& s = list.CVSortSettings;
    // Only levels main_sort to third_sort that sort on word_kind and already have a compare
    // function are switched to the custom kind and function.
    for (int32_t level = main_sort; level <= third_sort; ++level)
        if (s.true_column_sort_nums[level] == word_kind && s.mainsorts[level]) {
            s.true_column_sort_nums[level] = custom_kind;
            s.mainsorts[level] = custom;
        }
}

// ---- key-word plots ----

namespace {

// The first list version whose rows store the whole record, and the first
// with the overall row and with the plot settings.
constexpr int32_t kFirstVersionWithWholeRecord = 15;
constexpr int32_t kFirstVersionWithOverallRow = 16;
constexpr int32_t kFirstVersionWithPlotSettings = 17;

// 2147483520 is the largest float below 2^31; a cap at 2147483647 would round up to 2^31 as a
// float and overflow the conversion. Infinite or NaN values give 0.
int32_t ClampedRound(float v) {
    const float r = std::nearbyint(v);
    return std::isfinite(r) ? static_cast<int32_t>(std::clamp(r, -2147483648.0f, 2147483520.0f)) : 0;
}

}  // namespace

TKWPlotEntry::TKWPlotEntry(TCVBaseDataClass* AParent, bool using_Unicode)
    : TCVBaseListObject(AParent, using_Unicode), plot_positions(std::make_unique<TGeneralPlotDataList>(0, 2)) {}

TKWPlotEntry::~TKWPlotEntry() = default;

// The record in data is kept; only the word and the plot positions are emptied.
void TKWPlotEntry::ClearData() {
    w.clear();
    plot_positions->Clear();
}

// Layout: the raw record, then the word (UTF-16 when wide, else converted to the code page), then
// the plot positions. Any exception turns into false.
bool TKWPlotEntry::SaveStored(TStream& stream, bool wide, int32_t code_page) const {
    try {
        stream.WriteBuffer(&data, sizeof data);
        const std::string narrow = wide ? std::string() : StringToAnsi(w, static_cast<UINT>(code_page));
        if (!WriteUnknownLengthPointer(stream, wide ? static_cast<const void*>(w.c_str()) : narrow.c_str(), wide))
            return false;
        return plot_positions->SaveToStream(stream);
    } catch (...) {
        return false;
    }
}

// The record is reset but keeps IsOverallEntry; from version kFirstVersionWithWholeRecord on, the
// raw read replaces the whole record, flag included.
bool TKWPlotEntry::ReadStored(TStream& stream, int32_t V, bool wide, int32_t code_page) {
    const bool overall = data.IsOverallEntry;
    data = TKWPlot_entry_rec{};
    data.IsOverallEntry = overall;
    try {
        if (V >= kFirstVersionWithWholeRecord) {
            stream.ReadBuffer(&data, sizeof data);
        } else {
            stream.ReadValue(data.plot_keyness);
            stream.ReadValue(data.dispersion);
            stream.ReadValue(data.link_tokens);
            stream.ReadValue(data.words_in_file);
            stream.ReadValue(data.hits);
            data.divisions = TKWPlotList::kOldDivisions;
        }
        const TTextBlock word = ReadUnknownLengthPointer(stream, wide);
        w = DataPointerToString(word.Pointer(), code_page, word.wide);
        // The positions list is rebuilt to the record's word count and divisions before its
        // contents are read.
        plot_positions = std::make_unique<TGeneralPlotDataList>(data.words_in_file, data.divisions);
        return plot_positions->ReadFromStream(stream);
    } catch (const std::exception&) {
        return false;
    }
}

bool TKWPlotEntry::ReadFromStream(TStream& stream, bool unicode) {
    // Without a parent the entry reads as kLeastSavedVersion with code page 1252.
    return ReadStored(stream, Parent ? Parent->VersionNumber() : TKWPlotList::kLeastSavedVersion, unicode,
                      Parent ? Parent->Codepage : 1252);
}

bool TKWPlotEntry::SaveToStream(TStream& stream, bool unicode) {
    return SaveStored(stream, unicode, Parent ? Parent->Codepage : 1252);
}

// Only column 1 carries text; every other column is numeric.
std::u16string TKWPlotEntry::GetAWordAsString(int32_t, int32_t col, bool) { return col == 1 ? w : std::u16string(); }

float TKWPlotEntry::GetAValueAsSingle(int32_t row, int32_t col) {
    return Parent ? Parent->NumericalData(col, row) : 0.0f;
}

TKWPlotList::TKWPlotList(TCVBaseHolder* holder)
    : TCVPlottingList(holder, EntriesClassOf<TKWPlotEntry>, 0, true, KeywordsCodePageOf(holder), KeywordsLCIDOf(holder),
                      lt_KW_plot_list, grid_kw_plot),
      OverallPlotEntry(std::make_unique<TKWPlotEntry>(nullptr, true)) {
    OverallPlotEntry->data.IsOverallEntry = true;
    TRulerPlotWordCloudColoursRec features;
    GetRulerPlotWordCloudFeatures(features);
    OverallPlotEntry->plot_positions = std::make_unique<TGeneralPlotDataList>(-1, features.plot_divisions);
}

TKWPlotList::~TKWPlotList() = default;

TGeneralPlotSettings& TKWPlotList::PlotSettings() {
    // A TCorvaneholder shares its plot settings; any other holder leaves the list with its own.
    auto* holder = dynamic_cast<TCorvaneholder*>(Patrao);
    return holder ? holder->plot_settings : fOwnPlotSettings;
}

void TKWPlotList::EmptyPlots() {
    ClearButNotGridHeadings();
    OverallPlotEntry->plot_positions->Clear();
}

// Grid row 0 is the overall entry and rows 1 .. fCount map to CurrentList[row - 1]; row 3 is
// CurrentList[2]. Anything else is null.
TKWPlotEntry* TKWPlotList::EntryOfGridRow(int32_t grid_row) const {
    if (grid_row == 0) return OverallPlotEntry.get();
    if (grid_row < 1 || grid_row > fCount) return nullptr;
    return static_cast<TKWPlotEntry*>(CurrentList[static_cast<size_t>(grid_row - 1)]);
}

TKWPlot_entry_rec TKWPlotList::PlotData(int32_t grid_row) {
    const TKWPlotEntry* e = EntryOfGridRow(grid_row);
    return e ? e->data : TKWPlot_entry_rec{};
}

TGeneralPlotDataList* TKWPlotList::GeneralPlotListOfRow(int32_t grid_row) {
    TKWPlotEntry* e = EntryOfGridRow(grid_row);
    return e ? e->plot_positions.get() : nullptr;
}

float TKWPlotList::NumericalData(int32_t col, int32_t grid_row) {
    const TKWPlotEntry* e = EntryOfGridRow(grid_row);
    if (!e) return 0.0f;
    switch (col) {
        // Column 0 shows grid_row + 1, so the overall row shows 1 and the first key word 2.
        case 0: return static_cast<float>(grid_row + 1);
        case 2: return e->data.dispersion;
        case 3: return e->data.plot_keyness;
        case 4: return static_cast<float>(e->data.link_tokens);
        case 5: return static_cast<float>(e->data.hits);
        default: return 0.0f;
    }
}

// nextWordCloudNum is a grid row, so 0 yields the overall entry. A negative or past-the-end row
// gives an empty datum, but the counter still advances.
TWordCloudDatum TKWPlotList::GetNextCloudDatum() {
    TWordCloudDatum datum;
    const int32_t p = cloudData.nextWordCloudNum;
    if (const TKWPlotEntry* e = p >= 0 ? EntryOfGridRow(p) : nullptr) {
        datum.word = e->w;
        float v = NumericalData(cloudData.word_column, p);
        // Dispersion is scaled to a percentage before rounding: 0.374 becomes 37.4, then 37.
        if (cloudData.word_column == 2) v *= 100.0f;
        datum.value = ClampedRound(v);
        datum.number = p + 1;
    }
    ++cloudData.nextWordCloudNum;
    return datum;
}

bool TKWPlotList::SaveToStream(TStream& stream) {
    // The saved version is at least kLeastSavedVersion; after the base data come the overall row,
    // then the plot settings, the order ReadFromStream expects.
    SetVersionNumber(std::max(VersionNumber(), kLeastSavedVersion));
    if (!TCVPlottingList::SaveToStream(stream)) return false;
    return OverallPlotEntry->SaveStored(stream, fOperatingInUnicode, Codepage) &&
           SavePlotSettings(stream, PlotSettings());
}

bool TKWPlotList::ReadFromStream(TStream& stream) {
    if (!TCVPlottingList::ReadFromStream(stream)) return false;
    const int32_t V = VersionNumber();
    // Files before version 16 have no overall row and files before 17 have no plot settings; both
    // are then left as they were.
    if (V >= kFirstVersionWithOverallRow) {
        if (!OverallPlotEntry->ReadStored(stream, V, fOperatingInUnicode, Codepage)) {
            LastStreamError = u"the overall plot row";
            return false;
        }
        OverallPlotEntry->data.IsOverallEntry = true;
    }
    if (V >= kFirstVersionWithPlotSettings && !ReadPlotSettings(stream, PlotSettings())) {
        LastStreamError = u"the plot settings";
        return false;
    }
    reliable_Kwlink_numbers = V >= kLeastSavedVersion;
    // For older files, link numbers are rebuilt from the row positions: 1 .. fCount.
    if (!reliable_Kwlink_numbers)
        for (int32_t i = 0; i < fCount; ++i) Entry(i)->data.wd_entry_number = i + 1;
    return true;
}

int32_t TKWPlotList::HeaderColumnToSortNeeded(TSortLevel, int32_t column) {
    switch (column) {
        case 0:
        // Columns 0 and 1 both sort on the word; columns 7 and up sort on the set.
        case 1: return kw_plot_sort_word;
        case 2: return kw_plot_sort_dispersion;
        case 3: return kw_plot_sort_keyness;
        case 4: return kw_plot_sort_links;
        case 5: return kw_plot_sort_hits;
        case 6: return kw_plot_sort_first_hit;
        default: return kw_plot_sort_set;
    }
}

void TKWPlotList::Set1Sort(TSortLevel level, int16_t key) {
    TCVPlottingList::Set1Sort(level, key);
    // Levels past third_sort keep only what the base class set.
    if (level > third_sort) return;
    // A negative key means the column sort number already stored for the level is used.
    const int32_t n = key >= 0 ? key : CVSortSettings.true_column_sort_nums[level];
    TCVBaseListSortCompare c = nullptr;
    switch (n) {
        case kw_plot_sort_word: c = static_cast<TCVBaseListSortCompare>(&TKWPlotList::CompareWords); break;
        case kw_plot_sort_dispersion: c = static_cast<TCVBaseListSortCompare>(&TKWPlotList::CompareDispersion); break;
        case kw_plot_sort_keyness: c = static_cast<TCVBaseListSortCompare>(&TKWPlotList::CompareKeyness); break;
        case kw_plot_sort_links: c = static_cast<TCVBaseListSortCompare>(&TKWPlotList::CompareLinks); break;
        case kw_plot_sort_hits: c = static_cast<TCVBaseListSortCompare>(&TKWPlotList::CompareHits); break;
        case kw_plot_sort_first_hit: c = static_cast<TCVBaseListSortCompare>(&TKWPlotList::CompareFirstHit); break;
        default: c = static_cast<TCVBaseListSortCompare>(&TKWPlotList::CompareCategoryString); break;
    }
    CVSortSettings.mainsorts[level] = c;
    // The alphabetical flag is only ever set here, never cleared.
    if (n == kw_plot_sort_word && level == main_sort) CVSortSettings.main_sort_is_alphabetical = true;
}

void TKWPlotList::SetSortSettingsToDefault(bool reset) {
    TCVPlottingList::SetSortSettingsToDefault(reset);
    Set1Sort(main_sort, kw_plot_sort_keyness);
}

void TKWPlotList::EnsureAlphabeticalAscendingSort() {
    // The defaults set keyness as the main sort, so the word sort and ascending direction must
    // follow the reset, and the sort runs over rows 0 .. fCount - 1.
    SetSortSettingsToDefault(true);
    SetSortAlphabetical(0, true);
    Set1Sort(main_sort, kw_plot_sort_word);
    ToggleMainSortAscendsUntilAscending();
    DoASort(-1, 0, fCount - 1, false);
}

namespace {
const TKWPlotEntry& PE(TCVBaseListObject* row) { return *static_cast<TKWPlotEntry*>(row); }
}  // namespace

int32_t TKWPlotList::CompareWords(TCVBaseListObject* Item, TCVBaseListObject* Base) {
    // The words are UTF-16 whatever the list's mode.
    return fOperatingInUnicode ? comparefunct(fLCID, PE(Item).w.c_str(), PE(Base).w.c_str())
                               : ComparePWidechar(fLCID, PE(Item).w.c_str(), PE(Base).w.c_str());
}
int32_t TKWPlotList::CompareDispersion(TCVBaseListObject* Item, TCVBaseListObject* Base) {
    return CompareSingles(PE(Item).data.dispersion, PE(Base).data.dispersion);
}
int32_t TKWPlotList::CompareKeyness(TCVBaseListObject* Item, TCVBaseListObject* Base) {
    return CompareSingles(PE(Item).data.plot_keyness, PE(Base).data.plot_keyness);
}
int32_t TKWPlotList::CompareLinks(TCVBaseListObject* Item, TCVBaseListObject* Base) {
    return CompareLongints(PE(Item).data.link_tokens, PE(Base).data.link_tokens);
}
int32_t TKWPlotList::CompareHits(TCVBaseListObject* Item, TCVBaseListObject* Base) {
    return CompareLongints(PE(Item).data.hits, PE(Base).data.hits);
}
int32_t TKWPlotList::CompareFirstHit(TCVBaseListObject* Item, TCVBaseListObject* Base) {
    // FirstPlot is unsigned; the two comparisons give -1, 0 or 1 without a subtraction that could
    // wrap.
    const uint32_t a = PE(Item).plot_positions->FirstPlot(), b = PE(Base).plot_positions->FirstPlot();
    return (a > b) - (a < b);
}


}  // namespace cv
