// Page layout of a printed grid, apart from any drawing: rows split into
// pages by their heights, and the columns of a row fitted to the printable
// width. All lengths are in output units (printer dots or preview pixels).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace cv {

// Splits the rows first_row .. first_row + heights.size() - 1 into pages.
// Every page reserves `reserved` (header and footer) before its rows; a row
// that would take the page beyond page_height starts the next page. A page
// always holds at least one row, however tall, so a page height of 0 or
// less gives one row per page. Answers the first row of every page followed
// by one closing entry, first_row + heights.size(): page p covers rows
// starts[p] .. starts[p + 1] - 1. No rows: just {first_row}.
std::vector<int32_t> PaginateRows(std::span<const int32_t> heights, int32_t first_row, int64_t page_height,
                                  int64_t reserved);

// The page (from 0) holding row in a layout PaginateRows gave; -1 when the
// row lies outside it.
int32_t PageOfRow(std::span<const int32_t> starts, int32_t row);

// One column as placed on the page: right excluded.
struct TPlacedColumn {
    int32_t col = 0;
    int32_t left = 0;
    int32_t right = 0;
};

struct TColumnFit {
    std::vector<TPlacedColumn> placed;
    // The last column a row may draw: last_col as given, or the column that
    // did not fit, which then closes every later row of the job too.
    int32_t last_col = 0;
    bool cut = false;          // a column reached the right limit
    int32_t cut_col = -1;      // that column
    int32_t cut_left = 0;      // where it would have started
    int32_t cut_right = 0;     // and ended
};

// Places column 0 and then the columns first_col .. last_col from x
// onwards, each widths[col] wide; a column counts only when visible[col] is
// set (a column beyond either span takes no room). The first column whose
// right edge reaches right_limit is not placed and ends the row.
TColumnFit FitColumns(std::span<const int32_t> widths, std::span<const uint8_t> visible, int32_t first_col,
                      int32_t last_col, int32_t x, int32_t right_limit);

}  // namespace cv
