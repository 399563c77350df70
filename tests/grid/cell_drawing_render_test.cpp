// Grids of real lists painted through cairo to PNG files kept with the test
// outputs and read back: a word list and a dadezidance of the Brown samples
// (its search words highlighted), and a stored key-word list with
// percentage colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "grid/CVAdvStringGrid.h"
#include "platform/vcl/CairoCanvas.h"
#include "suite/runtimepack2/Base_headingsu.h"
#include "suite/tokenpool/TOKENPOOL7_colours.h"
#include "tests/dadezidance/kwicker_holder_fixture.h"
#include "tests/wordlists/list_stream_support.h"
#include "wordlists/lists/KeyWordList.h"

namespace cv {
namespace {

namespace fs = std::filesystem;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

constexpr int32_t kRows = 12;
constexpr int32_t kCols = 6;
constexpr TColor kPercentColour = 0x0000C8;  // red
constexpr TColor kSearchBackground = 0x00FFFF;  // yellow

fs::path OutputDir() { return testing_support::TestOutputFolder("cell_drawing_render"); }

struct TPainted {
    TBitmap back;
    int32_t width = 0;
    int32_t height = 0;
};

class CellDrawingRender : public testing_support::KwickerHolder {
protected:
    void SetUp() override {
        KwickerHolder::SetUp();
        GetPercentColourRanges(saved_ranges_);
        saved_colour_percentages_ = GetShouldColourPercentages();
        const fs::path samples = fs::path(CV_FIXTURES_DIR) / ".." / ".." / "samples" / "brown";
        for (const std::string& n : names_) WriteFileBytes(PathOf(n), ReadFileBytes(samples / n));
    }
    void TearDown() override {
        SetPercentColourRanges(saved_ranges_);
        SetShouldColourPercentages(saved_colour_percentages_);
        KwickerHolder::TearDown();
    }

    // The grid as a host shows it: its rows laid out for its font (DejaVu
    // Sans 9, the fixed cells in 8) by its own measuring canvas.
    static void Prepare(TCVAdvStringGrid& grid, list_type type, grid_alternatives kind, TCVBaseDataClass* list) {
        grid.MatchGridToListType(type, kind, list);
        GetAllWordHandlingColourRecsOfStyle(GetTMSOfficeStyle(), grid.WordHandlingColourDetails);
        grid.SetTheFont(u"DejaVu Sans", 9);
        grid.TMSGradFrom = 0xF0E0D0;
        grid.TMSGradTo = 0xC0A080;
        grid.SetRow(1);
        grid.SetCol(1);
    }

    // The top-left cells through cairo into a PNG, read back.
    static TPainted Paint(TCVAdvStringGrid& grid, const std::string& name) {
        TPainted p;
        for (int32_t c = 0; c < std::min(kCols, grid.ColCount()); ++c) p.width += grid.ColWidths(c);
        for (int32_t r = 0; r < std::min(kRows, grid.RowCount()); ++r) p.height += grid.RowHeights(r);
        TCairoImage image(p.width, p.height);
        image.Canvas().Font() = grid.Font;
        grid.PaintTopLeftCells(image.Canvas(), kRows, kCols);
        const fs::path file = OutputDir() / name;
        EXPECT_TRUE(image.SaveToPNG(file.u16string()));
        EXPECT_TRUE(LoadBitmapFromPNG(file.u16string(), p.back)) << name;
        EXPECT_EQ(p.back.Width(), p.width);
        EXPECT_EQ(p.back.Height(), p.height);
        return p;
    }

    // A dadezidance of "the" in the samples; null (the failure reported)
    // when the run fails or finds too few lines for a screen.
    std::unique_ptr<T_WholeKwickerHolder> DadezidanceOfThe() {
        auto files = Texts(names_);
        auto h = NewKwicker();
        int32_t converted = 0;
        if (!Run(*h, *files, {u"the"}, converted)) {
            ADD_FAILURE() << "the dadezidance run failed";
            return nullptr;
        }
        if (h->fDadezidanceList->Count() <= kRows) {
            ADD_FAILURE() << "only " << h->fDadezidanceList->Count() << " lines";
            return nullptr;
        }
        return h;
    }

    static TRect CellAt(const TCVAdvStringGrid& grid, int32_t col, int32_t row) {
        TRect r;
        for (int32_t c = 0; c < col; ++c) r.Left += grid.ColWidths(c);
        for (int32_t i = 0; i < row; ++i) r.Top += grid.RowHeights(i);
        r.Right = r.Left + grid.ColWidths(col);
        r.Bottom = r.Top + grid.RowHeights(row);
        return r;
    }

    static int32_t PixelsOf(const TBitmap& back, const TRect& area, TColor colour) {
        int32_t n = 0;
        for (int32_t y = area.Top; y < area.Bottom; ++y)
            for (int32_t x = area.Left; x < area.Right; ++x) n += back.Pixel(x, y) == PixelOfColor(colour);
        return n;
    }

    static TColor NormalBackground(const TCVAdvStringGrid& grid) {
        return grid.WordHandlingColourDetails[wh_normal_text].colourset.colours[tct_background];
    }

    const std::vector<std::string> names_ = {"ca01.txt", "cg64.txt", "cj20.txt", "ck14.txt", "cn10.txt"};
    TPercentColourRanges saved_ranges_;
    bool saved_colour_percentages_ = false;
};

TEST_F(CellDrawingRender, WordListOfTheBrownSamples) {
    auto files = Texts(names_);
    auto h = testing_support::WordListHolderFixture::NewHolder();
    int32_t conversions = -1;
    ASSERT_TRUE(h->MakeWordlist(*files, simple_list, conversions, lt_word_list));
    ASSERT_GT(h->fWLWords->Count(), kRows);
    TCVAdvStringGrid grid;
    Prepare(grid, lt_word_list, grid_alph_order, h->fWLWords.get());
    const TPainted p = Paint(grid, "word_list.png");
    // The bottom-right corner of an unselected word cell shows the background.
    const TRect cell = CellAt(grid, 1, 3);
    EXPECT_EQ(p.back.Pixel(cell.Right - 2, cell.Bottom - 2), PixelOfColor(NormalBackground(grid)));
    // The focused cell has the selected background.
    const TRect focused = CellAt(grid, 1, 1);
    EXPECT_GT(PixelsOf(p.back, focused,
                       grid.WordHandlingColourDetails[wh_normal_text].colourset.colours[tct_selected_background]),
              0);
}

TEST_F(CellDrawingRender, KeyWordListWithPercentageColours) {
    TPercentColourRanges ranges;
    for (TColor& c : ranges.colours) c = kPercentColour;
    SetPercentColourRanges(ranges);
    SetShouldColourPercentages(true);
    auto list = CreateList<TKeyWordList>(nullptr, 1, true, 1252, 0x0409);
    ASSERT_TRUE(wltest::Load(*list, wltest::FixtureBytes("key_word_lists", "v23_utf16.bin")));
    ASSERT_GT(list->Count(), 1);
    // The standard headings, as a key-words holder gives its list.
    for (const TGrid_head32& h : StandardHeadingSet(lt_keyword_list)) list->GridHeadings()->AddOne(h);
    // Running words of the two sources, for the percentage columns.
    list->Settings.source_text_running_words[0] = 200;
    list->Settings.source_text_running_words[1] = 4000;
    TCVAdvStringGrid grid;
    Prepare(grid, lt_keyword_list, grid_keywords, list.get());
    int32_t percent_col = -1;
    for (int32_t c = 1; c < std::min(kCols, grid.ColCount()) && percent_col < 0; ++c)
        if (list->GridHeadings()->GetAGridHeading(c).percent_data) percent_col = c;
    ASSERT_GT(percent_col, 0);
    const TPainted p = Paint(grid, "key_word_list.png");
    const TRect cell = CellAt(grid, percent_col, 2);
    EXPECT_EQ(p.back.Pixel(cell.Left + 1, cell.Bottom - 2), PixelOfColor(NormalBackground(grid)));
    // The percentage is written in its colour.
    EXPECT_GT(PixelsOf(p.back, cell, kPercentColour), 0);
}

TEST_F(CellDrawingRender, DadezidanceWithHighlightedSearchWords) {
    const auto h = DadezidanceOfThe();
    ASSERT_TRUE(h);
    TDadezidanceList& list = *h->fDadezidanceList;
    TCVAdvStringGrid grid;
    Prepare(grid, lt_dadezidance_list, grid_dadezidance, &list);
    int32_t line_col = -1;
    for (int32_t c = 1; c < std::min(kCols, grid.ColCount()) && line_col < 0; ++c)
        if (list.GridHeadings()->GetAGridHeading(c).alignment == conc_aligned) line_col = c;
    ASSERT_GT(line_col, 0);
    // The search word in the search colours, on a background of its own.
    const drawgrid_data_rec first = grid.GetADrawgridDataRec(line_col, 2);
    ASSERT_GT(first.dadezidance_hit_len, 0);
    alignas(4) TExtraFontRec mark;
    mark.basics.switch_on_at_char = first.dadezidance_midpoint - 1;
    mark.basics.switch_off_at_char = first.dadezidance_midpoint + first.dadezidance_hit_len - 1;
    mark.basics.colour_rec = grid.WordHandlingColourDetails[wh_search_word].colourset;
    mark.basics.colour_rec.colours[tct_background] = kSearchBackground;
    mark.default_colours = false;
    list.fMainExtraFontList->AddOne(mark);

    const TPainted p = Paint(grid, "dadezidance.png");
    const TRect cell = CellAt(grid, line_col, 2);
    const int32_t middle = (cell.Left + cell.Right) / 2;
    EXPECT_EQ(p.back.Pixel(cell.Left + 1, cell.Bottom - 2), PixelOfColor(NormalBackground(grid)));
    EXPECT_GT(PixelsOf(p.back, {middle, cell.Top, middle + 12, cell.Bottom}, kSearchBackground), 0);
}

// A grid the host gave no canvas lays its rows out as the screen measures
// text: DejaVu Sans 10 lines as tall as pango makes them, the wrapped
// dadezidance headings whole in the heading row and no line of text cut off
// by the bottom of its row.
TEST_F(CellDrawingRender, DadezidanceRowsHoldTheirLinesAsTheScreenMeasuresThem) {
    const auto h = DadezidanceOfThe();
    ASSERT_TRUE(h);
    TDadezidanceList& list = *h->fDadezidanceList;
    TCVAdvStringGrid grid;
    grid.MatchGridToListType(lt_dadezidance_list, grid_dadezidance, &list);
    grid.SetTheFont(u"DejaVu Sans", 10);

    TCairoMetrics screen;
    const int32_t line = screen.TextHeight(grid.Font);
    const int32_t heading_line = screen.TextHeight(grid.FixedFont);
    // A line and an eighth of leading; headings have two lines.
    EXPECT_EQ(grid.single_line_height, line + line / 8);
    EXPECT_EQ(grid.DefaultRowHeight(), grid.fPreferredLinesPerRow * grid.single_line_height);
    EXPECT_GE(grid.RowHeights(0), 2 * heading_line);

    TMetafile page;
    TCanvas canvas(screen, &page);
    grid.PaintTopLeftCells(canvas, kRows, grid.ColCount());
    std::vector<int32_t> row_bottoms, col_rights;
    for (int32_t r = 0, y = 0; r < kRows; ++r) row_bottoms.push_back(y += grid.RowHeights(r));
    for (int32_t c = 0, x = 0; c < grid.ColCount(); ++c) col_rights.push_back(x += grid.ColWidths(c));
    // The tops of the heading lines by column.
    std::map<int32_t, std::set<int32_t>> heading_lines;
    int32_t texts = 0;
    for (const TCanvasOp& op : page.Ops()) {
        if ((op.kind != cop_text_out && op.kind != cop_draw_text) || op.text.empty()) continue;
        ++texts;
        TFont f;
        f.SetName(op.state.font_name);
        f.SetHeight(op.state.font_height);
        f.SetStyle(op.state.font_style);
        const int32_t row = static_cast<int32_t>(
            std::upper_bound(row_bottoms.begin(), row_bottoms.end(), op.y) - row_bottoms.begin());
        ASSERT_LT(row, kRows) << UTF8Encode(op.text);
        EXPECT_LE(op.y + screen.TextHeight(f), row_bottoms[static_cast<size_t>(row)])
            << "\"" << UTF8Encode(op.text) << "\" at y " << op.y << " in row " << row;
        if (row == 0)
            heading_lines[static_cast<int32_t>(std::upper_bound(col_rights.begin(), col_rights.end(), op.x) -
                                               col_rights.begin())]
                .insert(op.y);
    }
    EXPECT_GT(texts, 2 * kRows);
    const bool wrapped = std::any_of(heading_lines.begin(), heading_lines.end(),
                                     [](const auto& tops) { return tops.second.size() > 1; });
    EXPECT_TRUE(wrapped) << "no heading took two lines";
}

}  // namespace
}  // namespace cv
