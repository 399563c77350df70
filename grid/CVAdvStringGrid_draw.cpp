// The results grid: painting cells with their colours, fonts, markers, sort
// triangle and dadezidance lines, on any canvas.
#include <algorithm>
#include <cmath>

#include "grid/CVAdvStringGrid.h"
#include "grid/CellDrawing.h"
#include "grid/CellText.h"
#include "platform/controls/ControlDPI.h"
#include "runtime/styles/colour_utils.h"
#include "styledcontrols/graphics_utilities.h"
#include "suite/runtimepack2/Tool_image_basics.h"
#include "platform/vcl/MathUtils.h"

namespace cv {

namespace {

constexpr int32_t kGradientSteps = 128;

// Reads one colour out of a colour record: entry e of the array, then slot t of that entry's
// colour set.
TColor ColourOf(const TWordHandlingColourRecsArray& colours, TWordHandlingColours e, TMyCanvasColourTypes t) {
    return colours[e].colourset.colours[t];
}

// A value of 0 counts as unset, as does clNone, so a heading background of 0 falls back to the
// normal background.
bool UsableColour(TColor c) { return c != 0 && c != clNone; }

}  // namespace

// ---- decisions ----

TCellColours ChooseCellColours(const TCellColourInput& in) {
    // The fill is chosen in this order: monochrome print (no fill, white); a highlighted cell on
    // screen (the selected background); a fixed cell (gradient from the heading background);
    // otherwise the heading's own background if flagged and usable, else the normal background.
    // The text drawer, deletion and typeface results are worked out separately and do not depend
    // on fixed, highlighted or print settings.
    const drawgrid_data_rec& rec = *in.rec;
    const TWordHandlingColourRecsArray& colours = *in.colours;
    const TGrid_head32& h = rec.GridHeading;
    TCellColours c;
    // Monochrome applies only to printer and print-preview output, and only when monochrome
    // printing is asked for; screen and clipboard output always keep colour.
    c.monochrome = (in.output == pra_printer || in.output == pra_print_preview) && in.print_monochrome;
    if (c.monochrome) {
        c.fill = cf_none;
        c.fill_colour = clWhite;
    } else if (in.highlighted && in.output == pra_screen) {
        c.fill_colour = ColourOf(colours, wh_normal_text, tct_selected_background);
    } else if (in.fixed) {
        c.fill = cf_gradient;
        c.fill_colour = h.user_specified_background;
    } else {
        const bool custom = (h.has_custom_colours || h.has_layout_changed_background) &&
                            UsableColour(h.user_specified_background);
        c.fill_colour = custom ? h.user_specified_background : ColourOf(colours, wh_normal_text, tct_background);
    }
    // Row markers go only in column 0 of data rows on screen. A highlighted or monochrome cell
    // gets none, so a printed page never shows them.
    c.markers = !c.monochrome && !in.highlighted && in.output == pra_screen && in.col == 0 && in.data_row > 0;

    c.drawer = colours[wh_normal_text];
    c.deleted_entry = rec.deleted || rec.joined_elsewhere;
    // In a filename list, column 1 of a data row reflects the file's status: an unknown status
    // switches to the tags drawer, and a moved file is drawn as deleted.
    if (in.list == lt_filename_list && in.col == 1 && in.data_row > 0) {
        if (rec.FileStatus == fs_unknown) c.drawer = colours[wh_tags];
        if (rec.FileStatus == fs_moved) c.deleted_entry = true;
    }
    c.typefaces = h.typefaces;
    c.show_special_colour = h.show_special_colour;
    c.special_colour = h.special_colour;
    // A deleted, joined-elsewhere or moved entry gets strikeout as its only typeface and the
    // deleted drawer, and keeps the heading's special colour. Any other entry takes its special
    // colour from the caller's request instead of the heading.
    if (c.deleted_entry) {
        c.typefaces = Ttypeface_Set{tf_strikeout};
        c.drawer = colours[wh_deleted];
    } else {
        c.show_special_colour = in.special_colour_wanted;
        if (c.show_special_colour) c.special_colour = ColourOf(colours, wh_mostfreqcolloc, tct_text);
    }
    return c;
}

// Precedence is special colour, then percentage colour if usable, then the normal text colour;
// e.g. show_special_colour false and a percentage colour of 0 give normal_text.
TColor MainTextColour(const TGrid_head32& heading, TColor normal_text) {
    if (heading.show_special_colour) return heading.special_colour;
    if (UsableColour(heading.show_as_percent_colour)) return heading.show_as_percent_colour;
    return normal_text;
}

std::vector<TMarkerRect> RowMarkerRects(const TRect& cell, int32_t i_width, const drawgrid_data_rec& rec,
                                        const TRulerPlotWordCloudColoursRec& colours) {
    std::vector<TMarkerRect> out;
    // Each strip sits at a fixed offset whether or not the earlier ones are drawn, inset one pixel
    // top and bottom. With left 10 and w 4: matched spans 10–14, joined 14–18, and a marcacao of 1
    // or 2 spans 18–26. Any other marcacao adds nothing.
    const int32_t top = cell.Top + 1, bottom = cell.Bottom - 1, left = cell.Left, w = i_width;
    if (rec.matched) out.push_back({{left, top, left + w, bottom}, colours.colours[rpc_matched]});
    if (rec.hasjoined) out.push_back({{left + w, top, left + 2 * w, bottom}, colours.colours[rpc_joined]});
    if (rec.marcacao == 1)
        out.push_back({{left + 2 * w, top, left + 4 * w, bottom}, colours.colours[rpc_marked_head]});
    else if (rec.marcacao == 2)
        out.push_back({{left + 2 * w, top, left + 4 * w, bottom}, colours.colours[rpc_marked_member]});
    return out;
}

std::optional<TTrianglePlace> SortTrianglePlace(const TRect& cell, TSize a_size, grid_alternatives kind,
                                                TCVoutput output, TtriBool state) {
    // No triangle for frequency-ordered grids, for any output but the screen, or for the state
    // quem_sabe.
    if (kind == grid_freq_order || output != pra_screen || state == quem_sabe) return std::nullopt;
    // The triangle is as wide as the measured letter and half its height plus one, tucked into the
    // cell's bottom-right corner. With a_size 8×14: h = 8, corner at (Right−8, Bottom−8), pointing
    // down when state is falso.
    const int32_t h = a_size.cy / 2 + 1;
    return TTrianglePlace{{cell.Right - a_size.cx, cell.Bottom - h}, a_size.cx, h, state == falso};
}

bool CellTextWraps(const drawgrid_data_rec& rec, int32_t data_row, list_type list) {
    // The checks run in order: a cell showing a text file never wraps; heading wordwrap always
    // wraps; a heading-row cell (data_row 0) containing a space wraps. Otherwise only non-integer
    // text with no prefix or suffix outside a filename list wraps.
    if (CellShowsATextFile(rec, data_row, list)) return false;
    if (rec.GridHeading.wordwrap) return true;
    if (data_row == 0 && rec.base_str.find(u' ') != std::u16string::npos) return true;
    return rec.data_type != ddt_integer && !rec.Show_prefix && !rec.show_suffix && list != lt_filename_list;
}

// ---- canvas settings ----

TCVAdvStringGrid::TCanvasSettings TCVAdvStringGrid::GetCanvasSettings(const TCanvas& canvas) const {
    // Snapshots the canvas font and brush so they can be put back with RestoreCanvasSettings.
    TCanvasSettings s;
    s.fontname = canvas.Font().Name();
    s.fontsize = canvas.Font().Size();
    // Clipboard output scales the font to the monitor: size 10 with fMonitorFontscale 1.5 becomes
    // 15.
    if (OutputMode() == pra_clipboard) s.fontsize = RoundToInt(s.fontsize * static_cast<double>(fMonitorFontscale));
    s.fontstyle = canvas.Font().Style();
    s.fontcolour = canvas.Font().Color();
    s.brushcolour = canvas.Brush().Color;
    return s;
}

// Fixed cells use FixedFont and the gradient's start colour as brush, with the same clipboard
// scaling as GetCanvasSettings.
TCVAdvStringGrid::TCanvasSettings TCVAdvStringGrid::GetFixedCellSettings() const {
    TCanvasSettings s;
    s.fontname = FixedFont.Name();
    s.fontsize = FixedFont.Size();
    if (OutputMode() == pra_clipboard) s.fontsize = RoundToInt(s.fontsize * static_cast<double>(fMonitorFontscale));
    s.fontstyle = FixedFont.Style();
    s.fontcolour = FixedFont.Color();
    s.brushcolour = TMSGradFrom;
    return s;
}

TCVAdvStringGrid::TCanvasSettings TCVAdvStringGrid::GetCellCanvasSettings(int32_t ACol, int32_t ARow) const {
    // Column 0 and the heading row take fixed-cell settings; other cells take the grid canvas's
    // settings, or the grid Font when there is no canvas, leaving brushcolour unassigned here.
    if (ACol == 0 || GridRowToDataRow(ARow) == 0) return GetFixedCellSettings();
    if (GridCanvas) return GetCanvasSettings(*GridCanvas);
    TCanvasSettings s;
    s.fontname = Font.Name();
    s.fontsize = Font.Size();
    s.fontstyle = Font.Style();
    s.fontcolour = Font.Color();
    return s;
}

void TCVAdvStringGrid::RestoreCanvasSettings(TCanvas& canvas, const TCanvasSettings& settings) {
    // All five settings are written back each time, so a cell drawn after this starts from exactly
    // the captured state.
    canvas.Font().SetName(settings.fontname);
    canvas.Font().SetSize(settings.fontsize);
    canvas.Font().SetStyle(settings.fontstyle);
    canvas.Brush().Color = settings.brushcolour;
    canvas.Font().SetColor(settings.fontcolour);
}

// ---- sizes ----

int32_t TCVAdvStringGrid::ScaleToPrinter(int32_t pixels) const {
    // Rounds after scaling: 20 screen pixels with a ratio of 4.5 give 90 printer pixels.
    return RoundToInt(pixels * static_cast<double>(fPrintInfo.PrintToScreenRatio));
}

int32_t TCVAdvStringGrid::OutputRowHeight(TCVoutput mode, int32_t row) const {
    // A row's output height includes one grid line; only printer output is rescaled, and print
    // preview keeps screen pixels.
    const int32_t h = RowHeights(row) + GridLineWidth;
    return mode == pra_printer ? ScaleToPrinter(h) : h;
}

TRect TCVAdvStringGrid::PictureCellRect(int32_t col, int32_t row, double scale) const {
    // The rows above come as one sum: a cell deep in a long list costs no
    // walk over every row.
    const double top = static_cast<double>(RowsHeight(0, row)) * scale;
    // Left edges are summed column by column; grid lines are not added. Bottom and Right add a
    // rounded scaled size to the rounded origin, e.g. scale 1.5, rows above 40, row height 20: Top
    // 60, Bottom 90.
    double left = 0;
    for (int32_t c = 0; c < col; ++c) left += ColWidths(c) * scale;
    TRect rect;
    rect.Top = RoundToInt(top);
    rect.Left = RoundToInt(left);
    rect.Bottom = rect.Top + RoundToInt(RowHeights(row) * scale);
    rect.Right = rect.Left + RoundToInt(ColWidths(col) * scale);
    return rect;
}

void TCVAdvStringGrid::ClearSearchDisplay(const TSearch_word_format_rec& last_search) {
    // Hands the previous search's format to Displayer so it removes that search's display.
    Displayer->ClearOneSearch(last_search);
}

// ---- painting ----

void TCVAdvStringGrid::GridDrawCell(TObject*, int32_t ACol, int32_t ARow, const TRect& Rect, TGridDrawState State) {
    // A copy to the clipboard paints on the picture's canvas.
    TCanvas* canvas = GridCanvas ? GridCanvas : WmfCanvas;
    // Without either canvas there is nowhere to paint, and the cell is skipped.
    if (!canvas) return;
    // A selected cell counts as highlighted only while at least one row is selected; the focused
    // cell always does.
    const bool highlighted = (State & gdFocused) != 0 || ((State & gdSelected) != 0 && SelectedRowCount() >= 1);
    DrawACell(*canvas, Rect, ACol, ARow, highlighted);
}

void TCVAdvStringGrid::PaintTopLeftCells(TCanvas& canvas, int32_t rows, int32_t cols) {
    // Counts are clamped to the grid, so asking for more rows or columns than exist paints only
    // those that do. Cells are laid out from (0,0) with their row heights and column widths, and
    // only the current Row()/Col() cell is highlighted.
    rows = std::min(rows, RowCount());
    cols = std::min(cols, ColCount());
    int32_t y = 0;
    for (int32_t r = 0; r < rows; ++r) {
        const int32_t h = RowHeights(r);
        int32_t x = 0;
        for (int32_t c = 0; c < cols; ++c) {
            const int32_t w = ColWidths(c);
            // Each cell starts from its own font, as the window's grid and
            // the printed page give it.
            RestoreCanvasSettings(canvas, GetCellCanvasSettings(c, r));
            DrawACell(canvas, {x, y, x + w, y + h}, c, r, r == Row() && c == Col());
            x += w;
        }
        y += h;
    }
}

void TCVAdvStringGrid::DrawACell(TCanvas& canvas, const TRect& rect, int32_t ACol, int32_t ARow, bool highlighted) {
    // Nothing is drawn until a list is loaded. fthis_cell_data keeps this cell's record for the
    // clipboard path and the content drawing below.
    if (!CurrentCVList) return;
    const TCVoutput out = OutputMode();
    const int32_t data_row = GridRowToDataRow(ARow);
    fthis_cell_data = CellRecord(ACol, ARow);
    const bool fixed = ARow == 0 || ACol == 0;
    // Under clipboard output a highlighted cell is copied into the clipboard picture and text
    // lines instead of being painted here; other cells fall through and paint normally.
    if (highlighted && out == pra_clipboard) {
        CollectClipboardCell(canvas, rect, ACol, ARow);
        return;
    }

    // MonoChrome must be set before content is drawn: SetCellColours checks it first and then
    // skips per-cell colours.
    Displayer->MonoChrome = (out == pra_printer || out == pra_print_preview) && fPrintInfo.monochrome;
    TCellColourInput in;
    in.rec = &fthis_cell_data;
    in.colours = &WordHandlingColourDetails;
    in.col = ACol;
    in.data_row = data_row;
    in.fixed = fixed;
    in.highlighted = highlighted;
    in.output = out;
    in.print_monochrome = fPrintInfo.monochrome;
    in.list = ListType;
    in.special_colour_wanted = _SpecialColourOrFontWanted;
    const TCellColours c = ChooseCellColours(in);
    switch (c.fill) {
    case cf_none:
        canvas.Brush().Color = clWhite;
        break;
    case cf_gradient:
        FillFixedCell(canvas, rect);
        break;
    case cf_colour:
        // For a normal, unselected cell the drawer is reset to the normal-text record before its
        // content is drawn.
        if (!fixed && !(highlighted && out == pra_screen))
            Displayer->default_colours_and_typefaces = WordHandlingColourDetails[wh_normal_text];
        canvas.Brush().Style = bsSolid;
        canvas.Brush().Color = c.fill_colour;
        canvas.FillRect(rect);
        break;
    }
    // Markers are drawn after the fill so the fill does not cover them.
    if (c.markers) DrawRowMarkers(canvas, rect, fthis_cell_data);
    DecimalFormatIt(fthis_cell_data, ACol, data_row, true);
    // Column 0 gets the fixed font before its number is drawn, whatever font the canvas held.
    if (ACol == 0) RestoreCanvasSettings(canvas, GetFixedCellSettings());
    DrawCellContent(canvas, rect, data_row, ACol, fthis_cell_data, highlighted);
    // The sort triangle is drawn last so it sits above the heading text, and only over non-fixed
    // heading columns on screen.
    if (data_row == 0 && ACol >= FixedCols() && out == pra_screen) DrawSortTriangle(canvas, rect, fthis_cell_data);
}

drawgrid_data_rec TCVAdvStringGrid::CellRecord(int32_t ACol, int32_t ARow) {
    // A negative data row selects the column-total record instead of a data record.
    const int32_t data_row = GridRowToDataRow(ARow);
    drawgrid_data_rec rec =
        data_row < 0 ? GetColumnTotalDataForGrid(ACol, data_row) : GetADrawgridDataRec(ACol, data_row);
    // Fixed cells get the gradient start as their heading background, which ChooseCellColours'
    // fixed branch then uses as fill colour.
    if (ARow == 0 || ACol == 0) rec.GridHeading.user_specified_background = static_cast<int32_t>(TMSGradFrom);
    return rec;
}

void TCVAdvStringGrid::FillFixedCell(TCanvas& canvas, const TRect& rect) {
    // The rectangle is first filled with the current brush, then overpainted by a gradient from
    // TMSGradFrom to TMSGradTo.
    canvas.FillRect(rect);
    MyDrawGradient(canvas, TMSGradFrom, TMSGradTo, kGradientSteps, rect, false);
}

std::u16string TCVAdvStringGrid::CopyFixedCellToClipboard(TCanvas& canvas, int32_t picture_col, int32_t picture_row,
                                                          int32_t ACol, int32_t ARow) {
    // Draws one fixed cell into the clipboard picture at its picture position, scaled by
    // fMonitorFontscale, and returns its display text. WmfCanvas must exist; the picture canvas
    // settings are saved first and restored at the end.
    TCanvas& pic = *WmfCanvas;
    const TRect rect = PictureCellRect(picture_col, picture_row, fMonitorFontscale);
    const TCanvasSettings saved = GetCanvasSettings(pic);
    const int32_t data_row = GridRowToDataRow(ARow);
    drawgrid_data_rec rec = CellRecord(ACol, ARow);
    std::u16string text;
    // Total rows (negative data row) use the caller canvas's font; number and heading cells use
    // the fixed-cell font.
    if (data_row < 0) {
        RestoreCanvasSettings(pic, GetCanvasSettings(canvas));
        text = CellDisplayText(rec);
    } else {
        RestoreCanvasSettings(pic, GetFixedCellSettings());
        DecimalFormatIt(rec, ACol, data_row, true);
        text = CellDisplayText(rec);
    }
    FillFixedCell(pic, rect);
    DecimalFormatIt(rec, ACol, data_row, true);
    DrawCellContent(pic, rect, data_row, ACol, rec, false);
    RestoreCanvasSettings(pic, saved);
    return text;
}

void TCVAdvStringGrid::CollectClipboardCell(TCanvas& canvas, const TRect& rect, int32_t ACol, int32_t ARow) {
    // Clipboard_Stringlist holds one text line per selected row, with the heading line at index 0
    // when include_heading_row is set.
    if (!WmfCanvas || !Clipboard_Stringlist) return;
    TStringList& lines = *Clipboard_Stringlist;
    const TGridRect sel = Selection();
    int32_t line = ARow - sel.Top;
    if (line < 0 || line >= lines.Count()) return;
    if (clipboard_settings.include_heading_row) ++line;
    if (line >= lines.Count()) return;
    // The cell is moved so the selection's top-left becomes the picture's origin.
    const TRect moved{rect.Left - GridSelectionRect.Left, rect.Top - GridSelectionRect.Top,
                      rect.Right - GridSelectionRect.Left, rect.Bottom - GridSelectionRect.Top};
    bool fixed_copied = false;
    // The number column is copied once per row, when the selection's left column is drawn, and
    // ends with a tab for the cells after it.
    if (ACol == sel.Left && clipboard_settings.include_number_column) {
        if (ARow == sel.Top && clipboard_settings.include_heading_row)
            lines.Put(0, CopyFixedCellToClipboard(canvas, 0, 0, 0, 0));
        lines.Put(line, CopyFixedCellToClipboard(canvas, 0, line, 0, ARow) + u"\t");
        fixed_copied = true;
    }
    if (ARow == sel.Top && ACol > 0 && clipboard_settings.include_heading_row) {
        lines.Put(0, lines[0] + u"\t" + CopyFixedCellToClipboard(canvas, ACol - sel.Left + 1, 0, ACol, 0));
        fixed_copied = true;
    }
    TCanvas& pic = *WmfCanvas;
    // The picture canvas takes the drawer's current default text and background colours for the
    // data cell.
    pic.Font().SetColor(Displayer->default_colours_and_typefaces.colourset.colours[tct_text]);
    pic.Brush().Color = Displayer->default_colours_and_typefaces.colourset.colours[tct_background];
    if (fixed_copied) fthis_cell_data = CellRecord(ACol, ARow);
    const int32_t data_row = GridRowToDataRow(ARow);
    DecimalFormatIt(fthis_cell_data, ACol, data_row, true);
    DrawCellContent(pic, moved, data_row, ACol, fthis_cell_data, false);
    std::u16string text = lines[line];
    // A tab is added only when the line does not already end with one, so the number column's
    // trailing tab is not doubled.
    if (text.empty() || text.back() != u'\t') text += u'\t';
    lines.Put(line, text + CellDisplayText(fthis_cell_data));
}

void TCVAdvStringGrid::DrawRowMarkers(TCanvas& canvas, const TRect& rect, const drawgrid_data_rec& rec) const {
    // A row with no matched, joined or marcacao flag draws nothing and leaves the canvas
    // untouched.
    if (!rec.matched && !rec.hasjoined && rec.marcacao == 0) return;
    // The brush is saved and restored because Rectangle fills with it; the pen is left in the last
    // marker's colour.
    const TColor brush = canvas.Brush().Color;
    // Strip width is the canvas width of "i" in the current font.
    for (const TMarkerRect& m : RowMarkerRects(rect, canvas.TextWidth(u"i"), rec, RulerPlotWordCloudFeatures)) {
        canvas.Pen().Color = m.colour;
        canvas.Brush().Color = m.colour;
        canvas.Rectangle(m.rect);
    }
    canvas.Brush().Color = brush;
}

void TCVAdvStringGrid::DrawSortTriangle(TCanvas& canvas, const TRect& rect, const drawgrid_data_rec& rec) const {
    // The triangle's direction comes from the list's sort state for the cell's TrueColumn, and its
    // colour from the sort-triangle text colour.
    if (!CurrentCVList) return;
    const auto place = SortTrianglePlace(rect, canvas.TextExtent(u"a"), GridKind, OutputMode(),
                                         CurrentCVList->HeadingSortStateAscending(rec.TrueColumn));
    if (!place) return;
    DrawATriangle(canvas, ColourOf(WordHandlingColourDetails, wh_sort_triangle, tct_text), place->at,
                  place->pointing_down, place->width, place->height);
}

void TCVAdvStringGrid::SetCellColours(TCanvas& canvas, drawgrid_data_rec& rec, int32_t data_row, int32_t ACol) {
    // In monochrome output the displayer switches to monochrome colours and the record's typefaces
    // and special colour are left as they are.
    if (Displayer->MonoChrome) {
        Displayer->SetColoursToMonochrome();
        return;
    }
    // Only the drawer, deletion, typeface and special-colour results are used here, and those do
    // not depend on fixed, highlighted or print settings, so those inputs are not set.
    TCellColourInput in;
    in.rec = &rec;
    in.colours = &WordHandlingColourDetails;
    in.col = ACol;
    in.data_row = data_row;
    in.output = OutputMode();
    in.list = ListType;
    in.special_colour_wanted = _SpecialColourOrFontWanted;
    const TCellColours c = ChooseCellColours(in);
    Displayer->default_colours_and_typefaces = c.drawer;
    Displayer->DeletedEntry = c.deleted_entry;
    rec.GridHeading.typefaces = c.typefaces;
    rec.GridHeading.show_special_colour = c.show_special_colour;
    rec.GridHeading.special_colour = static_cast<int32_t>(c.special_colour);
    // Concordance lines are drawn by DrawConcText, not through SetPartFont, so a deleted one gets
    // its colour and style set on the canvas here.
    if (c.deleted_entry && rec.GridHeading.alignment == conc_aligned) {
        canvas.Font().SetColor(c.drawer.colourset.colours[tct_text]);
        TryToSetFontStyle(canvas, TypeFaceToFontStyles(c.drawer.default_typeface));
    }
}

void TCVAdvStringGrid::SetPartFont(TCanvas& canvas, const drawgrid_data_rec& rec, TDrawGridStringOrder part,
                                   bool highlighted) const {
    // A highlighted cell keeps the canvas font as set.
    if (highlighted) return;
    TryToSetFontStyle(canvas, TypeFaceToFontStyles(rec.GridHeading.typefaces));
    // The drawer's text colour is the normal one unless the entry is deleted,
    // moved or of unknown file status, or the output is monochrome.
    const TColor main = Displayer->default_colours_and_typefaces.colourset.colours[tct_text];
    // The main text follows MainTextColour; a prefix or suffix always takes the tags text colour.
    canvas.Font().SetColor(part == dgso_main ? MainTextColour(rec.GridHeading, main)
                                             : ColourOf(WordHandlingColourDetails, wh_tags, tct_text));
}

void TCVAdvStringGrid::DrawConcLine(TCanvas& canvas, const TRect& rect, const drawgrid_data_rec& rec,
                                    bool highlighted) {
    // The list's extra-font marks are passed when a list exists, else nullptr.
    TExtraFontList* marks = CurrentCVList ? CurrentCVList->fMainExtraFontList.get() : nullptr;
    Displayer->DrawConcText(rec.kwicker_text, rec.dadezidance_midpoint, rec.dadezidance_hit_len, canvas,
                            flanguage.lcid, marks, rect, highlighted, _PaddingSearchWord(), OutputMode());
}

void TCVAdvStringGrid::ExtendDadezidanceContext(TCanvas& canvas, const TRect& rect, int32_t data_row, int32_t ACol,
                                                drawgrid_data_rec& rec, bool highlighted) {
    // Holds Displayer->fjust_measuring true for its lifetime and clears it on leaving the block,
    // also when an exception ends the loop, so the final draw runs with it cleared.
    struct Measuring {
        bool& flag;
        explicit Measuring(bool& f) : flag(f) { flag = true; }
        ~Measuring() { flag = false; }
    };
    {
        Measuring measuring(Displayer->fjust_measuring);
        try {
            // Each round that has a source available rereads the record and redraws it; a round
            // without one is skipped, not ended, so unavailable rounds still count toward
            // kMaxContextRereads.
            for (int32_t round = 0; round < kMaxContextRereads; ++round) {
                if (!On_SourceFileNeededAndAvailable(this, ACol, data_row)) continue;
                const size_t before = rec.kwicker_text.size();
                rec = On_SourceFileReRead(this, ACol, data_row);
                DrawConcLine(canvas, rect, rec, highlighted);
                // Stops once the line no longer fits the cell, or when the reread did not lengthen
                // kwicker_text.
                if (!Displayer->text_fits_within_Rect || rec.kwicker_text.size() <= before) break;
            }
        } catch (const Exception&) {
            // A source text that cannot be read ends the extension.
        }
    }
    // rec is the caller's copy, so the tweak and the rereads affect only this drawing.
    DoDataTweak(rec.TrueColumn, ACol, data_row, GridKind, rec);
    DrawConcLine(canvas, rect, rec, highlighted);
}

void TCVAdvStringGrid::DrawCellContent(TCanvas& canvas, const TRect& rect, int32_t data_row, int32_t ACol,
                                       const drawgrid_data_rec& record, bool highlighted) {
    // Works on a copy, so shortening, colour changes and context rereads never reach the caller's
    // record. An empty base_str draws nothing, not even a plot.
    drawgrid_data_rec rec = record;
    if (rec.base_str.empty()) return;
    if (rec.data_type == ddt_plot || rec.data_type == ddt_dateplot) {
        DrawPlotCell(canvas, rect, rec);
        return;
    }
    SetCellColours(canvas, rec, data_row, ACol);
    int32_t x = rect.Left;
    const int32_t space = canvas.TextWidth(u" ");
    // Text-file paths are shortened from the left to the cell width minus two spaces, measured on
    // this canvas.
    if (CellShowsATextFile(rec, data_row, ListType))
        rec.base_str = PathShortenedAtItsStart(rec.base_str, rect.Right - rect.Left - 2 * space,
                                               [&canvas](std::u16string_view t) { return canvas.TextWidth(t); });
    const TCVAlignment alignment = rec.GridHeading.alignment;
    switch (alignment) {
    case plotting_aligned:
        return;
    case conc_aligned:
        DrawConcLine(canvas, rect, rec, highlighted);
        // Context is extended only when the cell is taller than two single lines, the first draw
        // fit, and both callbacks are set.
        if (rect.Bottom - rect.Top > 2 * single_line_height && Displayer->text_fits_within_Rect &&
            On_SourceFileNeededAndAvailable && On_SourceFileReRead)
            ExtendDadezidanceContext(canvas, rect, data_row, ACol, rec, highlighted);
        return;
    default: {
        // spare2_aligned is placed as default_aligned.
        const TCVAlignment placed = alignment == spare2_aligned ? default_aligned : alignment;
        // The edge margin is set before placement, since GetPlaceXForLineWidth positions the
        // display text within the rect.
        Displayer->edge_margin = GetMyDisplayMargins(space, true);
        const int32_t width = CanvasPixelWidthAndHeight(CellDisplayText(rec), canvas).cx;
        x = Displayer->GetPlaceXForLineWidth(rect, width, placed);
        break;
    }
    }
    const bool wraps = CellTextWraps(rec, data_row, ListType);
    // Text is drawn transparently so the fill, markers and gradient stay visible.
    Displayer->Transparent_Background = true;
    Displayer->Alignamento = alignment;
    // Parts are drawn prefix, main, suffix; each non-wrapping put advances at, and x carries that
    // end point to the next part.
    for (const TDrawGridStringOrder part : {dgso_prefix, dgso_main, dgso_suffix}) {
        TPoint at{x, rect.Top};
        if (part != dgso_main) {
            const bool shown = part == dgso_prefix ? rec.Show_prefix : rec.show_suffix;
            if (!shown) continue;
            SetPartFont(canvas, rec, part, highlighted);
            TransparentPutAString(Displayer->BaseDirection, rect, canvas, at,
                                  part == dgso_prefix ? rec.prefix : rec.suffix, false);
            x = at.X;
            continue;
        }
        SetPartFont(canvas, rec, dgso_main, highlighted);
        if (ACol == 0 || !wraps) {
            TransparentPutAString(Displayer->BaseDirection, rect, canvas, at, rec.base_str,
                                  ListType == lt_filename_list);
            x = at.X;
            continue;
        }
        const TGrid_head32& h = rec.GridHeading;
        TMyCanvasColourRec main = Displayer->default_colours_and_typefaces.colourset;
        // A custom or layout-changed background gets a text colour chosen to contrast with it.
        if (h.has_custom_colours || h.has_layout_changed_background) {
            main.colours[tct_text] = GetContrastingTextColour(h.user_specified_background);
            Displayer->SetMainColoursTo(main);
        } else if (!Displayer->MonoChrome) {
            // A special or percentage colour of the cell.
            main.colours[tct_text] = MainTextColour(h, main.colours[tct_text]);
            Displayer->SetMainColoursTo(main);
        }
        Displayer->DrawAChunkofText(rec.base_str, canvas, rect, flanguage.lcid, alignment, highlighted, false, wraps,
                                    true);
    }
}

}  // namespace cv
