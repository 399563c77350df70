// The results grid: construction, binding to a list, rows and the mouse.
#include "grid/CVAdvStringGrid.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "grid/AdvStringGridColumnsU.h"
#include "platform/controls/ControlDPI.h"
#include "runtime/identity/my_types_mini.h"
#include "runtime/records/wdef.h"
#include "runtime/styles/TMS_utils.h"
#include "suite/runtimepack2/Base_headingsu.h"

namespace cv {

namespace {

// Widths ending in 96 are in pixels at 96 dpi and are passed through ScaledToMonitor before use.
constexpr int32_t kMinimumFirstColumnWidth96 = 48;
constexpr int32_t kMinimumStatisticsColumnWidth96 = 288;
constexpr int32_t kDragThreshold = 10;
constexpr int32_t kMaxConcDisplacement = 50;
constexpr int32_t kMaxXLSRows = 65534;
constexpr int32_t kSingleLineHeight = 20;
constexpr int32_t kMinimumColumn1Width96 = 192;
constexpr int32_t kFileNameListMaxColumns = 10;

// The function-local static makes the registration run once, on the first grid built; later calls
// only return the kind name given to the base constructor.
std::u16string_view GridClassKind() {
    static const bool registered = RegisterClassKind(u"TCVAdvStringGrid", u"TAdvStringGrid");
    (void)registered;
    return u"TCVAdvStringGrid";
}

}  // namespace

TCVAdvStringGrid::TCVAdvStringGrid(TComponent* AOwner) : TAdvStringGrid(AOwner, GridClassKind()) {
    // OwnerForm is null when the owner is not a TForm.
    OwnerForm = dynamic_cast<TForm*>(AOwner);
    tweaking_data = false;
    fMonitorFontscale = 1.0f;
    Alternate_languages = std::make_unique<TFixedLangDetailsList>();
    MaxXLSRows = kMaxXLSRows;
    RTFEdit = new TRichEdit(this);  // hidden, owned as a component
    fGridCanBeRTL = false;
    drag_row = -1;
    drag_col = -1;
    single_line_height = kSingleLineHeight;
    fPreferredLinesPerRow = 1;
    _MinimumColumn1Width = kMinimumColumn1Width96;
    AutoHeight = false;
    page_starts_at_line = std::make_unique<TCVLongintList>();
    PrintPreviewForm = nullptr;
    PreviewHandler = std::make_unique<TPreviewHandler>(this);
    SetFixedCols(1);
    SetFixedRows(1);
    fHandling_Message = false;
    // fPreferredLinesPerRow is already 1 from the line above, so this call returns at once without
    // ResizeTudo.
    Set_PreferredLinesPerRow(1);
    SetAlphabeticalSort(sort_alphabetically);
    Look = glMetro;
    MouseActions.DisjunctCellSelect = false;
    // The language's locale is 0 here: the user's default formats.
    GridFormatSettings = FormatSettings();
    SaveColumnOrder();
    Displayer = std::make_unique<TMyTextDrawer>();
    Displayer->default_colours_and_typefaces = BogStandardColoursAndTypeface();
    // Every byte of clipboard_settings is set to 1, so any one-byte bool flag in it starts true.
    std::memset(static_cast<void*>(&clipboard_settings), 1, sizeof clipboard_settings);
    WMetafile = std::make_unique<TMetafile>();
    temp_strings = std::make_unique<TStringList>();
    Clipboard_Stringlist = std::make_unique<TStringList>();
    SetOutputMode(pra_screen);
    // The handlers capture this, so they act on this grid and are only valid while it exists.
    OnKeyDown = [this](TObject* Sender, uint16_t& Key, TShiftState Shift) { GridKeyDown(Sender, Key, Shift); };
    SetMessageHandler(WM_GRIDCOMMAND, [this](TMessage& m) { ExecuteGridMenuCommand(m); });
    SortSettings.Show = true;
    OnDrawCell = [this](TObject* Sender, int32_t ACol, int32_t ARow, const TRect& Rect, TGridDrawState State) {
        GridDrawCell(Sender, ACol, ARow, Rect, State);
    };
    OnMouseUp = [this](TObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
        GridMouseUp(Sender, Button, Shift, X, Y);
    };
    OnMouseDown = [this](TObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
        GridMouseDown(Sender, Button, Shift, X, Y);
    };
}

// The parent is told about each form before it is released or deleted.
TCVAdvStringGrid::~TCVAdvStringGrid() {
    if (FormColumns) {
        if (On_NotifyDadReFormColour) On_NotifyDadReFormColour(this, FormColumns, false);
        FormColumns->ReleaseGrid(this);
    }
    Alternate_languages.reset();
    delete RTFEdit;
    RTFEdit = nullptr;
    temp_strings.reset();
    page_starts_at_line.reset();
    Clipboard_Stringlist.reset();
    WMetafile.reset();
    Displayer.reset();
    // Only this grid makes its preview form, with this grid's handler.
    if (PrintPreviewForm) {
        if (On_NotifyDadReFormColour) On_NotifyDadReFormColour(this, PrintPreviewForm, false);
        delete PrintPreviewForm;
        PrintPreviewForm = nullptr;
    }
    PreviewHandler.reset();
}

// ---- binding and rows ----

void TCVAdvStringGrid::MatchGridToListType(list_type aList_type, grid_alternatives aKindOfDisplay,
                                           TCVBaseDataClass* aCVList) {
    // Statistics displays are transposed, so headings become rows and list items become columns. n
    // is the larger of the standard heading count and the list's own headings, and all n
    // alignments start centred before the laid-out ones are overwritten. A file-name list whose
    // column count exceeds 10 falls back to the standard heading set. Example: with a standard
    // count of 5 and 12 list headings, n drops back to 5.
    On_GetSaveAsCharacters = [this](TCVAdvStringGrid* Sender) { return ListSaveAsCharacters(Sender); };
    Set_CurrentListType(aList_type);
    Set_KindOfDisplay(aKindOfDisplay);
    CurrentCVList = aCVList;
    BaseList = aCVList;
    // With no list, the types are recorded but no layout is done.
    if (!aCVList) return;

    const bool transposed = aKindOfDisplay == grid_statistics;
    const TGridHeaderList* headings = aCVList->GridHeadings();
    const int32_t heading_count = headings ? headings->Count() : 0;
    const int32_t standard = OfficialStandardNOfHeaders[aList_type];
    int32_t n = std::max(standard, heading_count);
    aCVList->Alignments.assign(static_cast<size_t>(n), centre_aligned);
    if (transposed)
        SetRowCount(n);
    else
        SetColCount(n);
    SaveColumnOrder();

    if (aList_type == lt_filename_list && ColCount() > kFileNameListMaxColumns) {
        n = standard;
        grid_headers = StandardHeadingSet(aList_type);
        SetColCount(n);
    } else {
        grid_headers = GetGridHeaders(this, aList_type, aCVList);
    }

    const int32_t laid_out = std::min(n, static_cast<int32_t>(grid_headers.size()));
    for (int32_t i = 0; i < laid_out; ++i) {
        TGrid_head32& h = grid_headers[static_cast<size_t>(i)];
        if (transposed) {
            if (i == 0) {
                // In the statistics layout only the first column's width is set, with a 288-pixel
                // minimum at 96 dpi.
                h.pixel_width96 = static_cast<int16_t>(std::max<int32_t>(h.pixel_width96, kMinimumStatisticsColumnWidth96));
                SetColWidths(0, ScaledToMonitor(h.pixel_width96));
            }
        } else {
            if (i == 0)
                h.pixel_width96 = static_cast<int16_t>(std::max<int32_t>(h.pixel_width96, kMinimumFirstColumnWidth96));
            SetColWidths(i, ScaledToMonitor(h.pixel_width96));
        }
        TCVAlignment alignment = right_aligned;
        // Column 0 and numerical headings stay right-aligned. Others take their list heading's
        // alignment, but only when i is within the list's heading count, since Holder(i) is looked
        // up there.
        if (i != 0 && !h.numerical && i < heading_count) alignment = std::as_const(*headings).Holder(i)->data.alignment;
        aCVList->Alignments[static_cast<size_t>(i)] = alignment;
    }
    MatchRowCountToList(aCVList);
}

void TCVAdvStringGrid::MatchRowCountToList(TCVBaseDataClass* aCVList) {
    if (!aCVList) return;
    // The count is one row per item overall and per item, plus the totals rows and one heading
    // row. Example: 0 overall, 100 items and 2 totals rows give 103. The sum is taken in 64 bits
    // and clamped to 1..INT32_MAX.
    const int64_t rows =
        int64_t{aCVList->OverallCount()} + aCVList->Count() + aCVList->ColumnTotalRowsToShow + 1;
    const int32_t n = static_cast<int32_t>(std::clamp<int64_t>(rows, 1, INT32_MAX));
    if (_KindOfDisplay() == grid_statistics)
        SetColCount(n);
    else
        SetRowCount(n);
    if (aCVList->Count() >= 1) SetFixedRows(1);
    ResizeTudo();
}

TGrid_header_array TCVAdvStringGrid::GetGridHeaders(TCVAdvStringGrid*, list_type, TCVBaseDataClass* aCVList) const {
    if (aCVList && aCVList->GridHeadings()) return aCVList->GridHeadings()->GetHeadingArray(_MinimumColumn1Width);
    return StandardHeadingSet(_CurrentListType());
}

int32_t TCVAdvStringGrid::TotalsRowsShown() const {
    return CurrentCVList ? std::max(CurrentCVList->ColumnTotalRowsToShow, 0) : 0;
}

// Grid row 0 is the heading and maps to 0. Rows 1 to the totals count map to negative numbers, and
// later rows count from 1. Example: with 2 totals rows, row 2 gives -2 and row 3 gives 1.
int32_t TCVAdvStringGrid::GridRowToDataRow(int32_t ARow) const {
    const int32_t totals = TotalsRowsShown();
    if (ARow <= 0) return 0;
    if (ARow <= totals) return -ARow;
    return ARow - totals;
}

drawgrid_data_rec TCVAdvStringGrid::GetADrawgridDataRec(int32_t ACurrentCol, int32_t ARow) {
    drawgrid_data_rec d;
    // A default record comes back while data is hidden, no list is bound, or the list is busy.
    if (Global_Busy_Dont_Show_Data || !CurrentCVList || CurrentCVList->ListBusy()) return d;
    int32_t col = ACurrentCol, row = ARow;
    // In the transposed statistics view the grid column is the data row, so the two are swapped
    // before the list is asked.
    if (_KindOfDisplay() == grid_statistics) std::swap(col, row);
    CurrentCVList->DrawgridDataRec(col, row, d, _KindOfDisplay());
    DoDataTweak(d.TrueColumn, col, row, _KindOfDisplay(), d);
    return d;
}

void TCVAdvStringGrid::DoDataTweak(int32_t ATrueColumn, int32_t ACurrentColumn, int32_t ADataRow,
                                   grid_alternatives aGridKind, drawgrid_data_rec& d) {
    // The flag stops re-entry, so a tweak handler that itself fetches cell data gets untweaked
    // records. The local struct clears the flag on exit even if the handler throws.
    if (tweaking_data) return;
    tweaking_data = true;
    struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{tweaking_data};
    if (On_DataTweak) On_DataTweak(this, ATrueColumn, ACurrentColumn, ADataRow, aGridKind, d);
}

bool TCVAdvStringGrid::GridDataHasIndex() const {
    return CurrentCVList && CurrentCVList->DataHasAssociatedIndexData();
}

bool TCVAdvStringGrid::AllColoursMatchStyle(TTMSStyle aStyle, TColor aBackroundColour) const {
    const TMyCanvasColourRec& c = WordHandlingColourDetails[wh_normal_text].colourset;
    // The text colour must also differ from the background, so a palette with invisible text never
    // counts as matching.
    return c.colours[tct_background] == aBackroundColour && c.colours[tct_text] != c.colours[tct_background] &&
           ComponentStyle() == aStyle;
}

void TCVAdvStringGrid::SetStyleAndAppColor(TTMSStyle AStyle, TColor AppColor) {
    // A call with the current style returns at once, so a new AppColor alone changes nothing.
    if (AStyle == ComponentStyle()) return;
    TAdvStringGrid::SetStyleAndAppColor(AStyle, AppColor);
    if (On_StyleChanged) On_StyleChanged(this);
    TMSGradFrom = GetABaseTMSGradientBackgroundLightColour(AStyle);
    TMSGradTo = GetABaseTMSGradientBackgroundDarkColour(AStyle);
    Color = GetABaseTMSBackgroundColour(AStyle);
    if (Displayer) {
        Displayer->default_colours_and_typefaces = StyleStandardColoursAndTypeface(AStyle);
        Displayer->search_colours_and_style = SearchStandardColoursAndTypeface(AStyle);
    }
}

std::unique_ptr<TCVLongintList> TCVAdvStringGrid::GetSelectedRowsAsList() const {
    if (!CurrentCVList) return std::make_unique<TCVLongintList>();
    // When any rows are marked, the marked rows are returned instead of the grid's selection.
    if (CurrentCVList->MarcacoesExistentes > 0) return CurrentCVList->ComputedListOfMarkedRows();
    TCVLongintList selected;
    for (int32_t r : SelectedRows) selected.AddOne(r);
    const TGridRect s = Selection();
    return CurrentCVList->CopyOfTheSelectedRows(&selected, TRect{s.Left, s.Top, s.Right, s.Bottom}, _KindOfDisplay());
}

void TCVAdvStringGrid::MoveHorizontalConcDisplacement(int32_t n) {
    // The sum is taken in 64 bits and then clamped to -50..50. Example: 40 moved by 25 gives 50.
    const int64_t moved = int64_t{Displayer->HorizontalConcDisplacement} + n;
    Displayer->HorizontalConcDisplacement =
        static_cast<int32_t>(std::clamp<int64_t>(moved, -kMaxConcDisplacement, kMaxConcDisplacement));
}

void TCVAdvStringGrid::CorrectForScreenResolucao(int32_t, float& newScale) { fMonitorFontscale = newScale; }

void TCVAdvStringGrid::DrawCell(TCanvas& canvas, int32_t ACol, int32_t ARow, const TRect& Rect,
                                TGridDrawState State) {
    // The cell is drawn where the window's canvas would be.
    TCanvas* const window_canvas = GridCanvas;
    // GridDrawCell paints on GridCanvas, so the target canvas is swapped in and the window canvas
    // restored on both the normal and the exception path.
    GridCanvas = &canvas;
    try {
        GridDrawCell(this, ACol, ARow, Rect, State);
    } catch (...) {
        GridCanvas = window_canvas;
        throw;
    }
    GridCanvas = window_canvas;
}

void TCVAdvStringGrid::GridMouseDown(TObject*, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    if (Button != mbLeft) return;
    int32_t col = -1, row = -1;
    MouseToCell(X, Y, col, row);
    if (col < 0 || row < 0 || col >= ColCount() || row >= RowCount()) return;
    const int32_t data_row = GridRowToDataRow(row);
    // Clicks on heading cells only repaint. A Ctrl-click in the row-heading column also makes that
    // row current and marks its data row.
    if (col == 0 || row == 0) {
        if (col == 0 && row > 0 && (Shift & ssCtrl) && On_MarkOrUnmark) {
            SetRow(row);
            On_MarkOrUnmark(this, data_row, true);
        }
        Invalidate();
        return;
    }
    // A later find starts just before the clicked data row.
    if (CurrentCVList) CurrentCVList->FindFromRow = data_row - 1;
    // Dragging to join or unjoin is armed only for list types that can be lemmatised. It starts
    // after the mouse moves 10 pixels, with the clicked data row and column kept for the drop.
    if (On_JoinOrUnjoin && LemmatisableListTypes.Contains(_CurrentListType())) {
        drag_row = data_row;
        drag_col = col;
        BeginDrag(false, kDragThreshold);
    }
}

void TCVAdvStringGrid::GridMouseUp(TObject*, TMouseButton Button, TShiftState, int32_t, int32_t) {
    if (Button == mbLeft) ClearSelection();
}

void TCVAdvStringGrid::SortOnHeadingClick(int32_t display_position) {
    if (!On_Sort) return;
    TScreenCursorScope hourglass;
    // The display position is mapped to the real grid column, then to the list's original column,
    // which is recorded as the sort column.
    const int32_t grid_col = RealColIndex(display_position);
    int32_t true_col = grid_col;
    if (CurrentCVList) {
        true_col = CurrentCVList->Original_Column(grid_col);
        CurrentCVList->true_current_sort_column = true_col;
    }
    TtriBool ascending = quem_sabe;  // the handler may set it; it is not read back
    On_Sort(this, grid_col, true_col, ascending);
    Refresh();
}

void TCVAdvStringGrid::SaveThroughEvents(bool saving_directly) {
    bool OK = true;
    // Unless saving directly, the dialog handler can cancel by clearing OK; the save handler runs
    // only while OK stays true.
    if (!saving_directly && On_SaveDlg) On_SaveDlg(this, OK);
    if (OK && On_Save) On_Save(this, OK);
}

void TCVAdvStringGrid::GrowOrShrinkCurrentRow(bool growing) {
    const int32_t r = Row();
    if (r == 0) return;
    const int32_t h = RowHeights(r);
    // The heading row is never resized. Growing doubles the height; shrinking halves it but not
    // below one line. Example: 80 becomes 40, and 30 becomes 20.
    SetRowHeights(r, growing ? h * 2 : std::max(h / 2, single_line_height));
    Refresh();
}

void TCVAdvStringGrid::ShowColumnLayout() {
    PrepareColumnsForm();
    // Modeless: shown now unless it is showing already.
    if (!FormColumns->Visible) FormColumns->FormShow();
    // The set-column list is refreshed on each call, even when the form is already showing.
    FormColumns->CheckAddDeleteSetColDisplay();
    if (On_Layout) On_Layout(this);
}

void TCVAdvStringGrid::ReportSelectedCell(int32_t ACol, int32_t ARow) {
    if (ACol < 0 || ACol >= ColCount() || ARow < 0 || ARow >= RowCount()) return;
    // The heading and totals rows are not reported.
    if (ARow <= TotalsRowsShown() || !On_StatusbarMessage || !CurrentCVList) return;
    const int32_t data_row = GridRowToDataRow(ARow);
    // The flag is raised only around fetching and formatting the cell, so the list formats it for
    // the status bar and drawing is unaffected.
    CurrentCVList->DataIsForStatusbar = true;
    fthis_cell_data = GetADrawgridDataRec(ACol, data_row);
    DecimalFormatIt(fthis_cell_data, ACol, data_row, true);
    CurrentCVList->DataIsForStatusbar = false;
    // Example: with one fixed row, data row 5 is reported as row 5 of RowCount minus 1.
    const int32_t row = data_row + 1 - FixedRows();
    const int32_t total = RowCount() - FixedRows();
    const std::u16string text = CellDisplayText(fthis_cell_data);
    // A joined cell sends an extra operation message before the long-string one.
    if (fthis_cell_data.hasjoined) On_StatusbarMessage(this, row, total, text, status_operation);
    On_StatusbarMessage(this, row, total, text, status_long_string);
}

int32_t TCVAdvStringGrid::ListSaveAsCharacters(TCVAdvStringGrid*) const {
    return CurrentCVList ? CurrentCVList->SaveAsCharacters() : 0;
}

void TCVAdvStringGrid::SetAlphabeticalSort(Talphabetical_sort v) {
    fAlphabetical_sort = v;
    if (CurrentCVList) CurrentCVList->AlphabeticalSort = v;
}

void TCVAdvStringGrid::SetOutputMode(TCVoutput v) {
    fOutputMode = v;
    if (CurrentCVList) CurrentCVList->OutputMode = v;
}

void TCVAdvStringGrid::Set_HorizontalConcDisplacement(int32_t v) {
    if (Displayer->HorizontalConcDisplacement != v) Displayer->HorizontalConcDisplacement = v;
}

void TCVAdvStringGrid::Set_PreferredLinesPerRow(int32_t v) {
    // The grid is resized only when the value actually changes.
    if (v == fPreferredLinesPerRow) return;
    fPreferredLinesPerRow = v;
    ResizeTudo();
}

}  // namespace cv
