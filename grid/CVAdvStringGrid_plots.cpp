// Plot and timeline cells: dispersion plots and timelines as primitives, and
// their painter.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "grid/CVAdvStringGrid.h"
#include "grid/PlotCellGeometry.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/records/dates_and_timeline_periods.h"
#include "platform/vcl/MathUtils.h"

namespace cv {
namespace {

// Turns a dispersion plot or a timeline into a list of lines, circles, bars and texts in the
// cell's coordinates, measuring labels on the canvas but not drawing on it.
class PlotBuilder {
public:
    PlotBuilder(TCanvas& canvas, const TRect& cell, const TPlotCellSettings& s)
        : canvas_(canvas), cell_(cell), s_(s) {
        // With several preferred lines per row the marks use a centred band one line high: height
        // 60 and 3 lines give h_ 20 and a band from Top+20 to Bottom−20. With one line the band is
        // the whole cell and h_ its height.
        const int32_t H = cell.Bottom - cell.Top;
        const int32_t L = std::max(1, s.PreferredLinesPerRow);
        h_ = RoundToInt(static_cast<double>(H) / L);
        band_top_ = cell.Top;
        band_bottom_ = cell.Bottom;
        if (L > 1) {
            const int32_t pad = (H - h_) / 2;
            band_top_ += pad;
            band_bottom_ -= pad;
        }
    }

    std::vector<TPlotPrimitive> Plot(const TGeneralPlotArray& plot);
    std::vector<TPlotPrimitive> Timeline(const TTimeLineDataRec& tl);

private:
    // Every line, including the margins, is queued in out_; nothing reaches the canvas here.
    void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, TColor pen, TPenStyle style = psSolid) {
        TPlotPrimitive p;
        p.kind = ppk_line;
        p.a = {x1, y1};
        p.b = {x2, y2};
        p.pen = pen;
        p.pen_style = style;
        out_.push_back(std::move(p));
    }
    void Vertical(int32_t x, TColor pen) { Line(x, cell_.Top, x, cell_.Bottom, pen); }
    void LeftMargin() { Vertical(cell_.Left, s_.RulerColour(rpc_margins)); }
    void TimelinePoint(TColor blob, TColor line, TPoint to, TPoint from, int32_t size);
    void PeriodLabel(const TTimeLineDataRec& tl, int32_t period, double xe, int32_t space);
    int32_t Width(std::u16string_view text) { return canvas_.TextWidth(text); }

    TCanvas& canvas_;
    TRect cell_;
    const TPlotCellSettings& s_;
    int32_t h_ = 0;
    int32_t band_top_ = 0;
    int32_t band_bottom_ = 0;
    std::vector<TPlotPrimitive> out_;
};

std::vector<TPlotPrimitive> PlotBuilder::Plot(const TGeneralPlotArray& plot) {
    // No positions, or a zero word count, yields no primitives, so the cell stays blank.
    if (plot.positions.empty() || plot.words_in_file == 0) return {};
    LeftMargin();
    const int32_t cell_width = cell_.Right - cell_.Left;
    int64_t n = std::llabs(static_cast<int64_t>(plot.words_in_file));
    int32_t W = cell_width;
    // Every text of a uniform plot shares one scale: the whole width for the
    // longest text, so a shorter text's marks span its shortened plot.
    double scale = std::abs(static_cast<double>(W)) / static_cast<double>(n);
    // Example: cell 400 wide, 500 words, biggest file 2000: W becomes 100, scale 0.2, and the
    // margin is drawn at Left+100. Word 500 then maps to pixel 100.
    if (s_.UniformPlot && plot.words_in_biggest_file > n) {
        W = RoundToInt(static_cast<double>(n) * W / plot.words_in_biggest_file);
        n = plot.words_in_biggest_file;
        scale = std::abs(static_cast<double>(cell_width)) / static_cast<double>(n);
        Vertical(cell_.Left + W, s_.RulerColour(rpc_margins));
    } else {
        Vertical(cell_.Right, s_.RulerColour(rpc_margins));
    }
    // Division lines split the (possibly shortened) width W: 4 divisions of W 100 fall at 25, 50
    // and 75.
    const int32_t divisions = s_.Ruler.plot_divisions;
    if (s_.VerticalGridLines && divisions > 0)
        for (int32_t k = 1; k < divisions; ++k)
            Vertical(cell_.Left + RoundToInt(static_cast<double>(k) * W / divisions), s_.RulerColour(rpc_rulermarks));

    const TColor mark = s_.RulerColour(rpc_plotmarks);
    // p is the band's top padding, which caps how far an overspill line may reach beyond the band.
    const int32_t p = band_top_ - cell_.Top;
    // A mark past the cell's right edge (a position beyond the text's
    // length) is clipped away.
    const auto inside = [&](int64_t x) { return x <= cell_width; };
    const auto& pos = plot.positions;
    const auto pixel = [&](size_t i) { return static_cast<int64_t>(std::nearbyint(pos[i].position * scale)); };
    int64_t previous = -1;
    size_t i = 0;
    while (i < pos.size()) {
        // The first position at each new pixel gets a normal mark. Positions are walked in order,
        // so runs on one pixel are counted only when they are adjacent.
        const int64_t x = pixel(i);
        if (x != previous) {
            if (inside(x)) Line(cell_.Left + x, band_top_, cell_.Left + x, band_bottom_, mark);
            previous = x;
            ++i;
            continue;
        }
        size_t j = i + 1;
        while (j < pos.size() && pixel(j) == x) ++j;
        // r counts the further positions that landed on the already-marked pixel.
        const int64_t r = static_cast<int64_t>(j - i);
        // A run of one lies on the mark already drawn.
        if (r > 1 && inside(x)) {
            // The overspill line grows by e at each end: r 5 with p 20 gives e 2. With one line
            // per row p is 0, e comes out 0, and the line only recolours the mark.
            const int32_t e = static_cast<int32_t>((std::min<int64_t>(r, p) - 1) / 2);
            Line(cell_.Left + x, band_top_ - e, cell_.Left + x, band_bottom_ + e, s_.RulerColour(rpc_plot_overspill));
        }
        i = j;
    }
    return std::move(out_);
}

// Draws a blob of the given size centred on from, then a line from there to to; passing the same
// point for both draws just the blob.
void PlotBuilder::TimelinePoint(TColor blob, TColor line, TPoint to, TPoint from, int32_t size) {
    TPlotPrimitive c;
    c.kind = ppk_circle;
    c.rect = {from.X - size / 2, from.Y - size / 2, from.X - size / 2 + size, from.Y - size / 2 + size};
    c.pen = blob;
    c.brush = blob;
    out_.push_back(std::move(c));
    Line(from.X, from.Y, to.X, to.Y, line);
}

// Labels are right-aligned to the period's end xe and staggered: even periods sit lower, at the
// smaller of h_ minus the text height and half the text height below the top.
void PlotBuilder::PeriodLabel(const TTimeLineDataRec& tl, int32_t period, double xe, int32_t space) {
    std::u16string label = JulianDateStrFromTimelineData(period, tl, false);
    // Too narrow for the full label: month timelines narrower than "MMM" keep one character of the
    // short form, taking one more unit when index 1 is not a character boundary. Otherwise a space
    // narrower than "MMMMM" switches to the short form.
    if (Width(label) >= space) {
        if (tl.basis == tlpb_months && Width(u"MMM") > space) {
            const std::u16string shortform = JulianDateStrFromTimelineData(period, tl, true);
            size_t first = shortform.empty() ? 0 : 1;
            if (first < shortform.size() && !IsCharacterBoundary(shortform, first)) ++first;
            label = shortform.substr(0, first);
        } else if (Width(u"MMMMM") > space) {
            label = JulianDateStrFromTimelineData(period, tl, true);
        }
    }
    // Cut from the left, whole characters, until the rest fits.
    std::u16string_view shown = label;
    // Trimming stops at one character, or when the label is within 5 pixels wider than the space.
    while (shown.size() > 1 && Width(shown) >= space + 5) {
        size_t cut = 1;
        while (cut < shown.size() && !IsCharacterBoundary(shown, cut)) ++cut;
        if (cut >= shown.size()) break;
        shown.remove_prefix(cut);
    }
    const TSize size = canvas_.TextExtent(shown);
    int32_t y = cell_.Top;
    if (period % 2 == 0) y = std::min(cell_.Top + h_ - size.cy, cell_.Top + size.cy / 2);
    TPlotPrimitive t;
    t.kind = ppk_text;
    t.a = {cell_.Left + RoundToInt(xe) - size.cx, y};
    t.text = std::u16string(shown);
    out_.push_back(std::move(t));
}

std::vector<TPlotPrimitive> PlotBuilder::Timeline(const TTimeLineDataRec& tl) {
    // The step is the cell width over the period count: width 300 and 10 periods give step 30.
    // Period 1 runs from xs 1 to xe 30, w 29, with 27 pixels for its label.
    const uint32_t periods = tl.periods;
    if (tl.hitsandWCounts.empty() || tl.wordcount_total == 0 || periods == 0) return {};
    LeftMargin();
    const int32_t W = cell_.Right - cell_.Left;
    const double step = static_cast<double>(W) / std::max<uint32_t>(1, periods);
    Vertical(cell_.Right, s_.RulerColour(rpc_margins));

    TPoint previous_hits{cell_.Left, cell_.Bottom};
    TPoint previous_words = previous_hits;
    const int32_t saved_height = canvas_.Font().Height();
    // Labels are measured in the fixed font size, matching what PaintPlotPrimitives uses for text;
    // the old height is restored at the end.
    canvas_.Font().SetSize(s_.FixedFontSize);

    Line(cell_.Left, cell_.Bottom, cell_.Right, cell_.Bottom, clBlack);
    // Two dashed guides sit at one and two line-heights above the bottom, the ranges of the bars
    // and the points.
    for (int32_t level = 1; level <= 2; ++level)
        Line(cell_.Left, cell_.Bottom - level * h_, cell_.Right, cell_.Bottom - level * h_, s_.HorizDivider,
             psDashDotDot);

    // Maxima of 0 are raised to 1 so the ratios below never divide by zero.
    const uint32_t max_hits = std::max<uint32_t>(1, uint32_t{tl.max_hits});
    const uint32_t max_words = std::max<uint32_t>(1, uint32_t{tl.max_wordcount});
    const int32_t blob = periods < 3 ? 6 : 4;
    // A record claiming more periods than it holds draws the ones it holds.
    const uint32_t drawn = static_cast<uint32_t>(std::min<size_t>(periods, tl.hitsandWCounts.size()));
    for (uint32_t i = 1; i <= drawn; ++i) {
        MyYieldProcess();
        const double xe = i * step;
        const double xs = (i - 1) * step + 1.0;
        const int32_t w = std::abs(RoundToInt(xe - xs));
        // In month timelines a January period gets a year divider just left of its start.
        if (tl.basis == tlpb_months && JulianDateDetails(static_cast<int32_t>(i), tl).period_mid.month == 1)
            Line(cell_.Left + RoundToInt(xs) - 1, cell_.Top, cell_.Left + RoundToInt(xs) - 1, cell_.Bottom,
                 s_.YearDivider);
        PeriodLabel(tl, static_cast<int32_t>(i), xe, w - 2);
        // The final period's right edge uses the margin colour, the rest ruler marks.
        Vertical(cell_.Left + RoundToInt(xe), s_.RulerColour(i == periods ? rpc_margins : rpc_rulermarks));

        const THitAndWordCountRec& counts = tl.hitsandWCounts[i - 1];
        const float q = static_cast<float>(counts.wordcount) / static_cast<float>(max_words);
        // Bars rise up to one h_ in proportion to the word count, at least 1 pixel; words and hits
        // points rise up to 2·h_.
        const int32_t b = std::max(1, RoundToInt(h_ * static_cast<double>(q)));
        TPlotPrimitive bar;
        bar.kind = ppk_bar;
        bar.rect = {cell_.Left + RoundToInt(xs), cell_.Bottom - b, cell_.Left + RoundToInt(xe), cell_.Bottom};
        bar.pen = s_.QuantityBlob;
        bar.brush = s_.QuantityFill;
        out_.push_back(std::move(bar));

        const int32_t x = cell_.Left + RoundToInt(xe) - w / 2;
        const TPoint words{x, cell_.Bottom - RoundToInt(2.0 * h_ * static_cast<double>(q))};
        const TPoint hits{x, cell_.Bottom - RoundToInt(static_cast<double>(counts.hits) / max_hits * 2.0 * h_)};
        // Each TimelinePoint puts its blob on the previous point, so the segment to this point
        // starts from period 2. The starting corner is never used, and the last point's blob is
        // added after the loop.
        if (i >= 2) {
            TimelinePoint(clSilverBGR, clSilverBGR, words, previous_words, blob);
            TimelinePoint(clRedBGR, clGreenBGR, hits, previous_hits, blob);
        }
        previous_words = words;
        previous_hits = hits;
    }
    TimelinePoint(clSilverBGR, clSilverBGR, previous_words, previous_words, blob);
    TimelinePoint(clRedBGR, clGreenBGR, previous_hits, previous_hits, blob);
    canvas_.Font().SetHeight(saved_height);
    return std::move(out_);
}

}  // namespace

// Only ddt_plot and ddt_dateplot records produce primitives; any other type yields none.
std::vector<TPlotPrimitive> PlotCellPrimitives(TCanvas& canvas, const TRect& cell, const drawgrid_data_rec& rec,
                                               const TPlotCellSettings& settings) {
    PlotBuilder builder(canvas, cell, settings);
    if (rec.data_type == ddt_plot) return builder.Plot(rec.plot_data);
    if (rec.data_type == ddt_dateplot) return builder.Timeline(rec.timeline_data);
    return {};
}

// Each primitive sets its own pen and brush. After a fill the brush is made clear, so later text
// keeps the background. The font height, brush style and pen style are restored to a known state
// at the end.
void PaintPlotPrimitives(TCanvas& canvas, const std::vector<TPlotPrimitive>& primitives, int32_t font_size) {
    const int32_t saved_height = canvas.Font().Height();
    for (const TPlotPrimitive& p : primitives) {
        switch (p.kind) {
        case ppk_line:
            canvas.Pen().Color = p.pen;
            canvas.Pen().Style = p.pen_style;
            canvas.MoveTo(p.a.X, p.a.Y);
            canvas.LineTo(p.b.X, p.b.Y);
            break;
        case ppk_circle:
        case ppk_bar:
            canvas.Pen().Color = p.pen;
            canvas.Pen().Style = psSolid;
            canvas.Brush().Color = p.brush;
            canvas.Brush().Style = bsSolid;
            if (p.kind == ppk_circle)
                canvas.Ellipse(p.rect);
            else
                canvas.Rectangle(p.rect);
            canvas.Brush().Color = clWhite;
            canvas.Brush().Style = bsClear;
            break;
        case ppk_text:
            canvas.Brush().Style = bsClear;
            canvas.Font().SetSize(font_size);
            canvas.TextOut(p.a.X, p.a.Y, p.text);
            break;
        }
    }
    canvas.Font().SetHeight(saved_height);
    canvas.Brush().Style = bsClear;
    canvas.Pen().Style = psSolid;
}

void DrawPlotCell(TCanvas& canvas, const TRect& cell, const drawgrid_data_rec& rec,
                  const TPlotCellSettings& settings) {
    PaintPlotPrimitives(canvas, PlotCellPrimitives(canvas, cell, rec, settings), settings.FixedFontSize);
}

// Gathers the grid's plot options and timeline colours, each being a colour record's text colour.
TPlotCellSettings TCVAdvStringGrid::PlotSettings() const {
    TPlotCellSettings s;
    s.PreferredLinesPerRow = fPreferredLinesPerRow;
    s.UniformPlot = Uniform_plot;
    s.VerticalGridLines = (Options & goVertLine) != 0;
    s.Ruler = RulerPlotWordCloudFeatures;
    const auto text = [&](TWordHandlingColours e) { return WordHandlingColourDetails[e].colourset.colours[tct_text]; };
    s.YearDivider = text(wh_timeline_year_divider);
    s.HorizDivider = text(wh_timeline_horiz_divider);
    s.QuantityBlob = text(wh_timeline_quantity_blob);
    s.QuantityFill = text(wh_timeline_quantity_fill);
    s.FixedFontSize = FixedFont.Size();
    return s;
}

void TCVAdvStringGrid::DrawPlotCell(TCanvas& canvas, const TRect& rect, const drawgrid_data_rec& rec) const {
    // Non-plot cells and cells with empty base_str draw nothing.
    if ((rec.data_type != ddt_plot && rec.data_type != ddt_dateplot) || rec.base_str.empty()) return;
    cv::DrawPlotCell(canvas, rect, rec, PlotSettings());
}

}  // namespace cv
