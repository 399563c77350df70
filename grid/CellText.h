// The text of a results-grid cell: a display record formatted for its row,
// the record of a column-totals cell, the text shown for a record, and page
// header and footer texts. The grid's members of the same names use these.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "runtime/records/file_result_display_records.h"
#include "runtime/records/list_types.h"

namespace cv {

// Rewrites the record for display in data row ARow (0 the heading row,
// negative a totals row); strings change case only in rows at or past
// fixed_rows.
void FormatCellRecord(drawgrid_data_rec& aData, int32_t ARow, int32_t fixed_rows, bool aSeparating_Thousands);

// Prefix, main text and suffix as the record asks for them.
std::u16string CellDisplayText(const drawgrid_data_rec& rec);

// Whether the cell shows the file of a text: the "text file" cells of a
// statistics list, below its heading row. Such a cell shows one line.
bool CellShowsATextFile(const drawgrid_data_rec& rec, int32_t data_row, list_type list);

// The path whole when width_of finds it no wider than width; else "…" and
// the longest end of the path from one of its separators ("/" or "\\") that
// fits; else the file name alone.
std::u16string PathShortenedAtItsStart(std::u16string_view path, int32_t width,
                                       const std::function<int32_t(std::u16string_view)>& width_of);

// The record of a totals-row cell: ARow is the negative data row, totals the
// number of totals rows the list shows, heading the list's heading of ACol
// (nullptr for none). Empty for a row outside 1 to totals.
drawgrid_data_rec ColumnTotalRecord(int32_t ACol, int32_t ARow, int32_t totals, const TGrid_head32* heading);

// The template with its dates filled and "<page number>" as "page / pages"
// when page is above 0.
std::u16string PageHeaderFooterText(const std::u16string& template_text, int32_t page, int32_t pages);

}  // namespace cv
