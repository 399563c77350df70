// The dadezidance plot list: rows, their stored forms, cells and sorting, the
// overall row, and the holder's ComputePlot.
#include "dadezidance/conc_plot_list.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "corpus/input/corv_minimal_progress.h"
#include "dadezidance/kwicker_base_holder.h"
#include "dadezidance/kwicker_memory.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Format.h"
#include "platform/win/CodePages.h"
#include "runtime/files/myFileStreamU.h"
#include "runtime/identity/GeneralRuntime2Const.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/lists/Useful_Classes.h"
#include "runtime/strings/my_string_functions_fields.h"
#include "suite/tokenpool/TOKENPOOL7_colours.h"
#include "suite/tokenpool/TOKENPOOL7_records.h"

namespace cv {

namespace {

// Stored layouts of a row by list version.
constexpr int32_t kFirstVersionWithWholeRecord = 15;
// From this version a row stores its search-word string right after its file name; older rows
// leave it empty and FilenameWithSW may take the word from the holder instead.
constexpr int32_t kFirstVersionWithSearchWordString = 21;
// Rows stored in the old layout from this version on keep the file name as a stored string;
// earlier ones keep a short ANSI string decoded with the parent's code page.
constexpr int32_t kFirstVersionWithStoredStringName = 12;
// Layouts of the list.
constexpr int32_t kFirstVersionWithOverallRow = 16;
// Lists from this version on carry the plot settings after the overall row.
constexpr int32_t kFirstVersionWithPlotSettings = 22;
// Rows stored before the whole-record layout have no divisions field and are read with this many
// divisions.
constexpr int32_t kOldRowDivisions = 8;
// ComputePlot reports progress once every this many lines.
constexpr int32_t kProgressLines = 256;
// Row names are joined while shorter than this.
constexpr size_t kJoinedNameLimit = 20;

// Unchecked static cast, used only on rows of this list.
TDadezidancePlotEntry* PE(TCVBaseListObject* row) { return static_cast<TDadezidancePlotEntry*>(row); }

// The resource text names the overall row and, in old layouts, is how a stored row is recognised
// as the overall one.
std::u16string OverallText() { return LoadResString(GeneralRuntime2Const::CVOverall); }

// The file name without folder and extension.
std::u16string ShortTextName(const std::u16string& full) {
    // Both slash kinds count as folder separators, so "C:\a\b.txt" gives "b" and "a.b.txt" gives
    // "a.b"; a leading dot, as in ".txt", is kept because dot must be above 0.
    const size_t slash = full.find_last_of(u"/\\");
    std::u16string name = slash == std::u16string::npos ? full : full.substr(slash + 1);
    const size_t dot = name.rfind(u'.');
    if (dot != std::u16string::npos && dot > 0) name.resize(dot);
    return name;
}

// Where a row's first (or last) hit lies, as a percentage of its text.
float RelativePlotPosition(TCVBaseListObject* row, bool last) {
    // A row may have no hit list yet, and a zero range would divide by zero; both give 0.
    const TGeneralPlotDataList* h = PE(row)->data.general_PlotEntryList.get();
    if (!h || h->range_of_words == 0) return 0.0f;
    // Example: a first hit at position 250 in a range of 1000 words gives 25.0.
    return static_cast<float>((last ? h->LastPlot() : h->FirstPlot()) * 100.0 / h->range_of_words);
}

}  // namespace

// Answers -1 for a text of 0 words, so such rows sort below every real rate; 3 hits in 1500 words
// give 2.0.
float HitsPer1000(int64_t hits, int64_t words) {
    return words != 0 ? static_cast<float>(static_cast<double>(hits) * 1000.0 / static_cast<double>(words)) : -1.0f;
}

// Rounds w * largest / words to the nearest whole number, ties to even: 3*10/4 = 7.5 becomes 8,
// 5*10/4 = 12.5 stays 12; any input of 0 or below gives 0.
uint32_t ScaledPlotPosition(int64_t w, int64_t largest, int64_t words) {
    if (words <= 0 || w <= 0 || largest <= 0) return 0;
    const int64_t product = w * largest;  // both below 2^31
    int64_t q = product / words;
    const int64_t r2 = (product % words) * 2;
    if (r2 > words || (r2 == words && (q & 1) != 0)) ++q;
    // Results past the uint32 range are clamped to its maximum.
    return q > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                    : static_cast<uint32_t>(q);
}

// ---------------------------------------------------------------------------
// Row

void TDadezidancePlotEntry::OnEntryCreated() {
    TCVBaseListObject::OnEntryCreated();
    // A new row starts from a default record.
    data = TVersion21PlotEntryRec{};
}

float TDadezidancePlotEntry::GetAValueAsSingle(int32_t row, int32_t col) {
    // The parent's NumericalData takes the column first, so the arguments are swapped here; a row
    // with no parent answers 0.
    return Parent ? Parent->NumericalData(col, row) : 0.0f;
}

void TDadezidancePlotEntry::Clear() {
    if (data.general_PlotEntryList) data.general_PlotEntryList->Clear();
    // Assigning to the stored base part resets only the fixed fields; the hit list stays allocated
    // but emptied, and the two strings are cleared on the next lines.
    static_cast<TVersion21PlotEntryStored&>(data) = TVersion21PlotEntryStored{};
    data.plot_filename.clear();
    data.plot_sw_string.clear();
}

TGeneralPlotDataList& TDadezidancePlotEntry::Hits() {
    // The hit list is made on first use with the record's words and divisions as they are at that
    // moment.
    if (!data.general_PlotEntryList)
        data.general_PlotEntryList = std::make_unique<TGeneralPlotDataList>(data.words_in_file, data.divisions);
    return *data.general_PlotEntryList;
}

// Writes the fixed record as raw bytes, then the file name, the search-word string and the hit
// list, the order ReadStored reads in the whole-record layout.
bool TDadezidancePlotEntry::SaveStored(TStream& stream) const {
    try {
        const TVersion21PlotEntryStored& fixed = data;
        stream.WriteBuffer(&fixed, sizeof fixed);
        if (!WriteAString(stream, data.plot_filename) || !WriteAString(stream, data.plot_sw_string)) return false;
        TGeneralPlotDataList empty(data.words_in_file, data.divisions);
        // A row without a hit list writes an empty one of the same range and divisions, because
        // ReadStored always reads a hit list after the fixed part.
        TGeneralPlotDataList& hits = data.general_PlotEntryList ? *data.general_PlotEntryList : empty;
        return hits.SaveToStream(stream);
    } catch (...) {
        // Any exception from the stream turns into a false answer.
        return false;
    }
}

bool TDadezidancePlotEntry::ReadStored(TStream& stream, int32_t V) {
    // The overall flag is kept before the record is reset, so the overall row stays marked
    // whatever its stored bytes say.
    const bool overall = data.IsOverallEntry;
    data = TVersion21PlotEntryRec{};
    try {
        TVersion21PlotEntryStored& fixed = data;
        if (V >= kFirstVersionWithWholeRecord) {
            // From version 15 the whole fixed record is read in one block.
            stream.ReadBuffer(&fixed, sizeof fixed);
            data.plot_filename = ReadAString(stream);
            if (V >= kFirstVersionWithSearchWordString) data.plot_sw_string = ReadAString(stream);
        } else {
            stream.ReadValue(fixed.dispersion_value);
            stream.ReadValue(fixed.hits);
            // The sign of the stored word count picks the old layout: -500 means 500 words
            // followed by the file and search-word numbers; 500 means 500 words with both numbers
            // set to -1.
            const int32_t c = stream.ReadValue<int32_t>();
            if (c < 0) {
                // -INT32_MIN has no int32: such a count is damage.
                if (c == std::numeric_limits<int32_t>::min()) return false;
                fixed.words_in_file = -c;
                stream.ReadValue(fixed.plot_file_number);
                stream.ReadValue(fixed.plot_search_word_number);
            } else {
                fixed.words_in_file = c;
                fixed.plot_file_number = -1;
                fixed.plot_search_word_number = -1;
            }
            fixed.divisions = kOldRowDivisions;
            // Before version 12 the name is an ANSI short string, decoded with the parent's code
            // page or the system ANSI page when there is no parent.
            if (V >= kFirstVersionWithStoredStringName)
                data.plot_filename = ReadAString(stream);
            else
                data.plot_filename =
                    AnsiToString(ReadShortString(stream), Parent ? static_cast<UINT>(Parent->Codepage) : CP_ACP);
            // Old layouts have no overall flag; the overall row is known by its name equalling the
            // resource text.
            if (data.plot_filename == OverallText()) fixed.IsOverallEntry = true;
        }
        if (overall) fixed.IsOverallEntry = true;
        // The hit list is rebuilt with the range and divisions just read before its contents are
        // read.
        data.general_PlotEntryList = std::make_unique<TGeneralPlotDataList>(fixed.words_in_file, fixed.divisions);
        if (!data.general_PlotEntryList->ReadFromStream(stream)) return false;
        // Stored hits are sorted by position after reading, as ComputePlot leaves them before
        // computing dispersion.
        data.general_PlotEntryList->SortByPosition();
    } catch (...) {
        return false;
    }
    return true;
}

bool TDadezidancePlotEntry::ReadFromStream(TStream& stream, bool) {
    // A row without a parent is read as the least saved version.
    return ReadStored(stream, Parent ? Parent->VersionNumber() : TConcPlotList::kLeastSavedVersion);
}

// The second argument is ignored in both directions.
bool TDadezidancePlotEntry::SaveToStream(TStream& stream, bool) { return SaveStored(stream); }

// ---------------------------------------------------------------------------
// List

TConcPlotList::TConcPlotList(T_WholeKwickerHolder* holder, int32_t signature, bool unicode, uint16_t code_page,
                             uint32_t a_LCID)
    : TCVPlottingList(holder, EntriesClassOf<TDadezidancePlotEntry>, signature, unicode, code_page, a_LCID,
                      lt_dadezidance_plot_list, grid_conc_plot),
      OverallPlotEntry(std::make_unique<TDadezidancePlotEntry>(nullptr, unicode)),
      fHolder(holder) {
    // The overall row has no parent and starts flagged, with an empty hit list of 0 words and the
    // initial divisions.
    OverallPlotEntry->data.IsOverallEntry = true;
    OverallPlotEntry->data.divisions = kInitialOverallDivisions;
    OverallPlotEntry->data.general_PlotEntryList = std::make_unique<TGeneralPlotDataList>(0, kInitialOverallDivisions);
}

TConcPlotList::~TConcPlotList() = default;

// Reading and saving both go through this, so settings belong to the holder when there is one and
// to the list's own copy otherwise.
TGeneralPlotSettings& TConcPlotList::PlotSettings() { return fHolder ? fHolder->plot_settings : fOwnPlotSettings; }

// Without a holder names put the search word first.
bool TConcPlotList::FilesFirst() const { return fHolder && fHolder->plot_options.FilesFirst; }

int32_t TConcPlotList::OverallCount() {
    // When the overall row is shown it counts as exactly one extra row above the others.
    return overall_row_wanted ? 1 : TCVPlottingList::OverallCount();
}

// With the overall row shown, grid row 0 is that row and grid row 3 is Entry(2); rows outside the
// list give null.
TDadezidancePlotEntry* TConcPlotList::CPlotDatum(int32_t row) const {
    if (overall_row_wanted) {
        if (row == 0) return OverallPlotEntry.get();
        --row;
    }
    return row >= 0 && row < fCount ? Entry(row) : nullptr;
}

TGeneralPlotDataList* TConcPlotList::GeneralPlotListOfRow(int32_t row) {
    TDadezidancePlotEntry* e = CPlotDatum(row);
    // Null for rows out of range and for rows without a hit list.
    return e ? e->data.general_PlotEntryList.get() : nullptr;
}

std::u16string TConcPlotList::FilenameWithSW(const TDadezidancePlotEntry& rec) const {
    const std::u16string& file = rec.data.plot_filename;
    std::u16string sw = rec.data.plot_sw_string;
    // Lists older than the computed version with two or more search words take the word from the
    // holder by the row's number instead of the stored string.
    if (VersionNumber() < kLeastComputedVersion && fHolder && fHolder->SearchWordCount() >= 2 &&
        rec.data.plot_search_word_number >= 0)
        sw = fHolder->SearchWord(rec.data.plot_search_word_number);
    // FilesFirst gives "text word", otherwise "word text".
    return FilesFirst() ? file + u" " + sw : sw + u" " + file;
}

std::u16string TConcPlotList::FullFilenameFromPlot(const TDadezidancePlotEntry& rec) const {
    if (!fHolder || !fHolder->fTextFilesWithSearchWord) return {};
    const TKwickerFilenamelist& texts = *fHolder->fTextFilesWithSearchWord;
    // File numbers count from 1; 0 and the -1 and -2 markers of no text or a set give an empty
    // name.
    const int32_t i = rec.data.plot_file_number - 1;
    return i >= 0 && i < texts.Count() ? texts.GetFilename(i) : std::u16string();
}

int32_t TConcPlotList::AddPlotEntry(TVersion21PlotEntryRec&& rec) {
    // Creates a new row of this list, moves the record in and clears the overall flag, answering
    // what Add answers.
    auto* row = static_cast<TDadezidancePlotEntry*>(EntriesClassOf<TDadezidancePlotEntry>(this, fOperatingInUnicode));
    row->data = std::move(rec);
    row->data.IsOverallEntry = false;
    return Add(row);
}

void TConcPlotList::Remove(int32_t index) {
    if (index >= 0 && index < fCount) {
        // The row object is deleted here and its slot nulled before the base class removes the
        // index.
        TCVBaseListObject*& slot = CurrentList[static_cast<size_t>(index)];
        delete slot;
        slot = nullptr;
    }
    TCVPlottingList::Remove(index);
}

// Rebuilds the overall row from the rows now in the list: words summed once per text, hits summed,
// and each row's hits merged after scaling to the largest text.
void TConcPlotList::RecomputeOverallPlotEntry() {
    words_in_all_relevant_files = 0;
    words_in_largest_file = 0;
    TVersion21PlotEntryRec overall;
    int32_t divisions = kInitialOverallDivisions;
    bool texts_change = false, words_change = false;
    int64_t all_words = 0, hits = 0;
    // Each text's words count once, however many search words it has rows for.
    std::unordered_map<int32_t, bool> texts_met;
    for (int32_t i = 0; i < fCount; ++i) {
        const TVersion21PlotEntryRec& r = Entry(i)->data;
        if (i > 0) {
            const TVersion21PlotEntryRec& before = Entry(i - 1)->data;
            texts_change = texts_change || r.plot_file_number != before.plot_file_number;
            words_change = words_change || r.plot_search_word_number != before.plot_search_word_number;
        }
        // Rows with a negative file number, such as set rows at -2, always add their words since
        // they match no single text; rows (text 1, 100 words), (text 1, 100), (text 2, 50) give
        // 150.
        if (r.plot_file_number < 0 || texts_met.try_emplace(r.plot_file_number, true).second)
            all_words += r.words_in_file;
        hits += r.hits;
        // Divisions come from the last row, or stay at the initial count when the list is empty.
        divisions = r.divisions;
        words_in_largest_file = std::max(words_in_largest_file, int32_t{r.words_in_file});
    }
    // The word total is clamped into the int32 range.
    words_in_all_relevant_files = static_cast<int32_t>(
        std::clamp<int64_t>(all_words, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    overall.divisions = divisions;
    // The hit total is capped at the int32 maximum.
    overall.hits = static_cast<int32_t>(std::min<int64_t>(hits, std::numeric_limits<int32_t>::max()));
    overall.general_PlotEntryList = std::make_unique<TGeneralPlotDataList>(0, divisions);
    TGeneralPlotDataList& merged = *overall.general_PlotEntryList;
    // The hits without their contexts, as the computation places them.
    for (int32_t i = 0; i < fCount; ++i) {
        const TVersion21PlotEntryRec& r = Entry(i)->data;
        // Rows without words or without a hit list add no positions.
        if (r.words_in_file <= 0 || !r.general_PlotEntryList) continue;
        const TGeneralPlotDataList& own = *r.general_PlotEntryList;
        for (int32_t k = 0; k < own.Count(); ++k)
            merged.AddHit(ScaledPlotPosition(own.Position(k), words_in_largest_file, r.words_in_file));
    }
    overall.IsOverallEntry = true;
    overall.words_in_file = words_in_all_relevant_files;
    // The merged range is the largest text, matching the scaling above.
    merged.range_of_words = words_in_largest_file;
    merged.SortByPosition();
    overall.plot_file_number = -1;
    overall.plot_search_word_number = -1;
    overall.plot_filename = OverallRowName();
    // Dispersion is taken after sorting, on the merged positions.
    overall.dispersion_value = merged.ComputedDispersion();
    OverallPlotEntry->data = std::move(overall);
    // Consecutive rows are compared, so the flag is false only when every row has the same text
    // and search word, including the cases of one row and no rows.
    overall_row_wanted = texts_change || words_change;
}

std::u16string TConcPlotList::OverallRowName() const {
    // With a single search word the overall row is named as that word followed by the overall text
    // in brackets.
    if (fHolder && fHolder->SearchWordCount() == 1)
        return Format(u"%s (%s)", {fHolder->SearchWord(0), OverallText()});
    return OverallText();
}

// ---- stream ----

bool TConcPlotList::SaveToStream(TStream& stream) {
    // The version is raised before writing so the stored header names a layout with the overall
    // row and plot settings; these follow the base list in the order ReadFromStream expects.
    SetVersionNumber(std::max(VersionNumber(), kLeastSavedVersion));
    if (!TCVPlottingList::SaveToStream(stream)) return false;
    return OverallPlotEntry->SaveStored(stream) && SavePlotSettings(stream, PlotSettings());
}

bool TConcPlotList::ReadFromStream(TStream& stream) {
    if (!TCVPlottingList::ReadFromStream(stream)) return false;
    const int32_t V = VersionNumber();
    // Lists before version 16 have no stored overall row and keep the one already in memory.
    if (V >= kFirstVersionWithOverallRow) {
        if (!OverallPlotEntry->ReadStored(stream, V)) {
            LastStreamError = u"the overall plot row";
            return false;
        }
        // The overall flag is forced on whatever the stored record held.
        OverallPlotEntry->data.IsOverallEntry = true;
    }
    // Plot settings are read only from version 22; older lists leave the current settings as they
    // are.
    if (V >= kFirstVersionWithPlotSettings && !ReadPlotSettings(stream, PlotSettings())) {
        LastStreamError = u"the plot settings";
        return false;
    }
    return true;
}

// ---- cells ----

float TConcPlotList::NumericalData(int32_t col, int32_t row) {
    const TDadezidancePlotEntry* e = CPlotDatum(row);
    // Rows out of range answer 1.
    if (!e) return 1.0f;
    const TVersion21PlotEntryRec& r = e->data;
    switch (col) {
        // Column 0 is the grid row number from 1, counting the overall row when it is shown.
        case 0: return static_cast<float>(row + 1);
        case kWordsColumn: return static_cast<float>(r.words_in_file);
        case kHitsColumn: return static_cast<float>(r.hits);
        case kPer1000Column: return HitsPer1000(r.hits, r.words_in_file);
        case kDispersionColumn: return r.dispersion_value;
        case kFileColumn:
        // Text columns have no number and answer 1.
        case kPlotColumn: return 1.0f;
        default: break;
    }
    // Formulas see the entry's own row.
    if (col >= kStandardColumns && !r.IsOverallEntry)
        return static_cast<float>(GetParsedValue(col - kStandardColumns, row - OverallCount()));
    return 1.0f;
}

void TConcPlotList::DrawgridDataRec(int32_t col, int32_t& row, drawgrid_data_rec& rec, grid_alternatives grid_kind) {
    TCVPlottingList::DrawgridDataRec(col, row, rec, grid_kind);
    // Headings, edge cells, invalid cells and negative rows keep what the base class filled.
    if (!rec.DataOK || rec.IsEdgeData || row < 0) return;
    const TDadezidancePlotEntry* e = CPlotDatum(row);
    if (!e) return;
    const int32_t c = rec.TrueColumn;
    if (rec.GridHeading.numerical) {
        rec.n = NumericalData(c, row);
        // Percentage columns are coloured by their value rounded to a whole number, when colouring
        // is on.
        if (rec.GridHeading.percent_data && GetShouldColourPercentages())
            rec.GridHeading.user_specified_background =
                static_cast<int32_t>(GetAPercentageColour(static_cast<int32_t>(std::nearbyint(rec.n))));
        return;
    }
    // Both strings first get a fixed placeholder, which stays for columns not handled below.
    rec.base_str = u"bolol";
    rec.plot_mainword = u"bolol";
    if (c == kFileColumn) {
        rec.base_str = FilenameWithSW(*e);
        rec.data_type = ddt_string;
    } else if (c == kPlotColumn) {
        rec.plot_mainword = FilenameWithSW(*e);
        if (e->data.general_PlotEntryList) PlotDataToDrawgridRec(rec, *e->data.general_PlotEntryList);
        // The overall row is drawn over its merged range, the largest text's length; other rows
        // over their own word count.
        rec.plot_data.words_in_file =
            e->data.IsOverallEntry && e->data.general_PlotEntryList ? e->data.general_PlotEntryList->range_of_words
                                                                    : e->data.words_in_file;
        rec.plot_data.words_in_biggest_file = words_in_largest_file;
        rec.total_words_in_all_files = words_in_all_relevant_files;
    } else if (IsASetColumnColumn(c) && !e->data.IsOverallEntry) {
        // Category strings are indexed without the overall row; the overall row gets none.
        rec.base_str = GetACategoryString(overall_row_wanted ? row - 1 : row, c);
    }
}

// ---- sorting ----

int32_t TConcPlotList::HeaderColumnToSortNeeded(TSortLevel, int32_t column) {
    switch (column) {
        case kFileColumn: return plot_sort_filename;
        case kWordsColumn: return plot_sort_words;
        case kHitsColumn: return plot_sort_hits;
        case kPer1000Column: return plot_sort_per1000;
        case kDispersionColumn: return plot_sort_dispersion;
        case kPlotColumn:
            // The plot column sorts by first hit when the main sort ascends and by last hit when
            // it descends.
            return CVSortSettings.ascending_orders[main_sort] ? plot_sort_first_plot : plot_sort_last_plot;
        default: return plot_sort_set;
    }
}

void TConcPlotList::Set1Sort(TSortLevel level, int16_t key) {
    TCVPlottingList::Set1Sort(level, key);
    // Only the first three levels get a compare method.
    if (level > third_sort) return;
    // A negative key means the column already recorded for this level.
    const int32_t n = key >= 0 ? key : CVSortSettings.true_column_sort_nums[level];
    TCVBaseListSortCompare c = nullptr;
    switch (n) {
        case plot_sort_filename: c = static_cast<TCVBaseListSortCompare>(&TConcPlotList::CompareFilename); break;
        case plot_sort_words: c = static_cast<TCVBaseListSortCompare>(&TConcPlotList::CompareWords); break;
        case plot_sort_hits: c = static_cast<TCVBaseListSortCompare>(&TConcPlotList::CompareHits); break;
        case plot_sort_dispersion:
            c = static_cast<TCVBaseListSortCompare>(&TConcPlotList::CompareDispersionValue);
            break;
        case plot_sort_per1000: c = static_cast<TCVBaseListSortCompare>(&TConcPlotList::ComparePer1000); break;
        case plot_sort_first_plot: c = static_cast<TCVBaseListSortCompare>(&TConcPlotList::CompareFirstPlot); break;
        case plot_sort_last_plot: c = static_cast<TCVBaseListSortCompare>(&TConcPlotList::CompareLastPlot); break;
        // Any other number, such as a set column, compares category strings.
        default: c = static_cast<TCVBaseListSortCompare>(&TConcPlotList::CompareCategoryString); break;
    }
    CVSortSettings.mainsorts[level] = c;
    // Sorting by file name marks the main sort alphabetical; no other case clears the mark here.
    if (n == plot_sort_filename) CVSortSettings.main_sort_is_alphabetical = true;
}

void TConcPlotList::SetBase(TCVBaseListObject* row, TSortLevel level) {
    const TVersion21PlotEntryRec& r = PE(row)->data;
    // Caches the base value used for comparisons at this level; plot and category sorts cache
    // nothing here.
    switch (CVSortSettings.true_column_sort_nums[level]) {
        case plot_sort_filename: base_compare_string = FilenameWithSW(*PE(row)); break;
        case plot_sort_words: base_compare_int = r.words_in_file; break;
        case plot_sort_hits: base_compare_int = r.hits; break;
        case plot_sort_dispersion: base_compare_float = r.dispersion_value; break;
        case plot_sort_per1000: base_compare_float = HitsPer1000(r.hits, r.words_in_file); break;
        default: break;
    }
}

void TConcPlotList::SetSortSettingsToDefault(bool reset) {
    TCVPlottingList::SetSortSettingsToDefault(reset);
    // The default is the file name column, ascending.
    Set1Sort(main_sort, plot_sort_filename);
    CVSortSettings.ascending_orders[main_sort] = true;
}

void TConcPlotList::EnsureAlphabeticalAscendingSort() {
    // Makes the main sort alphabetical, by file name, and ascending, toggling the order as needed.
    SetSortAlphabetical(0, true);
    Set1Sort(main_sort, plot_sort_filename);
    ToggleMainSortAscendsUntilAscending();
}

int32_t TConcPlotList::CompareFilename(TCVBaseListObject* Item, TCVBaseListObject* Base) {
    // Compares the shown names, so the order follows FilesFirst.
    return Compare2Strings(FilenameWithSW(*PE(Item)), FilenameWithSW(*PE(Base)));
}

int32_t TConcPlotList::CompareWords(TCVBaseListObject* Item, TCVBaseListObject* Base) {
    return CompareLongints(PE(Item)->data.words_in_file, PE(Base)->data.words_in_file);
}

int32_t TConcPlotList::CompareHits(TCVBaseListObject* Item, TCVBaseListObject* Base) {
    return CompareLongints(PE(Item)->data.hits, PE(Base)->data.hits);
}

int32_t TConcPlotList::CompareDispersionValue(TCVBaseListObject* Item, TCVBaseListObject* Base) {
    return CompareSingles(PE(Item)->data.dispersion_value, PE(Base)->data.dispersion_value);
}

int32_t TConcPlotList::ComparePer1000(TCVBaseListObject* Item, TCVBaseListObject* Base) {
    const TVersion21PlotEntryRec &x = PE(Item)->data, &y = PE(Base)->data;
    return CompareSingles(HitsPer1000(x.hits, x.words_in_file), HitsPer1000(y.hits, y.words_in_file));
}

int32_t TConcPlotList::CompareFirstPlot(TCVBaseListObject* Item, TCVBaseListObject* Base) {
    // Rows without hits sort as if their first hit were at 0.
    return CompareSingles(RelativePlotPosition(Item, false), RelativePlotPosition(Base, false));
}

int32_t TConcPlotList::CompareLastPlot(TCVBaseListObject* Item, TCVBaseListObject* Base) {
    // Rows without hits sort as if their last hit were at 0.
    return CompareSingles(RelativePlotPosition(Item, true), RelativePlotPosition(Base, true));
}

// ---------------------------------------------------------------------------
// ComputePlot

namespace {

// A row of the plot while it is built.
struct TPlotRowBuild {
    int64_t index = 0;                 // place in the row grid
    int32_t largest_words = 0;         // longest text of the row
    std::u16string text_name, sw_name;  // joined names (sets)
    TVersion21PlotEntryRec rec;        // filled on the row's first hit
    bool has_hits = false;
};

// The index of the first set holding i; -1 for none.
int32_t SetOf(const TArray_of_Array_Of_integer& sets, int32_t i) {
    // Linear search; a number in several sets belongs to the first, so with sets {0,2} and {2,3}
    // number 2 gives 0.
    for (size_t k = 0; k < sets.size(); ++k)
        if (std::find(sets[k].begin(), sets[k].end(), i) != sets[k].end()) return static_cast<int32_t>(k);
    return -1;
}

// Adds a name to a row's name: not again when it is already there; joined
// while the name is short; then the set's members as numbers.
void AddToRowName(std::u16string& row_name, const std::u16string& name, const char16_t* set_format,
                  const TArray_of_Array_Of_integer* sets, int32_t set) {
    // Empty names and names already found inside the row's name are skipped.
    if (name.empty() || row_name.find(name) != std::u16string::npos) return;
    if (row_name.empty()) {
        row_name = name;
    } else if (row_name.size() < kJoinedNameLimit) {
        // Names are joined with " ," while the row name is under 20 characters: "alpha" then
        // "beta" gives "alpha ,beta".
        row_name += u" ," + name;
    } else if (sets && set >= 0) {
        // Once the name is long, it is replaced by the format filled with the set's members as a
        // number list.
        row_name = Format(set_format, {HumanAbbreviatedNumberListString((*sets)[static_cast<size_t>(set)], 1)});
    }
}

}  // namespace

// Builds the plot list from the dadezidance lines: one row per text and search word, or per pair
// of text and search-word sets when BySets, plus an overall row of every counted hit scaled to the
// largest text; answers whether any row was added.
bool T_WholeKwickerHolder::ComputePlot(bool BySets) {
    TConcPlotList& plot = *fConcPlotList;
    TDadezidanceList& lines = *fDadezidanceList;
    TRulerPlotWordCloudColoursRec ruler;
    GetRulerPlotWordCloudFeatures(ruler);
    // At least 2 divisions, whatever the ruler asks.
    const int32_t divisions = std::max(2, int32_t{ruler.plot_divisions});
    plot.ClearButNotGridHeadings();
    plot.SetUnicode(lines.OperatingInUnicode());
    const TKwickerFilenamelist& texts = *fTextFilesWithSearchWord;
    const int32_t T = texts.Count();
    const int32_t S = fSWs->Count();
    // Answers false with no texts or no lines before the search-word check, after the list is
    // already cleared.
    if (T == 0 || lines.Count() == 0) return false;
    if (S == 0) throw Exception(u"ComputePlot error: no search-words");

    // The row grid: T' x S' rows (sets: the set counts, each no more than its
    // items); a text or search word maps to its set's place.
    const TArray_of_Array_Of_integer& text_sets = plot_options.FileNumberSets;
    const TArray_of_Array_Of_integer& sw_sets = plot_options.SearchWordNumberSets;
    // With sets, the grid has as many places as sets, but no more than the texts or search words
    // themselves.
    const int64_t Tn = BySets ? std::min<int64_t>(static_cast<int64_t>(text_sets.size()), T) : T;
    const int64_t Sn = BySets ? std::min<int64_t>(static_cast<int64_t>(sw_sets.size()), S) : S;
    const bool files_first = plot_options.FilesFirst;
    std::vector<int32_t> text_place(static_cast<size_t>(T)), sw_place(static_cast<size_t>(S));
    // Without sets a text's place is its own number; with sets it is the first set holding it, or
    // -1.
    for (int32_t t = 0; t < T; ++t) text_place[static_cast<size_t>(t)] = BySets ? SetOf(text_sets, t) : t;
    for (int32_t s = 0; s < S; ++s) sw_place[static_cast<size_t>(s)] = BySets ? SetOf(sw_sets, s) : s;
    // The row index of text t and search word s; -1 when none (a set place
    // beyond the grid has no row).
    const auto row_index = [&](int32_t t, int32_t s) -> int64_t {
        const int64_t a = text_place[static_cast<size_t>(t)], b = sw_place[static_cast<size_t>(s)];
        // Lines whose text or search word is in no set, or in a set past the grid, have no row.
        if (a < 0 || b < 0 || a >= Tn || b >= Sn) return -1;
        // With Tn=2 and Sn=3, text 1 and word 0 give 3 when files come first (words vary fastest)
        // and 1 otherwise (texts vary fastest).
        return files_first ? b + Sn * a : a + Tn * b;
    };

    ShowShortProgress(u"plots");
    // The overall row and both totals are reset before anything is counted.
    plot.OverallPlotEntry->Clear();
    plot.words_in_all_relevant_files = 0;
    plot.words_in_largest_file = 0;
    TVersion21PlotEntryRec overall;
    overall.IsOverallEntry = true;
    overall.divisions = divisions;
    overall.general_PlotEntryList = std::make_unique<TGeneralPlotDataList>(0, divisions);
    overall.plot_file_number = -1;
    overall.plot_search_word_number = -1;

    // Preparation: names and lengths of the texts, names of the search words.
    std::vector<std::u16string> text_names(static_cast<size_t>(T));
    std::vector<int32_t> text_words(static_cast<size_t>(T));
    int64_t all_words = 0;
    for (int32_t t = 0; t < T; ++t) {
        const TKwickerFilenameEntry* e = texts.Entry(t);
        text_names[static_cast<size_t>(t)] = ShortTextName(e->FullFilename());
        const int32_t stored = e->fData.base.words_in_source_file;
        const int32_t words = stored == std::numeric_limits<int32_t>::min() ? std::numeric_limits<int32_t>::max()
                                                                              : std::abs(stored);
        text_words[static_cast<size_t>(t)] = words;
        all_words += words;
        plot.words_in_largest_file = std::max(plot.words_in_largest_file, words);
    }
    // The total over all texts is capped at the int32 maximum.
    const int32_t all_words32 = static_cast<int32_t>(std::min<int64_t>(all_words, std::numeric_limits<int32_t>::max()));
    overall.words_in_file = all_words32;
    plot.words_in_all_relevant_files = all_words32;
    std::vector<std::u16string> sw_names(static_cast<size_t>(S));
    for (int32_t s = 0; s < S; ++s) sw_names[static_cast<size_t>(s)] = SearchWord(s);

    // Rows met, in first-met order, found by their grid index; consecutive
    // lines usually share a row.
    std::vector<TPlotRowBuild> rows;
    std::unordered_map<int64_t, int32_t> slot_of;
    int64_t last_index = -1;
    int32_t last_slot = -1;
    // Answers the place in rows for a grid index, adding an empty row the first time the index is
    // met; the last index is cached since neighbouring lines usually match.
    const auto slot_for = [&](int64_t index) {
        if (index == last_index) return last_slot;
        // A new index gets the place rows.size(), which the emplace_back just below fills.
        auto [it, added] = slot_of.try_emplace(index, static_cast<int32_t>(rows.size()));
        if (added) {
            rows.emplace_back();
            rows.back().index = index;
        }
        last_index = index;
        last_slot = it->second;
        return last_slot;
    };
    const int32_t n = lines.Count();
    // The text and search word of a line, when both are in range.
    const auto line_place = [&](int32_t i, int32_t& t, int32_t& s) {
        const TKwickerEntryRecHeld& b = lines.Line(i)->fData.base;
        // Text numbers in the lines count from 1, so they are moved to 0-based here.
        t = b.filename_num_original - 1;
        s = b.sw_number;
        return t >= 0 && t < T && s >= 0 && s < S;
    };
    // Without sets a row is one text and one search word: its names and
    // length are those of the text, so only sets need this pass.
    for (int32_t i = 0; BySets && i < n; ++i) {
        if (panic_mode >= panic_stop_asap) break;
        if (lines.EntryIsDeleted(i)) continue;
        int32_t t = 0, s = 0;
        if (!line_place(i, t, s)) continue;
        const int64_t index = row_index(t, s);
        if (index < 0) continue;
        TPlotRowBuild& row = rows[static_cast<size_t>(slot_for(index))];
        // Text names are joined only when there is more than one text, search-word names only when
        // there is more than one word.
        if (T > 1)
            AddToRowName(row.text_name, text_names[static_cast<size_t>(t)], u"texts %s", &text_sets,
                         text_place[static_cast<size_t>(t)]);
        if (S > 1)
            AddToRowName(row.sw_name, sw_names[static_cast<size_t>(s)], u"search-words %s", &sw_sets,
                         sw_place[static_cast<size_t>(s)]);
        // A set row is as long as the longest text among its lines.
        row.largest_words = std::max(row.largest_words, text_words[static_cast<size_t>(t)]);
    }

    // Hits.
    const TGeneralPlotSettings& settings = plot_settings;
    // Contexts are kept only when the settings allow at least as many entries as there are lines
    // and ask for contexts.
    const bool with_context =
        settings.max_source_entries >= n && static_cast<bool>(settings.include_context_strings_in_compute);
    // The context length is clamped between 0 and the global string limit.
    const int32_t context_len = std::clamp(settings.context_len, 0, global_string_safety_limit);
    // The places of the hits, overall and in their rows (as these grow), a
    // row of each text and search word met, and the contexts.
    constexpr uint64_t kPlotBytesPerRow = 1024;
    // The estimate counts five uint32 per line, 1024 bytes per row for up to min(T*S, n) rows,
    // and, when contexts are kept, two strings and the held text per line.
    KwickerListMemory(static_cast<uint64_t>(n) * 5 * sizeof(uint32_t) +
                      static_cast<uint64_t>(std::min<int64_t>(int64_t{T} * S, n)) * kPlotBytesPerRow +
                      (with_context ? static_cast<uint64_t>(n) * (2 * sizeof(std::u16string) +
                                                                  HeldTextBytes(static_cast<size_t>(context_len)))
                                    : 0));
    TGeneralPlotDataList& overall_hits = *overall.general_PlotEntryList;
    // Room is made for one overall hit per line.
    if (overall_hits.Capacity() < n) overall_hits.SetCapacity(n);
    int64_t overall_count = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (panic_mode >= panic_stop_asap) break;
        if (i % kProgressLines == 0 && GlobalProgress)
            GlobalProgress->OverallPercent(static_cast<int32_t>(int64_t{i} * 100 / n));
        // Yields on every line, while progress is only reported every 256 lines.
        MyYieldProcess();
        if (lines.EntryIsDeleted(i)) continue;
        int32_t t = 0, s = 0;
        if (!line_place(i, t, s)) continue;
        const int32_t words = text_words[static_cast<size_t>(t)];
        TDadezidanceEntry& line = *lines.Line(i);
        const int32_t w = line.fData.base.word_num;
        // Lines in texts of 0 words or with a negative word number count neither overall nor in a
        // row.
        if (words <= 0 || w < 0) continue;
        // A hit list counts positions from 0 below its range of words: word
        // number w (from 1) is at w - 1, so a hit on a text's last word
        // falls in the last division.
        const int32_t at = std::max(w - 1, 0);
        // Overall positions are scaled to the largest text: position 49 in a 100-word text, with a
        // largest text of 400, lands at 196.
        overall_hits.AddHit(ScaledPlotPosition(at, plot.words_in_largest_file, words));
        ++overall_count;
        const int64_t index = row_index(t, s);
        // A line with no row still counts in the overall row.
        if (index < 0) continue;
        TPlotRowBuild& row = rows[static_cast<size_t>(slot_for(index))];
        TVersion21PlotEntryRec& r = row.rec;
        // The first hit of a row fills its record; set rows get -2 for both numbers and the joined
        // names.
        if (!row.has_hits) {
            row.has_hits = true;
            // A set row's hit list spans its longest text; a single row spans its own text.
            const int32_t length = BySets ? row.largest_words : words;
            r.plot_file_number = BySets ? -2 : line.fData.base.filename_num_original;
            r.plot_search_word_number = BySets ? -2 : s;
            r.general_PlotEntryList = std::make_unique<TGeneralPlotDataList>(length, divisions);
            r.words_in_file = length;
            r.divisions = divisions;
            r.dispersion_value = 0;
            r.plot_filename = BySets ? row.text_name : text_names[static_cast<size_t>(t)];
            r.plot_sw_string = BySets ? row.sw_name : sw_names[static_cast<size_t>(s)];
        }
        ++r.hits;
        const uint32_t position =
            BySets ? ScaledPlotPosition(at, row.largest_words, words) : static_cast<uint32_t>(at);
        r.general_PlotEntryList->AddHit(
            position, with_context ? line.DadezidanceCharactersAroundMidpoint(context_len) : std::u16string());
    }

    // The overall row.
    overall.hits = static_cast<int32_t>(std::min<int64_t>(overall_count, std::numeric_limits<int32_t>::max()));
    overall_hits.range_of_words = plot.words_in_largest_file;
    overall_hits.SortByPosition();
    overall.plot_filename = plot.OverallRowName();
    // Dispersion is computed after the hits are sorted by position.
    overall.dispersion_value = overall_hits.ComputedDispersion();
    plot.OverallPlotEntry->data = std::move(overall);

    // The rows in grid order.
    std::sort(rows.begin(), rows.end(),
              [](const TPlotRowBuild& a, const TPlotRowBuild& b) { return a.index < b.index; });
    for (TPlotRowBuild& row : rows) {
        // Rows found in the names pass whose lines were all skipped later have no hits and are
        // left out.
        if (!row.has_hits) continue;
        TGeneralPlotDataList& hits = *row.rec.general_PlotEntryList;
        hits.SortByPosition();
        row.rec.dispersion_value = hits.ComputedDispersion();
        plot.AddPlotEntry(std::move(row.rec));
    }
    // Raising the version to the computed one makes FilenameWithSW use the stored search-word
    // strings.
    plot.SetVersionNumber(std::max(plot.VersionNumber(), TConcPlotList::kLeastComputedVersion));
    // The overall row is shown whenever there is more than one text or search word, even when only
    // one row has hits.
    plot.overall_row_wanted = T > 1 || S > 1;
    work_done.Plot_computed = true;
    ShowShortProgress(u"");
    // False when no line produced a row, even though the overall row was set.
    return plot.Count() > 0;
}

}  // namespace cv
