// The results grid: shows any result list. It holds no data of its own: it is
// bound to one list, takes its headings from the list's heading list, asks
// the list for a display record for every cell it paints, copies, prints or
// speaks, and hands whatever the user does to the data to its owner through
// events. One class serves several concerns; each has its own source file.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "corpus/results/GridHeadingsU.h"
#include "corpus/results/work_CV_base.h"
#include "grid/AdvStringGrid.h"
#include "grid/CellDrawing.h"
#include "grid/CVGridInterface.h"
#include "grid/PlotCellGeometry.h"
#include "grid/PreviewHandler.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/RichEdit.h"
#include "platform/vcl/StringLists.h"
#include "platform/win/Messages.h"
#include "platform/win/Speech.h"
#include "platform/win/Prompts.h"
#include "runtime/lists/Useful_Classes.h"
#include "runtime/lists/wdef_lists.h"
#include "runtime/records/file_result_display_records.h"
#include "runtime/records/grid_output_records.h"
#include "runtime/records/list_types.h"
#include "runtime/records/text_settings_records.h"
#include "runtime/records/wdef_utils.h"
#include "runtime/search/RTL_and_LTR_Painting.h"
#include "suite/runtimepack2/Printutilities.h"

namespace cv {

class TCVAdvStringGrid;

// What a status-bar message or progress report is about.
enum TStatusbarInfoType : uint8_t { status_long_string, status_operation, status_progress, status_other };
// Whether a computed or set column is made (kept) or removed.
enum TDeleteOrKeep : uint8_t { td_delete, td_keep };

// ---- event types ----
using TCVAdvStringGridNotifyEvent = std::function<void(TCVAdvStringGrid* Sender)>;
using TCVAdvStringGridGetKeyPressMode = std::function<TKeyPressMode(TCVAdvStringGrid* Sender)>;
using TCVAdvStringGridSetKeyPressMode = std::function<void(TCVAdvStringGrid* Sender, TKeyPressMode Value)>;
using TCVAdvStringGridGetPrinterInfoEvent = std::function<TCVPrinter_rec(TCVAdvStringGrid* Sender)>;
using TCVAdvStringGridSetPrinterInfoEvent = std::function<void(TObject* Sender, const TCVPrinter_rec& Info)>;
using TCVAdvStringBooleanFunctionEvent = std::function<bool(TCVAdvStringGrid* Sender)>;
using TCVAdvStringBooleanKeyFunctionEvent = std::function<bool(TCVAdvStringGrid* Sender, uint16_t Key)>;
using TCVAdvStringGridSelectionEvent = std::function<void(TCVAdvStringGrid* Sender, const TGridRect& Selection)>;
using TCVAdvStringGridTagEvent = std::function<void(TCVAdvStringGrid* Sender, int32_t ATag)>;
using TCVAdvStringGridColandRowBoolEvent =
    std::function<bool(TCVAdvStringGrid* Sender, int32_t ACol, int32_t ADataRow)>;
using TCVAdvStringGridColAndRowEvent = std::function<void(TCVAdvStringGrid* Sender, int32_t ACol, int32_t ADataRow)>;
using TCVAdvStringGridColRowAndTagEvent =
    std::function<void(TCVAdvStringGrid* Sender, int32_t ACol, int32_t ADataRow, int32_t Tag)>;
using TCVAdvStringGridPosOrNegEvent = std::function<void(TCVAdvStringGrid* Sender, bool pos_or_neg)>;
using TCVAdvStringGridDoOrUndoEvent =
    std::function<void(TCVAdvStringGrid* Sender, int32_t ADataRow, bool pos_or_neg)>;
using TCVAdvStringGridJoinOrUnjoinRowEvent =
    std::function<void(TCVAdvStringGrid* Sender, int32_t ADataRow, bool pos_or_neg, bool DoToAll)>;
using TCVAdvStringGridNewFileEvent = std::function<void(int32_t type_wanted)>;
using TCVAdvStringGridCategoryChangedEvent =
    std::function<void(TCVAdvStringGrid* Sender, int32_t ADataRow, int32_t ACol, uint16_t& Key)>;
using TCVAdvStringGridRequestSaveasEvent = std::function<bool(TCVAdvStringGrid* Sender, TSave_as_format request)>;
using TCVAdvStringGridDataTweakEvent =
    std::function<void(TCVAdvStringGrid* Sender, int32_t ATrueColumn, int32_t ACurrentColumn, int32_t ADataRow,
                       grid_alternatives aGridKind, drawgrid_data_rec& d)>;
using TCVAdvStringGridGetFilenameEvent = std::function<std::u16string(TCVAdvStringGrid* Sender)>;
using TCVAdvStringGridGetSaveAsCharactersEvent = std::function<int32_t(TCVAdvStringGrid* Sender)>;
using TCVAdvStringGridGrowOrShrinkEvent =
    std::function<void(TCVAdvStringGrid* Sender, const TGridRect& Selection, bool growing)>;
using TCVAdvStringGridGridHeadersChangedEvent =
    std::function<void(TCVAdvStringGrid* Sender, const TGrid_header_array& new_headers)>;
using TCVAdvStringGridTryNewColumnEvent =
    std::function<bool(TCVAdvStringGrid* Sender, TCVColumnType ANewColType, const std::u16string& ATypedString)>;
using TCVAdvStringGridNewColumnEvent = std::function<void(TCVAdvStringGrid* Sender, TCVColumnType ANewColType,
                                                          TDeleteOrKeep keeping, int32_t ATrueColumn)>;
using TCVAdvStringGridSaveToClipboardEvent =
    std::function<void(TCVAdvStringGrid* Sender, TCVClipboardSettings& ClipSettings)>;
using TCVAdvStringGridSaveDlgEvent = std::function<void(TObject* Sender, bool& OK)>;
using TCVAdvStringGridSaveWithStringEvent = std::function<void(TCVAdvStringGrid* Sender, const std::u16string& AStr)>;
using TCVAdvStringGridSaveWithFilenameEvent = std::function<bool(TObject* Sender, const std::u16string& Afilename)>;
using TCVAdvStringGridColumnEvent = std::function<void(TCVAdvStringGrid* Sender, int32_t ACurrentColumn)>;
using TCVAdvStringGridSortEvent = std::function<void(TCVAdvStringGrid* Sender, int32_t ACurrentColumn,
                                                     int32_t ATrueColumn, TtriBool& mainsort_ascending)>;
using TCVAdvStringGridSourceFileReReadEvent =
    std::function<drawgrid_data_rec(TCVAdvStringGrid* Sender, int32_t ACol, int32_t ARow)>;
using TCVAdvStringGridStatusBarMessageEvent = std::function<void(
    TCVAdvStringGrid* Sender, int32_t ARow, int32_t aTotalRows, const std::u16string& Info, TStatusbarInfoType aType)>;
using TCVAdvStringGridStatusBarProgressEvent =
    std::function<void(TCVAdvStringGrid* Sender, int32_t APercent, TStatusbarInfoType aType)>;
using TCVAdvStringGridTXTStringEvent = std::function<std::u16string(TCVAdvStringGrid* Sender)>;
using TCVAdvStringGridTypedinKeyEvent =
    std::function<void(TCVAdvStringGrid* Sender, int32_t ACol, int32_t ADataRow, uint16_t& Key)>;
using TCVAdvStringGridNotifyDaddyEvent = std::function<void(TCVAdvStringGrid* Sender, TForm* Aform, bool registering)>;

class TCVAdvStringGrid : public TAdvStringGrid, public TCVGridInterface {
public:
    explicit TCVAdvStringGrid(TComponent* AOwner = nullptr);
    ~TCVAdvStringGrid() override;

    // ---- binding and rows ----

    // Binds a result list (not owned: it must outlive the binding) and lays
    // the grid out for it.
    void MatchGridToListType(list_type aList_type, grid_alternatives aKindOfDisplay, TCVBaseDataClass* aCVList);
    // Brings the row count (column count when transposed) into step with the
    // list after entries were added or removed.
    void MatchRowCountToList(TCVBaseDataClass* aCVList);
    // The headings to lay out: the list's, with the column whose original
    // column is 1 at least _MinimumColumn1Width wide; without a heading list
    // the standard set of _CurrentListType.
    TGrid_header_array GetGridHeaders(TCVAdvStringGrid* Sender, list_type aList_type,
                                      TCVBaseDataClass* aCVList) const;
    // The display record of one cell; ARow is a data row. All zero while data
    // is busy.
    drawgrid_data_rec GetADrawgridDataRec(int32_t ACurrentCol, int32_t ARow);
    bool GridDataHasIndex() const override;
    bool AllColoursMatchStyle(TTMSStyle aStyle, TColor aBackroundColour) const override;
    // A new list of list rows, owned by the caller: the marked rows when the
    // list has marks, else the selected ones.
    std::unique_ptr<TCVLongintList> GetSelectedRowsAsList() const;
    // Adds n to the drawer's displacement, clamped to -50..50.
    void MoveHorizontalConcDisplacement(int32_t n);
    void CorrectForScreenResolucao(int32_t newPixels, float& newScale);
    void Refresh() override { TAdvStringGrid::Refresh(); }
    void SetStyleAndAppColor(TTMSStyle AStyle, TColor AppColor) override;
    // A cell of PaintClient, painted as GridDrawCell paints it, on canvas.
    void DrawCell(TCanvas& canvas, int32_t ACol, int32_t ARow, const TRect& Rect, TGridDrawState State) override;

    // Grid row to data row: 0 the heading row, -1..-T the column-totals
    // rows, then 1 onwards.
    int32_t GridRowToDataRow(int32_t ARow) const;
    bool IsHeadingRow(int32_t ARow) const { return ARow == 0; }
    int32_t TotalsRowsShown() const;
    void DoDataTweak(int32_t ATrueColumn, int32_t ACurrentColumn, int32_t ADataRow, grid_alternatives aGridKind,
                     drawgrid_data_rec& d);
    void GridMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
    void GridMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
    void SortOnHeadingClick(int32_t display_position);
    void SaveThroughEvents(bool saving_directly);
    void GrowOrShrinkCurrentRow(bool growing);
    void ShowColumnLayout();
    void ReportSelectedCell(int32_t ACol, int32_t ARow);
    int32_t ListSaveAsCharacters(TCVAdvStringGrid* Sender) const;

    // grid base overrides
    void ClickSort(int32_t display_position) override { SortOnHeadingClick(display_position); }
    void QSort() override {}
    void QSortIndexed() override {}
    void QSortGroup() override {}
    void QSortGroupIndexed() override {}
    void QUnSort() override {}

    // properties
    Talphabetical_sort AlphabeticalSort() const { return fAlphabetical_sort; }
    void SetAlphabeticalSort(Talphabetical_sort v);
    TCVoutput OutputMode() const { return fOutputMode; }
    void SetOutputMode(TCVoutput v);
    bool GridCanBeRTL() const { return fGridCanBeRTL; }
    void SetGridCanBeRTL(bool v) { fGridCanBeRTL = v; }
    const fixed_lang_details_rec32& Language() const { return flanguage; }
    bool _PaddingSearchWord() const { return fpadding_search_word; }
    void Set_PaddingSearchWord(bool v) { fpadding_search_word = v; }
    bool ClipboardInclude_Image() const { return clipboard_settings.include_picture; }
    void SetClipboardInclude_Image(bool v) { clipboard_settings.include_picture = v; }
    bool ClipboardInclude_Text() const { return clipboard_settings.include_text; }
    void SetClipboardInclude_Text(bool v) { clipboard_settings.include_text = v; }
    // The kind and list type are the fields the tool-window list reads.
    grid_alternatives _KindOfDisplay() const { return GridKind; }
    void Set_KindOfDisplay(grid_alternatives v) {
        if (v != GridKind) GridKind = v;
    }
    list_type _CurrentListType() const { return ListType; }
    void Set_CurrentListType(list_type v) { ListType = v; }
    int32_t _HorizontalConcDisplacement() const { return Displayer->HorizontalConcDisplacement; }
    void Set_HorizontalConcDisplacement(int32_t v);
    int32_t _PreferredLinesPerRow() const { return fPreferredLinesPerRow; }
    void Set_PreferredLinesPerRow(int32_t v);
    TWinControl* UnicodeTypeInEdit() const { return fTypeInCombo; }
    void SetUnicodeTypeInEdit(TWinControl* v) { fTypeInCombo = v; }

    // Row heights again from the fonts: data rows _PreferredLinesPerRow
    // lines of the grid font, fixed rows two lines of the fixed-cell font
    // (three on the statistics display).
    void ResizeTudo();

    // ---- cell text and totals ----

    // Rewrites the record for display in data row ARow (CellText.h).
    void DecimalFormatIt(drawgrid_data_rec& aData, int32_t ACol, int32_t ARow, bool aSeparating_Thousands) const;
    // The record of a totals-row cell; ARow is the negative data row.
    drawgrid_data_rec GetColumnTotalDataForGrid(int32_t ACol, int32_t ARow) const;
    static std::u16string CellDisplayText(const drawgrid_data_rec& rec);
    // The grid base's text; while rows are auto-sized an empty one is "Yj",
    // so that an empty row measures one line.
    std::u16string GetFormattedCell(int32_t ACol, int32_t ARow) override;
    // Every row (the fixed ones too when asked) as high as its highest cell
    // text plus the padding, with FAutoResizing set meanwhile.
    void AutoSizeRows(bool DoFixedRows, int32_t Padding);
    // The hint for the cell under the mouse: the row-sizing hint in the
    // number column, a heading's hint in the heading row.
    std::u16string HintString(TPoint aMousePoint, TRect& aCellRect);
    static std::u16string PageHeaderFooterText(const std::u16string& template_text, int32_t page, int32_t pages);
    int32_t HelpContext = 0;

    // ---- plot and timeline cells ----

    // The plot settings of this grid: lines per row, uniform plots, ruler
    // colours and divisions, timeline colours, vertical grid lines, the
    // fixed-cell font size.
    TPlotCellSettings PlotSettings() const;
    // Draws a ddt_plot or ddt_dateplot record with a text in the cell.
    void DrawPlotCell(TCanvas& canvas, const TRect& rect, const drawgrid_data_rec& rec) const;

    // ---- style, language, rows and columns ----

    // Every search, in order, added to the drawer's highlighted words, in
    // the search colours of the suite's current style; earlier searches stay.
    void SetDrawForGridSearchDisplay(std::span<const TSearch_word_format_rec> Searches);
    void SetWordHandlingColourRec(TWordHandlingColours Index, const TMyCanvasColourRecAndTypeface& Rec);
    // The runtime's default colours; the grid's own are not read.
    static void TheGridDefaultColours(TMyCanvasColourRec& Colours);
    // Direction, number formats and font of a language; nothing when Value
    // is the language in force byte for byte. The grid itself turns right
    // to left only when GridCanBeRTL.
    void SetLanguage(const fixed_lang_details_rec32& Value);
    // Makes Font the language's font and recalculates the grid's fonts
    // unless the grid font already has its name and size.
    void SetTheFont(const fixed_character_format_rec32& Font);
    // The same for a font given by name (cut to the stored field) and size.
    void SetTheFont(std::u16string_view name, uint8_t points);
    // The grid font and fixed-cell font (three quarters, at least 8 points)
    // from the language's font at the monitor's density; the rows laid out
    // again when asked.
    void RecalculateFonts(bool and_resize_all);
    // Column widths from grid_headers (widths kept at 96 dpi, shown at the
    // monitor's density): a hidden heading's column 0 wide, column 1 at
    // least _MinimumColumn1Width. Column 0, and columns without a heading,
    // keep their widths. Nothing when Apply is false or there are no headings.
    void SetColumn1Width(bool Apply);
    // grid_headers read afresh from the shown list, then their widths applied.
    void SetupHeaderOriginalColumns();
    // A width the user dragged: kept at 96 dpi in grid_headers and in the
    // shown list's headings, so it is saved with the list.
    void UpdateColSize(int32_t ACol, int32_t& AWidth) override;
    // The canvas's height of Text plus an eighth of it.
    static int32_t LineHeightOf(TCanvas& Canvas, std::u16string_view Text);
    // Pixels per inch of the monitor the grid is on: its owner form's, else 96.
    int32_t MonitorPPI() const;
    // A width kept at 96 dpi in the grid's pixels, and back (within the
    // range of a stored width).
    int32_t ScaledToMonitor(int32_t width96) const;
    int16_t WidthAt96(int32_t pixels) const;

    // ---- cell drawing ----

    // Font name, size, style, brush colour and font colour of a canvas.
    struct TCanvasSettings {
        std::u16string fontname;
        int32_t fontsize = 0;
        TFontStyles fontstyle;
        TColor brushcolour = clWhite;
        TColor fontcolour = clBlack;
    };
    // The grid's draw-cell event: draws on GridCanvas, highlighted when
    // focused, or selected while the grid base reports a selected row.
    void GridDrawCell(TObject* Sender, int32_t ACol, int32_t ARow, const TRect& Rect, TGridDrawState State);
    // Paints one grid cell on any canvas (screen, printer, preview, picture).
    void DrawACell(TCanvas& canvas, const TRect& rect, int32_t ACol, int32_t ARow, bool highlighted);
    // Draws a record's content into a rectangle whose background is filled.
    void DrawCellContent(TCanvas& canvas, const TRect& rect, int32_t data_row, int32_t ACol,
                         const drawgrid_data_rec& record, bool highlighted);
    TCanvasSettings GetCanvasSettings(const TCanvas& canvas) const;
    TCanvasSettings GetFixedCellSettings() const;
    // The fixed-cell settings for the heading row and number column, the grid
    // canvas's for any other cell (the grid font's without a grid canvas).
    TCanvasSettings GetCellCanvasSettings(int32_t ACol, int32_t ARow) const;
    static void RestoreCanvasSettings(TCanvas& canvas, const TCanvasSettings& settings);
    // The row's height plus the grid line, in printer dots for pra_printer.
    int32_t OutputRowHeight(TCVoutput mode, int32_t row) const;
    int32_t ScaleToPrinter(int32_t pixels) const;
    // A grid cell's rectangle in the clipboard picture at the scale.
    TRect PictureCellRect(int32_t col, int32_t row, double scale) const;
    void ClearSearchDisplay(const TSearch_word_format_rec& last_search);
    // Paints the top-left rows x cols cells on the canvas from (0, 0), as
    // the window shows them, the current cell focused.
    void PaintTopLeftCells(TCanvas& canvas, int32_t rows, int32_t cols);
    // The canvas of the grid's window, given by the host (not owned).
    TCanvas* GridCanvas = nullptr;
    int32_t GridLineWidth = 1;

private:
    void SetCellColours(TCanvas& canvas, drawgrid_data_rec& rec, int32_t data_row, int32_t ACol);
    void SetPartFont(TCanvas& canvas, const drawgrid_data_rec& rec, TDrawGridStringOrder part, bool highlighted) const;
    void DrawRowMarkers(TCanvas& canvas, const TRect& rect, const drawgrid_data_rec& rec) const;
    void DrawSortTriangle(TCanvas& canvas, const TRect& rect, const drawgrid_data_rec& rec) const;
    // Asks for longer context while the line still fits, then draws it.
    void ExtendDadezidanceContext(TCanvas& canvas, const TRect& rect, int32_t data_row, int32_t ACol,
                                  drawgrid_data_rec& rec, bool highlighted);
    void DrawConcLine(TCanvas& canvas, const TRect& rect, const drawgrid_data_rec& rec, bool highlighted);
    // The record of a grid cell, a fixed cell's background the gradient's start.
    drawgrid_data_rec CellRecord(int32_t ACol, int32_t ARow);
    void FillFixedCell(TCanvas& canvas, const TRect& rect);
    // Adds a highlighted cell to the clipboard's lines and picture.
    void CollectClipboardCell(TCanvas& canvas, const TRect& rect, int32_t ACol, int32_t ARow);
    // Draws a heading or number cell into the picture and answers its text.
    std::u16string CopyFixedCellToClipboard(TCanvas& canvas, int32_t picture_col, int32_t picture_row, int32_t ACol,
                                            int32_t ARow);

public:
    // ---- printing and page layout ----

    // The "Print" command: lays the rows out in pages for the print record,
    // asks through the print dialog which pages to print and prints them on
    // Printer(). False when nothing was printed: no printer, the dialog
    // cancelled or another printer chosen (then the preview is shown for it:
    // PrintPreviewRequest when set, else PrintPreview), the page-count
    // question answered no, or a failed job (aborted, logged and reported to
    // the user).
    bool PrintGrid();
    // Splits the rows into pages (page_starts_at_line, print_total_pages,
    // current_page) and resets print_choice to the grid's selection.
    void ComputePrintPages();
    // The selected rows laid out as pages of their own
    // (selection_page_starts).
    void ComputeSelectionPages();
    // Draws page Page of the layout (of the selection's layout when
    // SelectionOnly); nothing for a page outside it or without a shown list.
    void PrintAPage(TCanvas& Canvas, int32_t Page, bool SelectionOnly);
    // Draws the row at Y and moves Y below it; columns from FirstCol up to
    // LastCol that fit, LastCol lowered to the first that does not.
    void PrintARow(TCanvas& Canvas, TCVoutput Mode, int32_t& Y, int32_t& LastCol, int32_t FirstCol, int32_t Row);
    void DrawHeaderOrFooter(TCanvas& Canvas, const std::u16string& Text, bool IsHeader, int32_t TotalPages,
                            int32_t PageNumber, int32_t& Y);
    // The print dialog's title for the page count.
    void PrintDialogShow(TPrintDialog& Dialog) const;
    // The preview's page: lays the rows out and draws the current page, all
    // columns (statistics: up to row count - 1), on Canvas in the current
    // output mode (the preview sets pra_print_preview).
    void DrawPreviewPage(TCanvas& Canvas);
    // The preview form's caption: the printer's when a column after the
    // first was drawn, else the first-column-too-wide warning.
    std::u16string PreviewCaption(const std::u16string& printer_and_orientation) const;
    // fPrintInfo from On_GetPrinterInfo when assigned (else the grid keeps
    // its own), with A4 and default margins where it holds no page size.
    void FetchPrintInfo();
    // A length in millimetres as screen pixels of the print record.
    int32_t MMToScreenPixels(int32_t mm) const;
    // What each page keeps free for the footer (one heading row) and the
    // header (two), in printer dots.
    int64_t PageReservation() const;
    // The colour of grid lines on paper and in the preview.
    TColor GridLineColor = static_cast<TColor>(0xC0C0C0);
    // How PrintGrid (after another printer was chosen) and the Print Preview
    // command ask for the preview (unset: PrintPreview).
    std::function<void()> PrintPreviewRequest;
    // PrintPreviewRequest when set, else PrintPreview.
    void RequestPrintPreview();
    // The first row of each page of the selection, then one closing entry.
    std::vector<int32_t> selection_page_starts;
    // Column widths on the output and whether each is shown, reused row
    // after row.
    std::vector<int32_t> print_col_widths;
    std::vector<uint8_t> print_col_visible;

    // ---- print preview ----

    // Records the current page into the preview form (made on first use) and
    // shows it.
    void PrintPreview();

    // ---- fields ----
    TForm* OwnerForm = nullptr;
    int32_t MaxXLSRows = 0;
    int32_t current_page = 0;
    int32_t fPreferredLinesPerRow = 0;
    int32_t print_total_pages = 0;
    int32_t single_line_height = 0;
    bool fHandling_Message = false;
    bool FAutoResizing = false;
    bool AutoHeight = false;
    bool fGridCanBeRTL = false;
    bool fpadding_search_word = false;
    bool fprint_preview_row_col_done = false;
    std::unique_ptr<TStringList> temp_strings;
    std::unique_ptr<TMyTextDrawer> Displayer;
    float fMonitorFontscale = 0.0f;
    TFormatSettings GridFormatSettings;
    drawgrid_data_rec fthis_cell_data;
    TGridRect FCurrentTopLeft{}, FCurrent{};
    std::vector<int32_t> FAllRowHeights, FAllColWidths;
    TWinControl* fTypeInCombo = nullptr;  // given by the owner, not owned
    TRichEdit* RTFEdit = nullptr;               // owned as a component of the grid
    TGrid_header_array grid_headers;
    std::unique_ptr<TPreviewHandler> PreviewHandler;
    TCVPrinter_rec fPrintInfo{};
    TCVPrintChoice print_choice{};
    fixed_lang_details_rec32 flanguage{};
    TGridRect GridSelectionRect{};
    std::unique_ptr<TStringList> Clipboard_Stringlist;
    std::unique_ptr<TMetafile> WMetafile;
    TCanvas* WmfCanvas = nullptr;
    std::unique_ptr<TCVLongintList> page_starts_at_line;
    Talphabetical_sort fAlphabetical_sort = sort_alphabetically;
    TCVoutput fOutputMode = pra_screen;
    TForm* PrintPreviewForm = nullptr;  // the preview form, when open (owned)

    // events
    TCVAdvStringGridNotifyEvent On_Associates;
    TCVAdvStringGridNotifyEvent On_AutoJoin;
    TCVAdvStringGridCategoryChangedEvent On_CategoryChanged;
    TCVAdvStringGridNotifyEvent On_ChangeLanguageNow;
    TCVAdvStringGridNotifyEvent On_CheckLemmasForConsistency;
    TCVAdvStringGridNotifyEvent On_ClearSetColumn;
    TCVAdvStringGridNotifyEvent On_Clumps;
    TCVAdvStringGridNotifyEvent On_Clusters;
    TCVAdvStringGridNotifyEvent On_Collocates;
    TCVAdvStringGridNotifyEvent On_ColourCategorise;
    TCVAdvStringBooleanFunctionEvent On_ComputeColumnTotals;
    TCVAdvStringGridNotifyEvent On_ComputeDadezidance;
    TCVAdvStringGridNotifyEvent On_ComputeLinks;
    TCVAdvStringGridNotifyEvent On_ComputeRelationships;
    TCVAdvStringGridColumnEvent On_ComputeRelativeEntropy;
    TCVAdvStringGridNotifyEvent On_ComputeTimeline;
    TCVAdvStringGridNotifyEvent On_ComputeWordCloud;
    TCVAdvStringGridDataTweakEvent On_DataTweak;
    TCVAdvStringGridNotifyEvent On_DeleteIf;
    TCVAdvStringGridDoOrUndoEvent On_DeleteOrRestoreToEnd;
    TCVAdvStringGridPosOrNegEvent On_DeleteOrRestoreRow;
    TCVAdvStringGridNotifyEvent On_EditLine;
    TCVAdvStringGridSaveWithStringEvent On_EditSetColumn;
    TCVAdvStringGridNotifyEvent On_EscapePressed;
    TCVAdvStringGridNotifyEvent On_FindDuplicates;
    TCVAdvStringGridSelectionEvent On_FindFiles;
    TCVAdvStringGridNotifyEvent On_FindUnusual;
    TCVAdvStringGridNotifyEvent On_FollowCollocates;
    TCVAdvStringGridNotifyEvent On_FreezeColumns;
    TCVAdvStringGridGetFilenameEvent On_GetFilename;
    TCVAdvStringGridGetKeyPressMode On_GetKeypressMode;
    TCVAdvStringGridGetPrinterInfoEvent On_GetPrinterInfo;
    TCVAdvStringGridSetPrinterInfoEvent On_SetPrinterInfo;
    TCVAdvStringGridGetSaveAsCharactersEvent On_GetSaveAsCharacters;
    TCVAdvStringGridNotifyEvent On_GetStarted;
    TCVAdvStringGridTXTStringEvent On_GetViewerTXTString;
    TCVAdvStringGridGridHeadersChangedEvent On_GridHeadersChanged;
    TCVAdvStringGridGrowOrShrinkEvent On_GrowOrShrink;
    TCVAdvStringGridNotifyEvent On_HighlightCollocate;
    TCVAdvStringBooleanFunctionEvent On_IsToolbarShowing;
    TCVAdvStringGridNotifyEvent On_JoinClusters;
    TCVAdvStringGridJoinOrUnjoinRowEvent On_JoinOrUnjoin;
    TCVAdvStringGridNotifyEvent On_Layout;
    TCVAdvStringGridNotifyEvent On_Lemmas;
    TCVAdvStringGridNotifyEvent On_LoadAKeyWordList;
    TCVAdvStringGridDoOrUndoEvent On_MarkOrUnmark;
    TCVAdvStringGridTagEvent On_Match;
    TCVAdvStringGridNotifyEvent On_MergeWith;
    TCVAdvStringGridTagEvent On_ModifySourceTexts;
    TCVAdvStringGridTryNewColumnEvent On_NewColumnToTry;
    TCVAdvStringGridNewColumnEvent On_NewColumnCreateOrDelete;
    TCVAdvStringGridNewFileEvent On_NewFile;
    TCVAdvStringGridNotifyDaddyEvent On_NotifyDadReFormColour;
    TCVAdvStringBooleanFunctionEvent On_OKtoSaveCustomisedHeadings;
    TCVAdvStringGridNotifyEvent On_Patterns;
    TCVAdvStringGridNotifyEvent On_PlayMedia;
    TCVAdvStringGridNotifyEvent On_Plot;
    TCVAdvStringGridNotifyEvent On_PlotDisplayChange;
    TCVAdvStringBooleanKeyFunctionEvent On_TypedKeyPreFiltered;
    TCVAdvStringGridNotifyEvent On_RandomReduce;
    TCVAdvStringGridNotifyEvent On_RecomputeTokens;
    TCVAdvStringGridNotifyEvent On_Redo;
    TCVAdvStringGridNotifyEvent On_Refresh;
    TCVAdvStringGridRequestSaveasEvent On_RequestSaveAs;
    TCVAdvStringGridNotifyEvent On_ReverseDelete;
    TCVAdvStringGridSaveDlgEvent On_Save;
    TCVAdvStringGridSaveDlgEvent On_SaveDlg;
    TCVAdvStringGridNotifyEvent On_SaveLemmasAsLemmaFile;
    TCVAdvStringGridSaveToClipboardEvent On_SaveToClipboard;
    TCVAdvStringGridSaveWithFilenameEvent On_SaveWithFilename;
    TCVAdvStringGridColRowAndTagEvent On_SearchTextOrFindGeneral;
    TCVAdvStringGridNotifyEvent On_SearchAndReplace;
    TCVAdvStringGridNotifyEvent On_SearchAndReplaceFilenames;
    TCVAdvStringGridSetKeyPressMode On_SetKeypressMode;
    TCVAdvStringGridNotifyEvent On_ShowFilenames;
    TCVAdvStringGridTagEvent On_ShowGridColumnData;
    TCVAdvStringGridPosOrNegEvent On_ShowOrHideToolbar;
    TCVAdvStringGridColAndRowEvent On_ShowSameFilenameTextFiles;
    TCVAdvStringGridSortEvent On_Sort;
    TCVAdvStringGridColandRowBoolEvent On_SourceFileNeededAndAvailable;
    TCVAdvStringGridSourceFileReReadEvent On_SourceFileReRead;
    TCVAdvStringGridSelectionEvent On_SourceTexts;
    TCVAdvStringGridNotifyEvent On_SpeakACell;
    TCVAdvStringGridNotifyEvent On_Statistics;
    TCVAdvStringGridStatusBarMessageEvent On_StatusbarMessage;
    TCVAdvStringGridStatusBarProgressEvent On_StatusbarPercent;
    TCVAdvStringGridNotifyEvent On_StyleChanged;
    TCVAdvStringGridNotifyEvent On_SummaryStats;
    TCVAdvStringGridNotifyEvent On_ToggleShowRawNumbers;
    TCVAdvStringGridColandRowBoolEvent On_TryStartingNewEdit;
    TCVAdvStringGridTypedinKeyEvent On_TypedInKey;
    TCVAdvStringGridNotifyEvent On_Undo;
    TCVAdvStringGridNotifyEvent On_Zap;

    std::unique_ptr<TFixedLangDetailsList> Alternate_languages;
    std::u16string Filename;
    // WordHandlingColourDetails and RulerPlotWordCloudFeatures are the
    // fields of TCVGridInterface.
    bool data_didnt_fit = false;
    bool ignore_whether_data_fits = false;
    bool Uniform_plot = false;
    bool tweaking_data = false;
    bool _SpecialColourOrFontWanted = false;
    TCVBaseDataClass* CurrentCVList = nullptr;  // the bound list; not owned
    int32_t _MinimumColumn1Width = 0;
    int32_t drag_row = 0, drag_col = 0;
    TTimeLineDataRec OverallTimeLineData{};
    TCVClipboardSettings clipboard_settings{};
    // ---- commands, keys, clipboard and positions ----

    // The menu-command message: WParam is kGridCommandBase + a menu tag; the
    // grid runs tags 0..kLastGridCommandTag.
    static constexpr UINT WM_GRIDCOMMAND = WM_USER + 5000;
    static constexpr int32_t kGridCommandBase = 5000;
    static constexpr int32_t kLastGridCommandTag = 210;
    // Context help, posted to the application's main form: WParam the help
    // context, LParam the grid.
    static constexpr UINT WM_GRIDHELP = 1168;

    // The grid's window handle, made on first use: WM_GRIDCOMMAND sent to it
    // reaches ExecuteGridMenuCommand.
    HWND Handle();
    // Sets the result to 0 and runs the command of the message's tag. A
    // command arriving while another runs is dropped; an error from a host
    // event passes to the caller and leaves the grid ready for the next one.
    void ExecuteGridMenuCommand(TMessage& Message);
    // The same for a tag, as a direct call.
    void ExecuteCommand(int32_t tag);
    // The grid's own key-down event.
    void GridKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    // A key that stands for typing.
    void HandleTypedKey(uint16_t Key);
    // Starts an edit of the current cell in the type-in combo (a
    // TCustomComboBox); false when there is none or the host refuses.
    bool StartTypeInEdit(uint16_t Key);
    // The "New column" command: the column-layout form on its compute page,
    // shown modally with its layout page disabled.
    void ShowNewColumnPage();
    // Creates the shared column-layout form when there is none and binds it
    // to this grid: grid_headers read afresh from the list, the list type,
    // the print units and the heading events. Returns true.
    bool PrepareColumnsForm();

    // Copies the selection as text and as a picture, as clipboard_settings
    // say. Nothing without a bound list.
    void SaveToClipboard();
    // Begins (true) or ends (false) a copy; nothing without a bound list. A
    // failure while the cells are drawn ends the copy (screen output, list
    // flags cleared, nothing put on the clipboard) and passes on.
    void StartOrStopClipboard(bool Start);
    // Speaks a text (not an empty one), or the displayed text of a cell.
    void SpeakALine(const std::u16string& Text, TSpVoice& Voice);
    void SpeakALine(int32_t ACol, int32_t ARow, TSpVoice& Voice);
    // Asks SelectCell for the cell when it is valid.
    void SelectACell(int32_t ACol, int32_t ARow);
    // The grid base's answer (and its select-cell event), then the cell on
    // the status bar.
    bool SelectCell(int32_t ACol, int32_t ARow) override;
    bool IsValidCell(int32_t ACol, int32_t ARow) const;
    // A valid cell below the heading and column-totals rows of a bound list.
    bool IsDataCell(int32_t ACol, int32_t ARow) const;
    // The current row as a list row: 0 for the first data row, negative on
    // the heading and totals rows.
    int32_t RowToCVBaseListRow() const;
    // The current cell, scroll position, widths and (when rows may differ)
    // heights, and back; a restore with cells no longer valid does nothing.
    void SaveCurrentPositions();
    void RestoreCurrentPositions();
    // Reports the first data cell on the status bar and focuses the grid; the
    // current cell stays.
    void ShowTotalEntriesandSetRowAndColTo1();

    // The grid base's select-cell event: may refuse the cell.
    std::function<void(TObject* Sender, int32_t ACol, int32_t ARow, bool& CanSelect)> OnSelectCell;

private:
    // The host's answers where the host left them unassigned.
    bool TypedKeyPreFiltered(uint16_t Key);
    TKeyPressMode KeypressMode();
    void SetKeypressMode(TKeyPressMode Mode);
    bool ToolbarShowing();
    void RunCommand(int32_t tag);
    void EndClipboardDrawing();

    struct TWindowRegistration {
        HWND handle = 0;
        ~TWindowRegistration();
    } fWindow;
    std::unique_ptr<TCanvasMetrics> fClipboardMetrics;
    std::unique_ptr<TCanvas> fClipboardCanvas;  // WmfCanvas during a copy

public:

    // ---- computed columns ----

    // The column-layout form asks for a computed column (its formula the
    // form's calculator box) or a set column to be made or removed; the
    // owner decides through On_NewColumnToTry and On_NewColumnCreateOrDelete.
    // Nothing unless the form is bound to this grid and both events are set.
    void HandleComputeNewColumn(TCVColumnType ANewColType, TDeleteOrKeep keeping, int32_t ATrueColumn);
};

}  // namespace cv
