// Page layout apart from drawing: rows into pages, columns onto the page.
#include "grid/PageLayout.h"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <vector>

namespace cv {
namespace {

// One row of the table: the rows' heights, the number of the first row, the page height, the
// height reserved on each page, and the expected page starts, whose last entry is first_row plus
// the number of rows.
struct PaginateCase {
    const char* what;
    std::vector<int32_t> heights;
    int32_t first_row;
    int64_t page_height;
    int64_t reserved;
    std::vector<int32_t> starts;
};

// Lets gtest print a failing parameter by its description instead of its raw bytes.
void PrintTo(const PaginateCase& c, std::ostream* os) { *os << c.what; }

class PaginateTable : public ::testing::TestWithParam<PaginateCase> {};

TEST_P(PaginateTable, GivesPageStartsWithClosingEntry) {
    const PaginateCase& c = GetParam();
    // Trace of the later-first-row case: rows 7 and 8 make 80 of 100, row 9 would make 120, so
    // page two starts at 9 and the closing entry is 7 + 3 = 10.
    EXPECT_EQ(PaginateRows(c.heights, c.first_row, c.page_height, c.reserved), c.starts) << c.what;
}

// Cases are named by index because gtest names may hold only letters, digits and underscores, and
// the descriptions have spaces.
INSTANTIATE_TEST_SUITE_P(
    Rows, PaginateTable,
    ::testing::Values(
        PaginateCase{"every row fits one page", {10, 10, 10, 10}, 0, 100, 0, {0, 4}},
        PaginateCase{"exactly full is not exceeded", {25, 25, 25, 25}, 0, 100, 0, {0, 4}},
        PaginateCase{"one over starts a page", {25, 25, 25, 25, 1}, 0, 100, 0, {0, 4, 5}},
        // header 2 x 10 and footer 1 x 10: 70 left for rows
        PaginateCase{"header and footer reserve three heading rows", {10, 20, 20, 20, 20, 20}, 0, 100, 30,
                     {0, 4, 6}},
        PaginateCase{"a row taller than the page has a page of its own", {10, 500, 10}, 0, 100, 0, {0, 1, 2, 3}},
        PaginateCase{"a first row taller than page less reservation leaves no empty page", {90, 10}, 0, 100, 30,
                     {0, 1, 2}},
        PaginateCase{"no page height: one row a page", {5, 5, 5}, 0, 0, 0, {0, 1, 2, 3}},
        PaginateCase{"rows counted from a later first row", {40, 40, 40}, 7, 100, 0, {7, 9, 10}},
        PaginateCase{"no rows", {}, 3, 100, 0, {3}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// With starts {0, 4, 6, 9} the pages hold rows 0-3, 4-5 and 6-8; 9 is only the closing entry, so
// it and rows outside the range answer -1, and a list holding just a closing entry has no page.
TEST(PageOfRow, FindsThePageOrAnswersMinusOne) {
    const std::vector<int32_t> starts{0, 4, 6, 9};
    EXPECT_EQ(PageOfRow(starts, 0), 0);
    EXPECT_EQ(PageOfRow(starts, 3), 0);
    EXPECT_EQ(PageOfRow(starts, 4), 1);
    EXPECT_EQ(PageOfRow(starts, 8), 2);
    EXPECT_EQ(PageOfRow(starts, 9), -1);
    EXPECT_EQ(PageOfRow(starts, -1), -1);
    EXPECT_EQ(PageOfRow(std::vector<int32_t>{0}, 0), -1);
}

// Column 0 goes first at the given left edge, 100 to 120, then columns 2 and 3 follow at 120 to
// 150 and 150 to 180; the limit 1000 is never reached.
TEST(FitColumns, PlacesColumnZeroThenTheRangeUpToTheLimit) {
    const std::vector<int32_t> widths{20, 30, 30, 30, 30};
    const std::vector<uint8_t> shown{1, 1, 1, 1, 1};
    // columns 2 and 3 only, after column 0
    TColumnFit fit = FitColumns(widths, shown, 2, 3, 100, 1000);
    ASSERT_EQ(fit.placed.size(), 3u);
    EXPECT_EQ(fit.placed[0].col, 0);
    EXPECT_EQ(fit.placed[0].left, 100);
    EXPECT_EQ(fit.placed[1].col, 2);
    EXPECT_EQ(fit.placed[1].left, 120);
    EXPECT_EQ(fit.placed[2].col, 3);
    EXPECT_EQ(fit.placed[2].right, 180);
    EXPECT_FALSE(fit.cut);
    EXPECT_EQ(fit.last_col, 3);
}

// Edges run 0-20, 20-50, 50-80; column 3 would span 80 to 110, past the limit 100, so it is the
// cut column and its would-be edges are kept in cut_left and cut_right.
TEST(FitColumns, AColumnReachingTheLimitEndsTheRowAndLaterRows) {
    const std::vector<int32_t> widths{20, 30, 30, 30, 30};
    const std::vector<uint8_t> shown{1, 1, 1, 1, 1};
    // 0..20, 20..50, 50..80; column 3 would end at 110 >= 100
    TColumnFit fit = FitColumns(widths, shown, 0, 4, 0, 100);
    ASSERT_EQ(fit.placed.size(), 3u);
    EXPECT_TRUE(fit.cut);
    EXPECT_EQ(fit.cut_col, 3);
    EXPECT_EQ(fit.cut_left, 80);
    EXPECT_EQ(fit.cut_right, 110);
    EXPECT_EQ(fit.last_col, 3);
    // a right edge exactly on the limit does not fit either
    fit = FitColumns(widths, shown, 0, 4, 0, 80);
    // With limit 80, column 2 ends exactly at 80, which counts as not fitting, so the cut moves to
    // column 2.
    EXPECT_EQ(fit.cut_col, 2);
}

TEST(FitColumns, FirstColumnTooWideLeavesOnlyColumnZero) {
    const std::vector<int32_t> widths{20, 500, 30};
    const std::vector<uint8_t> shown{1, 1, 1};
    const TColumnFit fit = FitColumns(widths, shown, 0, 2, 0, 100);
    ASSERT_EQ(fit.placed.size(), 1u);
    // Column 1 would span 20 to 520, so nothing after column 0 is placed.
    EXPECT_EQ(fit.cut_col, 1);
    EXPECT_EQ(fit.last_col, 1);
}

TEST(FitColumns, HiddenOrUnknownColumnsTakeNoRoom) {
    const std::vector<int32_t> widths{20, 30, 30, 30};
    const std::vector<uint8_t> shown{1, 0, 1};  // column 3 has no heading
    // shown has three entries for four widths: column 1 is hidden and column 3 has no flag, so
    // only columns 0 and 2 are placed, column 2 starting right after column 0 at 20; INT_MAX keeps
    // the limit out of play.
    const TColumnFit fit = FitColumns(widths, shown, 0, 3, 0, INT_MAX);
    ASSERT_EQ(fit.placed.size(), 2u);
    EXPECT_EQ(fit.placed[1].col, 2);
    EXPECT_EQ(fit.placed[1].left, 20);
}

}  // namespace
}  // namespace cv
