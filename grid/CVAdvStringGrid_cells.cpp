// Cell text, number formats and totals of the results grid.
#include <algorithm>

#include "grid/CVAdvStringGrid.h"
#include "grid/CellText.h"
#include "platform/vcl/Format.h"
#include "runtime/identity/GeneralRuntime2Const.h"
#include "runtime/identity/ResStrings.h"
#include "runtime/records/dates_and_timeline_periods.h"
#include "runtime/records/list_types.h"
#include "runtime/strings/my_string_functions_fields.h"
#include "runtime/strings/my_string_functions_kinds.h"
#include "suite/runtimepack2/Printutilities.h"

namespace cv {
namespace {

// Label text that marks a segment row among the descriptive totals; ColumnTotalRecord replaces it
// with two ordinals worked out from the row and the totals count.
constexpr std::u16string_view kSegmentText = u"%d/%d";
// Placeholder in a page header or footer template; PageHeaderFooterText replaces its first
// occurrence with the page number and page count.
constexpr std::u16string_view kPageNumber = u"<page number>";
// Set as the heading minimum on totals cells, so FormatCellRecord still prints negative values
// down to this figure instead of blanking them.
constexpr float kTotalsMinimum = -99999.0f;
constexpr int32_t kRowSizingHelpContext = 2040;

}  // namespace

void FormatCellRecord(drawgrid_data_rec& aData, int32_t ARow, int32_t fixed_rows, bool aSeparating_Thousands) {
    TGrid_head32& head = aData.GridHeading;
    // Only row 0 has plotting and concordance alignment swapped for centring.
    if (ARow == 0 && (head.alignment == plotting_aligned || head.alignment == conc_aligned))
        head.alignment = centre_aligned;
    switch (aData.data_type) {
    // Case changes start at row max(1, fixed_rows). With no fixed rows, row 0 is still skipped;
    // with two fixed rows, rows 0 and 1 are skipped.
    case ddt_string:
        // Heading and totals rows keep their case.
        if (ARow >= std::max(1, fixed_rows) && head.allow_case_change)
            aData.base_str = OutputConvertedStr(head.output_case, aData.base_str);
        break;
    case ddt_integer:
    case ddt_single:
        // Integer and single cells are both compared and formatted as floats. With a minimum of 0,
        // a value of -1 shows as an empty cell.
        if (aData.n >= float{head.minimum})
            aData.base_str = FormattedWithDecimals(aData.n, head.decimals, aSeparating_Thousands, aData.ShowAsPercent);
        else
            aData.base_str.clear();
        break;
    case ddt_julian_date:
        // The type is switched before the text is set, so later passes treat the date as plain
        // text.
        aData.data_type = ddt_string;
        aData.base_str = aData.textual_date == 0 ? std::u16string(u"??")
                                                 : JulianToStringRemovingConst(aData.textual_date,
                                                                               head.timeline_basis, false);
        break;
    case ddt_plot:
    case ddt_dateplot:
        break;
    }
}

// The base text is always included; prefix and suffix are added only when their show flags are
// set.
std::u16string CellDisplayText(const drawgrid_data_rec& rec) {
    std::u16string text;
    if (rec.Show_prefix) text = rec.prefix;
    text += rec.base_str;
    if (rec.show_suffix) text += rec.suffix;
    return text;
}

// True only for the cell with true column 1 in a statistics list, outside data row 0, and only
// while that cell holds a string.
bool CellShowsATextFile(const drawgrid_data_rec& rec, int32_t data_row, list_type list) {
    return list == lt_statistics_list && rec.TrueColumn == 1 && data_row != 0 && rec.data_type == ddt_string;
}

// Fits a path into width pixels by cutting folders from its start and putting an ellipsis in their
// place. For "/a/b/c.txt" it tries "…/b/c.txt", then "…/c.txt", and finally falls back to "c.txt",
// which is returned even if it is still too wide.
std::u16string PathShortenedAtItsStart(std::u16string_view path, int32_t width,
                                       const std::function<int32_t(std::u16string_view)>& width_of) {
    if (width_of(path) <= width) return std::u16string(path);
    const size_t last = path.find_last_of(u"/\\");
    // With no separator there is nothing to cut, so an over-wide path is returned whole.
    if (last == std::u16string_view::npos) return std::u16string(path);
    // From the separator nearest the start to the one before the file name.
    for (size_t at = path.find_first_of(u"/\\", 1); at != std::u16string_view::npos && at <= last;
         at = path.find_first_of(u"/\\", at + 1)) {
        std::u16string shortened = u"\u2026" + std::u16string(path.substr(at));
        if (width_of(shortened) <= width) return shortened;
    }
    return std::u16string(path.substr(last + 1));
}

// Builds the record shown in a column-totals row. The row is taken by its magnitude, so -3 and 3
// both select the third descriptive. Row 0, or any row past both the totals count and
// kBaseDescriptivesCount, gives a default record with an empty heading.
drawgrid_data_rec ColumnTotalRecord(int32_t ACol, int32_t ARow, int32_t totals, const TGrid_head32* heading) {
    drawgrid_data_rec rec;
    rec.GridHeading = TGrid_head32{};
    const int64_t k = ARow < 0 ? -static_cast<int64_t>(ARow) : ARow;
    if (k == 0 || k > std::min(totals, kBaseDescriptivesCount)) return rec;
    const auto s = static_cast<TBaseDescriptivesSet>(k - 1);
    // Column 0 holds the name of the descriptive, not a value.
    if (ACol == 0) {
        rec.data_type = ddt_string;
        rec.base_str = TBaseDescriptivesStrings[s];
        if (rec.base_str == kSegmentText) {
            // "3rd 10th": the third of ten segments.
            const int32_t a = static_cast<int32_t>(k) - 5, b = totals - 5;
            rec.base_str = Format(OrdinalFormatOf(a) + u" " + OrdinalFormatOf(b), {a, b});
        }
        return rec;
    }
    // Without a heading only the label column can be filled, so value columns stay default.
    if (heading == nullptr) return rec;
    rec.GridHeading = *heading;
    if (!rec.GridHeading.numerical) return rec;
    // The descriptives are copied to a local array indexed by s. s is below kBaseDescriptivesCount
    // because k was capped above.
    float values[kBaseDescriptivesCount];
    std::copy_n(rec.GridHeading.column_data.descriptives, kBaseDescriptivesCount, values);
    rec.n = values[s];
    rec.data_type = ddt_single;
    rec.GridHeading.minimum = kTotalsMinimum;
    // Totals always show at least one decimal, even when the column itself shows none.
    rec.GridHeading.decimals = std::max<uint8_t>(1, rec.GridHeading.decimals);
    // From gc_1 on, the value is preformatted as a two-decimal percentage and marked as a string.
    // FormatCellRecord then applies only its case rules and does not format the value again.
    if (s >= gc_1) {
        rec.base_str = FormattedWithDecimals(rec.n, 2, false, true);
        rec.data_type = ddt_string;
    }
    return rec;
}

// Date fields are filled first. Then only the first page placeholder is replaced, and only when
// page is above 0: page 2 of 5 gives "2 / 5", while page 0 leaves the placeholder in the text.
std::u16string PageHeaderFooterText(const std::u16string& template_text, int32_t page, int32_t pages) {
    std::u16string text = FormattedWithDateStr(template_text);
    const size_t at = text.find(kPageNumber);
    if (at != std::u16string::npos && page > 0)
        text.replace(at, kPageNumber.size(), Format(u"%d / %d", {page, pages}));
    return text;
}

// ---- the grid's members ----

void TCVAdvStringGrid::DecimalFormatIt(drawgrid_data_rec& aData, int32_t, int32_t ARow,
                                       bool aSeparating_Thousands) const {
    FormatCellRecord(aData, ARow, FixedRows(), aSeparating_Thousands);
}

// Without a list the totals count is 0, so every row yields the default record. The heading lives
// in this stack frame, and ColumnTotalRecord copies it before returning.
drawgrid_data_rec TCVAdvStringGrid::GetColumnTotalDataForGrid(int32_t ACol, int32_t ARow) const {
    if (!CurrentCVList) return ColumnTotalRecord(ACol, ARow, 0, nullptr);
    const TGridHeaderList* headings = CurrentCVList->GridHeadings();
    const TGrid_head32 heading = headings ? headings->GetAGridHeading(ACol) : TGrid_head32{};
    return ColumnTotalRecord(ACol, ARow, CurrentCVList->ColumnTotalRowsToShow, &heading);
}

std::u16string TCVAdvStringGrid::CellDisplayText(const drawgrid_data_rec& rec) { return cv::CellDisplayText(rec); }

// While AutoSizeRows runs, an empty cell is reported as "Yj", so the measuring loop never receives
// an empty string.
std::u16string TCVAdvStringGrid::GetFormattedCell(int32_t ACol, int32_t ARow) {
    std::u16string text = TAdvStringGrid::GetFormattedCell(ACol, ARow);
    if (FAutoResizing && text.empty()) text = u"Yj";
    return text;
}

// Sets each row, starting at row 0 or at the first non-fixed row, to the height of its cell with
// the most lines. Example: line height 16, padding 4, and a tallest cell with two newlines give 3
// × 16 + 4 = 52.
void TCVAdvStringGrid::AutoSizeRows(bool DoFixedRows, int32_t Padding) {
    FAutoResizing = true;
    AutoSizing = true;
    // The guard clears both flags on any exit, including an exception thrown while a cell is
    // formatted.
    struct Clear {
        TCVAdvStringGrid& grid;
        ~Clear() { grid.FAutoResizing = grid.AutoSizing = false; }
    } clear{*this};
    // A row is as many lines high as its tallest cell text has.
    const int32_t line = std::max(1, single_line_height);
    for (int32_t r = DoFixedRows ? 0 : FixedRows(); r < RowCount(); ++r) {
        int32_t lines = 1;
        for (int32_t c = 0; c < ColCount(); ++c) {
            const std::u16string text = GetFormattedCell(c, r);
            lines = std::max(lines, 1 + static_cast<int32_t>(std::count(text.begin(), text.end(), u'\n')));
        }
        SetRowHeights(r, lines * line + Padding);
    }
}

// Returns the hint for the cell under the mouse and sets HelpContext. In column 0 below the
// heading, the expand-line text is given only when rows can be resized, and aCellRect is left
// untouched. A heading cell gives its header's hint and sets aCellRect to that cell. Any other
// cell yields an empty hint.
std::u16string TCVAdvStringGrid::HintString(TPoint aMousePoint, TRect& aCellRect) {
    std::u16string hint;
    int32_t col = -1, row = -1;
    MouseToCell(aMousePoint.X, aMousePoint.Y, col, row);
    if (col == 0 && row > 0) {
        if (Options & goRowSizing) {
            hint = LoadResString(GeneralRuntime2Const::CVExpandThisLine);
            HelpContext = kRowSizingHelpContext;
        }
    } else if (row == 0 && col >= 0 && CurrentCVList) {
        const TGrid_header_array headers = GetGridHeaders(this, _CurrentListType(), CurrentCVList);
        // Heading cells past the end of the header array get no hint.
        if (static_cast<size_t>(col) < headers.size()) {
            const TGrid_head32& h = headers[static_cast<size_t>(col)];
            hint = h.hint;
            aCellRect = CellRect(col, row);
            HelpContext = h.HelpContext;
        }
    }
    return hint;
}

std::u16string TCVAdvStringGrid::PageHeaderFooterText(const std::u16string& template_text, int32_t page,
                                                      int32_t pages) {
    return cv::PageHeaderFooterText(template_text, page, pages);
}

}  // namespace cv
