// The dadezidance plot list and the timeline of the Brown samples rendered
// through cairo to PNG files kept with the test outputs, and read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dadezidance/conc_plot_list.h"
#include "dadezidance/timeline_list.h"
#include "grid/PlotCellGeometry.h"
#include "platform/vcl/CairoCanvas.h"
#include "runtime/records/dates_and_timeline_periods.h"
#include "suite/tokenpool/TOKENPOOL7_values.h"
#include "tests/dadezidance/kwicker_holder_fixture.h"

namespace cv {
namespace {

namespace fs = std::filesystem;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

// Procedure tag switched on in SetUp and off again in TearDown, so it does not stay set for other
// tests run in the same process.
constexpr int32_t kTimelineFlag = 58;
constexpr int32_t kWidth = 480;
constexpr int32_t kRowHeight = 30;
// Four distinct colours for the ruler roles, so a pixel read back from the PNG can be matched to
// the role that painted it.
constexpr TColor kMarks = 0x0000C0, kOverspill = 0x0080FF, kRuler = 0xC0C0C0, kMargins = 0x404040;

fs::path OutputDir() { return testing_support::TestOutputFolder("plot_cells_render"); }

// Settings shared by every rendered cell: two lines per row, eight ruler divisions and the colours
// above.
TPlotCellSettings Settings() {
    TPlotCellSettings s;
    s.PreferredLinesPerRow = 2;
    s.Ruler.colours[rpc_plotmarks] = kMarks;
    s.Ruler.colours[rpc_plot_overspill] = kOverspill;
    s.Ruler.colours[rpc_rulermarks] = kRuler;
    s.Ruler.colours[rpc_margins] = kMargins;
    s.Ruler.plot_divisions = 8;
    s.YearDivider = 0x008000;
    s.HorizDivider = 0x808080;
    s.QuantityBlob = 0xA0A0A0;
    s.QuantityFill = 0xF0E0E0;
    return s;
}

class PlotCellsRender : public testing_support::KwickerHolder {
protected:
    // The base fixture is set up first; full processing, the timeline tag and a month base are
    // then chosen before the test body computes any list.
    void SetUp() override {
        KwickerHolder::SetUp();
        SetFastMinimalProcessing(false, tt_kwicker);
        SetCarryoutProcedureTagBoolean(kTimelineFlag, true);
        SetTimeLinePlotBase(tlpb_months);
    }
    void TearDown() override {
        SetCarryoutProcedureTagBoolean(kTimelineFlag, false);
        KwickerHolder::TearDown();
    }

    // One cell per row, rows 1 to rows of the list, in an image saved as PNG;
    // answers the file and the primitives of the first cell.
    template <typename List>
    fs::path Render(List& list, int32_t column, grid_alternatives kind, const std::string& name,
                    std::vector<TPlotPrimitive>& first_cell) {
        // Rows are counted as Count plus OverallCount, and the image is that many rows of 30
        // pixels, e.g. 6 rows make an image 180 high.
        const int32_t rows = list.Count() + list.OverallCount();
        EXPECT_GT(rows, 1);
        TCairoImage image(kWidth, rows * kRowHeight);
        const TPlotCellSettings s = Settings();
        for (int32_t r = 1; r <= rows; ++r) {
            drawgrid_data_rec rec;
            // The row goes through its own variable, so whatever DrawgridDataRec does with it
            // leaves the loop counter r alone.
            int32_t row = r;
            list.DrawgridDataRec(column, row, rec, kind);
            // Row r spans y from (r - 1) x 30 to r x 30, e.g. row 2 spans 30 to 60, and x from 0
            // to 479.
            const TRect cell{0, (r - 1) * kRowHeight, kWidth - 1, r * kRowHeight};
            // Only the first cell's primitives are kept; they come from the same canvas and
            // settings as the drawing that follows, so their coordinates match the pixels in the
            // file.
            if (r == 1) first_cell = PlotCellPrimitives(image.Canvas(), cell, rec, s);
            DrawPlotCell(image.Canvas(), cell, rec, s);
        }
        const fs::path file = OutputDir() / name;
        EXPECT_TRUE(image.SaveToPNG(file.u16string()));
        return file;
    }
};

TEST_F(PlotCellsRender, DadezidancePlotAndTimelineOfTheBrownSamples) {
    const fs::path samples = fs::path(CV_FIXTURES_DIR) / ".." / ".." / "samples" / "brown";
    const std::vector<std::string> names = {"ca01.txt", "cg64.txt", "cj20.txt", "ck14.txt", "cn10.txt"};
    // The Brown samples are copied into the fixture's text folder before Texts names them.
    for (const std::string& n : names) WriteFileBytes(PathOf(n), ReadFileBytes(samples / n));
    auto files = Texts(names);
    auto h = NewKwicker();
    int32_t converted = 0;
    // Searches for "the" and "of"; the plot must be computed before the timeline step can use it.
    ASSERT_TRUE(Run(*h, *files, {u"the", u"of"}, converted));
    ASSERT_TRUE(h->work_done.Plot_computed);
    // Texts dated November 2019 to March 2020.
    for (int32_t i = 0; i < h->fTextFilesWithSearchWord->Count(); ++i) {
        // i = 0 and 1 give November and December 2019; from i = 2 the month is i - 1, so January,
        // February and March 2020, each on the 15th.
        const TYearMonthDay date{i < 2 ? 2019 : 2020, i < 2 ? 11 + i : i - 1, 15};
        h->fTextFilesWithSearchWord->Entry(i)->fData.other_data.TextualDateAndTime =
            YearMonthDayToJulianAddingConst(date);
    }
    // The timeline is computed only after every text has its date.
    ASSERT_TRUE(h->ComputeTimeline());

    struct Output {
        const char* name;
        fs::path file;
        std::vector<TPlotPrimitive> first;
    };
    Output outputs[2] = {{"dadezidance_plot.png", {}, {}}, {"timeline.png", {}, {}}};
    outputs[0].file = Render(*h->fConcPlotList, TConcPlotList::kPlotColumn, grid_conc_plot, outputs[0].name,
                             outputs[0].first);
    outputs[1].file = Render(*h->fTimeLineList, TTimelineList::kPlotColumn, grid_timeline, outputs[1].name,
                             outputs[1].first);
    // Expected heights come from the same row counts Render used, so a PNG of the wrong size fails
    // the comparison.
    const int32_t heights[2] = {(h->fConcPlotList->Count() + h->fConcPlotList->OverallCount()) * kRowHeight,
                                (h->fTimeLineList->Count() + h->fTimeLineList->OverallCount()) * kRowHeight};
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(outputs[k].name);
        TBitmap back;
        ASSERT_TRUE(LoadBitmapFromPNG(outputs[k].file.u16string(), back));
        EXPECT_EQ(back.Width(), kWidth);
        EXPECT_EQ(back.Height(), heights[k]);
        // A vertical line of the first cell that nothing later covers: a plot
        // mark without a run on its pixel, or a timeline period divider.
        const TColor wanted = k == 0 ? kMarks : kRuler;
        const auto& first = outputs[k].first;
        // An x counts as covered when a vertical line of another pen lies on it, since that line
        // could paint over the wanted colour.
        const auto covered = [&](int32_t x) {
            return std::any_of(first.begin(), first.end(), [&](const TPlotPrimitive& p) {
                return p.kind == ppk_line && p.pen != wanted && p.a.X == x && p.b.X == x;
            });
        };
        const TPlotPrimitive* line = nullptr;
        // Lines on x 0, the cell's left edge, are not used.
        for (const TPlotPrimitive& p : first)
            if (p.kind == ppk_line && p.pen == wanted && p.a.X == p.b.X && p.a.X > 0 && !covered(p.a.X)) {
                line = &p;
                break;
            }
        ASSERT_NE(line, nullptr);
        // The pixel is read at the line's vertical midpoint, two pixels lower for the timeline,
        // and must carry the wanted colour exactly.
        EXPECT_EQ(back.Pixel(line->a.X, (line->a.Y + line->b.Y) / 2 + (k == 0 ? 0 : 2)), PixelOfColor(wanted));
    }
}

}  // namespace
}  // namespace cv
