/*
 * Splits printed rows into pages by their accumulated heights and fits the visible columns into
 * the printable width. PageOfRow reads back the starts PaginateRows builds, so both rely on its
 * closing entry.
 */
#include "grid/PageLayout.h"

#include <algorithm>

namespace cv {

std::vector<int32_t> PaginateRows(std::span<const int32_t> heights, int32_t first_row, int64_t page_height,
                                  int64_t reserved) {
    std::vector<int32_t> starts;
    starts.push_back(first_row);
    const auto count = static_cast<int32_t>(heights.size());
    if (count == 0) return starts;
    int64_t running = reserved;
    int32_t page_start = 0;
    for (int32_t i = 0; i < count; ++i) {
        running += heights[i];
        // The i > page_start test keeps a too-tall row alone on its page. The overflowing row
        // opens the next page and restarts the count. Example: heights 40, 40, 40, reserved 20,
        // page_height 100 give 60, then 100 (fits), then 140, which breaks at row 2.
        if (running > page_height && i > page_start) {
            starts.push_back(first_row + i);
            page_start = i;
            running = reserved + heights[i];
        }
    }
    starts.push_back(first_row + count);
    return starts;
}

int32_t PageOfRow(std::span<const int32_t> starts, int32_t row) {
    // upper_bound finds the first start above row; the page is the entry before it.
    if (starts.size() < 2 || row < starts.front() || row >= starts.back()) return -1;
    const auto it = std::upper_bound(starts.begin(), starts.end(), row);
    return static_cast<int32_t>(it - starts.begin()) - 1;
}

TColumnFit FitColumns(std::span<const int32_t> widths, std::span<const uint8_t> visible, int32_t first_col,
                      int32_t last_col, int32_t x, int32_t right_limit) {
    TColumnFit fit;
    fit.last_col = last_col;
    int32_t col = 0;
    while (col <= fit.last_col) {
        const auto c = static_cast<size_t>(col);
        if (c < widths.size() && c < visible.size() && visible[c]) {
            const int32_t right = x + widths[c];
            if (right >= right_limit) {
                fit.cut = true;
                fit.cut_col = col;
                fit.cut_left = x;
                fit.cut_right = right;
                fit.last_col = col;
                break;
            }
            fit.placed.push_back({col, x, right});
            x = right;
        }
        // Column 0 is visited first, then the loop jumps straight to first_col, skipping columns 1
        // .. first_col - 1.
        col = std::max(col + 1, first_col);
    }
    return fit;
}

}  // namespace cv
