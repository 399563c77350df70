// The decisions of painting a results-grid cell, apart from any drawing: the
// background and the colours and typefaces a cell takes, the rectangles of
// the number column's markers, the place of the sort triangle and whether a
// cell's text wraps. The grid's painter (CVAdvStringGrid_draw.cpp) follows
// them on any canvas.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/vcl/Graphics.h"
#include "runtime/records/file_result_display_records.h"
#include "runtime/records/general_plotU.h"
#include "runtime/records/list_types.h"
#include "suite/tokenpool/TOKENPOOL7_colours.h"

namespace cv {

// The parts of a cell's text, in the order they are drawn.
enum TDrawGridStringOrder : uint8_t { dgso_prefix, dgso_main, dgso_suffix };

// How a cell's background is filled.
enum TCellFill : uint8_t {
    cf_none,      // monochrome output: nothing filled, the brush white
    cf_colour,    // one colour
    cf_gradient,  // a fixed cell: the grid's heading gradient
};

// What the painter needs to know about one cell to choose its colours.
struct TCellColourInput {
    const drawgrid_data_rec* rec = nullptr;  // the cell's record (not owned)
    const TWordHandlingColourRecsArray* colours = nullptr;  // the grid's colour sets (not owned)
    int32_t col = 0;
    int32_t data_row = 0;    // 0 the heading row, negative a totals row
    bool fixed = false;      // heading row or number column
    bool highlighted = false;
    TCVoutput output = pra_screen;
    bool print_monochrome = false;  // the printer settings ask for monochrome
    list_type list = lt_none_in_use;
    bool special_colour_wanted = false;  // _SpecialColourOrFontWanted
};

// The colours and typefaces chosen for one cell.
struct TCellColours {
    bool monochrome = false;
    TCellFill fill = cf_colour;
    TColor fill_colour = clWhite;  // for cf_colour
    bool markers = false;          // number-column markers may be drawn
    // The text drawer's default colours and typefaces, and its deleted flag.
    TMyCanvasColourRecAndTypeface drawer{};
    bool deleted_entry = false;
    // The record's typefaces and special colour after the choice.
    Ttypeface_Set typefaces;
    bool show_special_colour = false;
    TColor special_colour = 0;
};

// The background and drawer colours of a cell (monochrome output leaves the
// drawer to its own monochrome colours).
TCellColours ChooseCellColours(const TCellColourInput& in);

// The font colour of a cell's main text when not highlighted: the column's
// special colour when shown, else a percentage colour the list gave the
// cell (neither 0 nor clNone), else normal_text.
TColor MainTextColour(const TGrid_head32& heading, TColor normal_text);

// One filled marker of the number column.
struct TMarkerRect {
    TRect rect;
    TColor colour = 0;
    friend bool operator==(const TMarkerRect&, const TMarkerRect&) = default;
};

// The markers of a number-column cell, i_width the width of "i": matched,
// joined, then mark 1 or 2, each from one pixel below the cell's top to one
// above its bottom.
std::vector<TMarkerRect> RowMarkerRects(const TRect& cell, int32_t i_width, const drawgrid_data_rec& rec,
                                        const TRulerPlotWordCloudColoursRec& colours);

// Where the sort triangle of a heading cell goes.
struct TTrianglePlace {
    TPoint at;
    int32_t width = 0;
    int32_t height = 0;
    bool pointing_down = false;
    friend bool operator==(const TTrianglePlace&, const TTrianglePlace&) = default;
};

// The triangle of a heading cell, a_size the size of "a": none for a
// frequency-ordered display, off screen or for an unknown sort state.
std::optional<TTrianglePlace> SortTrianglePlace(const TRect& cell, TSize a_size, grid_alternatives kind,
                                                TCVoutput output, TtriBool state);

// Whether the main text of a cell wraps.
bool CellTextWraps(const drawgrid_data_rec& rec, int32_t data_row, list_type list);

// The most rounds of re-reading a source text to extend one dadezidance line.
inline constexpr int32_t kMaxContextRereads = 11;

}  // namespace cv
