// The results grid: copying to the clipboard, speaking a cell, selecting a
// cell and remembering positions.
#include <algorithm>
#include <cstdint>

#include "grid/CVAdvStringGrid.h"
#include "platform/vcl/CairoCanvas.h"
#include "platform/vcl/Clipbrd.h"
#include "runtime/identity/logging_utilities.h"

namespace cv {

// The owner's handler may change clipboard_settings before the copy. Starting draws the selection
// into the metafile; stopping straight after ends the drawing and puts the text and picture on the
// clipboard.
void TCVAdvStringGrid::SaveToClipboard() {
    if (!CurrentCVList) return;
    if (On_SaveToClipboard) On_SaveToClipboard(this, clipboard_settings);
    StartOrStopClipboard(true);
    StartOrStopClipboard(false);
}

// Undoes every state change made when a copy starts. WmfCanvas is cleared before the canvas it
// points into is destroyed. Output then returns to the screen and the grid repaints.
void TCVAdvStringGrid::EndClipboardDrawing() {
    CurrentCVList->DoingClipboardOperation = false;
    WmfCanvas = nullptr;
    fClipboardCanvas.reset();
    CurrentCVList->ExportingReducedTextChars = false;
    SetOutputMode(pra_screen);
    Refresh();
}

// A start (true) must be followed by a stop (false). A stop with no copy begun does nothing.
void TCVAdvStringGrid::StartOrStopClipboard(bool Start) {
    if (!CurrentCVList) return;
    if (!Start) {
        if (!fClipboardCanvas) return;  // no copy was begun
        EndClipboardDrawing();
        TClipboard& clipboard = Clipboard();
        clipboard.Open();
        // The guard closes the clipboard on every path out, including an exception from SetAsText
        // or SetPicture.
        struct TCloser {
            TClipboard& c;
            ~TCloser() { c.Close(); }
        } closer{clipboard};
        // Text and picture are each placed only when the settings ask for them.
        if (clipboard_settings.include_text) clipboard.SetAsText(Clipboard_Stringlist->Text());
        if (clipboard_settings.include_picture) clipboard.SetPicture(*WMetafile);
        return;
    }

    CurrentCVList->DoingClipboardOperation = true;
    try {
        Clipboard_Stringlist->Clear();
        WMetafile->Clear();
        const TGridRect sel = Selection();
        // One empty line is added per selected row; rows 3 to 7 give five lines.
        for (int32_t r = sel.Top; r <= sel.Bottom; ++r) Clipboard_Stringlist->Add(u"");

        TRect origin = PictureCellRect(sel.Left, sel.Top, 1.0);
        // The picture origin moves left by column 0's width, and up by row 0's height, so those
        // fixed cells fit into the picture when they are included.
        if (clipboard_settings.include_number_column) origin.Left -= ColWidths(0);
        if (clipboard_settings.include_heading_row) {
            Clipboard_Stringlist->Add(u"");
            origin.Top -= RowHeights(0);
            Clipboard_Stringlist->Add(u"");
        }
        GridSelectionRect = TGridRect{origin.Left, origin.Top, origin.Right, origin.Bottom};
        const TRect last = PictureCellRect(sel.Right, sel.Bottom, 1.0);
        // Sizes are worked out in 64 bits and capped at INT32_MAX so large rectangles cannot
        // overflow. Example: origin Left -40 and last Right 300 give a width of 340.
        const int64_t width = int64_t{std::max(origin.Right, last.Right)} - std::min(origin.Left, last.Left);
        const int64_t height = int64_t{std::max(origin.Bottom, last.Bottom)} - std::min(origin.Top, last.Top);
        WMetafile->SetSize(static_cast<int32_t>(std::min<int64_t>(width, INT32_MAX)),
                           static_cast<int32_t>(std::min<int64_t>(height, INT32_MAX)));
        if (keeping_log)
            AddToLogFile(Format(u"metafile: %d by %d, res=%f",
                                {WMetafile->Width(), WMetafile->Height(), static_cast<double>(fMonitorFontscale)}));

        // The metrics object is created before the canvas that uses it. Both are held until
        // EndClipboardDrawing releases them.
        fClipboardMetrics = std::make_unique<TCairoMetrics>();
        fClipboardCanvas = std::make_unique<TCanvas>(*fClipboardMetrics, WMetafile.get());
        WmfCanvas = fClipboardCanvas.get();
        WmfCanvas->Font() = Font;
        SetOutputMode(pra_clipboard);
        CurrentCVList->ExportingReducedTextChars = true;
        // The metafile canvas takes on the screen canvas's settings when a screen canvas exists.
        if (GridCanvas) RestoreCanvasSettings(*WmfCanvas, GetCanvasSettings(*GridCanvas));
        if (keeping_log) AddToLogFile(Format(u"font size: %d", {WmfCanvas->Font().Size()}));

        // Each selected cell is drawn through OnDrawCell as selected, with rectangles scaled by
        // fMonitorFontscale. Without that handler nothing is drawn.
        for (int32_t r = sel.Top; r <= sel.Bottom; ++r)
            for (int32_t c = sel.Left; c <= sel.Right; ++c)
                if (OnDrawCell) OnDrawCell(this, c, r, PictureCellRect(c, r, fMonitorFontscale), gdSelected);
    } catch (...) {
        // On any failure, clipboard mode is undone before the exception is rethrown, so the grid
        // does not stay drawing to the metafile.
        EndClipboardDrawing();
        throw;
    }
}

// Empty text is never sent to the voice.
void TCVAdvStringGrid::SpeakALine(const std::u16string& Text, TSpVoice& Voice) {
    if (!Text.empty()) Voice.Speak(Text, 0);
}

// Speaks the cell as it is displayed. Data rows are formatted with thousands separators. Rows that
// GridRowToDataRow maps below 0, or any row when there is no list, are read as totals rows.
void TCVAdvStringGrid::SpeakALine(int32_t ACol, int32_t ARow, TSpVoice& Voice) {
    const int32_t data_row = GridRowToDataRow(ARow);
    drawgrid_data_rec rec;
    if (data_row >= 0 && CurrentCVList) {
        rec = GetADrawgridDataRec(ACol, data_row);
        DecimalFormatIt(rec, ACol, data_row, true);
    } else {
        rec = GetColumnTotalDataForGrid(ACol, data_row);
    }
    SpeakALine(CellDisplayText(rec), Voice);
}

void TCVAdvStringGrid::SelectACell(int32_t ACol, int32_t ARow) {
    if (IsValidCell(ACol, ARow)) SelectCell(ACol, ARow);
}

// OnSelectCell receives the base class's result. ReportSelectedCell runs whether or not the
// selection was allowed.
bool TCVAdvStringGrid::SelectCell(int32_t ACol, int32_t ARow) {
    bool result = TAdvStringGrid::SelectCell(ACol, ARow);
    if (OnSelectCell) OnSelectCell(this, ACol, ARow, result);
    ReportSelectedCell(ACol, ARow);
    return result;
}

bool TCVAdvStringGrid::IsValidCell(int32_t ACol, int32_t ARow) const {
    return ACol >= 0 && ACol < ColCount() && ARow >= 0 && ARow < RowCount();
}

// Data cells lie below both the fixed rows and the totals rows. The result is false when there is
// no list.
bool TCVAdvStringGrid::IsDataCell(int32_t ACol, int32_t ARow) const {
    return IsValidCell(ACol, ARow) && CurrentCVList &&
           ARow >= FixedRows() + CurrentCVList->ColumnTotalRowsToShow;
}

// Example: Row 5, one fixed row and two totals rows give list row 2. Heading and totals rows give
// negative numbers.
int32_t TCVAdvStringGrid::RowToCVBaseListRow() const {
    const int32_t totals = CurrentCVList ? CurrentCVList->ColumnTotalRowsToShow : 0;
    return Row() - totals - FixedRows();
}

// Row heights are saved only when rows can be resized or several lines per row are preferred.
// Otherwise FAllRowHeights keeps whatever an earlier call stored.
void TCVAdvStringGrid::SaveCurrentPositions() {
    FCurrent = TGridRect{Col(), Row(), Col(), Row()};
    FCurrentTopLeft = TGridRect{LeftCol(), TopRow(), LeftCol(), TopRow()};
    FAllColWidths.resize(static_cast<size_t>(ColCount()));
    for (int32_t c = 0; c < ColCount(); ++c) FAllColWidths[static_cast<size_t>(c)] = ColWidths(c);
    if ((Options & goRowSizing) || fPreferredLinesPerRow >= 2) {
        FAllRowHeights.resize(static_cast<size_t>(RowCount()));
        for (int32_t r = 0; r < RowCount(); ++r) FAllRowHeights[static_cast<size_t>(r)] = RowHeights(r);
    }
}

void TCVAdvStringGrid::RestoreCurrentPositions() {
    // Nothing is restored if the saved positions no longer lie inside the grid.
    if (!IsValidCell(FCurrent.Left, FCurrent.Top) || !IsValidCell(FCurrentTopLeft.Left, FCurrent.Top)) return;
    const bool was_visible = Visible;
    // The grid is hidden while it moves, so the in-between states are not shown.
    Visible = false;
    SetCol(FCurrent.Left);
    SetRow(FCurrent.Top);
    SetTopRow(FCurrentTopLeft.Top);
    // Widths are restored only when the grid still has at least as many columns as were saved, and
    // fixed columns are skipped. Rows follow the same rule.
    if (static_cast<size_t>(ColCount()) >= FAllColWidths.size())
        for (size_t c = static_cast<size_t>(FixedCols()); c < FAllColWidths.size(); ++c)
            SetColWidths(static_cast<int32_t>(c), FAllColWidths[c]);
    if (static_cast<size_t>(RowCount()) >= FAllRowHeights.size())
        for (size_t r = static_cast<size_t>(FixedRows()); r < FAllRowHeights.size(); ++r)
            SetRowHeights(static_cast<int32_t>(r), FAllRowHeights[r]);
    Visible = was_visible;
}

// Selects the first non-fixed cell, then puts back the current cell and the selection, and focuses
// the grid. Does nothing unless the grid is visible and has a heading row.
void TCVAdvStringGrid::ShowTotalEntriesandSetRowAndColTo1() {
    if (!Visible || FixedRows() < 1) return;
    // The grid base's SelectCell moves the current cell; this one must not.
    const int32_t col = Col(), row = Row();
    const TGridRect selection = Selection();
    SelectCell(FixedCols(), FixedRows());
    SetCol(col);
    SetRow(row);
    SetSelection(selection);
    SetFocus();
}

}  // namespace cv
