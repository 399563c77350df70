// Printing the results grid: page ranges, the print dialog and its page-count
// question, another printer chosen, columns that do not fit, hidden headings,
// grid lines, a selection spanning pages and failed jobs, on a printer that
// records every sheet.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "corpus/results/GridHeadingsU.h"
#include "corpus/results/work_CV_base.h"
#include "corpus/results/work_CV_base_entry.h"
#include "grid/CVAdvStringGrid.h"
#include "platform/vcl/Printers.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/PdfPrinter.h"
#include "platform/win/Prompts.h"
#include "runtime/identity/myKpSmall.h"
#include "suite/tokenpool/TOKENPOOL7_colours.h"
#include "tests/grid/brown_word_list.h"
#include "tests/grid/pdf_print_record.h"
#include "tests/wordlists/word_list_holder_support.h"

namespace cv {
namespace {

// Bind gives every row a height of kRowPixels - 1 and Record sizes a page in whole multiples of
// kRowPixels, so a page of 10 rows under a two-row header is 40 + 200 = 240 dots tall.
constexpr int32_t kRowPixels = 20;  // row height 19 plus the grid line
// The pen colour of the preview's marker line for a first column that is too wide; the tests look
// for it among the drawn lines.
constexpr TColor kPurple = static_cast<TColor>(0x800080);

// Rows "r<row>c<col>" made on demand; headings of the given widths.
class TPrintList : public TCVBaseDataClass {
public:
    // One heading per flag, named "H" and its index, 50 pixels wide at 96 dpi, with original
    // column i; it is hidden where its flag is false.
    explicit TPrintList(const std::vector<bool>& visible)
        : TCVBaseDataClass(nullptr, EntriesClassOf<TCVBaseListObject>, grid_alph_order, lt_word_list, true, 1252,
                           0x0409, 1) {
        for (size_t i = 0; i < visible.size(); ++i) {
            TGrid_head32 h;
            h.heading = u"H" + std::u16string(1, static_cast<char16_t>(u'0' + i));
            h.heading_visible = visible[i];
            h.pixel_width96 = 50;
            h.original_column = static_cast<int16_t>(i);
            GridHeadings()->AddOne(h);
        }
    }
    // Bind sets fCount without adding any entries, so the count is cleared before the base class's
    // teardown runs.
    void BeforeDestruction() override {
        fCount = 0;  // the rows were never made
        TCVBaseDataClass::BeforeDestruction();
    }
    // Each cell's text names its grid row and column, so row 20, column 0 gives "r20c0". The tests
    // read these texts back to see which cell reached which sheet. The row is taken by reference
    // but left as it is.
    void DrawgridDataRec(int32_t col, int32_t& row, drawgrid_data_rec& rec, grid_alternatives) override {
        rec.TrueColumn = col;
        rec.DataOK = true;
        rec.data_type = ddt_string;
        rec.base_str = UTF8ToString("r" + std::to_string(row) + "c" + std::to_string(col));
    }
};

// Every sheet's drawing operations; NewPage starts the next sheet.
class TRecordingPrinter : public TPrinter {
public:
    // Every drawing operation on this printer's canvas goes through painter_ into sheets.
    TRecordingPrinter() : TPrinter(metrics_) { Canvas().SetPainter(&painter_); }
    // A new job throws away the sheets of any earlier job and starts with one empty sheet. The
    // docs counter tells how many jobs were begun.
    void BeginDoc() override {
        ++docs;
        sheets.assign(1, {});
    }
    // With fail_at_new_page set, the throw comes before a sheet is added; this is the tests' way
    // of making a job fail half way.
    void NewPage() override {
        if (fail_at_new_page) throw Exception(u"paper jam");
        sheets.emplace_back();
    }
    void EndDoc() override { ++ended; }
    void Abort() override { ++aborted; }
    // The page is 1200 by 1800 dots, while Record limits the grid's print area to x = 100 to 1100.
    int32_t PageWidth() const override { return 1200; }
    int32_t PageHeight() const override { return 1800; }
    // TextRect draws nothing, so only text written with TextOut is recorded.
    void TextRect(const TRect&, int32_t, int32_t, std::u16string_view) override {}

    // The header and footer texts of a sheet (those with a page number).
    std::vector<std::u16string> Headers(size_t sheet) const {
        std::vector<std::u16string> out;
        for (const TCanvasOp& op : sheets.at(sheet))
            if (op.kind == cop_text_out && op.text.find(u" / ") != std::u16string::npos) out.push_back(op.text);
        return out;
    }
    // Each cell's text with the rectangle its background was filled in.
    struct Cell {
        std::u16string text;
        TRect rect;
    };
    // Each cell text is paired with the last filled rectangle before it on the sheet. A text with
    // no earlier fill gets a default TRect.
    std::vector<Cell> Cells(size_t sheet) const {
        std::vector<Cell> out;
        TRect filled;
        for (const TCanvasOp& op : sheets.at(sheet)) {
            if (op.kind == cop_fill_rect) filled = op.clip;
            if (op.kind == cop_text_out && op.text.find(u" / ") == std::u16string::npos)
                out.push_back({op.text, filled});
        }
        return out;
    }
    // Only line operations are kept, each with its pen state, for the grid-line and marker-colour
    // checks.
    std::vector<TCanvasOp> Lines(size_t sheet) const {
        std::vector<TCanvasOp> out;
        for (const TCanvasOp& op : sheets.at(sheet))
            if (op.kind == cop_line) out.push_back(op);
        return out;
    }

    // Holds one list of operations per sheet: BeginDoc resets it to a single sheet and NewPage
    // appends the next.
    std::vector<std::vector<TCanvasOp>> sheets;
    int docs = 0, ended = 0, aborted = 0;
    bool fail_at_new_page = false;

private:
    class Painter : public TCanvasPainter {
    public:
        explicit Painter(TRecordingPrinter& p) : printer_(p) {}
        // Operations drawn before any sheet exists still get recorded, because a first sheet is
        // opened for them.
        void Paint(const TCanvasOp& op) override {
            if (printer_.sheets.empty()) printer_.sheets.emplace_back();
            printer_.sheets.back().push_back(op);
        }

    private:
        TRecordingPrinter& printer_;
    };
    TFixedCanvasMetrics metrics_;
    Painter painter_{*this};
};

class GridPrint : public ::testing::Test {
protected:
    // The recording printer stands in as the global printer for each test, and TearDown puts the
    // previous one back so that no test leaks it.
    void SetUp() override { previous_ = SetPrinter(&printer); }
    void TearDown() override { SetPrinter(previous_); }

    // A grid of rows data rows plus the heading row, columns of the widths.
    void Bind(int32_t rows, const std::vector<int32_t>& widths, const std::vector<bool>& visible = {}) {
        list = CreateList<TPrintList>(visible.empty() ? std::vector<bool>(widths.size(), true) : visible);
        list->fCount = rows;
        grid = std::make_unique<TCVAdvStringGrid>();
        grid->MatchGridToListType(lt_word_list, grid_alph_order, list.get());
        grid->SetDefaultRowHeight(kRowPixels - 1);
        grid->ResetRowHeights();
        for (size_t c = 0; c < widths.size(); ++c) grid->SetColWidths(static_cast<int32_t>(c), widths[c] - 1);
        grid->SetRow(1);
    }
    // rows_per_page data rows on a page under a header of two heading rows;
    // one printer dot per screen pixel; the page from x = 100 to 1100.
    void Record(int32_t rows_per_page, bool header = true) {
        // The record starts zeroed. A non-empty printer name is given by its first character, and
        // a ratio of 1.0 maps one screen pixel to one dot.
        TCVPrinter_rec r{};
        r.PrinterName[0] = u'T';
        r.PrintToScreenRatio = 1.0f;
        r.ScreenPixelsPerPolegada = 96;
        r.HeaderWanted = header;
        // The header text is the page-number field, which prints as "n / total"; Headers picks
        // these texts out.
        SetHeader(u"<page number>", r);
        r.PrinterPrint_to_height = (header ? 2 * kRowPixels : 0) + rows_per_page * kRowPixels;
        r.print_to_area = TRect{100, 100, 1100, 100 + r.PrinterPrint_to_height};
        // The 10 mm left margin is what the preview test converts to its 38-pixel offset.
        r.print_to_area_MM = TRect{10, 10, 200, 287};
        grid->fPrintInfo = r;
    }

    TRecordingPrinter printer;
    TRecordingPrompts prompts;
    TCVListPtr<TPrintList> list;
    std::unique_ptr<TCVAdvStringGrid> grid;

private:
    TPrinter* previous_ = nullptr;
};

// Tells whether any cell drawn on a sheet has exactly this text.
bool HasCell(const std::vector<TRecordingPrinter::Cell>& cells, const std::u16string& text) {
    return std::any_of(cells.begin(), cells.end(), [&](const auto& c) { return c.text == text; });
}

TEST_F(GridPrint, PagesThreeToFourOfNineGiveTwoSheetsWithTheirHeaders) {
    // 90 rows at 10 a page gives 9 pages: grid rows 0–9 fall on page 1, 10–19 on page 2 and 20–29
    // on page 3.
    Bind(89, {40, 200, 200});  // 90 grid rows, 10 a page
    Record(10);
    // The dialog's answer: accepted, a page range from 3 to 4, and no other printer chosen.
    prompts.print_answers.push_back({true, prPageNums, 3, 4, nullptr});
    ASSERT_TRUE(grid->PrintGrid());
    EXPECT_EQ(grid->print_total_pages, 9);
    ASSERT_EQ(printer.docs, 1);
    EXPECT_EQ(printer.ended, 1);
    ASSERT_EQ(printer.sheets.size(), 2u);
    EXPECT_EQ(printer.Headers(0), std::vector<std::u16string>{u"3 / 9"});
    EXPECT_EQ(printer.Headers(1), std::vector<std::u16string>{u"4 / 9"});
    // page 3 begins with grid row 20, below the header
    const auto cells = printer.Cells(0);
    ASSERT_FALSE(cells.empty());
    EXPECT_EQ(cells.front().text, u"r20c0");
    // The first cell lies below y = 100, where the two header rows take the top of the page.
    EXPECT_GT(cells.front().rect.Top, 100);
    EXPECT_EQ(printer.Cells(1).front().text, u"r30c0");
    // the dialog offered the pages by number, the current page's
    ASSERT_EQ(prompts.print_dialogs.size(), 1u);
    EXPECT_EQ(prompts.print_dialogs[0].max_page, 9);
    EXPECT_EQ(prompts.print_dialogs[0].from_page, 1);
    EXPECT_EQ(prompts.print_dialogs[0].title, u"All pages =  9 pages");
    // Once the job is over, the grid is back in screen output mode.
    EXPECT_EQ(grid->OutputMode(), pra_screen);
}

TEST_F(GridPrint, MoreThanTenPagesAskUnderTheBewareTitle) {
    // Each case gives the page count, the answers to the page-count question, the dialog title
    // expected, whether the question is asked, and how many sheets come out.
    struct Case {
        int32_t pages;
        std::vector<int32_t> answers;
        const char16_t* title;
        bool asked;
        size_t sheets;
    };
    const Case cases[] = {
        {10, {}, u"All pages = 10 pages", false, 10},
        {11, {IDYES}, u"Beware: all pages = 11 pages!", true, 11},
        {11, {IDNO}, u"Beware: all pages = 11 pages!", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pages);
        // pages * 10 - 1 data rows plus the heading row fill exactly that many pages of 10.
        Bind(c.pages * 10 - 1, {40, 200});
        Record(10);
        // The printer and prompts are shared by every case in the loop, so their records are
        // cleared before each case.
        printer.sheets.clear();
        prompts.shown.clear();
        prompts.print_dialogs.clear();
        prompts.answers.assign(c.answers.begin(), c.answers.end());
        EXPECT_EQ(grid->PrintGrid(), c.sheets > 0);  // the non-interactive answer: all pages
        ASSERT_EQ(prompts.print_dialogs.size(), 1u);
        EXPECT_EQ(prompts.print_dialogs[0].title, c.title);
        EXPECT_EQ(prompts.shown.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            // The question shown must mention the 11 pages it is about.
            EXPECT_NE(prompts.shown[0].text.find(u"print 11 pages"), std::u16string::npos)
                << UTF8Encode(prompts.shown[0].text);
        }
        EXPECT_EQ(printer.sheets.size(), c.sheets);
    }
}

// Choosing another printer in the dialog makes it the global printer and asks for a preview
// instead of printing, so no job begins on either printer.
TEST_F(GridPrint, AnotherPrinterChosenGivesThePreviewAndNoOutput) {
    Bind(30, {40, 200});
    Record(10);
    TRecordingPrinter other;
    int previews = 0;
    grid->PrintPreviewRequest = [&] { ++previews; };
    prompts.print_answers.push_back({true, prAllPages, 1, 1, &other});
    EXPECT_FALSE(grid->PrintGrid());
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(printer.docs, 0);
    EXPECT_EQ(other.docs, 0);
    EXPECT_EQ(Printer(), &other);
}

// Either way nothing is printed. Only a missing printer shows a message; a cancelled dialog shows
// none.
TEST_F(GridPrint, ACancelledDialogOrNoPrinterPrintsNothing) {
    Bind(30, {40, 200});
    Record(10);
    prompts.print_answers.push_back({false, prAllPages, 1, 1, nullptr});
    EXPECT_FALSE(grid->PrintGrid());
    EXPECT_EQ(printer.docs, 0);
    // With no printer installed, PrintGrid returns false and shows exactly one message.
    SetPrinter(nullptr);
    EXPECT_FALSE(grid->PrintGrid());
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].text, u"no printer installed");
}

// When NewPage throws, the job is aborted rather than ended, the exception's text is shown, and
// screen mode is restored.
TEST_F(GridPrint, AFailedJobIsAbortedAndReported) {
    Bind(30, {40, 200});
    Record(10);
    printer.fail_at_new_page = true;
    EXPECT_FALSE(grid->PrintGrid());
    EXPECT_EQ(printer.aborted, 1);
    EXPECT_EQ(printer.ended, 0);
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_NE(prompts.shown[0].text.find(u"paper jam"), std::u16string::npos);
    EXPECT_EQ(grid->OutputMode(), pra_screen);
}

// With no printer-info handler, the grid fills its own fPrintInfo and prints.
TEST_F(GridPrint, WithoutPrinterInfoEventsTheGridKeepsItsOwnRecord) {
    Bind(30, {40, 200});
    ASSERT_FALSE(grid->On_GetPrinterInfo);
    EXPECT_TRUE(grid->PrintGrid());  // A4 and default margins
    EXPECT_GT(grid->fPrintInfo.PrinterPrint_to_height, 0);
    EXPECT_EQ(printer.sheets.size(), 1u);

    // A record with 1-inch margins returned by the host's handler takes the place of fPrintInfo,
    // as its name shows.
    TCVPrinter_rec host{};
    host.PrinterName[0] = u'H';
    SetPrinterSizesToMargins(1, 1, 1, 1, pmu_inches, host);
    grid->fPrintInfo = TCVPrinter_rec{};
    grid->On_GetPrinterInfo = [&](TCVAdvStringGrid*) { return host; };
    EXPECT_TRUE(grid->PrintGrid());
    EXPECT_EQ(grid->fPrintInfo.PrinterName[0], u'H');
}

TEST_F(GridPrint, AColumnCrossingTheMarginIsLeftOutForTheRestOfTheJob) {
    // 100 + 40 + 300 + 300 = 740; the third data column would end at 1140
    Bind(19, {40, 300, 300, 400, 50});
    // 20 grid rows at 10 a page give two sheets; r19c2 on the second shows that column 2 is still
    // printed there.
    Record(10);
    prompts.print_answers.push_back({true, prAllPages, 1, 1, nullptr});
    ASSERT_TRUE(grid->PrintGrid());
    ASSERT_EQ(printer.sheets.size(), 2u);
    for (size_t s = 0; s < 2; ++s)
        for (const auto& cell : printer.Cells(s)) {
            EXPECT_EQ(cell.text.find(u"c3"), std::u16string::npos) << UTF8Encode(cell.text);
            EXPECT_EQ(cell.text.find(u"c4"), std::u16string::npos) << UTF8Encode(cell.text);
        }
    EXPECT_TRUE(HasCell(printer.Cells(1), u"r19c2"));
    // The purple marker belongs only to the preview and must never be drawn on paper.
    EXPECT_EQ(grid->print_choice.Selection.Right, 3);
    // no purple line on paper
    for (const TCanvasOp& op : printer.Lines(0)) EXPECT_NE(op.state.pen.Color, kPurple);
}

// In the preview, a first data column wider than the page gets a purple line at its right-hand
// edge and a warning caption.
TEST_F(GridPrint, FirstColumnTooWideInThePreview) {
    struct Case {
        int32_t first_width;
        bool too_wide;
    };
    for (const Case c : {Case{2000, true}, Case{200, false}}) {
        SCOPED_TRACE(c.first_width);
        Bind(5, {40, c.first_width, 100});
        Record(10);
        // The preview is drawn onto its own recording canvas, and the mode is set back to screen
        // afterwards.
        grid->SetOutputMode(pra_print_preview);
        TFixedCanvasMetrics metrics;
        TRecordingPainter painter;
        TCanvas canvas(metrics, &painter);
        grid->DrawPreviewPage(canvas);
        grid->SetOutputMode(pra_screen);
        std::vector<TCanvasOp> purple;
        for (const TCanvasOp& op : painter.ops)
            if (op.kind == cop_line && op.state.pen.Color == kPurple) purple.push_back(op);
        // 10 mm * 96 / 25.4 ≈ 37.8, rounded to 38.
        const int32_t left = 38;  // 10 mm at 96 pixels an inch
        if (c.too_wide) {
            EXPECT_EQ(grid->PreviewCaption(u"T (portrait)"), u"*** Print preview: first column is too wide ***");
            ASSERT_FALSE(purple.empty());
            // For a 2000-pixel column, 38 + 40 + 2000 - 1 = 2077, the last pixel of the column.
            EXPECT_EQ(purple[0].points[0].X, left + 40 + c.first_width - 1);
        } else {
            EXPECT_EQ(grid->PreviewCaption(u"T (portrait)"), u"T (portrait)");
            EXPECT_TRUE(purple.empty());
        }
    }
}

// Column 2, 300 pixels wide, is hidden, so column 3 starts right after column 1: 100 + 40 + 200 =
// 340.
TEST_F(GridPrint, AHiddenHeadingTakesNoWidth) {
    Bind(3, {40, 200, 300, 100}, {true, true, false, true});
    Record(10);
    prompts.print_answers.push_back({true, prAllPages, 1, 1, nullptr});
    ASSERT_TRUE(grid->PrintGrid());
    for (const auto& cell : printer.Cells(0)) {
        EXPECT_EQ(cell.text.find(u"c2"), std::u16string::npos);
        if (cell.text == u"r1c3") {
            EXPECT_EQ(cell.rect.Left, 100 + 40 + 200);
        }
    }
    EXPECT_TRUE(HasCell(printer.Cells(0), u"r1c3"));
}

// Each case gives the grid options and the number of vertical and horizontal lines expected for
// each of the two data rows, hence the doubling below. No header is printed, so the heading row
// takes y = 100 to 119 and every line must lie below it.
TEST_F(GridPrint, GridLinesFollowTheOptionsAndSpareTheHeadingRow) {
    struct Case {
        TGridOptions options;
        size_t vertical, horizontal;  // per data row of 2 columns
    };
    const Case cases[] = {{goVertLine | goHorzLine, 2, 2}, {goVertLine, 2, 0}, {goHorzLine, 0, 2}, {0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        Bind(2, {40, 200});
        Record(10, false);
        grid->Options = c.options;
        printer.sheets.clear();
        prompts.print_answers.push_back({true, prAllPages, 1, 1, nullptr});
        ASSERT_TRUE(grid->PrintGrid());
        size_t vertical = 0, horizontal = 0;
        for (const TCanvasOp& op : printer.Lines(0)) {
            ASSERT_EQ(op.points.size(), 2u);
            EXPECT_GT(op.points[0].Y, 100 + kRowPixels - 2) << "a line in the heading row";
            (op.points[0].X == op.points[1].X ? vertical : horizontal)++;
        }
        EXPECT_EQ(vertical, 2 * c.vertical);
        EXPECT_EQ(horizontal, 2 * c.horizontal);
    }
}

// A grid line is as wide on paper as on the screen: the screen's width in
// printer dots, inside its cell.
TEST_F(GridPrint, GridLinesAreScaledToThePrintersDots) {
    // Ratio 6.25 gives 6-dot lines, while 0.625 still gives at least one dot.
    struct Case {
        float ratio;
        int32_t width;
    };
    for (const Case c : {Case{1.0f, 1}, Case{6.25f, 6}, Case{0.625f, 1}}) {
        SCOPED_TRACE(c.ratio);
        Bind(2, {40, 200});
        Record(10, false);
        TCVPrinter_rec& r = grid->fPrintInfo;
        r.PrintToScreenRatio = c.ratio;
        // The print area is scaled by the same ratio, so the page holds the same rows and columns:
        // a ratio of 6.25 gives 1500 dots of height and a right edge of 6350.
        r.PrinterPrint_to_height = static_cast<int32_t>(std::ceil(r.PrinterPrint_to_height * c.ratio));
        r.print_to_area.Right = 100 + static_cast<int32_t>(std::ceil(1000 * c.ratio));
        r.print_to_area.Bottom = 100 + r.PrinterPrint_to_height;
        printer.sheets.clear();
        prompts.print_answers.push_back({true, prAllPages, 1, 1, nullptr});
        ASSERT_TRUE(grid->PrintGrid());
        const auto lines = printer.Lines(0);
        ASSERT_FALSE(lines.empty());
        for (const TCanvasOp& op : lines) EXPECT_EQ(op.state.pen.Width, c.width);
        // the first column's right-hand line ends where its cell does
        const int32_t first_right = 100 + static_cast<int32_t>(std::lround(40 * c.ratio));
        const auto vertical = std::find_if(lines.begin(), lines.end(), [](const TCanvasOp& op) {
            return op.points[0].X == op.points[1].X;
        });
        ASSERT_NE(vertical, lines.end());
        EXPECT_EQ(vertical->points[0].X + (c.width + 1) / 2, first_right);
    }
}

// The selection covers rows 5–16 of column 1. Its 12 rows become two pages numbered 1 / 2 and 2 /
// 2, not grid pages 1 and 2, and on each sheet every row lies below the one before it.
TEST_F(GridPrint, ASelectionSpanningTwoPagesPrintsItsRowsAsPagesOfTheirOwn) {
    Bind(39, {40, 200});
    Record(10);
    grid->SetRow(15);
    grid->SetSelection(TGridRect{1, 5, 1, 16});  // 12 rows over grid pages 0 and 1
    prompts.print_answers.push_back({true, prSelection, 1, 1, nullptr});
    ASSERT_TRUE(grid->PrintGrid());
    ASSERT_EQ(printer.sheets.size(), 2u);
    EXPECT_EQ(printer.Headers(0), std::vector<std::u16string>{u"1 / 2"});
    EXPECT_EQ(printer.Headers(1), std::vector<std::u16string>{u"2 / 2"});
    std::vector<std::u16string> rows;
    for (size_t s = 0; s < 2; ++s) {
        int32_t last_top = -1;
        for (const auto& cell : printer.Cells(s)) {
            // Only column 1 is selected, so only its cells are counted.
            if (cell.text.find(u"c1") == std::u16string::npos) continue;
            EXPECT_GT(cell.rect.Top, last_top) << "rows drawn over each other";
            last_top = cell.rect.Top;
            rows.push_back(cell.text);
        }
    }
    ASSERT_EQ(rows.size(), 12u);
    EXPECT_EQ(rows.front(), u"r5c1");
    EXPECT_EQ(rows.back(), u"r16c1");
}


// ---- real files through the PDF printer ----

namespace fs = std::filesystem;

// The output folder is under CV_TEST_BINARY_DIR when that is set, or under the system temp folder
// otherwise, and is created if missing.
fs::path OutputDir() {
    const char* env = std::getenv("CV_TEST_BINARY_DIR");
    const fs::path dir = fs::path(env != nullptr ? env : fs::temp_directory_path().string()) / "grid_print";
    fs::create_directories(dir);
    return dir;
}

// The standard output of a command, and its exit status.
std::string RunCommand(const std::string& command, int& status) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        status = -1;
        return out;
    }
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
    status = pclose(pipe);
    return out;
}

// command -v succeeds only when qpdf is on the PATH.
bool HaveQpdf() {
    int status = 0;
    RunCommand("command -v qpdf >/dev/null 2>&1", status);
    return status == 0;
}

class GridPrintPdf : public testing_support::BrownSamplesWordListTest {
protected:
    // Binds the grid to the Brown samples word list and stops early if loading it failed. It then
    // gives the grid the current style's colours and installs the PDF printer, with paper of the
    // record's size and orientation.
    void SetUp() override {
        BrownSamplesWordListTest::SetUp();
        holder = BrownSamplesWordList();
        ASSERT_FALSE(HasFailure());
        grid = std::make_unique<TCVAdvStringGrid>();
        grid->MatchGridToListType(lt_word_list, grid_alph_order, holder->fWLWords.get());
        // the colours a host gives its grids: those of the current style
        GetAllWordHandlingColourRecsOfStyle(GetTMSOfficeStyle(), grid->WordHandlingColourDetails);
        const TCVPrinter_rec r = testing_support::PdfPrintRecord(u"Word list <page number>", u"Brown samples");
        grid->fPrintInfo = r;
        pdf.SetPaper(r.current_papersize.MMwidth, r.current_papersize.MMheight, r.orientation == landscape);
        previous_printer = SetPrinter(&pdf);
    }
    // The yield hook set by the abort test is cleared. The grid, which was given the holder's word
    // list, is released before the holder.
    void TearDown() override {
        SetPrinter(previous_printer);
        AYieldProcessProc = {};
        grid.reset();
        holder.reset();
        WordListHolderFixture::TearDown();
    }

    std::unique_ptr<T_WholeWordlistHolder> holder;
    std::unique_ptr<TCVAdvStringGrid> grid;
    TPdfPrinter pdf;
    TRecordingPrompts prompts;
    TPrinter* previous_printer = nullptr;
};

TEST_F(GridPrintPdf, TheWordListPrintsToAPdfOfTheLaidOutPages) {
    const fs::path file = OutputDir() / "brown_word_list.pdf";
    fs::remove(file);
    pdf.FileName = UTF8ToString(file.string());
    // The Brown list may need more than 10 pages, so the page-count question is answered yes ahead
    // of time.
    prompts.answers.push_back(IDYES);  // the page-count question, when there are more than 10
    ASSERT_TRUE(grid->PrintGrid());
    EXPECT_GT(grid->print_total_pages, 2);
    EXPECT_EQ(pdf.PageCount(), grid->print_total_pages);
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(pdf.LastFile(), UTF8ToString(file.string()));
    // Once the job has ended, no ".part" file may be left next to the PDF.
    EXPECT_FALSE(fs::exists(file.string() + ".part"));
    // The qpdf checks need the tool installed and are skipped without it; qpdf's page count must
    // match the grid's total.
    if (!HaveQpdf()) GTEST_SKIP() << "qpdf is not installed";
    int status = 0;
    RunCommand("qpdf --check '" + file.string() + "' >/dev/null 2>&1", status);
    EXPECT_EQ(status, 0);
    const std::string pages = RunCommand("qpdf --show-npages '" + file.string() + "'", status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(std::atoi(pages.c_str()), grid->print_total_pages);
}

TEST_F(GridPrintPdf, AnAbortedJobLeavesNoFile) {
    const fs::path file = OutputDir() / "aborted.pdf";
    fs::remove(file);
    // by hand
    pdf.FileName = UTF8ToString(file.string());
    pdf.BeginDoc();
    pdf.Canvas().TextOut(100, 100, u"never kept");
    pdf.NewPage();
    pdf.Abort();
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(fs::exists(file.string() + ".part"));
    EXPECT_TRUE(pdf.LastFile().empty());

    // a job failing half way: the host's yield raises at the 50th call of
    // the job
    static int yields = 0;
    yields = 0;
    AYieldProcessProc.data = grid.get();
    AYieldProcessProc.code = [](void* data) {
        if (static_cast<TCVAdvStringGrid*>(data)->OutputMode() == pra_printer && ++yields == 50)
            throw Exception(u"stopped by the host");
    };
    pdf.FileName = UTF8ToString(file.string());
    // Pages 1 to 3 of the word list are printed, so the hook has a job to interrupt.
    prompts.print_answers.push_back({true, prPageNums, 1, 3, nullptr});
    EXPECT_FALSE(grid->PrintGrid());
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(fs::exists(file.string() + ".part"));
    ASSERT_FALSE(prompts.shown.empty());
    EXPECT_NE(prompts.shown.back().text.find(u"stopped by the host"), std::u16string::npos);
    EXPECT_EQ(grid->OutputMode(), pra_screen);
}


TEST(PdfPrinter, PaperInDotsAndNewFilesInTheOutputFolder) {
    TPdfPrinter pdf;
    EXPECT_EQ(pdf.Name(), u"PDF");
    // 210 mm at 600 dpi is 210 / 25.4 * 600 ≈ 4960.6, rounded to 4961; 297 mm gives ≈ 7016.2,
    // rounded to 7016. Landscape swaps the two.
    EXPECT_EQ(pdf.PageWidth(), 4961);  // A4 at 600 dots per inch
    EXPECT_EQ(pdf.PageHeight(), 7016);
    pdf.SetPaper(210, 297, true);
    EXPECT_EQ(pdf.PageWidth(), 7016);
    EXPECT_EQ(pdf.PageHeight(), 4961);
    pdf.SetPaper(0, 0, false);  // no paper size: A4
    EXPECT_EQ(pdf.PageWidth(), 4961);

    const fs::path folder = OutputDir() / "unnamed";
    fs::remove_all(folder);
    fs::create_directories(folder);
    pdf.OutputFolder = UTF8ToString(folder.string());
    // With no file name, each job is written to the output folder as "print 1.pdf", then "print
    // 2.pdf". A second BeginDoc during a job throws EPrinter.
    for (int job = 1; job <= 2; ++job) {
        pdf.BeginDoc();
        EXPECT_THROW(pdf.BeginDoc(), EPrinter);
        pdf.Canvas().TextOut(600, 600, u"job");
        pdf.EndDoc();
        EXPECT_EQ(pdf.LastFile(), UTF8ToString((folder / ("print " + std::to_string(job) + ".pdf")).string()));
        EXPECT_TRUE(fs::exists(UTF8Encode(pdf.LastFile())));
    }
    // A file in a folder that does not exist makes BeginDoc throw, and the printer is left not
    // printing.
    pdf.FileName = UTF8ToString((folder / "no such folder" / "x.pdf").string());
    EXPECT_THROW(pdf.BeginDoc(), EPrinter);
    EXPECT_FALSE(pdf.Printing());
}

}  // namespace
}  // namespace cv
