// The results grid on paper: rows into pages, the print dialog, the print
// job, and one page drawn for the printer or the preview.
#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>

#include "grid/CVAdvStringGrid.h"
#include "grid/CellText.h"
#include "grid/PageLayout.h"
#include "platform/vcl/Printers.h"
#include "runtime/identity/GeneralRuntime2Const.h"
#include "runtime/identity/ResStrings.h"
#include "runtime/identity/logging_utilities.h"
#include "runtime/identity/myKpSmall.h"
#include "suite/runtimepack2/Corv_error_dlgs_1.h"

namespace cv {

namespace {

namespace R2 = GeneralRuntime2Const;

// The colour of the mark drawn only in the preview, on each row whose columns are cut off at the
// right edge of the printable area.
constexpr TColor kColumnCutColour = static_cast<TColor>(0x800080);  // purple

// Back to screen output however the job or drawing ends.
class TOutputModeScope {
public:
    TOutputModeScope(TCVAdvStringGrid& grid, TCVoutput mode) : grid_(grid) { grid_.SetOutputMode(mode); }
    ~TOutputModeScope() {
        grid_.SetOutputMode(pra_screen);
        grid_.Refresh();
    }
    // Copying is deleted so that exactly one object resets the output mode and refreshes the grid.
    TOutputModeScope(const TOutputModeScope&) = delete;
    TOutputModeScope& operator=(const TOutputModeScope&) = delete;

private:
    TCVAdvStringGrid& grid_;
};

// A job that failed is aborted, logged and reported, never taken for printed.
void ReportFailedPrintJob(TPrinter& printer, HWND owner, const std::u16string& why) {
    // The job is aborted before the message box opens, so no open document is left waiting while
    // the user reads the error.
    printer.Abort();
    const std::u16string text = u"Printing failed: " + why;
    // The failure is logged only when logging is on; the message box is shown either way.
    if (keeping_log) AddToLogFile(text);
    MessageBox(owner, text, u"Print", MB_OK | MB_ICONERROR);
}

// Reads a fixed-size character field up to its first null, or the whole field when it has none; a
// header field holding "Page" and then nulls gives "Page".
std::u16string TextOf(const char16_t* field, size_t size) {
    return std::u16string(field, std::find(field, field + size, u'\0'));
}

}  // namespace

// Millimetres are turned into preview pixels as mm times mm_to_inch times the screen pixels per
// inch, rounded to the nearest whole pixel.
int32_t TCVAdvStringGrid::MMToScreenPixels(int32_t mm) const {
    return static_cast<int32_t>(
        std::nearbyint(static_cast<double>(mm) * mm_to_inch * fPrintInfo.ScreenPixelsPerPolegada));
}

// The host's callback, when set, replaces the whole record. If the printable height, the
// print-to-screen ratio or the screen resolution is then not positive, default margins for the
// record's units are applied, so that pagination and the millimetre-to-pixel conversion work from
// positive sizes.
void TCVAdvStringGrid::FetchPrintInfo() {
    if (On_GetPrinterInfo) fPrintInfo = On_GetPrinterInfo(this);
    if (fPrintInfo.PrinterPrint_to_height <= 0 || fPrintInfo.PrintToScreenRatio <= 0 ||
        fPrintInfo.ScreenPixelsPerPolegada <= 0) {
        const float m = DefaultMarginForUnits(fPrintInfo.units);
        SetPrinterSizesToMargins(m, m, m, m, fPrintInfo.units, fPrintInfo);
    }
}

// The space each page keeps back, in printer heights of row 0: one row for the footer and two for
// the header, since DrawHeaderOrFooter moves Y down by twice the text height. With row 0 at 50 and
// both wanted, 150.
int64_t TCVAdvStringGrid::PageReservation() const {
    const int64_t h0 = OutputRowHeight(pra_printer, 0);
    return (fPrintInfo.FooterWanted ? h0 : 0) + (fPrintInfo.HeaderWanted ? 2 * h0 : 0);
}

// Each row is measured at its printer height. PaginateRows returns the start row of each page plus
// a closing entry, so starts {0, 40, 80, 95} make three pages. The selection's top and bottom and
// the cursor row are then mapped to pages.
void TCVAdvStringGrid::ComputePrintPages() {
    page_starts_at_line->Clear();
    print_choice = TCVPrintChoice{};
    print_choice.Selection = Selection();
    print_total_pages = 0;

    std::vector<int32_t> heights(static_cast<size_t>(RowCount()));
    for (int32_t r = 0; r < RowCount(); ++r) {
        MyYieldProcess();
        heights[static_cast<size_t>(r)] = OutputRowHeight(pra_printer, r);
    }
    const std::vector<int32_t> starts =
        PaginateRows(heights, 0, fPrintInfo.PrinterPrint_to_height, PageReservation());
    for (int32_t s : starts) page_starts_at_line->AddOne(s);
    // The closing entry marks where the last page ends, so it is not a page of its own.
    print_total_pages = static_cast<int32_t>(starts.size()) - 1;

    print_choice.first_page = std::max(0, PageOfRow(starts, print_choice.Selection.Top));
    print_choice.last_page = std::max(0, PageOfRow(starts, print_choice.Selection.Bottom));
    // With no pages the upper bound becomes max(0, -1) = 0, which keeps the clamp's low bound no
    // greater than its high bound.
    current_page = std::clamp(PageOfRow(starts, Row()), 0, std::max(0, print_total_pages - 1));
    print_choice.desired_start_page = print_choice.desired_end_page = current_page;
}

// Top is clamped into the grid, and bottom is kept at no less than top - 1, so the height list
// never has a negative size. A selection of rows 5 to 12 gives eight heights, and its page starts
// are grid rows that begin at 5.
void TCVAdvStringGrid::ComputeSelectionPages() {
    const int32_t top = std::clamp(print_choice.Selection.Top, 0, RowCount());
    const int32_t bottom = std::clamp(print_choice.Selection.Bottom, top - 1, RowCount() - 1);
    std::vector<int32_t> heights(static_cast<size_t>(bottom - top + 1));
    for (int32_t r = top; r <= bottom; ++r) {
        MyYieldProcess();
        heights[static_cast<size_t>(r - top)] = OutputRowHeight(pra_printer, r);
    }
    selection_page_starts = PaginateRows(heights, top, fPrintInfo.PrinterPrint_to_height, PageReservation());
}

// The page count is passed as a double for Format. From 11 pages up, the title uses the warning
// text.
void TCVAdvStringGrid::PrintDialogShow(TPrintDialog& Dialog) const {
    const double pages = print_total_pages;
    Dialog.title = print_total_pages < 11 ? Format(LoadResString(R2::CVAllPagesEqualsNPagesToPrint), {pages})
                                          : Format(LoadResString(R2::CVBewareAllPagesEqualsNPagesToPrint), {pages});
}

void TCVAdvStringGrid::RequestPrintPreview() {
    if (PrintPreviewRequest)
        PrintPreviewRequest();
    else
        PrintPreview();
}

// Returns true only when the job reaches EndDoc with no exception. Every refusal, cancel, empty
// selection or failure returns false.
bool TCVAdvStringGrid::PrintGrid() {
    const HWND owner = OwnerForm ? OwnerForm->Handle() : 0;
    TPrinter* printer = Printer();
    if (printer == nullptr) {
        MessageBox(owner, LoadResString(R2::CVNoPrinterInstalled), u"Print", MB_OK | MB_ICONWARNING);
        return false;
    }
    // The print info is fetched again only when no printer name or no printable height is held;
    // otherwise the earlier values are kept.
    if (fPrintInfo.PrinterName[0] == u'\0' || fPrintInfo.PrinterPrint_to_height <= 0) FetchPrintInfo();
    ComputePrintPages();

    TPrintDialog dialog;
    dialog.range = prPageNums;
    dialog.allow_page_nums = true;
    dialog.allow_selection = true;
    // The dialog counts pages from 1 and the grid counts from 0, so current page 0 shows as page
    // 1.
    dialog.from_page = dialog.to_page = current_page + 1;
    dialog.min_page = 1;
    dialog.max_page = print_total_pages;
    PrintDialogShow(dialog);
    bool selection_only = false;
    // Pages were computed for the printer object read before the dialog. If the active printer
    // object is now a different one, the preview is requested instead and nothing is printed.
    bool ok = PrintDialog(owner, dialog) && Printer() == printer;
    if (Printer() != printer) {
        RequestPrintPreview();
        return false;
    }
    if (ok) {
        print_choice.Selection.Left = 0;
        print_choice.Selection.Right = ColCount() - 1;
        switch (dialog.range) {
            case prAllPages:
                print_choice.desired_start_page = 0;
                print_choice.desired_end_page = print_total_pages - 1;
                // More than ten pages must be confirmed; a refusal leaves ok false.
                if (print_total_pages > 10)
                    ok = AreYouSureYouWantTo(owner,
                                             Format(LoadResString(R2::CVPrintNPages), {double(print_total_pages)}), 0);
                break;
            case prSelection:
                selection_only = true;
                break;
            case prPageNums:
                // The dialog's numbers are made zero-based and kept within range, and the end is
                // never before the start. With 5 pages, a range of 0 to 99 becomes pages 0 to 4.
                print_choice.desired_start_page = std::clamp(dialog.from_page - 1, 0, print_total_pages - 1);
                print_choice.desired_end_page =
                    std::clamp(dialog.to_page - 1, print_choice.desired_start_page, print_total_pages - 1);
                break;
        }
    }
    if (!ok) return false;

    // The selection prints as pages of its own, all of them.
    if (selection_only) {
        print_choice.Selection = Selection();
        ComputeSelectionPages();
        print_choice.desired_start_page = 0;
        // The selection's page starts also end with a closing entry, so the last page is the
        // list's size minus 2. An empty selection gives a negative number, and nothing prints.
        print_choice.desired_end_page = static_cast<int32_t>(selection_page_starts.size()) - 2;
        if (print_choice.desired_end_page < 0) return false;
    }
    printer = Printer();
    TOutputModeScope output(*this, pra_printer);
    try {
        printer->BeginDoc();
        RestoreCanvasSettings(printer->Canvas(), GetCanvasSettings(printer->Canvas()));
        // Every page is visited from 0. In printer mode, pages before the wanted start only move Y
        // on. They draw nothing and start no new sheet.
        for (int32_t p = 0; p <= print_choice.desired_end_page; ++p) PrintAPage(printer->Canvas(), p, selection_only);
        printer->EndDoc();
    } catch (const std::exception& e) {
        // The message comes from the framework's Exception when the error is one, and otherwise
        // from what() read as UTF-8.
        const auto* ex = dynamic_cast<const Exception*>(&e);
        ReportFailedPrintJob(*printer, owner, ex ? ex->Message() : UTF8ToString(e.what()));
        return false;
    } catch (...) {
        ReportFailedPrintJob(*printer, owner, u"unknown error");
        return false;
    }
    return true;
}

// The page-start list in use ends with a closing entry, so the valid pages are 0 to entries - 2.
// Any other page, or having no result list, draws nothing.
void TCVAdvStringGrid::PrintAPage(TCanvas& Canvas, int32_t Page, bool SelectionOnly) {
    const auto entries =
        SelectionOnly ? static_cast<int32_t>(selection_page_starts.size()) : page_starts_at_line->Count();
    if (Page < 0 || Page >= entries - 1 || CurrentCVList == nullptr) return;
    const auto start_of = [&](int32_t p) {
        return SelectionOnly ? selection_page_starts[static_cast<size_t>(p)] : page_starts_at_line->GetAValue(p);
    };
    const int32_t total_pages = entries - 1;
    grid_headers = GetGridHeaders(this, ListType, CurrentCVList);

    int32_t Y = 0;
    // Y begins at the top of the printable area, in printer units on paper and in pixels converted
    // from millimetres in the preview. On screen it begins at 0.
    if (fOutputMode == pra_printer) Y = fPrintInfo.print_to_area.Top;
    else if (fOutputMode == pra_print_preview) Y = MMToScreenPixels(fPrintInfo.print_to_area_MM.Top);

    const std::u16string header = TextOf(fPrintInfo.Header, std::size(fPrintInfo.Header));
    // In the preview every page draws its header; on paper, only pages from the wanted start do.
    const bool drawn_page = fOutputMode != pra_printer || Page >= print_choice.desired_start_page;
    if (fPrintInfo.HeaderWanted && !header.empty() && drawn_page)
        DrawHeaderOrFooter(Canvas, header, true, total_pages, Page + 1, Y);

    const int32_t first = start_of(Page);
    const int32_t last = start_of(Page + 1) - 1;
    for (int32_t row = first; row <= last; ++row) {
        MyYieldProcess();
        // Selection pages are always drawn in printer units. Skipped pages add their row heights
        // to Y without drawing.
        if (Page >= print_choice.desired_start_page || SelectionOnly)
            PrintARow(Canvas, SelectionOnly ? pra_printer : fOutputMode, Y, print_choice.Selection.Right,
                      print_choice.Selection.Left, row);
        else
            Y += OutputRowHeight(fOutputMode, row);
    }
    // A skipped page on paper ends here, with no footer and no NewPage, so it takes no sheet.
    if (Page < print_choice.desired_start_page && fOutputMode != pra_print_preview) return;

    const std::u16string footer = TextOf(fPrintInfo.Footer, std::size(fPrintInfo.Footer));
    if (fPrintInfo.FooterWanted && !footer.empty()) DrawHeaderOrFooter(Canvas, footer, false, total_pages, Page + 1, Y);
    // A new sheet starts after each printed page except the last one wanted, so the job never ends
    // with a blank sheet.
    if (fOutputMode == pra_printer && Page != print_choice.desired_end_page) {
        if (TPrinter* printer = Printer()) printer->NewPage();
    }
}

// Y moves past the row before any drawing. LastCol is a reference; callers pass
// print_choice.Selection.Right, so a cut made here stays for every later row and page.
void TCVAdvStringGrid::PrintARow(TCanvas& Canvas, TCVoutput Mode, int32_t& Y, int32_t& LastCol, int32_t FirstCol,
                                 int32_t Row) {
    const int32_t top = Y;
    const int32_t row_height = OutputRowHeight(Mode, Row);
    Y += row_height;
    int32_t x = 0;
    // On screen there is no right limit, so no column is cut.
    int32_t right_limit = INT_MAX;
    if (Mode == pra_printer) {
        x = fPrintInfo.print_to_area.Left;
        right_limit = fPrintInfo.print_to_area.Right;
    } else if (Mode == pra_print_preview) {
        x = MMToScreenPixels(fPrintInfo.print_to_area_MM.Left);
        right_limit = MMToScreenPixels(fPrintInfo.print_to_area_MM.Right);
    }

    // The column buffers reach at least LastCol + 1. For statistics grids the right bound is taken
    // from the row count, so it can lie beyond ColCount.
    const int32_t columns = std::max(ColCount(), LastCol + 1);
    // The width and visibility buffers are members that are resized and reused for each row.
    std::vector<int32_t>& widths = print_col_widths;
    std::vector<uint8_t>& visible = print_col_visible;
    widths.resize(static_cast<size_t>(columns));
    visible.resize(static_cast<size_t>(columns));
    for (int32_t col = 0; col < columns; ++col) {
        // Each width includes one grid line and is scaled only for the printer. A column with no
        // heading, or with a hidden heading, is marked not visible.
        const int32_t w = ColWidths(col) + GridLineWidth;
        widths[static_cast<size_t>(col)] = Mode == pra_printer ? ScaleToPrinter(w) : w;
        visible[static_cast<size_t>(col)] =
            col < static_cast<int32_t>(grid_headers.size()) && grid_headers[static_cast<size_t>(col)].heading_visible;
    }
    // fit.placed holds the columns drawn between FirstCol and LastCol, with their left and right
    // edges from x. fit.cut reports that the right limit was reached.
    const TColumnFit fit = FitColumns(widths, visible, FirstCol, LastCol, x, right_limit);

    for (const TPlacedColumn& placed : fit.placed) {
        MyYieldProcess();
        const TRect rect{placed.left, top, placed.right, top + row_height};
        RestoreCanvasSettings(Canvas, GetCellCanvasSettings(placed.col, Row));
        DrawACell(Canvas, rect, placed.col, Row, false);
        // Heading rows get no grid lines and do not count as content.
        if (IsHeadingRow(Row)) continue;
        // A cell drawn beyond column 0 marks the page as having content; PreviewCaption reads this
        // flag.
        if (placed.col > 0) fprint_preview_row_col_done = true;
        // Lines as wide on paper as on the screen, inside the cell.
        const int32_t line_width = std::max(1, Mode == pra_printer ? ScaleToPrinter(GridLineWidth) : GridLineWidth);
        // The inset is half the line width, rounded up: a 5-pixel line is moved in by 3.
        const int32_t inset = (line_width + 1) / 2;
        Canvas.Pen().Color = GridLineColor;
        Canvas.Pen().Width = line_width;
        if (Options & goVertLine) {
            Canvas.MoveTo(rect.Right - inset, rect.Top - inset);
            Canvas.LineTo(rect.Right - inset, rect.Bottom);
        }
        if (Options & goHorzLine) {
            Canvas.MoveTo(rect.Left, rect.Bottom - inset);
            Canvas.LineTo(rect.Right, rect.Bottom - inset);
        }
        // The pen goes back to width 1 before the cut mark and any later drawing.
        Canvas.Pen().Width = 1;
    }
    if (fit.cut) {
        if (Mode == pra_print_preview) {
            // When the cut came at column 1, the mark goes just left of fit.cut_right; otherwise
            // it goes at the right edge of the printable area.
            const int32_t line_x = fit.cut_col == 1 ? fit.cut_right - 1 : right_limit;
            Canvas.Pen().Color = kColumnCutColour;
            Canvas.MoveTo(line_x, top);
            Canvas.LineTo(line_x, top + row_height);
        }
        LastCol = fit.last_col;
    }
}

// The header is written left-aligned at Y. The footer is written right-aligned against the bottom
// of the printable area. On screen nothing is drawn, but Y still moves down by twice the text
// height.
void TCVAdvStringGrid::DrawHeaderOrFooter(TCanvas& Canvas, const std::u16string& Text, bool IsHeader,
                                          int32_t TotalPages, int32_t PageNumber, int32_t& Y) {
    if (IsHeader) {
        // The header takes the host's canvas settings when a canvas is given, and otherwise those
        // of cell (1,1), then is forced to bold black.
        RestoreCanvasSettings(Canvas, GridCanvas ? GetCanvasSettings(*GridCanvas) : GetCellCanvasSettings(1, 1));
        Canvas.Font().SetColor(clBlack);
        Canvas.Font().SetStyle(TFontStyles{fsBold});
    } else {
        RestoreCanvasSettings(Canvas, GetFixedCellSettings());
        Canvas.Font().SetStyle(TFontStyles{});
    }
    const std::u16string text = cv::PageHeaderFooterText(Text, PageNumber, TotalPages);
    const TSize size = Canvas.TextExtent(text);
    int32_t left = 0, right = 0, bottom = 0;
    if (fOutputMode == pra_printer) {
        left = fPrintInfo.print_to_area.Left;
        right = fPrintInfo.print_to_area.Right;
        bottom = fPrintInfo.print_to_area.Bottom;
    } else if (fOutputMode == pra_print_preview) {
        left = MMToScreenPixels(fPrintInfo.print_to_area_MM.Left);
        right = MMToScreenPixels(fPrintInfo.print_to_area_MM.Right);
        bottom = MMToScreenPixels(fPrintInfo.print_to_area_MM.Bottom);
    }
    if (fOutputMode == pra_printer || fOutputMode == pra_print_preview) {
        if (IsHeader) Canvas.ExtTextOut(left, Y, 0, nullptr, text);
        else Canvas.ExtTextOut(right - size.cx, bottom - size.cy, 0, nullptr, text);
    }
    Y += 2 * size.cy;
}

// The rows are paginated again on every preview, so that row heights or column widths changed
// since the last preview are used. The content flag is cleared first, so the caption reflects this
// page alone.
void TCVAdvStringGrid::DrawPreviewPage(TCanvas& Canvas) {
    fprint_preview_row_col_done = false;
    ComputePrintPages();
    print_choice.Selection.Left = 0;
    print_choice.Selection.Right = GridKind == grid_statistics ? RowCount() - 1 : ColCount() - 1;
    PrintAPage(Canvas, current_page, false);
}

std::u16string TCVAdvStringGrid::PreviewCaption(const std::u16string& printer_and_orientation) const {
    return fprint_preview_row_col_done ? printer_and_orientation : LoadResString(R2::CVEmptyPrintPreview);
}

}  // namespace cv
