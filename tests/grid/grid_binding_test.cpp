/*
 * Tests how TCVAdvStringGrid binds to a list built by NewList. It checks the rows, columns, widths
 * and alignments left by MatchGridToListType, the mapping of grid rows to totals and data rows,
 * and how cells fetch records through GetADrawgridDataRec with an optional tweak. Clicks,
 * status-bar reports, row heights, sorting, saving, style and property setters are driven through
 * the grid and checked by the events they fire and the state they leave on the list. The last test
 * checks the base grid's hit testing with sparse row heights over five million rows.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "corpus/results/GridHeadingsU.h"
#include "corpus/results/work_CV_base.h"
#include "corpus/results/work_CV_base_entry.h"
#include "grid/CVAdvStringGrid.h"
#include "tests/grid/virtual_list.h"
#include "runtime/records/wdef.h"
#include "suite/runtimepack2/Base_headingsu.h"

namespace cv {
namespace {

TEST(GridBindingTest, GridRowsMapToHeadingTotalsAndDataRows) {
    struct Case {
        // Grid row 0 is the heading, and rows 1..totals are the totals, mapped to data rows -1, -2
        // and so on. Later rows give data row = grid row - totals, so with 3 totals grid row 10 is
        // data row 7.
        int32_t totals, grid_row, data_row;
    };
    const Case cases[] = {
        {0, 0, 0}, {0, 1, 1},   {0, 7, 7},   {3, 0, 0},  {3, 1, -1},
        {3, 2, -2}, {3, 3, -3}, {3, 4, 1},   {3, 10, 7},
    };
    for (const Case& c : cases) {
        TVirtualListPtr list = NewList(10, c.totals);
        TCVAdvStringGrid grid;
        grid.MatchGridToListType(lt_word_list, grid_alph_order, list.get());
        // One row per entry and per total, plus the heading row.
        EXPECT_EQ(grid.RowCount(), 10 + c.totals + 1) << c.totals;
        EXPECT_EQ(grid.GridRowToDataRow(c.grid_row), c.data_row) << c.totals << " row " << c.grid_row;
    }
}

TEST(GridBindingTest, BindingLaysTheGridOutForTheList) {
    struct Case {
        const char* what;
        list_type type;
        grid_alternatives kind;
        int32_t headings, entries, totals, overall;
        int32_t rows, cols, fixed_rows;
        int32_t col0_width;
    };
    // Word lists show at least the standard heading count and at least their own five headings;
    // statistics lists show at least six.
    const int32_t fn = OfficialStandardNOfHeaders[lt_filename_list];
    const int32_t wl = std::max(OfficialStandardNOfHeaders[lt_word_list], 5);
    const int32_t st = std::max(OfficialStandardNOfHeaders[lt_statistics_list], 6);
    // Statistics lists are transposed: entries, totals and overall become columns (3 + 1 + 2 + 1 =
    // 7, counting the number column), headings become rows, and column 0 is 288 wide. File-name
    // lists with 12 headings are cut to the standard count. With no entries, only the heading row
    // remains and no row is fixed.
    const Case cases[] = {
        {"word list", lt_word_list, grid_alph_order, 5, 4, 2, 0, 4 + 2 + 1, wl, 1, 48},
        {"file names cut to the standard", lt_filename_list, grid_alph_order, 12, 3, 0, 0, 4, fn, 1, 48},
        {"statistics transposed", lt_statistics_list, grid_statistics, 6, 3, 1, 2, st, 3 + 1 + 2 + 1, 1, 288},
        {"no entries: no fixed row forced", lt_word_list, grid_alph_order, 5, 0, 0, 0, 1, wl, 0, 48},
    };
    for (const Case& c : cases) {
        TVirtualListPtr list = NewList(c.entries, c.totals, c.type, c.kind, c.headings);
        list->overall = c.overall;
        TCVAdvStringGrid grid;
        grid.MatchGridToListType(c.type, c.kind, list.get());
        EXPECT_EQ(grid.CurrentCVList, list.get()) << c.what;
        EXPECT_EQ(grid.BaseList, list.get()) << c.what;
        EXPECT_EQ(grid._CurrentListType(), c.type) << c.what;
        EXPECT_EQ(grid.RowCount(), c.rows) << c.what;
        EXPECT_EQ(grid.ColCount(), c.cols) << c.what;
        EXPECT_EQ(grid.FixedRows(), c.fixed_rows) << c.what;
        EXPECT_EQ(grid.ColWidths(0), c.col0_width) << c.what;
    }
}

TEST(GridBindingTest, AFileNameListOfManyHeadingsShowsTheStandardOnes) {
    TVirtualListPtr list = NewList(3, 0, lt_filename_list, grid_alph_order, 12);
    TCVAdvStringGrid grid;
    grid.MatchGridToListType(lt_filename_list, grid_alph_order, list.get());
    const TGrid_header_array standard = StandardHeadingSet(lt_filename_list);
    ASSERT_EQ(grid.ColCount(), OfficialStandardNOfHeaders[lt_filename_list]);
    ASSERT_EQ(grid.grid_headers.size(), standard.size());
    // The headings shown are the standard set in order, not the first of the list's twelve.
    for (size_t i = 0; i < standard.size(); ++i) EXPECT_EQ(grid.grid_headers[i].heading, standard[i].heading);
}

TEST(GridBindingTest, MinimumWidthsAndAlignments) {
    TVirtualListPtr list = NewList(3, 0, lt_word_list, grid_alph_order, 5);
    TCVAdvStringGrid grid;
    grid.MatchGridToListType(lt_word_list, grid_alph_order, list.get());
    // column 0 at least 48, the column whose original column is 1 at least 192, others as given
    EXPECT_EQ(grid.ColWidths(0), 48);
    EXPECT_EQ(grid.ColWidths(1), 192);
    EXPECT_EQ(grid.ColWidths(2), 30);
    ASSERT_GE(list->Alignments.size(), 5u);
    // column 0 and numerical headings right aligned, the others as the list's heading
    const TCVAlignment expected[] = {right_aligned, default_aligned, right_aligned, default_aligned, right_aligned};
    // Alignments are written back into the list's own Alignments.
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(list->Alignments[i], expected[i]) << i;

    TVirtualListPtr stats = NewList(3, 0, lt_statistics_list, grid_statistics, 4);
    TCVAdvStringGrid transposed;
    transposed.MatchGridToListType(lt_statistics_list, grid_statistics, stats.get());
    EXPECT_GE(transposed.ColWidths(0), 288);
    EXPECT_EQ(transposed.ColWidths(1), transposed.DefaultColWidth());  // only the first column is sized
}

TEST(GridBindingTest, TheDataTweakGuardAndBusyData) {
    TVirtualListPtr list = NewList(10);
    TCVAdvStringGrid grid;
    grid.MatchGridToListType(lt_word_list, grid_alph_order, list.get());
    std::vector<float> inner;
    int32_t tweaks = 0;
    grid.On_DataTweak = [&](TCVAdvStringGrid* g, int32_t, int32_t, int32_t row, grid_alternatives,
                            drawgrid_data_rec& d) {
        ++tweaks;
        // While a tweak runs, tweaking_data is set and a nested fetch skips the tweak, so it reads
        // the record untouched and the count stays at one.
        inner.push_back(g->GetADrawgridDataRec(3, row + 1).n);  // untouched: no nested tweak
        d.n = -1;
    };
    // The caller receives the value the tweak wrote.
    EXPECT_EQ(grid.GetADrawgridDataRec(2, 4).n, -1);
    EXPECT_EQ(tweaks, 1);
    ASSERT_EQ(inner.size(), 1u);
    EXPECT_EQ(inner[0], 503);
    EXPECT_FALSE(grid.tweaking_data);

    const int32_t made = list->records_made;
    {
        // While the list is busy, a fetch returns an empty record with n 0 and DataOK false.
        TListBusyScope busy(*list);
        const drawgrid_data_rec d = grid.GetADrawgridDataRec(2, 4);
        EXPECT_EQ(d.n, 0);
        EXPECT_FALSE(d.DataOK);
    }
    // The global flag blanks the data as well. records_made, read before the busy scope, is
    // unchanged, so neither path built a record, and the tweak was not called.
    Global_Busy_Dont_Show_Data = true;
    const drawgrid_data_rec d = grid.GetADrawgridDataRec(2, 4);
    Global_Busy_Dont_Show_Data = false;
    EXPECT_EQ(d.n, 0);
    EXPECT_EQ(list->records_made, made);
    EXPECT_EQ(tweaks, 1);
}

TEST(GridBindingTest, StatisticsCellsSwapColumnAndRow) {
    TVirtualListPtr list = NewList(3, 0, lt_statistics_list, grid_statistics, 4);
    TCVAdvStringGrid grid;
    grid.MatchGridToListType(lt_statistics_list, grid_statistics, list.get());
    // In a statistics grid the column and row are swapped before the record is fetched, so cell
    // (2, 1) reads what an untransposed grid reads at (1, 2).
    EXPECT_EQ(grid.GetADrawgridDataRec(2, 1).n, 201);
}

// The grid 600 by 400 pixels: column 0 is 48 wide, rows 20 high.
struct ClickedGrid {
    TVirtualListPtr list = NewList(20, 0, lt_word_list, grid_alph_order, 5);
    TCVAdvStringGrid grid;
    std::vector<std::pair<int32_t, bool>> marks;
    ClickedGrid() {
        grid.SetBounds(0, 0, 600, 400);
        grid.MatchGridToListType(lt_word_list, grid_alph_order, list.get());
        grid.On_MarkOrUnmark = [this](TCVAdvStringGrid*, int32_t row, bool on) { marks.emplace_back(row, on); };
    }
    void Click(int32_t col, int32_t row, TShiftState shift) {
        const TRect r = grid.CellRect(col, row);
        // Presses 2 px inside the cell's top-left corner, so the hit lands in that cell whatever
        // its size.
        grid.MouseDown(mbLeft, shift, r.Left + 2, r.Top + 2);
    }
};

TEST(GridBindingTest, CtrlClickOnTheNumberColumnMarksTheRow) {
    ClickedGrid g;
    const int32_t before = g.grid.InvalidationCount();
    // Ctrl-click in column 0 marks the row through On_MarkOrUnmark, makes it current and repaints.
    g.Click(0, 5, ssCtrl);
    ASSERT_EQ(g.marks.size(), 1u);
    EXPECT_EQ(g.marks[0], std::make_pair(5, true));
    EXPECT_EQ(g.grid.Row(), 5);
    EXPECT_GT(g.grid.InvalidationCount(), before);

    const int32_t after = g.grid.InvalidationCount();
    // A plain click in column 0 marks nothing and leaves the current row alone, but still
    // repaints.
    g.Click(0, 7, 0);
    EXPECT_EQ(g.marks.size(), 1u);
    EXPECT_EQ(g.grid.Row(), 5);
    EXPECT_GT(g.grid.InvalidationCount(), after);
}

TEST(GridBindingTest, ClickingADataCellSetsTheSearchStartAndMayStartADrag) {
    ClickedGrid g;
    g.Click(2, 6, 0);
    // The search start is the row before the clicked one: grid row 6 gives 5.
    EXPECT_EQ(g.list->FindFromRow, 5);
    // Without an On_JoinOrUnjoin handler no drag is prepared, and drag_row keeps its -1.
    EXPECT_FALSE(g.grid.DragPending());
    EXPECT_EQ(g.grid.drag_row, -1);

    g.grid.On_JoinOrUnjoin = [](TCVAdvStringGrid*, int32_t, bool, bool) {};
    g.Click(3, 8, 0);
    // With the handler set, the click leaves a pending drag with threshold 10 and remembers the
    // clicked cell.
    EXPECT_TRUE(g.grid.DragPending());
    EXPECT_EQ(g.grid.DragThreshold(), 10);
    EXPECT_EQ(g.grid.drag_row, 8);
    EXPECT_EQ(g.grid.drag_col, 3);

    g.grid.MouseDown(mbLeft, 0, 599, 399 + 1000);  // outside the cells: nothing
    // A press below the cells changes nothing: the 7 is left from the click on row 8.
    EXPECT_EQ(g.list->FindFromRow, 7);
}

struct StatusMessage {
    int32_t row, total;
    std::u16string text;
    TStatusbarInfoType type;
    friend bool operator==(const StatusMessage&, const StatusMessage&) = default;
};

TEST(GridBindingTest, TheSelectedCellGoesToTheStatusBar) {
    TVirtualListPtr list = NewList(10, 2);
    list->joined_row = 4;
    TCVAdvStringGrid grid;
    grid.MatchGridToListType(lt_word_list, grid_alph_order, list.get());
    std::vector<StatusMessage> messages;
    // With no handler nothing is fetched, so no record is made.
    grid.ReportSelectedCell(1, 5);  // no handler: nothing fetched
    EXPECT_EQ(list->records_made, 0);
    grid.On_StatusbarMessage = [&](TCVAdvStringGrid*, int32_t row, int32_t total, const std::u16string& text,
                                   TStatusbarInfoType type) { messages.push_back({row, total, text, type}); };
    struct Case {
        int32_t col, grid_row;
        std::vector<StatusMessage> expected;
    };
    // With 2 totals, grid rows 1..2 are totals and rows 3..12 are data rows 1..10, so grid row 5
    // reports data row 3, row 13 is past the end, and 12 arrives as the total. Joined row 4 sends
    // a status_operation message before its long string.
    const Case cases[] = {
        {1, 2, {}},    // a totals row
        {1, 13, {}},   // past the last row
        {-1, 5, {}},   // outside the columns
        {1, 5, {{3, 12, u"w3", status_long_string}}},
        {1, 6, {{4, 12, u"w4", status_operation}, {4, 12, u"w4", status_long_string}}},  // joined entries
    };
    for (const Case& c : cases) {
        messages.clear();
        list->statusbar_seen = false;
        grid.ReportSelectedCell(c.col, c.grid_row);
        EXPECT_EQ(messages, c.expected) << c.grid_row;
        // statusbar_seen is set only when a message went out, and DataIsForStatusbar is cleared
        // after each report.
        EXPECT_EQ(list->statusbar_seen, !c.expected.empty()) << c.grid_row;
        EXPECT_FALSE(list->DataIsForStatusbar);
    }
}

TEST(GridBindingTest, GrowingAndShrinkingTheCurrentRow) {
    ClickedGrid g;
    g.grid.single_line_height = 20;  // as a 16-pixel font lays it out
    g.grid.SetRow(3);
    g.grid.SetRowHeights(3, 30);
    // Shrinking does not go below single_line_height.
    g.grid.GrowOrShrinkCurrentRow(false);
    EXPECT_EQ(g.grid.RowHeights(3), 20);  // not 15
    g.grid.GrowOrShrinkCurrentRow(true);
    EXPECT_EQ(g.grid.RowHeights(3), 40);
    EXPECT_EQ(g.grid.RowHeightOverrides(), 2u);  // the heading row and row 3

    TCVAdvStringGrid unbound;  // the heading row current: nothing changes
    unbound.SetFixedRows(0);
    unbound.SetRow(0);
    unbound.SetRowHeights(0, 30);
    unbound.GrowOrShrinkCurrentRow(false);
    EXPECT_EQ(unbound.RowHeights(0), 30);
}

TEST(GridBindingTest, ConcordanceDisplacementStaysWithinFifty) {
    TCVAdvStringGrid grid;
    // Six steps of 10 stop at 50.
    for (int i = 0; i < 6; ++i) grid.MoveHorizontalConcDisplacement(10);
    EXPECT_EQ(grid._HorizontalConcDisplacement(), 50);
    grid.Set_HorizontalConcDisplacement(0);
    grid.MoveHorizontalConcDisplacement(-80);
    EXPECT_EQ(grid._HorizontalConcDisplacement(), -50);
    // INT32_MIN is held at -50 instead of wrapping around.
    grid.MoveHorizontalConcDisplacement(INT32_MIN);
    EXPECT_EQ(grid._HorizontalConcDisplacement(), -50);
}

TEST(GridBindingTest, SortingAndSavingGoThroughTheEvents) {
    ClickedGrid g;
    std::vector<std::pair<int32_t, int32_t>> sorts;
    g.grid.ClickSort(2);  // no handler: nothing
    EXPECT_EQ(g.list->true_current_sort_column, 0);
    // The handler runs under the hourglass cursor and sets the order to ascending.
    g.grid.On_Sort = [&](TCVAdvStringGrid*, int32_t col, int32_t true_col, TtriBool& asc) {
        EXPECT_EQ(ScreenCursor, crHourGlass);
        sorts.emplace_back(col, true_col);
        asc = verdadeiro;
    };
    // After the move, clicking screen column 4 reports 2 as both the column and the true column,
    // and 2 becomes the list's sort column.
    g.grid.MoveColumn(2, 4);
    g.grid.ClickSort(4);
    ASSERT_EQ(sorts.size(), 1u);
    EXPECT_EQ(sorts[0], std::make_pair(2, 2));
    EXPECT_EQ(g.list->true_current_sort_column, 2);
    EXPECT_EQ(ScreenCursor, crDefault);

    struct Case {
        bool directly, dialog_ok;
        std::vector<std::string> calls;
    };
    // Unless saving directly, On_SaveDlg runs first and On_Save follows only if the dialog leaves
    // ok true; saving directly skips the dialog.
    const Case cases[] = {
        {false, true, {"dlg", "save"}},
        {false, false, {"dlg"}},
        {true, false, {"save"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> calls;
        g.grid.On_SaveDlg = [&](TObject*, bool& ok) {
            calls.push_back("dlg");
            ok = c.dialog_ok;
        };
        g.grid.On_Save = [&](TObject*, bool&) { calls.push_back("save"); };
        g.grid.SaveThroughEvents(c.directly);
        EXPECT_EQ(calls, c.calls) << c.directly << c.dialog_ok;
    }
}

TEST(GridBindingTest, ANewGridAndItsIndexAndStyleQuestions) {
    TCVAdvStringGrid grid;
    EXPECT_FALSE(grid.GridDataHasIndex());
    EXPECT_TRUE(grid.GetSelectedRowsAsList()->Count() == 0);
    EXPECT_EQ(grid.FixedRows(), 1);
    EXPECT_EQ(grid.FixedCols(), 1);
    EXPECT_EQ(grid.single_line_height, 20);
    EXPECT_EQ(grid._MinimumColumn1Width, 192);
    EXPECT_EQ(grid.MaxXLSRows, 65534);
    EXPECT_EQ(grid.drag_row, -1);
    EXPECT_EQ(grid.Look, glMetro);
    EXPECT_FALSE(grid.MouseActions.DisjunctCellSelect);
    EXPECT_TRUE(grid.ClipboardInclude_Image() && grid.ClipboardInclude_Text());
    // The preview handler points back at its grid.
    EXPECT_EQ(grid.PreviewHandler->patrao, &grid);
    EXPECT_FALSE(grid.PreviewHandler->PrintPreviewBusy);

    // style: all three must hold
    TMyCanvasColourRec& c = grid.WordHandlingColourDetails[wh_normal_text].colourset;
    c.colours[tct_background] = 0xFFFFFF;
    c.colours[tct_text] = 0;
    grid.SetStyleAndAppColor(tmsStyle4, clNone);
    EXPECT_EQ(grid.ComponentStyle(), tmsStyle4);
    // Holds only with the style that was set, the background equal to the colour given, and the
    // text colour as first set; a different style, background or text colour each fails.
    EXPECT_TRUE(grid.AllColoursMatchStyle(tmsStyle4, 0xFFFFFF));
    EXPECT_FALSE(grid.AllColoursMatchStyle(tmsStyle5, 0xFFFFFF));
    EXPECT_FALSE(grid.AllColoursMatchStyle(tmsStyle4, 0xFFFFFE));
    c.colours[tct_text] = 0xFFFFFF;
    EXPECT_FALSE(grid.AllColoursMatchStyle(tmsStyle4, 0xFFFFFF));

    int32_t style_changes = 0;
    grid.On_StyleChanged = [&](TCVAdvStringGrid*) { ++style_changes; };
    // Setting the style already in force does nothing: the app colour stays clNone and no event
    // fires.
    grid.SetStyleAndAppColor(tmsStyle4, 0x123456);  // the style in force: nothing
    EXPECT_EQ(grid.AppColor(), clNone);
    grid.SetStyleAndAppColor(tmsStyle6, 0x123456);
    EXPECT_EQ(style_changes, 1);
}

TEST(GridBindingTest, PropertiesReachTheBoundListAndTheRows) {
    TVirtualListPtr list = NewList(5);
    TCVAdvStringGrid grid;
    // Before binding there is no list to receive the mode.
    grid.SetOutputMode(pra_printer);  // nothing bound yet
    EXPECT_EQ(list->OutputMode, pra_screen);
    grid.MatchGridToListType(lt_word_list, grid_alph_order, list.get());
    grid.SetOutputMode(pra_clipboard);
    grid.SetAlphabeticalSort(static_cast<Talphabetical_sort>(1));
    EXPECT_EQ(list->OutputMode, pra_clipboard);
    EXPECT_EQ(list->AlphabeticalSort, static_cast<Talphabetical_sort>(1));
    EXPECT_EQ(grid.On_GetSaveAsCharacters(&grid), list->SaveAsCharacters());

    const int32_t line = grid.single_line_height;
    EXPECT_EQ(grid.DefaultRowHeight(), line);
    grid.SetRowHeights(2, 33);
    // Two lines per row doubles the default row height and resets row 2's own 33 to the new
    // default.
    grid.Set_PreferredLinesPerRow(2);  // rows laid out again
    EXPECT_EQ(grid.DefaultRowHeight(), 2 * line);
    EXPECT_EQ(grid.RowHeights(2), 2 * line);

    float scale = 1.5f;
    grid.CorrectForScreenResolucao(999, scale);
    EXPECT_EQ(grid.fMonitorFontscale, 1.5f);
}

TEST(GridBindingTest, AGridOnAFormAndItsPreviewForm) {
    TForm owner;
    std::vector<std::pair<TForm*, bool>> notices;
    TForm* preview = new TForm;
    {
        auto* grid = new TCVAdvStringGrid(&owner);
        // The owner form is recorded when the grid is created with one.
        EXPECT_EQ(grid->OwnerForm, &owner);
        grid->PrintPreviewForm = preview;
        grid->On_NotifyDadReFormColour = [&](TCVAdvStringGrid*, TForm* form, bool registering) {
            notices.emplace_back(form, registering);
        };
        // Deleting the grid reports its preview form as unregistered (false) and removes the grid
        // from its owner's components.
        delete grid;
    }
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], std::make_pair(preview, false));
    EXPECT_EQ(owner.ComponentCount(), 0);  // the grid left its owner
    TCVAdvStringGrid loose;
    EXPECT_EQ(loose.OwnerForm, nullptr);
}

// The string-grid model: cells under points with rows of other heights, on
// a grid of millions of rows that keeps only the rows that differ.
TEST(GridBindingTest, CellsUnderPointsWithRowsOfOtherHeights) {
    TAdvStringGrid grid;
    grid.SetBounds(0, 0, 500, 300);
    grid.SetDefaultRowHeight(20);
    // Only rows whose height differs are stored: three overrides among five million rows.
    grid.SetRowCount(5'000'000);
    grid.SetColCount(4);
    for (int32_t c = 0; c < 4; ++c) grid.SetColWidths(c, 50);
    grid.SetRowHeights(0, 25);
    grid.SetRowHeights(3, 40);
    grid.SetRowHeights(4'000'005, 60);
    EXPECT_EQ(grid.RowHeightOverrides(), 3u);
    // 5,000,000 rows of 20, plus the extra 5, 20 and 40 that the overridden rows add over the
    // default.
    EXPECT_EQ(grid.RowsHeight(0, 5'000'000), int64_t{5'000'000} * 20 + 5 + 20 + 40);

    struct Case {
        int32_t x, y, col, row;
    };
    // rows: 0 [0,25) 1 [25,45) 2 [45,65) 3 [65,105) 4 [105,125) ...
    const Case cases[] = {
        {0, 0, 0, 0},    {49, 24, 0, 0},  {50, 25, 1, 1},  {199, 64, 3, 2}, {10, 65, 0, 3},
        {10, 104, 0, 3}, {10, 105, 0, 4}, {10, 125, 0, 5}, {200, 10, -1, -1}, {-1, 10, -1, -1},
    };
    // Four columns of 50 end at x 200, so x 200 and x -1 hit no cell and report -1 for both. y 125
    // falls in row 5 because row 4 ends there.
    for (const Case& c : cases) {
        int32_t col = 0, row = 0;
        grid.MouseToCell(c.x, c.y, col, row);
        EXPECT_EQ(col, c.col) << c.x << "," << c.y;
        EXPECT_EQ(row, c.row) << c.x << "," << c.y;
        if (c.row >= 0) {
            const TRect r = grid.CellRect(c.col, c.row);
            EXPECT_TRUE(c.x >= r.Left && c.x < r.Right && c.y >= r.Top && c.y < r.Bottom) << c.x << "," << c.y;
        }
    }

    // scrolled near the tall row far down
    grid.SetTopRow(4'000'004);
    // With top row 4,000,004, row 0 stays at 0..25, row 4,000,004 takes 25..45 and the tall row
    // 45..105, so y 104 is inside it and 105 is in the next row.
    int32_t col = 0, row = 0;
    grid.MouseToCell(10, 25 + 20 + 59, col, row);
    EXPECT_EQ(row, 4'000'005);
    grid.MouseToCell(10, 25 + 20 + 60, col, row);
    EXPECT_EQ(row, 4'000'006);
    EXPECT_EQ(grid.CellRect(1, 4'000'005).Top, 45);
    EXPECT_EQ(grid.CellRect(1, 10).Top, 0);  // scrolled out: empty

    // shrinking the grid forgets the heights of rows that went
    grid.SetRowCount(100);
    // The override at row 4,000,005 goes with the rows past 100, while rows 0 and 3 keep theirs.
    EXPECT_EQ(grid.RowHeightOverrides(), 2u);
}

}  // namespace
}  // namespace cv
