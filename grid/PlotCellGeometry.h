// Plot and timeline cells of the results grid as geometry: the list of
// lines, blobs, bars and labels a cell shows, computed from the cell
// rectangle, its display record and the grid's plot settings, and a thin
// painter that draws such a list on any canvas.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/vcl/Graphics.h"
#include "runtime/records/file_result_display_records.h"
#include "runtime/records/general_plotU.h"

namespace cv {

// The colours of TRulerPlotWordCloudColoursRec, in their stored order.
enum TRulerPlotWordCloudColourTypes : uint8_t {
    rpc_plotmarks,
    rpc_plot_overspill,
    rpc_rulermarks,
    rpc_margins,
    rpc_wordcloud_shapes,
    rpc_wordcloud_window,
    rpc_matched,
    rpc_joined,
    rpc_marked_head,
    rpc_marked_member,
};

inline constexpr TColor clSilverBGR = 0xC0C0C0;
inline constexpr TColor clRedBGR = 0x0000FF;
inline constexpr TColor clGreenBGR = 0x008000;

// What a plot or timeline cell is drawn with, taken from the grid.
struct TPlotCellSettings {
    int32_t PreferredLinesPerRow = 1;
    bool UniformPlot = false;
    bool VerticalGridLines = true;
    TRulerPlotWordCloudColoursRec Ruler{};
    // The text colours of the timeline elements.
    TColor YearDivider = 0;
    TColor HorizDivider = 0;
    TColor QuantityBlob = 0;
    TColor QuantityFill = 0;
    int32_t FixedFontSize = 8;  // points; the labels of a timeline

    TColor RulerColour(TRulerPlotWordCloudColourTypes which) const { return Ruler.colours[which]; }
};

enum TPlotPrimitiveKind : uint8_t {
    ppk_line,    // from a to b, the last pixel not drawn
    ppk_circle,  // filled circle in the rect, pen and brush in one colour
    ppk_bar,     // rect outlined in pen, filled with brush
    ppk_text,    // text with its top-left corner at a
};

struct TPlotPrimitive {
    TPlotPrimitiveKind kind = ppk_line;
    TPoint a;
    TPoint b;
    TRect rect;
    TColor pen = 0;
    TPenStyle pen_style = psSolid;
    TColor brush = 0;
    std::u16string text;
    friend bool operator==(const TPlotPrimitive&, const TPlotPrimitive&) = default;
};

// The primitives of a ddt_plot or ddt_dateplot record in the cell (none for
// other kinds or empty data). Labels are measured on the canvas in its
// font at FixedFontSize; the canvas is otherwise left as it was. A timeline
// yields to the host once per period.
std::vector<TPlotPrimitive> PlotCellPrimitives(TCanvas& canvas, const TRect& cell, const drawgrid_data_rec& rec,
                                               const TPlotCellSettings& settings);

// Draws the primitives with the canvas's pen, brush and font (labels at
// font_size points); the brush style is left clear and the pen style solid.
void PaintPlotPrimitives(TCanvas& canvas, const std::vector<TPlotPrimitive>& primitives, int32_t font_size);

// Both of the above.
void DrawPlotCell(TCanvas& canvas, const TRect& cell, const drawgrid_data_rec& rec,
                  const TPlotCellSettings& settings);

}  // namespace cv
