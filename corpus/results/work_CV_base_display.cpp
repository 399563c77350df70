/*
 * Provides the grid display, heading and column queries, formula hooks, column statistics, row
 * selection, word search and category checking of TCVBaseDataClass. Grid row 0 is the heading row,
 * the next OverallCount() rows are overall rows, and the rows after those show list entries;
 * EntryOfDataRow turns a data row into an entry index for DrawgridDataRec and
 * CopyOfTheSelectedRows. Searches put pointers to the word, prefix and suffix into the
 * base_compare_* fields, where the comparer function pointers read them. The Find_WordStr
 * overloads build those buffers in the list's mode, UTF-16 or 8-bit in Codepage, and most of them
 * clear the pointers before returning. ComputeColumnTotals and CheckAllForCondition walk every
 * entry, yielding between rows.
 */
#include "corpus/results/work_CV_base_display.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "corpus/results/GridHeadingsU.h"
#include "corpus/results/Parser.h"
#include "corpus/results/search_categorising.h"
#include "corpus/results/work_CV_base.h"
#include "platform/win/CharTypes.h"
#include "platform/win/CodePages.h"
#include "runtime/identity/GeneralRuntime1Const.h"
#include "runtime/identity/ResStrings.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/lists/DefaultSortScope.h"
#include "runtime/lists/Useful_Classes.h"
#include "runtime/records/dates_and_timeline_periods.h"
#include "runtime/strings/WinGenOk.h"
#include "runtime/strings/my_string_functions_fields.h"
#include "runtime/strings/my_string_functions_kinds.h"
#include "runtime/strings/my_string_functions_words.h"
#include "runtime/styles/colour_utils.h"
#include "suite/runtimepack2/runtimepack2_statistics.h"
#include "suite/tokenpool/TOKENPOOL7_colours.h"

namespace cv {

namespace {

// The empty row string of either mode (a zero unit is a zero byte too).
constexpr char16_t kEmptyEntryString[1] = {};

// Statistics values outside what a single holds are shown as 0.
float StoredStatistic(long double v) {
    // Only finite values no larger in magnitude than FLT_MAX are narrowed. With no rows, the
    // maximum stays at minus infinity and is stored as 0.
    return std::isfinite(v) && std::fabs(v) <= static_cast<long double>(FLT_MAX) ? static_cast<float>(v) : 0.0f;
}

// A word held in the mode of a list: UTF-16 as it is, 8-bit in the list's
// code page. The buffer lives as long as the object.
class TModeWord {
public:
    // In UTF-16 mode the text is kept unchanged and is always held. In 8-bit mode an exact
    // conversion is tried first, and a lossy conversion is the fallback.
    TModeWord(const std::u16string& text, bool unicode, int32_t code_page) : unicode_(unicode) {
        if (unicode) {
            wide_ = text;
            return;
        }
        const auto page = static_cast<UINT>(code_page);
        std::optional<std::string> exact;
        // An exact conversion is only tried for CP_ACP or a code page Windows accepts. For any
        // other page, exact stays empty and the word counts as not held.
        if (page == CP_ACP || IsValidCodePage(page)) exact = StringToAnsiExactly(text, page);
        held_ = exact.has_value();
        // The fallback conversion may replace characters, so a word built this way is used only
        // when held_ is false.
        narrow_ = exact ? std::move(*exact)
                        : ConvertedFromWideString(page, text.data(), static_cast<int32_t>(text.size()));
    }
    // The pointer points into this object's own buffer. It is valid only while the object lives
    // and is not changed.
    TEntryString Pointer() {
        return unicode_ ? static_cast<TEntryString>(wide_.data()) : static_cast<TEntryString>(narrow_.data());
    }
    // False when the list's code page cannot hold the word exactly: no row
    // holds it then (its '?' would match a real '?').
    bool Held() const { return held_; }

private:
    // Chooses which of the two buffers Pointer returns. held_ starts true, so a UTF-16 word is
    // always held.
    bool unicode_;
    bool held_ = true;
    std::u16string wide_;
    std::string narrow_;
};

}  // namespace

// ---------------------------------------------------------------------------
// Cell display

void TCVBaseDataClass::DrawgridDataRec(int32_t col, int32_t& row, drawgrid_data_rec& rec,
                                       grid_alternatives grid_kind) {
    // The record is reset first, so no field from a previous cell carries over.
    rec = drawgrid_data_rec{};
    rec.GridHeading = OneGridHeading(col);
    rec.TrueColumn = rec.GridHeading.original_column;
    // The top-left cell is a right-aligned edge string loaded from resources.
    if (row == 0 && rec.TrueColumn == 0) {
        rec.IsEdgeData = true;
        rec.GridHeading.alignment = right_aligned;
        rec.data_type = ddt_string;
        rec.base_str = LoadResString(GeneralRuntime1Const::CVN);
    } else if (!(row > 0 && rec.TrueColumn > 0)) {
        if (row == 0)
            TopRowDataRec(rec.TrueColumn, rec);
        else
            rec.n = static_cast<float>(row);
    }
    rec.IsMainWordColumn = MainWordColumn() == rec.TrueColumn;
    // row is a reference, so the caller gets back the data row: grid row minus 1.
    --row;
    // Data rows run from 0 to fCount + OverallCount() − 1, and the sum is taken in 64 bits.
    // Example: fCount 10 and 2 overall rows make grid rows 1 to 12 data rows.
    rec.DataOK = row >= 0 && static_cast<int64_t>(row) < static_cast<int64_t>(fCount) + OverallCount();
    if (!rec.DataOK) return;
    // Overall rows and rows with no entry give −1, so they get no special features.
    const int32_t entry = EntryOfDataRow(row, grid_kind);
    if (entry >= 0) FillSpecialFeatures(entry, rec);
}

// Returns the entry index shown on a data row, or −1 for overall rows and for rows outside the
// list.
int32_t TCVBaseDataClass::EntryOfDataRow(int32_t row, grid_alternatives grid_kind) {
    // A plot list's ConvertedForFrequency makes the same subtraction.
    const int32_t overall = OverallCount();
    // The first OverallCount() data rows are the overall rows.
    if (row < overall) return -1;
    // Example: with 3 overall rows, data row 5 is entry 2. With no overall rows, the row goes
    // through ConvertedForFrequency for the grid kind.
    const int32_t entry = overall > 0 ? row - overall : ConvertedForFrequency(row, grid_kind);
    return entry >= 0 && entry < fCount ? entry : -1;
}

// Makes the cell a right-aligned integer edge cell with no typefaces and no decimals, showing the
// row number.
void TCVBaseDataClass::LeftmostColumnDataRec(int32_t row, drawgrid_data_rec& rec) {
    rec.IsEdgeData = true;
    rec.data_type = ddt_integer;
    rec.GridHeading.typefaces = {};
    rec.GridHeading.alignment = right_aligned;
    rec.GridHeading.decimals = 0;
    rec.n = static_cast<float>(row);
}

// The unsigned compare rejects negative rows as well as rows at or past fCount.
TSpecialFeatures TCVBaseDataClass::GetSpecialFeatures(int32_t row) {
    if (static_cast<uint32_t>(row) >= static_cast<uint32_t>(fCount))
        FailIndex(u"trying to get Special Features index %d (Count = %d)", row, __LINE__);
    TSpecialFeatures result;
    const TCVBaseListObject* r = CurrentList[static_cast<size_t>(row)];
    // An empty entry, or one without a private object, has no features.
    if (!r || !r->privateobj) return result;
    const TPrivateObj& p = *r->privateobj;
    // One annotation with a nonzero background colour is enough for sf_coloured_annotation.
    for (int32_t i = 0; i < p.annotations.Count(); ++i)
        if (p.annotations.GetABackgroundColour(i) != 0) {
            result.Include(sf_coloured_annotation);
            break;
        }
    if (p.NotForSaving()) result.Include(sf_not_for_saving);
    if (p.JoinedElsewhere()) result.Include(sf_joined_elsewhere);
    if (p.ExtraFontList.Count() > 0) result.Include(sf_extra_fonts);
    if (p.joinlist.Count() > 0) result.Include(sf_has_joined);
    if (p.Matched()) result.Include(sf_matched);
    // Mark value 1 gives the first-mark feature and mark value 2 gives the later-mark feature.
    // Other values give neither.
    if (p.Marcacao() == 1) result.Include(sf_first_mark);
    if (p.Marcacao() == 2) result.Include(sf_later_mark);
    if (p.Deleted()) result.Include(sf_deleted);
    return result;
}

// row is an entry index here, not a grid row. It copies the features of GetSpecialFeatures into
// the display flags of rec.
void TCVBaseDataClass::FillSpecialFeatures(int32_t row, drawgrid_data_rec& rec) {
    const TSpecialFeatures features = GetSpecialFeatures(row);
    if (features.Empty()) return;
    TCVBaseListObject* r = CurrentList[static_cast<size_t>(row)];
    // The category background applies only to set columns. TrueColumn is an original column
    // number, which is what fColumnSetnums holds.
    if (features.Contains(sf_coloured_annotation) && IsASetColumnColumn(rec.TrueColumn)) {
        const int32_t colour = r->GetCategory(rec.TrueColumn).background_colour;
        rec.GridHeading.user_specified_background = colour;
        // The colour is always stored, but it is only used as custom when IsOKBackgroundColour
        // accepts it.
        rec.GridHeading.has_custom_colours = IsOKBackgroundColour(colour);
    }
    rec.deleted = features.Contains(sf_deleted);
    rec.matched = features.Contains(sf_matched);
    rec.hasjoined = features.Contains(sf_has_joined);
    rec.joined_elsewhere = features.Contains(sf_joined_elsewhere);
    if (features.Contains(sf_first_mark)) rec.marcacao = 1;
    if (features.Contains(sf_later_mark)) rec.marcacao = 2;
    // rec keeps a pointer into the entry's private object, so it is valid only as long as that
    // object is.
    if (features.Contains(sf_extra_fonts)) rec.colourfontList = &r->privateobj->ExtraFontList;
}

// A negative row or one at or past fCount goes to FailIndex. A null entry gives an empty string.
std::u16string TCVBaseDataClass::GetCellString(int32_t row, int32_t col) {
    if (static_cast<uint32_t>(row) >= static_cast<uint32_t>(fCount))
        FailIndex(u"trying to get row index %d (Count = %d)", row, __LINE__);
    TCVBaseListObject* r = CurrentList[static_cast<size_t>(row)];
    return r ? r->GetAWordAsString(row, col, fOperatingInUnicode) : std::u16string();
}

std::u16string TCVBaseDataClass::GetPrefixString(int32_t row, int32_t col) {
    if (static_cast<uint32_t>(row) >= static_cast<uint32_t>(fCount))
        FailIndex(u"trying to get row index %d (Count = %d)", row, __LINE__);
    TCVBaseListObject* r = CurrentList[static_cast<size_t>(row)];
    return r ? r->GetAPrefixAsString(col) : std::u16string();
}

// The base list keeps no suffixes, so GetCellStringWithAffixes gives prefix plus word.
std::u16string TCVBaseDataClass::GetSuffixString(int32_t, int32_t) { return {}; }

std::u16string TCVBaseDataClass::GetCellStringWithAffixes(int32_t row, int32_t col) {
    return GetPrefixString(row, col) + GetCellString(row, col) + GetSuffixString(row, col);
}

void TCVBaseDataClass::SetCellString(int32_t row, int32_t col, const std::u16string& word) {
    // Unlike the getters, an out-of-range row or a null entry is ignored here without a failure.
    if (static_cast<uint32_t>(row) >= static_cast<uint32_t>(fCount)) return;
    TCVBaseListObject* r = CurrentList[static_cast<size_t>(row)];
    if (!r) return;
    r->SetAWordAsString(row, col, word, fOperatingInUnicode);
    // The generation is bumped only after a word was actually set.
    BumpGeneration();
}

// treatment picks how tag-like affixes, those containing '<', are shown. Values outside 0 to 3
// leave the prefix and suffix fields as they were.
void TCVBaseDataClass::FormatDrawGridDataRecPrefixEtcForTagTreatment(drawgrid_data_rec& rec, int32_t row,
                                                                    int32_t treatment) {
    rec.base_str = GetCellString(row, rec.TrueColumn);
    switch (treatment) {
        case 0:
            rec.suffix = GetSuffixString(row, rec.TrueColumn);
            rec.show_suffix = !rec.suffix.empty();
            rec.prefix = GetPrefixString(row, rec.TrueColumn);
            // Example: the prefix "<b>" is hidden under treatment 0, while a prefix with no '<' is
            // shown.
            rec.Show_prefix = !rec.prefix.empty() && rec.prefix.find(u'<') == std::u16string::npos;
            break;
        case 1:
            rec.prefix = GetPrefixString(row, rec.TrueColumn);
            // The opposite of treatment 0: the prefix is shown only when it holds a '<'. The
            // suffix is not fetched again here, so whatever rec already had is kept.
            rec.Show_prefix = rec.prefix.find(u'<') != std::u16string::npos;
            rec.show_suffix = !rec.suffix.empty();
            break;
        case 2:
            rec.prefix.clear();
            rec.Show_prefix = false;
            // The tag kept in the prefix field is shown after the word.
            rec.suffix = GetPrefixString(row, rec.TrueColumn);
            rec.show_suffix = rec.suffix.find(u'<') != std::u16string::npos;
            break;
        case 3:
            // Treatment 3 shows the bare word only.
            rec.prefix.clear();
            rec.suffix.clear();
            rec.Show_prefix = false;
            rec.show_suffix = false;
            break;
        default:
            break;
    }
}

std::u16string TCVBaseDataClass::GetMainWordOfRow(int32_t row) {
    TCVBaseListObject* r = GetADataEntry(row);
    if (!r) return {};
    const int32_t c = r->ThisListsMainWordColumn();
    // A list with no main word column, meaning a negative column, gives an empty string.
    return c < 0 ? std::u16string() : GetCellString(row, c);
}

void TCVBaseDataClass::SetDDT_Type(drawgrid_data_rec& rec) {
    // Only numerical headings change type: any decimals give ddt_single, and 0 decimals give
    // ddt_integer.
    if (rec.GridHeading.numerical) rec.data_type = rec.GridHeading.decimals > 0 ? ddt_single : ddt_integer;
}

void TCVBaseDataClass::FillNumericalCell(int32_t col, int32_t row, drawgrid_data_rec& rec) {
    rec.data_type = rec.GridHeading.decimals > 0 ? ddt_single : ddt_integer;
    rec.n = NumericalData(col, row);
    // The percentage colour is looked up with the value rounded to the nearest integer, so 42.6
    // uses 43.
    if (rec.GridHeading.percent_data && GetShouldColourPercentages())
        rec.GridHeading.show_as_percent_colour = GetAPercentageColour(static_cast<int32_t>(std::nearbyint(rec.n)));
}

// Builds one tab-joined "heading: value" part for each visible column from column 1 on, so the
// row-number column is left out.
std::u16string TCVBaseDataClass::EntryDetailsAsString(int32_t row) {
    std::u16string result;
    const int32_t n = fGridHeadings ? fGridHeadings->Count() : 0;
    for (int32_t c = 1; c < n; ++c) {
        const TGrid_head32 h = fGridHeadings->GetAGridHeading(c);
        // Hidden headings and those narrower than 3 are skipped.
        if (!h.heading_visible || h.pixel_width96 < 3) continue;
        drawgrid_data_rec rec;
        // DrawgridDataRec expects a grid row and decrements it, hence the copy plus 1.
        int32_t grid_row = row + 1;  // the grid row of the list row
        DrawgridDataRec(c, grid_row, rec, BaseGridKind);
        std::u16string part = h.heading + u": ";
        switch (rec.data_type) {
            case ddt_string: part += rec.prefix + rec.base_str + rec.suffix; break;
            case ddt_integer:
            case ddt_single: part += FormattedWithDecimals(rec.n, h.decimals, true, false); break;
            case ddt_julian_date:
                part += rec.textual_date == 0 ? std::u16string(u"??")
                                              : JulianToStringRemovingConst(rec.textual_date, h.timeline_basis, false);
                break;
            default: break;
        }
        result = AddWithTab(result, part);
    }
    return result;
}

// ---------------------------------------------------------------------------
// Headings and columns

TGrid_head32 TCVBaseDataClass::OneGridHeading(int32_t col) const {
    // Without headings, a default heading is returned.
    return fGridHeadings ? fGridHeadings->GetAGridHeading(col) : TGrid_head32{};
}

int32_t TCVBaseDataClass::Original_Column(int32_t col) const {
    return fGridHeadings ? fGridHeadings->OriginalColumnNumber(col) : -1;
}

TOutput_results_case TCVBaseDataClass::GetOutputCase() const {
    const int32_t c = cloudData.word_column;
    // The column comes from cloudData.word_column. Without headings, or with that column out of
    // range, the result is upper_case_output.
    if (!fGridHeadings || c < 0 || c >= fGridHeadings->Count()) return upper_case_output;
    return fGridHeadings->GetAGridHeading(c).output_case;
}

TtriBool TCVBaseDataClass::HeadingSortStateAscending(int32_t col) const {
    // While the list is busy, or for a column out of range, the result is quem_sabe.
    if (fListBusy || !fGridHeadings || col < 0 || col >= fGridHeadings->Count()) return quem_sabe;
    return fGridHeadings->GetAGridHeading(col).SortStateAscending;
}

void TCVBaseDataClass::SetHeaderColumnVisible(int32_t col, bool visible) {
    // Column 0 is never hidden or shown here; only columns 1 to Count−1 are.
    if (fGridHeadings && col > 0 && col < fGridHeadings->Count()) fGridHeadings->SetHeadingVisible(col, visible);
}

std::vector<std::u16string> TCVBaseDataClass::AllCurrentHeadings() const {
    std::vector<std::u16string> result;
    if (!fGridHeadings) return result;
    result.reserve(static_cast<size_t>(fGridHeadings->Count()));
    for (int32_t i = 0; i < fGridHeadings->Count(); ++i) result.push_back(fGridHeadings->GetHeadingText(i));
    return result;
}

TCVColumnType TCVBaseDataClass::ExtraColumnType(int32_t col) const {
    if (!fGridHeadings || col < 0 || col >= fGridHeadings->Count()) return tnc_other;
    const TGrid_head32 h = fGridHeadings->GetAGridHeading(col);
    // Only extra computed columns report their own type; all others are tnc_other.
    return h.extra_computed ? h.extra_column_type : tnc_other;
}

bool TCVBaseDataClass::IsASetColumnColumn(int32_t col) const { return fColumnSetnums->IndexOf(col) >= 0; }

int32_t TCVBaseDataClass::CheckedTrueColumnNumber(int32_t col) {
    // Column 0 stands for the predefined set column.
    return col == 0 ? PredefinedSetColumnNumber() : col;
}

// Rebuilds the list of original column numbers that hold sets: the predefined set column plus
// every extra computed column of type tnc_extra_set.
void TCVBaseDataClass::RecomputeColumnSetnums() {
    fColumnSetnums->Clear();
    if (!fGridHeadings) return;
    const int32_t set_column = PredefinedSetColumnNumber();
    for (int32_t i = 0; i < fGridHeadings->Count(); ++i) {
        // std::as_const makes the call use the const Holder accessor.
        const TGrid_head32& h = std::as_const(*fGridHeadings).Holder(i)->data;
        if (h.original_column == set_column || (h.extra_computed && h.extra_column_type == tnc_extra_set))
            fColumnSetnums->AddOneAndSetCountCurrent(h.original_column);
    }
}

TSetColumnInfo TCVBaseDataClass::Current_Set_Column_info() const {
    const int32_t item = fColumnSetnums->GetCurrentItem();
    if (!fGridHeadings || item < 0 || item >= fColumnSetnums->Count()) return {};
    // The stored value is an original column, so it is mapped to its current grid position before
    // the heading text is read.
    const int32_t column = fGridHeadings->CurrentColumnNumber(fColumnSetnums->GetAValue(item));
    return {fGridHeadings->GetHeadingText(column), column};
}

// Besides answering, it records the column being edited, or −1 when the column cannot be edited.
bool TCVBaseDataClass::CanEdit(int32_t col) {
    const bool editable = fGridHeadings && col >= 0 && col < fGridHeadings->Count() &&
                          fGridHeadings->GetAGridHeading(col).editable != nao_pode;
    fColumnBeingEdited = editable ? col : -1;
    return editable;
}

// ---------------------------------------------------------------------------
// Formulas

long double TCVBaseDataClass::GetParsedValue(int32_t index, int32_t a, int32_t b) {
    TParseFormulaHandler& handler = *fParseFormulaHandler;
    // An index outside the stored formulas gives 1.
    if (index < 0 || index >= handler.Original_Strings.Count()) return 1.0L;
    return handler.GetComputedValue(index, *this, TGeneralValueClass, b, a);
}

// Column names in the formula are resolved by exact heading text to the original column of the
// first matching heading. The lookup captures the raw headings pointer.
bool TCVBaseDataClass::NewParseStringAdded(const std::u16string& formula) {
    const TGridHeaderList* headings = fGridHeadings.get();
    const TColumnNameLookup lookup = [headings](std::u16string_view name) -> std::optional<int32_t> {
        if (!headings) return std::nullopt;
        for (int32_t i = 0; i < headings->Count(); ++i) {
            const TGridHeaderHolder* h = headings->Holder(i);
            if (h && h->data.heading == name) return h->data.original_column;
        }
        return std::nullopt;
    };
    return fParseFormulaHandler->Translate_A_String(formula, lookup);
}

// ---------------------------------------------------------------------------
// Statistics

void TCVBaseDataClass::ComputeColumnTotals(int32_t parts) {
    // The flag is set from parts. When parts is 0 or less, it returns without touching any heading
    // data.
    fColumnTotalsComputed = parts > 0;
    if (parts <= 0) return;
    parts = std::min(parts, kMaxColumnTotalParts);
    // Shows five descriptive rows (total, maximum, minimum, mean and standard deviation) plus one
    // row per part, after parts is capped at kMaxColumnTotalParts.
    ColumnTotalRowsToShow = parts + 5;
    const int32_t n_headings = fGridHeadings ? fGridHeadings->Count() : 0;

    struct TAccumulators {
        int32_t column;
        long double total = 0, maximum = -std::numeric_limits<long double>::infinity(),
                    minimum = std::numeric_limits<long double>::infinity(), mean = 0, squares = 0;
        long double part_totals[kMaxColumnTotalParts] = {};
    };
    std::vector<TAccumulators> columns;
    for (int32_t c = 0; c < n_headings; ++c) {
        // Every heading's column data is cleared, but only numerical columns from 1 on get new
        // statistics.
        fGridHeadings->SetHeadingColumnData(c, TGridColumnDataRec32{});
        if (c >= 1 && fGridHeadings->GetAGridHeading(c).numerical) columns.push_back(TAccumulators{c});
    }

    for (int32_t r = 0; r < fCount; ++r) {
        // Splits the rows into parts in order, and the product is taken in 64 bits. Example:
        // fCount 10 and parts 4 put rows 0–2 in part 0, 3–4 in part 1, 5–7 in part 2 and 8–9 in
        // part 3. The index is always below parts.
        const auto part = static_cast<size_t>(static_cast<int64_t>(r) * parts / fCount);
        const long double k = static_cast<long double>(r) + 1;
        for (TAccumulators& a : columns) {
            const long double v = NumericalData(a.column, r);
            a.maximum = std::max(a.maximum, v);
            a.minimum = std::min(a.minimum, v);
            a.part_totals[part] += v;
            a.total += v;
            const long double d = v - a.mean;
            // A running update where d is measured from the mean of the earlier rows. Example: for
            // the values 2 and 4, squares goes 0 then 4·1/2 = 2, and the mean goes 2 then 3.
            a.squares += d * d * r / k;
            a.mean = (r * a.mean + v) / k;
        }
        MyYieldProcess();
    }

    for (const TAccumulators& a : columns) {
        TGridColumnDataRec32 stats;
        // Sample standard deviation, with n − 1 in the divisor. For the values 2 and 4 it is √2,
        // and with one row or none it is 0.
        const long double sd = fCount > 1 ? std::sqrt(a.squares / (fCount - 1)) : 0.0L;
        const long double values[5] = {a.total, a.maximum, a.minimum, a.mean, sd};
        for (int i = 0; i < 5; ++i) stats.descriptives[i] = StoredStatistic(values[i]);
        for (int32_t p = 0; p < parts; ++p) {
            long double v = a.part_totals[p];
            // Parts become percentages of the column total only when that total is positive;
            // otherwise the raw part sums are stored.
            if (a.total > 0) v = v * 100 / a.total;
            stats.descriptives[5 + p] = StoredStatistic(v);
        }
        fGridHeadings->SetHeadingColumnData(a.column, stats);
    }
}

float TCVBaseDataClass::ComputeRelativeEntropyOfValues(int32_t maximum) {
    std::vector<int32_t> values;
    values.reserve(static_cast<size_t>(fCount));
    for (int32_t i = 0; i < fCount; ++i) {
        TCVBaseListObject* r = CurrentList[static_cast<size_t>(i)];
        // A null entry counts as frequency 0.
        values.push_back(r ? r->GetFreq() : 0);
    }
    // With more entries than maximum, the values are sorted and only the first maximum of them are
    // kept. A negative maximum keeps none.
    if (fCount > maximum) {
        SortAnArrayOfIntegers(values, true);
        values.resize(static_cast<size_t>(std::max(maximum, 0)));
    }
    return RelativeEntropy(values);
}

float TCVBaseDataClass::LemmasRelativeEntropy(int32_t row, int32_t maximum) {
    TCVBaseListObject* r = GetADataEntry(row);
    // Only an entry with joined entries has a value here; otherwise the result is 0.
    if (!r || !r->HasJoined()) return 0.0f;
    std::vector<int32_t> values;
    r->OwnJoinlist()->AsArrayOfIntegers(r->WordFrequency(), maximum, values);
    return RelativeEntropy(values);
}

int32_t TCVBaseDataClass::JoinedFrequencyTotal(int32_t row) {
    TCVBaseListObject* r = GetADataEntry(row);
    const TJoinlist* joined = r ? r->OwnJoinlist() : nullptr;
    if (!joined) return 0;
    int64_t total = 0;
    for (int32_t i = 0; i < joined->Count(); ++i)
        if (TCVBaseListObject* j = joined->Item(i)) total += j->WordFrequency();
    // The sum is taken in 64 bits and clamped to the int32 range. Null members are skipped.
    return static_cast<int32_t>(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
}

// ---------------------------------------------------------------------------
// Selections

std::unique_ptr<TCVLongintList> TCVBaseDataClass::CopyOfTheSelectedRows(const TCVLongintList* selected_rows,
                                                                         const TRect& selection,
                                                                         grid_alternatives grid_kind) {
    // The result holds entry indices, not grid rows.
    auto result = std::make_unique<TCVLongintList>();
    // Grid rows showing entries give those entries; others (the heading row,
    // overall and totals rows, rows beyond the list) are left out.
    auto add = [&](int32_t grid_row) {
        const int32_t entry = grid_row >= 1 ? EntryOfDataRow(grid_row - 1, grid_kind) : -1;
        if (entry >= 0) result->AddOne(entry);
    };
    // An explicit row list takes precedence over the rectangle.
    if (selected_rows && selected_rows->Count() > 0) {
        for (int32_t i = 0; i < selected_rows->Count(); ++i) add(selected_rows->GetAValue(i));
    } else {
        // The heading row is never included, and the bottom is capped at the last data row.
        // Example: fCount 5, no overall rows, Top 0 and Bottom 100 give grid rows 1 to 5, which
        // are entries 0 to 4.
        const int32_t top = std::max(selection.Top, 1);
        const int32_t bottom = static_cast<int32_t>(
            std::min<int64_t>(selection.Bottom, int64_t{fCount} + std::max(0, OverallCount())));
        for (int32_t r = top; r <= bottom; ++r) add(r);
    }
    return result;
}

std::unique_ptr<TCVLongintList> TCVBaseDataClass::ComputedListOfMarkedRows() {
    auto result = std::make_unique<TCVLongintList>();
    for (int32_t i = 0; i < fCount; ++i) {
        const TCVBaseListObject* r = CurrentList[static_cast<size_t>(i)];
        const uint8_t mark = r && r->privateobj ? r->privateobj->Marcacao() : 0;
        // First marks are inserted at the front and later marks appended. Example: row 3 with mark
        // 2, row 5 with mark 1 and row 7 with mark 2 give 5, 3, 7.
        if (mark == 1)
            result->InsertOne(0, i);
        else if (mark == 2)
            result->AddOne(i);
    }
    return result;
}

// ---------------------------------------------------------------------------
// Searching

TCVBaseListObject* TCVBaseDataClass::Find_an_Entry(const TCVBaseListObject* row) const {
    if (!row) return nullptr;
    // Matches by pointer identity, not by content, in a linear scan.
    for (int32_t i = 0; i < fCount; ++i)
        if (CurrentList[static_cast<size_t>(i)] == row) return CurrentList[static_cast<size_t>(i)];
    return nullptr;
}

int32_t TCVBaseDataClass::Find_Word(const void* word) {
    // The one zero unit reads as an empty string in both UTF-16 and 8-bit mode, so it serves as
    // both prefix and suffix.
    return Find_Word(word, kEmptyEntryString, fCount, kEmptyEntryString);
}

int32_t TCVBaseDataClass::Find_Word(const void* word, const void* prefix, const void* suffix) {
    return Find_Word(word, prefix, fCount, suffix);
}

int32_t TCVBaseDataClass::Find_Word(const void* word, const void* prefix, int32_t count, const void* suffix) {
    // The comparers only read these.
    base_compare_pointer = const_cast<void*>(word);
    base_compare_prefix_Pointer = const_cast<void*>(prefix);
    base_compare_suffix_Pointer = const_cast<void*>(suffix);
    linguistic_match_found = false;
    // count is capped at fCount. A count below 1 finds nothing.
    count = std::min(count, fCount);
    if (count < 1) return -1;
    if (CVSortSettings.sort_is_alph_ascending) {
        // Binary search, used only when the list is sorted alphabetically ascending. A compare
        // result of 0 or more moves hi down by step, and a negative one moves lo up. The loop ends
        // on a match or when the range can halve no further. Example: count 8 probes 4 first, then
        // 6 or 2.
        int32_t lo = 0, hi = count, mid = 0, c = 0, step = 0;
        do {
            mid = lo + (hi - lo) / 2;
            c = (this->*CompareWordsFunct)(CurrentList[static_cast<size_t>(mid)]);
            step = (hi - lo) / 2;
            if (c >= 0)
                hi -= step;
            else
                lo += step;
        } while (c != 0 && step >= 1);
        // The last index probed is recorded even when nothing matched.
        fnearest_word_num = mid;
        if (c != 0) return -1;
        linguistic_match_found = true;
        return mid;
    }
    // Any other sort order uses a linear scan of the first count entries.
    for (int32_t i = 0; i < count; ++i)
        if ((this->*CompareWordsFunct)(CurrentList[static_cast<size_t>(i)]) == 0) {
            linguistic_match_found = true;
            return i;
        }
    return -1;
}

namespace {

// Drops the list's references to the search buffers of one call.
void ForgetSearchBuffers(TCVBaseDataClass& list) {
    list.base_compare_pointer = nullptr;
    list.base_compare_prefix_Pointer = nullptr;
    list.base_compare_suffix_Pointer = nullptr;
}

std::u16string WideOf(const std::string& s, int32_t code_page) {
    return ConvertedToWideString(static_cast<UINT>(code_page), s.data(), static_cast<int32_t>(s.size()));
}

}  // namespace

int32_t TCVBaseDataClass::Find_WordStr(const std::u16string& word, const std::u16string& prefix,
                                       const std::u16string& suffix, bool case_sensitive) {
    // An empty word returns −1 before the sort scope is set or any field is changed.
    if (word.empty()) return -1;
    TDefaultSortScope sort_scope(case_sensitive);
    base_compare_string = word;
    base_compare_prefix_string = prefix;
    base_compare_suffix_string = suffix;
    // In UTF-16 mode the buffers are the member strings, which outlive the call, so the pointers
    // are left set.
    if (fOperatingInUnicode)
        return Find_Word(base_compare_string.c_str(), base_compare_prefix_string.c_str(),
                         base_compare_suffix_string.c_str());
    TModeWord w(word, false, Codepage), p(prefix, false, Codepage), s(suffix, false, Codepage);
    int32_t result = Find_Word(w.Pointer(), p.Pointer(), s.Pointer());
    // If any of the three parts was converted with loss, the result is dropped, even when the
    // comparers reported a match.
    if (!w.Held() || !p.Held() || !s.Held()) {
        result = -1;
        linguistic_match_found = false;
    }
    ForgetSearchBuffers(*this);
    return result;
}

int32_t TCVBaseDataClass::Find_WordStr(const std::string& word, const std::string& prefix, const std::string& suffix,
                                       bool case_sensitive) {
    if (word.empty()) return -1;
    TDefaultSortScope sort_scope(case_sensitive);
    // In 8-bit mode the narrow strings are taken to be in the list's code page already and are
    // searched as copies.
    if (!fOperatingInUnicode) {
        std::string w(word), p(prefix), s(suffix);
        const int32_t result = Find_Word(w.data(), p.data(), s.data());
        ForgetSearchBuffers(*this);
        return result;
    }
    // In UTF-16 mode each part is widened from Codepage.
    std::u16string w = WideOf(word, Codepage), p = WideOf(prefix, Codepage), s = WideOf(suffix, Codepage);
    const int32_t result = Find_Word(w.data(), p.data(), s.data());
    ForgetSearchBuffers(*this);
    return result;
}

int32_t TCVBaseDataClass::Find_WordStr(const TWord_entry_String_rec& rec, bool case_sensitive) {
    return Find_WordStr(rec.wd, rec.prefix, rec.suffix, case_sensitive);
}

int32_t TCVBaseDataClass::Find_WordStr(const std::u16string& word, bool case_sensitive) {
    if (word.empty()) return -1;
    TDefaultSortScope sort_scope(case_sensitive);
    base_compare_string = word;
    // Only the word field is set here; prefix and suffix are empty in the single-argument
    // Find_Word.
    if (fOperatingInUnicode) return Find_Word(base_compare_string.c_str());
    TModeWord w(word, false, Codepage);
    int32_t result = Find_Word(w.Pointer());
    if (!w.Held()) {
        result = -1;
        linguistic_match_found = false;
    }
    ForgetSearchBuffers(*this);
    return result;
}

int32_t TCVBaseDataClass::Find_WordStr(const std::string& word, bool case_sensitive) {
    if (word.empty()) return -1;
    TDefaultSortScope sort_scope(case_sensitive);
    // In 8-bit mode the TModeWord is built from an empty string and is not used. The narrow copy
    // is searched instead.
    TModeWord w(fOperatingInUnicode ? WideOf(word, Codepage) : std::u16string(), fOperatingInUnicode, Codepage);
    std::string narrow(word);
    const int32_t result = Find_Word(fOperatingInUnicode ? w.Pointer() : static_cast<TEntryString>(narrow.data()));
    ForgetSearchBuffers(*this);
    return result;
}

int32_t TCVBaseDataClass::Find_PosWord(const void* word, bool, bool at_start, bool at_end, bool is_number,
                                       int32_t from_row) {
    // The caller clears this pointer after the search.
    base_compare_pointer = const_cast<void*>(word);
    // Scans from from_row onward, with a negative value treated as 0, and yields before each row.
    // A 0 from FindWordPosFunct counts as a hit.
    for (int32_t r = std::max(0, from_row); r < fCount; ++r) {
        MyYieldProcess();
        if ((this->*FindWordPosFunct)(CurrentList[static_cast<size_t>(r)], at_start, at_end, is_number) == 0)
            return r;
    }
    return -1;
}

int32_t TCVBaseDataClass::Find_PosWordStr(const std::u16string& word, bool case_sensitive, bool at_start,
                                          bool at_end, bool is_number, int32_t from_row) {
    // The flag is set before the empty check, so even a call with an empty word changes how
    // DefaultFindWordPos compares.
    comparing_case_sensitively = case_sensitive;
    if (word.empty()) return -1;
    // Without case sensitivity the search word is uppercased here, and DefaultFindWordPos
    // uppercases each entry to match.
    TModeWord w(case_sensitive ? word : Uppercase(fLCID, word), fOperatingInUnicode, Codepage);
    // A word the code page cannot hold exactly returns −1 without scanning.
    if (!w.Held()) return -1;
    const int32_t result = Find_PosWord(w.Pointer(), case_sensitive, at_start, at_end, is_number, from_row);
    base_compare_pointer = nullptr;
    return result;
}

int32_t TCVBaseDataClass::Find_PosWordStr(const std::string& word, bool case_sensitive, bool at_start, bool at_end,
                                          bool is_number, int32_t from_row) {
    comparing_case_sensitively = case_sensitive;
    if (word.empty()) return -1;
    // The narrow word is widened from Codepage and searched as UTF-16 text.
    return Find_PosWordStr(WideOf(word, Codepage), case_sensitive, at_start, at_end, is_number, from_row);
}

int32_t TCVBaseDataClass::DefaultFindWordPos(TCVBaseListObject* Item, bool at_start, bool at_end, bool is_number) {
    const void* s = Item ? Item->ThisListsMainWord() : nullptr;
    // Case-sensitive searches and null entries are compared as they are.
    if (comparing_case_sensitively || !s)
        return ComparePosFunct(fLCID, s, base_compare_pointer, at_start, at_end, is_number);
    // The entry's main word is widened, uppercased, then put back into the list's mode. Held is
    // not checked for this copy.
    TModeWord upper(Uppercase(fLCID, EntryStringToWide(s, fOperatingInUnicode, Codepage)), fOperatingInUnicode,
                    Codepage);
    return ComparePosFunct(fLCID, upper.Pointer(), base_compare_pointer, at_start, at_end, is_number);
}

bool TCVBaseDataClass::FirstLetterIsUpper(const void* entry_string) const {
    if (!entry_string || LengthFunct(entry_string) == 0) return false;
    char16_t c = 0;
    if (fOperatingInUnicode) {
        c = *static_cast<const char16_t*>(entry_string);
    } else {
        // Only the first byte of the 8-bit string is converted.
        const std::u16string first = ConvertedToWideString(static_cast<UINT>(Codepage),
                                                           static_cast<const char*>(entry_string), 1);
        if (first.empty()) return false;
        c = first[0];
    }
    const uint16_t kind = CharType1(c);
    // Both the upper and the alpha flag must be set in the CT_CTYPE1 type of the character.
    return (kind & C1_UPPER) != 0 && (kind & C1_ALPHA) != 0;
}

// ---------------------------------------------------------------------------
// Search categories

int32_t TCVBaseDataClass::CheckAllForCondition(std::vector<TDoubleSearchCategoryRec>& categories, int32_t from_row,
                                               int32_t action, bool stop_flag, bool remember_flag, bool backwards) {
    // Sets allow_freq_conversion back to true on every exit. During the run it equals stop_flag.
    struct TFreqConversionScope {
        TCVBaseDataClass& list;
        ~TFreqConversionScope() { list.allow_freq_conversion = true; }
    } scope{*this};
    allow_freq_conversion = stop_flag;
    // Only the first requirement of each category keeps the count of rows found.
    for (TDoubleSearchCategoryRec& category : categories) category.requirement[cct_FIRST].found = 0;

    const int32_t set_column = PredefinedSetColumnNumber();
    std::vector<TColor> colours;

    // Whether row r met some category (and what the action does to it).
    auto check_row = [&](int32_t r) {
        const int32_t ri = ConvertedForFrequency(r, BaseGridKind);
        TCVBaseListObject* row = GetADataEntry(ri);
        if (!row) return false;
        // Before any test, the colour action clears the row's old category colour in the set
        // column, so rows that now meet nothing lose it.
        if (action == kConditionActionColour) row->ClearCategoryColour(set_column);
        colours.clear();
        bool met_any = false;
        for (TDoubleSearchCategoryRec& category : categories) {
            for (TSearchRequirementRec& q : category.requirement) {
                if (q.how == ccp_Ignore) continue;
                // For the row-state kinds, the requirement is filled from the row;
                // SearchConditionsMet later judges it.
                switch (q.how) {
                    case ccp_is_deleted: q.is_deleted = row->IsDeleted(); break;
                    case ccp_is_joined_head: q.is_joined_head = row->HasJoined(); break;
                    case ccp_is_Joined_member: q.is_joined_member = row->JoinedElsewhere(); break;
                    case ccp_is_marked: q.is_marked = row->IsMarked(); break;
                    case ccp_is_matched: q.is_matched = row->IsMatched(); break;
                    default: break;
                }
                if (q.Compare_with_OtherDataColumn && q.other_data_numerical && q.other_data_column >= 1)
                    q.n_other_data_column_actual = row->GetAValueAsSingle(ri, q.other_data_column);
                if (q.data_numerical) {
                    q.n_actual = row->GetAValueAsSingle(ri, q.original_data_column);
                    continue;
                }
                q.s_actual = row->GetAWordPlusAffixesAsString(ri, q.original_data_column, fOperatingInUnicode);
                // Without myCaseIsSensitive, the row text is uppercased.
                if (!q.seek_low_flags.Contains(myCaseIsSensitive)) q.s_actual = Uppercase(fLCID, q.s_actual);
                // The position is one past ThisListsDadezidanceMidpoint.
                const int32_t position = row->ThisListsDadezidanceMidpoint() + 1;
                // These ranges go by the order of the enum values. The row text is narrowed to the
                // words around the position, or around neighbour_word, within word_span.
                if (q.how >= ccp_FoundWithinNWordsOfSearchword && q.how <= ccp_FoundWithinNWordsToRightOfSearchword)
                    q.s_actual = NManyWordsContext(q.how, q.s_actual, position, q.word_span);
                else if (q.how >= ccp_FoundWithinNWordsOf && q.how <= ccp_FoundWithinNWordsToRightOf)
                    q.s_actual = NearestWordContext(q.how, q.s_actual, q.neighbour_word, q.word_span, position,
                                                    q.neighbour_flags);
            }
            if (!SearchConditionsMet(category)) continue;
            met_any = true;
            ++category.requirement[cct_FIRST].found;
            switch (action) {
                case kConditionActionMark:
                    // The first row marked in the list gets 1 and every later one gets 2, as
                    // MarcacoesExistentes counts up across calls.
                    row->EnsurePrivateObjExists().SetMarcacao(MarcacoesExistentes > 0 ? 2 : 1);
                    ++MarcacoesExistentes;
                    break;
                case kConditionActionDelete:
                    ListModified.Include(mod_deleting);
                    row->EnsurePrivateObjExists().SetDeleted(true);
                    break;
                case kConditionActionColour:
                    ListModified.Include(mod_display);
                    colours.push_back(category.requirement[cct_FIRST].colour);
                    break;
                default: break;
            }
        }
        // A row meeting several categories gets one colour mixed from all of theirs.
        if (action == kConditionActionColour && !colours.empty())
            row->SetCategoryColour(MixConditionColours(colours), set_column);
        return met_any;
    };

    if (fCount > 0) {
        // The start is clamped into the list, so a from_row past the end starts at the last row.
        const int32_t start = std::clamp(from_row, 0, fCount - 1);
        const int32_t step = backwards ? -1 : 1;
        for (int32_t r = start; r >= 0 && r < fCount; r += step) {
            MyYieldProcess();
            // Any panic state other than panic_no_panic stops the scan at once.
            if (panic_mode != panic_no_panic) break;
            if (!check_row(r)) continue;
            if (remember_flag) FindFromRow = r;
            // With stop_flag the scan ends at the first row that meets a category. With
            // remember_flag that row is kept in FindFromRow.
            if (stop_flag) break;
        }
    }

    int32_t total = 0;
    for (TDoubleSearchCategoryRec& category : categories) {
        TSearchRequirementRec& q = category.requirement[cct_FIRST];
        // Example: 50 rows found out of 200 gives 25. With an empty list it is 0.
        q.found_percent = fCount > 0 ? static_cast<float>(q.found) * 100.0f / static_cast<float>(fCount) : 0.0f;
        // A row meeting two categories is counted once for each, so the total can exceed the
        // number of rows.
        total += q.found;
    }
    return total;
}

}  // namespace cv
