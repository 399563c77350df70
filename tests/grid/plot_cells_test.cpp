// Plot and timeline cells: the primitives of dispersion plots (marks, runs
// on one pixel, ruler marks, uniform plots, marks past the text clipped) and
// of timelines (blobs, year dividers, period dividers, bars, labels), drawn
// with fixed metrics; and real plot lists rendered to PNG through cairo.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "grid/CVAdvStringGrid.h"
#include "grid/PlotCellGeometry.h"
#include "runtime/records/dates_and_timeline_periods.h"

namespace cv {
namespace {

// Colour values chosen only to be distinct from each other, so LinesIn can sort primitives by
// role.
constexpr TColor kMarks = 0x000001, kOverspill = 0x000002, kRuler = 0x000003, kMargins = 0x000004;
constexpr TColor kYear = 0x000010, kHoriz = 0x000011, kBlob = 0x000012, kFill = 0x000013;

// Defaults of one line per row and no ruler divisions; every colour role gets its own value from
// above.
TPlotCellSettings Settings(int32_t lines_per_row = 1, int32_t divisions = 0) {
    TPlotCellSettings s;
    s.PreferredLinesPerRow = lines_per_row;
    s.Ruler.colours[rpc_plotmarks] = kMarks;
    s.Ruler.colours[rpc_plot_overspill] = kOverspill;
    s.Ruler.colours[rpc_rulermarks] = kRuler;
    s.Ruler.colours[rpc_margins] = kMargins;
    s.Ruler.plot_divisions = divisions;
    s.YearDivider = kYear;
    s.HorizDivider = kHoriz;
    s.QuantityBlob = kBlob;
    s.QuantityFill = kFill;
    return s;
}

// A plot record of the given text length; words_in_biggest_file matters only when a case turns
// UniformPlot on.
drawgrid_data_rec PlotRecord(int32_t words, std::vector<uint32_t> positions, int32_t biggest = 0) {
    drawgrid_data_rec rec;
    rec.data_type = ddt_plot;
    rec.base_str = u"plot";
    rec.plot_data.words_in_file = words;
    rec.plot_data.words_in_biggest_file = biggest;
    for (uint32_t p : positions) rec.plot_data.positions.push_back({p, {}});
    return rec;
}

struct VLine {
    int32_t x, y1, y2;
    TColor colour;
    friend bool operator==(const VLine&, const VLine&) = default;
};

// Keeps, in drawing order, the lines whose pen is one of the colours given, and checks that each
// such line is vertical, as marks and dividers are.
std::vector<VLine> LinesIn(const std::vector<TPlotPrimitive>& prims, std::initializer_list<TColor> colours) {
    std::vector<VLine> out;
    for (const TPlotPrimitive& p : prims)
        if (p.kind == ppk_line && std::find(colours.begin(), colours.end(), p.pen) != colours.end()) {
            EXPECT_EQ(p.a.X, p.b.X);
            out.push_back({p.a.X, p.a.Y, p.b.Y, p.pen});
        }
    return out;
}

class PlotCells : public testing::Test {
protected:
    // Members are built in declaration order, so metrics and painter exist before canvas, which is
    // given both; the painter records each canvas operation.
    TFixedCanvasMetrics metrics;
    TRecordingPainter painter;
    TCanvas canvas{metrics, &painter};
};

TEST_F(PlotCells, DispersionPlotMarksRunsRulerAndClipping) {
    struct Case {
        const char* what;
        TRect cell;
        int32_t lines_per_row, divisions;
        bool uniform;
        drawgrid_data_rec rec;
        std::vector<VLine> marks;  // marks, overspill and ruler lines
    };
    // Worked scales: a 100-pixel cell over 100 words puts position p at x = p; the offset cell is
    // 200 wide from x 10, so positions 1 and 99 land at 10 + 2 = 12 and 10 + 198 = 208, and its
    // quarters at 60, 110 and 160.
    const Case cases[] = {
        {"pixels 10, 10 and 40: the second 10 is a run of one",
         {0, 0, 100, 20}, 1, 0, false, PlotRecord(100, {10, 10, 40}),
         {{10, 0, 20, kMarks}, {40, 0, 20, kMarks}}},
        {"two lines per row, a run of 5 after the first mark reaches 2 beyond the band",
         {0, 0, 100, 40}, 2, 0, false, PlotRecord(100, {50, 50, 50, 50, 50, 50, 70}),
         {{50, 10, 30, kMarks}, {50, 8, 32, kOverspill}, {70, 10, 30, kMarks}}},
        {"a run of 4 reaches 1 beyond",
         {0, 0, 100, 40}, 2, 0, false, PlotRecord(100, {50, 50, 50, 50, 50}),
         {{50, 10, 30, kMarks}, {50, 9, 31, kOverspill}}},
        {"one line per row: the run spans the band only",
         {0, 0, 100, 20}, 1, 0, false, PlotRecord(100, {50, 50, 50, 50, 50, 50}),
         {{50, 0, 20, kMarks}, {50, 0, 20, kOverspill}}},
        {"cell offset, scale 2, ruler marks at quarters",
         {10, 5, 210, 25}, 1, 4, false, PlotRecord(-100, {1, 99}),
         {{60, 5, 25, kRuler}, {110, 5, 25, kRuler}, {160, 5, 25, kRuler}, {12, 5, 25, kMarks}, {208, 5, 25, kMarks}}},
        {"positions past the text stay inside the cell",
         {0, 0, 100, 20}, 1, 0, false, PlotRecord(100, {100, 101, 150, 4000000000u}),
         {{100, 0, 20, kMarks}}},
        {"uniform: the full width scales the longest text, a shorter one fills its part",
         {0, 0, 100, 20}, 1, 2, true, PlotRecord(50, {25, 50}, 200),
         {{12, 0, 20, kRuler}, {12, 0, 20, kMarks}, {25, 0, 20, kMarks}}},
        {"uniform, the longest text itself",
         {0, 0, 100, 20}, 1, 0, true, PlotRecord(200, {100, 200}, 200),
         {{50, 0, 20, kMarks}, {100, 0, 20, kMarks}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TPlotCellSettings s = Settings(c.lines_per_row, c.divisions);
        s.UniformPlot = c.uniform;
        // In the first uniform case the plot is cut to 100 x 50 / 200 = 25 pixels, so positions 25
        // and 50 of 50 words fall at 12 and 25, and the one ruler division at 12; with two lines
        // per row in a 40-high cell the marks fill the band 10 to 30, and a run's overspill line
        // reaches past it.
        const auto prims = PlotCellPrimitives(canvas, c.cell, c.rec, s);
        EXPECT_EQ(LinesIn(prims, {kMarks, kOverspill, kRuler}), c.marks);
        // In every case the first two primitives are the left and right margins, checked apart
        // from the marks.
        ASSERT_GE(prims.size(), 2u);
        EXPECT_EQ(LinesIn({prims[0]}, {kMargins}), (std::vector<VLine>{{c.cell.Left, c.cell.Top, c.cell.Bottom, kMargins}}));
        // The right margin ends the (shortened) plot.
        const int32_t right = c.uniform && c.rec.plot_data.words_in_biggest_file > c.rec.plot_data.words_in_file
                                  ? c.cell.Left + (c.cell.Right - c.cell.Left) * c.rec.plot_data.words_in_file /
                                                      c.rec.plot_data.words_in_biggest_file
                                  : c.cell.Right;
        // E.g. uniform with 50 of 200 words in 0 to 100: the right margin lies at 0 + 100 x 50 /
        // 200 = 25.
        EXPECT_EQ(LinesIn({prims[1]}, {kMargins}), (std::vector<VLine>{{right, c.cell.Top, c.cell.Bottom, kMargins}}));
    }
}

// Each of these yields no primitives: a plot with no positions, a text of zero words, a string
// cell, and a timeline claiming three periods but holding no counts.
TEST_F(PlotCells, EmptyPlotsAndOtherKindsDrawNothing) {
    EXPECT_TRUE(PlotCellPrimitives(canvas, {0, 0, 100, 20}, PlotRecord(100, {}), Settings()).empty());
    EXPECT_TRUE(PlotCellPrimitives(canvas, {0, 0, 100, 20}, PlotRecord(0, {5}), Settings()).empty());
    drawgrid_data_rec text = PlotRecord(100, {5});
    text.data_type = ddt_string;
    EXPECT_TRUE(PlotCellPrimitives(canvas, {0, 0, 100, 20}, text, Settings()).empty());
    drawgrid_data_rec timeline;
    timeline.data_type = ddt_dateplot;
    timeline.timeline_data.periods = 3;
    timeline.timeline_data.wordcount_total = 10;
    EXPECT_TRUE(PlotCellPrimitives(canvas, {0, 0, 100, 20}, timeline, Settings()).empty());
}

// Periods of equal length from start to finish.
drawgrid_data_rec TimelineRecord(TTimeLinePlotbase basis, TYearMonthDay start, TYearMonthDay finish,
                                 std::vector<THitAndWordCountRec> counts) {
    // Total and maxima are derived from the counts and periods is their number, so bar and blob
    // scales follow from the counts given.
    drawgrid_data_rec rec;
    rec.data_type = ddt_dateplot;
    rec.base_str = u"timeline";
    TTimeLineDataRec& t = rec.timeline_data;
    t.basis = basis;
    t.start_date = YearMonthDayToJulianAddingConst(start);
    t.finish_date = YearMonthDayToJulianAddingConst(finish);
    t.periods = static_cast<uint32_t>(counts.size());
    uint32_t total = 0, max_hits = 0, max_words = 0;
    for (const auto& c : counts) {
        total += c.wordcount;
        max_hits = std::max(max_hits, c.hits);
        max_words = std::max(max_words, c.wordcount);
    }
    t.wordcount_total = total;
    t.max_hits = max_hits;
    t.max_wordcount = max_words;
    t.hitsandWCounts = std::move(counts);
    return rec;
}

// Primitives of one kind in drawing order, so indices follow the drawing sequence.
std::vector<TPlotPrimitive> OfKind(const std::vector<TPlotPrimitive>& prims, TPlotPrimitiveKind kind) {
    std::vector<TPlotPrimitive> out;
    std::copy_if(prims.begin(), prims.end(), std::back_inserter(out),
                 [&](const TPlotPrimitive& p) { return p.kind == kind; });
    return out;
}

TEST_F(PlotCells, TimelineOfThreeMonths) {
    // Nov, Dec, Jan in 90 x 40 pixels, two lines per row: h = 20, step 30.
    const auto rec = TimelineRecord(tlpb_months, {2019, 11, 1}, {2020, 2, 1}, {{2, 10}, {0, 0}, {4, 5}});
    // Three periods in 90 pixels give a step of 30, and two lines per row in 40 pixels give a row
    // height h of 20.
    const TRect cell{0, 0, 90, 40};
    const auto prims = PlotCellPrimitives(canvas, cell, rec, Settings(2));

    // Margins, level lines, the January divider one pixel left of period 3's
    // start, period dividers with the last one in the margin colour.
    EXPECT_EQ(LinesIn(prims, {kMargins, kRuler, kYear}),
              (std::vector<VLine>{{0, 0, 40, kMargins}, {90, 0, 40, kMargins}, {30, 0, 40, kRuler},
                                  {60, 0, 40, kRuler}, {60, 0, 40, kYear}, {90, 0, 40, kMargins}}));
    // Horizontal lines: the solid black base at y 40, then dash-dot-dot level lines at 20 and 0 in
    // the horizontal divider colour.
    std::vector<std::pair<TPoint, TPoint>> levels;
    for (const TPlotPrimitive& p : prims)
        if (p.kind == ppk_line && p.a.Y == p.b.Y && p.a.X != p.b.X) {
            levels.emplace_back(p.a, p.b);
            EXPECT_EQ(p.pen_style, p.a.Y == 40 ? psSolid : psDashDotDot);
            EXPECT_EQ(p.pen, p.a.Y == 40 ? clBlack : kHoriz);
        }
    EXPECT_EQ(levels, (std::vector<std::pair<TPoint, TPoint>>{
                          {{0, 40}, {90, 40}}, {{0, 20}, {90, 20}}, {{0, 0}, {90, 0}}}));

    // Bars: h x share of the largest word count, at least one pixel.
    const auto bars = OfKind(prims, ppk_bar);
    // Bar heights are h x words / 10: 10 words give 20 (top 20), 0 words the minimum 1 (top 39), 5
    // words 10 (top 30); each bar starts one pixel right of its period's start.
    ASSERT_EQ(bars.size(), 3u);
    EXPECT_EQ(bars[0].rect, (TRect{1, 20, 30, 40}));
    EXPECT_EQ(bars[1].rect, (TRect{31, 39, 60, 40}));
    EXPECT_EQ(bars[2].rect, (TRect{61, 30, 90, 40}));
    EXPECT_EQ(bars[0].pen, kBlob);
    EXPECT_EQ(bars[0].brush, kFill);

    // Blobs 4 pixels across at the previous point (three periods), then the
    // closing blobs on the last points; words silver, hits red.
    const auto blobs = OfKind(prims, ppk_circle);
    ASSERT_EQ(blobs.size(), 6u);
    // Period 1's points: x = 30 - 29 div 2 = 16; words at 40 - 40, hits at 40 - 20.
    EXPECT_EQ(blobs[0].rect, (TRect{14, -2, 18, 2}));
    EXPECT_EQ(blobs[0].brush, clSilverBGR);
    EXPECT_EQ(blobs[1].rect, (TRect{14, 18, 18, 22}));
    EXPECT_EQ(blobs[1].brush, clRedBGR);
    // The last blob sits at period 3's point, x 60 + 16 = 76, at the top, y 0.
    EXPECT_EQ(blobs[5].rect, (TRect{74, -2, 78, 2}));
    // The hits line after a red blob is green.
    const auto it = std::find(prims.begin(), prims.end(), blobs[1]);
    ASSERT_NE(it + 1, prims.end());
    EXPECT_EQ((it + 1)->pen, clGreenBGR);
    EXPECT_EQ((it + 1)->a, (TPoint{16, 20}));
    EXPECT_EQ((it + 1)->b, (TPoint{46, 40}));

    // Labels end at the period's right end; even periods are lowered.
    const auto labels = OfKind(prims, ppk_text);
    // The check allows each label at most 32 pixels at 5 pixels a letter.
    ASSERT_EQ(labels.size(), 3u);
    for (const auto& l : labels) {
        SCOPED_TRACE(UTF8Encode(l.text));
        EXPECT_LE(static_cast<int32_t>(l.text.size()) * 5, 27 + 5);
    }
    EXPECT_EQ(labels[0].a.Y, 0);
    EXPECT_EQ(labels[1].a.Y, 5);  // min(0 + 20 - 11, 11 div 2)
    EXPECT_EQ(labels[2].a.Y, 0);
    // The last label ends at 90, the right end of period 3.
    EXPECT_EQ(labels[2].a.X + static_cast<int32_t>(labels[2].text.size()) * 5, 90);
}

TEST_F(PlotCells, TimelineBlobsNarrowLabelsAndEmptyPeriods) {
    // Two periods: blobs 6 across.
    auto prims = PlotCellPrimitives(canvas, {0, 0, 60, 20},
                                    TimelineRecord(tlpb_years, {2000, 1, 1}, {2002, 1, 1}, {{1, 0}, {1, 8}}), Settings());
    // Two periods give blobs 6 pixels across, against 4 for three periods.
    auto blobs = OfKind(prims, ppk_circle);
    ASSERT_EQ(blobs.size(), 4u);
    for (const auto& b : blobs) EXPECT_EQ(b.rect.Right - b.rect.Left, 6);
    // A period without words still has a bar 1 pixel high.
    auto bars = OfKind(prims, ppk_bar);
    ASSERT_EQ(bars.size(), 2u);
    // Period 1 has no words, yet its bar is 1 pixel high, top 19 in the 20-pixel cell, from x 1 to
    // 30.
    EXPECT_EQ(bars[0].rect, (TRect{1, 19, 30, 20}));

    // Months too narrow for "MMM" (10 pixels a period, a space of 7): one letter.
    prims = PlotCellPrimitives(canvas, {0, 0, 30, 20},
                               TimelineRecord(tlpb_months, {2019, 11, 1}, {2020, 2, 1}, {{1, 1}, {1, 1}, {1, 1}}), Settings());
    // 30 pixels over 3 periods leave 10 a period, too little for three-letter month names, so only
    // the first letter is drawn.
    const auto labels = OfKind(prims, ppk_text);
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_EQ(labels[0].text, u"N");
    EXPECT_EQ(labels[1].text, u"D");
    EXPECT_EQ(labels[2].text, u"J");
    // Label 1 ends at its period's right end, 10, one 5-pixel letter wide.
    EXPECT_EQ(labels[0].a.X, 10 - 5);
    // The canvas font is left as it was.
    EXPECT_EQ(canvas.Font().Size(), 8);
}

TEST_F(PlotCells, TimelineRecordClaimingMorePeriodsThanItHoldsDrawsThoseItHolds) {
    auto rec = TimelineRecord(tlpb_years, {2000, 1, 1}, {2002, 1, 1}, {{1, 4}, {2, 4}});
    // periods claims 4000000000 but only two counts are held; bars come out for those two only.
    rec.timeline_data.periods = 4000000000u;
    const auto prims = PlotCellPrimitives(canvas, {0, 0, 60, 20}, rec, Settings());
    EXPECT_EQ(OfKind(prims, ppk_bar).size(), 2u);
}

TEST_F(PlotCells, PainterDrawsThePrimitivesAndLeavesBrushClearAndPenSolid) {
    canvas.Font().SetHeight(-14);  // 10.5 points
    // The font is set to height -14 beforehand to check that DrawPlotCell restores it after
    // drawing labels in its own font.
    DrawPlotCell(canvas, {0, 0, 60, 20}, TimelineRecord(tlpb_years, {2000, 1, 1}, {2002, 1, 1}, {{1, 4}, {2, 4}}), Settings());
    EXPECT_EQ(canvas.Brush().Style, bsClear);
    EXPECT_EQ(canvas.Pen().Style, psSolid);
    EXPECT_EQ(canvas.Font().Height(), -14);
    // Two periods give 4 blobs, 2 bars and 2 labels; lines are only bounded from below.
    int lines = 0, ellipses = 0, rects = 0, texts = 0;
    for (const TCanvasOp& op : painter.ops) {
        lines += op.kind == cop_line;
        ellipses += op.kind == cop_ellipse;
        rects += op.kind == cop_rectangle;
        if (op.kind == cop_text_out) {
            ++texts;
            EXPECT_EQ(op.state.font_height, -11);  // labels in the 8-point fixed-cell font
            EXPECT_EQ(op.state.brush.Style, bsClear);
        }
        if (op.kind == cop_ellipse) {
            EXPECT_EQ(op.state.brush.Style, bsSolid);
        }
    }
    EXPECT_EQ(ellipses, 4);
    EXPECT_EQ(rects, 2);
    EXPECT_EQ(texts, 2);
    EXPECT_GE(lines, 2 + 3 + 2 + 4);
}

TEST_F(PlotCells, TheGridDrawsWithItsOwnSettings) {
    TCVAdvStringGrid grid;
    grid.RulerPlotWordCloudFeatures = Settings(1, 4).Ruler;
    grid.WordHandlingColourDetails[wh_timeline_year_divider].colourset.colours[tct_text] = kYear;
    grid.Set_PreferredLinesPerRow(2);
    grid.Uniform_plot = true;
    grid.FixedFont.SetSize(10);
    // PlotSettings gathers the grid's ruler features, year divider colour, lines per row, uniform
    // flag and fixed font size into one settings value.
    const TPlotCellSettings s = grid.PlotSettings();
    EXPECT_EQ(s.PreferredLinesPerRow, 2);
    EXPECT_TRUE(s.UniformPlot);
    EXPECT_EQ(s.YearDivider, kYear);
    EXPECT_EQ(s.FixedFontSize, 10);

    const auto lines = [&](const drawgrid_data_rec& rec) {
        painter.ops.clear();
        // The grid's own DrawPlotCell draws with those settings; only the x of each line
        // operation's first point is collected.
        grid.DrawPlotCell(canvas, {0, 0, 100, 40}, rec);
        std::vector<int32_t> xs;
        for (const TCanvasOp& op : painter.ops)
            if (op.kind == cop_line) xs.push_back(op.points[0].X);
        return xs;
    };
    // Margins, ruler marks at quarters of the shortened plot, one mark.
    EXPECT_EQ(lines(PlotRecord(100, {50}, 200)), (std::vector<int32_t>{0, 50, 12, 25, 38, 25}));
    // With goVertLine cleared the ruler marks are left out, and only the margins and the mark
    // remain.
    grid.Options &= ~goVertLine;
    EXPECT_EQ(lines(PlotRecord(100, {50}, 200)), (std::vector<int32_t>{0, 50, 25}));
    drawgrid_data_rec no_text = PlotRecord(100, {50});
    no_text.base_str.clear();
    // A record with an empty base string draws no line at all.
    EXPECT_TRUE(lines(no_text).empty());
}

}  // namespace
}  // namespace cv
