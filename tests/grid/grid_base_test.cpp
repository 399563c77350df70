// The grid base as a host drives it: keys that move the current cell, the
// current cell kept in view, painting of what the client area shows, batched
// updates and the grid's class kinds.
#include "grid/AdvStringGrid.h"

#include <gtest/gtest.h>

#include <vector>

#include "grid/CVAdvStringGrid.h"
#include "platform/vcl/CairoCanvas.h"
#include "platform/win/VirtualKeys.h"
#include "styledcontrols/TMSStyleableF.h"
#include "tests/grid/virtual_list.h"
#include "tests/support/started_image_lists.h"

namespace cv {
namespace {

// 100 rows of 20 px and 10 columns of 50 px, one fixed row and column, in a
// client area of 300 x 210: nine whole rows and five whole columns scroll.
void Lay(TAdvStringGrid& g, int32_t rows = 100) {
    g.SetRowCount(rows);
    g.SetColCount(10);
    g.SetDefaultRowHeight(20);
    g.SetDefaultColWidth(50);
    g.SetBounds(0, 0, 300, 210);
}

struct TPlace {
    int32_t col, row, top, left;
    friend bool operator==(const TPlace&, const TPlace&) = default;
};

std::ostream& operator<<(std::ostream& os, const TPlace& p) {
    return os << "col " << p.col << " row " << p.row << " top " << p.top << " left " << p.left;
}

// Sets the current cell first and the scroll position last, because setting Row or Col scrolls
// that cell into view and would otherwise override the requested top row and left column.
void PlaceAt(TAdvStringGrid& g, const TPlace& p) {
    g.SetCol(p.col);
    g.SetRow(p.row);
    g.SetTopRow(p.top);
    g.SetLeftCol(p.left);
}

TPlace PlaceOf(const TAdvStringGrid& g) { return {g.Col(), g.Row(), g.TopRow(), g.LeftCol()}; }

TEST(GridBaseTest, KeysMoveTheCurrentCellAndScroll) {
    struct Case {
        const char* what;
        TPlace from;
        uint16_t key;
        TShiftState shift;
        TGridOptions extra_options;
        TPlace to;
    };
    // Nine whole rows and five whole columns show, so the last top row is 99 - 9 + 1 = 91 and the
    // last left column is 9 - 5 + 1 = 5. Stepping past the last row shown scrolls by one. Page
    // Down and Page Up move the row and the top row together by nine (30/25 to 21/16), with the
    // row held within 1..99. Home and End move the column, or with goRowSelect the row, to the
    // first or last scrolling one.
    const Case cases[] = {
        {"Down", {1, 1, 1, 1}, VK_DOWN, 0, 0, {1, 2, 1, 1}},
        {"Down past the last row shown", {1, 9, 1, 1}, VK_DOWN, 0, 0, {1, 10, 2, 1}},
        {"Down at the last row", {1, 99, 91, 1}, VK_DOWN, 0, 0, {1, 99, 91, 1}},
        {"Up at the first scrolling row", {1, 1, 1, 1}, VK_UP, 0, 0, {1, 1, 1, 1}},
        {"Up above the top row", {1, 5, 5, 1}, VK_UP, 0, 0, {1, 4, 4, 1}},
        {"Right past the last column shown", {5, 1, 1, 1}, VK_RIGHT, 0, 0, {6, 1, 1, 2}},
        {"Left at the first scrolling column", {1, 1, 1, 1}, VK_LEFT, 0, 0, {1, 1, 1, 1}},
        {"Left before the left column", {3, 1, 1, 3}, VK_LEFT, 0, 0, {2, 1, 1, 2}},
        {"Page Down", {1, 1, 1, 1}, VK_NEXT, 0, 0, {1, 10, 10, 1}},
        {"Page Down near the end", {1, 95, 92, 1}, VK_NEXT, 0, 0, {1, 99, 92, 1}},
        {"Page Up", {1, 30, 25, 1}, VK_PRIOR, 0, 0, {1, 21, 16, 1}},
        {"Page Up near the start", {1, 5, 1, 1}, VK_PRIOR, 0, 0, {1, 1, 1, 1}},
        {"Home", {5, 20, 15, 3}, VK_HOME, 0, 0, {1, 20, 15, 1}},
        {"Ctrl+Home", {5, 20, 15, 3}, VK_HOME, ssCtrl, 0, {1, 1, 1, 1}},
        {"End", {1, 20, 15, 1}, VK_END, 0, 0, {9, 20, 15, 5}},
        {"Ctrl+End", {1, 20, 15, 1}, VK_END, ssCtrl, 0, {9, 99, 91, 5}},
        {"Home selecting rows", {5, 20, 15, 3}, VK_HOME, 0, goRowSelect, {5, 1, 1, 3}},
        {"End selecting rows", {5, 20, 15, 3}, VK_END, 0, goRowSelect, {5, 99, 91, 3}},
        {"another key", {4, 20, 15, 3}, 116, 0, 0, {4, 20, 15, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TAdvStringGrid g;
        Lay(g);
        g.Options |= c.extra_options;
        PlaceAt(g, c.from);
        ASSERT_EQ(PlaceOf(g), c.from);
        // KeyDown takes the key by reference so that a handler can clear it; the copy keeps the
        // case table constant and is checked afterwards.
        uint16_t key = c.key;
        g.KeyDown(key, c.shift);
        EXPECT_EQ(PlaceOf(g), c.to);
        // After any key the selection shrinks to the single current cell.
        EXPECT_EQ(g.Selection(), (TGridRect{g.Col(), g.Row(), g.Col(), g.Row()}));
        EXPECT_EQ(key, c.key);
    }
}

// A grid whose cells below row 50 cannot become current.
class TFencedGrid : public TAdvStringGrid {
public:
    bool SelectCell(int32_t col, int32_t row) override {
        // Refuses rows past 50 before the base gets a say, so no key can make them current.
        return row <= 50 && TAdvStringGrid::SelectCell(col, row);
    }
};

TEST(GridBaseTest, AKeyTakenByTheHandlerOrACellRefusedMovesNothing) {
    TFencedGrid g;
    Lay(g);
    PlaceAt(g, {1, 50, 45, 1});
    uint16_t key = VK_DOWN;
    // Row 51 is refused, so neither the current cell nor the top row changes.
    g.KeyDown(key, 0);
    EXPECT_EQ(PlaceOf(g), (TPlace{1, 50, 45, 1}));

    // The handler runs before the grid acts; clearing the key to 0 stops the move, while other
    // keys pass through untouched.
    g.OnKeyDown = [](TObject*, uint16_t& k, TShiftState) {
        if (k == VK_UP) k = 0;
    };
    key = VK_UP;
    g.KeyDown(key, 0);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(PlaceOf(g), (TPlace{1, 50, 45, 1}));
    key = VK_PRIOR;
    g.KeyDown(key, 0);
    // Page Up is not taken by the handler, so it moves nine rows: 50/45 becomes 41/36.
    EXPECT_EQ(PlaceOf(g), (TPlace{1, 41, 36, 1}));
}

TEST(GridBaseTest, SettingTheRowOrColumnScrollsItIntoView) {
    struct Case {
        const char* what;
        TPlace from;
        int32_t tall_row;  // a row of tall_height, -1 for none
        int32_t tall_height;
        int32_t set_col, set_row;
        int32_t top, left;
    };
    // Row 90 below a view at top 1 gives top 90 - 9 + 1 = 82, making it the last whole row. A row
    // above the view becomes the top row. With row 89 at 100 px, rows 86..88 (60) plus 89 (100)
    // plus 90 (20) fill 180 of the 190 scrolling pixels, so the top is 86; top 85 would need 200.
    // A row taller than the client area becomes the top row itself. Columns behave the same way:
    // column 8 needs left 4.
    const Case cases[] = {
        {"row below the client area", {1, 1, 1, 1}, -1, 0, 1, 90, 82, 1},
        {"row above the top row", {1, 60, 50, 1}, -1, 0, 1, 3, 3, 1},
        {"row already shown", {1, 12, 10, 1}, -1, 0, 1, 15, 10, 1},
        {"taller rows above it", {1, 1, 1, 1}, 89, 100, 1, 90, 86, 1},
        {"a row taller than the client area", {1, 1, 1, 1}, 90, 500, 1, 90, 90, 1},
        {"column right of the client area", {1, 1, 1, 1}, -1, 0, 8, 1, 1, 4},
        {"column left of the left column", {7, 1, 1, 5}, -1, 0, 2, 1, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TAdvStringGrid g;
        Lay(g);
        if (c.tall_row >= 0) g.SetRowHeights(c.tall_row, c.tall_height);
        PlaceAt(g, c.from);
        g.SetCol(c.set_col);
        g.SetRow(c.set_row);
        EXPECT_EQ(PlaceOf(g), (TPlace{c.set_col, c.set_row, c.top, c.left}));
        // The current cell is inside the client area.
        const TRect cell = g.CellRect(g.Col(), g.Row());
        EXPECT_GT(cell.Right, cell.Left);
        // A 500 px row cannot end inside a 210 px client area, so its bottom is not checked.
        if (c.tall_row != c.set_row) {
            EXPECT_LE(cell.Bottom, g.Height());
        }
        EXPECT_LE(cell.Right, g.Width());
    }
}

TEST(GridBaseTest, UpdatesAreBatched) {
    TAdvStringGrid g;
    Lay(g);
    const int32_t before = g.InvalidationCount();
    g.BeginUpdate();
    // Begin and end calls nest: only the outer EndUpdate ends the batch, and it invalidates once
    // for all three changes.
    g.BeginUpdate();
    g.SetRowCount(50);
    g.SetColWidths(2, 80);
    g.SetTopRow(5);
    g.EndUpdate();
    EXPECT_TRUE(g.Updating());
    EXPECT_EQ(g.InvalidationCount(), before);
    g.EndUpdate();
    EXPECT_FALSE(g.Updating());
    EXPECT_EQ(g.InvalidationCount(), before + 1);
    // A batch that changed nothing shows nothing; an unmatched end is ignored.
    g.BeginUpdate();
    g.EndUpdate();
    g.EndUpdate();
    EXPECT_EQ(g.InvalidationCount(), before + 1);
    // Outside a batch each change invalidates at once.
    g.SetTopRow(6);
    EXPECT_EQ(g.InvalidationCount(), before + 2);
}

struct TDrawn {
    int32_t col, row;
    TRect rect;
    TGridDrawState state;
    friend bool operator==(const TDrawn&, const TDrawn&) = default;
};

std::ostream& operator<<(std::ostream& os, const TDrawn& d) {
    // Prints only the cell and its state, although the rect also takes part in equality.
    return os << "(" << d.col << "," << d.row << ") state " << int{d.state};
}

// Notes every cell it is asked to paint, then paints it as the base does.
class TNotingGrid : public TAdvStringGrid {
public:
    std::vector<TDrawn> drawn;

protected:
    // Records the call, then paints as the base would, so recording does not change the picture.
    void DrawCell(TCanvas& canvas, int32_t col, int32_t row, const TRect& rect, TGridDrawState state) override {
        drawn.push_back({col, row, rect, state});
        TAdvStringGrid::DrawCell(canvas, col, row, rect, state);
    }
};

TEST(GridBaseTest, OneCallPaintsTheFixedCellsAndTheScrolledRegion) {
    TNotingGrid g;
    Lay(g);
    // The client area is 190 x 100. Below the 20 px fixed row, 80 px hold rows 10..13. Right of
    // the 50 px fixed column, 140 px hold columns 3 and 4 and 40 px of column 5.
    g.SetBounds(0, 0, 190, 100);
    PlaceAt(g, {4, 11, 10, 3});
    TCairoImage image(260, 140);
    g.PaintClient(image.Canvas());
    // Rows 0, 10..13 and columns 0, 3..5 (the last cut by the client edge).
    std::vector<TDrawn> expected;
    for (int32_t r : {0, 10, 11, 12, 13}) {
        for (int32_t c : {0, 3, 4, 5}) {
            TGridDrawState state = 0;
            if (r == 0 || c == 0) state = gdFixed;
            if (r == 11 && c == 4) state = gdSelected | gdFocused;
            expected.push_back({c, r, g.CellRect(c, r), state});
        }
    }
    EXPECT_EQ(g.drawn, expected);
    // Cells are painted row by row, left to right, so entry 5 is row 10, column 3, placed just
    // past the fixed column and the fixed row.
    EXPECT_EQ(g.drawn[5].rect, (TRect{50, 20, 100, 40}));
    // Painting removes any clip it set on the canvas before returning.
    EXPECT_FALSE(image.Canvas().HasClipRect());

    // Nothing is painted while an update is open.
    g.drawn.clear();
    g.BeginUpdate();
    g.PaintClient(image.Canvas());
    EXPECT_TRUE(g.drawn.empty());
}

TEST(GridBaseTest, GridLinesAsTheOptionsSay) {
    constexpr TColor kCell = 0x80FF80, kFixed = 0xFFC0C0, kLine = 0x0000FF, kFixedLine = 0xFF0000;
    constexpr TColor kOutside = clWhite;
    struct Case {
        const char* what;
        TGridOptions options;
        TColor cell_right, cell_bottom, fixed_right, fixed_bottom;
    };
    // Lines sit on the last pixel column and pixel row of each cell. Cell (3, 10) spans 50..99 and
    // 20..39, so pixels 99 and 39 take the line colour when that line is on and the cell colour
    // when it is off. Fixed cells use the fixed line colour under their own options.
    const Case cases[] = {
        {"all lines", goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine, kLine, kLine, kFixedLine,
         kFixedLine},
        {"no lines", 0, kCell, kCell, kFixed, kFixed},
        {"fixed lines only", goFixedVertLine | goFixedHorzLine, kCell, kCell, kFixedLine, kFixedLine},
        {"vertical lines only", goFixedVertLine | goVertLine, kLine, kCell, kFixedLine, kFixed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TAdvStringGrid g;
        Lay(g);
        g.SetBounds(0, 0, 190, 100);
        g.Color = kCell;
        g.FixedColor = kFixed;
        g.GridLineColor = kLine;
        g.FixedGridLineColor = kFixedLine;
        g.Options = c.options;
        PlaceAt(g, {4, 11, 10, 3});
        TCairoImage image(260, 140);
        g.PaintClient(image.Canvas());
        const TBitmap b = image.ToBitmap();
        // Scrolling cell (3, 10) at {50, 20, 100, 40}, fixed cell (0, 10) at {0, 20, 50, 40}.
        EXPECT_EQ(b.Pixel(75, 30), PixelOfColor(kCell));
        EXPECT_EQ(b.Pixel(99, 30), PixelOfColor(c.cell_right));
        EXPECT_EQ(b.Pixel(75, 39), PixelOfColor(c.cell_bottom));
        EXPECT_EQ(b.Pixel(25, 30), PixelOfColor(kFixed));
        EXPECT_EQ(b.Pixel(49, 30), PixelOfColor(c.fixed_right));
        EXPECT_EQ(b.Pixel(25, 39), PixelOfColor(c.fixed_bottom));
        // The last column is cut at the client edge; below the client area
        // nothing is painted.
        EXPECT_EQ(b.Pixel(185, 30), PixelOfColor(kCell));
        EXPECT_EQ(b.Pixel(195, 30), PixelOfColor(kOutside));
        EXPECT_EQ(b.Pixel(75, 105), PixelOfColor(kOutside));
    }
}

TEST(GridBaseTest, TheResultsGridPaintsTheRowsItScrolledTo) {
    TVirtualListPtr list = NewList(2000);
    TCVAdvStringGrid grid;
    grid.MatchGridToListType(lt_word_list, grid_alph_order, list.get());
    grid.SetBounds(0, 0, 300, 200);
    grid.SetRow(900);
    ASSERT_GT(grid.TopRow(), 800);
    TFixedCanvasMetrics metrics;
    TRecordingPainter painter;
    TCanvas canvas(metrics, &painter);
    // The recording painter keeps each drawn text with its position, so cell contents can be read
    // back without pixels.
    grid.PaintClient(canvas);
    // Column 1 holds the heading and the rows from the top row on, the
    // current one among them, each with its own record's text.
    const auto text_in = [&](const TRect& cell) {
        std::vector<std::u16string> texts;
        for (const TCanvasOp& op : painter.ops)
            if (!op.text.empty() && op.x >= cell.Left && op.x < cell.Right && op.y >= cell.Top && op.y < cell.Bottom)
                texts.push_back(op.text);
        return texts;
    };
    int32_t rows_with_text = 0;
    // A row counts as shown while it has height and starts above the bottom of the client area.
    const auto shown = [&](const TRect& cell) { return cell.Bottom > cell.Top && cell.Top < grid.Height(); };
    for (int32_t r = grid.TopRow(); shown(grid.CellRect(1, r)); ++r, ++rows_with_text) {
        SCOPED_TRACE(r);
        // The expected text comes from the record that GridRowToDataRow maps this grid row to.
        const std::u16string expected = grid.GetADrawgridDataRec(1, grid.GridRowToDataRow(r)).base_str;
        EXPECT_EQ(text_in(grid.CellRect(1, r)), std::vector<std::u16string>{expected});
    }
    EXPECT_GE(grid.TopRow() + rows_with_text, grid.Row() + 1);
    EXPECT_EQ(text_in(grid.CellRect(1, 0)).size(), 1u);
    // Over the whole height of column 1, the only texts are the heading and one per painted row;
    // 1000 merely reaches past the bottom.
    EXPECT_EQ(text_in({grid.CellRect(1, 0).Left, 0, grid.CellRect(1, 0).Right, 1000}).size(), 1u + rows_with_text);
}

TEST(GridBaseTest, TheGridsKinds) {
    TAdvStringGrid base;
    TCVAdvStringGrid grid;
    EXPECT_EQ(base.ClassName(), u"TAdvStringGrid");
    EXPECT_EQ(grid.ClassName(), u"TCVAdvStringGrid");
    // Each class name along the base's chain answers IsKindOf for both grids, and the derived name
    // answers only for the derived grid.
    for (const char16_t* kind : {u"TAdvStringGrid", u"TStringGrid", u"TDrawGrid", u"TCustomGrid", u"TWinControl"}) {
        EXPECT_TRUE(IsKindOf(&base, kind));
        EXPECT_TRUE(IsKindOf(&grid, kind));
    }
    EXPECT_FALSE(IsKindOf(&base, u"TCVAdvStringGrid"));
    EXPECT_FALSE(IsKindOf(&grid, u"TCustomListBox"));
}

TEST(GridOnAStyledForm, AtOneAndAHalfTimesTheResolutionItsRowsFollow) {
    const testing_support::StartedImageLists image_lists;
    TTMSStylableForm form;
    // Created with the form as its owner, which is how AddAFormStyler finds it for
    // ComponentsToResize.
    auto* grid = new TCVAdvStringGrid(&form);
    grid->Name = u"Results";
    const int32_t height_at_96 = grid->DefaultRowHeight();
    form.AddAFormStyler(&form);
    ASSERT_EQ(form.ComponentsToResize.size(), 1u);
    EXPECT_EQ(form.ComponentsToResize[0], grid);
    form.PixelsPerInch = 144;
    // Showing the form at 144 dots per inch resizes the registered components, including the
    // grid's default row height.
    form.FormShow(&form);
    // Image height 32 at 144 dots per inch: 32 x 0.8 = 25.6.
    EXPECT_EQ(grid->DefaultRowHeight(), 26);
    // Shows that 26 came from the resize and not from the default height.
    EXPECT_NE(height_at_96, 26);
}

}  // namespace
}  // namespace cv
